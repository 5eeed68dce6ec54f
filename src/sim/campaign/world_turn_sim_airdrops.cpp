// Airdrops: creatures flown to the hero from a garrison, from the towns' pools, or into the safe zone.

#include <algorithm>
#include <cmath>

#include "sim/whole_math.h"
#include "sim/campaign/player_record.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::round_i64;
using whole_math::sat_add;
using whole_math::sat_mul;
using whole_math::sat_sub;

namespace {

// Prices, launches and lands deliveries of creatures. The quote methods work out cost, travel days
// and a reason for refusal without changing the game; the launch methods quote again, then take
// payment and stock and append an order to the shared airdrops list. Each pass of the advance step
// takes one day off the open orders and puts arriving creatures in the hero's army. An order that
// finds no hero or no room waits and is tried again on the next pass. A dest_hub of -2 means the
// hero's own position rather than a town.
ojson rare_json(const std::map<std::string, int64_t>& rare) {
  ojson r = ojson::object();
  for (const auto& [code, v] : rare) r[code] = v;
  return r;
}

// Puts the price in the form that both the affordability test and the deduction accept, so the two
// work from the same figures.
BuildingCost cost_of(int64_t cap, const std::map<std::string, int64_t>& rare) {
  BuildingCost c;
  c.cap = cap;
  c.rare = rare;
  return c;
}

// Adds to the totals already in out, so units that share a rare resource sum up: 4 already there
// plus 5 creatures at 2 each gives 14.
void add_unit_rares(const ojson& unit, int64_t count, std::map<std::string, int64_t>& out) {
  const ojson* costs = read_obj(unit, "rare_cost");
  if (!costs) return;
  for (const auto& [code, v] : costs->items()) {
    const int64_t c = to_int64(v, 0);
    // Zero and negative prices are left out, so they create no entry.
    if (c > 0) out[code] = sat_add(out[code], sat_mul(c, count));
  }
}

}  // namespace

ojson GarrisonAirdropQuote::to_json() const { return ojson{{"reason", reason}, {"fee", fee}, {"base_fee", base_fee}}; }

ojson MapAirdropQuote::to_json() const {
  ojson alloc = ojson::array();
  for (const auto& a : allocations) alloc.push_back(ojson{{"hub", a.hub}, {"uid", a.uid}, {"count", a.count}});
  return ojson{{"ok", ok},     {"reason", reason},           {"base_cost", base_cost},
               {"fee", fee},   {"total_cost", total_cost},   {"rare_cost", rare_json(rare_cost)},
               {"days", days}, {"allocations", alloc},       {"waiting", waiting}};
}

ojson FieldAirdropQuote::to_json() const {
  return ojson{{"ok", ok},
               {"base_cost", base_cost},
               {"fee", fee},
               {"total_cost", total_cost},
               {"rare_cost", rare_json(rare_cost)},
               {"days", days},
               {"reason", reason}};
}

// Applies the hero's discount to a base fee. The free perk wins over the 20 percent cut, which
// rounds down: 333 becomes 266. An unknown player pays the base fee.
int64_t WorldTurnSim::_airdrop_fee(int64_t pid, int64_t fee) const {
  const ojson* p = player(pid);
  if (!p) return fee;
  if (read_str(*p, "hero_world_perk") == "SPEC_T2_MIRROR_AND_AIRDROP_FREE") return 0;
  if (hero_traits::has_sub(*p, "SUB_LOG_AIRDROP_FAST")) return cut_to_int64(std::floor(static_cast<double>(fee) * 0.8));
  return fee;
}

// The base fee before any discount: a fifth of the creatures' value, but at least 150. A value of
// 500 costs 150 and 2000 costs 400.
int64_t WorldTurnSim::_garrison_airdrop_fee(int64_t pid, int64_t value) const {
  (void)pid;
  return std::max<int64_t>(150, round_i64(static_cast<double>(value) * 0.2));
}

// The minimum is applied before the discount, so a hero with the cheaper airdrops can pay 120.
int64_t WorldTurnSim::_field_delivery_fee(int64_t pid, int64_t base_cost) const {
  return _airdrop_fee(pid, std::max<int64_t>(150, round_i64(static_cast<double>(base_cost) * 0.2)));
}

