/*
 * Checks how WorldTurnSim brings older records up to the current layout and how a new player's
 * stock, relics and perk bonuses come about. The migration tests write raw JSON in an older shape,
 * run normalize_player_dict or normalize_world_state on it and read the result from the same
 * object, since both work in place. The relic and perk tests first point sim.data at the shared
 * campaign tables. Numeric reads pass a fallback that differs from the expected value, so a key
 * that was not written fails the check.
 */
#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::campaign_data;

TEST(WorldTurnSimNormalize, ExperienceCurveMigration) {
  // curve counts just when has_curve is set. Otherwise the key is left out of the record, and the
  // expected values show that a missing key is converted like the old curve.
  struct Case {
    int64_t level, xp;
    bool has_curve;
    int64_t curve, expected;
  };
  // Conversion keeps the level and the share of progress inside it: 2700 at level 5 is 300 of the
  // old step of 600, so half of the new step of 1200 goes on top of 3000. The clamp to 599 stops
  // experience far above the level from reaching the next threshold.
  const Case cases[] = {
      {1, 450, false, 0, 450},    // levels 1 to 4 have the same 600 per level
      {8, 100, false, 0, 7700},   // below the old threshold: progress 0, the current threshold of level 8
      {5, 2700, true, 1, 3600},   // halfway from 2400 to 3000 -> halfway from 3000 to 4200
      {3, 5000, false, 0, 1200 + 599},  // progress clamped to 599 of 600 -> step 600
      {5, 2700, true, 2, 2700},   // already current: untouched
  };
  WorldTurnSim sim;
  for (const auto& c : cases) {
    ojson p{{"id", 0}, {"hero_level", c.level}, {"hero_xp", c.xp}};
    if (c.has_curve) p["hero_xp_curve"] = c.curve;
    sim.normalize_player_dict(p);
    EXPECT_EQ(read_int(p, "hero_xp", -1), c.expected) << c.level << "/" << c.xp;
    // The stamp has to end at 2 in the converted rows too, or a second pass would stretch the same
    // experience again.
    EXPECT_EQ(read_int(p, "hero_xp_curve", -1), 2);
    EXPECT_EQ(read_int(p, "hero_level", -1), c.level);
  }
}

TEST(WorldTurnSimNormalize, PlayerRecordMigration) {
  WorldTurnSim sim;
  ojson p{{"id", 3}, {"hero_mp", 7.456}, {"dat", 9}, {"rare", ojson{{"SYN", 3}, {"DAT", 1}, {"ALG", 2}}}};
  sim.normalize_player_dict(p);
  // SYN is folded into DAT (1 + 3 = 4), ALG becomes SIL with its 2, and RAR, absent from the
  // input, is filled with 2.
  EXPECT_EQ(p["rare"], (ojson{{"DAT", 4}, {"SIL", 2}, {"RAR", 2}}));
  EXPECT_DOUBLE_EQ(read_real(p, "hero_mp", 0), 7.46);
  // stl takes its value from dat when it is missing, and dat itself stays in place.
  EXPECT_EQ(read_int(p, "stl", 0), 9);
  EXPECT_EQ(read_int(p, "dat", 0), 9);
  EXPECT_EQ(read_int(p, "hero_hub_id", -1), 3);
  EXPECT_EQ(read_int(p, "dwelling_lv", 0), 4);
  EXPECT_EQ(read_int(p, "law_rock_hp", 0), 150);
  EXPECT_EQ(p["hero_bonus_stats"], (ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}}));

  ojson q{{"hero_mp", -2.0}, {"rare", "broken"}};
  sim.normalize_player_dict(q);
  EXPECT_DOUBLE_EQ(read_real(q, "hero_mp", 1), 0.0);
  // With neither stl nor dat to go by, the default 15 is used; a rare value that is not an object
  // is replaced by the default stock.
  EXPECT_EQ(read_int(q, "stl", 0), 15);
  EXPECT_EQ(q["rare"], (ojson{{"SIL", 2}, {"DAT", 2}, {"RAR", 2}}));

  // A second pass changes nothing.
  ojson again = p;
  sim.normalize_player_dict(again);
  EXPECT_EQ(dump_json(again), dump_json(p));
}

