// Towns: their state records, cost contexts, recruit pool growth, lists and capture.

#include <algorithm>
#include <set>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::round_i64;
using whole_math::sat_add;

namespace {

// This scales recruit growth and is separate from the defence scale in _ai_fort_factor(). Levels
// above 3 add nothing, and levels below 2 leave growth as it is.
double fort_factor(int64_t fort_lv) {
  if (fort_lv >= 3) return 2.0;
  if (fort_lv == 2) return 1.5;
  return 1.0;
}

// One growth step of every upgraded unit of a faction up to the dwelling tier.
void grow_pool(const DataLoader& data, const std::string& faction_id, int64_t fort_lv, bool grail, int64_t dwelling_lv,
               double law_growth, double difficulty_factor, int64_t only_tier, bool mech_week, ojson& pool) {
  if (!pool.is_object()) pool = ojson::object();
  const double fort = fort_factor(fort_lv);
  const double grail_f = grail ? 1.5 : 1.0;
  for (const ojson& unit : data.get_faction_units(faction_id, true)) {
    const int64_t tier = read_int(unit, "tier", 0);
    // An only_tier of 0 or less means all tiers.
    if (only_tier > 0 && tier != only_tier) continue;
    if (tier > dwelling_lv) continue;
    // The law bonus applies to tiers 1 to 4 only; higher tiers grow without it.
    const double law = (tier >= 1 && tier <= 4) ? law_growth : 1.0;
    const double g = static_cast<double>(std::max<int64_t>(1, read_int(unit, "growth", 1)));
    // Growth 10 with a level 2 fort and a difficulty factor of 1.15 gives 17.25, stored as 17. In
    // a mech week a mechanical unit adds a quarter of that, 4, for 21. Both steps add at least 1,
    // so a small factor cannot stop growth entirely.
    int64_t inc = std::max<int64_t>(1, round_i64(g * fort * grail_f * law * difficulty_factor));
    if (mech_week && read_bool(unit, "mechanical", false)) {
      inc = sat_add(inc, std::max<int64_t>(1, round_i64(static_cast<double>(inc) * 0.25)));
    }
    const std::string id = read_str(unit, "id");
    // The increase is added to what the pool already holds, so units not yet recruited carry over.
    pool[id] = sat_add(read_int(pool, id, 0), inc);
  }
}

// An entry that is no number converts to an empty optional, which equals no value and is passed
// over.
bool list_has(const ojson& arr, int64_t v) {
  if (!arr.is_array()) return false;
  for (const auto& e : arr) {
    if (to_opt_int(e) == v) return true;
  }
  return false;
}

}  // namespace

// Level 1 uses the first entry and level 4 or above the last; clamping keeps odd levels inside the
// table.
int64_t WorldTurnSim::hall_daily_cap(int64_t hall_lv) {
  int64_t idx = std::clamp<int64_t>(hall_lv - 1, 0, 3);
  return HALL_DAILY_CAP[static_cast<size_t>(idx)];
}

// The assignments after the loop override what was copied: the faction comes from the argument,
// the name starts blank, and pool and garrison are replaced by empty containers if the source has
// the wrong kind.
ojson WorldTurnSim::_make_town_state(const ojson& source, const std::string& faction_id) {
  ojson state = ojson::object();
  for (const char* key : TOWN_STATE_KEYS) {
    if (source.is_object() && source.contains(key)) state[key] = source[key];
  }
  state["faction_id"] = faction_id;
  state["town_name"] = "";
  const ojson* pool = source.is_object() ? read_obj(source, "recruit_pool") : nullptr;
  state["recruit_pool"] = pool ? *pool : ojson::object();
  const ojson* garrison = source.is_object() ? read_arr(source, "town_garrison") : nullptr;
  state["town_garrison"] = garrison ? *garrison : ojson::array();
  return state;
}

ojson WorldTurnSim::_default_town_state(const std::string& faction_id) {
  return ojson{{"hall_lv", 1},
               {"fort_lv", 1},
               {"dwelling_lv", 1},
               {"academy_lv", 1},
               {"unique_built", false},
               {"grail_built", false},
               {"audit_node_built", false},
               {"built_today", false},
               {"recruit_pool", ojson::object()},
               {"town_garrison", ojson::array()},
               {"faction_id", faction_id},
               {"town_name", ""}};
}

