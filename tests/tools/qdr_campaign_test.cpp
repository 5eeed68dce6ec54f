/*
 * Checks `qdr campaign normalize`, which brings a saved campaign into the current form, and `qdr
 * campaign new`, which sets one up from its arguments. The normalize tests compare fields of the
 * result and run it a second time to show that it is stable. The tests of new match its printed
 * lines, then use normalize to confirm that a dump is already in final form. Set-up failures are
 * provoked with altered copies of the data directory, so the shipped files stay untouched.
 */
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "run_command.h"

#include "data/json_util.h"

namespace {

using qdr_test::RunResult;

RunResult run(const std::string& cmd) { return qdr_test::run_command(cmd); }

const std::string QDR = QDR_BINARY;
const std::string FIXTURES = std::string(QDR_SOURCE_DIR) + "/tests/fixtures/campaign";

TEST(QdrCampaign, NormalizeCarriesAnOlderCampaignForward) {
  RunResult r = run(QDR + " campaign normalize " + FIXTURES + "/legacy_campaign.json");
  ASSERT_EQ(r.status, 0) << r.out;
  bool ok = false;
  qdr::ojson out = qdr::parse_json(r.out, ok);
  // Stops here if the output is not JSON, before fields of a failed parse are looked up.
  ASSERT_TRUE(ok) << r.out;
  EXPECT_EQ(out["difficulty"], "NORMAL");
  EXPECT_EQ(out["map_template"], "STANDARD_RING");
  // Comparing the dumped text also pins the number's form: 9.0 would equal 9 as a number but not
  // as text. The same goes for the town ids below.
  EXPECT_EQ(qdr::dump_json(out["game_day"]), "9");
  const qdr::ojson& p0 = out["players"][0];
  EXPECT_EQ(p0["hero_xp"], 3600);  // halfway between levels 5 and 6 on both curves
  EXPECT_EQ(p0["hero_xp_curve"], 2);
  EXPECT_EQ(p0["hero_mp"], 7.46);
  EXPECT_EQ(p0["stl"], 11);
  EXPECT_EQ(p0["rare"], (qdr::ojson{{"DAT", 4}, {"SIL", 2}, {"RAR", 2}}));
  EXPECT_EQ(qdr::dump_json(p0["town_ids"]), "[0,1]");
  EXPECT_EQ(out["players"][1]["hero_mp"], 0.0);
  EXPECT_EQ(out["hubs"][0]["daily_stl"], 3);
  EXPECT_EQ(out["hubs"][0]["rare_type"], "DAT");
  EXPECT_EQ(out["map_objects"]["3,0"]["res_type"], "DAT");
  EXPECT_EQ(out["map_objects"]["0,2"]["reward_rare"], "SIL");
  EXPECT_EQ(out["neutral_nodes"][0]["reward_rare"], "DAT");
  // Normalising the result again changes nothing.
  const std::string tmp = ::testing::TempDir() + "qdr_normalized_campaign.json";
  FILE* f = std::fopen(tmp.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(r.out.c_str(), f);
  std::fclose(f);
  // Compares whole outputs, so field order and number format have to be stable as well as the
  // values.
  EXPECT_EQ(run(QDR + " campaign normalize " + tmp).out, r.out);
}

TEST(QdrCampaign, NormalizeRefusesBadInput) {
  EXPECT_EQ(run(QDR + " campaign normalize 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign normalize /nonexistent.json 2>/dev/null").status, 1);
  // This file exists and is JSON, but holds no campaign, so the refusal comes from its content.
  // Stderr is folded in to read the reason.
  RunResult r = run(QDR + " campaign normalize " + FIXTURES + "/data/factions.json 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("unreadable campaign"), std::string::npos);
}

// Cuts the id out so that two runs can be compared: "campaign_id=ab12 world_seed=7" becomes "
// world_seed=7". Text without an id, or with no space after it, comes back unchanged.
std::string without_campaign_id(const std::string& out) {
  const size_t at = out.find("campaign_id=");
  const size_t end = out.find(' ', at);
  if (at == std::string::npos || end == std::string::npos) return out;
  return out.substr(0, at) + out.substr(end);
}

TEST(QdrCampaign, NewPrintsTheCampaignAndRepeats) {
  const std::string args = " campaign new --seed 7 --faction OPEN_DIFFUSION --players 3 --template RICH_CORE"
                           " --size STANDARD --difficulty HARD --mode BLACK_BOX";
  RunResult a = run(QDR + args);
  RunResult b = run(QDR + args);
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_NE(a.out, b.out);  // a fresh campaign id
  EXPECT_EQ(without_campaign_id(a.out), without_campaign_id(b.out));
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < a.out.size();) {
    size_t nl = a.out.find('\n', pos);
    lines.push_back(a.out.substr(pos, nl - pos));
    pos = nl + 1;
  }
  // Guards the fixed indices below: the header is at 0, the three players at 1 to 3 and the first
  // town at 4.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(
                  "campaign_id=[0-9a-f]{32} world_seed=7 size=STANDARD template=RICH_CORE day=1")))
      << lines[0];
  // Groups are 1 player, 2 faction, 3 cap and 4 pwr. Adding a group before one of these shifts the
  // indices used below.
  const std::regex player("player=(\\d) faction=([A-Z_]+) hero=[A-Z0-9_]+ cell=\\d+,\\d+ cap=(\\d+) pwr=(\\d+) "
                          "stl=\\d+ army_value=\\d+");
  std::smatch m;
  // `m` points into the matched string, so it must be given an element of `lines` and not a
  // temporary.
  ASSERT_TRUE(std::regex_match(lines[1], m, player)) << lines[1];
  EXPECT_EQ(m[2], "OPEN_DIFFUSION");
  EXPECT_EQ(m[3], "4250");  // HARD: 5000 x 0.85
  ASSERT_TRUE(std::regex_match(lines[2], m, player)) << lines[2];
  EXPECT_EQ(m[2], "FRONTIER_SCALE");
  // Under HARD the two seats start with different cap, 4250 for player 0 and 6000 here, so each
  // needs its own check.
  EXPECT_EQ(m[3], "6000");
  ASSERT_TRUE(std::regex_match(lines[3], m, player)) << lines[3];
  EXPECT_EQ(m[2], "SOVEREIGN_INFRA");
  EXPECT_TRUE(std::regex_match(lines[4], std::regex("town=0 owner=0 faction=OPEN_DIFFUSION cell=\\d+,\\d+")))
      << lines[4];
  // The sanctum is the last line, and with BLACK_BOX its guard is pinned to exact units and
  // counts.
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("sanctum=\\d+,\\d+ guard=NEU_T7_LEVIATHAN:2,NEU_T6_WRAITH:4,"
                                                        "NEU_T5_WORM:6")))
      << lines.back();
}

