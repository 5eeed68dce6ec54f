#pragma once
// Small fixtures for the curated pack, trace and diagnostics tests: curated maps built in code,
// a private user folder with a stopped clock, and a campaign with players.

#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/json_util.h"
#include "platform/fake_clock.h"
#include "platform/user_paths.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr::test {

// A map that passes the launch check: plain tiles, zone biomes, two castles on row 0.
inline ojson curated_map(const std::string& id, int w = 6, int h = 4, int sort_order = 1, bool recommended = false) {
  ojson m = ojson::object();
  m["id"] = id;
  m["enabled"] = true;
  m["sort_order"] = sort_order;
  m["recommended"] = recommended;
  m["name_key"] = "MAP_" + id;
  m["width"] = w;
  m["height"] = h;
  ojson tiles = ojson::array(), biomes = ojson::array();
  for (int i = 0; i < w * h; ++i) {
    tiles.push_back(0);
    biomes.push_back((i % w) < w / 2 ? 0 : 1);
  }
  m["tiles"] = tiles;
  m["biomes"] = biomes;
  m["castle_cells"] = ojson::array({ojson::array({0, 0}), ojson::array({w - 1, 0})});
  ojson objects = ojson::object();
  objects["0,0"] = ojson{{"type", "CASTLE"}, {"pos", ojson::array({0, 0})}, {"owner_id", 0}};
  objects[std::to_string(w - 1) + ",0"] =
      ojson{{"type", "CASTLE"}, {"pos", ojson::array({w - 1, 0})}, {"owner_id", 1}};
  m["objects"] = objects;
  return m;
}

inline std::string pack_text(const std::string& version, std::vector<ojson> maps, const std::string& sha = "abc") {
  ojson p = ojson::object();
  p["pack_version"] = version;
  p["pack_sha256"] = sha;
  ojson list = ojson::array();
  for (auto& m : maps) list.push_back(std::move(m));
  p["maps"] = std::move(list);
  return dump_json(p);
}

// A private user folder and a stopped clock for one test.
class UserDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_dir.isValid()); }
  std::string dir() const { return _dir.path().toStdString(); }
  std::string path(const std::string& name) const { return dir() + "/" + name; }

  FakeClock clock;

 private:
  QTemporaryDir _dir;
  FixedUserPaths _paths{_dir.path().toStdString()};
  ScopedSeam<UserPaths> _use{_paths};
  ScopedSeam<Clock> _use_clock{clock};
};

}  // namespace qdr::test