// Charges the fee and files the order. It expects the undiscounted fee, because it applies the
// discount itself. The creatures are not removed from anywhere here; the caller does that once
// this returns true.
bool WorldTurnSim::launch_airdrop(int64_t pid, int64_t origin_hub, int64_t dest_hub, const std::string& unit_id,
                                  int64_t count, int64_t fee, int64_t transit_days) {
  ojson* pp = player(pid);
  if (!pp || count <= 0) return false;
  const int64_t paid = _airdrop_fee(pid, fee);
  // Refused before anything is written, so a failed launch leaves the record untouched.
  if (read_int(*pp, "cap", 0) < paid) return false;
  (*pp)["cap"] = sat_sub(read_int(*pp, "cap", 0), paid);
  (*pp)["weekly_op_expense"] = sat_add(read_int(*pp, "weekly_op_expense", 0), paid);
  // The fast trait means one day; otherwise the request is held to one or two days, so 5 becomes 2
  // and 0 becomes 1.
  const int64_t days = hero_traits::has_sub(*pp, "SUB_LOG_AIRDROP_FAST") ? 1 : std::clamp<int64_t>(transit_days, 1, 2);
  airdrops.push_back(ojson{{"player_id", pid},
                           {"origin_hub", origin_hub},
                           {"dest_hub", dest_hub},
                           {"unit_id", unit_id},
                           {"count", count},
                           {"days_left", days},
                           {"status", "IN_TRANSIT"}});
  return true;
}

// An empty reason means the launch may go ahead. An unknown player, a missing garrison or an index
// out of range returns the quote with its default values.
GarrisonAirdropQuote WorldTurnSim::quote_garrison_airdrop(int64_t pid, int64_t hub_id, int64_t index) const {
  ojson scratch;
  GarrisonAirdropQuote q;
  const ojson* st = valid_player(pid) ? _town_state_or(pid, hub_id, scratch) : nullptr;
  const ojson* garrison = st ? read_arr(*st, "town_garrison") : nullptr;
  if (!garrison || index < 0 || index >= static_cast<int64_t>(garrison->size())) return q;
  const ojson stack = (*garrison)[static_cast<size_t>(index)];
  if (!has_living_hero(pid)) {
    q.reason = "hero_fallen";
    return q;
  }
  // From stage 2 on, a hero standing in the outer zone is refused even when the player's supply is
  // not halted.
  if (is_player_outer_supply_halted(pid) || (collapse_stage >= 2 && is_cell_in_outer_supply_zone(get_hero_cell(pid)))) {
    q.reason = "outside_safe_zone";
    return q;
  }
  const std::string unit = read_str(stack, "unit_id");
  const int64_t count = read_int(stack, "count", 0);
  const ojson* army = read_arr(*player(pid), "hero_army");
  // A full army does not refuse the delivery by itself; a stack that could be replaced is enough.
  if (!can_add_army_stack(army ? *army : ojson::array(), unit) && _airdrop_replacement(pid, unit, count) < 0) {
    q.reason = "hero_full";
    return q;
  }
  const ojson* u = unit_def(unit);
  // The value is count times the unit's cap price, with 100 each for an unknown unit. Ten of those
  // are worth 1000, which gives a base fee of 200.
  q.base_fee = _garrison_airdrop_fee(pid, sat_mul(count, u ? read_int(*u, "cost_cap", 100) : 100));
  q.fee = _airdrop_fee(pid, q.base_fee);
  // Being short of cap is reported last, with the fee already filled in, so the price can still be
  // shown.
  q.reason = read_int(*player(pid), "cap", 0) < q.fee ? "insufficient_cap" : "";
  return q;
}