TEST(WorldTurnSimNormalize, WorldStateMigration) {
  WorldTurnSim sim;
  sim.players.push_back(ojson{{"id", 0.0}, {"town_ids", ojson::array({2, 5, 2.0, "x", 7})}});
  sim.players.push_back(ojson{{"town_ids", ojson::array()}});
  sim.hubs.push_back(ojson{{"id", 0.0}, {"daily_dat", 3}, {"rare_type", "SYN"}});
  sim.hubs.push_back(ojson{{"id", 1}, {"owner_id", 0}, {"rare_type", "ALG"}});
  sim.map_objects.set("1,1", MapObject::from_json(ojson{{"type", "MINE"}, {"res_type", "ALG"}, {"reward_rare", "SYN"}}));
  sim.map_objects.set("2,1", MapObject::from_json(ojson{{"type", "VAULT"}, {"res_type", "SYN"}, {"reward_rare", "ALG"}}));
  sim.neutral_nodes.push_back(ojson{{"reward_rare", "SYN"}});
  sim.neutral_nodes.push_back(ojson("not a record"));
  sim.normalize_world_state();
  // 2.0 counts as a repeat of 2 and "x" is no id, so both go, while the order of first appearance
  // is kept.
  EXPECT_EQ(dump_json(sim.players[0]["town_ids"]), "[2,5,7]");
  // The dump tells 0 from 0.0, so this proves that the id was rewritten as an integer.
  EXPECT_EQ(dump_json(sim.players[0]["id"]), "0");
  EXPECT_EQ(read_int(sim.players[0], "hero_hub_id", -1), 0);
  // A record without an id gets 0, not its position 1 in the list.
  EXPECT_EQ(read_int(sim.players[1], "id", -1), 0);
  EXPECT_EQ(read_int(sim.hubs[0], "daily_stl", 0), 3);
  EXPECT_EQ(read_int(sim.hubs[0], "owner_id", 0), -1);
  EXPECT_EQ(read_str(sim.hubs[0], "rare_type"), "DAT");
  EXPECT_EQ(read_int(sim.hubs[1], "daily_stl", 0), 2);
  EXPECT_EQ(read_str(sim.hubs[1], "rare_type"), "SIL");
  EXPECT_EQ(sim.map_objects.find("1,1")->res_type, "SIL");
  EXPECT_EQ(sim.map_objects.find("1,1")->reward_rare, "DAT");
  EXPECT_EQ(sim.map_objects.find("2,1")->res_type, "SYN");  // only mines and resource pickups carry res_type
  EXPECT_EQ(sim.map_objects.find("2,1")->reward_rare, "SIL");
  EXPECT_EQ(read_str(sim.neutral_nodes[0], "reward_rare"), "DAT");
  EXPECT_EQ(sim.neutral_nodes[1], ojson("not a record"));
}

TEST(WorldTurnSimRelics, InitialRareStock) {
  WorldTurnSim sim;
  EXPECT_EQ(sim._initial_rare_stock("FRONTIER_SCALE"), (ojson{{"SIL", 2}, {"DAT", 2}, {"RAR", 2}}));  // no data yet
  sim.data = &campaign_data();
  EXPECT_EQ(sim._initial_rare_stock("FRONTIER_SCALE"), (ojson{{"SIL", 4}, {"DAT", 2}, {"RAR", 3}}));
  EXPECT_EQ(sim._initial_rare_stock("OPEN_DIFFUSION"), (ojson{{"SIL", 2}, {"DAT", 4}, {"RAR", 2}}));
  EXPECT_EQ(sim._initial_rare_stock("SOVEREIGN_INFRA"), (ojson{{"SIL", 2}, {"DAT", 2}, {"RAR", 4}}));
  EXPECT_EQ(sim._initial_rare_stock("NOBODY"), (ojson{{"SIL", 2}, {"DAT", 2}, {"RAR", 2}}));
}

TEST(WorldTurnSimRelics, BonusesAndVaultDrops) {
  WorldTurnSim sim;
  sim.data = &campaign_data();
  sim.players.push_back(ojson{{"id", 0}, {"relics", ojson::array({"R_LENS", "R_CORE", "R_LENS", "R_UNKNOWN"})}});
  RelicBonuses b = sim.get_hero_relic_bonuses(0);
  EXPECT_EQ(b.atk, 2);
  EXPECT_EQ(b.daily_cap, 200);
  EXPECT_EQ(b.sp, 1);
  EXPECT_EQ(b.knw, 1);
  EXPECT_EQ(b.def, 0);
  // An index without a player gives default bonuses instead of failing.
  EXPECT_EQ(sim.get_hero_relic_bonuses(5).to_json(), RelicBonuses{}.to_json());

  // Two COMMON relics asked for while owning R_LENS: the next two in table order.
  ojson& p = sim.players[0];
  EXPECT_EQ(sim._grant_vault_relics(p, "COMMON", 2), (std::vector<std::string>{"R_PLATE", "R_COIL"}));
  // After the first grant the player owns the COMMON relics, so a repeated request returns nothing
  // rather than duplicates.
  EXPECT_EQ(sim._grant_vault_relics(p, "COMMON", 2), std::vector<std::string>{});
  EXPECT_EQ(sim._grant_vault_relics(p, "LEGENDARY", 0), std::vector<std::string>{});
  // A request larger than the supply is cut short: three asked for, one granted.
  EXPECT_EQ(sim._grant_vault_relics(p, "LEGENDARY", 3), std::vector<std::string>{"R_CROWN"});
  // 4 relics at the start, the repeated R_LENS included, plus 2 COMMON and 1 LEGENDARY.
  EXPECT_EQ(p["relics"].size(), 7u);
  ojson fresh{{"id", 1}};
  // The record has no relics key yet; the grant creates the list.
  EXPECT_EQ(sim._grant_vault_relics(fresh, "RARE", 1), std::vector<std::string>{"R_CORE"});
  EXPECT_EQ(fresh["relics"], ojson::array({"R_CORE"}));
}

