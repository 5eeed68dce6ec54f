// The campaign trace: what is queued, how batches and back-off go, consent and the outbox file.

#include <coroutine>
#include <deque>

#include "../backend/backend_test_util.h"
#include "../saves/save_test_util.h"
#include "data/data_loader.h"
#include "data/digest.h"
#include "platform/campaign_trace.h"
#include "platform/clock_timer.h"
#include "platform/faulty_file_ops.h"
#include "services_test_util.h"

namespace qdr::test {
namespace {

const std::string ID_A = "0123456789abcdef0123456789abcdef";
// A second valid id, used where entries of two campaigns have to be told apart.
const std::string ID_B = "fedcba9876543210fedcba9876543210";

// A transport the test answers: at once from a script, or later by hand.
struct ScriptedTransport {
  // Lives in the frame of the suspended upload, so a pointer to it is valid only until that upload
  // is resumed.
  struct Hold {
    std::coroutine_handle<> waiter;
    bool answer = false;
  };
  // Holds a pointer only: the promise may copy the awaiter.
  struct HoldAwaiter {
    Hold* hold;
    // Always suspends, so control returns to the test while the upload is still open.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { hold->waiter = h; }
    bool await_resume() const noexcept { return hold->answer; }
  };

  std::vector<ojson> batches;
  std::deque<bool> answers;  // empty: accept
  bool hold = false;
  // Null unless an upload is waiting for release(). There is room for one at a time.
  Hold* held = nullptr;

  // The returned function keeps a pointer to this transport, which therefore has to outlive the
  // nodes using it. As a fixture member it is destroyed after the local variables of a test.
  CampaignTrace::SendBatch fn() {
    return [this](ojson batch) -> QCoro::Task<bool> {
      batches.push_back(std::move(batch));
      if (hold) {
        Hold h;
        held = &h;
        // After the resume only h, in the coroutine's own frame, is used. The lambda belongs to
        // the node, which may be gone by then, so reaching batches or answers from here would go
        // through a dead object.
        const bool answer = co_await HoldAwaiter{&h};
        co_return answer;
      }
      bool answer = true;
      if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
      }
      co_return answer;
    };
  }
  // Needs a held upload. The pointer is cleared before resuming, because the resumed code may
  // finish and end the life of h, or start another upload that sets held again.
  void release(bool answer) {
    Hold* h = held;
    held = nullptr;
    h->answer = answer;
    h->waiter.resume();
  }
};

// The checkpoints field is a string holding JSON text, so it needs a parse of its own. A missing
// day appears as -1.
std::vector<int64_t> batch_days(const ojson& batch) {
  bool ok = false;
  ojson list = parse_json(read_str(batch, "checkpoints"), ok);
  std::vector<int64_t> days;
  for (const ojson& c : list) days.push_back(read_int(c, "day", -1));
  return days;
}

class CampaignTraceTest : public UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    ensure_qt_app();
  }
  // A started node with consent as asked, on the scripted transport.
  std::unique_ptr<CampaignTrace> make_trace(bool consent = true) {
    auto t = std::make_unique<CampaignTrace>();
    // Set before start(), which may already load stored entries and start the timer.
    t->send_batch = transport.fn();
    t->start();
    if (consent) {
      EXPECT_TRUE(t->set_enabled(true));
    }
    return t;
  }
  // Moves the clock to the timer's deadline and lets it fire.
  bool fire(CampaignTrace& t) {
    // Moves exactly to the deadline. With a scripted answer the whole upload is finished when
    // poll() returns, so tests can check the outbox and the next wait at once. With hold set, it
    // stops halfway.
    clock.advance_ms(t._timer->time_left_ms());
    return t._timer->poll();
  }
  WorldTurnSim sim_of(const std::string& id, int64_t day) { return fixture_sim(day, id); }

  ScriptedTransport transport;
};

