// World save slots: the file format, the atomic write with its backup, the
// payload written for a campaign, autosave rotation and deletion.

#include <algorithm>
#include <charconv>
#include <limits>

#include "data/digest.h"
#include "data/error_log.h"
#include "platform/saves/gzip_codec.h"
#include "platform/saves/save_io.h"
#include "platform/saves/save_service.h"
#include "platform/saves/save_service_internal.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

// Fixed for every save ever written; changing it makes all saves unreadable.
const std::string SaveService::SAVE_INTEGRITY_SALT = "quendrel/world-save/integrity/v1:7Kq2Xw";

namespace {

// The one process-wide hook, built on first call. It starts empty, which
// capture_campaign_diagnostics treats as switched off.
SaveService::DiagnosticsCapture& diagnostics_capture() {
  static SaveService::DiagnosticsCapture fn;
  return fn;
}

// The number after a slot prefix; leading digits only, no digits gives 0.
int64_t slot_number(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  // A sign is consumed here, so "-3" reads as -3 and the caller's clamp lifts it to the lowest
  // slot.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // With "12345" n reaches 1234 after four digits and the fifth is skipped. n therefore stays at
    // or below 10009 and no run of digits can overflow it.
    if (n > 1000) continue;  // saturate: only the clamp matters
    n = n * 10 + (text[i] - '0');
  }
  return negative ? -n : n;
}

ojson int_or(const ojson& c, std::string_view key, int64_t def) { return read_int(c, key, def); }
// A null from read_arr becomes an empty array, so the payload has the key in array form either
// way.
ojson arr_or_empty(const ojson& c, std::string_view key) {
  const ojson* a = read_arr(c, key);
  return a ? *a : ojson::array();
}
ojson obj_or_empty(const ojson& c, std::string_view key) {
  const ojson* o = read_obj(c, key);
  return o ? *o : ojson::object();
}

}  // namespace

namespace saves_internal {

// Maps any text to an id that exists and never fails. "manual_0" and "manual_x" both clamp up to
// "manual_1", "auto_-3" becomes "auto_1", and an unknown word falls to "auto_0". Feeding a result
// back in returns it unchanged, so callers may normalise twice. The clamps need AUTO_SLOT_COUNT of
// at least 2 and MANUAL_SLOT_COUNT of at least 1.
std::string canonical_slot_id(std::string_view slot_id) {
  if (slot_id == SaveService::PREBATTLE_SLOT_ID) return std::string(SaveService::PREBATTLE_SLOT_ID);
  if (slot_id.empty() || slot_id == "auto_0") return "auto_0";
  if (slot_id.rfind("auto_", 0) == 0) {
    int64_t n = std::clamp<int64_t>(slot_number(slot_id.substr(5)), 1, SaveService::AUTO_SLOT_COUNT - 1);
    return "auto_" + std::to_string(n);
  }
  if (slot_id.rfind("manual_", 0) == 0) {
    int64_t n = std::clamp<int64_t>(slot_number(slot_id.substr(7)), 1, SaveService::MANUAL_SLOT_COUNT);
    return "manual_" + std::to_string(n);
  }
  return "auto_0";
}

// Guards the slot files together with the index updates that follow them. It is recursive so that
// a thread already holding it, as in write_checkpoint, can take it again further down the call.
std::recursive_mutex& slot_files_mutex() {
  static std::recursive_mutex m;
  return m;
}

// Gives false for a file that cannot be read, does not parse, or holds some other JSON value such
// as an array.
bool is_json_object_file(const std::string& path) {
  std::string text;
  if (save_io::read_file(path, text) != save_io::ReadStatus::OK) return false;
  bool ok = false;
  ojson v = parse_json(text, ok);
  return ok && v.is_object();
}

}  // namespace saves_internal

using saves_internal::canonical_slot_id;

// Autosaves count from 0 and manual slots from 1, matching the ranges canonical_slot_id clamps to.
std::vector<std::string> SaveService::all_slot_ids() {
  std::vector<std::string> ids{std::string(PREBATTLE_SLOT_ID)};
  for (int i = 0; i < AUTO_SLOT_COUNT; ++i) ids.push_back("auto_" + std::to_string(i));
  for (int i = 1; i <= MANUAL_SLOT_COUNT; ++i) ids.push_back("manual_" + std::to_string(i));
  return ids;
}

