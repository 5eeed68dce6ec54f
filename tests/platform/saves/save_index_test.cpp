/*
 * Checks which campaign payloads count as readable and how the slot index keeps in step with the
 * files it describes. The validation cases edit a payload in memory and touch no files. The other
 * tests save through SaveService into a private directory, then change slot files, backups,
 * timestamps or the index behind its back. They compare what the listing, the summary and the load
 * report next. A listing is not a passive read: it can decode slot files and write corrected
 * entries back, so the order of listing and tampering matters in each test.
 */
#include <string>

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "data/error_log.h"
#include "save_test_util.h"

namespace qdr {
namespace {

using test::fixture_campaign;
using test::read_bytes;
using test::write_bytes;

// A payload shaped like a save on disk, then changed by `edit`.
ojson payload_with(const std::function<void(ojson&)>& edit) {
  // Built anew on each call, so an edit made for one case cannot leak into the next.
  ojson p = SaveService::_build_world_payload(fixture_campaign());
  edit(p);
  return p;
}

TEST(SaveValidation, Cases) {
  // 396 is 22 x 18, the size that LoadConversions expects from a file of the old format, so this
  // count alone is enough to recover the dimensions. 616 is the count that must be refused when
  // the size is absent.
  ojson tiles396 = ojson::array();
  for (int i = 0; i < 396; ++i) tiles396.push_back(0);
  ojson tiles616 = ojson::array();
  for (int i = 0; i < 616; ++i) tiles616.push_back(0);
  // Besides dropping the size, this clears or moves whatever depends on it: biomes must match the
  // tiles or be empty, and objects and heroes must lie on the map. The tile count is then the only
  // thing left to decide the result.
  auto no_dims = [](ojson& p, const ojson& tiles) {
    p.erase("map_width");
    p.erase("map_height");
    p["map_tiles"] = tiles;
    p["map_biomes"] = ojson::array();
    p["map_objects"] = ojson::object();
    p["players"][0]["hero_pos"] = {1, 1};
    p["players"][1]["hero_pos"] = {1, 1};
  };
  // Each row makes one change to a valid payload, so a wrong verdict points at one rule. Reals
  // with a whole value pass as integers (5.0 yes, 5.5 no). Coordinates run from 0 to width - 1, so
  // x = 4 is off a map 4 wide. In "huge dimensions" both sides are 2^32; their product is 2^64,
  // which wraps to 0 in unsigned 64-bit arithmetic, so a bare width times height comparison could
  // not be relied on.
  struct Case {
    const char* name;
    std::function<void(ojson&)> edit;
    bool readable;
  } cases[] = {
      {"as written", [](ojson&) {}, true},
      {"396 tiles without size", [&](ojson& p) { no_dims(p, tiles396); }, true},
      {"616 tiles without size", [&](ojson& p) { no_dims(p, tiles616); }, false},
      {"schema 2 without fog", [](ojson& p) { p.erase("fog_revealed"); }, false},
      {"schema 1 without fog", [](ojson& p) { p.erase("fog_revealed"); p["schema_version"] = 1; }, true},
      {"schema 3", [](ojson& p) { p["schema_version"] = 3; }, false},
      {"player id off", [](ojson& p) { p["players"][0]["id"] = 1; }, false},
      {"army stack without count", [](ojson& p) { p["players"][0]["hero_army"][0].erase("count"); }, false},
      {"tile 3", [](ojson& p) { p["map_tiles"][4] = 3; }, false},
      {"object at x = width", [](ojson& p) { p["map_objects"]["0,0"]["pos"] = {4, 0}; }, false},
      {"game_day 5.0", [](ojson& p) { p["game_day"] = 5.0; }, true},
      {"game_day 5.5", [](ojson& p) { p["game_day"] = 5.5; }, false},
      {"width 4.0", [](ojson& p) { p["map_width"] = 4.0; }, true},
      {"hero_pos [0.5, 0]", [](ojson& p) { p["players"][0]["hero_pos"] = {0.5, 0}; }, false},
      {"hero_pos huge", [](ojson& p) { p["players"][0]["hero_pos"] = {1e300, 0}; }, false},
      {"hero_pos three", [](ojson& p) { p["players"][0]["hero_pos"] = {0, 0, 0}; }, false},
      {"biomes short", [](ojson& p) { p["map_biomes"].erase(0); }, false},
      {"biomes empty", [](ojson& p) { p["map_biomes"] = ojson::array(); }, true},
      {"biome real", [](ojson& p) { p["map_biomes"][0] = 1.5; }, false},
      {"hubs object", [](ojson& p) { p["hubs"] = ojson::object(); }, false},
      {"no players", [](ojson& p) { p["players"] = ojson::array(); }, false},
      {"empty faction", [](ojson& p) { p["players"][1]["faction_id"] = ""; }, false},
      {"town_ids missing", [](ojson& p) { p["players"][1].erase("town_ids"); }, false},
      {"huge dimensions", [](ojson& p) { p["map_width"] = 4294967296.0; p["map_height"] = 4294967296.0; }, false},
      {"negative height", [](ojson& p) { p["map_height"] = -3; }, false},
      {"width as text", [](ojson& p) { p["map_width"] = "4"; }, false},
      {"map object not a record", [](ojson& p) { p["map_objects"]["1,1"] = 7; }, false},
      {"player not a record", [](ojson& p) { p["players"][1] = "x"; }, false},
      {"army stack a number", [](ojson& p) { p["players"][0]["hero_army"][0] = 3; }, false},
      {"tiles not an array", [](ojson& p) { p["map_tiles"] = ojson::object(); }, false},
  };
  for (const auto& c : cases) {
    std::string why;
    // The message is streamed only after the call has returned, so `why` already holds the reason
    // given for this case.
    EXPECT_EQ(SaveService::_validate_world_payload(payload_with(c.edit), why), c.readable) << c.name << ": " << why;
  }
}

// Gives each test an empty save directory plus two shortcuts. `campaign` varies only the day and
// keeps the fixture's campaign id. `entry` runs a complete listing each time, so calling it also
// triggers the index check and any repair.
class SaveIndex : public test::SaveDirTest {
 protected:
  static WorldTurnSim campaign(int64_t day) { return test::fixture_sim(day); }
  static ojson entry(const std::string& id) {
    for (const auto& e : SaveService::list_save_slots())
      if (e["slot_id"] == id) return e;
    // An id that is not listed gives null, so value comparisons on it fail and get<bool>() throws,
    // which the test reports as a failure.
    return {};
  }
};

// With no files at all the listing still has one entry per slot: 1 prebattle, 5 automatic and 5
// manual.
TEST_F(SaveIndex, EmptyDirectory) {
  auto listed = SaveService::list_save_slots();
  ASSERT_EQ(listed.size(), 11u);
  // Entries come in the order of all_slot_ids(), which other tests rely on when they pick an entry
  // by position.
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i]["slot_id"], SaveService::all_slot_ids()[i]);
    EXPECT_FALSE(listed[i]["exists"].get<bool>());
    EXPECT_FALSE(listed[i]["corrupted"].get<bool>());
    EXPECT_EQ(listed[i]["stat_sig"], "0:0|0:0");
  }
  // Automatic slots count from 0 and manual ones from 1. Position 3 is therefore auto_2 with index
  // 2, and position 10 is manual_5 with index 5.
  EXPECT_EQ(listed[0]["kind"], "PREBATTLE");
  EXPECT_EQ(listed[3]["kind"], "AUTO");
  EXPECT_EQ(listed[3]["index"], 2);
  EXPECT_EQ(listed[10]["kind"], "MANUAL");
  EXPECT_EQ(listed[10]["index"], 5);
  bool ok = false;
  // The listing above created this index file, although there was nothing to index.
  ojson index = parse_json(read_bytes(path("quendrel_save_index.json")), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(index["schema_version"], 2);
  EXPECT_EQ(index["slots"].size(), 11u);
  // Having no save is a normal state: the id and the summary come back empty.
  EXPECT_EQ(SaveService::get_latest_slot_id(), "");
  EXPECT_TRUE(SaveService::get_world_save_summary().empty());
  EXPECT_FALSE(SaveService::has_world_save());
}

