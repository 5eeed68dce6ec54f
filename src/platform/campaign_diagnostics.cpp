/*
 * Keeps a local history of campaign states, one JSON report per campaign, for as long as the
 * setting is on. The setting installs a hook in SaveService; the hook calls capture(), which loads
 * the campaign's report, adds or replaces a snapshot, writes the file and prunes old reports. The
 * report written last is kept in memory together with its exact text, so that the next capture of
 * the same campaign can skip parsing. latest_report_text() reads the files independently of the
 * setting. The setting, its loaded flag and the cached report are static and shared by all
 * callers.
 */
#include "platform/campaign_diagnostics.h"

#include <algorithm>

#include "data/digest.h"
#include "platform/backend/backend_host.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/key_file.h"
#include "platform/saves/save_service.h"
#include "platform/user_paths.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

// While this is false, _enabled is just a default; is_enabled() reads the file first.
bool CampaignDiagnostics::_settings_loaded = false;
bool CampaignDiagnostics::_enabled = false;

namespace {

// The value as the record holds it, null when the key is missing.
ojson held(const ojson& rec, const char* key) {
  const ojson* v = read_any(rec, key);
  return v ? *v : ojson(nullptr);
}

// The value as held, or `def` when the key is missing.
ojson held_or(const ojson& rec, const char* key, ojson def) {
  const ojson* v = read_any(rec, key);
  return v ? *v : std::move(def);
}

ojson held_pos(const std::optional<Cell>& pos) { return pos ? cell_to_json(*pos) : ojson(nullptr); }

template <class T>
ojson held_opt(const std::optional<T>& v) {
  return v ? ojson(*v) : ojson(nullptr);
}

std::string project_setting(const std::string& key) {
  // Built on first use and then reused by every later lookup.
  static const BackendHost host = default_backend_host();
  return host.project_setting ? host.project_setting(key) : std::string();
}

}  // namespace

std::string CampaignDiagnostics::_history_dir() { return UserPaths::current().file(HISTORY_DIR); }

// Makes the hook match _enabled. With the setting off the hook is removed, so saves don't reach
// this code.
void CampaignDiagnostics::_sync_save_hook() {
  if (!_enabled) {
    SaveService::set_diagnostics_capture(nullptr);
    return;
  }
  SaveService::set_diagnostics_capture(
      [](const WorldTurnSim& sim, const std::string& key, const std::string& rule_version, const std::string& checkpoint) {
        // Asked again at each save, because the hook itself carries no state.
        if (!is_enabled()) return;
        // The town queries may fill in a missing town state of an owned town, as in play;
        // the campaign object itself is never const.
        capture(const_cast<WorldTurnSim&>(sim), key, rule_version, checkpoint);
      });
}

bool CampaignDiagnostics::is_enabled() {
  // The first call also installs the hook, so captures on save begin once this or set_enabled()
  // has run. Later calls don't read the file again.
  if (!_settings_loaded) {
    _enabled = KeyFile::read_bool(UserPaths::current().file(SETTINGS_PATH), SECTION, KEY, false);
    _settings_loaded = true;
    _sync_save_hook();
  }
  return _enabled;
}

bool CampaignDiagnostics::set_enabled(bool enabled) {
  // The file is written first. If that fails, the setting in memory and the hook stay as they
  // were, so the two don't drift apart.
  if (!replace_file_via_temp(UserPaths::current().file(SETTINGS_PATH), KeyFile::bool_text(SECTION, KEY, enabled)))
    return false;
  _settings_loaded = true;
  _enabled = enabled;
  _sync_save_hook();
  return true;
}