// Normalises first, so the last branch can only be a manual id and substr(7) cuts exactly
// "manual_". "auto_2" gives quendrel_autosave_2 with .json, .tmp and .bak, while "auto_0" has a
// stem of its own.
SlotPaths SaveService::slot_paths(std::string_view slot_id) {
  std::string id = canonical_slot_id(slot_id);
  std::string stem;
  if (id == PREBATTLE_SLOT_ID) {
    stem = "quendrel_prebattle";
  } else if (id == "auto_0") {
    stem = "quendrel_world_save";
  } else if (id.rfind("auto_", 0) == 0) {
    stem = "quendrel_autosave_" + id.substr(5);
  } else {
    stem = "quendrel_manual_" + id.substr(7);
  }
  return SlotPaths{save_io::user_file(stem + ".json"), save_io::user_file(stem + ".tmp"),
                   save_io::user_file(stem + ".bak")};
}

bool SaveService::is_world_slot_file(const std::string& path) {
  for (const auto& id : all_slot_ids())
    if (slot_paths(id).path == path) return true;
  return false;
}

// Copies a fixed list of campaign keys and fills a default for what is absent. A key not listed
// here is dropped from the save, so a new campaign field needs a line of its own.
ojson SaveService::_build_world_payload(const ojson& c) {
  ojson p = ojson::object();
  p["schema_version"] = CURRENT_SCHEMA_VERSION;
  p["rule_version"] = std::string(CURRENT_RULE_VERSION);
  // Wall-clock time makes two payloads of an unchanged campaign differ, which is why rotation
  // compares day and group key instead of whole payloads.
  p["saved_at"] = save_io::now_unix_seconds();
  p["game_day"] = int_or(c, "game_day", 1);
  p["game_mode"] = read_str(c, "game_mode", "BLACK_BOX");
  p["difficulty"] = read_str(c, "difficulty", "NORMAL");
  p["enable_tide"] = read_bool(c, "enable_tide", true);
  p["fast_multiplayer"] = read_bool(c, "fast_multiplayer", false);
  p["singularity_heat"] = read_real(c, "singularity_heat", 0.0);
  p["tide_critical_reached"] = read_bool(c, "tide_critical_reached", false);
  p["days_until_next_tide"] = int_or(c, "days_until_next_tide", -1);
  p["tide_active_days_left"] = int_or(c, "tide_active_days_left", 0);
  p["tide_cleared_day"] = int_or(c, "tide_cleared_day", -1);
  p["sanctum_owner_id"] = int_or(c, "sanctum_owner_id", -1);
  p["collapse_active"] = read_bool(c, "collapse_active", false);
  p["collapse_stage"] = int_or(c, "collapse_stage", 0);
  p["collapse_total_days"] = int_or(c, "collapse_total_days", 0);
  p["collapse_days_left"] = int_or(c, "collapse_days_left", 0);
  p["collapse_schedule"] = arr_or_empty(c, "collapse_schedule");
  // A cell needs two entries; a shorter or missing array leaves [-1, -1], and entries past the
  // second are dropped.
  ojson cell = ojson::array({-1, -1});
  if (const ojson* sc = read_arr(c, "sanctum_cell"); sc && sc->size() >= 2)
    cell = ojson::array({to_int64((*sc)[0], -1), to_int64((*sc)[1], -1)});
  p["sanctum_cell"] = cell;
  p["pending_ai_sanctum_challenge_pid"] = int_or(c, "pending_ai_sanctum_challenge_pid", -1);
  p["pending_ai_assault"] = obj_or_empty(c, "pending_ai_assault");
  ojson alerts = ojson::array();
  if (const ojson* a = read_arr(c, "ai_alerts")) {
    // Keeps the tail of the list in its order: with three alerts more than the limit, start is 3
    // and the first three are left out.
    size_t start = a->size() > MAX_SAVED_AI_ALERTS ? a->size() - MAX_SAVED_AI_ALERTS : 0;
    for (size_t i = start; i < a->size(); ++i) alerts.push_back((*a)[i]);
  }
  p["ai_alerts"] = alerts;
  p["pending_day_settlement"] = read_bool(c, "pending_day_settlement", false);
  // The campaign object keeps this one private; accept either spelling.
  int64_t next_pid = read_int(c, "_pending_ai_next_pid", 1);
  // The underscored value is only the default of this second read, so the plain spelling wins when
  // both are present.
  p["pending_ai_next_pid"] = read_int(c, "pending_ai_next_pid", next_pid);
  p["capitol_built_global"] = read_bool(c, "capitol_built_global", false);
  p["campaign_result"] = read_str(c, "campaign_result", "ONGOING");
  p["players"] = arr_or_empty(c, "players");
  p["hubs"] = arr_or_empty(c, "hubs");
  p["airdrops"] = arr_or_empty(c, "airdrops");
  p["neutral_nodes"] = arr_or_empty(c, "neutral_nodes");
  p["world_seed"] = int_or(c, "world_seed", 2026);
  p["campaign_id"] = read_str(c, "campaign_id", "");
  p["curated_map_id"] = read_str(c, "curated_map_id", "");
  p["map_template"] = read_str(c, "map_template", "STANDARD_RING");
  p["map_size_preset"] = read_str(c, "map_size_preset", "STANDARD");
  p["map_width"] = int_or(c, "map_width", 28);
  p["map_height"] = int_or(c, "map_height", 22);
  p["map_tiles"] = arr_or_empty(c, "map_tiles");
  p["map_biomes"] = arr_or_empty(c, "map_biomes");
  p["map_objects"] = obj_or_empty(c, "map_objects");
  p["fog_revealed"] = obj_or_empty(c, "fog_revealed");
  return p;
}