TEST_F(SaveIndex, EntryFields) {
  ojson enc = {{"name_key", "UNIT_X"}, {"count", 7}};
  ASSERT_TRUE(SaveService::save_prebattle(campaign(4), enc));
  ojson e = entry("battle_0");
  EXPECT_TRUE(e["exists"].get<bool>());
  EXPECT_EQ(e["game_day"], 4);
  EXPECT_EQ(e["faction_id"], "FRONTIER_SCALE");
  EXPECT_EQ(e["campaign_group"], "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(e["hero_level"], 2);
  EXPECT_EQ(e["town_count"], 1);
  EXPECT_EQ(e["cap"], 4200);
  EXPECT_EQ(e["battle_encounter"], enc);
  EXPECT_EQ(e["player_count"], 2);
  EXPECT_EQ(e["difficulty"], "HARD");
  EXPECT_EQ(e["map_template"], "RICH_CORE");
  // The entry keeps the signature of the files it was built from; a later listing compares it with
  // a fresh one to notice a change.
  EXPECT_EQ(e["stat_sig"], SaveService::_slot_stat_sig("battle_0"));
  // The prebattle slot counts as a world save but not as an autosave.
  EXPECT_TRUE(SaveService::has_world_save());
  EXPECT_FALSE(SaveService::has_autosave());
  // Without an id the summary describes the latest slot, here the only one filled.
  ojson s = SaveService::get_world_save_summary();
  EXPECT_EQ(s["slot_id"], "battle_0");
  EXPECT_EQ(s["game_day"], 4);
  EXPECT_EQ(s["campaign_result"], "ONGOING");
  // The exact count makes a field added to or dropped from the summary show up here.
  EXPECT_EQ(s.size(), 9u);
}

TEST_F(SaveIndex, AFinishedCampaignsResultReachesTheSummary) {
  WorldTurnSim done = campaign(9);
  done.campaign_result = "DEFEAT";
  ASSERT_TRUE(SaveService::save_world(done, "manual_2"));
  EXPECT_EQ(entry("manual_2")["campaign_result"], "DEFEAT");
  EXPECT_EQ(SaveService::get_world_save_summary("manual_2")["campaign_result"], "DEFEAT");
  // An index written before the result was kept there is read again from the file.
  ojson index = SaveService::_read_save_index();
  // Only the field is removed. The signature still matches the file, so the missing key itself has
  // to cause the new read.
  index["slots"]["manual_2"].erase("campaign_result");
  ASSERT_TRUE(SaveService::_write_save_index(index));
  EXPECT_EQ(SaveService::get_world_save_summary("manual_2")["campaign_result"], "DEFEAT");
  // The raw index is read after the summary call, which shows that the call also stored the
  // recovered field and did not merely return it.
  EXPECT_EQ(SaveService::_read_save_index()["slots"]["manual_2"]["campaign_result"], "DEFEAT");
}

// A listing never disagrees with its file, even where the file's second and length stay the
// same: a file damaged within its save second, and a kill between a slot's rename and the index
// update (the file written, the index not), found by the check at the next start.
TEST_F(SaveIndex, ListingFollowsItsFileWithinTheSameSecondAndLength) {
  ErrorLogCapture quiet;
  ASSERT_TRUE(SaveService::save_world(campaign(2), "manual_1"));
  SlotPaths p = SaveService::slot_paths("manual_1");
  // Read the time now: QFileInfo fetches it lazily, which would see the rewrite below.
  const time_t saved_at = QFileInfo(QString::fromStdString(p.path)).lastModified().toSecsSinceEpoch();
  std::string original = read_bytes(p.path);
  std::string same_len = original;
  // XOR with 0xff flips all eight bits, so the byte is sure to differ (0x41 becomes 0xbe) while
  // the length stays the same.
  same_len[same_len.size() / 2] = static_cast<char>(same_len[same_len.size() / 2] ^ 0xff);
  write_bytes(p.path, same_len);
  // utime works in whole seconds and sets access and modification time together, which puts the
  // damaged file back on its original save second.
  struct utimbuf times{saved_at, saved_at};
  ASSERT_EQ(utime(p.path.c_str(), &times), 0);
  // Guards the premise: if the signatures differed, the listing would notice the damage the easy
  // way and the test would prove nothing.
  ASSERT_EQ(SaveService::_slot_stat_sig("manual_1"), SaveService::_read_save_index()["slots"]["manual_1"]["stat_sig"]);
  // There was only one save, so no backup exists to fall back on and the slot is reported as
  // corrupted rather than present.
  ojson e = entry("manual_1");
  EXPECT_FALSE(e["exists"].get<bool>());
  EXPECT_TRUE(e["corrupted"].get<bool>());
  WorldTurnSim state;
  EXPECT_FALSE(SaveService::load_world(state, "manual_1"));

  // Day 4 indexed; then day 8 renamed into place and the process killed before the index.
  ASSERT_TRUE(SaveService::save_world(campaign(4), "auto_1"));
  ASSERT_EQ(entry("auto_1")["game_day"], 4);
  // Produces the bytes of a real save without going through save_world, which would update the
  // index as well.
  const std::string day8 =
      SaveService::_encode_world_bytes(SaveService::_build_world_payload(campaign(8).to_save_json()));
  ASSERT_FALSE(day8.empty());
  SlotPaths a = SaveService::slot_paths("auto_1");
  write_bytes(a.path, day8);
  // The coincidence the signature cannot see: the index's entry carries the new file's signature.
  ojson index = SaveService::_read_save_index();
  index["slots"]["auto_1"]["stat_sig"] = SaveService::_slot_stat_sig("auto_1");
  ASSERT_TRUE(SaveService::_write_save_index(index));
  // From here a matching signature is no longer enough: the next listing has to decode the file,
  // and so finds day 8 instead of the indexed day 4.
  SaveService::_forget_index_checks();  // the next start
  EXPECT_EQ(entry("auto_1")["game_day"], 8);
  EXPECT_EQ(SaveService::_read_save_index()["slots"]["auto_1"]["game_day"], 8);
  ASSERT_TRUE(SaveService::load_world(state, "auto_1"));
  EXPECT_EQ(state.game_day, 8);
}

// Once checked in a later second, an unchanged slot is served from the index without decoding.
TEST_F(SaveIndex, CheckedEntriesAreServedFromTheIndex) {
  ASSERT_TRUE(SaveService::save_world(campaign(2), "manual_2"));
  SlotPaths p = SaveService::slot_paths("manual_2");
  // An old time is needed because a file whose time lies in the current second could still change
  // without its signature changing, so a check made then cannot be relied on later.
  struct utimbuf times{1000000000, 1000000000};  // long before this run
  ASSERT_EQ(utime(p.path.c_str(), &times), 0);
  ASSERT_EQ(entry("manual_2")["game_day"], 2);  // checked now
  ojson index = SaveService::_read_save_index();
  index["slots"]["manual_2"]["game_day"] = 77;  // a marker the file does not hold
  ASSERT_TRUE(SaveService::_write_save_index(index));
  // Getting the false 77 back is the proof that the file was not decoded again.
  EXPECT_EQ(entry("manual_2")["game_day"], 77);
  SaveService::_forget_index_checks();
  EXPECT_EQ(entry("manual_2")["game_day"], 2);
}

TEST_F(SaveIndex, RebuiltFromFilesAlone) {
  ASSERT_TRUE(SaveService::save_world(campaign(2), "manual_2"));
  ASSERT_TRUE(SaveService::save_world(campaign(3), "auto_0"));
  // The whole listing is kept, so a rebuilt index has to match in every field and in slot order,
  // not just in the days.
  auto first = SaveService::list_save_slots();
  QFile::remove(QString::fromStdString(path("quendrel_save_index.json")));
  QFile::remove(QString::fromStdString(path("quendrel_save_index.bak")));
  EXPECT_EQ(SaveService::list_save_slots(), first);
  // a damaged index with a good backup
  write_bytes(path("quendrel_save_index.json"), "{\"schema_version\":2,\"slots\":[]}");
  EXPECT_EQ(SaveService::list_save_slots(), first);
  write_bytes(path("quendrel_save_index.json"), "\x1f\x8bnot json");
  EXPECT_EQ(SaveService::list_save_slots(), first);
}

TEST_F(SaveIndex, DamagedFileFallsBackToBackup) {
  ErrorLogCapture quiet;
  ASSERT_TRUE(SaveService::save_world(campaign(2), "manual_1"));
  // The second save turns day 2 into the backup. Damaging the main file then costs one save, not
  // the slot: the listing and the load both give day 2.
  ASSERT_TRUE(SaveService::save_world(campaign(3), "manual_1"));
  write_bytes(SaveService::slot_paths("manual_1").path, "{broken");
  ojson e = entry("manual_1");
  EXPECT_TRUE(e["exists"].get<bool>());
  EXPECT_FALSE(e["corrupted"].get<bool>());
  EXPECT_EQ(e["game_day"], 2);
  WorldTurnSim state;
  ASSERT_TRUE(SaveService::load_world(state, "manual_1"));
  EXPECT_EQ(state.game_day, 2);
}

TEST_F(SaveIndex, LatestSlot) {
  ASSERT_TRUE(SaveService::save_world(campaign(2), "manual_3"));
  // Each later save here also stands earlier in slot order, so the expected slot is the same even
  // if two saves carry equal times.
  ASSERT_TRUE(SaveService::save_world(campaign(3), "auto_0"));
  EXPECT_EQ(SaveService::get_latest_slot_id(), "auto_0");
  ASSERT_TRUE(SaveService::save_prebattle(campaign(3)));
  EXPECT_EQ(SaveService::get_latest_slot_id(), "battle_0");
  WorldTurnSim state;
  ASSERT_TRUE(SaveService::load_world(state));
  EXPECT_EQ(state.game_day, 3);
  // equal times: the earlier slot in slot order wins
  ojson p = SaveService::_build_world_payload(campaign(9).to_save_json());
  // Later than the times of the saves above, so the two slots written with this payload tie for
  // newest. Writing them directly lets the test choose the time.
  p["saved_at"] = 5e9;
  ASSERT_TRUE(SaveService::_atomic_write_world(SaveService::slot_paths("manual_5"), p));
  ASSERT_TRUE(SaveService::_atomic_write_world(SaveService::slot_paths("manual_2"), p));
  EXPECT_EQ(SaveService::get_latest_slot_id(), "manual_2");
}

TEST_F(SaveIndex, LoadConversions) {
  std::string legacy = read_bytes(std::string(QDR_SOURCE_DIR) + "/tests/fixtures/saves/legacy_v1.json");
  write_bytes(SaveService::slot_paths("manual_1").path, legacy);
  // Starts from another campaign on day 9, so the values checked below must come from the file.
  WorldTurnSim sim = test::fixture_sim(9);
  sim.enable_ai_turns = false;  // never saved: survives the load
  sim.interactive_defense = true;
  ASSERT_TRUE(SaveService::load_world(sim, "manual_1"));
  // The size goes with the tile count: 22 x 18 = 396.
  EXPECT_EQ(sim.map_width, 22);
  EXPECT_EQ(sim.map_height, 18);
  EXPECT_EQ(sim.map_tiles.size(), 396u);
  EXPECT_EQ(sim.game_day, 5);
  EXPECT_EQ(sim.difficulty, "NORMAL");
  EXPECT_EQ(sim.map_template, "STANDARD_RING");
  EXPECT_EQ(sim.pending_ai_assault, (ojson{{"pid", 2}, {"kind", "TOWN"}, {"hub_id", 1}}));
  EXPECT_TRUE(sim.fog_revealed.empty());
  EXPECT_EQ(sim.world_seed, 2026);
  EXPECT_EQ(sim.campaign_id, "");
  ASSERT_EQ(sim.players.size(), 1u);
  EXPECT_EQ(sim.players[0]["faction_id"], "SOVEREIGN_INFRA");
  EXPECT_FALSE(sim.enable_ai_turns);
  EXPECT_TRUE(sim.interactive_defense);
}

TEST_F(SaveIndex, SavedCampaignLoadsBackTheSame) {
  WorldTurnSim sim = test::fixture_sim(4);
  ASSERT_TRUE(SaveService::save_world(sim, "manual_3"));
  WorldTurnSim back;
  ASSERT_TRUE(SaveService::load_world(back, "manual_3"));
  // Comparing the complete saved form catches a field that is written but not restored, without
  // naming the fields one by one.
  EXPECT_EQ(back.to_save_json(), sim.to_save_json());
}

TEST_F(SaveIndex, HostileFilesAreUnreadable) {
  ErrorLogCapture log;
  // 200 nested arrays, closed correctly, so only the depth can make the file unreadable.
  std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"deep nesting", "{\"a\":" + deep + "}"},
               {"invalid utf-8", "{\"players\":\"\xff\xfe\"}"},
               {"json array", "  [1,2,3]"},
               {"binary", std::string("\x00\x01\x02", 3)}};
  // The rows fail at different stages: 0xff can never occur in UTF-8, the array is valid JSON but
  // not an object, and the binary row gives its length because a plain C string would end at its
  // first NUL.
  for (const auto& c : cases) {
    write_bytes(SaveService::slot_paths("manual_1").path, c.bytes);
    EXPECT_TRUE(SaveService::_read_world_payload(SaveService::slot_paths("manual_1").path).empty()) << c.name;
  }
  EXPECT_TRUE(log.contains("Unreadable save"));
}

TEST_F(SaveIndex, FailedLoadLeavesStateUntouched) {
  ErrorLogCapture quiet;
  WorldTurnSim sim = test::fixture_sim(42);
  // A complete copy of the state, since a load that fails halfway must not have changed a single
  // field.
  const ojson before = sim.to_save_json();
  // Fails because no slot is filled; the next attempt fails because a file exists but its content
  // is refused.
  EXPECT_FALSE(SaveService::load_world(sim));
  write_bytes(SaveService::slot_paths("auto_0").path, "{\"players\":[]}");
  EXPECT_FALSE(SaveService::load_world(sim, "auto_0"));
  EXPECT_EQ(sim.to_save_json(), before);
  ojson e = entry("auto_0");
  EXPECT_TRUE(e["corrupted"].get<bool>());
}

}  // namespace
}  // namespace qdr