TEST(QdrCampaign, NewOnACuratedMapAndDump) {
  const std::string dump = ::testing::TempDir() + "qdr_campaign_dump.json";
  // Size, template and player count are deliberately at odds with the curated map; the checks
  // below show that the map's own values win.
  RunResult r = run(QDR + " campaign new --seed 3 --faction EMBODIED_WORLD --players 5 --template STANDARD_RING"
                          " --size EPIC --difficulty NORMAL --mode CONQUEST --curated QC_BROKEN_RING --dump " + dump);
  ASSERT_EQ(r.status, 0) << r.out;
  // The map allows three players; its five seats leave two neutral towns.
  EXPECT_NE(r.out.find("player=2 "), std::string::npos);
  // The space after 3 ends the number, so only a fourth player would match.
  EXPECT_EQ(r.out.find("player=3 "), std::string::npos);
  EXPECT_NE(r.out.find("town=5 owner=-1"), std::string::npos);
  EXPECT_NE(r.out.find("size=STANDARD template=OUTER_FRONTIER"), std::string::npos);
  // CONQUEST keeps the map's own sanctum guard.
  EXPECT_NE(r.out.find("sanctum=20,15 guard=NEU_T7_LEVIATHAN:1,NEU_T6_WRAITH:"), std::string::npos) << r.out;
  RunResult n = run(QDR + " campaign normalize " + dump);
  ASSERT_EQ(n.status, 0);
  std::string written;
  FILE* f = std::fopen(dump.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof(buf), f)) > 0) written.append(buf, got);
  std::fclose(f);
  EXPECT_TRUE(n.out == written);  // the dump reads back byte for byte
}

// A copy of the shipped data whose factions or curated maps a test may then change.
std::string data_copy(const std::string& name) {
  namespace fs = std::filesystem;
  // The name becomes a directory under the test's temp directory, so tests that change their data
  // need different names.
  const fs::path dir = fs::path(::testing::TempDir()) / name;
  // Clears what an earlier run left, so a file since removed from the shipped data cannot linger.
  // A directory that does not exist is no error here.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Takes the files directly in the data directory; subdirectories are not copied.
  for (const auto& e : fs::directory_iterator(QDR_DATA_DIR))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
  return dir.string();
}