// Returns a copy of the first player, or an empty object when there is none, so callers can read
// fields without a check.
ojson SaveService::_saved_player(const ojson& payload) {
  const ojson* players = read_arr(payload, "players");
  if (players && !players->empty() && (*players)[0].is_object()) return (*players)[0];
  return ojson::object();
}

// Tells whether two payloads belong to the same campaign. Without a campaign_id the key is built
// from seed, map, mode, difficulty, the first player's faction and the player count. Dumping them
// as a JSON array keeps neighbouring fields apart, so "ab","c" and "a","bc" give different keys.
std::string SaveService::_campaign_group_key(const ojson& payload) {
  std::string id = read_str(payload, "campaign_id", "");
  if (!id.empty()) return id;
  const ojson* players = read_arr(payload, "players");
  ojson key = ojson::array();
  key.push_back(read_int(payload, "world_seed", 0));
  key.push_back(read_str(payload, "curated_map_id", ""));
  key.push_back(read_str(payload, "map_template", "STANDARD_RING"));
  key.push_back(read_str(payload, "map_size_preset", "STANDARD"));
  key.push_back(read_str(payload, "game_mode", "BLACK_BOX"));
  key.push_back(read_str(payload, "difficulty", "NORMAL"));
  key.push_back(read_str(_saved_player(payload), "faction_id", ""));
  key.push_back(static_cast<int64_t>(players ? players->size() : 0));
  return dump_json(key);
}

// Hashes the salt, a newline and the JSON text, giving the 64 hex digits that the header stores.
// It covers the text before compression, so the compressed form does not affect it.
std::string SaveService::_compute_signature(std::string_view json_text) {
  std::string material;
  material.reserve(SAVE_INTEGRITY_SALT.size() + 1 + json_text.size());
  material += SAVE_INTEGRITY_SALT;
  material += '\n';
  material += json_text;
  return sha256_hex(material);
}

// Lays a save out as magic prefix, signature, newline and gzip data. An empty result means
// refusal, and callers must test for it before touching a file.
std::string SaveService::_encode_world_bytes(const ojson& payload) {
  std::string text = dump_json(payload);
  // The same limit caps inflation in _decode_world_bytes, so a larger save would be written but
  // could not be read back.
  if (static_cast<int64_t>(text.size()) > MAX_DECOMPRESSED_BYTES) {
    log_error("Save refused: the campaign's JSON is " + std::to_string(text.size()) +
              " bytes, above the 16 MiB a save may hold");
    return {};
  }
  std::string gz = gzip_compress(text);
  if (gz.empty()) {
    log_error("Save refused: compression failed");
    return {};
  }
  std::string out;
  out.reserve(SAVE_HEADER_BYTES + gz.size());
  out += SAVE_MAGIC_PREFIX;
  out += _compute_signature(text);
  out += '\n';
  out += gz;
  return out;
}