TEST(WorldTurnSimPerks, StartingAdvantages) {
  WorldTurnSim sim;
  sim.data = &campaign_data();
  const ojson base = sim._new_player_record(0, "FRONTIER_SCALE", ojson::object(), 1.0);
  // The perk step gets just the record, so the perk must already be stored in it by
  // _new_player_record. base skips this step and serves as the reference.
  auto with = [&](const char* perk, const char* faction = "FRONTIER_SCALE") {
    ojson p = sim._new_player_record(0, faction, ojson{{"id", "H"}, {"world_perk", perk}}, 1.0);
    sim._apply_hero_world_perk_init(p);
    return p;
  };
  ojson p = with("LOGISTICS_SPECIALIST");
  EXPECT_EQ(read_int(p, "hero_max_mp", 0), 14);
  EXPECT_DOUBLE_EQ(read_real(p, "hero_mp", 0), 14.0);
  EXPECT_EQ(p["hero_skills"], (ojson{{"SK_LOGISTICS", 1}}));
  p = with("SPEC_T5_WORLD_MODEL");
  EXPECT_EQ(read_int(p, "hero_max_mp", 0), 13);
  EXPECT_EQ(read_int(p, "law_rock_hp", 0), 200);
  p = with("DAILY_DAT_PLUS_3_LAW_PTS");
  EXPECT_EQ(read_int(p, "law_points", 0), 18);
  EXPECT_EQ(read_int(p, "stl", 0), read_int(base, "stl", 0) + 6);
  EXPECT_DOUBLE_EQ(read_real(with("TIDE_MITIGATION_PLUS_20", "SAFETY_GOVERNANCE"), "tide_mitigation", 0), 0.7);
  EXPECT_DOUBLE_EQ(read_real(with("TIDE_SHIELD_KILLSWITCH_BOOST"), "tide_mitigation", 0), 0.1);
  p = with("DISTILL_WEEKLY_BUDGET_PLUS_20");
  EXPECT_EQ(read_int(p, "distill_weekly_cap", 0), 138);
  // Cap and current budget rise together, so the bonus can be spent in the first week.
  EXPECT_EQ(read_int(p, "distill_budget", 0), 138);
  p = with("DAILY_CAP_PLUS_500_AND_BUILD_DISCOUNT");
  EXPECT_EQ(read_int(p, "law_daily_cap_bonus", 0), 350);
  EXPECT_DOUBLE_EQ(read_real(p, "t7_cost_mult", 0), 0.85);
  p = with("SPEC_T4_REASONER_WAIT_BOOST");
  EXPECT_EQ(read_int(p, "hero_xp", 0), 300);
  // The 300 experience are a head start within level 1 and do not raise the level.
  EXPECT_EQ(read_int(p, "hero_level", 0), 1);
  p = with("SPEC_T2_SNIPER_REDTEAM_DISCOUNT");
  EXPECT_EQ(p["rare"], (ojson{{"SIL", 5}, {"DAT", 3}, {"RAR", 3}}));
  p = with("ESTATES_MINE_BOOST");
  EXPECT_DOUBLE_EQ(read_real(p, "law_mine_mult", 0), 1.15);
  EXPECT_EQ(read_int(p["hero_skills"], "SK_ESTATES", 0), 1);
  // Unlisted, empty and airdrop-only perks leave the record as it was.
  for (const char* perk : {"", "NOT_A_PERK", "SPEC_T2_MIRROR_AND_AIRDROP_FREE"}) {
    ojson q = with(perk);
    // base was built from an empty hero object, so these two fields differ for reasons unrelated
    // to the perk and are evened out before the dumps are compared.
    q["hero_id"] = base["hero_id"];
    q["hero_world_perk"] = base["hero_world_perk"];
    EXPECT_EQ(dump_json(q), dump_json(base)) << perk;
  }
}

}  // namespace
}  // namespace qdr