qdr::ojson read_json(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  bool ok = false;
  return qdr::parse_json(ss.str(), ok);
}

// The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
// closed before the tool is started on it.
void write_json(const std::string& path, const qdr::ojson& v) { std::ofstream(path, std::ios::binary) << qdr::dump_json(v); }

// Set-up failures say why on stderr, after "campaign set-up failed: ", and exit 1.
TEST(QdrCampaign, NewSaysWhySetUpFailed) {
  // Has no `--faction`, so each case has to add its own.
  const std::string base = QDR + " campaign new --seed 1 --players 2 --template STANDARD_RING --size STANDARD"
                                 " --difficulty NORMAL --mode CONQUEST";
  const std::string no_sg = data_copy("qdr_data_no_sg");
  qdr::ojson factions = read_json(no_sg + "/factions.json");
  // Builds a new list without the one faction, leaving the others in their order.
  qdr::ojson kept = qdr::ojson::array();
  for (const auto& f : factions["factions"])
    if (f["id"] != "SAFETY_GOVERNANCE") kept.push_back(f);
  factions["factions"] = kept;
  write_json(no_sg + "/factions.json", factions);
  // A second copy keeps the two kinds of damage apart, so each case can fail for its own reason
  // only.
  const std::string broken = data_copy("qdr_data_broken_map");
  qdr::ojson pack = read_json(broken + "/curated_maps.json");
  // Two tiles cannot cover a map, which is the reason expected in the last case.
  pack["maps"][0]["tiles"] = qdr::ojson::array({0, 1});
  // Read from the data, so the case follows whichever map comes first in the file.
  const std::string map_id = pack["maps"][0]["id"];
  write_json(broken + "/curated_maps.json", pack);
  struct Case {
    std::string args;
    std::string reason;
  } cases[] = {
      {" --faction OPEN_DIFFUSION --hero H_FR_GO_BREAKER",
       "hero H_FR_GO_BREAKER is of faction FRONTIER_SCALE, not OPEN_DIFFUSION"},
      {" --faction OPEN_DIFFUSION --hero H_NOBODY", "unknown hero H_NOBODY"},
      {" --faction SAFETY_GOVERNANCE --data " + no_sg, "unknown faction SAFETY_GOVERNANCE"},
      {" --faction OPEN_DIFFUSION --curated " + map_id + " --data " + broken,
       "Curated map " + map_id + " refused: tiles do not cover the map"},
  };
  for (const Case& c : cases) {
    RunResult r = run(base + c.args + " 2>&1");
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.out;
    // Compares all of stdout and stderr together, so a stray extra line on either one fails the
    // case.
    EXPECT_EQ(r.out, "campaign set-up failed: " + c.reason + "\n") << c.args;
  }
}

TEST(QdrCampaign, NewRefusesBadArguments) {
  const std::string base = QDR + " campaign new --seed 1 --template STANDARD_RING --size STANDARD --difficulty NORMAL";
  // A name the tool does not know is a usage error, status 2. This differs from the case above,
  // where a known faction is missing from the data and set-up fails with 1.
  EXPECT_EQ(run(base + " --faction NOBODY --players 2 --mode CONQUEST 2>/dev/null").status, 2);
  // Six players is over the limit, while the curated test above passes 5 and is accepted.
  EXPECT_EQ(run(base + " --faction OPEN_DIFFUSION --players 6 --mode CONQUEST 2>/dev/null").status, 2);
  EXPECT_EQ(run(base + " --faction OPEN_DIFFUSION --players 2 --mode SANDBOX 2>/dev/null").status, 2);
  EXPECT_EQ(run(base + " --faction OPEN_DIFFUSION --players x --mode CONQUEST 2>/dev/null").status, 2);
  // Curated maps and heroes are refused during set-up, so an unknown one gives 1 and not 2.
  EXPECT_EQ(run(base + " --faction OPEN_DIFFUSION --players 2 --mode CONQUEST --curated NOPE 2>/dev/null").status, 1);
  EXPECT_EQ(run(base + " --faction OPEN_DIFFUSION --players 2 --mode CONQUEST --hero H_NOBODY 2>/dev/null").status, 1);
}

}  // namespace
