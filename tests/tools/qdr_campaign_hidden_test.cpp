/*
 * Checks that `qdr campaign hidden` resolves the same battle identically in separate processes.
 * The first test prepares three kinds of defender on a small map, saves the state once and runs
 * each battle twice, with and without `--forecast`. It then moves the calendar on and compares
 * only the seed line. The second test separates usage errors, status 2, from states and targets
 * that cannot be fought, status 1.
 */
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

TEST(QdrCampaignHidden, SameBattleInTwoProcesses) {
  WorldTurnSim sim;
  ASSERT_TRUE(test::setup_small(sim, test::factions(3)));
  sim.players[1]["hero_army"] = ojson::array({ojson{{"unit_id", "FS_T2_BASE"}, {"count", 6}}});
  // Puts this hero on 7,9, the cell that the second key below names.
  sim.players[2]["hero_pos"] = ojson::array({7, 9});
  sim.players[2]["hero_army"] = ojson::array({ojson{{"unit_id", "SI_T1_BASE"}, {"count", 12}}});
  // Replaces the guard of the object at 10,5, so the first key has a known army to fight.
  sim.map_objects.find("10,5")->guard_army = make_army({{"NEU_T2_THIEF", 4}});
  const std::string state = write_state(sim, "qdr_hidden_state.json");
  for (const char* key : {"10,5", "7,9", "8,6"}) {
    for (const char* mode : {"", " --forecast"}) {
      const std::string cmd = QDR + " campaign hidden --state " + state + " --attacker 1 --key " + key + mode + DATA;
      const RunResult a = run(cmd);
      ASSERT_EQ(a.status, 0) << cmd << "\n" << a.out;
      // `winner=` has no leading newline because it opens the output; the others must start a
      // line.
      for (const char* line : {"winner=", "\nturns=", "\nseed=", "\ncached=false\n", "\natk_surviving=", "\ndef_surviving="})
        EXPECT_NE(a.out.find(line), std::string::npos) << key << mode << ": " << a.out;
      // This process must print `cached=false` too, so no result is carried over from the run
      // before.
      EXPECT_EQ(run(cmd).out, a.out) << key << mode;
    }
  }
  // The sanctum guard's battle repeats on any day: the seed only follows the attacker and the key.
  WorldTurnSim later = sim;
  // The copy differs from `sim` in the day alone, so a changed seed could only come from the day.
  later.game_day = 20;
  const std::string later_state = write_state(later, "qdr_hidden_state_later.json");
  const std::string tail = " --attacker 1 --key 8,6" + DATA;
  const RunResult a = run(QDR + " campaign hidden --state " + state + tail);
  const RunResult b = run(QDR + " campaign hidden --state " + later_state + tail);
  // Cuts from `seed=` up to the line break before `cached=`, so it relies on these two lines being
  // neighbours. "seed=42\ncached=false" gives "seed=42".
  const auto seed_line = [](const std::string& out) { return out.substr(out.find("seed="), out.find("\ncached=") - out.find("seed=")); };
  EXPECT_EQ(seed_line(a.out), seed_line(b.out));
}

TEST(QdrCampaignHidden, BadArguments) {
  WorldTurnSim sim;
  ASSERT_TRUE(test::setup_small(sim, test::factions(2)));
  const std::string state = write_state(sim, "qdr_hidden_state2.json");
  EXPECT_EQ(run(QDR + " campaign hidden --state " + state + " --attacker 1" + DATA + " 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign hidden --state " + state + " --attacker x --key 1,1" + DATA + " 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign hidden --state " + state + " --attacker 1 --key 1x1" + DATA + " 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign hidden --state /nonexistent --attacker 1 --key 1,1" + DATA + " 2>/dev/null").status, 1);
  // The number parses, but this campaign has two players, so the failure is status 1 and not a
  // usage error.
  EXPECT_EQ(run(QDR + " campaign hidden --state " + state + " --attacker 9 --key 10,5" + DATA + " 2>/dev/null").status, 1);
  // Nothing to fight on an empty cell.
  EXPECT_EQ(run(QDR + " campaign hidden --state " + state + " --attacker 1 --key 0,11" + DATA + " 2>/dev/null").status, 1);
}

}  // namespace
}  // namespace qdr
