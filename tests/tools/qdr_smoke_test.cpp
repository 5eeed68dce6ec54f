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
