/*
 * Runs the loader on a small fixture set and checks what it drops, how it sorts, what it logs and
 * what survives a bad file. Tests that only read load the fixture folder itself; those that damage
 * a file work on a ScratchData copy, which is deleted when the object goes.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "data/data_loader.h"
#include "data/error_log.h"

using namespace qdr;
namespace fs = std::filesystem;

namespace {
std::string fixture_dir() { return std::string(QDR_SOURCE_DIR) + "/tests/fixtures/data_min"; }

// A scratch copy of the fixture set that a test may break.
struct ScratchData {
  fs::path dir;
  ScratchData() {
    // The test's name keeps the folders of two tests apart. It comes from the running test, so
    // build this inside a test body.
    dir = fs::temp_directory_path() / ("qdr_data_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run left behind; fs::copy fails on a file that already exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(fixture_dir())) fs::copy(e.path(), dir / e.path().filename());
  }
  ~ScratchData() { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};
}  // namespace

TEST(DataLoader, LoadsFixtureAndKeepsFirstPlaceOfDuplicates) {
  DataLoader dl(fixture_dir());
  ErrorLogCapture cap;
  EXPECT_TRUE(dl.load_all());
  EXPECT_TRUE(cap.messages().empty());
  EXPECT_EQ(dl.factions.size(), 2u);
  EXPECT_EQ(dl.units.size(), 4u);  // a duplicate, a non-record and a record without id are dropped
  EXPECT_EQ(dl.units.ids()[2], "FR_T1_BASE");
  EXPECT_EQ(read_str(*dl.units.find("FR_T1_BASE"), "name_zh"), "一改");
  EXPECT_EQ(dl.relics.size(), 0u);  // root without the list key: empty, no message
}

TEST(DataLoader, FactionUnitsSortByTierThenUpgraded) {
  DataLoader dl(fixture_dir());
  dl.load_all();
  auto all = dl.get_faction_units("FRONTIER_SCALE");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["id"], "FR_T1_BASE");
  EXPECT_EQ(all[1]["id"], "FR_T1_UPG");
  EXPECT_EQ(all[2]["id"], "FR_T2_BASE");
  auto upg = dl.get_faction_units("FRONTIER_SCALE", true);
  ASSERT_EQ(upg.size(), 1u);
  EXPECT_EQ(upg[0]["id"], "FR_T1_UPG");
  auto heroes = dl.get_faction_heroes("FRONTIER_SCALE");
  ASSERT_EQ(heroes.size(), 2u);
  EXPECT_EQ(heroes[0]["id"], "H_FR_A");
  EXPECT_EQ(heroes[1]["id"], "H_FR_B");
  EXPECT_TRUE(dl.get_faction_heroes("NOPE").empty());
}

TEST(DataLoader, MissingAndMalformedFilesAreLoggedAndOthersStillLoad) {
  ScratchData s;
  fs::remove(s.dir / "heroes.json");
  // Valid JSON with an array as its root gives the same message as the text below that does not
  // parse.
  s.write("laws.json", "[1, 2]");
  s.write("skills.json", "{not json");
  DataLoader dl(s.dir.string());
  ErrorLogCapture cap;
  EXPECT_FALSE(dl.load_all());
  EXPECT_TRUE(cap.contains("Missing data file: " + (s.dir / "heroes.json").string()));
  EXPECT_TRUE(cap.contains("Invalid JSON dictionary in: " + (s.dir / "laws.json").string()));
  EXPECT_TRUE(cap.contains("Invalid JSON dictionary in: " + (s.dir / "skills.json").string()));
  EXPECT_EQ(dl.heroes.size(), 0u);
  EXPECT_EQ(dl.units.size(), 4u);
  EXPECT_EQ(dl.protocols.size(), 1u);
}

TEST(DataLoader, ReloadReplacesTablesEvenWhenEmpty) {
  ScratchData s;
  DataLoader dl(s.dir.string());
  dl.load_all();
  // The first load filled this table, so a size of 0 afterwards shows that the old records were
  // not kept.
  s.write("protocols.json", R"({"protocols": "not an array"})");
  EXPECT_FALSE(dl.load_all());
  EXPECT_EQ(dl.protocols.size(), 0u);
}
