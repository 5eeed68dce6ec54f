#pragma once
// CampaignDiagnostics: an opt-in local history of campaign snapshots, one report file per
// campaign in the user data directory, never sent anywhere by itself. The player copies the
// newest report from the settings. Static functions only.
//
// While the switch is on, every successful autosave captures "progress" through the save
// service's hook; reading the switch (is_enabled) or setting it connects or removes the hook,
// so the game reads it once at start-up.

#include <cstdint>
#include <string>
#include <string_view>

#include "data/json_util.h"

namespace qdr {

class WorldTurnSim;

class CampaignDiagnostics {
 public:
  static constexpr const char* SETTINGS_PATH = "campaign_diagnostics.cfg";
  static constexpr const char* HISTORY_DIR = "campaign_diagnostics";
  static constexpr const char* SECTION = "campaign";
  static constexpr const char* KEY = "diagnostics_enabled";
  static constexpr int MAX_CAMPAIGNS = 6;
  static constexpr int MAX_SNAPSHOTS = 120;
  static constexpr int RECENT_AIRDROPS = 12;
  // 120 snapshots of an EPIC campaign stay well below this; a larger file is not ours.
  static constexpr int64_t MAX_REPORT_BYTES = 32 * 1024 * 1024;

  static bool is_enabled();
  // False (and nothing changed) when the settings file cannot be written.
  static bool set_enabled(bool enabled);
  static void capture(WorldTurnSim& sim, const std::string& campaign_key, const std::string& rule_version,
                      const std::string& checkpoint = "progress");
  static std::string latest_report_text();

  // --- internals (tools and tests) ---
  enum class CaptureStatus { OFF, NO_PLAYERS, UNCHANGED, WRITTEN, FAILED };
  struct CaptureResult {
    CaptureStatus status = CaptureStatus::OFF;
    std::string report_id;
    int64_t snapshots = 0;  // in the report after the capture
  };
  static CaptureResult _capture(WorldTurnSim& sim, const std::string& campaign_key, const std::string& rule_version,
                                const std::string& checkpoint);
  static ojson _build_snapshot(WorldTurnSim& sim, const std::string& rule_version, const std::string& checkpoint);
  static ojson _seat_record(WorldTurnSim& sim, int64_t seat);
  static ojson _read_report(const std::string& path);
  // The same (with the file's bytes in `text`), without parsing again when the file holds
  // exactly the last report written: a full report is several hundred KiB, and captures run
  // inside the autosave's frame.
  static ojson _read_report_cached(const std::string& path, std::string& text);
  static void _prune(const std::string& dir, const std::string& keep_name);
  // A file name the pruning may remove: 64 lower-case hexadecimal characters and ".json".
  static bool _is_report_name(std::string_view name);
  static std::string _history_dir();
  // Connects the save service's autosave capture while the switch is on.
  static void _sync_save_hook();

  struct LastWritten {
    std::string path;
    std::string text;
    ojson report;
  };
  static LastWritten _last_written;

  static bool _settings_loaded;
  static bool _enabled;
};

}  // namespace qdr
