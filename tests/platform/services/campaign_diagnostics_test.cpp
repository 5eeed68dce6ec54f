// Campaign diagnostics: the switch, snapshots in their report, pruning and the newest report.

#include <filesystem>

#include "../saves/save_test_util.h"
#include "data/digest.h"
#include "platform/campaign_diagnostics.h"
#include "platform/faulty_file_ops.h"
#include "services_test_util.h"

namespace qdr::test {
namespace {

using CD = CampaignDiagnostics;
namespace fs = std::filesystem;

// Serves both as the campaign id inside the simulation and as the key under which its report is
// filed.
const std::string ID_A = "0123456789abcdef0123456789abcdef";

// The diagnostics switch and the autosave hook are static and outlive a single test, so the
// fixture resets the switch on both sides of each test and removes the hook afterwards.
class CampaignDiagnosticsTest : public UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    reset_switch();
  }
  void TearDown() override {
    reset_switch();
    SaveService::set_diagnostics_capture(nullptr);
  }
  // Acts like a process restart: the next is_enabled() has to read the settings file again.
  static void reset_switch() {
    CD::_settings_loaded = false;
    CD::_enabled = false;
  }
  std::string history() const { return path(CD::HISTORY_DIR); }
  // Hashing turns any key into 64 hex digits, so even the fallback key that starts with "[" gives
  // a usable file name.
  std::string report_path(const std::string& key) const { return history() + "/" + sha256_hex(key) + ".json"; }
  // A missing or broken report comes back as a null value, which the tests then see as absent
  // fields or defaults.
  ojson report(const std::string& key) const {
    bool ok = false;
    ojson r = parse_json(read_bytes(report_path(key)), ok);
    return ok ? r : ojson();
  }
  // Calls the inner step because it returns the status and the snapshot count, which the tests
  // need.
  CD::CaptureResult capture(WorldTurnSim& sim, const std::string& key, const std::string& cp = "progress") {
    return CD::_capture(sim, key, "1.0.0", cp);
  }
};

TEST_F(CampaignDiagnosticsTest, SwitchedOffNothingIsCreated) {
  WorldTurnSim sim = fixture_sim(3, ID_A);
  EXPECT_FALSE(CD::is_enabled());
  CD::capture(sim, ID_A, "1.0.0", "start");
  // The autosave path is tried as well as the direct call, since both can lead to a capture.
  EXPECT_TRUE(SaveService::save_autosave(sim));
  EXPECT_FALSE(fs::exists(history()));
  EXPECT_EQ(CD::latest_report_text(), "");

  // The switch is read once a process: a file written behind its back changes nothing.
  write_bytes(path(CD::SETTINGS_PATH), "[campaign]\n\ndiagnostics_enabled=true\n");
  EXPECT_FALSE(CD::is_enabled());
  reset_switch();
  EXPECT_TRUE(CD::is_enabled());
}

TEST_F(CampaignDiagnosticsTest, SettingTheSwitchWritesItsFileOrChangesNothing) {
  FaultyFileOps faulty;
  ScopedSeam<FileOps> use(faulty);
  // The settings reach their final name by a rename, so failing it leaves no new file, and the
  // switch in memory has to stay off too. The fault covers one call, so the second attempt
  // succeeds.
  faulty.fail(FileOp::RENAME, CD::SETTINGS_PATH);
  EXPECT_FALSE(CD::set_enabled(true));
  EXPECT_FALSE(CD::is_enabled());
  ASSERT_TRUE(CD::set_enabled(true));
  EXPECT_NE(read_bytes(path(CD::SETTINGS_PATH)).find("[campaign]"), std::string::npos);
  // Forgetting the state in memory proves that the value was really stored on disk.
  reset_switch();
  EXPECT_TRUE(CD::is_enabled());
  ASSERT_TRUE(CD::set_enabled(false));
  EXPECT_FALSE(CD::is_enabled());
}

