#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "data/json_util.h"

namespace {

struct RunResult {
  int status = -1;
  std::string out;
};

RunResult run(const std::string& cmd) {
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

const std::string QDR = QDR_BINARY;
const std::string FIXTURES = std::string(QDR_SOURCE_DIR) + "/tests/fixtures/campaign";

TEST(QdrCampaign, NormalizeCarriesAnOlderCampaignForward) {
  RunResult r = run(QDR + " campaign normalize " + FIXTURES + "/legacy_campaign.json");
  ASSERT_EQ(r.status, 0) << r.out;
  bool ok = false;
  qdr::ojson out = qdr::parse_json(r.out, ok);
  ASSERT_TRUE(ok) << r.out;
  EXPECT_EQ(out["difficulty"], "NORMAL");
  EXPECT_EQ(out["map_template"], "STANDARD_RING");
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
  EXPECT_EQ(run(QDR + " campaign normalize " + tmp).out, r.out);
}

TEST(QdrCampaign, NormalizeRefusesBadInput) {
  EXPECT_EQ(run(QDR + " campaign normalize 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign normalize /nonexistent.json 2>/dev/null").status, 1);
  RunResult r = run(QDR + " campaign normalize " + FIXTURES + "/data/factions.json 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("unreadable campaign"), std::string::npos);
}

}  // namespace
