// A new campaign: the map, the players with their heroes, resources and armies,
// their capitals, the neutral towns and the human's first fog. All or nothing.

#include <openssl/rand.h>

#include <algorithm>
#include <random>

#include "data/error_log.h"
#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/rng.h"
#include "sim/world/world_map_gen.h"

namespace qdr {

using whole_math::round_i64;

namespace {

// normalize_size_preset compares against these names exactly, case included. Its fallback repeats
// "STANDARD" as a literal, so renaming that entry means changing both places.
const std::array<const char*, 3> SIZE_PRESET_NAMES{"STANDARD", "LARGE", "EPIC"};

// Builds the id from 16 random bytes written as 32 lowercase hex digits. It takes nothing from the
// world seed, so two campaigns started with the same seed still get different ids.
std::string random_campaign_id() {
  unsigned char bytes[16] = {};
  // RAND_bytes reports success only with 1. On any other result the whole buffer is refilled from
  // std::random_device, so a failed call never leaves the zeroed bytes as the id.
  if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
    std::random_device rd;
    for (auto& b : bytes) b = static_cast<unsigned char>(rd() & 0xFF);
  }
  static const char* HEX = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // High nibble first, so the byte 0x3A becomes "3a" and a small byte such as 0x05 keeps its
    // leading zero.
    id.push_back(HEX[b >> 4]);
    id.push_back(HEX[b & 15]);
  }
  return id;
}

// "SIL" is the answer both when the faction is not in the data and when its entry lacks the field,
// so a hub record gets a rare type even for an unknown neutral faction.
std::string primary_rare_of(const DataLoader& data, const std::string& faction_id) {
  const ojson* f = data.factions.find(faction_id);
  return f ? read_str(*f, "primary_rare_resource", "SIL") : "SIL";
}

}  // namespace

std::string WorldTurnSim::normalize_size_preset(const std::string& preset) {
  for (const char* p : SIZE_PRESET_NAMES) {
    if (preset == p) return preset;
  }
  return "STANDARD";
}

// Builds the day-one record without storing it. Only the id and world perk are read from hero_def.
// The caller still has to set the real position, apply the perk and fill the recruit pool.
ojson WorldTurnSim::_new_player_record(int64_t pid, const std::string& faction_id, const ojson& hero_def,
                                       double start_mult) const {
  const int64_t cap = round_i64(5000.0 * start_mult);
  // Power and steel share one amount with a floor of 4: a multiplier of 0.8 gives 12, while 0.2
  // would give 3 and is raised to 4. The cap above has no floor and scales straight down.
  const int64_t pwr_stl = std::max<int64_t>(4, round_i64(15.0 * start_mult));
  const bool safety = faction_id == "SAFETY_GOVERNANCE";
  ojson p = ojson::object();
  p["id"] = pid;
  p["faction_id"] = faction_id;
  p["hero_id"] = read_str(hero_def, "id", "H_DEFAULT");
  p["hero_world_perk"] = read_str(hero_def, "world_perk", "");
  p["hero_xp"] = 0;
  p["hero_xp_curve"] = HERO_XP_CURVE_VERSION;
  p["hero_level"] = 1;
  p["pending_level_ups"] = 0;
  p["hero_bonus_stats"] = ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}};
  p["hero_skills"] = ojson::object();
  p["hero_sub_skills"] = ojson::array();
  p["town_garrison"] = ojson::array();
  // A player's capital has the same id as the player. This holds because _setup_on_world adds one
  // hub per player, in player order, before any neutral town; town_ids below relies on it too.
  p["hero_hub_id"] = pid;
  p["hero_mp"] = 12.0;
  p["hero_max_mp"] = 12;
  p["alive"] = true;
  p["cap"] = cap;
  p["pwr"] = pwr_stl;
  p["stl"] = pwr_stl;
  p["rare"] = _initial_rare_stock(faction_id);
  p["town_ids"] = ojson::array({pid});
  p["hero_alive"] = true;
  p["revive_used"] = false;
  p["hero_died_day"] = -99;
  p["townless_days"] = 0;
  p["outside_zone_days"] = 0;
  p["weekly_op_income"] = 0;
  p["weekly_op_expense"] = 0;
  p["distill_budget"] = 120;
  p["distill_weekly_cap"] = 120;
  p["tide_mitigation"] = safety ? 0.7 : 0.0;
  p["has_tribunal"] = safety;
  p["has_treasury"] = faction_id == "SOVEREIGN_INFRA";
  p["has_high_tier_units"] = false;
  p["audit_node_built"] = false;
  p["law_points"] = 12;
  p["hall_lv"] = START_HALL_LV;
  p["fort_lv"] = 1;
  p["dwelling_lv"] = START_DWELLING_LV;
  p["academy_lv"] = 1;
  p["unique_built"] = false;
  p["grail_built"] = false;
  p["obelisk_clues"] = 0;
  p["built_today"] = false;
  p["rush_used_this_week"] = false;
  p["enacted_laws"] = ojson::array();
  p["relics"] = ojson::array();
  p["t7_cost_mult"] = 1.0;
  p["rush_premium"] = 1.25;
  p["law_daily_cap_bonus"] = 0;
  p["law_mine_mult"] = 1.0;
  p["law_growth_mult"] = 1.0;
  p["law_tribunal_mult"] = 1.0;
  p["law_atk_t4_t7"] = 0;
  p["law_mech_def"] = 0;
  p["law_mech_speed"] = 0;
  p["law_redteam_dmg"] = 0.0;
  p["law_rock_hp"] = 150;
  // Starts empty; _refresh_weekly_recruit_pool works on the record once it is in the players list.
  p["recruit_pool"] = ojson::object();
  p["hero_army"] = _default_starter_army(faction_id, pid);
  // Replaced by the player's castle cell in _setup_on_world before the record is stored.
  p["hero_pos"] = cell_to_json(Cell{2, 2});
  return p;
}

