#pragma once
// SaveService: world save slots, the save index and meta progress, kept in the
// user data directory. Static functions only; every call reads and writes its
// files synchronously and keeps nothing between calls but which index entries
// this process has checked against their files. Campaign checkpoints may
// be written by the `CheckpointWriter` thread; a load waits for it first.
//
// The campaign is the one `WorldTurnSim`; the JSON forms take its save JSON
// (`to_save_json`). A failure is always a false or empty result.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/json_util.h"

namespace qdr {

class WorldTurnSim;

struct SlotPaths {
  std::string path;
  std::string tmp;
  std::string bak;
};

// A world save made ready on the caller's thread: the campaign serialised and
// encoded. Writing it (`SaveService::write_checkpoint`) only touches files, so
// it may run on another thread.
struct WorldCheckpoint {
  std::string slot_id;
  ojson payload;
  std::string bytes;    // empty: the campaign could not be encoded
  bool rotate = false;  // an autosave: the older autosaves move down first on a new day
};

class SaveService {
 public:
  // --- slots and format ---
  static constexpr std::string_view PREBATTLE_SLOT_ID = "battle_0";
  static constexpr int AUTO_SLOT_COUNT = 5;
  static constexpr int MANUAL_SLOT_COUNT = 5;
  static constexpr std::string_view SAVE_PATH = "quendrel_world_save.json";
  static constexpr std::string_view TMP_PATH = "quendrel_world_save.tmp";
  static constexpr std::string_view BAK_PATH = "quendrel_world_save.bak";
  static constexpr std::string_view SAVE_MAGIC_PREFIX = "QDRS1:";
  static constexpr size_t SAVE_HEADER_BYTES = 71;  // magic, 64 hex digits, line feed
  static const std::string SAVE_INTEGRITY_SALT;
  static constexpr int64_t MAX_DECOMPRESSED_BYTES = 16 * 1024 * 1024;
  static constexpr int CURRENT_SCHEMA_VERSION = 2;
  static constexpr std::string_view CURRENT_RULE_VERSION = "1.0.0";
  static constexpr size_t MAX_SAVED_AI_ALERTS = 20;

  static std::vector<std::string> all_slot_ids();
  static SlotPaths slot_paths(std::string_view slot_id);
  static bool is_world_slot_file(const std::string& path);

  static bool save_world(const WorldTurnSim& sim, std::string_view slot_id = "auto_0",
                         const ojson& encounter = ojson::object());
  // save_world on the campaign's save JSON (`WorldTurnSim::to_save_json`).
  static bool _save_world_json(const ojson& campaign, std::string_view slot_id = "auto_0",
                               const ojson& encounter = ojson::object());
  static bool save_autosave(const WorldTurnSim& sim);
  static bool save_prebattle(const WorldTurnSim& sim, const ojson& encounter = ojson::object());
  static WorldCheckpoint make_checkpoint(const ojson& campaign, std::string_view slot_id = "auto_0",
                                         const ojson& encounter = ojson::object());
  static WorldCheckpoint make_autosave(const WorldTurnSim& sim);
  static WorldCheckpoint make_prebattle(const WorldTurnSim& sim, const ojson& encounter = ojson::object());
  // Safe on any thread: world slot files and the index are written under one lock.
  static bool write_checkpoint(const WorldCheckpoint& checkpoint);
  static bool delete_slot(std::string_view slot_id);
  static void capture_campaign_diagnostics(const WorldTurnSim& sim, std::string_view checkpoint = "progress");

  // The campaign diagnostics service installs this while it is switched on;
  // arguments: campaign, group key, rule version, checkpoint name.
  using DiagnosticsCapture =
      std::function<void(const WorldTurnSim&, const std::string&, const std::string&, const std::string&)>;
  static void set_diagnostics_capture(DiagnosticsCapture fn);

  static ojson _build_world_payload(const ojson& campaign);
  static std::string _campaign_group_key(const ojson& payload);
  static ojson _saved_player(const ojson& payload);
  static std::string _compute_signature(std::string_view json_text);
  // Empty when the payload's JSON exceeds the read limit (it could never be read back).
  static std::string _encode_world_bytes(const ojson& payload);
  static std::string _decode_world_bytes(std::string_view bytes);

  static bool _atomic_write_bytes(const std::string& target, const std::string& tmp, const std::string& bak,
                                  std::string_view bytes);
  static bool _atomic_write(const SlotPaths& paths, const ojson& record);
  static bool _atomic_write_world(const SlotPaths& paths, const ojson& payload);
  static ojson _read_world_slot(std::string_view slot_id);
  static void _rotate_autosave_if_new_day(const ojson& payload_now);

  // --- index, validation and load ---
  static constexpr std::string_view INDEX_PATH = "quendrel_save_index.json";
  static constexpr std::string_view INDEX_TMP_PATH = "quendrel_save_index.tmp";
  static constexpr std::string_view INDEX_BAK_PATH = "quendrel_save_index.bak";
  static constexpr int INDEX_SCHEMA_VERSION = 2;

  static std::vector<ojson> list_save_slots();
  static std::string get_latest_slot_id();
  static ojson get_world_save_summary(std::string_view slot_id = "");
  static bool has_world_save();
  static bool has_autosave();
  // Fills the campaign in place from a slot (the newest when the id is empty);
  // on any failure the campaign is untouched.
  static bool load_world(WorldTurnSim& sim, std::string_view slot_id = "");

  static ojson _read_world_payload(const std::string& path);
  // Validation of a parsed payload; `why` names the failed check.
  static bool _validate_world_payload(const ojson& payload, std::string& why);
  static bool _is_integer(const ojson& v);
  static ojson _read_save_index();
  static bool _write_save_index(ojson& index);
  static ojson _make_slot_entry(std::string_view slot_id, const ojson& payload, bool has_files,
                                const std::string& stat_sig);
  static std::string _file_stat_sig(const std::string& path);
  static std::string _slot_stat_sig(std::string_view slot_id);
  static void _update_index_for_slot(std::string_view slot_id, const ojson& payload);
  // Forgets which entries this process has checked against their files, as a fresh start does.
  static void _forget_index_checks();

  // --- meta progress ---
  static constexpr std::string_view META_PATH = "quendrel_meta.json";

  static ojson load_meta();
  static bool save_meta(ojson& meta);
  static void reset_meta();
  // Meta writes and resets made by this process, so a merge that raced a local change can tell.
  static uint64_t meta_write_count();
  static ojson add_meta_xp(int64_t delta, std::string_view achievement_id = "");
  static ojson get_all_curated_records();
  static ojson get_curated_record(std::string_view map_id);
  static ojson record_curated_victory(std::string_view map_id, const ojson& score_info);
  static ojson get_arena_offline_record();
  static ojson record_arena_offline_result(bool won, std::string_view faction_id, std::string_view ai_tier = "STANDARD");
  static int _difficulty_rank(std::string_view difficulty);
  static SlotPaths meta_paths();
  static SlotPaths index_paths();
};

}  // namespace qdr
