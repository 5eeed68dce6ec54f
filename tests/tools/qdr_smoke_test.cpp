/*
 * Runs the qdr binary, and the game binary once, as a user would from a shell, and checks exit
 * status and output. The help text serves as the reference for the group listings, so the two
 * can't drift apart. Other tests cover campaign seeds, the data check on a small and a missing
 * data set, and the arena. There a draft writes a match file that the battle command then plays.
 */
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {
using qdr_test::RunResult;

// Takes a whole shell command, which lets the tests set environment variables, quote arguments and
// redirect output.
RunResult run(const std::string& cmd) { return qdr_test::run_command(cmd); }
}  // namespace

TEST(QdrTool, HelpListsDataCheck) {
  auto r = run(std::string(QDR_BINARY) + " help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("data check"), std::string::npos);
  EXPECT_NE(r.out.find("campaign_id is random by design"), std::string::npos);
  EXPECT_EQ(run(std::string(QDR_BINARY) + " no-such-command 2>/dev/null").status, 2);
}

// A command added to the tool is not noticed here until its name is put in the list as well.
TEST(QdrTool, HelpListsEverySubcommand) {
  const std::string help = run(std::string(QDR_BINARY) + " help").out;
  for (const char* name :
       {"api call", "arena draft", "arena battle", "battle sim", "battle fuzz", "battle bench", "battle balance", "battle replay", "campaign new",
        "campaign normalize", "campaign seed", "campaign auto", "campaign bench", "campaign days", "campaign hidden", "campaign route",
        "campaign walk", "data check", "map gen", "map sweep", "map bench", "save encode", "save decode", "save slots",
        "save write"})
    EXPECT_NE(help.find(std::string("\n  ") + name + " "), std::string::npos) << name;
}

// A group word alone lists the group's commands, each as `qdr help` shows it.
TEST(QdrTool, GroupWordListsItsCommands) {
  const std::string help = run(std::string(QDR_BINARY) + " help").out;
  for (const char* word : {"api", "arena", "battle", "campaign", "data", "map", "save"}) {
    const std::string group = word;
    auto r = run(std::string(QDR_BINARY) + " " + group);
    EXPECT_EQ(r.status, 0) << group;
    EXPECT_EQ(r.out.rfind("usage: qdr " + group + " <command> [options]\n", 0), 0u) << r.out;
    size_t lines = 0;
    // Starts after the usage line and takes one line at a time. Each must begin with the group
    // word and also stand in the full help as a whole line, which the newlines on both sides make
    // sure of.
    for (size_t pos = r.out.find('\n') + 1; pos < r.out.size(); ++lines) {
      const size_t nl = r.out.find('\n', pos);
      const std::string line = r.out.substr(pos, nl - pos);
      EXPECT_EQ(line.rfind("  " + group + " ", 0), 0u) << line;
      EXPECT_NE(help.find("\n" + line + "\n"), std::string::npos) << line;
      pos = nl + 1;
    }
    // Without this, a group that lists nothing would pass, as the loop would have no line to
    // check.
    EXPECT_GE(lines, 1u) << group;
  }
  EXPECT_NE(run(std::string(QDR_BINARY) + " save").out.find("\n  save slots --user-dir DIR"), std::string::npos);
  EXPECT_NE(run(std::string(QDR_BINARY) + " battle").out.find("\n  battle replay SETUP.json"), std::string::npos);
  // An unknown subcommand of a group is an error that still shows the group.
  auto bad = run(std::string(QDR_BINARY) + " save nope 2>&1");
  EXPECT_EQ(bad.status, 2);
  // The unknown subcommand is named first and the group's commands follow directly, without the
  // usage line that the bare group word prints.
  EXPECT_EQ(bad.out.rfind("qdr: unknown command 'save nope' (see qdr help)\n  save decode FILE", 0), 0u) << bad.out;
}

// Covers how typed text becomes a seed. Spaces around a number are ignored and the sign is
// dropped, so -42 gives 42. 4294967297 is 2^32 + 1 and wraps to 1. Text that is no number is
// hashed, and the fixed value for "dragon" keeps that hash from changing unnoticed.
TEST(CampaignMenusQdr, CampaignSeedByTheDialogsRule) {
  struct Row {
    const char* arg;
    const char* out;
  };
  const Row rows[] = {{"' 42 '", "seed=42 from=number\n"},
                      {"-42", "seed=42 from=number\n"},
                      {"4294967297", "seed=1 from=number\n"},
                      {"dragon", "seed=2014328350 from=hash\n"}};
  for (const Row& r : rows) {
    auto res = run(std::string(QDR_BINARY) + " campaign seed " + r.arg);
    EXPECT_EQ(res.status, 0) << r.arg;
    EXPECT_EQ(res.out, r.out) << r.arg;
  }
  auto blank = run(std::string(QDR_BINARY) + " campaign seed ''");
  EXPECT_EQ(blank.status, 0);
  // A blank text draws a random seed, so just its source can be checked.
  EXPECT_NE(blank.out.find(" from=random\n"), std::string::npos) << blank.out;
  EXPECT_EQ(run(std::string(QDR_BINARY) + " campaign seed a b 2>/dev/null").status, 2);
}

TEST(QdrTool, DataCheckOnFixtureAndMissingDir) {
  // The tiny fixture loads but is no playable set: the sizes line, then its problems, exit 1.
  auto r = run(std::string(QDR_BINARY) + " data check " + QDR_SOURCE_DIR + "/tests/fixtures/data_min");
  // Loading and checking are separate results: load_all=true stands in the same output as a
  // failing status.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("factions=2 heroes=3 units=4 protocols=1 laws=0 skills=1 relics=0 load_all=true\n", 0), 0u);
  EXPECT_NE(r.out.find("\nproblem table=units id=OP_T1_BASE what=missing_upgrade value=OP_T1_UPG\n"),
            std::string::npos);
  auto bad = run(std::string(QDR_BINARY) + " data check /nonexistent-dir 2>&1");
  EXPECT_EQ(bad.status, 1);
  // With the whole folder missing, the message must still name the full path of a file it looked
  // for.
  EXPECT_NE(bad.out.find("Missing data file: /nonexistent-dir/heroes.json"), std::string::npos);
  EXPECT_NE(bad.out.find("load_all=false"), std::string::npos);
}

// A player's draft order: same arguments, same bytes; rerolls past the allowance refused.
TEST(QdrArena, DraftOrderAndConfirmation) {
  const std::string qdr = QDR_BINARY;
  auto a = run(qdr + " arena draft --seed 2026");
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(run(qdr + " arena draft --seed 2026").out, a.out);
  EXPECT_EQ(a.out.rfind("seed=2026 rerolls_left=2\ntalent i=0 id=SK_", 0), 0u) << a.out;
  // Each key starts with a newline or a space, so it matches the start of a line or field and not
  // the tail of another.
  for (const char* key : {"\nrelic i=2 id=RL_", "\npack slot=0 i=0 id=SWARM cap_value=", "\npack slot=2 i=2 id=APEX_T6 ",
                          "\nside=a faction=FRONTIER_SCALE hero=", "\nside=b faction=SOVEREIGN_INFRA hero=",
                          " growth=BASTION ", " level=8 atk=", "\nextras ai_tier=STANDARD draft_relic=RL_",
                          " draft_packs=SWARM,MID_BAL,APEX_T7\n"})
    EXPECT_NE(a.out.find(key), std::string::npos) << key;
  // One reroll: new seed and offers, the opponent's growth pack from the new seed.
  auto r = run(qdr + " arena draft --seed 2026 --rerolls 1 --tier MASTER --packs 2,2,1 --growth 1");
  // A reroll replaces the seed itself, and the allowance goes from 2 to 1.
  EXPECT_EQ(r.out.rfind("seed=191421147 rerolls_left=1\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("side=b faction=SOVEREIGN_INFRA hero=H_IN_DESERT_SOVEREIGN growth=ARCANE "), std::string::npos);
  EXPECT_NE(r.out.find("side=a faction=FRONTIER_SCALE hero=H_FR_SCALING_PROPHET growth=ARCANE "), std::string::npos);
  EXPECT_NE(r.out.find("extras ai_tier=MASTER "), std::string::npos);
  // --packs takes one index for each of the three slots, so 2,2,1 gives three packs that differ
  // from the default ones above.
  EXPECT_NE(r.out.find(" draft_packs=ELITE_LOW,MID_T5,APEX_DUAL\n"), std::string::npos);
  // Three rerolls are well-formed but more than the two allowed, so the status is 1 and not the 2
  // of a usage error.
  EXPECT_EQ(run(qdr + " arena draft --seed 2026 --rerolls 3 2>/dev/null").status, 1);
  // --online sets the MASTER tier without a --tier option.
  EXPECT_NE(run(qdr + " arena draft --seed 1 --online").out.find("extras ai_tier=MASTER "), std::string::npos);
  // A mirror: the opponent takes the next hero unless picked by hand.
  EXPECT_NE(run(qdr + " arena draft --seed 1 --opponent FRONTIER_SCALE").out.find("side=b faction=FRONTIER_SCALE hero=H_FR_COMPUTE_ALCHEMIST "),
            std::string::npos);
  // Picking index 0 by hand overrides the step to the next hero.
  EXPECT_NE(run(qdr + " arena draft --seed 1 --opponent FRONTIER_SCALE --opponent-hero 0").out.find("side=b faction=FRONTIER_SCALE hero=H_FR_SCALING_PROPHET "),
            std::string::npos);
  // Edge cases among these: no seed at all, 2147483648 as one more than a signed 32-bit number
  // holds, two packs where three are needed, and index 3 where the offers run from 0 to 2.
  for (const char* bad : {"", "--seed -1", "--seed 2147483648", "--seed 1 --tier HARD", "--seed 1 --packs 0,1",
                          "--seed 1 --hero 9", "--seed 1 --faction NOPE", "--seed 1 --match-out /tmp/x.json",
                          "--seed 1 --talent 3", "--seed 1 --packs 0,1,3"})
    EXPECT_EQ(run(qdr + " arena draft " + bad + " 2>/dev/null").status, 2) << bad;
}

// The match a draft writes, played by the AI on both sides, as drafted and with the sides swapped.
TEST(QdrArena, BattleFromAMatchRecord) {
  const std::string qdr = QDR_BINARY;
  const std::string match = ::testing::TempDir() + "qdr_arena_match.json";
  // Writes the match file that the battles below read, so nothing after it makes sense if this
  // fails.
  ASSERT_EQ(run(qdr + " arena draft --seed 7 --tier MASTER --match-out " + match + " --battle-seed 99").status, 0);
  auto b = run(qdr + " arena battle --match " + match);
  EXPECT_EQ(b.status, 0);
  // The same match file must give the same bytes, digest included.
  EXPECT_EQ(run(qdr + " arena battle --match " + match).out, b.out);
  EXPECT_EQ(b.out.rfind("winner=", 0), 0u) << b.out;
  for (const char* key : {" finished=true ", " rounds=", " turns=", " sudden_death=8 obstacles=", " digest="})
    EXPECT_NE(b.out.find(key), std::string::npos) << key << b.out;
  auto swapped = run(qdr + " arena battle --match " + match + " --swap-sides");
  EXPECT_EQ(swapped.status, 0);
  // Same seed, same board: the obstacles agree, the battle does not.
  auto obstacles = [](const std::string& out) {
    const size_t at = out.find(" obstacles=");
    return out.substr(at, out.find(" digest=") - at);
  };
  EXPECT_EQ(obstacles(swapped.out), obstacles(b.out));
  EXPECT_NE(swapped.out, b.out);
  // A missing --match is bad usage and gives 2. A file that is absent, or that holds no valid
  // match as below, gives 1.
  EXPECT_EQ(run(qdr + " arena battle 2>/dev/null").status, 2);
  EXPECT_EQ(run(qdr + " arena battle --match /nonexistent.json 2>/dev/null").status, 1);
  const std::string bad = ::testing::TempDir() + "qdr_arena_bad.json";
  ASSERT_EQ(run("printf '{\"seed\": -5}' > " + bad).status, 0);
  EXPECT_EQ(run(qdr + " arena battle --match " + bad + " 2>/dev/null").status, 1);
}

TEST(GameSmoke, StartsAndClosesCleanly) {
  // The offscreen platform lets Qt start without a display, and the game closes itself after 300
  // ms, so the test needs no one to end it. stderr is captured to be shown on failure.
  auto r = run("QT_QPA_PLATFORM=offscreen " + std::string(QDR_GAME_BINARY) + " --close-after-ms 300 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
}
