#pragma once
// The set-up and save slot dialogs on a harness root: a private user folder, a stopped clock and
// a curated pack built in code (its third map recommended).

#include <memory>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../platform/services/services_test_util.h"
#include "platform/curated_map_service.h"
#include "platform/fake_clock.h"
#include "screens_harness.h"

namespace qdr::test {

class CampaignMenusFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreensHarness::ensure_app();
    ASSERT_TRUE(_user.isValid() && _data.isValid());
    _paths = std::make_unique<FixedUserPaths>(_user.path().toStdString());
    _use_paths = std::make_unique<ScopedSeam<UserPaths>>(*_paths);
    _prev_clock = Clock::install(&clock);
    _saved_data_dir = CuratedMapService::data_dir;
    CuratedMapService::data_dir = _data.path().toStdString();
    write_pack(default_pack());
    h = std::make_unique<ScreensHarness>(1280, 720);
  }
  void TearDown() override {
    h.reset();
    ScreensHarness::process_events();
    CuratedMapService::_reset();
    CuratedMapService::data_dir = _saved_data_dir;
    Clock::install(_prev_clock);
  }
  // Four maps: A without a seat count, B with four seats, C (recommended) with three, D with two.
  static std::vector<ojson> default_pack() {
    ojson a = curated_map("QA_A", 6, 4, 1);
    ojson b = curated_map("QA_B", 8, 6, 2);
    ojson c = curated_map("QA_C", 10, 8, 3, true);
    ojson d = curated_map("QA_D", 6, 4, 4);
    b["player_count"] = 4;
    b["metrics"] = ojson{{"gates", 3}, {"neutral_castles", 1}, {"wild_barracks", 2}, {"compute_mills", 4}};
    c["player_count"] = 3;
    d["player_count"] = 2;
    for (ojson* m : {&a, &b, &c, &d}) (*m)["name_i18n"] = ojson{{"en", "Map " + read_str(*m, "id").substr(3)}};
    a["recommended_minutes"] = "30-45";
    return {a, b, c, d};
  }
  void write_pack(std::vector<ojson> maps, const std::string& version = "2026.12.30-t1") {
    write_bytes(CuratedMapService::data_dir + "/" + CuratedMapService::BUILTIN_FILE, pack_text(version, std::move(maps)));
    CuratedMapService::_reset();
  }
  static void write_bytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string user_dir() const { return _user.path().toStdString(); }

  FakeClock clock;
  std::unique_ptr<ScreensHarness> h;

 private:
  QTemporaryDir _user, _data;
  std::unique_ptr<FixedUserPaths> _paths;
  std::unique_ptr<ScopedSeam<UserPaths>> _use_paths;
  Clock* _prev_clock = nullptr;
  std::string _saved_data_dir;
};

}  // namespace qdr::test