TEST_F(CampaignDiagnosticsTest, ReportRecordAndSnapshotKeys) {
  ASSERT_TRUE(CD::set_enabled(true));
  WorldTurnSim sim = fixture_sim(3, ID_A);
  // Fourteen entries numbered 0 to 13 against a limit of 12: the two oldest go, so the first one
  // kept has n = 2.
  for (int i = 0; i < 14; ++i) sim.airdrops.push_back(ojson{{"n", i}});
  auto res = capture(sim, ID_A, "start");
  EXPECT_EQ(res.status, CD::CaptureStatus::WRITTEN);
  ojson r = report(ID_A);
  std::vector<std::string> keys;
  for (const auto& [k, v] : r.items()) keys.push_back(k);
  // The JSON type keeps insertion order, so this fixes the order of the written keys as well as
  // their presence. A new field has to be added here at its place.
  EXPECT_EQ(keys, (std::vector<std::string>{"schema", "report_id", "seed", "map_id", "template", "size", "mode",
                                            "difficulty", "snapshots", "campaign_id", "updated_at"}));
  EXPECT_EQ(read_str(r, "report_id"), sha256_hex(ID_A));
  EXPECT_DOUBLE_EQ(read_real(r, "updated_at", 0), clock.unix_time());
  const ojson& snap = r["snapshots"][0];
  keys.clear();
  for (const auto& [k, v] : snap.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"day", "week", "checkpoint", "result", "rule_version", "app_version", "build",
                                            "collapse_stage", "sanctum_owner", "next_ring", "seats",
                                            "recent_airdrops"}));
  EXPECT_EQ(read_str(snap, "checkpoint"), "start");
  EXPECT_EQ(read_str(snap, "app_version"), "1.0.0");
  ASSERT_EQ(snap["recent_airdrops"].size(), 12u);
  EXPECT_EQ(read_int(snap["recent_airdrops"][0], "n", -1), 2);
  const ojson& seat = snap["seats"][0];
  keys.clear();
  for (const auto& [k, v] : seat.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"seat", "faction", "hero", "alive", "hero_alive", "hero_pos", "hero_level",
                                            "xp", "relics", "skills", "laws", "wallet", "daily_income",
                                            "weekly_income_recorded", "weekly_expense_recorded", "towns", "mines",
                                            "open_gate_cells_in_zone", "field", "field_value", "townless_days",
                                            "outside_zone_days"}));
  EXPECT_EQ(seat["wallet"], (ojson{{"CAP", 4200}, {"PWR", 10}, {"STL", 15}, {"rare", {{"SIL", 2}, {"DAT", 2}, {"RAR", 2}}}}));
  ASSERT_EQ(seat["towns"].size(), 1u);
  EXPECT_EQ(read_int(seat["towns"][0], "hub", -1), 0);

  // A key the player record lacks is null unless a default is named.
  WorldTurnSim bare = fixture_sim(3, ID_A);
  // Replaces the whole player record, leaving nothing but the faction.
  bare.players[0] = ojson{{"faction_id", "FRONTIER_SCALE"}};
  ojson s = CD::_seat_record(bare, 0);
  EXPECT_TRUE(s["hero"].is_null());
  EXPECT_TRUE(s["wallet"]["CAP"].is_null());
  // Lists and maps fall back to empty ones rather than null, unlike the single values above.
  EXPECT_EQ(s["wallet"]["rare"], ojson::object());
  EXPECT_EQ(s["relics"], ojson::array());
  EXPECT_EQ(s["skills"], ojson::object());
  EXPECT_EQ(s["field"], ojson::array());
  EXPECT_EQ(s["field_value"], 0);
}

TEST_F(CampaignDiagnosticsTest, RepeatedPairsWriteOnceOrReplace) {
  ASSERT_TRUE(CD::set_enabled(true));
  WorldTurnSim sim = fixture_sim(3, ID_A);
  EXPECT_EQ(capture(sim, ID_A).status, CD::CaptureStatus::WRITTEN);
  const std::string first = read_bytes(report_path(ID_A));
  // With the clock five seconds on, identical bytes prove that an unchanged snapshot does not even
  // renew updated_at.
  clock.advance_ms(5000);
  auto again = capture(sim, ID_A);
  EXPECT_EQ(again.status, CD::CaptureStatus::UNCHANGED);
  EXPECT_EQ(again.snapshots, 1);
  EXPECT_EQ(read_bytes(report_path(ID_A)), first);

  // Same day and checkpoint but different content: the snapshot is replaced, so the list still has
  // one entry. Another checkpoint name on the same day adds a second.
  sim.players[0]["cap"] = 999;
  EXPECT_EQ(capture(sim, ID_A).status, CD::CaptureStatus::WRITTEN);
  ojson r = report(ID_A);
  ASSERT_EQ(r["snapshots"].size(), 1u);
  EXPECT_EQ(r["snapshots"][0]["seats"][0]["wallet"]["CAP"], 999);
  EXPECT_EQ(capture(sim, ID_A, "end_day").snapshots, 2);

  // A report changed on disk since the last write is read again, not taken from memory.
  ojson edited = report(ID_A);
  // Leaves only the "end_day" snapshot on disk. The capture for day 5 then makes two, whereas a
  // copy kept in memory would have given three. The extra "note" field has to survive the rewrite.
  edited["snapshots"].erase(0);
  edited["note"] = "edited";
  write_bytes(report_path(ID_A), dump_json(edited));
  sim.game_day = 5;
  EXPECT_EQ(capture(sim, ID_A).snapshots, 2);
  EXPECT_EQ(read_str(report(ID_A), "note"), "edited");
}

