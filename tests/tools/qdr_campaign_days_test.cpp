/*
 * Checks the day and week lines of `qdr campaign days` and the state it writes. Each test builds a
 * small campaign in memory, saves it with `write_state()` and lets the tool play on from that
 * file. Expected money comes from the in-memory sim, so the tool's output is compared with the
 * library's own numbers. The run's output file is then fed back in to show that play resumes on
 * the next day.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "campaign_tool_fixture.h"
#include "data/json_util.h"

namespace qdr {
namespace {

using campaign_tool::DATA;
using campaign_tool::QDR;
using campaign_tool::RunResult;
using campaign_tool::run;
using campaign_tool::write_state;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(QdrCampaignDays, DaysLinesWeekLinesAndTheWrittenState) {
  WorldTurnSim sim;
  ASSERT_TRUE(test::setup_small(sim, test::factions(2)));
  sim.data = &test::campaign_data();
  // Read before the run: day 1 should print the starting cap plus one day's income.
  const int64_t cap0 = read_int(sim.players[0], "cap", 0);
  const int64_t income0 = sim.get_daily_income(0).CAP;
  const std::string state = write_state(sim, "qdr_days_state.json");
  const std::string out = ::testing::TempDir() + "qdr_days_out.json";
  RunResult r = run(QDR + " campaign days --state " + state + " --days 8 --no-ai --out " + out + DATA);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 8u * 2 + 3);
  // `rfind` with position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(lines[0].rfind("day=1 player=0 cap=" + std::to_string(cap0 + income0) + " pwr=", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" heat=0 tide=QUIET"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[14].rfind("week=1 player=0 income=", 0), 0u) << lines[14];
  EXPECT_EQ(lines[16].rfind("week=1 guards=", 0), 0u) << lines[16];
  EXPECT_EQ(lines[17].rfind("day=8 player=0 ", 0), 0u);

  // The same run twice gives the same bytes, and the written state goes on from day 9.
  EXPECT_EQ(run(QDR + " campaign days --state " + state + " --days 8 --no-ai" + DATA).out, r.out);
  r = run(QDR + " campaign days --state " + out + " --days 1" + DATA);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("day=9 player=0 ", 0), 0u) << r.out;
}

// Heat is printed rounded to thousandths like every real qdr prints, not with the binary remainder of its sums.
TEST(QdrCampaignDays, HeatWithoutBinaryNoise) {
  WorldTurnSim sim;
  ASSERT_TRUE(test::setup_small(sim, test::factions(2)));
  sim.singularity_heat = 0.1 + 0.2;  // 0.30000000000000004
  const std::string state = write_state(sim, "qdr_days_heat.json");
  RunResult r = run(QDR + " campaign days --state " + state + " --days 1 --no-ai" + DATA);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto lines = lines_of(r.out);
  ASSERT_FALSE(lines.empty());
  // The text after 0.3 is part of the match, so a longer fraction such as 0.30000000000000004
  // fails.
  EXPECT_NE(lines[0].find(" heat=0.3 tide="), std::string::npos) << lines[0];
}

TEST(QdrCampaignDays, BadArguments) {
  WorldTurnSim sim;
  ASSERT_TRUE(test::setup_small(sim, test::factions(2)));
  const std::string state = write_state(sim, "qdr_days_state2.json");
  EXPECT_EQ(run(QDR + " campaign days --state " + state + " 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign days --state " + state + " --days 0 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign days --state " + state + " --days x 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign days --days 3 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign days --state /nonexistent --days 3 2>/dev/null").status, 1);
  // A state nested deeper than the reader allows is named so, not called broken JSON.
  const std::string deep = ::testing::TempDir() + "qdr_days_deep.json";
  // Written by hand because `write_state()` can only save a sim.
  FILE* f = std::fopen(deep.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The brackets balance, so depth is the one thing wrong with the text: the arrays alone already
  // go one level past the limit.
  std::fputs(("{\"a\":" + std::string(MAX_JSON_DEPTH + 1, '[') + std::string(MAX_JSON_DEPTH + 1, ']') + "}").c_str(), f);
  std::fclose(f);
  // Folds stderr into the captured output, so the error message itself can be compared.
  RunResult r = run(QDR + " campaign days --state " + deep + " --days 1 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, deep + ": nested too deeply\n");
}

}  // namespace
}  // namespace qdr