// Flies a whole garrison stack to the hero. The town serves as both origin and destination of the
// order.
bool WorldTurnSim::launch_garrison_airdrop(int64_t pid, int64_t hub_id, int64_t index) {
  const GarrisonAirdropQuote q = quote_garrison_airdrop(pid, hub_id, index);
  if (!q.reason.empty()) return false;
  ojson& garrison = (*get_town_state(pid, hub_id))["town_garrison"];
  const ojson stack = garrison[static_cast<size_t>(index)];
  // Passes the base fee, not the discounted one; otherwise a base of 1000 would be cut to 800 and
  // then to 640.
  if (!launch_airdrop(pid, hub_id, hub_id, read_str(stack, "unit_id"), read_int(stack, "count", 0), q.base_fee, 1)) {
    return false;
  }
  ojson& g = (*get_town_state(pid, hub_id))["town_garrison"];
  // The stack leaves only after the order was accepted. Later stacks move down by one, so indexes
  // held from before no longer match.
  g.erase(g.begin() + index);
  return true;
}

// Lists the units the player's towns can deliver now, each with its total stock and its source
// towns, nearest to the hero first.
AirdropCatalog WorldTurnSim::airdrop_catalog(int64_t pid) const {
  ojson scratch;
  AirdropCatalog cat;
  if (!data || !valid_player(pid)) return cat;
  const Cell hero = get_hero_cell(pid);
  std::vector<int64_t> towns;
  if (const ojson* t = read_arr(*player(pid), "town_ids")) {
    for (const auto& e : *t) {
      if (auto v = to_opt_int(e)) towns.push_back(*v);
    }
  }
  for (int64_t h : towns) {
    const ojson* state = _town_state_or(pid, h, scratch);
    if (!state) continue;
    const ojson ctx = _town_context_of(pid, h, *state);
    const ojson* pool_rec = read_obj(*state, "recruit_pool");
    const ojson pool = pool_rec ? *pool_rec : ojson::object();
    Cell town{-1, -1};
    if (const ojson* pos = read_any(*hub(h), "pos")) read_cell(*pos, town);
    const double dc = static_cast<double>(town.c - hero.c);
    const double dr = static_cast<double>(town.r - hero.r);
    // Straight-line distance in cells, not the cost of a walk.
    const double distance = std::sqrt(dc * dc + dr * dr);
    for (const auto& item : pool.items()) {
      // Named copies, not bindings: clang 14 cannot capture a structured binding in a lambda.
      const std::string& uid = item.key();
      const int64_t count = to_int64(item.value(), 0);
      const ojson* u = unit_def(uid);
      // A unit needs stock, a definition and a dwelling level at least equal to its tier.
      if (count <= 0 || !u || read_int(*u, "tier", 1) > read_int(ctx, "dwelling_lv", 1)) continue;
      auto it = std::find_if(cat.begin(), cat.end(), [&](const AirdropCatalogEntry& e) { return e.unit_id == uid; });
      if (it == cat.end()) {
        cat.push_back(AirdropCatalogEntry{uid, 0, {}});
        // Fetched again because adding an entry may move the vector's storage and invalidate the
        // old iterator.
        it = cat.end() - 1;
      }
      it->stock = sat_add(it->stock, count);
      // The price is stored per source, since it is worked out from each town's own context.
      it->sources.push_back(AirdropSource{h, count, recruit_cap_per_unit(ctx, *u, false), distance});
    }
  }
  for (auto& e : cat) {
    // Equal distances are ordered by hub number, so the same state gives the same allocation, and
    // a repeated quote can match the confirmed one.
    std::stable_sort(e.sources.begin(), e.sources.end(), [](const AirdropSource& a, const AirdropSource& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.hub < b.hub;
    });
  }
  return cat;
}

MapAirdropQuote WorldTurnSim::quote_map_airdrop(int64_t pid, const AirdropCounts& counts) const {
  // The catalogue only once the quote gets that far.
  const bool refused = !valid_player(pid) || !data || !has_living_hero(pid) || collapse_stage >= 4 ||
                       is_cell_in_outer_supply_zone(get_hero_cell(pid));
  // A refused quote gets an empty catalogue. That is harmless only because the overload tests the
  // same refusals before it looks for an empty catalogue; keep the two sets of tests in step, or
  // the reason turns into "sold out".
  return quote_map_airdrop(pid, counts, refused ? AirdropCatalog{} : airdrop_catalog(pid));
}

