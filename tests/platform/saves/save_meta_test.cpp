/*
 * Checks the progress record that outlives single campaigns: experience, achievements, curated
 * victories and offline arena results. Every change loads the record, edits it and writes it
 * whole, with the previous readable version kept as `.bak`. Several tests therefore make two
 * changes first, so that a backup with a known value exists. They then damage the main file and
 * check what is read, what is restored and what is logged.
 */
#include <string>

#include <gtest/gtest.h>

#include "data/error_log.h"
#include "platform/faulty_file_ops.h"
#include "platform/saves/save_io.h"
#include "save_test_util.h"

namespace qdr {
namespace {

using test::file_exists;
using test::read_bytes;
using test::write_bytes;

// Supplies the record's path and a score in which only points, days and difficulty vary. The
// player count of 3 lies below the cap tested in CuratedRecords.
class MetaProgress : public test::SaveDirTest {
 protected:
  std::string meta() const { return path("quendrel_meta.json"); }
  static ojson score(int64_t s, int64_t days, const std::string& diff) {
    return {{"score", s}, {"days_taken", days}, {"difficulty", diff}, {"faction_id", "FRONTIER_SCALE"},
            {"game_mode", "CONQUEST"}, {"player_count", 3}};
  }
};

TEST_F(MetaProgress, DefaultsWithoutFile) {
  // Taken before the load, because a default record is stamped with the current time when it is
  // made.
  int64_t before = save_io::now_unix_ms();
  ojson m = SaveService::load_meta();
  EXPECT_EQ(m["metaXp"], 0);
  EXPECT_EQ(m["unlockedAchievementIds"], ojson::array());
  EXPECT_EQ(m["unlockedCosmeticIds"], ojson::array());
  EXPECT_EQ(m["completedTutorialIds"], ojson::array());
  EXPECT_EQ(m["schemaVersion"], 1);
  EXPECT_GE(m["clientUpdatedAt"].get<int64_t>(), before);
  EXPECT_EQ(m.size(), 6u);
  // Reading the defaults must not create the file.
  EXPECT_FALSE(file_exists(meta()));
}

TEST_F(MetaProgress, ExperienceAndAchievements) {
  SaveService::add_meta_xp(100, "ACH_FIRST_WIN");
  // The repeated achievement still earns its experience, 100 + 30 = 130, but its id is stored
  // once.
  ojson m = SaveService::add_meta_xp(30, "ACH_FIRST_WIN");
  EXPECT_EQ(m["metaXp"], 130);
  EXPECT_EQ(m["unlockedAchievementIds"], ojson::array({"ACH_FIRST_WIN"}));
  int64_t stamp = SaveService::load_meta()["clientUpdatedAt"].get<int64_t>();
  // A negative amount is ignored, not subtracted: the total stays at 130.
  ojson after = SaveService::add_meta_xp(-50);
  EXPECT_EQ(after["metaXp"], 130);
  // Not strictly greater, since both changes may fall within the same millisecond.
  EXPECT_GE(SaveService::load_meta()["clientUpdatedAt"].get<int64_t>(), stamp);
  EXPECT_TRUE(file_exists(meta() + ".bak"));
  // keys brought by the backend stay
  ojson merged = SaveService::load_meta();
  merged["serverOnly"] = "kept";
  ASSERT_TRUE(SaveService::save_meta(merged));
  EXPECT_EQ(SaveService::add_meta_xp(1)["serverOnly"], "kept");
}

TEST_F(MetaProgress, CuratedRecords) {
  // first clear below the floors
  ojson r = SaveService::record_curated_victory("CUR_A", score(50, 1, "HARD"));
  // The values are raised to the floors: 50 points become 100 and 1 day becomes 2.
  EXPECT_TRUE(r["updated_best"].get<bool>());
  EXPECT_TRUE(r["is_first_clear"].get<bool>());
  EXPECT_EQ(r["record"]["best_score"], 100);
  EXPECT_EQ(r["record"]["best_days"], 2);
  EXPECT_EQ(r["record"]["clears"], 1);
  // same score, more days: not better
  r = SaveService::record_curated_victory("CUR_A", score(100, 5, "HARD"));
  // On equal scores fewer days win, and 5 is worse than the stored 2. The clear is still counted.
  EXPECT_FALSE(r["updated_best"].get<bool>());
  EXPECT_FALSE(r["is_first_clear"].get<bool>());
  EXPECT_EQ(r["record"]["clears"], 2);
  EXPECT_EQ(r["record"]["best_days"], 2);
  // harder but lower: best difficulty rises, score difficulty stays
  SaveService::record_curated_victory("CUR_A", score(9000, 9, "HARD"));
  r = SaveService::record_curated_victory("CUR_A", score(500, 9, "SINGULARITY"));
  // The two difficulties are tracked apart: the hardest one ever cleared, and the one at which the
  // best score of 9000 was reached.
  EXPECT_EQ(r["record"]["best_difficulty"], "SINGULARITY");
  EXPECT_EQ(r["record"]["score_difficulty"], "HARD");
  EXPECT_EQ(r["record"]["best_score"], 9000);
  // unknown difficulty and too many players
  ojson s = score(200, 4, "IMPOSSIBLE");
  s["player_count"] = 8;
  r = SaveService::record_curated_victory("CUR_B", s);
  // An unknown difficulty falls back to NORMAL, and 8 players are cut to 5.
  EXPECT_EQ(r["record"]["best_difficulty"], "NORMAL");
  EXPECT_EQ(r["record"]["player_count"], 5);
  EXPECT_EQ(SaveService::get_curated_record("CUR_B"), r["record"]);
  EXPECT_EQ(SaveService::get_all_curated_records().size(), 2u);
  EXPECT_TRUE(SaveService::get_curated_record("").empty());
  EXPECT_TRUE(SaveService::get_curated_record("NOPE").empty());
  // an empty id writes nothing
  std::string before = read_bytes(meta());
  r = SaveService::record_curated_victory("", score(900, 3, "HARD"));
  EXPECT_FALSE(r["updated_best"].get<bool>());
  // Comparing bytes also catches a rewrite that changes nothing but the time stamp.
  EXPECT_EQ(read_bytes(meta()), before);
}

TEST_F(MetaProgress, ArenaOfflineRecord) {
  EXPECT_EQ(SaveService::get_arena_offline_record(),
            (ojson{{"played", 0}, {"wins", 0}, {"streak", 0}, {"best_streak", 0}}));
  for (int i = 0; i < 3; ++i) SaveService::record_arena_offline_result(true, "FRONTIER_SCALE");
  // The loss resets the running streak but leaves the best one at 3. The record returned here also
  // names the last faction and tier, while the getter below gives just the four counters.
  ojson rec = SaveService::record_arena_offline_result(false, "OPEN_DIFFUSION", "ELITE");
  EXPECT_EQ(rec["last_faction"], "OPEN_DIFFUSION");
  EXPECT_EQ(rec["last_ai_tier"], "ELITE");
  EXPECT_EQ(SaveService::get_arena_offline_record(),
            (ojson{{"played", 4}, {"wins", 3}, {"streak", 0}, {"best_streak", 3}}));
}

TEST_F(MetaProgress, DamagedFileNeverWipesProgress) {
  ErrorLogCapture log;
  SaveService::add_meta_xp(500, "ACH_A");
  SaveService::add_meta_xp(100);  // the 500 version is now the backup
  write_bytes(meta(), "{\"metaXp\": 6");  // cut mid-write by some other tool
  // The main file stood at 600, so falling back loses the last change but keeps everything before
  // it.
  EXPECT_EQ(SaveService::load_meta()["metaXp"], 500);
  EXPECT_TRUE(log.contains("unreadable"));
  // the next change starts from the backup and the damaged file never replaces it
  EXPECT_EQ(SaveService::add_meta_xp(10)["metaXp"], 510);
  bool ok = false;
  EXPECT_EQ(parse_json(read_bytes(meta() + ".bak"), ok)["metaXp"], 500);
  // both damaged: empty record, as before
  write_bytes(meta(), "x");
  write_bytes(meta() + ".bak", "y");
  // Two damaged files give an empty object, unlike a missing file, which gives the full set of
  // defaults.
  EXPECT_TRUE(SaveService::load_meta().empty());
}

TEST_F(MetaProgress, ATruncatedFileIsRewrittenOnceFromItsBackup) {
  SaveService::add_meta_xp(500, "ACH_A");
  SaveService::add_meta_xp(100);  // the 500 version is now the backup
  const std::string backup = read_bytes(meta() + ".bak");
  write_bytes(meta(), "{\"metaXp\": 6");
  ErrorLogCapture log;
  // Taken after the setup, so only writes caused by the reads below could raise it.
  const uint64_t writes = SaveService::meta_write_count();
  // A run of the game reads the record from several places.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(SaveService::load_meta()["metaXp"], 500);
    EXPECT_EQ(SaveService::get_arena_offline_record()["played"], 0);
  }
  // Restoring copies the backup byte for byte, so even the time stamp inside is unchanged.
  EXPECT_EQ(read_bytes(meta()), backup);
  EXPECT_EQ(read_bytes(meta() + ".bak"), backup);
  EXPECT_FALSE(file_exists(meta() + ".tmp"));
  EXPECT_EQ(SaveService::meta_write_count(), writes);  // a restore, not a change of the record
  size_t restored = 0;
  for (const std::string& m : log.messages()) restored += m.find("restored from its backup") != std::string::npos;
  EXPECT_EQ(restored, 1u);
  // Seven rounds of reads leave two messages in all: once the first read has repaired the file,
  // the others find nothing wrong.
  EXPECT_EQ(log.messages().size(), 2u);  // the damaged file, then the restore
}

TEST_F(MetaProgress, ABackupThatCannotBeWrittenBackIsStillRead) {
  SaveService::add_meta_xp(40);
  SaveService::add_meta_xp(2);
  write_bytes(meta(), "{");
  FaultyFileOps faulty;
  // The fault hits the temporary file, which is written before the real one is replaced. The
  // damaged file therefore stays as it was, and the read still has to return the backup's 40.
  faulty.fail(FileOp::WRITE, "quendrel_meta.json.tmp", -1);
  ScopedSeam<FileOps> use(faulty);
  ErrorLogCapture log;
  EXPECT_EQ(SaveService::load_meta()["metaXp"], 40);
  EXPECT_EQ(read_bytes(meta()), "{");
  EXPECT_TRUE(log.contains("could not be rewritten"));
}

TEST_F(MetaProgress, Reset) {
  SaveService::add_meta_xp(5);
  // The second change creates the backup and the next line leaves a temporary file, so the checks
  // below show that all three files are removed, not that they never existed.
  SaveService::add_meta_xp(5);
  write_bytes(meta() + ".tmp", "{}");
  SaveService::reset_meta();
  EXPECT_FALSE(file_exists(meta()));
  EXPECT_FALSE(file_exists(meta() + ".tmp"));
  EXPECT_FALSE(file_exists(meta() + ".bak"));
  EXPECT_EQ(SaveService::load_meta()["metaXp"], 0);
}

}  // namespace
}  // namespace qdr
