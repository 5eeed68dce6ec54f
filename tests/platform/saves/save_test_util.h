/*
 * Shared support for the save tests: whole-file reads and writes, a small campaign loaded from a
 * fixture, and a base class that points the user data paths at a temporary directory for as long
 * as a test lives.
 */
#pragma once
// A private user data directory per test and the small campaign fixture.

#include <fstream>
#include <sstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/json_util.h"
#include "platform/saves/save_service.h"
#include "platform/user_paths.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr::test {

// A file that cannot be opened gives an empty string, not an error.
inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

inline ojson fixture_campaign() {
  bool ok = false;
  ojson c = parse_json(read_bytes(std::string(QDR_SOURCE_DIR) + "/tests/fixtures/saves/campaign_small.json"), ok);
  EXPECT_TRUE(ok);
  return c;
}

// The fixture as the campaign object holds it (no game data).
inline WorldTurnSim fixture_sim(int64_t day = 3, const std::string& campaign_id = "") {
  WorldTurnSim sim;
  std::string why;
  EXPECT_TRUE(sim.load_save_json(fixture_campaign(), &why)) << why;
  // Set after loading, which would otherwise overwrite both values.
  sim.game_day = day;
  if (!campaign_id.empty()) sim.campaign_id = campaign_id;
  return sim;
}

class SaveDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_dir.isValid()); }
  std::string path(const std::string& name) const { return _dir.path().toStdString() + "/" + name; }

 private:
  // The order of these members matters: the paths are built from the directory and the seam from
  // the paths, and destruction runs in reverse.
  QTemporaryDir _dir;
  FixedUserPaths _paths{_dir.path().toStdString()};
  ScopedSeam<UserPaths> _use{_paths};
};

}  // namespace qdr::test
