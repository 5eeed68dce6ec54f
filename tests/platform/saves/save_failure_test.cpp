// Injected file failures: a failed write leaves the slot, its backup and its
// index entry exactly as they were and reports false.

#include <string>

#include <gtest/gtest.h>

#include "data/error_log.h"
#include "platform/faulty_file_ops.h"
#include "save_test_util.h"

namespace qdr {
namespace {

using test::fixture_campaign;
using test::read_bytes;

class SaveFailures : public test::SaveDirTest {
 protected:
  // The day is the marker that tells saves apart: the tests read it back to see which write a slot
  // holds.
  static WorldTurnSim campaign(int64_t day) { return test::fixture_sim(day); }
};

// Puts day 1 in the backup and day 2 in the slot, then tries to save day 3 once per failing step.
// The seam is closed before the checks, so they read through the ordinary file operations.
TEST_F(SaveFailures, FailedWriteKeepsSlotBackupAndIndex) {
  struct Case {
    const char* name;
    FileOp op;
    // The copy case names the .json file because the slot file is what gets copied. The backup's
    // quendrel_manual_1.bak.tmp does not contain quendrel_manual_1.tmp, so the rename case hits
    // only the new save.
    const char* path_part;
  } cases[] = {{"open", FileOp::OPEN, "quendrel_manual_1.tmp"},
               {"full disk", FileOp::WRITE, "quendrel_manual_1.tmp"},
               {"sync", FileOp::SYNC, "quendrel_manual_1.tmp"},
               {"backup copy", FileOp::COPY, "quendrel_manual_1.json"},
               {"rename", FileOp::RENAME, "quendrel_manual_1.tmp"}};
  ErrorLogCapture log;
  ASSERT_TRUE(SaveService::save_world(campaign(1), "manual_1"));
  ASSERT_TRUE(SaveService::save_world(campaign(2), "manual_1"));
  SlotPaths p = SaveService::slot_paths("manual_1");
  const std::string file = read_bytes(p.path);
  const std::string bak = read_bytes(p.bak);
  const ojson entry = SaveService::list_save_slots()[6];
  const std::string index = read_bytes(path("quendrel_save_index.json"));
  for (const auto& c : cases) {
    FaultyFileOps faulty;
    faulty.fail(c.op, c.path_part);
    {
      ScopedSeam<FileOps> use(faulty);
      EXPECT_FALSE(SaveService::save_world(campaign(3), "manual_1")) << c.name;
    }
    // A count of 1 shows that the false above came with the injected fault being reached.
    EXPECT_EQ(faulty.failures(), 1) << c.name;
    EXPECT_EQ(read_bytes(p.path), file) << c.name;
    EXPECT_EQ(read_bytes(p.bak), bak) << c.name;
    EXPECT_EQ(read_bytes(path("quendrel_save_index.json")), index) << c.name;
    EXPECT_EQ(SaveService::list_save_slots()[6], entry) << c.name;
  }
  EXPECT_TRUE(log.contains("Save write failed"));
  // and the next write goes through
  ASSERT_TRUE(SaveService::save_world(campaign(3), "manual_1"));
  EXPECT_EQ(SaveService::list_save_slots()[6]["game_day"], 3);
}

TEST_F(SaveFailures, BackupRenameFailureKeepsTheOlderBackup) {
  ErrorLogCapture log;
  ASSERT_TRUE(SaveService::save_world(campaign(1), "manual_1"));
  ASSERT_TRUE(SaveService::save_world(campaign(2), "manual_1"));
  SlotPaths p = SaveService::slot_paths("manual_1");
  const std::string bak = read_bytes(p.bak);
  FaultyFileOps faulty;
  // This rename puts the finished backup in place. When it fails the save still counts: the backup
  // keeps day 1 while the slot goes to day 3, so day 2 is in neither.
  faulty.fail(FileOp::RENAME, "quendrel_manual_1.bak.tmp");
  {
    ScopedSeam<FileOps> use(faulty);
    EXPECT_TRUE(SaveService::save_world(campaign(3), "manual_1"));  // the save itself is in place
  }
  EXPECT_EQ(read_bytes(p.bak), bak);
  EXPECT_EQ(SaveService::list_save_slots()[6]["game_day"], 3);
  EXPECT_TRUE(log.contains("backup not refreshed"));
}

TEST_F(SaveFailures, FailedIndexWriteIsSilentAndHealsOnListing) {
  ErrorLogCapture quiet;
  FaultyFileOps faulty;
  faulty.fail(FileOp::RENAME, "quendrel_save_index.tmp", -1);
  {
    ScopedSeam<FileOps> use(faulty);
    EXPECT_TRUE(SaveService::save_world(campaign(4), "manual_2"));
  }
  // Entry 7 is manual_2. Its day 4 is listed although the index write failed, so the listing does
  // not depend on the index alone.
  EXPECT_EQ(SaveService::list_save_slots()[7]["game_day"], 4);
}

TEST_F(SaveFailures, AutosaveReportsOnlyTheNewestSlot) {
  ErrorLogCapture quiet;
  ASSERT_TRUE(SaveService::save_autosave(campaign(1)));
  FaultyFileOps faulty;
  faulty.fail(FileOp::RENAME, "quendrel_autosave_1.tmp");  // the rotation copy fails
  {
    ScopedSeam<FileOps> use(faulty);
    EXPECT_TRUE(SaveService::save_autosave(campaign(2)));
  }
  EXPECT_TRUE(SaveService::_read_world_slot("auto_1").empty());
  EXPECT_EQ(read_int(SaveService::_read_world_slot("auto_0"), "game_day", 0), 2);
  // Dropping the rename fault leaves the open fault on the newest slot's file as the one cause of
  // the false below.
  faulty.clear_faults();
  faulty.fail(FileOp::OPEN, "quendrel_world_save.tmp");
  {
    ScopedSeam<FileOps> use(faulty);
    EXPECT_FALSE(SaveService::save_autosave(campaign(2)));
  }
}

TEST_F(SaveFailures, FailedMetaWriteKeepsFile) {
  ErrorLogCapture quiet;
  SaveService::add_meta_xp(40);
  const std::string before = read_bytes(path("quendrel_meta.json"));
  FaultyFileOps faulty;
  faulty.fail(FileOp::WRITE, "quendrel_meta.json.tmp");
  {
    ScopedSeam<FileOps> use(faulty);
    EXPECT_EQ(SaveService::add_meta_xp(10)["metaXp"], 50);  // returned as if saved
  }
  EXPECT_EQ(read_bytes(path("quendrel_meta.json")), before);
  // A fresh load reads the file, so the total is 40 again; the 10 added above was only in the
  // returned object.
  EXPECT_EQ(SaveService::load_meta()["metaXp"], 40);
}

}  // namespace
}  // namespace qdr