// Accepts the signed format and the older plain JSON. An empty result stands for every failure,
// including an empty input.
std::string SaveService::_decode_world_bytes(std::string_view bytes) {
  if (bytes.empty()) return {};
  // The newline is the last header byte, 64 digits after the prefix, and at least one byte must
  // follow it. Any change to the header has to be made here and in _encode_world_bytes together.
  if (bytes.size() > SAVE_HEADER_BYTES && bytes.substr(0, SAVE_MAGIC_PREFIX.size()) == SAVE_MAGIC_PREFIX &&
      bytes[SAVE_HEADER_BYTES - 1] == '\n') {
    std::string_view stored = bytes.substr(SAVE_MAGIC_PREFIX.size(), 64);
    auto text = gzip_inflate(bytes.substr(SAVE_HEADER_BYTES), MAX_DECOMPRESSED_BYTES);
    if (!text || text->empty()) return {};
    // The signature is over the text, so it can be checked only after inflating. A mismatch ends
    // here and does not fall through to the plain JSON branch.
    if (_compute_signature(*text) != stored) return {};
    return *text;
  }
  // Older saves: a plain JSON object, white space allowed before it. Editors
  // put a byte-order mark before hand-edited text; it is no part of the JSON.
  constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
  if (bytes.substr(0, UTF8_BOM.size()) == UTF8_BOM) bytes.remove_prefix(UTF8_BOM.size());
  // Only the first character is examined; whether the rest parses is not decided here.
  size_t first = bytes.find_first_not_of(" \t\r\n\f\v");
  if (first != std::string_view::npos && bytes[first] == '{') return std::string(bytes);
  return {};
}

// Replaces target in steps that each leave a whole file under its name. True means target holds
// the new bytes, even if refreshing the backup failed afterwards. The temporary names are fixed
// per target, so two writers on one target must not run at once; write_checkpoint holds the slot
// mutex for this.
bool SaveService::_atomic_write_bytes(const std::string& target, const std::string& tmp, const std::string& bak,
                                      std::string_view bytes) {
  // The new bytes are complete on their own name before target is touched, so a failed write costs
  // only the temporary file.
  if (!save_io::write_file_synced(tmp, bytes)) {
    log_error("Save write failed: cannot write " + tmp);
    save_io::remove_file(tmp);
    return false;
  }
  // Only a readable version may become the backup, so a damaged file never
  // replaces the last good copy. The copy goes to its own temporary name and
  // takes the backup's place only once the new file has replaced the target:
  // a failure before that leaves target and backup exactly as they were.
  std::string bak_tmp;
  if (save_io::exists(target)) {
    // A world slot must decode to a non-empty payload, while other files need only be a JSON
    // object. If the test fails, bak_tmp stays empty, the old backup is kept and the write goes
    // on.
    bool keep = is_world_slot_file(target) ? !_read_world_payload(target).empty()
                                           : saves_internal::is_json_object_file(target);
    if (keep) {
      bak_tmp = bak + ".tmp";
      if (!save_io::copy_file(target, bak_tmp)) {
        log_error("Save write failed: cannot back up " + target);
        save_io::remove_file(bak_tmp);
        return false;
      }
    }
  }
  if (!save_io::rename_over(tmp, target)) {
    log_error("Save write failed: cannot replace " + target);
    if (!bak_tmp.empty()) save_io::remove_file(bak_tmp);
    return false;
  }
  // The new version is in place; an older backup is still a whole save.
  if (!bak_tmp.empty() && !save_io::rename_over(bak_tmp, bak))
    log_error("Save backup not refreshed: cannot replace " + bak);
  return true;
}

// Writes the record as plain JSON, without the header and signature a world save gets.
bool SaveService::_atomic_write(const SlotPaths& paths, const ojson& record) {
  return _atomic_write_bytes(paths.path, paths.tmp, paths.bak, dump_json(record));
}

bool SaveService::_atomic_write_world(const SlotPaths& paths, const ojson& payload) {
  std::string bytes = _encode_world_bytes(payload);
  // Stops before any file is touched, so a refused payload leaves the slot as it was.
  if (bytes.empty()) return false;
  return _atomic_write_bytes(paths.path, paths.tmp, paths.bak, bytes);
}

// Falls back to the backup when the main file gives nothing, so the result may be the version
// before the latest. It is empty only if both fail.
ojson SaveService::_read_world_slot(std::string_view slot_id) {
  SlotPaths paths = slot_paths(slot_id);
  ojson payload = _read_world_payload(paths.path);
  if (!payload.empty()) return payload;
  return _read_world_payload(paths.bak);
}

bool SaveService::_save_world_json(const ojson& campaign, std::string_view slot_id, const ojson& encounter) {
  return write_checkpoint(make_checkpoint(campaign, slot_id, encounter));
}

// Does its work in memory, without the lock or any slot file. Payload and bytes are fixed here, so
// later changes to the campaign do not reach the checkpoint.
WorldCheckpoint SaveService::make_checkpoint(const ojson& campaign, std::string_view slot_id, const ojson& encounter) {
  WorldCheckpoint cp;
  cp.slot_id = canonical_slot_id(slot_id);
  cp.payload = _build_world_payload(campaign);
  // An encounter given for any other slot is ignored. It has to be added before encoding, or the
  // bytes would lack it.
  if (cp.slot_id == PREBATTLE_SLOT_ID && encounter.is_object() && !encounter.empty())
    cp.payload["battle_encounter"] = encounter;
  cp.bytes = _encode_world_bytes(cp.payload);
  return cp;
}

