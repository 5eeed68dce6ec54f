// Reading side of the world saves: validation of a decoded save, the slot
// index with its file signatures, the slot listing and loading.

#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include "data/error_log.h"
#include "platform/saves/checkpoint_writer.h"
#include "platform/saves/save_io.h"
#include "platform/saves/save_service.h"
#include "platform/saves/save_service_internal.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

// A file signature tells versions apart only by whole second and length, and a slot rewritten
// within the second of its entry, or after a kill before the index was written, can keep both.
// So this process trusts an entry only once it has read the slot itself, in a second after the
// files' last change. Guarded by the slot files lock.
std::map<std::string, int64_t>& checked_at() {
  static std::map<std::string, int64_t> m;
  return m;
}

int64_t wall_second() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The newest modification second in a slot signature ("m:len|m:len").
int64_t newest_second(const std::string& sig) {
  int64_t newest = 0;
  size_t at = 0;
  while (at < sig.size()) {
    const size_t colon = sig.find(':', at);
    if (colon == std::string::npos) break;
    try {
      newest = std::max<int64_t>(newest, std::stoll(sig.substr(at, colon - at)));
    } catch (...) {
      return std::numeric_limits<int64_t>::max();
    }
    const size_t bar = sig.find('|', colon);
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return newest;
}

// Keyed by the slot's file path, so another user directory starts unchecked.
bool entry_trusted(const std::string& id, const std::string& sig) {
  auto it = checked_at().find(SaveService::slot_paths(id).path);
  return it != checked_at().end() && newest_second(sig) < it->second;
}

}  // namespace

void SaveService::_forget_index_checks() {
  std::lock_guard lock(saves_internal::slot_files_mutex());
  checked_at().clear();
}

bool SaveService::_is_integer(const ojson& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  double d = v.get<double>();
  return std::isfinite(d) && d == std::floor(d);
}

bool SaveService::_validate_world_payload(const ojson& p, std::string& why) {
  // One set of checks for the save service and the campaign object.
  why = WorldTurnSim::validate_save_json(p);
  return why.empty();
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
  std::string why;
  ojson payload = parse_json(text, ok, why);
  if (ok && _validate_world_payload(payload, why)) return payload;
  log_error("Unreadable save " + path + ": " + why);
  return ojson::object();
}

// ---------------------------------------------------------------- load

bool SaveService::load_world(WorldTurnSim& sim, std::string_view slot_id) {
  // A load sees every checkpoint queued before it.
  CheckpointWriter::instance().wait_idle();
  std::string target = slot_id.empty() ? get_latest_slot_id() : saves_internal::canonical_slot_id(slot_id);
  if (target.empty()) return false;
  ojson payload = _read_world_slot(target);
  if (payload.empty()) return false;
  // Filled on a copy (which keeps the game data handle and the unsaved fields)
  // and swapped in whole, so a refused save never leaves half a campaign.
  WorldTurnSim fresh = sim;
  std::string why;
  if (!fresh.load_save_json(payload, &why) || fresh.players.empty()) {
    log_error("Save " + target + " could not be loaded: " + why);
    return false;
  }
  sim = std::move(fresh);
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
  e["campaign_result"] = exists ? read_str(src, "campaign_result", "ONGOING") : "";
  e["saved_at"] = read_real(src, "saved_at", 0.0);
  e["stat_sig"] = stat_sig;
  return e;
}

void SaveService::_update_index_for_slot(std::string_view slot_id, const ojson& payload) {
  std::lock_guard lock(saves_internal::slot_files_mutex());
  std::string id = saves_internal::canonical_slot_id(slot_id);
  ojson index = _read_save_index();
  SlotPaths paths = slot_paths(id);
  bool has_files = save_io::exists(paths.path) || save_io::exists(paths.bak);
  std::string sig = _slot_stat_sig(id);
  // What was written is not what was read back: the next listing reads the slot once itself
  // (a change landing in the file's second before this line would otherwise go unseen).
  checked_at()[paths.path] = std::min(wall_second(), newest_second(sig));
  ojson use = payload;
  if ((!use.is_object() || use.empty()) && has_files) use = _read_world_slot(id);
  index["slots"][id] = _make_slot_entry(id, use, has_files, sig);
  _write_save_index(index);
}

std::vector<ojson> SaveService::list_save_slots() {
  // The listing shows every checkpoint queued before it (never called by the writer itself).
  CheckpointWriter::instance().wait_idle();
  std::lock_guard lock(saves_internal::slot_files_mutex());
  ojson index = _read_save_index();
  bool changed = false;
  std::vector<ojson> out;
  for (const auto& id : all_slot_ids()) {
    const int64_t now = wall_second();
    std::string sig = _slot_stat_sig(id);
    const ojson* cached = read_obj(index["slots"], id);
    // An entry from before the result was indexed is read again.
    const bool same_sig =
        cached && read_str(*cached, "stat_sig", "") == sig && cached->contains("campaign_result");
    if (same_sig && entry_trusted(id, sig)) {
      out.push_back(*cached);
      continue;
    }
    SlotPaths paths = slot_paths(id);
    bool has_files = save_io::exists(paths.path) || save_io::exists(paths.bak);
    ojson payload = has_files ? _read_world_slot(id) : ojson::object();
    ojson entry = _make_slot_entry(id, payload, has_files, sig);
    checked_at()[paths.path] = now;
    if (!same_sig || *cached != entry) {
      index["slots"][id] = entry;
      changed = true;
    }
    out.push_back(entry);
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
    s["campaign_result"] = read_str(e, "campaign_result", "ONGOING");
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