TEST_F(CampaignTraceTest, OnlyLowerCaseHexIdsOfThirtyTwoAreQueued) {
  auto trace = make_trace();
  struct Case {
    std::string id;
    bool ok;
  };
  // Empty, 31 characters, upper case, 33 characters and a letter beyond f are refused. The valid
  // id comes last because the outbox is shared by all cases and has to stay empty until then.
  const Case cases[] = {{"", false},
                        {ID_A.substr(0, 31), false},
                        {"0123456789ABCDEF0123456789ABCDEF", false},
                        {ID_A + "0", false},
                        {"g123456789abcdef0123456789abcdef", false},
                        {ID_A, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(CampaignTrace::is_campaign_id(c.id), c.ok);
    WorldTurnSim sim = sim_of(ID_A, 3);
    sim.campaign_id = c.id;
    trace->queue_checkpoint(sim, "day");
    EXPECT_EQ(trace->_outbox.size(), c.ok ? 1u : 0u);
  }
  // A valid id is not enough: a simulation without players is skipped too.
  WorldTurnSim empty;
  empty.campaign_id = ID_A;
  EXPECT_EQ(CampaignTrace::_skip_reason(empty, "start"), "no_players");
}

TEST_F(CampaignTraceTest, RepeatsStoredOnceAndTheSixtyFifthDropsTheOldest) {
  auto trace = make_trace();
  WorldTurnSim sim = sim_of(ID_A, 1);
  trace->queue_checkpoint(sim, "day");
  trace->queue_checkpoint(sim, "day");
  EXPECT_EQ(trace->_outbox.size(), 1u);
  trace->queue_checkpoint(sim, "start");
  EXPECT_EQ(trace->_outbox.size(), 2u);
  // Adds 63 checkpoints to the two present, 65 in all against a limit of 64. The "day" entry of
  // day 1 drops out, so the "start" entry becomes the first.
  for (int64_t day = 2; day <= 64; ++day) {
    sim.game_day = day;
    trace->queue_checkpoint(sim, "day");
  }
  ASSERT_EQ(trace->_outbox.size(), 64u);
  EXPECT_EQ(read_str(trace->_outbox.front()["checkpoint"], "kind"), "start");
  EXPECT_EQ(read_int(trace->_outbox.back()["checkpoint"], "day", 0), 64);
}

TEST_F(CampaignTraceTest, CheckpointRecordAndDigests) {
  DataLoader loader(QDR_DATA_DIR);
  ASSERT_TRUE(loader.load_all());
  WorldTurnSim sim = sim_of(ID_A, 9);
  sim.data = &loader;
  MapObject mine;
  mine.type = "MINE";
  // Owned by seat 1, so the mine count has to appear in that seat's row and not in seat 0's.
  mine.owner_id = 1;
  sim.map_objects.set("1,1", mine);
  MapObject gate;
  gate.type = "GATE_GUARD";
  gate.cleared = true;
  gate.owner_zone = 0;  // no role counts as the main gate
  sim.map_objects.set("1,2", gate);

  ojson cp = CampaignTrace::_summarize(sim, "day");
  std::vector<std::string> keys;
  for (const auto& [k, v] : cp.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "day", "week", "result", "map", "difficulty", "mode", "stage",
                                            "sanctum_owner", "seats", "id"}));
  // Day 9 lies in the second week, days 8 to 14.
  EXPECT_EQ(read_int(cp, "week", 0), 2);
  EXPECT_EQ(read_str(cp, "map"), sim.map_template);
  ojson without_id = cp;
  without_id.erase("id");
  // The id depends only on the campaign and the content of the record, so the same state yields
  // the same id and a repeat can be recognised.
  EXPECT_EQ(read_str(cp, "id"), sha256_hex(ID_A + dump_json(without_id)).substr(0, 24));

  ASSERT_EQ(cp["seats"].size(), 2u);
  const ojson& s0 = cp["seats"][0];
  // A seat is a plain list of values known by position, so inserting a column shifts every index
  // after it.
  ASSERT_EQ(s0.size(), 16u);
  EXPECT_EQ(s0[0], 0);
  EXPECT_EQ(s0[1], "FRONTIER_SCALE");
  EXPECT_EQ(s0[4], 2);     // level
  EXPECT_EQ(s0[6], 4200);  // cap
  EXPECT_EQ(s0[9], 1);     // towns
  EXPECT_EQ(s0[13], sim._estimate_army_power(0));
  EXPECT_GT(s0[13].get<int64_t>(), 0);
  EXPECT_EQ(s0[15], 1);  // main gate open in zone 0
  EXPECT_EQ(cp["seats"][1][10], 1);  // one mine
  EXPECT_EQ(cp["seats"][1][15], 0);

  ojson batch = CampaignTrace::_build_batch(ID_A, {cp});
  keys.clear();
  for (const auto& [k, v] : batch.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"schema", "campaign_id", "seat_fields", "batch_id", "checkpoints"}));
  EXPECT_EQ(read_str(batch, "checkpoints"), "[" + dump_json(cp) + "]");
  // Hashed over the exact text that is sent, so the same checkpoints sent again carry the same
  // batch id.
  EXPECT_EQ(read_str(batch, "batch_id"), sha256_hex(ID_A + "[" + dump_json(cp) + "]").substr(0, 24));
}