// Returns an empty string for a usable map, otherwise the first reason found. The order matters:
// the grid size is confirmed before tiles are indexed by castle cell. The castle count may be
// lower than the faction count, as five factions still need only two castles here and the surplus
// is cut later.
std::string WorldTurnSim::_check_world(const GeneratedWorld& world, size_t faction_count) {
  if (world.empty()) return "no map";
  const int w = world.width;
  const int h = world.height;
  if (w > MAX_MAP_SIDE || h > MAX_MAP_SIDE) return "map size out of bounds";
  if (!WorldMapGen::grid_ok(world.tiles, w, h)) return "tiles do not cover the map";
  for (int t : world.tiles) {
    if (t < WorldMapGen::TILE_PLAIN || t > WorldMapGen::TILE_OBSTACLE) return "unknown tile code";
  }
  // Biomes are optional, but when present there must be one for each tile.
  if (!world.biomes.empty() && world.biomes.size() != world.tiles.size()) return "biomes do not cover the map";
  for (const auto& e : world.objects) {
    // The position is tested for presence before it is dereferenced, and the list key must match
    // the cell the object claims to stand on.
    if (!e.obj.pos || !WorldMapGen::in_map(*e.obj.pos, w, h) || e.key != cell_key(*e.obj.pos)) {
      return "object " + e.key + " is not on its cell";
    }
  }
  // A single-seat campaign (the throwaway one) needs one castle; any other needs two.
  if (world.castle_cells.size() < std::min<size_t>(2, std::max<size_t>(1, faction_count))) return "too few castles";
  std::vector<Cell> seen;
  for (Cell cell : world.castle_cells) {
    if (!WorldMapGen::in_map(cell, w, h)) return "castle off the map";
    // Tiles are stored row by row, so row 2, column 3 on a map 10 wide is index 23. The in_map
    // test above keeps the index within the grid.
    if (world.tiles[static_cast<size_t>(cell.r) * static_cast<size_t>(w) + static_cast<size_t>(cell.c)] ==
        WorldMapGen::TILE_OBSTACLE) {
      return "castle on an obstacle";
    }
    if (std::find(seen.begin(), seen.end(), cell) != seen.end()) return "two castles on one cell";
    seen.push_back(cell);
  }
  return "";
}