// Both the player and the hub must exist, since they are dereferenced untested; the callers ensure
// this through _owned_hub(). The hub whose id equals the player's id takes its levels, pool and
// garrison from the player record. Other hubs start from the defaults plus one growth step for all
// tiers.
ojson WorldTurnSim::_new_town_state(int64_t pid, int64_t hub_id) const {
  const ojson& p = *player(pid);
  const ojson& h = *hub(hub_id);
  std::string faction = read_str(h, "faction_id");
  if (faction.empty()) faction = read_str(p, "faction_id");
  if (hub_id == read_int(p, "id", pid)) return _make_town_state(p, faction);
  ojson state = _default_town_state(faction);
  _grow_town_pool(pid, hub_id, state, 0, false);
  return state;
}

// This is the common gate of the town functions: a hub held by somebody else is treated the same
// as one that does not exist.
const ojson* WorldTurnSim::_owned_hub(int64_t pid, int64_t hub_id) const {
  const ojson* h = hub(hub_id);
  if (!player(pid) || !h || !h->is_object() || read_int(*h, "owner_id", -1) != pid) return nullptr;
  return h;
}

// May write to the hub, unlike _town_state_or(). The pointer leads into hubs, so it must not be
// kept across changes to that list or a replacement of the record.
ojson* WorldTurnSim::get_town_state(int64_t pid, int64_t hub_id) {
  if (!_owned_hub(pid, hub_id)) return nullptr;
  ojson& h = hubs[static_cast<size_t>(hub_id)];
  if (h.contains("town_state") && h["town_state"].is_object()) return &h["town_state"];
  // Hubs of older saves get their state on first use by a rule.
  h["town_state"] = _new_town_state(pid, hub_id);
  return &h["town_state"];
}

// The result points either into the hub or at scratch, so scratch has to live as long as the
// pointer is used.
const ojson* WorldTurnSim::_town_state_or(int64_t pid, int64_t hub_id, ojson& scratch) const {
  const ojson* h = _owned_hub(pid, hub_id);
  if (!h) return nullptr;
  if (const ojson* st = read_obj(*h, "town_state")) return st;
  // A query leaves an older save as it was: the state its first use will store, made aside.
  scratch = _new_town_state(pid, hub_id);
  return &scratch;
}

// Returns a copy, or a null JSON value if the player does not own the hub.
ojson WorldTurnSim::town_state(int64_t pid, int64_t hub_id) const {
  ojson scratch;
  const ojson* st = _town_state_or(pid, hub_id, scratch);
  return st ? *st : ojson();
}

// Starts from the player record and lays the town's own keys over it, so player-wide values such
// as law_growth_mult stay visible beside the town's levels. The faction is taken from the town,
// then the hub, then the player, whichever is first not empty.
ojson WorldTurnSim::_town_context_of(int64_t pid, int64_t hub_id, const ojson& state) const {
  const ojson& p = *player(pid);
  ojson ctx = p.is_object() ? p : ojson::object();
  for (const char* key : TOWN_STATE_KEYS) {
    if (state.contains(key)) ctx[key] = state[key];
  }
  std::string faction = read_str(state, "faction_id");
  if (faction.empty()) faction = read_str(*hub(hub_id), "faction_id");
  if (faction.empty()) faction = read_str(p, "faction_id");
  ctx["faction_id"] = faction;
  ctx["hub_id"] = hub_id;
  return ctx;
}

// For a hub the player does not own, the bare player record comes back without hub_id, so callers
// get usable values and not an error.
ojson WorldTurnSim::get_town_context(int64_t pid, int64_t hub_id) const {
  const ojson* p = player(pid);
  if (!p) return ojson::object();
  ojson scratch;
  const ojson* state = _town_state_or(pid, hub_id, scratch);
  if (!state) return p->is_object() ? *p : ojson::object();
  return _town_context_of(pid, hub_id, *state);
}

bool WorldTurnSim::town_can_build_today(int64_t pid, int64_t hub_id) const {
  ojson scratch;
  const ojson* state = _town_state_or(pid, hub_id, scratch);
  return state && !read_bool(*state, "built_today", false);
}