// Takes the catalogue by value because the allocation below draws its stock down.
MapAirdropQuote WorldTurnSim::quote_map_airdrop(int64_t pid, const AirdropCounts& counts, AirdropCatalog cat) const {
  MapAirdropQuote q;
  if (!valid_player(pid) || !data) return q;
  if (!has_living_hero(pid)) {
    q.reason = "UI_HERO_FALLEN_HINT";
    return q;
  }
  if (collapse_stage >= 4 || is_cell_in_outer_supply_zone(get_hero_cell(pid))) {
    q.reason = "UI_TOWN_OUTER_HALTED";
    return q;
  }
  if (cat.empty()) {
    q.reason = "UI_TOWN_SOLD_OUT";
    return q;
  }
  q.reason = "";
  // With nothing selected the quote carries no reason and no cost.
  if (counts.empty()) return q;
  const ojson* army = read_arr(*player(pid), "hero_army");
  // A copy of the army that receives each unit in turn, so later units are tested against the room
  // that earlier ones used.
  ojson projected = army ? *army : ojson::array();
  const bool fast = hero_traits::has_sub(*player(pid), "SUB_LOG_AIRDROP_FAST");
  const double limit = static_cast<double>(hero_mp_limit(pid));
  for (const auto& entry : counts) {
    // As above: no structured binding where a lambda captures it.
    const std::string& uid = entry.first;
    const int64_t count = entry.second;
    auto it = std::find_if(cat.begin(), cat.end(), [&](const AirdropCatalogEntry& e) { return e.unit_id == uid; });
    // An unknown unit, a count of zero or less, or more than the joint stock refuses the whole
    // quote.
    if (it == cat.end() || count <= 0 || count > it->stock) {
      q.reason = "UI_TOWN_SOLD_OUT";
      return q;
    }
    // Lack of room only sets a flag for the caller to show; it does not refuse the quote.
    if (!_add_units_to_army(projected, uid, count)) q.waiting = true;
    add_unit_rares(*unit_def(uid), count, q.rare_cost);
    int64_t left = count;
    // Takes from the nearest town first. Ten units from a town with 6 at 100 and one with 8 at 110
    // cost 600 + 440 = 1040.
    for (AirdropSource& s : it->sources) {
      if (left <= 0) break;
      const int64_t take = std::min(left, s.stock);
      if (take <= 0) continue;
      q.allocations.push_back(AirdropAllocation{s.hub, uid, take});
      q.base_cost = sat_add(q.base_cost, sat_mul(take, s.price));
      // A single source farther away than the hero's movement limit makes the whole delivery take
      // two days, unless the hero has the fast trait.
      if (s.distance > limit && !fast) q.days = 2;
      left -= take;
      // A unit named twice in the counts draws on what is left, never past the pools.
      s.stock -= take;
      it->stock -= take;
    }
  }
  // The fee is taken once on the joint base cost, so the minimum of 150 applies once per delivery.
  // A base of 1040 gives 208 and a total of 1248 without discounts.
  q.fee = _field_delivery_fee(pid, q.base_cost);
  q.total_cost = sat_add(q.base_cost, q.fee);
  q.ok = can_afford_cost(*player(pid), cost_of(q.total_cost, q.rare_cost));
  if (!q.ok) q.reason = "UI_INSUFFICIENT_RES";
  return q;
}