TEST_F(CampaignDiagnosticsTest, CampaignStateOverridesTheCheckpointName) {
  ASSERT_TRUE(CD::set_enabled(true));
  WorldTurnSim sim = fixture_sim(3, ID_A);
  sim.pending_day_settlement = true;
  capture(sim, ID_A, "end_day");
  sim.game_day = 4;
  // The pending flag is still set here, so this also shows that a campaign result takes precedence
  // over a pending settlement.
  sim.campaign_result = "DEFEAT";
  capture(sim, ID_A, "start");
  ojson r = report(ID_A);
  ASSERT_EQ(r["snapshots"].size(), 2u);
  EXPECT_EQ(read_str(r["snapshots"][0], "checkpoint"), "pending_battle");
  EXPECT_EQ(read_str(r["snapshots"][1], "checkpoint"), "finished");
}

TEST_F(CampaignDiagnosticsTest, ReportsKeepTheLastHundredTwentySnapshots) {
  ASSERT_TRUE(CD::set_enabled(true));
  WorldTurnSim sim = fixture_sim(1, ID_A);
  // One capture more than the limit: day 1 is dropped, and days 2 to 121 remain in order.
  for (int64_t d = 1; d <= 121; ++d) {
    sim.game_day = d;
    capture(sim, ID_A);
  }
  ojson r = report(ID_A);
  ASSERT_EQ(r["snapshots"].size(), 120u);
  EXPECT_EQ(read_int(r["snapshots"][0], "day", 0), 2);
  EXPECT_EQ(read_int(r["snapshots"][119], "day", 0), 121);
}

TEST_F(CampaignDiagnosticsTest, UnusableReportsAreStartedAgain) {
  ASSERT_TRUE(CD::set_enabled(true));
  WorldTurnSim sim = fixture_sim(3, ID_A);
  fs::create_directories(history());
  // Broken text, a wrong top-level type, a snapshot without a checkpoint and a snapshot list that
  // is a number. In each case nothing is carried over, so exactly one snapshot is left.
  for (const char* bad : {"{broken", "[]", "{\"snapshots\": [{\"day\": 1}]}", "{\"snapshots\": 5}"}) {
    SCOPED_TRACE(bad);
    write_bytes(report_path(ID_A), std::string(bad));
    capture(sim, ID_A);
    ojson r = report(ID_A);
    EXPECT_EQ(read_int(r, "schema", 0), 1);
    EXPECT_EQ(r["snapshots"].size(), 1u);
  }
  // An oversized report counts as unreadable.
  write_bytes(report_path(ID_A), "{\"snapshots\": []}" + std::string(CD::MAX_REPORT_BYTES, ' '));
  // The padding is only spaces, so the text is still valid JSON and its size alone makes it
  // unreadable. It had no schema, so finding 1 shows a new report.
  capture(sim, ID_A);
  EXPECT_EQ(read_int(report(ID_A), "schema", 0), 1);
}

TEST_F(CampaignDiagnosticsTest, SeventhCampaignLeavesSixAndForeignFilesSurvive) {
  ASSERT_TRUE(CD::set_enabled(true));
  fs::create_directories(history());
  // Its very old updated_at would make it the first to go if pruning looked at files not named
  // like reports.
  write_bytes(history() + "/notes.json", "{\"updated_at\": 1}");
  write_bytes(path("elsewhere.json"), "keep");
  // The link and the folder below have names of 64 hex digits like real reports, so pruning has to
  // look at the file type as well as the name.
  fs::create_symlink(path("elsewhere.json"), history() + "/" + std::string(64, 'e') + ".json");
  fs::create_directory(history() + "/" + std::string(64, 'd') + ".json");
  std::vector<std::string> keys;
  // Report i is dated 10 - i hours back. When the seventh is captured, the first is ten hours old,
  // the oldest of all, and is the one removed.
  for (int i = 0; i < 7; ++i) {
    keys.push_back(std::string(31, 'a') + std::to_string(i));
    WorldTurnSim sim = fixture_sim(3, keys.back());
    ASSERT_EQ(capture(sim, keys.back()).status, CD::CaptureStatus::WRITTEN);
    // Distinct modification seconds, oldest first.
    fs::last_write_time(report_path(keys.back()), fs::file_time_type::clock::now() - std::chrono::hours(10 - i));
  }
  int reports = 0;
  for (const auto& e : fs::directory_iterator(history())) {
    // is_regular_file() follows links and would accept the planted one, so links have to be
    // excluded separately.
    if (CD::_is_report_name(e.path().filename().string()) && e.is_regular_file() && !e.is_symlink()) ++reports;
  }
  EXPECT_EQ(reports, 6);
  EXPECT_FALSE(fs::exists(report_path(keys[0])));
  for (int i = 1; i < 7; ++i) EXPECT_TRUE(fs::exists(report_path(keys[i]))) << i;
  EXPECT_TRUE(fs::exists(history() + "/notes.json"));
  EXPECT_TRUE(fs::is_symlink(history() + "/" + std::string(64, 'e') + ".json"));
  EXPECT_EQ(read_bytes(path("elsewhere.json")), "keep");
  EXPECT_TRUE(fs::is_directory(history() + "/" + std::string(64, 'd') + ".json"));
}

