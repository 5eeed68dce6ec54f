// Campaign state: difficulty profiles, the save payload both ways, small queries.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/error_log.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/whole_math.h"

namespace qdr {

using whole_math::sat_add;
using whole_math::sat_mul;

namespace {

// Arguments are matched by position alone. Six doubles stand side by side, and three whole numbers
// follow high_first, so two swapped values still compile and only show up as changed game balance.
DifficultyProfile make_profile(const char* id, double start, double guard, double econ, double growth, double move,
                               double hunt, int64_t aggression, bool high_first, int64_t batch, int64_t stacks,
                               int64_t min_cap, std::array<std::array<int64_t, 3>, 3> garrison) {
  DifficultyProfile p;
  p.id = id;
  p.player_start_mult = start;
  p.guard_mult = guard;
  p.ai_econ_mult = econ;
  p.ai_growth_mult = growth;
  p.ai_move_budget = move;
  p.ai_hunt_ratio = hunt;
  p.ai_aggression_day = aggression;
  p.ai_recruit_high_first = high_first;
  p.ai_recruit_batch = batch;
  p.ai_recruit_stacks = stacks;
  p.ai_recruit_min_cap = min_cap;
  p.sanctum_garrison = garrison;
  return p;
}

// Whole numbers as the save service accepts them: integers, or finite reals equal to their floor.
bool is_integer(const ojson& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  double d = v.get<double>();
  // Infinity equals its own floor, so the finite test is what keeps it out. 3.0 passes and 3.5
  // does not.
  return std::isfinite(d) && d == std::floor(d);
}

// Takes exactly two whole numbers, x then y, with exclusive upper bounds: on a 22 x 18 map [21,
// 17] passes and [22, 0] fails. The -1 given as conversion default lies outside the map, so a
// failed conversion is refused as well.
bool valid_position(const ojson& v, int64_t width, int64_t height) {
  if (!v.is_array() || v.size() != 2 || !is_integer(v[0]) || !is_integer(v[1])) return false;
  int64_t x = to_int64(v[0], -1);
  int64_t y = to_int64(v[1], -1);
  return x >= 0 && y >= 0 && x < width && y < height;
}

// Narrows by saturating at the limits of int. A plain cast could wrap a huge saved number into a
// small, plausible one.
int clamp_to_int(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// The id is not part of the record, so a caller that needs it must take it from the profile
// itself. Each garrison row becomes an array of three numbers.
ojson DifficultyProfile::to_json() const {
  ojson garrison = ojson::array();
  for (const auto& t : sanctum_garrison) garrison.push_back(ojson::array({t[0], t[1], t[2]}));
  return ojson{{"player_start_mult", player_start_mult},
               {"guard_mult", guard_mult},
               {"ai_econ_mult", ai_econ_mult},
               {"ai_growth_mult", ai_growth_mult},
               {"ai_move_budget", ai_move_budget},
               {"ai_hunt_ratio", ai_hunt_ratio},
               {"ai_aggression_day", ai_aggression_day},
               {"ai_recruit_high_first", ai_recruit_high_first},
               {"ai_recruit_batch", ai_recruit_batch},
               {"ai_recruit_stacks", ai_recruit_stacks},
               {"ai_recruit_min_cap", ai_recruit_min_cap},
               {"sanctum_garrison", garrison}};
}

// The table is built on the first call and stays unchanged afterwards, so references into it, such
// as those from profile_for(), remain valid while the program runs. NORMAL has to stay second,
// because profile_for() falls back to that place.
const std::vector<DifficultyProfile>& WorldTurnSim::DIFFICULTY_PROFILES() {
  static const std::vector<DifficultyProfile> profiles{
      make_profile("CASUAL", 1.3, 0.75, 0.8, 0.85, 9.0, 1.8, 22, false, 2, 1, 500, {{{1, 2, 3}, {2, 4, 5}, {3, 5, 8}}}),
      make_profile("NORMAL", 1.0, 1.2, 1.0, 1.0, 99.0, 1.35, 15, true, 99, 7, 0, {{{1, 4, 6}, {2, 6, 8}, {3, 9, 14}}}),
      make_profile("HARD", 0.85, 1.3, 1.2, 1.15, 99.0, 1.15, 8, true, 99, 7, 0, {{{2, 4, 6}, {5, 6, 8}, {7, 9, 14}}}),
      make_profile("SINGULARITY", 0.7, 1.45, 1.4, 1.3, 99.0, 1.0, 5, true, 99, 7, 0,
                   {{{2, 6, 8}, {6, 8, 10}, {8, 13, 18}}}),
  };
  return profiles;
}

// Compares the text exactly, so "normal" is not a key. load_save_json() uses this to replace an
// unknown difficulty with NORMAL.
bool WorldTurnSim::is_difficulty_key(std::string_view id) {
  for (const char* k : DIFFICULTY_KEYS) {
    if (id == k) return true;
  }
  return false;
}

const DifficultyProfile& WorldTurnSim::profile_for(std::string_view difficulty_id) {
  const auto& all = DIFFICULTY_PROFILES();
  for (const auto& p : all) {
    if (p.id == difficulty_id) return p;
  }
  // An unknown id gets the NORMAL profile by its index instead of an error, so callers need no
  // failure path.
  return all[1];
}

// ---------------------------------------------------------------------------
// Save payload

ojson WorldTurnSim::to_save_json() const {
  // load_save_json() reads these same keys back. A field added on one side only would return to
  // its default after a save and load. schema_version is not among them, and validate_save_json()
  // reads a missing one as 1.
  ojson out = ojson::object();
  out["game_day"] = game_day;
  out["game_mode"] = game_mode;
  out["difficulty"] = difficulty;
  out["enable_tide"] = enable_tide;
  out["fast_multiplayer"] = fast_multiplayer;
  out["singularity_heat"] = singularity_heat;
  out["tide_critical_reached"] = tide_critical_reached;
  out["days_until_next_tide"] = days_until_next_tide;
  out["tide_active_days_left"] = tide_active_days_left;
  out["tide_cleared_day"] = tide_cleared_day;
  out["sanctum_owner_id"] = sanctum_owner_id;
  out["collapse_active"] = collapse_active;
  out["collapse_stage"] = collapse_stage;
  out["collapse_total_days"] = collapse_total_days;
  out["collapse_days_left"] = collapse_days_left;
  out["collapse_schedule"] = ojson(collapse_schedule);
  out["sanctum_cell"] = cell_to_json(sanctum_cell);
  out["pending_ai_sanctum_challenge_pid"] = pending_ai_sanctum_challenge_pid;
  // An empty object stands for no pending assault; the loader keeps it empty too, so the state
  // survives a round trip.
  out["pending_ai_assault"] = pending_ai_assault.is_object() ? pending_ai_assault : ojson::object();
  ojson alerts = ojson::array();
  // Keeps only the tail of the list: with three alerts above the cap, first is 3 and the three at
  // the front are left out. The size is compared before subtracting because an unsigned difference
  // below zero would wrap to a huge index.
  size_t first = ai_alerts.size() > SAVED_ALERTS ? ai_alerts.size() - SAVED_ALERTS : 0;
  for (size_t i = first; i < ai_alerts.size(); ++i) alerts.push_back(ai_alerts[i]);
  out["ai_alerts"] = std::move(alerts);
  out["pending_day_settlement"] = pending_day_settlement;
  out["pending_ai_next_pid"] = _pending_ai_next_pid;
  out["capitol_built_global"] = capitol_built_global;
  out["campaign_result"] = campaign_result;
  out["players"] = ojson(players);
  out["hubs"] = ojson(hubs);
  out["airdrops"] = ojson(airdrops);
  out["neutral_nodes"] = ojson(neutral_nodes);
  out["world_seed"] = world_seed;
  out["campaign_id"] = campaign_id;
  out["curated_map_id"] = curated_map_id;
  out["map_template"] = map_template;
  out["map_size_preset"] = map_size_preset;
  out["map_width"] = map_width;
  out["map_height"] = map_height;
  out["map_tiles"] = ojson(map_tiles);
  out["map_biomes"] = ojson(map_biomes);
  out["map_objects"] = map_objects.to_json();
  // Validation wants an object here and refuses a schema 2 payload that lacks the key, so anything
  // else is written as an empty object.
  out["fog_revealed"] = fog_revealed.is_object() ? fog_revealed : ojson::object();
  return out;
}

// Returns an empty string when the payload can be loaded, otherwise the reason for the first
// problem found. The order matters: sizes are proved positive before they divide the tile count or
// bound a position. load_save_json() dereferences the players and map_tiles lists without a null
// test, relying on the checks made here.
std::string WorldTurnSim::validate_save_json(const ojson& p) {
  if (!p.is_object()) return "not a JSON object";
  // A missing key is fine and takes its default further on. A present one must be whole, so a
  // width of 22.5 is reported here and never reaches read_int().
  for (const char* key : {"schema_version", "map_width", "map_height", "game_day", "world_seed"}) {
    const ojson* v = read_any(p, key);
    if (v && !is_integer(*v)) return std::string(key) + " is not an integer";
  }
  int64_t schema = read_int(p, "schema_version", 1);
  if (schema < 1 || schema > 2) return "unknown schema_version";
  // These defaults must equal the ones in load_save_json(), or the size checked would differ from
  // the size stored. A payload without sizes therefore needs 22 x 18 = 396 tiles: 396 divides
  // evenly by 22 and gives 18.
  int64_t width = read_int(p, "map_width", 22);
  int64_t height = read_int(p, "map_height", 18);
  if (width <= 0 || height <= 0) return "map size not positive";
  const ojson* tiles = read_arr(p, "map_tiles");
  if (!tiles || tiles->empty()) return "map_tiles missing";
  // Compare without forming width x height, which could overflow.
  if (static_cast<uint64_t>(width) > tiles->size() || tiles->size() % static_cast<uint64_t>(width) != 0 ||
      tiles->size() / static_cast<uint64_t>(width) != static_cast<uint64_t>(height)) {
    return "map_tiles has the wrong length";
  }
  const ojson* biomes_v = read_any(p, "map_biomes");
  if (biomes_v && !biomes_v->is_array()) return "map_biomes is not an array";
  // An empty list is accepted like a missing one; otherwise there must be one biome for each tile.
  if (biomes_v && !biomes_v->empty() && biomes_v->size() != tiles->size()) return "map_biomes has the wrong length";
  for (const auto& t : *tiles) {
    if (!is_integer(t)) return "a tile is not an integer";
    // The default of -1 lies outside the accepted codes 0 to 2, so a number that cannot be
    // converted is refused by the same test.
    int64_t code = to_int64(t, -1);
    if (code < 0 || code > 2) return "a tile code is unknown";
  }
  if (biomes_v) {
    for (const auto& b : *biomes_v) {
      if (!is_integer(b)) return "a biome is not an integer";
    }
  }
  // Only the container is checked. Entries of these lists that are not objects pass here, and the
  // loader leaves them out.
  for (const char* key : {"hubs", "airdrops", "neutral_nodes", "collapse_schedule"}) {
    const ojson* v = read_any(p, key);
    if (v && !v->is_array()) return std::string(key) + " is not an array";
  }
  for (const char* key : {"map_objects", "fog_revealed"}) {
    const ojson* v = read_any(p, key);
    if (v && !v->is_object()) return std::string(key) + " is not an object";
    // Schema 1 payloads may lack these two; the loader then starts with no map objects and no
    // revealed cells.
    if (!v && schema == 2) return std::string(key) + " missing";
  }
  if (const ojson* objs = read_obj(p, "map_objects")) {
    for (const auto& [key, obj] : objs->items()) {
      if (!obj.is_object()) return "map object " + key + " is not a record";
      const ojson* pos = read_any(obj, "pos");
      if (!pos || !valid_position(*pos, width, height)) return "map object " + key + " has no valid pos";
    }
  }
  const ojson* pls = read_arr(p, "players");
  if (!pls || pls->empty()) return "no players";
  // Ids must run 0, 1, 2 and so on in list order, because a player id doubles as the index into
  // players. The default of -1 can't match, since index starts at 0.
  int64_t index = 0;
  for (const auto& pl : *pls) {
    if (!pl.is_object()) return "a player is not a record";
    const ojson* id = read_any(pl, "id");
    if (!id || !is_integer(*id) || to_int64(*id, -1) != index) return "a player id does not match its place";
    if (read_str(pl, "faction_id").empty()) return "a player has no faction";
    const ojson* pos = read_any(pl, "hero_pos");
    if (!pos || !valid_position(*pos, width, height)) return "a player has no valid hero_pos";
    const ojson* army = read_arr(pl, "hero_army");
    if (!army || !read_arr(pl, "town_ids")) return "a player lacks hero_army or town_ids";
    for (const auto& st : *army) {
      // Only the presence of the two keys is required here; the kind of their values is not
      // examined.
      if (!st.is_object() || !st.contains("unit_id") || !st.contains("count")) return "a hero stack is malformed";
    }
    ++index;
  }
  return "";
}

// Validation runs before the first assignment, so on false the running campaign is untouched and
// the reason is in *error, if the caller passed one. On success *error is not written.
bool WorldTurnSim::load_save_json(const ojson& p, std::string* error) {
  std::string why = validate_save_json(p);
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  // Everything below is conversion only; it cannot fail, so the campaign is replaced whole.
  game_day = read_int(p, "game_day", 1);
  game_mode = read_str(p, "game_mode", "BLACK_BOX");
  difficulty = read_str(p, "difficulty", "NORMAL");
  if (!is_difficulty_key(difficulty)) difficulty = "NORMAL";
  enable_tide = read_bool(p, "enable_tide", true);
  fast_multiplayer = read_bool(p, "fast_multiplayer", false);
  singularity_heat = read_real(p, "singularity_heat", 0.0);
  tide_critical_reached = read_bool(p, "tide_critical_reached", false);
  days_until_next_tide = read_int(p, "days_until_next_tide", -1);
  tide_active_days_left = read_int(p, "tide_active_days_left", 0);
  tide_cleared_day = read_int(p, "tide_cleared_day", -1);
  sanctum_owner_id = read_int(p, "sanctum_owner_id", -1);
  collapse_active = read_bool(p, "collapse_active", false);
  collapse_stage = read_int(p, "collapse_stage", 0);
  collapse_total_days = read_int(p, "collapse_total_days", 0);
  collapse_days_left = read_int(p, "collapse_days_left", 0);
  collapse_schedule.clear();
  if (const ojson* sched = read_arr(p, "collapse_schedule")) {
    for (const auto& e : *sched) {
      if (e.is_object()) collapse_schedule.push_back(e);
    }
  }
  // Reset first, so that a payload without a usable sanctum_cell does not keep the cell of the
  // previous campaign. The numbers are clamped to int only, not to the map.
  sanctum_cell = Cell{-1, -1};
  if (const ojson* sc = read_arr(p, "sanctum_cell"); sc && sc->size() >= 2) {
    sanctum_cell = Cell{clamp_to_int(to_int64((*sc)[0], -1)), clamp_to_int(to_int64((*sc)[1], -1))};
  }
  pending_ai_sanctum_challenge_pid = read_int(p, "pending_ai_sanctum_challenge_pid", -1);
  pending_ai_assault = ojson::object();
  // The record is rebuilt from its three known keys, which gives each a definite type and drops
  // extras. A missing or empty record stays empty and does not turn into one with pid -1.
  if (const ojson* pa = read_obj(p, "pending_ai_assault"); pa && !pa->empty()) {
    pending_ai_assault = ojson{{"pid", read_int(*pa, "pid", -1)},
                               {"kind", read_str(*pa, "kind", "")},
                               {"hub_id", read_int(*pa, "hub_id", -1)}};
  }
  ai_alerts.clear();
  if (const ojson* al = read_arr(p, "ai_alerts")) {
    for (const auto& a : *al) {
      if (!a.is_object()) continue;
      // Alerts are rebuilt in the same way, so a missing day becomes 0 and a missing pid or hub_id
      // becomes -1.
      ai_alerts.push_back(ojson{{"day", read_int(a, "day", 0)},
                                {"kind", read_str(a, "kind", "")},
                                {"pid", read_int(a, "pid", -1)},
                                {"hub_id", read_int(a, "hub_id", -1)}});
    }
  }
  pending_day_settlement = read_bool(p, "pending_day_settlement", false);
  _pending_ai_next_pid = read_int(p, "pending_ai_next_pid", 1);
  capitol_built_global = read_bool(p, "capitol_built_global", false);
  campaign_result = read_str(p, "campaign_result", "ONGOING");
  players.clear();
  for (const auto& pl : *read_arr(p, "players")) {
    if (!pl.is_object()) continue;
    // The payload is const, so each player is normalized in a copy, which is then moved into the
    // list.
    ojson rec = pl;
    players.push_back(std::move(normalize_player_dict(rec)));
  }
  // The target is cleared before the key is looked up, so a payload without that list empties it
  // and does not leave records of the previous campaign behind.
  auto copy_records = [&](const char* key, std::vector<ojson>& dest) {
    dest.clear();
    if (const ojson* arr = read_arr(p, key)) {
      for (const auto& e : *arr) {
        if (e.is_object()) dest.push_back(e);
      }
    }
  };
  copy_records("hubs", hubs);
  copy_records("airdrops", airdrops);
  copy_records("neutral_nodes", neutral_nodes);
  world_seed = read_int(p, "world_seed", 2026);
  campaign_id = read_str(p, "campaign_id", "");
  curated_map_id = read_str(p, "curated_map_id", "");
  map_template = WorldGrid::normalize_template(read_str(p, "map_template", "STANDARD_RING"));
  map_size_preset = read_str(p, "map_size_preset", "STANDARD");
  map_width = clamp_to_int(read_int(p, "map_width", 22));
  map_height = clamp_to_int(read_int(p, "map_height", 18));
  map_tiles.clear();
  for (const auto& t : *read_arr(p, "map_tiles")) map_tiles.push_back(clamp_to_int(to_int64(t, 0)));
  map_biomes.clear();
  if (const ojson* b = read_arr(p, "map_biomes")) {
    for (const auto& v : *b) map_biomes.push_back(clamp_to_int(to_int64(v, 0)));
  }
  const ojson* objs = read_obj(p, "map_objects");
  map_objects = objs ? MapObjects::from_json(*objs) : MapObjects();
  const ojson* fog = read_obj(p, "fog_revealed");
  fog_revealed = fog ? *fog : ojson::object();
  // fog_mask() notices a change only by the map size and the number of revealed keys. A loaded
  // campaign that matches the old one in both would otherwise keep showing the old mask.
  _drop_fog_mask();
  normalize_world_state();
  return !players.empty();
}

// ---------------------------------------------------------------------------
// Small queries

int64_t WorldTurnSim::current_week() const { return (std::max<int64_t>(1, game_day) - 1) / 7 + 1; }

// Runs from 1 to 7: day 7 gives 7 and day 8 gives 1. The remainder takes the sign of the dividend,
// so day 0 yields -1, is lifted to 6 and returns 7. current_week() instead treats days below 1 as
// day 1.
int64_t WorldTurnSim::week_day() const {
  int64_t d = whole_math::sat_sub(game_day, 1) % 7;
  if (d < 0) d += 7;
  return d + 1;
}

// Week 0 means the current week, and weeks up to 1 have no event. With seed 2026, whose remainder
// is 1, week 2 gives index 1 (MECH), week 3 gives DATA and week 4 gives POWER.
std::string WorldTurnSim::week_event(int64_t week) const {
  int64_t w = week == 0 ? current_week() : week;
  if (w <= 1) return "";
  // (world_seed + w - 2) mod 3, summed by remainders so huge seeds cannot overflow.
  int64_t idx = (world_seed % 3 + (w - 2) % 3) % 3;
  // A negative seed leaves a negative remainder: seed -1 in week 2 gives -1, which becomes 2.
  if (idx < 0) idx += 3;
  static const std::array<const char*, 3> EVENTS{"POWER", "MECH", "DATA"};
  return EVENTS[static_cast<size_t>(idx)];
}

// Rounds to hundredths, so 3.14159 becomes 3.14 and 0.004 becomes 0. Negative values, NaN and also
// positive infinity give 0.
double WorldTurnSim::snap_mp(double mp) {
  if (!std::isfinite(mp) || mp <= 0.0) return 0.0;
  return std::round(mp * 100.0) / 100.0;
}

// Leaves out untouched on failure; get_hero_cell() depends on this to keep its default cell.
bool WorldTurnSim::read_cell(const ojson& v, Cell& out) {
  auto cell = cell_from_json(v);
  if (!cell) return false;
  out = *cell;
  return true;
}

// An unknown player gives {0, 0}, and a player without a readable hero_pos gives {2, 2}. Both look
// like ordinary cells, so code that needs a real hero asks has_living_hero() first, as
// _hero_at_cell() does.
Cell WorldTurnSim::get_hero_cell(int64_t pid) const {
  const ojson* p = player(pid);
  if (!p) return Cell{0, 0};
  Cell cell{2, 2};
  if (const ojson* pos = read_any(*p, "hero_pos")) read_cell(*pos, cell);
  return cell;
}

// The defaults differ on purpose of meaning: a record without "alive" counts as a living player,
// but one without "hero_alive" counts as having no hero.
bool WorldTurnSim::has_living_hero(int64_t pid) const {
  const ojson* p = player(pid);
  return p && read_bool(*p, "alive", true) && read_bool(*p, "hero_alive", false);
}

const ojson* WorldTurnSim::unit_def(std::string_view unit_id) const {
  return data ? data->units.find(unit_id) : nullptr;
}

// Sums count times cost_cap, taking 100 for an unknown unit or a missing cost: 10 units at 150
// plus 5 unknown ones make 1500 + 500 = 2000. Sums saturate at the limit. Without game data the
// value is 0, so each army then looks worthless to the callers.
int64_t WorldTurnSim::_army_value(const ojson& army) const {
  if (!data || !army.is_array()) return 0;
  int64_t total = 0;
  for (const auto& st : army) {
    if (!st.is_object()) continue;
    const ojson* u = unit_def(read_str(st, "unit_id"));
    int64_t cost = u ? read_int(*u, "cost_cap", 100) : 100;
    total = sat_add(total, sat_mul(read_int(st, "count", 0), cost));
  }
  return total;
}

// A player whose hero is gone still counts, since only "alive" is read.
int64_t WorldTurnSim::_living_player_count() const {
  int64_t n = 0;
  for (const auto& p : players) {
    if (read_bool(p, "alive", true)) ++n;
  }
  return n;
}

// One flag serves all the rules, so the log names just the first rule that was skipped and later
// calls return false silently.
bool WorldTurnSim::_has_data(const char* rule) const {
  if (data) return true;
  if (!_logged_no_data) {
    _logged_no_data = true;
    log_error(std::string("campaign: ") + rule + " skipped, no game data bound to the campaign");
  }
  return false;
}

// Rebuilds the mask only when the map size or the number of revealed keys differs from the last
// build. Code that exchanges keys without changing their number must call _drop_fog_mask(). The
// reference points at the cached mask, whose contents change with the next rebuild.
const CellMask& WorldTurnSim::fog_mask() const {
  const size_t keys = fog_revealed.is_object() ? fog_revealed.size() : 0;
  if (_fog_mask_w == map_width && _fog_mask_h == map_height && _fog_mask_keys == keys) return _fog_mask;
  // A negative size is raised to 0 before the cast, which would otherwise turn it into an enormous
  // allocation.
  const size_t w = static_cast<size_t>(std::max(0, map_width));
  const size_t h = static_cast<size_t>(std::max(0, map_height));
  _fog_mask.assign(w * h, 0);
  if (fog_revealed.is_object()) {
    for (const auto& item : fog_revealed.items()) {
      Cell c{-1, -1};
      // Cells are stored row by row: on a map 22 wide, column 3 of row 2 is index 47. in_map()
      // must be asked before indexing; keys that do not parse or lie off the map are ignored.
      if (parse_cell_key(item.key(), c) && in_map(c)) _fog_mask[static_cast<size_t>(c.r) * w + c.c] = 1;
    }
  }
  _fog_mask_w = map_width;
  _fog_mask_h = map_height;
  _fog_mask_keys = keys;
  return _fog_mask;
}

// The bounds test comes first because the mask has no entry for cells off the map.
bool WorldTurnSim::is_revealed(Cell cell) const {
  if (!in_map(cell)) return false;
  return fog_mask()[static_cast<size_t>(cell.r) * static_cast<size_t>(map_width) + cell.c] != 0;
}

}  // namespace qdr