// Quotes again from the present state and launches only if the result equals the confirmed quote.
// Payment and stock are taken before the orders are filed.
bool WorldTurnSim::launch_map_airdrop(int64_t pid, const AirdropCounts& counts, const MapAirdropQuote& confirmed) {
  const MapAirdropQuote q = quote_map_airdrop(pid, counts);
  // Anything that changed since the dialog showed its quote refuses the launch.
  if (!q.ok || !(q == confirmed)) return false;
  _deduct_cost(*player(pid), cost_of(q.total_cost, q.rare_cost));
  for (const AirdropAllocation& a : q.allocations) {
    ojson& pool = (*get_town_state(pid, a.hub))["recruit_pool"];
    // Each allocation is booked against its own town's pool, which stops at zero.
    pool[a.uid] = std::max<int64_t>(0, sat_sub(read_int(pool, a.uid, 0), a.count));
  }
  for (const auto& [uid, count] : counts) {
    // One order per requested unit, not per source town. An origin of -1 leaves no town to return
    // to.
    airdrops.push_back(ojson{{"player_id", pid},
                             {"origin_hub", -1},
                             {"dest_hub", -2},
                             {"unit_id", uid},
                             {"count", count},
                             {"days_left", q.days},
                             {"status", "IN_TRANSIT"}});
  }
  return true;
}

// Prices a delivery of one unit type from one town. The tests run in a fixed order, and the first
// that fails sets the reason. Costs are filled in before the hero and slot tests, so those
// refusals still carry a price.
FieldAirdropQuote WorldTurnSim::_quote_field_airdrop(int64_t pid, const std::string& unit_id, int64_t count,
                                                     bool enforce_pool, int64_t hub_id, bool check_slots) const {
  ojson scratch;
  FieldAirdropQuote q;
  const ojson* u = unit_def(unit_id);
  // Open only while the collapse is active and below stage 4.
  if (!collapse_active || collapse_stage >= 4 || count <= 0 || !data || !u) return q;
  if (!valid_player(pid)) {
    q.reason = "invalid_player";
    return q;
  }
  if (is_cell_in_outer_supply_zone(get_hero_cell(pid))) {
    q.reason = "outside_safe_zone";
    return q;
  }
  // A negative hub means the player's first town.
  if (hub_id < 0) {
    const ojson* towns = read_arr(*player(pid), "town_ids");
    hub_id = (towns && !towns->empty()) ? to_int64((*towns)[0], -1) : -1;
  }
  if (!_town_state_or(pid, hub_id, scratch)) {
    q.reason = "invalid_town";
    return q;
  }
  const ojson ctx = get_town_context(pid, hub_id);
  // Without this flag neither the dwelling tier nor the pool limits the order.
  if (enforce_pool) {
    if (read_int(*u, "tier", 1) > read_int(ctx, "dwelling_lv", 1)) {
      q.reason = "tier_locked";
      return q;
    }
    const ojson* pool = read_obj(*_town_state_or(pid, hub_id, scratch), "recruit_pool");
    if ((pool ? read_int(*pool, unit_id, 0) : 0) < count) {
      q.reason = "pool_empty";
      return q;
    }
  }
  q.base_cost = sat_mul(recruit_cap_per_unit(ctx, *u, false), count);
  q.fee = _field_delivery_fee(pid, q.base_cost);
  q.total_cost = sat_add(q.base_cost, q.fee);
  q.days = 1;
  add_unit_rares(*u, count, q.rare_cost);
  if (!has_living_hero(pid)) {
    q.reason = "hero_fallen";
    return q;
  }
  if (check_slots) {
    const ojson* army = read_arr(*player(pid), "hero_army");
    if (!can_add_army_stack(army ? *army : ojson::array(), unit_id) && _airdrop_replacement(pid, unit_id, count) < 0) {
      q.reason = "hero_full";
      return q;
    }
  }
  q.ok = can_afford_cost(*player(pid), cost_of(q.total_cost, q.rare_cost));
  if (q.ok) {
    q.reason = "";
  } else {
    // When both cap and rare resources are short, cap is the reason given.
    q.reason = read_int(*player(pid), "cap", 0) < q.total_cost ? "insufficient_cap" : "insufficient_resources";
  }
  return q;
}

FieldAirdropQuote WorldTurnSim::quote_safe_zone_airdrop(int64_t pid, const std::string& unit_id, int64_t count,
                                                        bool enforce_pool, int64_t hub_id) const {
  return _quote_field_airdrop(pid, unit_id, count, enforce_pool, hub_id, true);
}