TEST_F(CampaignTraceTest, DaySkippedWhileSettlementPendsAndOnlyVictoriesScore) {
  auto trace = make_trace();
  WorldTurnSim sim = sim_of(ID_A, 4);
  sim.pending_day_settlement = true;
  trace->queue_checkpoint(sim, "day");
  EXPECT_TRUE(trace->_outbox.empty());
  EXPECT_EQ(CampaignTrace::_skip_reason(sim, "day"), "pending_day_settlement");
  // Only the "day" kind waits for the settlement. A "start" checkpoint from the same state is
  // queued.
  trace->queue_checkpoint(sim, "start");
  EXPECT_EQ(trace->_outbox.size(), 1u);

  sim.pending_day_settlement = false;
  sim.campaign_result = "VICTORY_ELIMINATION";
  ojson won = CampaignTrace::_summarize(sim, "finish");
  ASSERT_TRUE(won.contains("score"));
  EXPECT_EQ(read_int(won, "score", 0), sim.compute_campaign_score(0).score);
  // A score needs both a victory and the "finish" kind: here the kind is wrong, and below the
  // result is.
  EXPECT_FALSE(CampaignTrace::_summarize(sim, "day").contains("score"));
  sim.campaign_result = "DEFEAT";
  EXPECT_FALSE(CampaignTrace::_summarize(sim, "finish").contains("score"));
}

