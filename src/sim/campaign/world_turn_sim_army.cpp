// Army stacks: the seven-stack rule, adding units, upgrades, transfers, splits, merges and swaps.

#include <algorithm>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

// A missing or non-array army counts as having room. A full army still accepts a unit type it
// already holds, since those units join the existing stack and take no new slot.
bool WorldTurnSim::can_add_army_stack(const ojson& army, std::string_view unit_id) {
  if (!army.is_array() || army.size() < MAX_ARMY_STACKS) return true;
  for (const auto& st : army) {
    if (st.is_object() && read_str(st, "unit_id") == unit_id) return true;
  }
  return false;
}

// Joins the first stack of the same unit, and otherwise appends a new one while a slot is free. A
// count of zero or less is refused before the army is touched. The addition saturates, so a huge
// count stops at the limit and does not wrap negative.
bool WorldTurnSim::_add_units_to_army(ojson& army, const std::string& unit_id, int64_t count) {
  if (count <= 0) return false;
  if (!army.is_array()) army = ojson::array();
  for (auto& st : army) {
    if (st.is_object() && read_str(st, "unit_id") == unit_id) {
      st["count"] = whole_math::sat_add(read_int(st, "count", 0), count);
      return true;
    }
  }
  if (army.size() >= MAX_ARMY_STACKS) return false;
  army.push_back(ojson{{"unit_id", unit_id}, {"count", count}});
  return true;
}

// Tests the count before creating the array, so a refused add does not leave a new empty hero_army
// on the record.
bool WorldTurnSim::_add_units_to_hero_army(ojson& player_rec, const std::string& unit_id, int64_t count) {
  if (!player_rec.is_object()) return false;
  if (!player_rec.contains("hero_army") || !player_rec["hero_army"].is_array()) {
    if (count <= 0) return false;
    player_rec["hero_army"] = ojson::array();
  }
  return _add_units_to_army(player_rec["hero_army"], unit_id, count);
}

using whole_math::sat_sub;

namespace {

// The size test comes first because the unsigned subtraction would wrap for a string shorter than
// the tail.
bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

SwapStack swap_stack_of(const ojson& st) { return SwapStack{read_str(st, "unit_id"), read_int(st, "count", 0)}; }

ojson stack_json(const SwapStack& s) { return ojson{{"unit_id", s.unit_id}, {"count", s.count}}; }

// Accepts a null or non-array pointer and answers false. Callers rely on this both to dereference
// the array and to cast the index to size_t, which a negative index would turn into a huge
// position.
bool in_range(const ojson* arr, int64_t index) {
  return arr && arr->is_array() && index >= 0 && index < static_cast<int64_t>(arr->size());
}

}  // namespace

ojson UnitUpgradeQuote::to_json() const { return ojson{{"ok", ok}, {"cost", cost}, {"new_id", new_id}}; }

// An empty quote becomes an empty object, so a reader can tell "no swap offered" from a swap into
// slot 0.
ojson ArmySwapQuote::to_json() const {
  if (empty()) return ojson::object();
  return ojson{{"slot", slot}, {"incoming", stack_json(incoming)}, {"outgoing", stack_json(outgoing)}};
}

// A hub_id of zero or more selects that town's garrison, and a negative one selects the hero's
// army. The result is a copy, so upgrade_army_unit has to write its edited array back.
ojson WorldTurnSim::_upgrade_army(int64_t pid, int64_t hub_id) const {
  ojson scratch;
  if (!valid_player(pid)) return ojson::array();
  if (hub_id >= 0) {
    const ojson* st = _town_state_or(pid, hub_id, scratch);
    const ojson* g = st ? read_arr(*st, "town_garrison") : nullptr;
    return g ? *g : ojson::array();
  }
  const ojson* army = read_arr(*player(pid), "hero_army");
  return army ? *army : ojson::array();
}

