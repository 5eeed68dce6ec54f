// The game servant's operations: request keys, clamps, events and the trace upload.

#include "backend_test_util.h"

namespace qdr::test {
namespace {

using Fault = FakeBackendServer::Fault;

// Reads the request the server recorded last, so a call must have reached it first; back() on an
// empty record is undefined.
class GameCallsTest : public BackendTest {
 protected:
  const ojson& last_req() { return server->requests().back().req; }
};

// The pairs keep insertion order, so won stays ahead of map_id. Text is escaped byte by byte in
// UTF-8: the ü becomes two codes, %C3%BC, and a space becomes %20, not a plus sign. Keys are
// escaped like values, while - _ . ~ pass unchanged.
TEST(EncodeParams, InsertionOrderAndPercentCodes) {
  ojson p = ojson::object();
  p["won"] = 1;
  p["map_id"] = "STANDARD_RING";
  EXPECT_EQ(QuendrelApi::encode_params(p), "won=1&map_id=STANDARD_RING");
  ojson q = ojson::object();
  q["name"] = "a b";
  q["city"] = "Zürich";
  q["ok"] = true;
  q["ratio"] = 0.25;
  q["k&=/"] = "-_.~";
  EXPECT_EQ(QuendrelApi::encode_params(q), "name=a%20b&city=Z%C3%BCrich&ok=true&ratio=0.25&k%26%3D%2F=-_.~");
  EXPECT_EQ(QuendrelApi::encode_params(ojson::object()), "");
}

TEST_F(GameCallsTest, ClampsBeforeSending) {
  struct Case {
    int64_t players, days, score;
    int64_t sent_players, sent_days, sent_score;
  };
  // The first case pulls 9 players down to 5 and lifts 1 day to 2 and score 40 to 100. The second
  // lifts 1 player to 2 and cuts 99999 to 25000, but leaves 30 days alone. The third is within
  // range and goes out as given.
  for (const Case& c : {Case{9, 1, 40, 5, 2, 100}, Case{1, 30, 99999, 2, 30, 25000}, Case{3, 2, 500, 3, 2, 500}}) {
    EXPECT_TRUE(await_task(api->submit_curated_map_score("CM_A", "FRONTIER_SCALE", "HARD", "CONQUEST", c.players,
                                                         c.days, c.score))
                    .ok);
    EXPECT_EQ(read_int(last_req(), "playerCount", 0), c.sent_players);
    EXPECT_EQ(read_int(last_req(), "daysTaken", 0), c.sent_days);
    EXPECT_EQ(read_int(last_req(), "score", 0), c.sent_score);
  }
  // The limit is held between 1 and 50: 0 becomes 1, 500 becomes 50, and 20 stays.
  for (auto [asked, sent] : {std::pair<int64_t, int64_t>{0, 1}, {500, 50}, {20, 20}}) {
    GatewayResult r = await_task(api->get_curated_map_leaderboard("CM_A", asked));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(read_int(last_req(), "limit", 0), sent);
  }
  // The three scores above came from one player: the best one stands.
  GatewayResult board = await_task(api->get_curated_map_leaderboard("CM_A"));
  EXPECT_EQ(read_int(board.rsp, "totalPlayers", 0), 1);
  // 25000 is the clamped form of 99999, so the board holds the value sent, not the one asked for.
  EXPECT_EQ(read_int(board.rsp["entries"][0], "score", 0), 25000);
}

TEST_F(GameCallsTest, RequestsCarryTheirKeysAndTheSettingsOfTheMoment) {
  // The arena queue answers signed-in players only.
  EXPECT_EQ(await_task(api->matchmake_arena("OPEN_DIFFUSION")).code, -401);
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  EXPECT_TRUE(await_task(api->matchmake_arena("OPEN_DIFFUSION")).ok);
  EXPECT_EQ(read_str(last_req(), "seasonId"), "2026-S1");
  EXPECT_EQ(read_str(last_req(), "ruleVersion"), "1.0.0");
  EXPECT_EQ(read_str(last_req(), "preferredFaction"), "OPEN_DIFFUSION");
  // The fallback is true, so a request without the key would fail here as well.
  EXPECT_FALSE(read_bool(last_req(), "cancelQueue", true));
  // Changing the store is not enough by itself: the client learns the new season and rule version
  // from the next sign-in's reply, and the calls after it use them.
  server->store()["remote_settings"] =
      ojson::parse(R"([{"akey":"arena_season_id","value":"2027-S1"},{"akey":"rule_version","value":"1.1.0"}])");
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  GatewayResult cancel = await_task(api->matchmake_arena("", true));
  EXPECT_EQ(read_str(cancel.rsp, "queueStatus"), "cancelled");
  EXPECT_EQ(read_str(last_req(), "seasonId"), "2027-S1");
  EXPECT_EQ(read_str(last_req(), "ruleVersion"), "1.1.0");

  GatewayResult poll = await_task(api->poll_room_state("R9", 0));
  EXPECT_FALSE(poll.ok);
  EXPECT_EQ(poll.code, -404);
  EXPECT_EQ(server->requests().back().gateway, "gw1");  // a refusal is not retried

  ojson snap = ojson::parse(R"({"metaXp":40,"tutorialWorldDone":true})");
  GatewayResult sync = await_task(api->sync_meta_progress(snap));
  // Compared as text, so the snapshot must arrive with the same keys in the same order.
  EXPECT_EQ(dump_json(last_req()["snapshot"]), dump_json(snap));
  EXPECT_EQ(read_int(sync.rsp["merged"], "metaXp", 0), 40);

  EXPECT_TRUE(await_task(api->submit_arena_result("R1", "FRONTIER_SCALE", "H1", "OPEN_DIFFUSION", "WIN", 7, 95, "d"))
                  .ok);
  // The search text spans three neighbouring keys, so their order counts too. Season and rule
  // version are not arguments of the call; they come from the settings taken at the last sign-in.
  EXPECT_EQ(dump_json(last_req()).find(R"("roomId":"R1","seasonId":"2027-S1","ruleVersion":"1.1.0")") !=
                std::string::npos,
            true);
}

TEST_F(GameCallsTest, EventsGoOutWithoutWaiting) {
  ojson p = ojson::object();
  p["won"] = 1;
  p["map_id"] = "STANDARD_RING";
  api->report_event("battle_finish", p);
  // report_event gives nothing to wait for here, so the test watches the server's count instead.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->count_calls("reportEvent") == 1; }, 5000));
  EXPECT_EQ(read_str(last_req(), "event"), "battle_finish");
  EXPECT_EQ(read_str(last_req(), "params"), "won=1&map_id=STANDARD_RING");
  // Nobody has signed in, so the id is 0; the fallback of -1 tells a sent 0 from a missing key.
  EXPECT_EQ(read_int(last_req()["userBase"], "userId", -1), 0);
}

TEST_F(GameCallsTest, TraceUploadIsAnonymousSingleAndQuiet) {
  // Signing in first gives the client a real identity, so the zero id and empty guid below show
  // that the trace leaves it out.
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  ojson batch = ojson::object();
  batch["campaign_id"] = "C1";
  // This value must not survive: the app's own version replaces it in place, before build is added
  // at the end, giving version=2.3.4&build=77.
  batch["version"] = "old";
  EXPECT_TRUE(await_task(api->_send_campaign_trace(batch)));
  const auto& got = server->requests().back();
  EXPECT_EQ(got.function, "reportEvent");
  EXPECT_EQ(got.header("User-Agent"), "QD/2.3.4");
  EXPECT_EQ(dump_json(got.req["userBase"]),
            R"({"userId":0,"guid":"","platform":"steam_win","locale":"","ua":"","appVersion":"2.3.4"})");
  EXPECT_EQ(read_str(got.req, "event"), "campaign_trace_batch");
  EXPECT_EQ(read_str(got.req, "params"), "campaign_id=C1&version=2.3.4&build=77");

  // A failing gateway: false, one request, the active gateway stays.
  Fault f;
  f.status = 503;
  server->add_fault(f);
  size_t before = server->requests().size();
  EXPECT_FALSE(await_task(api->_send_campaign_trace(batch)));
  // One more request and no second one shows that the upload does not try the other gateway.
  EXPECT_EQ(server->requests().size(), before + 1);
  EXPECT_EQ(api->active_gateway_index, 0);

  // A reply past the small limit fails too.
  Fault big;
  big.oversize = QuendrelApi::TRACE_REPLY_LIMIT + 10;
  server->add_fault(big);
  EXPECT_FALSE(await_task(api->_send_campaign_trace(batch)));

  api->close();
  before = server->requests().size();
  EXPECT_FALSE(await_task(api->_send_campaign_trace(batch)));
  // Gives a request sent in spite of close() time to arrive before the counts are compared.
  QTest::qWait(50);
  EXPECT_EQ(server->requests().size(), before);
}

}  // namespace
}  // namespace qdr::test