TEST_F(CampaignDiagnosticsTest, NoCampaignIdFilesUnderTheFallbackKey) {
  ASSERT_TRUE(CD::set_enabled(true));
  WorldTurnSim sim = fixture_sim(3, ID_A);
  sim.campaign_id.clear();
  ASSERT_TRUE(SaveService::save_autosave(sim));
  // Builds the key from the save payload just as the save service does, because without an id
  // there is no fixed key to look up.
  const std::string key = SaveService::_campaign_group_key(SaveService::_build_world_payload(sim.to_save_json()));
  ASSERT_EQ(key.front(), '[');
  ojson r = report(key);
  ASSERT_TRUE(r.is_object());
  EXPECT_FALSE(r.contains("campaign_id"));
  EXPECT_EQ(read_str(r["snapshots"][0], "checkpoint"), "progress");
}

TEST_F(CampaignDiagnosticsTest, OnlySuccessfulAutosavesCapture) {
  ASSERT_TRUE(CD::set_enabled(true));
  WorldTurnSim sim = fixture_sim(3, ID_A);
  {
    FaultyFileOps faulty;
    ScopedSeam<FileOps> use(faulty);
    // The count of -1 keeps the fault in place for every attempt, so a repeated rename cannot
    // rescue the save.
    faulty.fail(FileOp::RENAME, "quendrel_world_save", -1);
    EXPECT_FALSE(SaveService::save_autosave(sim));
  }
  EXPECT_FALSE(fs::exists(report_path(ID_A)));
  ASSERT_TRUE(SaveService::save_autosave(sim));
  EXPECT_TRUE(fs::exists(report_path(ID_A)));
  // Switched off, the autosave no longer captures.
  ASSERT_TRUE(CD::set_enabled(false));
  // On a new day a capture would add a second snapshot, so a count of one proves that none was
  // taken.
  sim.game_day = 4;
  ASSERT_TRUE(SaveService::save_autosave(sim));
  EXPECT_EQ(report(ID_A)["snapshots"].size(), 1u);
}

TEST_F(CampaignDiagnosticsTest, LatestReportIsTheLastWritten) {
  EXPECT_EQ(CD::latest_report_text(), "");
  fs::create_directories(history());
  // An existing but empty folder gives the same empty text as a missing one.
  EXPECT_EQ(CD::latest_report_text(), "");
  ASSERT_TRUE(CD::set_enabled(true));
  // The report written first has the later game day, 9 against 2, so picking by day instead of by
  // writing time would fail below.
  WorldTurnSim a = fixture_sim(9, ID_A);
  WorldTurnSim b = fixture_sim(2, std::string(32, 'b'));
  capture(a, ID_A);
  clock.advance_ms(1500);
  capture(b, b.campaign_id);
  write_bytes(history() + "/stale.json", "{\"snapshots\": []}");  // no updated_at: never kept
  const std::string text = CD::latest_report_text();
  EXPECT_EQ(text, dump_json_pretty(report(b.campaign_id)));
  EXPECT_NE(text.find("\n  \"schema\": 1"), std::string::npos);
  clock.advance_ms(1500);
  // Writing to the older report again makes it the latest, so the choice follows the last update
  // and not the creation.
  capture(a, ID_A, "end_day");
  EXPECT_EQ(CD::latest_report_text(), dump_json_pretty(report(ID_A)));
}

}  // namespace
}  // namespace qdr::test