// Unlike the map delivery, it compares with no earlier quote; the fresh one alone decides.
bool WorldTurnSim::launch_safe_zone_airdrop(int64_t pid, const std::string& unit_id, int64_t count, bool enforce_pool,
                                            int64_t hub_id) {
  const FieldAirdropQuote q = quote_safe_zone_airdrop(pid, unit_id, count, enforce_pool, hub_id);
  if (!q.ok) return false;
  // Must pick the town by the same rule as the quote, so that the pool charged is the one that was
  // tested.
  if (hub_id < 0) hub_id = to_int64((*read_arr(*player(pid), "town_ids"))[0], -1);
  _deduct_cost(*player(pid), cost_of(q.total_cost, q.rare_cost));
  // An order that was not tested against the pool does not draw on it either.
  if (enforce_pool) {
    ojson& pool = (*get_town_state(pid, hub_id))["recruit_pool"];
    pool[unit_id] = std::max<int64_t>(0, sat_sub(read_int(pool, unit_id, 0), count));
  }
  airdrops.push_back(ojson{{"player_id", pid},
                           {"origin_hub", -1},
                           {"dest_hub", -2},
                           {"unit_id", unit_id},
                           {"count", count},
                           {"days_left", 1},
                           {"status", "IN_TRANSIT"}});
  return true;
}

// Decides an order's outcome at the moment it is due. A field order is lost if the hero is then in
// the outer zone. A town order depends on who owns the towns now: the destination is asked first,
// then the origin, and with neither the creatures are lost.
std::string WorldTurnSim::_airdrop_arrival(const ojson& order) const {
  const int64_t pid = read_int(order, "player_id", -1);
  const int64_t dest = read_int(order, "dest_hub", -1);
  const int64_t origin = read_int(order, "origin_hub", -1);
  if (dest == -2) return valid_player(pid) && is_cell_in_outer_supply_zone(get_hero_cell(pid)) ? "LOST" : "DELIVERED";
  auto owns = [&](int64_t h) { return valid_hub(h) && read_int(*hub(h), "owner_id", -1) == pid && valid_player(pid); };
  if (owns(dest)) return "DELIVERED";
  if (owns(origin)) return "RETURNED_TO_ORIGIN";
  return "LOST";
}

// Takes one day off each open order and settles those that are due. Settled orders stay in the
// list and are passed over by their status.
void WorldTurnSim::_advance_airdrops() {
  for (auto& order : airdrops) {
    if (!order.is_object()) continue;
    const std::string status = read_str(order, "status");
    if (status != "IN_TRANSIT" && status != "WAITING") continue;
    // A waiting order is held at zero days, so it is tried again on every pass. Its outcome is
    // worked out anew each time, so it can still be lost while it waits.
    const int64_t left = std::max<int64_t>(0, sat_sub(read_int(order, "days_left", 0), 1));
    order["days_left"] = left;
    if (left > 0) continue;
    const std::string arrival = _airdrop_arrival(order);
    const int64_t pid = read_int(order, "player_id", -1);
    if (arrival != "LOST") {
      // Without a living hero the creatures are kept, not lost.
      if (!valid_player(pid) || !has_living_hero(pid)) {
        order["status"] = "WAITING";
        continue;
      }
      const std::string unit = read_str(order, "unit_id");
      const int64_t count = read_int(order, "count", 0);
      ojson& p = *player(pid);
      if (!p.contains("hero_army") || !p["hero_army"].is_array()) p["hero_army"] = ojson::array();
      if (!can_add_army_stack(p["hero_army"], unit)) {
        // Only players numbered above 0 may have an existing stack replaced to make room. For
        // player 0 the order waits until a slot is free.
        const int64_t slot = pid > 0 ? _airdrop_replacement(pid, unit, count) : -1;
        if (slot < 0) {
          order["status"] = "WAITING";
          continue;
        }
        (*player(pid))["hero_army"][static_cast<size_t>(slot)] = ojson{{"unit_id", unit}, {"count", count}};
      } else {
        _add_units_to_army(p["hero_army"], unit, count);
      }
    }
    // Reached only when the order was delivered, returned or lost; the waiting cases have already
    // moved on to the next order.
    order["status"] = arrival;
  }
}

}  // namespace qdr
