/*
 * Checks that `qdr campaign auto` is reproducible and that a campaign saved midway continues
 * exactly as the unbroken run did. `after_day()` cuts the long run's output down to what the
 * resumed run should print. Bad usage gives status 2, an unreadable state file status 1.
 */
#include <string>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {

using qdr_test::RunResult;

RunResult run(const std::string& cmd) { return qdr_test::run_command(cmd); }

const std::string QDR = QDR_BINARY;
const std::string ARGS =
    " campaign auto --seed 5 --players 3 --size STANDARD --template STANDARD_RING --difficulty NORMAL --mode BLACK_BOX";

// The lines of the days after `day` (and the result line).
std::string after_day(const std::string& out, int day) {
  std::string kept;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(pos, end - pos);
    // `stoi` stops at the space after the number, so with `day` 12 the line "day=12 player=0" is
    // dropped and "day=13 player=0" kept. Lines without a day are kept.
    if (line.rfind("day=", 0) != 0 || std::stoi(line.substr(4)) > day) kept += line + "\n";
    pos = end + 1;
  }
  return kept;
}

TEST(QdrCampaignAuto, SameArgumentsSameBytesAndASavedDayGoesOnTheSame) {
  const std::string save = ::testing::TempDir() + "/qdr_auto_day12.json";
  // Only this run saves, so its equality with `b` also shows that saving leaves the output alone.
  const RunResult a = run(QDR + ARGS + " --days 24 --save-at 12 " + save);
  const RunResult b = run(QDR + ARGS + " --days 24");
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out.find("day=1 player=0 towns=1 army_value="), std::string::npos) << a.out.substr(0, 200);
  EXPECT_NE(a.out.find("\nresult="), std::string::npos);
  // Here `--days` counts from the saved day: 12 more after day 12 reach the 24 of the long run.
  const RunResult c = run(QDR + " campaign auto --state " + save + " --days 12");
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(c.out, after_day(a.out, 12));
}

TEST(QdrCampaignAuto, BadArguments) {
  EXPECT_EQ(run(QDR + " campaign auto --days 3 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + ARGS + " --days 0 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + ARGS + " --days 3 --save-at x /tmp/f 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign auto --state /nonexistent/state.json --days 3 2>/dev/null").status, 1);
}

}  // namespace
