/*
 * Runs the built qdr binary and checks what its battle subcommands sim, fuzz, bench and replay
 * print and how they exit. Each test builds a command line with `qdr()` and `fixture()`, passes it
 * to `run()`, then looks at the status and the captured text. Formats are matched with regexes or
 * exact substrings, so a change to the printed text has to be made here as well. Bad usage is
 * expected to give status 2, an input file that cannot be used status 1.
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

// An empty name gives the directory itself with its closing slash, which is what the tests pass to
// `--data`.
std::string fixture(const std::string& name) { return std::string(QDR_SOURCE_DIR) + "/tests/fixtures/battle_ai/" + name; }
std::string qdr(const std::string& args) { return std::string(QDR_BINARY) + " " + args; }

// Newlines are dropped and a final one adds no empty entry, so `lines.back()` is the last printed
// line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

TEST(QdrBattleSim, SameArgumentsSameBytes) {
  const std::string cmd = qdr("battle sim --seed 11 --a " + fixture("side_fr.json") + " --b " + fixture("side_sg.json") +
                              " --data " + fixture("") + " --obstacles --terrain 5");
  RunResult a = run(cmd), b = run(cmd);
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
  // `regex_match` has to cover the whole output, so a run without `--log` may print this one line
  // and nothing else.
  EXPECT_TRUE(std::regex_match(
      a.out, std::regex("winner=-?\\d finished=(true|false) rounds=\\d+ turns=\\d+ log_lines=\\d+ digest=[0-9a-f]{64}\n")))
      << a.out;
  RunResult logged = run(cmd + " --log");
  auto lines = lines_of(logged.out);
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines.back() + "\n", a.out) << "the log comes first, the summary line is unchanged";
  EXPECT_EQ(lines[0].substr(0, 3), "R1:");
  // A siege and a turn limit are honoured.
  RunResult siege = run(cmd + " --siege 2 --max-turns 5");
  // The space after 5 keeps a count such as 50 from matching.
  EXPECT_NE(siege.out.find("turns=5 "), std::string::npos) << siege.out;
  // A fort level of 0 or less is an open field, not a level-1 siege.
  EXPECT_EQ(run(cmd + " --siege 0").out, a.out);
  EXPECT_EQ(run(cmd + " --siege -3").out, a.out);
  EXPECT_NE(run(cmd + " --siege 1").out, a.out);
}

TEST(QdrBattleSim, BadArguments) {
  EXPECT_EQ(run(qdr("battle sim --seed 1 2>/dev/null")).status, 2);
  EXPECT_EQ(run(qdr("battle sim --seed x --a a --b b 2>/dev/null")).status, 2);
  EXPECT_EQ(run(qdr("battle sim --seed 1 --a /nonexistent.json --b " + fixture("side_sg.json") + " 2>/dev/null")).status,
            1);
  EXPECT_EQ(run(qdr("battle sim --seed 1 --a " + fixture("replay_cast_commands.json") + " --b " +
                    fixture("side_sg.json") + " 2>/dev/null"))
                .status,
            1)
      << "a side file must hold an object";
}

TEST(QdrBattleFuzz, ShortRunsAgree) {
  // `mismatches=0` is part of the pattern, so a single disagreement fails the match.
  const std::regex summary("commands=400 applied=(\\d+) refused=(\\d+) mismatches=0\n");
  for (const std::string& data : {" --data " + fixture(""), std::string()}) {  // fixture, then the shipped data
    RunResult r = run(qdr("battle fuzz --seed 5 --commands 400" + data));
    ASSERT_EQ(r.status, 0) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, summary)) << r.out;
    // Both counts need a floor: if nearly every command were refused, zero mismatches would say
    // little about applied ones.
    EXPECT_GT(std::stoi(m[1]), 50);
    EXPECT_GT(std::stoi(m[2]), 50);
  }
  EXPECT_EQ(run(qdr("battle fuzz --seed 5 2>/dev/null")).status, 2);
}

TEST(QdrBattleBench, Smoke) {
  RunResult r = run(qdr("battle bench --battles 2 --data " + fixture("")));
  ASSERT_EQ(r.status, 0) << r.out;
  // Timings differ from run to run, so only their shape is checked; a minus sign, `inf` or `nan`
  // would not match.
  EXPECT_TRUE(std::regex_match(r.out, std::regex("battles=2 turns=\\d+ seconds=[0-9.]+ battles_per_second=[0-9.]+ "
                                                 "turns_per_second=[0-9.]+ digest_ms=[0-9.]+\n")))
      << r.out;
}

TEST(QdrBattleReplay, CastAndUlt) {
  RunResult r = run(qdr("battle replay " + fixture("replay_cast_setup.json") + " " +
                        fixture("replay_cast_commands.json") + " --data " + fixture("")));
  ASSERT_EQ(r.status, 0) << r.out;
  auto lines = lines_of(r.out);
  // Setup line, four commands and the closing line, so command i stands at index i + 1.
  ASSERT_EQ(lines.size(), 6u) << r.out;
  EXPECT_NE(lines[1].find("command=cast result=ok next=0"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("command=cast result=refused"), std::string::npos) << "one cast a round";
  EXPECT_NE(lines[3].find("command=cast result=refused"), std::string::npos) << "not the hero's protocol";
  EXPECT_NE(lines[4].find("command=ult result=ok"), std::string::npos) << lines[4];
}

}  // namespace