// Runs in two phases. All checks come first and return false with the sim untouched; after them
// the sim is reset and filled in one pass: map, then players with their capitals, then neutral
// towns.
bool WorldTurnSim::_setup_on_world(const DataLoader& loader, const std::vector<std::string>& faction_ids_in,
                                   bool p_enable_tide, bool p_fast_mp, bool p_enable_ai, int64_t p_seed,
                                   const std::string& p_game_mode, const std::string& difficulty_id,
                                   const std::string& template_id, const std::string& size_preset,
                                   const std::string& curated_id, const GeneratedWorld& world,
                                   const std::string& player_hero_id) {
  const std::string why = _check_world(world, faction_ids_in.size());
  if (!why.empty()) {
    log_error("Campaign set-up refused the map: " + why);
    return false;
  }
  // Never more players than castles.
  std::vector<std::string> faction_ids = faction_ids_in;
  // Keeps the leading factions, so five factions on a map with three castles become the first
  // three. The human, at index 0, is never the one dropped.
  if (faction_ids.size() > world.castle_cells.size()) faction_ids.resize(world.castle_cells.size());
  if (faction_ids.empty()) {
    log_error("Campaign set-up: no factions");
    return false;
  }
  for (const auto& f : faction_ids) {
    if (!loader.factions.has(f)) {
      log_error("Campaign set-up: unknown faction " + f);
      return false;
    }
  }
  const DifficultyProfile& profile = profile_for(difficulty_id);

  // From here on nothing can fail: reset every field but interactive_defense.
  const bool keep_interactive = interactive_defense;
  *this = WorldTurnSim();
  interactive_defense = keep_interactive;
  // Only the address is kept, so the loader must outlive this sim.
  data = &loader;
  world_seed = p_seed;
  campaign_id = random_campaign_id();
  curated_map_id = curated_id;
  map_template = template_id;
  map_size_preset = size_preset;
  map_width = world.width;
  map_height = world.height;
  // Any other mode string becomes BLACK_BOX, which also means the sanctum guard is configured
  // below.
  game_mode = (p_game_mode == "CONQUEST" || p_game_mode == "BLACK_BOX") ? p_game_mode : "BLACK_BOX";
  difficulty = profile.id;
  enable_tide = p_enable_tide;
  fast_multiplayer = p_fast_mp;
  enable_ai_turns = p_enable_ai;
  map_tiles = world.tiles;
  map_biomes = world.biomes;
  map_objects = world.objects;

  if (game_mode == "BLACK_BOX") _configure_sanctum_guard();

  // The index serves as player id, hub id and castle index at once, so players[i], hubs[i] and
  // castle_cells[i] belong together.
  for (size_t i = 0; i < faction_ids.size(); ++i) {
    const int64_t pid = static_cast<int64_t>(i);
    const std::string& faction = faction_ids[i];
    std::vector<ojson> heroes = loader.get_faction_heroes(faction);
    // The first hero listed for the faction is the default; a faction without heroes gets a
    // built-in one.
    ojson hero_def = heroes.empty() ? ojson{{"id", "H_DEFAULT"},
                                            {"world_perk", ""},
                                            {"stats", ojson{{"atk", 2}, {"def", 2}, {"sp", 2}, {"knw", 2}}}}
                                    : heroes.front();
    if (i == 0 && !player_hero_id.empty()) {
      if (player_hero_id == "RANDOM") {
        if (!heroes.empty()) {
          // Seeded from the world seed, so the same seed and hero list give the same "random"
          // hero. With four heroes the draw runs from 0 to 3.
          Rng rng(static_cast<uint64_t>(p_seed));
          hero_def = heroes[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(heroes.size()) - 1))];
        }
      } else if (const ojson* h = loader.heroes.find(player_hero_id)) {
        hero_def = *h;
      }
    }
    // The human and the computer players scale their starting stock by different fields of the
    // same difficulty profile.
    const double mult = i == 0 ? profile.player_start_mult : profile.ai_econ_mult;
    ojson rec = _new_player_record(pid, faction, hero_def, mult);
    const Cell castle = world.castle_cells[i];
    rec["hero_pos"] = cell_to_json(castle);
    _apply_hero_world_perk_init(rec);
    // rec is moved from here, so the steps below use players.back() instead. The pool refresh must
    // see the stored record, and the town state is made from it afterwards.
    players.push_back(std::move(rec));
    _refresh_weekly_recruit_pool(players.back());
    if (i == 0) WorldMapGen::reveal_fog(fog_revealed, castle, 7, map_width, map_height);
    ojson hub_rec{{"id", pid},
                  {"owner_id", pid},
                  {"faction_id", faction},
                  {"pos", cell_to_json(castle)},
                  {"daily_cap", hall_daily_cap(1)},
                  {"daily_pwr", 2},
                  {"daily_stl", 2},
                  {"rare_type", primary_rare_of(loader, faction)},
                  {"daily_rare", 1}};
    hub_rec["town_state"] = _make_town_state(players.back(), faction);
    hubs.push_back(std::move(hub_rec));
  }

  for (const NeutralCastle& n : world.neutral_castles) {
    // Numbering continues after the capitals: with three players the first neutral town is hub 3.
    const int64_t next_id = static_cast<int64_t>(hubs.size());
    const std::string faction = n.faction_id.empty() ? "FRONTIER_SCALE" : n.faction_id;
    const Cell pos = WorldMapGen::in_map(n.pos, map_width, map_height) ? n.pos : Cell{0, 0};
    // Hub ids index the hub list; a world that numbers them otherwise is renumbered, castle included.
    if (n.hub_id != next_id) {
      // The lookup can find nothing or an object of another type; only a castle has its hub id
      // rewritten.
      MapObject* castle = map_objects.at(pos);
      if (castle && castle->type == "CASTLE") castle->hub_id = next_id;
    }
    ojson state = _default_town_state(faction);
    state["dwelling_lv"] = START_DWELLING_LV;
    hubs.push_back(ojson{{"id", next_id},
                         {"owner_id", -1},
                         {"faction_id", faction},
                         {"pos", cell_to_json(pos)},
                         {"daily_cap", hall_daily_cap(1)},
                         {"daily_pwr", 1},
                         {"daily_stl", 1},
                         {"rare_type", primary_rare_of(loader, faction)},
                         {"daily_rare", 1},
                         {"town_state", std::move(state)}});
  }
  neutral_nodes.clear();
  return true;
}

