#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {
using qdr_test::RunResult;

RunResult run(const std::string& cmd) { return qdr_test::run_command(cmd); }
}  // namespace

TEST(QdrTool, HelpListsDataCheck) {
  auto r = run(std::string(QDR_BINARY) + " help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("data check"), std::string::npos);
  EXPECT_NE(r.out.find("campaign_id is random by design"), std::string::npos);
  EXPECT_EQ(run(std::string(QDR_BINARY) + " no-such-command 2>/dev/null").status, 2);
}

TEST(QdrTool, HelpListsEverySubcommand) {
  const std::string help = run(std::string(QDR_BINARY) + " help").out;
  for (const char* name :
       {"api call", "battle sim", "battle fuzz", "battle bench", "battle balance", "battle replay", "campaign new",
        "campaign normalize", "campaign auto", "campaign bench", "campaign days", "campaign hidden", "campaign route",
        "campaign walk", "data check", "map gen", "map sweep", "map bench", "save encode", "save decode", "save slots",
        "save write"})
    EXPECT_NE(help.find(std::string("\n  ") + name + " "), std::string::npos) << name;
}

// A group word alone lists the group's commands, each as `qdr help` shows it.
TEST(QdrTool, GroupWordListsItsCommands) {
  const std::string help = run(std::string(QDR_BINARY) + " help").out;
  for (const char* word : {"api", "battle", "campaign", "data", "map", "save"}) {
    const std::string group = word;
    auto r = run(std::string(QDR_BINARY) + " " + group);
    EXPECT_EQ(r.status, 0) << group;
    EXPECT_EQ(r.out.rfind("usage: qdr " + group + " <command> [options]\n", 0), 0u) << r.out;
    size_t lines = 0;
    for (size_t pos = r.out.find('\n') + 1; pos < r.out.size(); ++lines) {
      const size_t nl = r.out.find('\n', pos);
      const std::string line = r.out.substr(pos, nl - pos);
      EXPECT_EQ(line.rfind("  " + group + " ", 0), 0u) << line;
      EXPECT_NE(help.find("\n" + line + "\n"), std::string::npos) << line;
      pos = nl + 1;
    }
    EXPECT_GE(lines, 1u) << group;
  }
  EXPECT_NE(run(std::string(QDR_BINARY) + " save").out.find("\n  save slots --user-dir DIR"), std::string::npos);
  EXPECT_NE(run(std::string(QDR_BINARY) + " battle").out.find("\n  battle replay SETUP.json"), std::string::npos);
  // An unknown subcommand of a group is an error that still shows the group.
  auto bad = run(std::string(QDR_BINARY) + " save nope 2>&1");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out.rfind("qdr: unknown command 'save nope' (see qdr help)\n  save decode FILE", 0), 0u) << bad.out;
}

TEST(QdrTool, DataCheckOnFixtureAndMissingDir) {
  // The tiny fixture loads but is no playable set: the sizes line, then its problems, exit 1.
  auto r = run(std::string(QDR_BINARY) + " data check " + QDR_SOURCE_DIR + "/tests/fixtures/data_min");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("factions=2 heroes=3 units=4 protocols=1 laws=0 skills=1 relics=0 load_all=true\n", 0), 0u);
  EXPECT_NE(r.out.find("\nproblem table=units id=OP_T1_BASE what=missing_upgrade value=OP_T1_UPG\n"),
            std::string::npos);
  auto bad = run(std::string(QDR_BINARY) + " data check /nonexistent-dir 2>&1");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("Missing data file: /nonexistent-dir/heroes.json"), std::string::npos);
  EXPECT_NE(bad.out.find("load_all=false"), std::string::npos);
}

TEST(GameSmoke, StartsAndClosesCleanly) {
  auto r = run("QT_QPA_PLATFORM=offscreen " + std::string(QDR_GAME_BINARY) + " --close-after-ms 300 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
}
