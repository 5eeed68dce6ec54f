/*
 * Builds map objects with the values each kind starts out with. A public builder starts from a
 * bare type and position or from another builder, fills in the fields of its kind and returns the
 * object by value; putting it on the map is up to the caller. Private helpers set the groups of
 * fields that several kinds share, such as a guard or a reward. Fields that are not set stay
 * absent and give no JSON key. Guard counts are mostly base values, which world generation scales
 * after placing the objects.
 */
#include "sim/world/map_object_builders.h"

#include "sim/world/world_map_gen.h"

namespace qdr::map_objects {

namespace {

constexpr const char* CRAWLER = "NEU_T1_CRAWLER";
constexpr const char* THIEF = "NEU_T2_THIEF";
constexpr const char* SYNTH = "NEU_T3_SYNTH";
constexpr const char* HALLUCINATION = "NEU_T4_HALLUCINATION";
constexpr const char* WORM = "NEU_T5_WORM";
constexpr const char* WRAITH = "NEU_T6_WRAITH";
constexpr const char* LEVIATHAN = "NEU_T7_LEVIATHAN";

// The position is held in the object as well as in the record's key, so the caller has to store
// the object under this same cell.
MapObject base(const char* type, Cell pos) {
  MapObject o;
  o.type = type;
  o.pos = pos;
  return o;
}

// Also marks the object as not cleared, so a builder that calls this need not set the flag itself.
void guard(MapObject& o, const char* face, Army a) {
  o.guard_unit = face;
  o.guard_army = std::move(a);
  o.cleared = false;
}

void reward(MapObject& o, int64_t cap, const std::string& rare, int64_t rare_amt, const char* rarity, int64_t drops) {
  o.reward_cap = cap;
  o.reward_rare = rare;
  o.reward_rare_amt = rare_amt;
  o.relic_rarity = rarity;
  o.relic_drops = drops;
}

// Owner -1 stands for no seat, as seats count from 0. The cleared flag is left to guard(), which
// the builders here call on each mine.
MapObject mine(Cell pos, const std::string& res, int64_t daily) {
  MapObject o = base("MINE", pos);
  o.res_type = res;
  o.daily_amt = daily;
  o.owner_id = -1;
  return o;
}

MapObject pickup_res(Cell pos, const std::string& res, int64_t amount) {
  MapObject o = base("PICKUP_RES", pos);
  o.res_type = res;
  o.amount = amount;
  o.cleared = false;
  return o;
}

MapObject chest(Cell pos) {
  MapObject o = base("PICKUP_CHEST", pos);
  o.reward_cap = 1500;
  o.reward_xp = 1000;
  o.cleared = false;
  return o;
}

MapObject shrine(Cell pos, int k) {
  static const char* STATS[4] = {"atk", "def", "sp", "knw"};
  MapObject o = base("PICKUP_SHRINE", pos);
  // The double remainder keeps the index in 0 to 3 for a negative k too: -1 gives 3, "knw".
  o.stat = STATS[((k % 4) + 4) % 4];
  o.cleared = false;
  return o;
}

}  // namespace

MapObject seat_castle(Cell pos, int seat, std::string_view faction) {
  MapObject o = base("CASTLE", pos);
  o.hub_id = seat;
  o.faction_id = std::string(faction);
  o.owner_id = seat;
  o.cleared = true;
  return o;
}

// The generator passes hub ids that follow on from the seat numbers, so the two kinds of castle do
// not share an id.
MapObject neutral_castle(Cell pos, int64_t hub_id, std::string_view faction) {
  MapObject o = base("CASTLE", pos);
  o.hub_id = hub_id;
  o.faction_id = std::string(faction);
  o.owner_id = -1;
  o.is_neutral = true;
  o.name_key = "UI_NEUTRAL_CASTLE";
  guard(o, HALLUCINATION, make_army({{HALLUCINATION, 4}, {SYNTH, 8}, {THIEF, 14}}));
  return o;
}

MapObject sanctum(Cell pos) {
  MapObject o = base("SANCTUM", pos);
  o.name_key = "VAULT_BLACKBOX_SANCTUM";
  // The generator's guard roll skips the LEVIATHAN stack and scales the other two.
  guard(o, LEVIATHAN, make_army({{LEVIATHAN, 1}, {WRAITH, 2}, {WORM, 3}}));
  reward(o, 6000, "SIL", 6, "LEGENDARY", 2);
  return o;
}

// The index is the position in the generator's ring, which has five entries, or eight with the
// rich template, so items 5 to 7 are asked for only there.
MapObject central_item(Cell pos, int i) {
  if (i <= 2) {
    MapObject o = base("OBELISK", pos);
    if (i == 0) {
      o.name_key = "VAULT_WEIGHT_COLD";
      guard(o, WORM, make_army({{WORM, 3}, {HALLUCINATION, 5}}));
      reward(o, 2500, "DAT", 4, "RARE", 1);
    } else if (i == 1) {
      o.name_key = "VAULT_ENCRYPTED";
      guard(o, HALLUCINATION, make_army({{WRAITH, 3}, {HALLUCINATION, 5}}));
      reward(o, 3000, "RAR", 4, "RARE", 1);
    } else {
      o.name_key = "VAULT_ENCRYPTED";
      guard(o, WRAITH, make_army({{WRAITH, 3}, {HALLUCINATION, 5}}));
      reward(o, 3500, "SIL", 4, "RARE", 1);
    }
    o.is_obelisk = true;
    return o;
  }
  if (i == 3 || i == 4) {
    MapObject o = i == 3 ? mine(pos, "CAP", 1000) : mine(pos, "SIL", 2);
    guard(o, SYNTH, make_army({{SYNTH, 11}}));
    return o;
  }
  if (i == 5) {
    MapObject o = base("VAULT", pos);
    o.name_key = "VAULT_WEIGHT_COLD";
    guard(o, WORM, make_army({{WORM, 4}, {HALLUCINATION, 4}}));
    reward(o, 3500, "DAT", 5, "RARE", 1);
    return o;
  }
  MapObject o = mine(pos, i == 6 ? "DAT" : "RAR", 2);
  guard(o, HALLUCINATION, make_army({{HALLUCINATION, 6}}));
  return o;
}

// Indices 0 to 2 give mines and any other the vault. The faction decides the resource of mine 2
// and of the vault's reward.
MapObject home_item(Cell pos, int i, std::string_view faction) {
  if (i == 0) {
    MapObject o = mine(pos, "PWR", 2);
    guard(o, CRAWLER, make_army({{CRAWLER, 28}, {THIEF, 4}}));
    return o;
  }
  if (i == 1) {
    MapObject o = mine(pos, "STL", 2);
    guard(o, THIEF, make_army({{THIEF, 11}}));
    return o;
  }
  if (i == 2) {
    MapObject o = mine(pos, WorldMapGen::primary_rare(faction), 1);
    guard(o, SYNTH, make_army({{SYNTH, 9}}));
    return o;
  }
  MapObject o = base("VAULT", pos);
  o.name_key = "VAULT_DATA_CACHE";
  guard(o, CRAWLER, make_army({{CRAWLER, 20}, {THIEF, 10}}));
  reward(o, 1500, WorldMapGen::vault_rare(faction), 3, "COMMON", 1);
  return o;
}

MapObject home_pickup(Cell pos, int i, int seat, std::string_view faction) {
  switch (i) {
    case 0: return chest(pos);
    case 1: return pickup_res(pos, "CAP", 750);
    // The seat picks the stat, so seats 0 to 3 get different ones and seat 4 gets "atk" again.
    case 2: return shrine(pos, seat);
    case 3: return pickup_res(pos, "PWR", 3);
    case 4: return pickup_res(pos, "STL", 3);
    default: return pickup_res(pos, WorldMapGen::primary_rare(faction), 2);
  }
}

// No army is set, so has_guard() is false until generation assigns one.
MapObject gate_guard(Cell pos, int64_t owner_zone, std::string_view role) {
  MapObject o = base("GATE_GUARD", pos);
  o.cleared = false;
  o.name_key = "UI_GATE_GUARD";
  o.zoc = true;
  o.is_gate = true;
  o.gate_role = std::string(role);
  o.owner_zone = owner_zone;
  o.reward_cap = 1500;
  return o;
}

// Describes one end only; nothing is built at the destination. The text is copied, so the views
// need not outlive the call.
MapObject travel_end(Cell pos, Cell destination, std::string_view type, std::string_view name_key) {
  MapObject o;
  o.type = std::string(type);
  o.pos = pos;
  o.cleared = true;
  o.name_key = std::string(name_key);
  o.destination = destination;
  return o;
}

MapObject wild_barracks(Cell pos, int tier) {
  MapObject o = base("WILD_BARRACKS", pos);
  o.name_key = "UI_WILD_BARRACKS";
  o.owner_id = -1;
  // Wraps into 0 to 2 for negative tiers as well. A higher tier offers a different unit in smaller
  // weekly numbers: 4, 3, then 2.
  const int t = ((tier % 3) + 3) % 3;
  if (t == 0) {
    o.unit_id = SYNTH;
    o.weekly_count = 4;
    guard(o, SYNTH, make_army({{SYNTH, 10}}));
  } else if (t == 1) {
    o.unit_id = HALLUCINATION;
    o.weekly_count = 3;
    guard(o, HALLUCINATION, make_army({{HALLUCINATION, 6}, {THIEF, 10}}));
  } else {
    o.unit_id = WORM;
    o.weekly_count = 2;
    guard(o, WORM, make_army({{WORM, 3}, {SYNTH, 8}}));
  }
  return o;
}

MapObject frontier_barracks(Cell pos, int64_t seat, double guard_multiplier) {
  MapObject o = wild_barracks(pos, 0);
  o.frontier_seat = seat;
  // Replaces only the army; the guard unit and flags from tier 0 stay. The count is scaled here
  // because generation places these barracks after its general guard scaling.
  o.guard_army = make_army({{SYNTH, WorldMapGen::scaled_count(10, guard_multiplier)}});
  return o;
}

MapObject charge_station(Cell pos) {
  MapObject o = base("CHARGE_STATION", pos);
  o.cleared = true;
  o.name_key = "UI_CHARGE_STATION";
  o.mp_bonus = 4;
  o.used_week = -1;
  return o;
}

MapObject watchtower(Cell pos) {
  MapObject o = base("WATCHTOWER", pos);
  o.cleared = true;
  o.name_key = "UI_WATCHTOWER";
  o.owner_id = -1;
  o.vision_radius = 8;
  return o;
}

MapObject compute_mill(Cell pos) {
  MapObject o = base("COMPUTE_MILL", pos);
  o.cleared = true;
  o.name_key = "UI_COMPUTE_MILL";
  o.owner_id = -1;
  o.used_week = -1;
  return o;
}

MapObject frontier_mine(Cell pos, int i) {
  static const char* RES[6] = {"CAP", "SIL", "DAT", "RAR", "PWR", "STL"};
  const std::string res = RES[((i % 6) + 6) % 6];
  const bool common = res == "PWR" || res == "STL";
  // Index 4 gives PWR with 2 a day and 9 guards; index 1 gives SIL with 1 a day and 11 guards.
  MapObject o = mine(pos, res, res == "CAP" ? 1000 : common ? 2 : 1);
  guard(o, SYNTH, make_army({{SYNTH, common ? 9 : 11}}));
  return o;
}

MapObject frontier_vault(Cell pos, int i) {
  static const char* RARE[3] = {"SIL", "DAT", "RAR"};
  MapObject o = base("VAULT", pos);
  // The name alternates by two and the reward by three, so the pairs repeat after six: index 3 is
  // VAULT_ENCRYPTED with SIL.
  o.name_key = i % 2 == 0 ? "VAULT_WEIGHT_COLD" : "VAULT_ENCRYPTED";
  guard(o, WORM, make_army({{WORM, 3}, {HALLUCINATION, 5}}));
  reward(o, 3000, RARE[((i % 3) + 3) % 3], 4, "RARE", 1);
  return o;
}

// The remainder by three picks the kind and the quotient picks the resource, so k has to be zero
// or more. With k = 6 the result is 3 DAT, since 6 / 3 = 2. Shrines come at k = 2, 5, 8 and 11,
// which give "sp", "def", "atk" and "knw".
MapObject frontier_loot(Cell pos, int k) {
  static const char* RES[4] = {"CAP", "SIL", "DAT", "RAR"};
  MapObject o;
  if (k % 3 == 0) {
    const std::string res = RES[(k / 3) % 4];
    o = pickup_res(pos, res, res == "CAP" ? 1500 : 3);
  } else if (k % 3 == 1) {
    o = chest(pos);
  } else {
    o = shrine(pos, k);
  }
  o.zone = "frontier";
  return o;
}

}  // namespace qdr::map_objects