// Prices the upgrade of a whole stack without changing anything. An early return leaves the quote
// as constructed, while a stack that is merely too expensive still gets its new_id and cost, with
// ok false.
UnitUpgradeQuote WorldTurnSim::quote_army_upgrade(int64_t pid, int64_t index, int64_t hub_id) const {
  UnitUpgradeQuote q;
  if (!data || !valid_player(pid)) return q;
  const ojson army = _upgrade_army(pid, hub_id);
  if (!in_range(&army, index)) return q;
  const ojson& st = army[static_cast<size_t>(index)];
  const std::string id = read_str(st, "unit_id");
  if (!ends_with(id, "_BASE")) return q;
  // The 5 is the length of "_BASE", which the test above has already found at the end of the id.
  const std::string up = id.substr(0, id.size() - 5) + "_UPG";
  const ojson* base_def = unit_def(id);
  const ojson* up_def = unit_def(up);
  if (!base_def || !up_def) return q;
  q.new_id = up;
  // The price per unit is the difference in cost_cap, but at least 80. With costs of 100 and 150
  // the difference of 50 is raised to 80, so ten units cost 800.
  const int64_t diff = std::max<int64_t>(80, sat_sub(read_int(*up_def, "cost_cap", 150), read_int(*base_def, "cost_cap", 100)));
  // A stack with a count of zero or less is priced as one unit, so the cost never falls below the
  // minimum of 80.
  q.cost = whole_math::sat_mul(diff, std::max<int64_t>(1, read_int(st, "count", 0)));
  q.ok = read_int(*player(pid), "cap", 0) >= q.cost;
  return q;
}

// Takes a fresh quote, so the price and the funds test reflect the state at the moment of payment.
// On refusal the quote goes back to the caller and nothing has changed.
UnitUpgradeQuote WorldTurnSim::upgrade_army_unit(int64_t pid, int64_t index, int64_t hub_id) {
  UnitUpgradeQuote q = quote_army_upgrade(pid, index, hub_id);
  if (!q.ok) return q;
  ojson army = _upgrade_army(pid, hub_id);
  const size_t i = static_cast<size_t>(index);
  ojson& p = *player(pid);
  p["cap"] = sat_sub(read_int(p, "cap", 0), q.cost);
  int64_t other = -1;
  // Looks for another stack that already has the upgraded id. If one exists the two are joined,
  // which frees a slot; otherwise the stack is renamed in place.
  for (size_t k = 0; k < army.size(); ++k) {
    if (k != i && army[k].is_object() && read_str(army[k], "unit_id") == q.new_id) {
      other = static_cast<int64_t>(k);
      break;
    }
  }
  if (other >= 0) {
    ojson& dst = army[static_cast<size_t>(other)];
    dst["count"] = whole_math::sat_add(read_int(dst, "count", 0), read_int(army[i], "count", 0));
    // The count has to be added before this erase, which shifts later stacks down and would leave
    // both dst and i pointing at the wrong place.
    army.erase(army.begin() + index);
  } else {
    army[i]["unit_id"] = q.new_id;
  }
  if (hub_id >= 0) {
    (*get_town_state(pid, hub_id))["town_garrison"] = std::move(army);
  } else {
    p["hero_army"] = std::move(army);
  }
  return q;
}

// Returns the reason a transfer is refused, or an empty string when it may go ahead. The first
// failing test decides the answer. The stack limit is tested last, so "hero_full" also means that
// the hero is alive, stands in the town and that the index is valid; quote_garrison_swap depends
// on that.
std::string WorldTurnSim::get_garrison_transfer_block(int64_t pid, int64_t hub_id, bool from_garrison, int64_t index) const {
  if (!valid_player(pid)) return "unavailable";
  ojson scratch;
  const ojson* st = _town_state_or(pid, hub_id, scratch);
  if (!st) return "unavailable";
  const ojson* garrison = read_arr(*st, "town_garrison");
  const ojson* hero = read_arr(*player(pid), "hero_army");
  const ojson* src = from_garrison ? garrison : hero;
  if (!in_range(src, index)) return "unavailable";
  // The hero has to keep at least one stack, so the last one cannot be left in town. A garrison
  // may be emptied.
  if (!from_garrison && src->size() <= 1) return "last_stack";
  if (!has_living_hero(pid)) return "hero_fallen";
  Cell town{-1, -1};
  if (const ojson* pos = read_any(*hub(hub_id), "pos")) read_cell(*pos, town);
  if (!(get_hero_cell(pid) == town)) return "hero_away";
  const ojson* dst = from_garrison ? hero : garrison;
  const std::string unit = read_str((*src)[static_cast<size_t>(index)], "unit_id");
  if (!can_add_army_stack(dst ? *dst : ojson::array(), unit)) return from_garrison ? "hero_full" : "garrison_full";
  return "";
}