WorldCheckpoint SaveService::make_autosave(const WorldTurnSim& sim) {
  WorldCheckpoint cp = make_checkpoint(sim.to_save_json(), "auto_0");
  cp.rotate = true;
  return cp;
}

WorldCheckpoint SaveService::make_prebattle(const WorldTurnSim& sim, const ojson& encounter) {
  return make_checkpoint(sim.to_save_json(), PREBATTLE_SLOT_ID, encounter);
}

// Holds the lock over rotation, write and index update, so other users of the mutex never see the
// steps half done.
bool SaveService::write_checkpoint(const WorldCheckpoint& cp) {
  std::lock_guard lock(saves_internal::slot_files_mutex());
  // Rotation has to come first: it copies what auto_0 still holds, which the write below replaces.
  if (cp.rotate) _rotate_autosave_if_new_day(cp.payload);
  if (cp.bytes.empty()) return false;
  const SlotPaths paths = slot_paths(cp.slot_id);
  if (!_atomic_write_bytes(paths.path, paths.tmp, paths.bak, cp.bytes)) return false;
  // Reached only after a successful write, so a failed one leaves the index alone.
  _update_index_for_slot(cp.slot_id, cp.payload);
  return true;
}

// Shifts each autosave up one slot when the day or the campaign has changed. Saving again on the
// same day of the same campaign just overwrites auto_0.
void SaveService::_rotate_autosave_if_new_day(const ojson& payload_now) {
  ojson latest = _read_world_slot("auto_0");
  if (latest.empty()) return;
  if (read_int(latest, "game_day", -1) == read_int(payload_now, "game_day", 1) &&
      _campaign_group_key(latest) == _campaign_group_key(payload_now))
    return;
  // Runs from the top down so each slot is copied before it is overwritten. With three slots,
  // auto_1 goes to auto_2, then auto_0 to auto_1; the other way round would spread auto_0 over all
  // of them.
  for (int dst = AUTO_SLOT_COUNT - 1; dst >= 1; --dst) {
    std::string src_id = "auto_" + std::to_string(dst - 1);
    std::string dst_id = "auto_" + std::to_string(dst);
    ojson src = _read_world_slot(src_id);
    // An unreadable or missing source leaves the destination's older save in place.
    if (src.empty()) continue;
    if (_atomic_write_world(slot_paths(dst_id), src)) _update_index_for_slot(dst_id, src);
  }
}

bool SaveService::save_world(const WorldTurnSim& sim, std::string_view slot_id, const ojson& encounter) {
  return _save_world_json(sim.to_save_json(), slot_id, encounter);
}

// Diagnostics are captured only after the save has succeeded, and the result reports the save
// alone.
bool SaveService::save_autosave(const WorldTurnSim& sim) {
  if (!write_checkpoint(make_autosave(sim))) return false;
  capture_campaign_diagnostics(sim, "progress");
  return true;
}

bool SaveService::save_prebattle(const WorldTurnSim& sim, const ojson& encounter) {
  return write_checkpoint(make_prebattle(sim, encounter));
}

// Removes the backup too, since _read_world_slot would otherwise bring the deleted slot back from
// it. The result is true if at least one of the three files was removed; the index is updated
// either way.
bool SaveService::delete_slot(std::string_view slot_id) {
  std::lock_guard lock(saves_internal::slot_files_mutex());
  std::string id = canonical_slot_id(slot_id);
  SlotPaths paths = slot_paths(id);
  bool removed = false;
  for (const std::string* p : {&paths.path, &paths.tmp, &paths.bak})
    if (save_io::exists(*p) && save_io::remove_file(*p)) removed = true;
  _update_index_for_slot(id, ojson::object());
  return removed;
}

void SaveService::set_diagnostics_capture(DiagnosticsCapture fn) { diagnostics_capture() = std::move(fn); }

void SaveService::capture_campaign_diagnostics(const WorldTurnSim& sim, std::string_view checkpoint) {
  auto& fn = diagnostics_capture();
  // Checked first because the group key below needs the whole campaign serialised.
  if (!fn) return;
  fn(sim, _campaign_group_key(_build_world_payload(sim.to_save_json())), std::string(CURRENT_RULE_VERSION),
     std::string(checkpoint));
}

}  // namespace qdr
