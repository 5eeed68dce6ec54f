/*
 * Checks how slot ids map to files and what saving, rotating and deleting do to those files. Slots
 * are filled through the public save calls and read back by day, so the day number serves as a
 * label that shows which save ended up where. Backups follow one save behind within a slot, while
 * rotation moves autosaves from slot to slot.
 */
#include <string>

#include <gtest/gtest.h>

#include "data/error_log.h"
#include "save_test_util.h"

namespace qdr {
namespace {

using test::file_exists;
using test::fixture_campaign;
using test::read_bytes;
using test::write_bytes;

// The default campaign id is fixed, so saves differ by day alone unless a test passes another id.
class SaveSlots : public test::SaveDirTest {
 protected:
  static WorldTurnSim campaign(int64_t day, const std::string& id = "0123456789abcdef0123456789abcdef") {
    return test::fixture_sim(day, id);
  }
  static int64_t day_in(const std::string& slot) {
    // The fallback of -1 cannot be mistaken for a day, as these tests use days from 1 upwards.
    return read_int(SaveService::_read_world_slot(slot), "game_day", -1);
  }
};

TEST_F(SaveSlots, IdsAndFileNames) {
  // The order is part of the contract: listings follow it, and it settles which slot is latest
  // when times are equal.
  EXPECT_EQ(SaveService::all_slot_ids(),
            (std::vector<std::string>{"battle_0", "auto_0", "auto_1", "auto_2", "auto_3", "auto_4", "manual_1",
                                      "manual_2", "manual_3", "manual_4", "manual_5"}));
  // Numbers out of range are pulled to the nearest slot (auto_9 to 4, manual_0 to 1, manual_77 to
  // 5). Ids of no known kind share the file of auto_0, so none of their text reaches the path.
  struct Case {
    const char* id;
    const char* stem;
  } cases[] = {{"battle_0", "quendrel_prebattle"}, {"", "quendrel_world_save"},
               {"auto_0", "quendrel_world_save"},  {"auto_2", "quendrel_autosave_2"},
               {"auto_9", "quendrel_autosave_4"},  {"auto_x", "quendrel_autosave_1"},
               {"manual_5", "quendrel_manual_5"},  {"manual_0", "quendrel_manual_1"},
               {"manual_77", "quendrel_manual_5"}, {"../etc/passwd", "quendrel_world_save"},
               {"battle_1", "quendrel_world_save"}};
  for (const auto& c : cases) {
    SlotPaths p = SaveService::slot_paths(c.id);
    EXPECT_EQ(p.path, path(std::string(c.stem) + ".json")) << c.id;
    EXPECT_EQ(p.tmp, path(std::string(c.stem) + ".tmp")) << c.id;
    EXPECT_EQ(p.bak, path(std::string(c.stem) + ".bak")) << c.id;
  }
}

TEST_F(SaveSlots, BackupOnlyFromReadableSave) {
  ErrorLogCapture quiet;
  SlotPaths p = SaveService::slot_paths("manual_1");
  ASSERT_TRUE(SaveService::save_world(campaign(1), "manual_1"));
  // The first save has no predecessor to keep.
  EXPECT_FALSE(file_exists(p.bak));
  ASSERT_TRUE(SaveService::save_world(campaign(2), "manual_1"));
  EXPECT_EQ(read_int(SaveService::_read_world_payload(p.bak), "game_day", 0), 1);
  // a damaged slot file is replaced but never becomes the backup
  write_bytes(p.path, "QDRS1:garbage");
  // Day 2 was destroyed by the garbage, so the backup must stay at day 1; copying the damaged file
  // over it would lose the last readable save.
  ASSERT_TRUE(SaveService::save_world(campaign(3), "manual_1"));
  EXPECT_EQ(read_int(SaveService::_read_world_payload(p.bak), "game_day", 0), 1);
  EXPECT_EQ(day_in("manual_1"), 3);
  // Both the slot and its backup are written through temporary files, and neither may be left
  // behind.
  EXPECT_FALSE(file_exists(p.tmp));
  EXPECT_FALSE(file_exists(p.bak + ".tmp"));
}

TEST_F(SaveSlots, EncounterOnlyInPrebattleSlot) {
  ojson enc = {{"name_key", "UNIT_NEU_T7_LEVIATHAN"}, {"count", 3}};
  // The encounter is passed in, yet a manual slot must drop it.
  ASSERT_TRUE(SaveService::save_world(campaign(1), "manual_3", enc));
  EXPECT_FALSE(SaveService::_read_world_slot("manual_3").contains("battle_encounter"));
  ASSERT_TRUE(SaveService::save_prebattle(campaign(1), enc));
  EXPECT_EQ(SaveService::_read_world_slot("battle_0")["battle_encounter"], enc);
  // Saving without an encounter also removes the earlier one: the payload is built anew, not
  // merged into the old file.
  ASSERT_TRUE(SaveService::save_prebattle(campaign(1)));
  EXPECT_FALSE(SaveService::_read_world_slot("battle_0").contains("battle_encounter"));
}

TEST_F(SaveSlots, RotationOnNewDayOrCampaign) {
  // Fill auto_0..auto_4 with days 5,4,3,2,1 by autosaving day after day.
  for (int d = 1; d <= 5; ++d) ASSERT_TRUE(SaveService::save_autosave(campaign(d)));
  // Reads the files again on each call, so it shows the slots as they are at that moment.
  auto days = [&] {
    std::vector<int64_t> v;
    for (int i = 0; i < 5; ++i) v.push_back(day_in("auto_" + std::to_string(i)));
    return v;
  };
  EXPECT_EQ(days(), (std::vector<int64_t>{5, 4, 3, 2, 1}));
  // same day, same campaign: only auto_0 is replaced
  std::string auto1 = read_bytes(SaveService::slot_paths("auto_1").path);
  ASSERT_TRUE(SaveService::save_autosave(campaign(5)));
  // Equal bytes show that auto_1 was not written at all, where an equal day would not.
  EXPECT_EQ(read_bytes(SaveService::slot_paths("auto_1").path), auto1);
  // next day: everything moves down and day 1 is gone
  ASSERT_TRUE(SaveService::save_autosave(campaign(6)));
  EXPECT_EQ(days(), (std::vector<int64_t>{6, 5, 4, 3, 2}));
  // another campaign on the same day still rotates
  ASSERT_TRUE(SaveService::save_autosave(campaign(6, "ffffffffffffffffffffffffffffffff")));
  EXPECT_EQ(days(), (std::vector<int64_t>{6, 6, 5, 4, 3}));
  // The old campaign's day 6 was moved down, not overwritten by the new campaign's day 6.
  EXPECT_EQ(read_str(SaveService::_read_world_slot("auto_1"), "campaign_id"), "0123456789abcdef0123456789abcdef");
}

TEST_F(SaveSlots, RotationWithAGap) {
  for (int d = 1; d <= 4; ++d) ASSERT_TRUE(SaveService::save_autosave(campaign(d)));  // auto_0..3 = 4,3,2,1
  ASSERT_TRUE(SaveService::delete_slot("auto_2"));
  // Moves start at the highest slot, so each file is passed on before its place is taken. The days
  // go from 4, 3, gap, 1 to 5, 4, 3, 1, 1, with day 1 held twice because nothing came down to
  // replace it.
  ASSERT_TRUE(SaveService::save_autosave(campaign(5)));
  // auto_3 -> auto_4, auto_2 missing leaves auto_3 as it was, auto_1 -> auto_2, auto_0 -> auto_1
  EXPECT_EQ(day_in("auto_4"), 1);
  EXPECT_EQ(day_in("auto_3"), 1);
  EXPECT_EQ(day_in("auto_2"), 3);
  EXPECT_EQ(day_in("auto_1"), 4);
  EXPECT_EQ(day_in("auto_0"), 5);
}

TEST_F(SaveSlots, DeleteSlot) {
  EXPECT_FALSE(SaveService::delete_slot("manual_4"));
  // Position 9 is manual_4: one prebattle slot, five automatic ones and three manual ones come
  // before it.
  auto entry = SaveService::list_save_slots()[9];
  EXPECT_EQ(entry["slot_id"], "manual_4");
  EXPECT_FALSE(entry["exists"].get<bool>());
  ASSERT_TRUE(SaveService::save_world(campaign(1), "manual_4"));
  // Saved twice so that a backup exists and the deletion has two files to remove.
  ASSERT_TRUE(SaveService::save_world(campaign(2), "manual_4"));
  EXPECT_TRUE(SaveService::delete_slot("manual_4"));
  SlotPaths p = SaveService::slot_paths("manual_4");
  EXPECT_FALSE(file_exists(p.path));
  EXPECT_FALSE(file_exists(p.bak));
  EXPECT_FALSE(SaveService::list_save_slots()[9]["exists"].get<bool>());
}

TEST_F(SaveSlots, DiagnosticsCaptureAfterAutosave) {
  std::vector<std::string> seen;
  SaveService::set_diagnostics_capture(
      [&](const WorldTurnSim&, const std::string& group, const std::string& rule, const std::string& checkpoint) {
        seen.push_back(group + "/" + rule + "/" + checkpoint);
      });
  ASSERT_TRUE(SaveService::save_autosave(campaign(1)));
  // The callback refers to the local `seen`, so it is removed before that vector goes away and
  // before another test saves.
  SaveService::set_diagnostics_capture(nullptr);
  // One autosave gives exactly one call, with the campaign id as its group.
  EXPECT_EQ(seen, (std::vector<std::string>{"0123456789abcdef0123456789abcdef/1.0.0/progress"}));
}

}  // namespace
}  // namespace qdr