// The capital comes first if the player still holds it, and the rest follow in stored order
// without repeats: [4, 1, 4, 2] with capital 1 gives [1, 4, 2].
std::vector<int64_t> WorldTurnSim::get_ordered_town_ids(int64_t pid) const {
  std::vector<int64_t> out;
  const ojson* p = player(pid);
  if (!p) return out;
  const ojson* towns = read_arr(*p, "town_ids");
  if (!towns) return out;
  const int64_t capital = read_int(*p, "id", pid);
  std::set<int64_t> seen;
  if (list_has(*towns, capital)) {
    out.push_back(capital);
    seen.insert(capital);
  }
  for (const auto& t : *towns) {
    auto v = to_opt_int(t);
    if (v && seen.insert(*v).second) out.push_back(*v);
  }
  return out;
}

std::vector<int64_t> WorldTurnSim::get_unbuilt_towns(int64_t pid) const {
  std::vector<int64_t> out;
  for (int64_t h : get_ordered_town_ids(pid)) {
    if (town_can_build_today(pid, h)) out.push_back(h);
  }
  return out;
}

int64_t WorldTurnSim::get_max_town_dwelling_lv(int64_t pid) const {
  const ojson* p = player(pid);
  if (!p) return 1;
  bool any = false;
  int64_t best = 0;
  for (int64_t h : get_ordered_town_ids(pid)) {
    ojson scratch;
    const ojson* state = _town_state_or(pid, h, scratch);
    if (!state) continue;
    any = true;
    best = std::max(best, read_int(*state, "dwelling_lv", 1));
  }
  // Without any owned town the level comes from the player record, with 4 as default, whereas a
  // town lacking the key counts as 1.
  return any ? best : read_int(*player(pid), "dwelling_lv", 4);
}

// Faction units come first, then other known units named in the pool. The pool count is not looked
// at, so a foreign unit with a count of 0 is still listed.
std::vector<ojson> WorldTurnSim::get_town_recruit_units(int64_t pid, int64_t hub_id) const {
  std::vector<ojson> out;
  if (!data) return out;
  ojson scratch;
  const ojson* state = _town_state_or(pid, hub_id, scratch);
  if (!state) return out;
  const std::string faction = read_str(_town_context_of(pid, hub_id, *state), "faction_id");
  std::set<std::string> listed;
  for (const ojson& u : data->get_faction_units(faction, true)) {
    listed.insert(read_str(u, "id"));
    out.push_back(u);
  }
  // Foreign units that wild barracks put into the pool.
  if (const ojson* pool = read_obj(*state, "recruit_pool")) {
    for (const auto& [id, count] : pool->items()) {
      if (listed.count(id)) continue;
      if (const ojson* u = unit_def(id)) {
        listed.insert(id);
        out.push_back(*u);
      }
    }
  }
  return out;
}

// Counts the kinds of unit of which at least one could be recruited now, not the number of units
// in the pool. Each kind is judged by a quote for a single unit.
int64_t WorldTurnSim::get_town_recruit_count(int64_t pid, int64_t hub_id) const {
  if (!data || !_owned_hub(pid, hub_id)) return 0;
  const bool halted = is_player_outer_supply_halted(pid);
  const bool hero_inside = has_living_hero(pid) && !is_cell_in_outer_supply_zone(get_hero_cell(pid));
  int64_t n = 0;
  for (const ojson& u : get_town_recruit_units(pid, hub_id)) {
    const std::string id = read_str(u, "id");
    // With the supply cut, only a safe-zone airdrop can bring units to the hero.
    const bool ok = halted && hero_inside ? quote_safe_zone_airdrop(pid, id, 1, true, hub_id).ok
                                          : quote_town_recruitment(pid, id, 1, true, false, hub_id).ok;
    if (ok) ++n;
  }
  return n;
}