// Validates the hero, settles difficulty, template and size, and builds the map in a local
// variable before handing over to _setup_on_world. Each refusal comes before the sim is reset, so
// a false return leaves the running campaign as it was.
bool WorldTurnSim::setup_world(const DataLoader& loader, const std::vector<std::string>& faction_ids,
                               bool p_enable_tide, bool p_fast_mp, bool p_enable_ai, int64_t p_seed,
                               const std::string& p_game_mode, const std::string& p_difficulty,
                               const std::string& p_map_template, const std::string& p_map_size,
                               const ojson& p_curated_map, const std::string& player_hero_id) {
  // A named hero must be of the human's faction.
  if (!player_hero_id.empty() && player_hero_id != "RANDOM") {
    const ojson* hero = loader.heroes.find(player_hero_id);
    if (!hero) {
      log_error("Campaign set-up: unknown hero " + player_hero_id);
      return false;
    }
    // The empty test comes first because faction_ids[0], the human's faction, is read right after
    // it.
    if (faction_ids.empty() || read_str(*hero, "faction_id") != faction_ids[0]) {
      log_error("Campaign set-up: hero " + player_hero_id + " is of faction " + read_str(*hero, "faction_id") +
                ", not " + (faction_ids.empty() ? std::string("(none)") : faction_ids[0]));
      return false;
    }
  }
  // 2-5.
  const std::string diff = is_difficulty_key(p_difficulty) ? p_difficulty : "NORMAL";
  // Null, a non-object or an empty object all mean a generated map.
  const bool curated = p_curated_map.is_object() && !p_curated_map.empty();
  const ojson* tpl_v = curated ? read_any(p_curated_map, "template_id") : nullptr;
  // A curated map's own template wins, but only if it is a string; otherwise the argument is used.
  // The size preset below follows the same rule, so a numeric size_preset falls back to
  // p_map_size.
  const std::string tpl =
      WorldMapGen::normalize_template(tpl_v && tpl_v->is_string() ? tpl_v->get<std::string>() : p_map_template);
  const ojson* size_v = curated ? read_any(p_curated_map, "size_preset") : nullptr;
  const std::string size = normalize_size_preset(size_v && size_v->is_string() ? size_v->get<std::string>() : p_map_size);
  const double guard_mult = profile_for(diff).guard_mult;
  // The map; nothing in the campaign has changed yet.
  GeneratedWorld world;
  if (curated) {
    world = WorldMapGen::from_curated_map(p_curated_map, p_seed, faction_ids, guard_mult, diff);
  } else {
    // Only a generated map takes its dimensions from the preset. For a curated one the preset is
    // just recorded, and width and height come from the imported world.
    const auto [w, h] = WorldMapGen::size_for_preset(size);
    world = WorldMapGen::generate(p_seed, faction_ids, w, h, guard_mult, tpl, diff);
  }
  if (world.empty()) {
    // A curated map logs its own refusal.
    if (!curated) {
      log_error("Campaign set-up: map generation failed after " + std::to_string(WorldMapGen::GENERATION_ATTEMPTS) +
                " attempts (template " + tpl + ", size " + size + ", seed " + std::to_string(p_seed) + ")");
    }
    return false;
  }
  // The import seats at least two players; a curated campaign needs a faction for each.
  if (curated && faction_ids.size() < 2) {
    log_error("Campaign set-up: a curated map needs at least two factions");
    return false;
  }
  // 7-12.
  return _setup_on_world(loader, faction_ids, p_enable_tide, p_fast_mp, p_enable_ai, p_seed, p_game_mode, diff, tpl,
                         size, curated ? read_str(p_curated_map, "id") : std::string(), world, player_hero_id);
}

}  // namespace qdr