// Moves a whole stack, joining it to a stack of the same unit on the other side if there is one.
bool WorldTurnSim::transfer_town_garrison_unit(int64_t pid, int64_t hub_id, bool from_garrison, int64_t index) {
  if (!get_garrison_transfer_block(pid, hub_id, from_garrison, index).empty()) return false;
  ojson& p = *player(pid);
  ojson& st = *get_town_state(pid, hub_id);
  // Both arrays are made to exist before src and dst are bound, so no key is inserted while those
  // references are in use.
  if (!st.contains("town_garrison") || !st["town_garrison"].is_array()) st["town_garrison"] = ojson::array();
  if (!p.contains("hero_army") || !p["hero_army"].is_array()) p["hero_army"] = ojson::array();
  ojson& src = from_garrison ? st["town_garrison"] : p["hero_army"];
  ojson& dst = from_garrison ? p["hero_army"] : st["town_garrison"];
  // A copy, because the source entry is erased at the end.
  const ojson moved = src[static_cast<size_t>(index)];
  const std::string unit = read_str(moved, "unit_id");
  bool joined = false;
  for (auto& d : dst) {
    if (d.is_object() && read_str(d, "unit_id") == unit) {
      d["count"] = whole_math::sat_add(read_int(d, "count", 0), read_int(moved, "count", 0));
      joined = true;
      break;
    }
  }
  if (!joined) dst.push_back(moved);
  src.erase(src.begin() + index);
  return true;
}

// Uses pid as the hub id too, so it works on the hub whose id equals the player's.
bool WorldTurnSim::transfer_garrison_unit(int64_t pid, bool from_garrison, int64_t index) {
  return transfer_town_garrison_unit(pid, pid, from_garrison, index);
}

// Needs a free slot, as the split adds a stack. The new part goes directly after the old one, and
// the two share a unit id until merge_army_stacks joins them.
bool WorldTurnSim::split_army_stack(int64_t pid, int64_t index, int64_t split_count) {
  ojson* pp = player(pid);
  if (!pp) return false;
  const ojson* army = read_arr(*pp, "hero_army");
  if (!in_range(army, index) || army->size() >= static_cast<size_t>(MAX_ARMY_STACKS)) return false;
  ojson& arr = (*pp)["hero_army"];
  ojson& st = arr[static_cast<size_t>(index)];
  const int64_t count = read_int(st, "count", 0);
  // Also keeps the clamp below valid, since its upper bound of count - 1 must not fall under 1.
  if (count <= 1) return false;
  // Both halves keep at least one unit. For a stack of 10, a request for 25 takes 9 and a request
  // for 0 takes 1.
  const int64_t take = std::clamp<int64_t>(split_count, 1, count - 1);
  st["count"] = count - take;
  // Built before the insert, which can move the array's elements and invalidate st.
  ojson part{{"unit_id", read_str(st, "unit_id")}, {"count", take}};
  arr.insert(arr.begin() + index + 1, std::move(part));
  return true;
}

// Rebuilds the army with one stack per unit, in order of first appearance: A 5, B 3, A 2 becomes A
// 7, B 3.
bool WorldTurnSim::merge_army_stacks(int64_t pid) {
  ojson* pp = player(pid);
  if (!pp) return false;
  const ojson* army = read_arr(*pp, "hero_army");
  if (!army) return false;
  ojson merged = ojson::array();
  bool joined = false;
  for (const auto& st : *army) {
    if (!st.is_object()) continue;
    const std::string id = read_str(st, "unit_id");
    const int64_t count = read_int(st, "count", 0);
    // Stacks with no id or no units are left out of the rebuilt list. They disappear only if some
    // join takes place, because otherwise the stored army is left as it was.
    if (id.empty() || count <= 0) continue;
    bool found = false;
    for (auto& m : merged) {
      if (read_str(m, "unit_id") == id) {
        m["count"] = whole_math::sat_add(read_int(m, "count", 0), count);
        found = joined = true;
        break;
      }
    }
    if (!found) merged.push_back(ojson{{"unit_id", id}, {"count", count}});
  }
  if (!joined) return false;
  (*pp)["hero_army"] = std::move(merged);
  return true;
}