TEST_F(CampaignTraceTest, BatchesTakeOneCampaignWhereverItStands) {
  auto trace = make_trace();
  for (int64_t d = 1; d <= 3; ++d) {
    WorldTurnSim s = sim_of(ID_A, d);
    trace->queue_checkpoint(s, "day");
  }
  // These entries stand between the two groups of the first campaign, so the queue reads A1 to A3,
  // B1 to B4, A4 to A6.
  for (int64_t d = 1; d <= 4; ++d) {
    WorldTurnSim s = sim_of(ID_B, d);
    trace->queue_checkpoint(s, "day");
  }
  for (int64_t d = 4; d <= 6; ++d) {
    WorldTurnSim s = sim_of(ID_A, d);
    trace->queue_checkpoint(s, "day");
  }
  EXPECT_EQ(trace->_timer->time_left_ms(), 20000);
  // A batch holds up to five checkpoints of the campaign at the front. The first passes over B to
  // collect A1 to A5, the second takes B, and A6 is left for the third.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fire(*trace));
  ASSERT_EQ(transport.batches.size(), 3u);
  EXPECT_EQ(read_str(transport.batches[0], "campaign_id"), ID_A);
  EXPECT_EQ(batch_days(transport.batches[0]), (std::vector<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(read_str(transport.batches[1], "campaign_id"), ID_B);
  EXPECT_EQ(batch_days(transport.batches[1]), (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(batch_days(transport.batches[2]), (std::vector<int64_t>{6}));
  EXPECT_TRUE(trace->_outbox.empty());
  EXPECT_FALSE(trace->_timer->is_active());
}

TEST_F(CampaignTraceTest, FailuresDoubleTheWaitAndASuccessResetsIt) {
  auto trace = make_trace();
  for (int64_t d = 1; d <= 7; ++d) {
    WorldTurnSim s = sim_of(ID_A, d);
    trace->queue_checkpoint(s, "day");
  }
  transport.answers = {false, false, false, true};
  std::vector<int64_t> waits;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(fire(*trace));
    waits.push_back(trace->_timer->time_left_ms());
  }
  // Starting from 20 seconds, each failure doubles the wait, and the success brings it back to 20.
  EXPECT_EQ(waits, (std::vector<int64_t>{40000, 80000, 160000, 20000}));
  // Failed batches stay queued. Only the accepted one removed its five entries, leaving two of
  // seven.
  EXPECT_EQ(trace->_outbox.size(), 2u);
  // The wait never grows past 300 seconds.
  transport.answers = {false, false, false, false, false};
  waits.clear();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(fire(*trace));
    waits.push_back(trace->_timer->time_left_ms());
  }
  // Doubling 160000 would give 320000, so the fourth wait is cut to 300000 and the fifth stays
  // there.
  EXPECT_EQ(waits, (std::vector<int64_t>{40000, 80000, 160000, 300000, 300000}));
}

TEST_F(CampaignTraceTest, ConsentOffDuringAnUploadDropsEverythingAndIgnoresTheAnswer) {
  auto trace = make_trace();
  transport.hold = true;
  WorldTurnSim sim = sim_of(ID_A, 2);
  trace->queue_checkpoint(sim, "day");
  // Pausing writes the outbox to disk, which gives the withdrawal of consent below a file to
  // delete.
  trace->on_application_paused();
  ASSERT_TRUE(file_exists(path(CampaignTrace::OUTBOX_FILE)));
  ASSERT_TRUE(fire(*trace));
  ASSERT_TRUE(transport.held);
  EXPECT_TRUE(trace->_sending);

  ASSERT_TRUE(trace->set_enabled(false));
  EXPECT_TRUE(trace->_outbox.empty());
  EXPECT_FALSE(file_exists(path(CampaignTrace::OUTBOX_FILE)));
  // Back on and the same checkpoint queued again before the answer comes.
  ASSERT_TRUE(trace->set_enabled(true));
  // Equal content gives the same id as the checkpoint being uploaded, so matching the late answer
  // by id alone would wrongly remove this new entry.
  trace->queue_checkpoint(sim, "day");
  EXPECT_FALSE(trace->_timer->is_active());  // an upload is in flight
  transport.release(true);
  EXPECT_FALSE(trace->_sending);
  ASSERT_EQ(trace->_outbox.size(), 1u);  // the accepted answer removed nothing
  // The end of the old upload starts the timer for the waiting entry, at the normal wait.
  EXPECT_EQ(trace->_timer->time_left_ms(), 20000);

  // Off while nothing is in flight stops the timer.
  ASSERT_TRUE(trace->set_enabled(false));
  EXPECT_FALSE(trace->_timer->is_active());
  trace->queue_checkpoint(sim, "day");
  EXPECT_TRUE(trace->_outbox.empty());
}

TEST_F(CampaignTraceTest, NodeGoneDuringAnUploadIsNotTouched) {
  auto trace = make_trace();
  transport.hold = true;
  WorldTurnSim sim = sim_of(ID_A, 2);
  trace->queue_checkpoint(sim, "day");
  ASSERT_TRUE(fire(*trace));
  // Destroys the node while its upload is suspended. The answer below resumes that upload, which
  // may then no longer use any member of the node.
  trace.reset();  // leaves the tree: saves the outbox
  EXPECT_TRUE(file_exists(path(CampaignTrace::OUTBOX_FILE)));
  transport.release(true);
}

TEST_F(CampaignTraceTest, StartKeepsTheLastSixtyFourValidEntries) {
  ojson list = ojson::array();
  WorldTurnSim sim = sim_of(ID_A, 1);
  for (int64_t d = 1; d <= 80; ++d) {
    sim.game_day = d;
    list.push_back(ojson{{"campaign_id", ID_A}, {"checkpoint", CampaignTrace::_summarize(sim, "day")}});
  }
  // Index 70 holds day 71, so the three damaged entries replace days 71 to 73: a bad id, a
  // checkpoint that is no object, and a bare number.
  list[70] = ojson{{"campaign_id", "NOT-AN-ID"}, {"checkpoint", ojson::object()}};
  list[71] = ojson{{"campaign_id", ID_A}, {"checkpoint", "text"}};
  list[72] = 5;
  write_bytes(path(CampaignTrace::OUTBOX_FILE), dump_json(list));

  // Consent off: the file is not read.
  auto off = make_trace(false);
  EXPECT_TRUE(off->_outbox.empty());
  // A node without consent must not overwrite the stored file with its own empty outbox when it
  // goes away.
  off.reset();
  EXPECT_TRUE(file_exists(path(CampaignTrace::OUTBOX_FILE)));

  write_bytes(path(CampaignTrace::SETTINGS_FILE), "[campaign]\n\nshare_progress=true\n");
  auto on = make_trace(false);
  ASSERT_TRUE(on->is_enabled());
  // The last 64 of 80 entries are taken first, days 17 to 80, and then the three bad ones are
  // dropped, which leaves 61. Filtering first would have started at day 14.
  ASSERT_EQ(on->_outbox.size(), 61u);
  EXPECT_EQ(read_int(on->_outbox.front()["checkpoint"], "day", 0), 17);
  EXPECT_EQ(read_int(on->_outbox.back()["checkpoint"], "day", 0), 80);
  EXPECT_EQ(on->_timer->time_left_ms(), 20000);

  // An unreadable file gives an empty outbox.
  on.reset();
  // Written only after the node is gone, since a node may save its outbox on leaving and replace
  // this text. The content is valid JSON, but not a list.
  write_bytes(path(CampaignTrace::OUTBOX_FILE), "{\"not\": \"a list\"}");
  EXPECT_TRUE(make_trace(false)->_outbox.empty());
  // An oversized file counts as unreadable.
  write_bytes(path(CampaignTrace::OUTBOX_FILE), dump_json(list) + std::string(CampaignTrace::MAX_OUTBOX_BYTES, ' '));
  EXPECT_TRUE(make_trace(false)->_outbox.empty());
}

TEST_F(CampaignTraceTest, FailedWritesChangeNothingAndAreRetried) {
  auto trace = make_trace(false);
  FaultyFileOps faulty;
  ScopedSeam<FileOps> use(faulty);
  faulty.fail(FileOp::RENAME, CampaignTrace::SETTINGS_FILE);
  EXPECT_FALSE(trace->set_enabled(true));
  EXPECT_FALSE(trace->is_enabled());
  EXPECT_FALSE(file_exists(path(CampaignTrace::SETTINGS_FILE)));
  // The filter matches part of a path, so it also catches the ".tmp" file that is written first.
  // The half-written file has to be cleaned up.
  faulty.fail(FileOp::WRITE, CampaignTrace::SETTINGS_FILE);
  EXPECT_FALSE(trace->set_enabled(true));
  EXPECT_FALSE(file_exists(path(std::string(CampaignTrace::SETTINGS_FILE) + ".tmp")));

  ASSERT_TRUE(trace->set_enabled(true));
  EXPECT_NE(read_bytes(path(CampaignTrace::SETTINGS_FILE)).find("share_progress=true"), std::string::npos);
  WorldTurnSim sim = sim_of(ID_A, 2);
  trace->queue_checkpoint(sim, "day");
  faulty.fail(FileOp::RENAME, CampaignTrace::OUTBOX_FILE);
  EXPECT_FALSE(trace->_save_outbox());
  // The flag stays set after a failed save, so the next save tries again instead of taking the
  // file as current.
  EXPECT_TRUE(trace->_dirty);
  EXPECT_TRUE(trace->_save_outbox());
  bool ok = false;
  ojson saved = parse_json(read_bytes(path(CampaignTrace::OUTBOX_FILE)), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], trace->_outbox[0]);
}

TEST_F(CampaignTraceTest, AcceptedBatchReachesTheBackendAsOneReportEvent) {
  FakeBackendServer server;
  ASSERT_TRUE(server.listen(0));
  // Consent has to be on disk before the API starts, because its trace node reads it then.
  write_bytes(path(CampaignTrace::SETTINGS_FILE), "[campaign]\n\nshare_progress=true\n");
  TestHost host;
  auto api = std::make_unique<QuendrelApi>(host.make());
  api->start();
  // The fake server speaks plain HTTP on the local machine, which has to be allowed explicitly.
  api->allow_loopback_http = true;
  api->gateway_urls = {server.gateway_url(1), server.gateway_url(2)};
  CampaignTrace* trace = api->campaign_trace;
  ASSERT_TRUE(trace);
  // The API object is the Qt parent and owns the node, so the pointer is valid only while api
  // lives and must not be deleted here.
  EXPECT_EQ(trace->parent(), api.get());
  ASSERT_TRUE(trace->is_enabled());
  WorldTurnSim sim = sim_of(ID_A, 5);
  trace->queue_checkpoint(sim, "day");
  ASSERT_TRUE(fire(*trace));
  // This upload uses real sockets and needs the event loop, unlike the scripted transport, so the
  // test waits up to five seconds for the answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !trace->_sending; }, 5000));
  EXPECT_TRUE(trace->_outbox.empty());
  // Two gateway addresses are configured, yet an accepted batch is sent once.
  ASSERT_EQ(server.count_calls("reportEvent"), 1u);
  const ojson& req = server.requests().back().req;
  EXPECT_EQ(read_str(req, "event"), "campaign_trace_batch");
  EXPECT_NE(read_str(req, "params").find("batch_id="), std::string::npos);
  // The default of -1 tells a missing user id from the expected 0.
  EXPECT_EQ(read_int(req["userBase"], "userId", -1), 0);
}

}  // namespace
}  // namespace qdr::test
