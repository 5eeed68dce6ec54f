// Reading side of the world saves: validation of a decoded save, the slot
// index with its file signatures, the slot listing and loading.

#include <cmath>
#include <limits>

#include "data/error_log.h"
#include "platform/saves/save_io.h"
#include "platform/saves/save_service.h"
#include "platform/saves/save_service_internal.h"
#include "sim/world/world_map_gen.h"

namespace qdr {

namespace {

// Dimensions a save may claim; its tiles must also fit in the 16 MiB text.
constexpr int64_t MAX_MAP_SIDE = 1 << 20;

bool int_in(const ojson& v, int64_t lo, int64_t hi_exclusive) {
  if (!SaveService::_is_integer(v)) return false;
  int64_t n = to_int64(v, -1);  // saturating
  return n >= lo && n < hi_exclusive;
}

bool valid_position(const ojson* v, int64_t width, int64_t height) {
  return v && v->is_array() && v->size() == 2 && int_in((*v)[0], 0, width) && int_in((*v)[1], 0, height);
}

bool difficulty_known(const std::string& d) {
  return d == "CASUAL" || d == "NORMAL" || d == "HARD" || d == "SINGULARITY";
}

}  // namespace

bool SaveService::_is_integer(const ojson& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  double d = v.get<double>();
  return std::isfinite(d) && d == std::floor(d);
}

bool SaveService::_validate_world_payload(const ojson& p, std::string& why) {
  if (!p.is_object()) return why = "not a JSON object", false;
  for (const char* key : {"schema_version", "map_width", "map_height", "game_day", "world_seed"}) {
    const ojson* v = read_any(p, key);
    if (v && !_is_integer(*v)) return why = std::string(key) + " is not an integer", false;
  }
  const ojson* sv = read_any(p, "schema_version");
  int64_t schema = sv ? to_int64(*sv, 0) : 1;
  if (schema < 1 || schema > 2) return why = "unknown schema_version", false;
  const ojson* wv = read_any(p, "map_width");
  const ojson* hv = read_any(p, "map_height");
  int64_t width = wv ? to_int64(*wv, 0) : 22;
  int64_t height = hv ? to_int64(*hv, 0) : 18;
  if (width <= 0 || height <= 0 || width > MAX_MAP_SIDE || height > MAX_MAP_SIDE)
    return why = "map size out of range", false;
  const ojson* tiles = read_arr(p, "map_tiles");
  if (!tiles || tiles->empty()) return why = "map_tiles missing or empty", false;
  if (static_cast<int64_t>(tiles->size()) != width * height) return why = "map_tiles does not match the map size", false;
  const ojson* biomes = read_any(p, "map_biomes");
  if (biomes && !(biomes->is_array() && (biomes->empty() || biomes->size() == tiles->size())))
    return why = "map_biomes does not match map_tiles", false;
  for (const auto& t : *tiles)
    if (!int_in(t, WorldMapGen::TILE_PLAIN, WorldMapGen::TILE_OBSTACLE + 1)) return why = "unknown tile code", false;
  if (biomes)
    for (const auto& b : *biomes)
      if (!_is_integer(b)) return why = "biome is not an integer", false;
  for (const char* key : {"hubs", "airdrops", "neutral_nodes", "collapse_schedule"}) {
    const ojson* v = read_any(p, key);
    if (v && !v->is_array()) return why = std::string(key) + " is not an array", false;
  }
  for (const char* key : {"map_objects", "fog_revealed"}) {
    const ojson* v = read_any(p, key);
    if (v && !v->is_object()) return why = std::string(key) + " is not an object", false;
    if (!v && schema == 2) return why = std::string(key) + " missing", false;
  }
  if (const ojson* objects = read_obj(p, "map_objects")) {
    for (const auto& [key, obj] : objects->items())
      if (!obj.is_object() || !valid_position(read_any(obj, "pos"), width, height))
        return why = "map object " + key + " has no valid pos", false;
  }
  const ojson* players = read_arr(p, "players");
  if (!players || players->empty()) return why = "no players", false;
  for (size_t i = 0; i < players->size(); ++i) {
    const ojson& pl = (*players)[i];
    std::string who = "player " + std::to_string(i);
    if (!pl.is_object()) return why = who + " is not a record", false;
    const ojson* id = read_any(pl, "id");
    if (!id || !_is_integer(*id) || to_int64(*id, -1) != static_cast<int64_t>(i))
      return why = who + " has a wrong id", false;
    if (read_str(pl, "faction_id", "").empty()) return why = who + " has no faction", false;
    if (!valid_position(read_any(pl, "hero_pos"), width, height)) return why = who + " has no valid hero_pos", false;
    const ojson* army = read_arr(pl, "hero_army");
    if (!army || !read_arr(pl, "town_ids")) return why = who + " lacks hero_army or town_ids", false;
    for (const auto& stack : *army)
      if (!stack.is_object() || !stack.contains("unit_id") || !stack.contains("count"))
        return why = who + " has a malformed army stack", false;
  }
  return true;
}

ojson SaveService::_read_world_payload(const std::string& path) {
  std::string bytes;
  auto status = save_io::read_file(path, bytes);
  if (status == save_io::ReadStatus::MISSING) return ojson::object();
  if (status != save_io::ReadStatus::OK) {
    log_error("Unreadable save " + path + (status == save_io::ReadStatus::TOO_LARGE ? ": file too large" : ": cannot open"));
    return ojson::object();
  }
  std::string text = _decode_world_bytes(bytes);
  if (text.empty()) {
    log_error("Unreadable save " + path + ": damaged or not a save");
    return ojson::object();
  }
  bool ok = false;
  ojson payload = parse_json(text, ok);
  std::string why;
  if (!ok) why = "not valid JSON";
  else if (!_validate_world_payload(payload, why)) {}
  else return payload;
  log_error("Unreadable save " + path + ": " + why);
  return ojson::object();
}

// ---------------------------------------------------------------- load

ojson SaveService::_payload_to_campaign(const ojson& p) {
  ojson c = ojson::object();
  c["game_day"] = read_int(p, "game_day", 1);
  c["game_mode"] = read_str(p, "game_mode", "BLACK_BOX");
  std::string difficulty = read_str(p, "difficulty", "NORMAL");
  c["difficulty"] = difficulty_known(difficulty) ? difficulty : "NORMAL";
  c["enable_tide"] = read_bool(p, "enable_tide", true);
  c["fast_multiplayer"] = read_bool(p, "fast_multiplayer", false);
  c["capitol_built_global"] = read_bool(p, "capitol_built_global", false);
  c["campaign_result"] = read_str(p, "campaign_result", "ONGOING");
  c["singularity_heat"] = read_real(p, "singularity_heat", 0.0);
  c["tide_critical_reached"] = read_bool(p, "tide_critical_reached", false);
  c["days_until_next_tide"] = read_int(p, "days_until_next_tide", -1);
  c["tide_active_days_left"] = read_int(p, "tide_active_days_left", 0);
  c["tide_cleared_day"] = read_int(p, "tide_cleared_day", -1);
  c["sanctum_owner_id"] = read_int(p, "sanctum_owner_id", -1);
  c["collapse_active"] = read_bool(p, "collapse_active", false);
  c["collapse_stage"] = read_int(p, "collapse_stage", 0);
  c["collapse_total_days"] = read_int(p, "collapse_total_days", 0);
  c["collapse_days_left"] = read_int(p, "collapse_days_left", 0);
  ojson schedule = ojson::array();
  if (const ojson* a = read_arr(p, "collapse_schedule"))
    for (const auto& e : *a)
      if (e.is_object()) schedule.push_back(e);
  c["collapse_schedule"] = schedule;
  ojson cell = ojson::array({-1, -1});
  if (const ojson* sc = read_arr(p, "sanctum_cell"); sc && sc->size() >= 2)
    cell = ojson::array({to_int64((*sc)[0], -1), to_int64((*sc)[1], -1)});
  c["sanctum_cell"] = cell;
  c["pending_ai_sanctum_challenge_pid"] = read_int(p, "pending_ai_sanctum_challenge_pid", -1);
  c["pending_day_settlement"] = read_bool(p, "pending_day_settlement", false);
  c["pending_ai_next_pid"] = read_int(p, "pending_ai_next_pid", 1);
  ojson assault = ojson::object();
  if (const ojson* a = read_obj(p, "pending_ai_assault"); a && !a->empty()) {
    assault["pid"] = read_int(*a, "pid", -1);
    assault["kind"] = read_str(*a, "kind", "");
    assault["hub_id"] = read_int(*a, "hub_id", -1);
  }
  c["pending_ai_assault"] = assault;
  ojson alerts = ojson::array();
  if (const ojson* a = read_arr(p, "ai_alerts"))
    for (const auto& e : *a) {
      if (!e.is_object()) continue;
      ojson al = ojson::object();
      al["day"] = read_int(e, "day", 0);
      al["kind"] = read_str(e, "kind", "");
      al["pid"] = read_int(e, "pid", -1);
      al["hub_id"] = read_int(e, "hub_id", -1);
      alerts.push_back(al);
    }
  c["ai_alerts"] = alerts;
  for (const char* key : {"players", "hubs", "airdrops", "neutral_nodes"}) {
    ojson list = ojson::array();
    if (const ojson* a = read_arr(p, key))
      for (const auto& e : *a)
        if (e.is_object()) list.push_back(e);
    c[key] = list;
  }
  c["world_seed"] = read_int(p, "world_seed", 2026);
  c["campaign_id"] = read_str(p, "campaign_id", "");
  c["curated_map_id"] = read_str(p, "curated_map_id", "");
  c["map_template"] = WorldMapGen::normalize_template(read_str(p, "map_template", "STANDARD_RING"));
  c["map_size_preset"] = read_str(p, "map_size_preset", "STANDARD");
  c["map_width"] = read_int(p, "map_width", 22);
  c["map_height"] = read_int(p, "map_height", 18);
  for (const char* key : {"map_tiles", "map_biomes"}) {
    ojson list = ojson::array();
    if (const ojson* a = read_arr(p, key))
      for (const auto& e : *a) list.push_back(to_int64(e, 0));
    c[key] = list;
  }
  c["map_objects"] = read_obj(p, "map_objects") ? *read_obj(p, "map_objects") : ojson::object();
  c["fog_revealed"] = read_obj(p, "fog_revealed") ? *read_obj(p, "fog_revealed") : ojson::object();
  return c;
}

bool SaveService::load_world_state(ojson& campaign, std::string_view slot_id) {
  std::string target = slot_id.empty() ? get_latest_slot_id() : saves_internal::canonical_slot_id(slot_id);
  if (target.empty()) return false;
  ojson payload = _read_world_slot(target);
  if (payload.empty()) return false;
  ojson fresh = _payload_to_campaign(payload);
  if (fresh["players"].empty()) return false;
  campaign = std::move(fresh);
  return true;
}

// ---------------------------------------------------------------- index

SlotPaths SaveService::index_paths() {
  return SlotPaths{save_io::user_file(INDEX_PATH), save_io::user_file(INDEX_TMP_PATH),
                   save_io::user_file(INDEX_BAK_PATH)};
}

ojson SaveService::_read_save_index() {
  SlotPaths paths = index_paths();
  for (const std::string* path : {&paths.path, &paths.bak}) {
    std::string text;
    if (save_io::read_file(*path, text) != save_io::ReadStatus::OK || text.empty()) continue;
    bool ok = false;
    ojson index = parse_json(text, ok);
    if (!ok || !index.is_object()) continue;
    const ojson* sv = read_any(index, "schema_version");
    if (!sv || !_is_integer(*sv) || to_int64(*sv, 0) != INDEX_SCHEMA_VERSION) continue;
    if (!read_obj(index, "slots")) continue;
    return index;
  }
  ojson empty = ojson::object();
  empty["schema_version"] = INDEX_SCHEMA_VERSION;
  empty["slots"] = ojson::object();
  return empty;
}

bool SaveService::_write_save_index(ojson& index) {
  index["schema_version"] = INDEX_SCHEMA_VERSION;
  return _atomic_write(index_paths(), index);
}

std::string SaveService::_file_stat_sig(const std::string& path) {
  auto st = save_io::stat(path);
  if (!st) return "0:0";
  return std::to_string(st->mtime_sec) + ":" + std::to_string(st->size);
}

std::string SaveService::_slot_stat_sig(std::string_view slot_id) {
  SlotPaths paths = slot_paths(slot_id);
  return _file_stat_sig(paths.path) + "|" + _file_stat_sig(paths.bak);
}

ojson SaveService::_make_slot_entry(std::string_view slot_id, const ojson& payload, bool has_files,
                                    const std::string& stat_sig) {
  std::string id(slot_id);
  bool exists = payload.is_object() && !payload.empty();
  ojson player = exists ? _saved_player(payload) : ojson::object();
  const ojson& src = exists ? payload : ojson::object();
  ojson e = ojson::object();
  e["slot_id"] = id;
  std::string kind = id == PREBATTLE_SLOT_ID ? "PREBATTLE" : (id.rfind("auto_", 0) == 0 ? "AUTO" : "MANUAL");
  e["kind"] = kind;
  int64_t number = 0;
  if (kind == "AUTO") number = std::stoll(id.substr(5));
  if (kind == "MANUAL") number = std::stoll(id.substr(7));
  e["index"] = number;
  e["exists"] = exists;
  e["corrupted"] = has_files && !exists;
  e["game_day"] = exists ? read_int(src, "game_day", 0) : 0;
  e["faction_id"] = read_str(player, "faction_id", "");
  e["campaign_group"] = exists ? _campaign_group_key(src) : "";
  e["hero_level"] = read_int(player, "hero_level", 0);
  const ojson* towns = read_arr(player, "town_ids");
  e["town_count"] = towns ? static_cast<int64_t>(towns->size()) : int64_t{-1};
  e["cap"] = read_int(player, "cap", -1);
  const ojson* enc = read_obj(src, "battle_encounter");
  e["battle_encounter"] = (id == PREBATTLE_SLOT_ID && enc) ? *enc : ojson::object();
  const ojson* players = read_arr(src, "players");
  e["player_count"] = static_cast<int64_t>(players ? players->size() : 0);
  e["difficulty"] = read_str(src, "difficulty", "NORMAL");
  e["game_mode"] = read_str(src, "game_mode", "BLACK_BOX");
  e["curated_map_id"] = read_str(src, "curated_map_id", "");
  e["map_template"] = read_str(src, "map_template", "STANDARD_RING");
  e["map_size_preset"] = read_str(src, "map_size_preset", "STANDARD");
  e["saved_at"] = read_real(src, "saved_at", 0.0);
  e["stat_sig"] = stat_sig;
  return e;
}

void SaveService::_update_index_for_slot(std::string_view slot_id, const ojson& payload) {
  std::string id = saves_internal::canonical_slot_id(slot_id);
  ojson index = _read_save_index();
  SlotPaths paths = slot_paths(id);
  bool has_files = save_io::exists(paths.path) || save_io::exists(paths.bak);
  std::string sig = _slot_stat_sig(id);
  ojson use = payload;
  if ((!use.is_object() || use.empty()) && has_files) use = _read_world_slot(id);
  index["slots"][id] = _make_slot_entry(id, use, has_files, sig);
  _write_save_index(index);
}

std::vector<ojson> SaveService::list_save_slots() {
  ojson index = _read_save_index();
  bool changed = false;
  std::vector<ojson> out;
  for (const auto& id : all_slot_ids()) {
    std::string sig = _slot_stat_sig(id);
    const ojson* cached = read_obj(index["slots"], id);
    if (cached && read_str(*cached, "stat_sig", "") == sig) {
      out.push_back(*cached);
      continue;
    }
    SlotPaths paths = slot_paths(id);
    bool has_files = save_io::exists(paths.path) || save_io::exists(paths.bak);
    ojson payload = has_files ? _read_world_slot(id) : ojson::object();
    ojson entry = _make_slot_entry(id, payload, has_files, sig);
    index["slots"][id] = entry;
    out.push_back(entry);
    changed = true;
  }
  if (changed) _write_save_index(index);
  return out;
}

std::string SaveService::get_latest_slot_id() {
  std::string best;
  double best_at = 0.0;
  // Ids come from the slot order, not from the (outside) index file.
  std::vector<std::string> ids = all_slot_ids();
  std::vector<ojson> entries = list_save_slots();
  for (size_t i = 0; i < entries.size() && i < ids.size(); ++i) {
    if (!read_bool(entries[i], "exists", false)) continue;
    double at = read_real(entries[i], "saved_at", 0.0);
    if (best.empty() || at > best_at) {
      best = ids[i];
      best_at = at;
    }
  }
  return best;
}

ojson SaveService::get_world_save_summary(std::string_view slot_id) {
  std::string target = slot_id.empty() ? get_latest_slot_id() : saves_internal::canonical_slot_id(slot_id);
  if (target.empty()) target = "auto_0";
  for (const auto& e : list_save_slots()) {
    if (read_str(e, "slot_id", "") != target) continue;
    if (!read_bool(e, "exists", false)) break;
    ojson s = ojson::object();
    s["slot_id"] = target;
    s["game_day"] = read_int(e, "game_day", 1);
    s["faction_id"] = read_str(e, "faction_id", "");
    s["difficulty"] = read_str(e, "difficulty", "NORMAL");
    s["game_mode"] = read_str(e, "game_mode", "BLACK_BOX");
    s["curated_map_id"] = read_str(e, "curated_map_id", "");
    s["map_template"] = read_str(e, "map_template", "STANDARD_RING");
    s["map_size_preset"] = read_str(e, "map_size_preset", "STANDARD");
    return s;
  }
  return ojson::object();
}

bool SaveService::has_world_save() {
  for (const auto& id : all_slot_ids()) {
    SlotPaths paths = slot_paths(id);
    if (save_io::exists(paths.path) || save_io::exists(paths.bak)) return true;
  }
  return false;
}

bool SaveService::has_autosave() {
  SlotPaths paths = slot_paths("auto_0");
  return save_io::exists(paths.path) || save_io::exists(paths.bak);
}

}  // namespace qdr
