// Meta progress: experience, achievements, curated map records and the
// offline arena record, in one plain JSON file.

#include <algorithm>
#include <atomic>

#include "data/error_log.h"
#include "platform/saves/save_io.h"
#include "platform/saves/save_service.h"

namespace qdr {

namespace {

// Reads one meta candidate: a JSON object, or nullopt when it is not one.
std::optional<ojson> read_meta_file(const std::string& path, save_io::ReadStatus& status) {
  std::string text;
  status = save_io::read_file(path, text);
  if (status != save_io::ReadStatus::OK) return std::nullopt;
  bool ok = false;
  ojson v = parse_json(text, ok);
  // Valid JSON that is an array or a number is refused too, as callers look up keys in the result.
  if (!ok || !v.is_object()) return std::nullopt;
  return v;
}

int64_t now_unix_sec() { return save_io::now_unix_whole_seconds(); }

// Atomic, so it can be read on one thread while another saves. The restore in `load_meta` goes
// straight to `_atomic_write` and is not counted.
std::atomic<uint64_t> g_meta_writes{0};

}  // namespace

SlotPaths SaveService::meta_paths() {
  std::string path = save_io::user_file(META_PATH);
  return SlotPaths{path, path + ".tmp", path + ".bak"};
}

// An unknown or empty name ranks 0, below the known ones; `record_curated_victory` relies on this
// both to refuse odd names and to let a first clear set the best difficulty.
int SaveService::_difficulty_rank(std::string_view d) {
  if (d == "CASUAL") return 1;
  if (d == "NORMAL") return 2;
  if (d == "HARD") return 3;
  if (d == "SINGULARITY") return 4;
  return 0;
}

ojson SaveService::load_meta() {
  SlotPaths paths = meta_paths();
  if (!save_io::exists(paths.path)) {
    // Nothing is written here: these defaults reach the disk only when a caller saves them.
    ojson m = ojson::object();
    m["metaXp"] = 0;
    m["unlockedAchievementIds"] = ojson::array();
    m["unlockedCosmeticIds"] = ojson::array();
    m["completedTutorialIds"] = ojson::array();
    m["schemaVersion"] = 1;
    m["clientUpdatedAt"] = save_io::now_unix_ms();
    return m;
  }
  save_io::ReadStatus status;
  if (auto m = read_meta_file(paths.path, status)) return *m;
  // A damaged file must not wipe progress: the last good version is the backup.
  log_error("Meta progress file unreadable: " + paths.path);
  save_io::ReadStatus bak_status;
  if (auto m = read_meta_file(paths.bak, bak_status)) {
    // Put the backup back in place, so later reads find a good file and this is said once.
    // The damaged file is no JSON object, so the write keeps the backup as it is; the stamp
    // stays the backup's own, as nothing changed.
    if (_atomic_write(paths, *m))
      log_error("Meta progress restored from its backup and rewritten");
    else
      log_error("Meta progress read from its backup; the file could not be rewritten");
    return *m;
  }
  // Neither file could be read. The result is empty, unlike the defaults for a missing file, so
  // callers must supply a fallback for each key they read.
  return ojson::object();
}

uint64_t SaveService::meta_write_count() { return g_meta_writes.load(); }

// Stamps the caller's own object, so `add_meta_xp` returns the time that was saved. The count goes
// up before the write and stays up if the write fails.
bool SaveService::save_meta(ojson& meta) {
  g_meta_writes.fetch_add(1);
  if (!meta.is_object()) meta = ojson::object();
  meta["clientUpdatedAt"] = save_io::now_unix_ms();
  return _atomic_write(meta_paths(), meta);
}

void SaveService::reset_meta() {
  g_meta_writes.fetch_add(1);
  SlotPaths paths = meta_paths();
  for (const std::string* p : {&paths.path, &paths.tmp, &paths.bak})
    if (save_io::exists(*p)) save_io::remove_file(*p);
}

ojson SaveService::add_meta_xp(int64_t delta, std::string_view achievement_id) {
  ojson meta = load_meta();
  int64_t xp = read_int(meta, "metaXp", 0);
  int64_t add = std::max<int64_t>(0, delta);
  // Compared before adding, because signed overflow is undefined: with `xp` at INT64_MAX - 5 and
  // `add` at 10 the result stops at INT64_MAX. A negative delta has already become 0, so
  // experience never drops here.
  meta["metaXp"] = xp > INT64_MAX - add ? INT64_MAX : xp + add;
  if (!achievement_id.empty()) {
    if (!read_arr(meta, "unlockedAchievementIds")) meta["unlockedAchievementIds"] = ojson::array();
    ojson& ids = meta["unlockedAchievementIds"];
    bool present = false;
    for (const auto& v : ids)
      if (v.is_string() && v.get<std::string>() == achievement_id) present = true;
    // An id already in the list is not added twice, but the experience counts either way.
    if (!present) ids.push_back(std::string(achievement_id));
  }
  save_meta(meta);
  return meta;
}

ojson SaveService::get_all_curated_records() {
  ojson meta = load_meta();
  const ojson* recs = read_obj(meta, "curatedRecords");
  return recs ? *recs : ojson::object();
}

ojson SaveService::get_curated_record(std::string_view map_id) {
  if (map_id.empty()) return ojson::object();
  // Held in a local because `rec` points into it until the record is copied out.
  ojson recs = get_all_curated_records();
  const ojson* rec = read_obj(recs, map_id);
  return rec ? *rec : ojson::object();
}

ojson SaveService::record_curated_victory(std::string_view map_id, const ojson& score_info) {
  ojson result = ojson::object();
  if (map_id.empty()) {
    result["record"] = ojson::object();
    result["updated_best"] = false;
    result["is_first_clear"] = false;
    return result;
  }
  ojson meta = load_meta();
  std::string id(map_id);
  ojson previous = ojson::object();
  if (const ojson* recs = read_obj(meta, "curatedRecords"))
    if (const ojson* rec = read_obj(*recs, id)) previous = *rec;
  // A stored record that is empty counts as no record.
  bool first_clear = previous.empty();

  // Out-of-range values are pulled in, not refused: a score of 30000 is kept as 25000, a win in 1
  // day as 2 days, and 8 players as 5.
  int64_t score = std::clamp<int64_t>(read_int(score_info, "score", 100), 100, 25000);
  int64_t days = std::max<int64_t>(2, read_int(score_info, "days_taken", 2));
  std::string difficulty = read_str(score_info, "difficulty", "NORMAL");
  if (_difficulty_rank(difficulty) == 0) difficulty = "NORMAL";
  std::string faction = read_str(score_info, "faction_id", "");
  std::string mode = read_str(score_info, "game_mode", "BLACK_BOX");
  int64_t players = std::clamp<int64_t>(read_int(score_info, "player_count", 5), 2, 5);

  int64_t old_score = read_int(previous, "best_score", 0);
  int64_t old_days = read_int(previous, "best_days", 9999);
  std::string old_best = read_str(previous, "best_difficulty", "");
  // A higher score wins, and fewer days break a tie. Against a best of 5000 in 12 days, 5000 in 10
  // is better, 5000 in 12 is not, and 5200 in 30 is.
  bool better = first_clear || score > old_score || (score == old_score && days < old_days);

  // Starts from the old record, so a weaker run raises `clears` and leaves the best run's fields
  // alone.
  ojson rec = previous;
  int64_t clears = read_int(previous, "clears", 0);
  rec["clears"] = clears == INT64_MAX ? clears : clears + 1;
  // Judged apart from the score. After 5000 on NORMAL, 3000 on HARD makes `best_difficulty` HARD
  // while `score_difficulty` stays NORMAL, the level of the best score.
  if (_difficulty_rank(difficulty) >= _difficulty_rank(old_best)) rec["best_difficulty"] = difficulty;
  if (better) {
    rec["best_score"] = score;
    rec["best_days"] = days;
    rec["score_difficulty"] = difficulty;
    rec["faction_id"] = faction;
    rec["game_mode"] = mode;
    rec["player_count"] = players;
    rec["updated_at"] = now_unix_sec();
  }
  if (!read_obj(meta, "curatedRecords")) meta["curatedRecords"] = ojson::object();
  meta["curatedRecords"][id] = rec;
  save_meta(meta);
  result["record"] = rec;
  result["updated_best"] = better;
  result["is_first_clear"] = first_clear;
  return result;
}

ojson SaveService::get_arena_offline_record() {
  ojson meta = load_meta();
  const ojson* rec = read_obj(meta, "arenaOfflineRecord");
  ojson out = ojson::object();
  // Passes on the four counters alone, as zeros when there is no record; the last faction, tier
  // and time stay behind.
  for (const char* key : {"played", "wins", "streak", "best_streak"}) out[key] = rec ? read_int(*rec, key, 0) : 0;
  return out;
}

ojson SaveService::record_arena_offline_result(bool won, std::string_view faction_id, std::string_view ai_tier) {
  ojson meta = load_meta();
  ojson counts = ojson::object();
  const ojson* old = read_obj(meta, "arenaOfflineRecord");
  // Copied out before `meta` changes, since `old` points into it.
  int64_t played = old ? read_int(*old, "played", 0) : 0;
  int64_t wins = old ? read_int(*old, "wins", 0) : 0;
  int64_t streak = old ? read_int(*old, "streak", 0) : 0;
  int64_t best = old ? read_int(*old, "best_streak", 0) : 0;
  auto inc = [](int64_t v) { return v == INT64_MAX ? v : v + 1; };
  played = inc(played);
  if (won) {
    wins = inc(wins);
    streak = inc(streak);
    // With streak and best both at 2, a win makes both 3; a loss after that sets the streak to 0
    // and leaves the best at 3.
    best = std::max(best, streak);
  } else {
    streak = 0;
  }
  // Built afresh, so keys of the old record that are not set here are dropped.
  ojson rec = ojson::object();
  rec["played"] = played;
  rec["wins"] = wins;
  rec["streak"] = streak;
  rec["best_streak"] = best;
  rec["last_faction"] = std::string(faction_id);
  rec["last_ai_tier"] = std::string(ai_tier);
  rec["updated_at"] = now_unix_sec();
  meta["arenaOfflineRecord"] = rec;
  save_meta(meta);
  return rec;
}

}  // namespace qdr
