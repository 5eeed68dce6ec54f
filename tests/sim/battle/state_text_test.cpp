#include <gtest/gtest.h>

#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"
#include "protocols_fixture.h"

namespace qdr {
namespace {

using namespace testing_protocols;

// The digest's direct writer must give exactly the JSON writer's bytes for every state.
TEST(StateText, SameBytesAsTheJsonWriter) {
  const char* const factions[] = {"FRONTIER_SCALE", "SAFETY_GOVERNANCE", "OPEN_DIFFUSION"};
  int compared = 0;
  for (int seed = 1; seed <= 9; ++seed) {
    const std::string fa = factions[seed % 3], fb = factions[(seed + 1) % 3];
    const char* pa = fa == "FRONTIER_SCALE" ? "FR" : fa == "SAFETY_GOVERNANCE" ? "SG" : "OD";
    const char* pb = fb == "FRONTIER_SCALE" ? "FR" : fb == "SAFETY_GOVERNANCE" ? "SG" : "OD";
    ojson a = ojson::array(), b = ojson::array();
    for (int t = 1; t <= 7; ++t) {
      a.push_back({{"unit_id", std::string(pa) + "_T" + std::to_string(t)}, {"count", 30 / t + 1}});
      b.push_back({{"unit_id", std::string(pb) + "_T" + std::to_string(t)}, {"count", 30 / t + 1}});
    }
    ojson ha = hero(fa, 3, 6);
    ha["name_zh"] = "名 \"q\" \\ \t\x01 \xff\xfe end";  // escapes, a control byte and broken UTF-8
    ha["portrait"] = "res://p.png";
    ha["law_bonuses"] = {{"redteam_dmg", 0.125}, {"rock_hp", 170}};
    ha["skills"] = {{"SK_TACTICS", 1.0}, {"SK_SORCERY", 2}};
    ojson hb = hero(fb, 2, 6);
    hb["force_name_key"] = "FORCE_\u00e9";
    HexCombatSim sim;
    sim.setup_battle(fixture_data(), seed, ha, a, hb, b, HexCombatSim::generate_field_obstacles(seed), seed % 2 == 0);
    if (seed % 3 == 0) sim.add_castle_defenses(2);
    sim.finish_tactics_phase();
    for (int turn = 0; turn < 150 && !sim.finished; ++turn) {
      if (turn % 7 == 0) {
        EXPECT_EQ(sim._state_text(), dump_json(sim.arena_state_json())) << "seed " << seed << " turn " << turn;
        ++compared;
      }
      BattleAI::take_turn(sim);
    }
    if (!sim.stacks.empty()) {
      sim.stacks[0].is_clone = true;
      sim.stacks[0].pending_failover_counter = true;
    }
    EXPECT_EQ(sim._state_text(), dump_json(sim.arena_state_json())) << "seed " << seed << " end";
  }
  EXPECT_GT(compared, 40);
}

// Texts the writer puts out as they are must be exactly those the JSON writer leaves alone: every
// edge of well-formed UTF-8 on one side, every escape and broken sequence on the other.
TEST(StateText, TextsWrittenAsIsOnlyWhereTheJsonWriterLeavesThemAlone) {
  const std::string texts[] = {
      "", "plain", "DEL\x7f", "tab\t", "nl\n", "\x01\x1f", "\"quoted\"", "back\\slash",
      "\xc2\x80 \xdf\xbf",                    // two-byte edges
      "\xe0\xa0\x80 \xef\xbf\xbf \xed\x9f\xbf",  // three-byte edges, the last before the surrogates
      "\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf",        // four-byte edges
      "\xc0\xaf", "\xc1\xbf", "\xe0\x9f\xbf", "\xf0\x8f\xbf\xbf",  // overlong forms
      "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",     // surrogate, past U+10FFFF
      "\x80", "\xbf", "cut \xe4\xb8", "cut \xf0\x9f\x98", "\xe4\xb8\x41", "\xff\xfe",  // stray and cut bytes
      "名字 \xf0\x9f\x98\x80",
  };
  HexCombatSim sim;
  setup(sim, hero("FRONTIER_SCALE"), army({{"FR_T1", 5}}), hero("SAFETY_GOVERNANCE"), army({{"SG_T1", 5}}));
  ASSERT_FALSE(sim.stacks.empty());
  for (const std::string& t : texts) {
    sim.stacks[0].name_zh = t;
    sim.stacks[0].statuses.set(t, 1);
    sim.heroes[0].skills = ojson{{t, 1}, {"SK_X", ojson::array({t, true, nullptr, -3, 2.5})}};
    sim.action_log.push_back(t);
    EXPECT_EQ(sim._state_text(), dump_json(sim.arena_state_json())) << testing::PrintToString(t);
    sim.stacks[0].statuses.erase(t);
  }
}

}  // namespace
}  // namespace qdr