// Picks the hero stack that an arriving unit may replace, or -1 if none. A swap is offered only
// when the army has no room for the unit and the unit is of tier 5 or higher. An absent army
// counts as having room, so army is not null past that test.
int64_t WorldTurnSim::_airdrop_replacement(int64_t pid, const std::string& unit_id, int64_t count) const {
  const ojson* pp = player(pid);
  if (!data || !pp) return -1;
  const ojson* army = read_arr(*pp, "hero_army");
  if (can_add_army_stack(army ? *army : ojson::array(), unit_id)) return -1;
  const ojson* u = unit_def(unit_id);
  const int64_t tier = u ? read_int(*u, "tier", 0) : 0;
  if (tier < 5) return -1;
  const int64_t arrival = whole_math::sat_mul(read_int(*u, "cost_cap", 0), count);
  // Starting from the arrival's own value means a stack must be worth strictly less to be chosen.
  // An arrival worth 2000 facing lower-tier stacks worth 1500 and 900 replaces the one worth 900,
  // and on a tie the earlier slot wins.
  int64_t best = arrival;
  int64_t slot = -1;
  for (size_t i = 0; i < army->size(); ++i) {
    const ojson& st = (*army)[i];
    if (!st.is_object()) continue;
    const ojson* d = unit_def(read_str(st, "unit_id"));
    // A unit with no definition is treated as tier 1 with a cost of 100.
    const int64_t t = d ? read_int(*d, "tier", 1) : 1;
    const int64_t value = whole_math::sat_mul(read_int(st, "count", 0), d ? read_int(*d, "cost_cap", 100) : 100);
    if (t < tier && value < best) {
      best = value;
      slot = static_cast<int64_t>(i);
    }
  }
  return slot;
}

// Offers a swap only for this player's own order, while it is WAITING and its arrival is not LOST.
// The index is a position in airdrops.
ArmySwapQuote WorldTurnSim::quote_waiting_airdrop_swap(int64_t pid, int64_t order_index) const {
  ArmySwapQuote q;
  if (!has_living_hero(pid) || order_index < 0 || order_index >= static_cast<int64_t>(airdrops.size())) return q;
  const ojson& order = airdrops[static_cast<size_t>(order_index)];
  if (!order.is_object() || read_int(order, "player_id", -1) != pid || read_str(order, "status") != "WAITING") return q;
  if (_airdrop_arrival(order) == "LOST") return q;
  const std::string unit = read_str(order, "unit_id");
  const int64_t count = read_int(order, "count", 0);
  const int64_t slot = _airdrop_replacement(pid, unit, count);
  if (slot < 0) return q;
  q.slot = slot;
  q.incoming = SwapStack{unit, count};
  q.outgoing = swap_stack_of((*player(pid))["hero_army"][static_cast<size_t>(slot)]);
  return q;
}

// Quotes again and requires the result to equal what was confirmed, so a change to the army or
// order in between cancels the swap. The outgoing stack is overwritten and not stored elsewhere
// here, unlike in accept_garrison_swap.
bool WorldTurnSim::accept_waiting_airdrop_swap(int64_t pid, int64_t order_index, const ArmySwapQuote& confirmed) {
  const ArmySwapQuote fresh = quote_waiting_airdrop_swap(pid, order_index);
  if (fresh.empty() || !(fresh == confirmed)) return false;
  ojson& order = airdrops[static_cast<size_t>(order_index)];
  const std::string status = _airdrop_arrival(order);
  (*player(pid))["hero_army"][static_cast<size_t>(fresh.slot)] = stack_json(fresh.incoming);
  order["status"] = status;
  return true;
}

// Uses the same replacement rule as airdrops, and only when a full hero army is the sole obstacle
// to the transfer.
ArmySwapQuote WorldTurnSim::quote_garrison_swap(int64_t pid, int64_t hub_id, int64_t index) const {
  ojson scratch;
  ArmySwapQuote q;
  if (get_garrison_transfer_block(pid, hub_id, true, index) != "hero_full") return q;
  const ojson& st = (*_town_state_or(pid, hub_id, scratch))["town_garrison"][static_cast<size_t>(index)];
  const SwapStack incoming = swap_stack_of(st);
  const int64_t slot = _airdrop_replacement(pid, incoming.unit_id, incoming.count);
  if (slot < 0) return q;
  q.slot = slot;
  q.incoming = incoming;
  q.outgoing = swap_stack_of((*player(pid))["hero_army"][static_cast<size_t>(slot)]);
  return q;
}

bool WorldTurnSim::accept_garrison_swap(int64_t pid, int64_t hub_id, int64_t index, const ArmySwapQuote& confirmed) {
  const ArmySwapQuote fresh = quote_garrison_swap(pid, hub_id, index);
  if (fresh.empty() || !(fresh == confirmed)) return false;
  ojson& garrison = (*get_town_state(pid, hub_id))["town_garrison"];
  // Erasing first frees the slot that the outgoing stack may need in a full garrison. The incoming
  // stack is not lost, because fresh holds its own copy.
  garrison.erase(garrison.begin() + index);
  _add_units_to_army(garrison, fresh.outgoing.unit_id, fresh.outgoing.count);
  (*player(pid))["hero_army"][static_cast<size_t>(fresh.slot)] = stack_json(fresh.incoming);
  return true;
}

}  // namespace qdr

