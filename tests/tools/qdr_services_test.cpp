// qdr curated / trace / diag on the shipped data and the small campaign fixture.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "data/digest.h"
#include "data/json_util.h"
#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using qdr_test::RunResult;

std::string qdr() { return std::string(QDR_BINARY); }
std::string fixture() { return std::string(QDR_SOURCE_DIR) + "/tests/fixtures/saves/campaign_small.json"; }

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A newline at the end of the text does not add an empty last line, so the size is the number of
// lines printed.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Gives each test an empty user folder of its own, named by process id and test name, and removes
// it afterwards.
class QdrServices : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() / ("qdr_services_test_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_dir);
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }
  std::string dir() const { return _dir.string(); }
  // Drops stderr, so the exact comparisons below see what the command prints on stdout and nothing
  // else.
  RunResult run(const std::string& args) { return qdr_test::run_command(qdr() + " " + args + " 2>/dev/null"); }

 private:
  fs::path _dir;
};

// Lists the maps first with an empty user folder, then with a changed pack in it, to show which
// pack is picked and what happens to a map that fails its check.
TEST_F(QdrServices, CuratedListShowsTheBuiltInPack) {
  RunResult r = run("curated list --user-dir " + dir());
  ASSERT_EQ(r.status, 0) << r.out;
  auto l = lines(r.out);
  // One line for the pack and one for each of its four maps.
  ASSERT_EQ(l.size(), 5u) << r.out;
  // The hash pins the content of the shipped pack, so a change to the pack has to update this line
  // too.
  EXPECT_EQ(l[0],
            "pack_version=2026.12.31-v1 pack_sha256=6a201c35b7410ccb4b7f6b18745ac556a34627b394ac0f6534c6f55ba0c2b472 "
            "source=builtin maps=4 dropped=0");
  EXPECT_EQ(l[1], "map id=QC_TWIN_VALLEYS sort_order=1 recommended=true width=30 height=22");
  EXPECT_EQ(l[4], "map id=QC_BROKEN_RING sort_order=4 recommended=false width=40 height=30");

  // A newer download in the user folder is chosen.
  std::string pack = slurp(std::string(QDR_DATA_DIR) + "/curated_maps.json");
  bool ok = false;
  qdr::ojson j = qdr::parse_json(pack, ok);
  ASSERT_TRUE(ok);
  j["pack_version"] = "2026.12.31-v2";
  // Changing a single tile is enough to have the second map dropped. The rest of the pack stays in
  // use, which gives maps=3 dropped=1 below.
  j["maps"][1]["tiles"][0] = 7;
  std::ofstream(dir() + "/curated_maps_cache.json") << qdr::dump_json(j);
  r = run("curated list --user-dir " + dir());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(lines(r.out)[0].find("pack_version=2026.12.31-v2 "), 0u);
  EXPECT_NE(lines(r.out)[0].find(" source=cache maps=3 dropped=1"), std::string::npos) << r.out;
}

TEST_F(QdrServices, CuratedThumbWritesAPng) {
  const std::string png = dir() + "/t.png";
  RunResult r = run("curated thumb --id QC_TWIN_VALLEYS --px 4 --out " + png + " --user-dir " + dir());
  ASSERT_EQ(r.status, 0);
  // The map is 30 by 22 cells, and 4 pixels a cell give 120 by 88.
  EXPECT_EQ(r.out, "width=120 height=88\n");
  // The eight bytes that start every PNG file. They hold a carriage return and line feeds, which
  // is why slurp reads in binary mode.
  EXPECT_EQ(slurp(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  r = run("curated thumb --id NOPE --out " + png + " --user-dir " + dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "no_thumbnail\n");
  // Leaving out --out is a usage error with status 2, unlike the unknown id above, which gives 1.
  EXPECT_EQ(run("curated thumb --id QC_TWIN_VALLEYS").status, 2);
}

// Takes one checkpoint from the fixture, then changes a single field at a time to reach each
// reason for skipping.
TEST_F(QdrServices, TraceCheckpointLineOrSkip) {
  RunResult r = run("trace checkpoint " + fixture() + " --kind day");
  ASSERT_EQ(r.status, 0) << r.out;
  auto l = lines(r.out);
  ASSERT_EQ(l.size(), 1u);
  bool ok = false;
  qdr::ojson cp = qdr::parse_json(l[0], ok);
  ASSERT_TRUE(ok);
  // Checks the raw text because the order of the keys counts here, and the parsed object would not
  // show it as plainly.
  EXPECT_EQ(l[0].rfind("{\"kind\":\"day\",\"day\":", 0), 0u);
  EXPECT_EQ(qdr::read_str(cp, "id").size(), 24u);
  EXPECT_EQ(cp["seats"].size(), 2u);
  EXPECT_EQ(run("trace checkpoint " + fixture() + " --kind week").status, 2);

  qdr::ojson c = qdr::parse_json(slurp(fixture()), ok);
  // An id of this form is not accepted, so the command prints the reason and ends with 1.
  c["campaign_id"] = "ABC";
  std::ofstream(dir() + "/old.json") << qdr::dump_json(c);
  r = run("trace checkpoint " + dir() + "/old.json --kind start");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "skipped=campaign_id\n");
  // Puts a good id back, so that the pending settlement is the one reason left to skip.
  c["campaign_id"] = "0123456789abcdef0123456789abcdef";
  c["pending_day_settlement"] = true;
  std::ofstream(dir() + "/held.json") << qdr::dump_json(c);
  EXPECT_EQ(run("trace checkpoint " + dir() + "/held.json --kind day").out, "skipped=pending_day_settlement\n");
}

// Captures three times into the same folder. The order matters, since the later steps build on the
// switch and the snapshot that the earlier ones leave there.
TEST_F(QdrServices, DiagCaptureAndLatest) {
  // The report is named by the SHA-256 of the fixture's campaign id, so the expected value is
  // worked out here and not copied in.
  const std::string id = qdr::sha256_hex("0123456789abcdef0123456789abcdef");
  RunResult r = run("diag capture --user-dir " + dir() + " " + fixture());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "report_id=" + id + " snapshots=0 written=false\n");
  // Without the switch, not even the folder is made.
  EXPECT_FALSE(fs::exists(dir() + "/campaign_diagnostics"));
  EXPECT_EQ(run("diag latest --user-dir " + dir()).out, "");

  r = run("diag capture --user-dir " + dir() + " " + fixture() + " --checkpoint start --enable");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "report_id=" + id + " snapshots=1 written=true\n");
  // The switch is kept: the same capture again writes nothing.
  r = run("diag capture --user-dir " + dir() + " " + fixture() + " --checkpoint start");
  // snapshots stays at 1: the repeated checkpoint is recognised and not added a second time.
  // --enable is left out of this run on purpose.
  EXPECT_EQ(r.out, "report_id=" + id + " snapshots=1 written=false\n");
  r = run("diag latest --user-dir " + dir());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("{\n  \"schema\": 1,\n  \"report_id\": \"" + id + "\"", 0), 0u) << r.out;
}

}  // namespace