// Accepts 64 lowercase hex digits plus ".json", 69 characters in all, which is the name _capture()
// makes from a SHA-256. The length is tested first, so that substr(64) can't go out of range.
bool CampaignDiagnostics::_is_report_name(std::string_view name) {
  if (name.size() != 69 || name.substr(64) != ".json") return false;
  return std::all_of(name.begin(), name.begin() + 64,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Describes one seat. A missing single value becomes null, which keeps it distinct from a real 0
// or false, while missing lists and maps become empty ones. An invalid seat or a player that isn't
// an object still gives a full record.
ojson CampaignDiagnostics::_seat_record(WorldTurnSim& sim, int64_t seat) {
  static const ojson EMPTY = ojson::object();
  const ojson& p = sim.valid_player(seat) && sim.players[static_cast<size_t>(seat)].is_object()
                       ? sim.players[static_cast<size_t>(seat)]
                       : EMPTY;
  ojson s = ojson::object();
  s["seat"] = seat;
  s["faction"] = held(p, "faction_id");
  s["hero"] = held(p, "hero_id");
  s["alive"] = held(p, "alive");
  s["hero_alive"] = held(p, "hero_alive");
  s["hero_pos"] = held(p, "hero_pos");
  s["hero_level"] = held(p, "hero_level");
  s["xp"] = held(p, "hero_xp");
  s["relics"] = held_or(p, "relics", ojson::array());
  s["skills"] = held_or(p, "hero_skills", ojson::object());
  s["laws"] = held_or(p, "enacted_laws", ojson::array());
  ojson wallet = ojson::object();
  wallet["CAP"] = held(p, "cap");
  wallet["PWR"] = held(p, "pwr");
  wallet["STL"] = held(p, "stl");
  wallet["rare"] = held_or(p, "rare", ojson::object());
  s["wallet"] = std::move(wallet);
  // Worked out now from the campaign, whereas the two weekly figures below are copied as the
  // player record holds them.
  s["daily_income"] = sim.get_daily_income(seat).to_json();
  s["weekly_income_recorded"] = held(p, "weekly_op_income");
  s["weekly_expense_recorded"] = held(p, "weekly_op_expense");
  ojson towns = ojson::array();
  for (int64_t hub : sim.get_ordered_town_ids(seat)) {
    const ojson* st = sim.get_town_state(seat, hub);
    // A town without state is still listed with its hub; its levels are null and its garrison
    // value is 0.
    const ojson& state = st ? *st : EMPTY;
    ojson t = ojson::object();
    t["hub"] = hub;
    t["hall"] = held(state, "hall_lv");
    t["dwelling"] = held(state, "dwelling_lv");
    t["fort"] = held(state, "fort_lv");
    t["academy"] = held(state, "academy_lv");
    t["market"] = held(state, "audit_node_built");
    const ojson* garrison = read_arr(state, "town_garrison");
    t["garrison_value"] = garrison ? sim._army_value(*garrison) : 0;
    t["garrison"] = held_or(state, "town_garrison", ojson::array());
    t["stock"] = held_or(state, "recruit_pool", ojson::object());
    towns.push_back(std::move(t));
  }
  s["towns"] = std::move(towns);
  ojson mines = ojson::array();
  ojson gates = ojson::array();
  // One pass serves both lists. Mines are matched by their owner, gates by the zone they belong
  // to, and a gate counts once its guard is cleared, whoever did that.
  for (const auto& e : sim.map_objects) {
    const MapObject& o = e.obj;
    if (o.type == "MINE" && o.owner_id == seat) {
      ojson m = ojson::object();
      m["resource"] = held_opt(o.res_type);
      m["pos"] = held_pos(o.pos);
      mines.push_back(std::move(m));
    }
    if (o.type == "GATE_GUARD" && o.is_cleared() && o.owner_zone == seat) {
      ojson g = ojson::object();
      g["role"] = held_opt(o.gate_role);
      g["pos"] = held_pos(o.pos);
      gates.push_back(std::move(g));
    }
  }
  s["mines"] = std::move(mines);
  s["open_gate_cells_in_zone"] = std::move(gates);
  s["field"] = held_or(p, "hero_army", ojson::array());
  const ojson* army = read_arr(p, "hero_army");
  s["field_value"] = army ? sim._army_value(*army) : 0;
  s["townless_days"] = held(p, "townless_days");
  s["outside_zone_days"] = held(p, "outside_zone_days");
  return s;
}

ojson CampaignDiagnostics::_build_snapshot(WorldTurnSim& sim, const std::string& rule_version,
                                           const std::string& checkpoint) {
  ojson snap = ojson::object();
  snap["day"] = sim.game_day;
  snap["week"] = sim.current_week();
  // The campaign's own state names the moment when it is not an ordinary one.
  if (sim.campaign_result != "ONGOING") {
    // The end of a campaign outranks an unsettled battle, and both outrank the caller's label. As
    // _capture() merges by this label, two captures on one day with a battle pending fall together
    // even if the caller named them differently.
    snap["checkpoint"] = "finished";
  } else if (sim.pending_day_settlement) {
    snap["checkpoint"] = "pending_battle";
  } else {
    snap["checkpoint"] = checkpoint;
  }
  snap["result"] = sim.campaign_result;
  snap["rule_version"] = rule_version;
  snap["app_version"] = project_setting("application/config/version");
  snap["build"] = project_setting("application/config/build_number");
  snap["collapse_stage"] = sim.collapse_phase();
  snap["sanctum_owner"] = sim.sanctum_owner_id;
  snap["next_ring"] = sim.next_collapse_info();
  ojson seats = ojson::array();
  // Every seat is recorded in index order, so a seat's position in the list equals its number.
  for (size_t i = 0; i < sim.players.size(); ++i) seats.push_back(_seat_record(sim, static_cast<int64_t>(i)));
  snap["seats"] = std::move(seats);
  ojson drops = ojson::array();
  const size_t n = sim.airdrops.size();
  // Takes the last RECENT_AIRDROPS entries, oldest of them first. The comparison guards the
  // unsigned subtraction, which would wrap to a huge index when there are fewer drops than that.
  for (size_t i = n > RECENT_AIRDROPS ? n - RECENT_AIRDROPS : 0; i < n; ++i) drops.push_back(sim.airdrops[i]);
  snap["recent_airdrops"] = std::move(drops);
  return snap;
}

// Gives a null value for whatever can't be used, so callers need just test is_object().
ojson CampaignDiagnostics::_read_report(const std::string& path) {
  FileOps& fs = FileOps::current();
  std::string text;
  // Links and folders are never reports; an oversized file counts as unreadable.
  if (!fs.is_regular_file(path) || !fs.read_file(path, text, MAX_REPORT_BYTES)) return ojson();
  bool ok = false;
  ojson report = parse_json(text, ok);
  return ok && report.is_object() ? report : ojson();
}

CampaignDiagnostics::LastWritten CampaignDiagnostics::_last_written;

// Reads a report and leaves the file's text in `text`. The file itself is read each time and
// compared with the remembered text, so a report changed on disk is parsed anew.
ojson CampaignDiagnostics::_read_report_cached(const std::string& path, std::string& text) {
  text.clear();
  // The cache is emptied whatever happens next, and its report is handed to the caller. _capture()
  // fills it again after a successful write or when nothing has changed.
  LastWritten last = std::move(_last_written);
  _last_written = LastWritten{};
  FileOps& fs = FileOps::current();
  if (!fs.is_regular_file(path) || !fs.read_file(path, text, MAX_REPORT_BYTES)) {
    text.clear();
    return ojson();
  }
  // The file still holds exactly the report written last: its parsed form is at hand.
  if (last.path == path && text == last.text) return std::move(last.report);
  bool ok = false;
  ojson report = parse_json(text, ok);
  return ok && report.is_object() ? report : ojson();
}

void CampaignDiagnostics::capture(WorldTurnSim& sim, const std::string& campaign_key, const std::string& rule_version,
                                  const std::string& checkpoint) {
  (void)_capture(sim, campaign_key, rule_version, checkpoint);
}

// Merges the current state into the campaign's report and says how that went. The order matters:
// read the old report, build the snapshot, merge, trim, write, and prune last.
CampaignDiagnostics::CaptureResult CampaignDiagnostics::_capture(WorldTurnSim& sim, const std::string& campaign_key,
                                                                 const std::string& rule_version,
                                                                 const std::string& checkpoint) {
  CaptureResult res;
  // Hashing gives the same campaign the same file each time and a name of fixed length, whatever
  // characters the key holds. The id is returned even when capturing is off.
  res.report_id = sha256_hex(campaign_key);
  if (!is_enabled()) return res;
  if (sim.players.empty()) {
    res.status = CaptureStatus::NO_PLAYERS;
    return res;
  }
  // Set in advance, so the early returns for a folder or write failure need no status of their
  // own.
  res.status = CaptureStatus::FAILED;
  FileOps& fs = FileOps::current();
  const std::string dir = _history_dir();
  if (dir.empty() || !fs.make_dirs(dir)) return res;
  const std::string name = res.report_id + ".json";
  const std::string path = join_path(dir, name);

  std::string file_text;
  ojson report = _read_report_cached(path, file_text);
  // An empty list is usable. Otherwise the last snapshot must have a day and a checkpoint, because
  // the merge below reads last["day"] through a const reference, where a missing key isn't
  // allowed.
  const ojson* snaps = report.is_object() ? read_arr(report, "snapshots") : nullptr;
  bool usable = snaps != nullptr;
  if (usable && !snaps->empty()) {
    const ojson& last = snaps->back();
    usable = last.is_object() && last.contains("day") && last.contains("checkpoint");
  }
  if (!usable) {
    // An unusable report is started afresh under the same name, so its earlier snapshots are gone
    // after the next write.
    report = ojson::object();
    report["schema"] = 1;
    report["report_id"] = res.report_id;
    report["seed"] = sim.world_seed;
    report["map_id"] = sim.curated_map_id;
    report["template"] = sim.map_template;
    report["size"] = sim.map_size_preset;
    report["mode"] = sim.game_mode;
    report["difficulty"] = sim.difficulty;
    report["snapshots"] = ojson::array();
  }
  // This refers into report, so it must not be used once report has been moved into the cache.
  ojson& list = report["snapshots"];
  ojson snap = _build_snapshot(sim, rule_version, checkpoint);
  if (!list.empty()) {
    const ojson& last = list.back();
    const ojson* last_cp = read_any(last, "checkpoint");
    // Snapshots are merged by day and checkpoint, and just with the last one. Two captures at one
    // checkpoint of day 5 leave one entry, the newer; another checkpoint on day 5 adds a second.
    if (to_opt_int(last["day"]) == std::optional<int64_t>(sim.game_day) && last_cp && *last_cp == snap["checkpoint"]) {
      // Identical states cause no write, so updated_at, the file time and the pruning stay
      // untouched.
      if (dump_json(last) == dump_json(snap)) {
        res.status = CaptureStatus::UNCHANGED;
        res.snapshots = static_cast<int64_t>(list.size());
        // Puts back what _read_report_cached() took out; the count above is read before the move
        // empties the report.
        if (!file_text.empty()) _last_written = LastWritten{path, std::move(file_text), std::move(report)};
        return res;
      }
      list.back() = std::move(snap);
    } else {
      list.push_back(std::move(snap));
    }
  } else {
    list.push_back(std::move(snap));
  }
  while (list.size() > static_cast<size_t>(MAX_SNAPSHOTS)) list.erase(list.begin());
  // Counted after the oldest snapshots beyond MAX_SNAPSHOTS have been dropped from the front.
  res.snapshots = static_cast<int64_t>(list.size());
  if (!sim.campaign_id.empty()) report["campaign_id"] = sim.campaign_id;
  // latest_report_text() ranks reports by this field, whereas _prune() goes by the file's
  // modification time.
  report["updated_at"] = Clock::current().unix_time();

  std::string text = dump_json(report);
  if (!replace_file_via_temp(path, text)) {
    // Nothing is remembered after a failed write, so the next capture starts from what is really
    // on disk.
    _last_written = LastWritten{};
    return res;
  }
  _last_written = LastWritten{path, std::move(text), std::move(report)};
  res.status = CaptureStatus::WRITTEN;
  // Done after the write has succeeded, so a failed capture doesn't cost an older report.
  _prune(dir, name);
  return res;
}

// Deletes the oldest reports beyond the limit. The file just written is left out of the count and
// can't be removed, and names that don't look like reports are ignored.
void CampaignDiagnostics::_prune(const std::string& dir, const std::string& keep_name) {
  FileOps& fs = FileOps::current();
  struct Entry {
    std::string path;
    int64_t mtime;
  };
  std::vector<Entry> others;
  for (const std::string& name : fs.list_dir(dir)) {
    if (name == keep_name || !_is_report_name(name)) continue;
    const std::string path = join_path(dir, name);
    if (!fs.is_regular_file(path)) continue;
    auto st = fs.stat(path);
    // A file whose time can't be read counts as 0, which puts it among the first to go.
    others.push_back(Entry{path, st ? st->mtime_sec : 0});
  }
  // Newest first; within one second the name order decides, so pruning repeats.
  std::stable_sort(others.begin(), others.end(), [](const Entry& a, const Entry& b) { return a.mtime > b.mtime; });
  // The >= leaves room for the kept file: with a limit of 3 and 4 others, two are deleted, and the
  // remaining two plus the kept one make 3.
  while (others.size() >= static_cast<size_t>(MAX_CAMPAIGNS)) {
    fs.remove_file(others.back().path);
    others.pop_back();
  }
}

// Returns the most recently updated report as readable text, or an empty string if there is none.
// It doesn't ask is_enabled(), so reports gathered earlier can still be fetched after the setting
// is turned off.
std::string CampaignDiagnostics::latest_report_text() {
  FileOps& fs = FileOps::current();
  const std::string dir = _history_dir();
  if (dir.empty() || !fs.is_dir(dir)) return "";
  ojson best;
  double best_at = 0.0;
  for (const std::string& name : fs.list_dir(dir)) {
    // Looser than _is_report_name(): any name with at least one character before ".json" is tried.
    if (name.size() < 6 || name.substr(name.size() - 5) != ".json") continue;
    ojson report = _read_report(join_path(dir, name));
    // An unreadable report, or one without a time, scores 0 and can't win, because best_at starts
    // at 0 and the test is strict. On a tie the report listed first stays.
    const double at = report.is_object() ? read_real(report, "updated_at", 0.0) : 0.0;
    if (at > best_at) {
      best_at = at;
      best = std::move(report);
    }
  }
  return best.is_object() ? dump_json_pretty(best) : "";
}

}  // namespace qdr