// Changes only the state passed in, which lets _new_town_state() use it on a record not yet
// stored. Player 0 grows at factor 1.0, the others at the difficulty's rate.
void WorldTurnSim::_grow_town_pool(int64_t pid, int64_t hub_id, ojson& state, int64_t only_tier, bool new_week) const {
  if (!_has_data("recruit pool growth")) return;
  const ojson ctx = _town_context_of(pid, hub_id, state);
  const double diff = pid > 0 ? difficulty_profile().ai_growth_mult : 1.0;
  // The event is taken from the week after the current one: on day 7, still week 1, growth follows
  // the event of week 2.
  const bool mech_week = new_week && week_event(current_week() + 1) == "MECH";
  if (!state.contains("recruit_pool") || !state["recruit_pool"].is_object()) state["recruit_pool"] = ojson::object();
  grow_pool(*data, read_str(ctx, "faction_id"), read_int(ctx, "fort_lv", 1), read_bool(ctx, "grail_built", false),
            read_int(ctx, "dwelling_lv", 1), read_real(ctx, "law_growth_mult", 1.0), diff, only_tier, mech_week,
            state["recruit_pool"]);
}

void WorldTurnSim::_refresh_town_recruit_pool(int64_t pid, int64_t hub_id, int64_t only_tier, bool new_week) {
  if (!data) return;
  if (ojson* state = get_town_state(pid, hub_id)) _grow_town_pool(pid, hub_id, *state, only_tier, new_week);
}

// Grows the pool in the player record, not the one of a hub, for all tiers and without the mech
// week bonus. A missing dwelling_lv counts as 4 here, against 1 for a town.
void WorldTurnSim::_refresh_weekly_recruit_pool(ojson& p) const {
  if (!data || !p.is_object()) return;
  const int64_t pid = read_int(p, "id", 0);
  const double diff = pid > 0 ? difficulty_profile().ai_growth_mult : 1.0;
  if (!p.contains("recruit_pool") || !p["recruit_pool"].is_object()) p["recruit_pool"] = ojson::object();
  grow_pool(*data, read_str(p, "faction_id"), read_int(p, "fort_lv", 1), read_bool(p, "grail_built", false),
            read_int(p, "dwelling_lv", 4), read_real(p, "law_growth_mult", 1.0), diff, 0, false, p["recruit_pool"]);
}

// The new owner is written before anything else is updated, because get_town_state() further down
// returns null unless the hub already belongs to the new owner. Capturing a hub one already owns
// changes nothing and skips the result check.
void WorldTurnSim::capture_hub(int64_t hub_id, int64_t new_owner_id) {
  ojson* h = hub(hub_id);
  if (!h || !h->is_object()) return;
  const int64_t old_owner = read_int(*h, "owner_id", -1);
  if (old_owner == new_owner_id) return;
  (*h)["owner_id"] = new_owner_id;
  if (ojson* old_p = player(old_owner)) {
    ojson towns = ojson::array();
    if (const ojson* t = read_arr(*old_p, "town_ids")) {
      for (const auto& e : *t) {
        // Drops each entry equal to the hub, so repeated ids disappear as well.
        if (to_opt_int(e) != hub_id) towns.push_back(e);
      }
    }
    const bool townless = towns.empty();
    (*old_p)["town_ids"] = std::move(towns);
    // Losing the last town removes a player only if the hero is gone too; a missing hero_alive
    // counts as alive here.
    if (townless && !read_bool(*old_p, "hero_alive", true)) (*old_p)["alive"] = false;
  }
  if (ojson* new_p = player(new_owner_id)) {
    if (!new_p->contains("town_ids") || !(*new_p)["town_ids"].is_array()) (*new_p)["town_ids"] = ojson::array();
    if (!list_has((*new_p)["town_ids"], hub_id)) (*new_p)["town_ids"].push_back(hub_id);
    // Only a hub that had no owner gets a first pool, and only if its pool is still empty. A town
    // taken from another player keeps the pool it had.
    if (old_owner < 0) {
      ojson* state = get_town_state(new_owner_id, hub_id);
      const ojson* pool = state ? read_obj(*state, "recruit_pool") : nullptr;
      if (state && (!pool || pool->empty())) _refresh_town_recruit_pool(new_owner_id, hub_id);
    }
  }
  // Runs last, when the owner, both town lists and the alive flag already agree with each other.
  _evaluate_campaign_result();
}

}  // namespace qdr
