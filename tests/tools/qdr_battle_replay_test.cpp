/*
 * Checks `qdr battle replay`, which applies a file of commands to a battle setup and prints a
 * digest after each one. Two runs of the same files must print the same bytes, and the lines are
 * then compared with results known for these fixtures. The output is one setup line, one line per
 * command and a closing summary, and the index arithmetic in the tests depends on that order.
 */
#include <array>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {

using qdr_test::RunResult;

RunResult run(const std::string& cmd) { return qdr_test::run_command(cmd); }

std::string fixture(const std::string& name) { return std::string(QDR_SOURCE_DIR) + "/tests/fixtures/battle/" + name; }

// `extra` goes at the very end, so it must bring its own leading space, as " --dump" does.
std::string replay_cmd(const std::string& extra = "") {
  return std::string(QDR_BINARY) + " battle replay " + fixture("replay_setup.json") + " " +
         fixture("replay_commands.json") + " --data " + fixture("") + extra;
}

TEST(QdrBattleReplay, ReproducibleLineFormat) {
  RunResult a = run(replay_cmd());
  RunResult b = run(replay_cmd());
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
  std::istringstream in(a.out);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("setup next=0 digest=[0-9a-f]{64}")));
  // Side, next and winner may be -1, hence the optional minus sign.
  const std::regex step("i=\\d+ side=-?\\d command=\\w+ result=(ok|refused) next=-?\\d winner=-?\\d digest=[0-9a-f]{64}");
  // Skips the setup line and the summary: with 13 lines it checks indices 1 to 11.
  for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], step)) << lines[i];
  // The 41 characters end inside the word `next`, so this pins the refusal but not which side
  // moves next.
  EXPECT_EQ(lines[1].substr(0, 41), "i=0 side=1 command=wait result=refused ne");
  // Index 11 is the last command, so the surrender ends the battle and the summary below repeats
  // its winner.
  EXPECT_NE(lines[11].find("command=surrender result=ok next=1 winner=0"), std::string::npos);
  EXPECT_EQ(lines.back(), "finished=true winner=0 rounds=1 log_lines=5");
  // A refused command leaves the digest as it was.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 64), lines[1].substr(lines[1].size() - 64));
}

TEST(QdrBattleReplay, DumpAndErrors) {
  RunResult d = run(replay_cmd(" --dump"));
  ASSERT_EQ(d.status, 0);
  EXPECT_NE(d.out.find("state=[1,false,-1,true,0,[0],"), std::string::npos);
  EXPECT_EQ(run(std::string(QDR_BINARY) + " battle replay 2>/dev/null").status, 2);
  EXPECT_EQ(run(std::string(QDR_BINARY) + " battle replay /nonexistent.json " + fixture("replay_commands.json") +
                " 2>/dev/null")
                .status,
            1);
  // The commands file exists but is no setup, so this fails on content, not on a missing path.
  EXPECT_EQ(run(std::string(QDR_BINARY) + " battle replay " + fixture("replay_commands.json") + " " +
                fixture("replay_commands.json") + " 2>/dev/null")
                .status,
            1);
}

}  // namespace

namespace {

TEST(QdrBattleReplay, SiegeAttacksAndObstacles) {
  std::string cmd = std::string(QDR_BINARY) + " battle replay " + fixture("replay_siege_setup.json") + " " +
                    fixture("replay_siege_commands.json") + " --data " + fixture("");
  RunResult a = run(cmd);
  RunResult b = run(cmd);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
  // The index in each expected text ties the result to one position in the command file, so
  // inserting a command into the fixture shifts it.
  EXPECT_NE(a.out.find("i=4 side=0 command=attack result=ok"), std::string::npos);
  EXPECT_NE(a.out.find("i=12 side=0 command=obstacle result=ok"), std::string::npos);
  EXPECT_NE(a.out.find("finished=true winner=1 rounds=2 log_lines=11\n"), std::string::npos);
}

}  // namespace
