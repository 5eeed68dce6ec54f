// The fake backend's arena rooms at the wire: `qdr api call` against the in-process server.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include "backend_test_util.h"

namespace qdr::test {
namespace {

struct Wire {
  FakeBackendServer server;
  QTemporaryDir dir;
  int n = 0;

  Wire() {
    ensure_qt_app();
    server.load_store(ojson{{"accounts", ojson{{"1001", ojson{{"userId", 1001}}},
                                               {"1002", ojson{{"userId", 1002}}},
                                               {"1003", ojson{{"userId", 1003}}}}}});
    EXPECT_TRUE(server.listen(0));
  }

  // One call through the tool; the printed line parsed (status -1 when the tool failed to run).
  struct Reply {
    int exit = -1;
    ojson line;
    int64_t code() const { return read_int(line, "code", 99); }
    const ojson& rsp() const { return line["rsp"]; }
  };
  Reply call(const char* fn, int64_t uid, ojson req) {
    req["userBase"] = ojson{{"userId", uid}};
    const QString path = dir.filePath(QString("req%1.json").arg(++n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(dump_json(req)));
    f.close();
    QProcess p;
    p.start(QDR_BINARY, {"api", "call", "--gateway", QString::fromStdString(server.gateway_url(1)), "QuendrelServer",
                         fn, path});
    Reply r;
    if (!p.waitForStarted(5000) || !QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000))
      return r;
    r.exit = p.exitCode();
    bool ok = false;
    r.line = parse_json(p.readAllStandardOutput().trimmed().toStdString(), ok);
    return r;
  }
  Reply queue(int64_t uid, const char* season = "2026-S1", bool cancel = false) {
    return call("matchmakeArena", uid, ojson{{"seasonId", season}, {"ruleVersion", "1.0.0"},
                                             {"preferredFaction", ""}, {"cancelQueue", cancel}});
  }
  Reply submit(int64_t uid, const std::string& room, int64_t seq, const char* type, const ojson& payload) {
    return call("submitRoomAction", uid, ojson{{"roomId", room}, {"actionSeq", seq}, {"actionType", type},
                                               {"payloadJson", dump_json(payload)}, {"stateDigest", "ab"}});
  }
  Reply poll(int64_t uid, const std::string& room, int64_t since = 0) {
    return call("pollRoomState", uid, ojson{{"roomId", room}, {"sinceSeq", since}});
  }
  // POST /_fake/room; the HTTP status.
  int room_op(const ojson& body) {
    QNetworkAccessManager net;
    QNetworkRequest rq(QUrl(QString("http://127.0.0.1:%1/_fake/room").arg(server.port())));
    rq.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = net.post(rq, QByteArray::fromStdString(dump_json(body)));
    QTest::qWaitFor([&] { return reply->isFinished(); }, 5000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
  }
  const ojson& room(const std::string& id) { return server.store()["arena_rooms"][id]; }
};

TEST(ArenaOnlineFake, PairingDraftTurnsAndCommands) {
  Wire w;
  EXPECT_EQ(w.queue(4242).code(), -401);
  auto a = w.queue(1001);
  EXPECT_EQ(a.rsp()["queueStatus"], "queued");
  EXPECT_EQ(a.rsp()["roomId"], "R1");
  // A waiter asking again gets its room again; another season does not pair.
  EXPECT_EQ(w.queue(1001).rsp()["roomId"], "R1");
  EXPECT_EQ(w.queue(1003, "2026-S2").rsp()["roomId"], "R2");
  auto b = w.queue(1002);
  EXPECT_EQ(b.rsp()["queueStatus"], "matched");
  EXPECT_EQ(b.rsp()["roomId"], "R1");
  EXPECT_EQ(w.queue(1001).rsp()["queueStatus"], "matched");
  // A cancel after the match leaves the queue, not the matched room (its client polls the room).
  EXPECT_EQ(w.queue(1001, "2026-S1", true).rsp()["queueStatus"], "cancelled");
  EXPECT_EQ(w.room("R1")["roomStatus"], "drafting");
  EXPECT_EQ(w.room("R1")["members"], ojson::array({1001, 1002}));
  EXPECT_EQ(w.room("R1")["activeUserId"], 1001);

  const ojson pick{{"hero", ojson::object()}, {"army", ojson::array()}};
  EXPECT_EQ(w.poll(1001, "R9").code(), -404);
  EXPECT_EQ(w.submit(1001, "R9", 0, "DRAFT_PICK", pick).code(), -404);
  EXPECT_LT(w.submit(1003, "R1", 0, "DRAFT_PICK", pick).code(), 0);         // not a member
  EXPECT_LT(w.submit(1002, "R1", 0, "DRAFT_PICK", pick).code(), 0);         // not its turn
  EXPECT_LT(w.submit(1001, "R1", 0, "COMBAT_ACTION", pick).code(), 0);      // no battle yet
  EXPECT_LT(w.submit(1001, "R1", 1, "DRAFT_PICK", pick).code(), 0);         // wrong number
  auto p1 = w.submit(1001, "R1", 0, "DRAFT_PICK", pick);
  EXPECT_EQ(p1.code(), 0);
  EXPECT_EQ(p1.rsp()["latestSeq"], 1);
  EXPECT_GT(read_int(p1.rsp(), "turnDeadlineMs", 0), 0);
  EXPECT_EQ(w.room("R1")["activeUserId"], 1002);
  EXPECT_EQ(w.submit(1002, "R1", 1, "DRAFT_PICK", pick).code(), 0);
  EXPECT_EQ(w.room("R1")["roomStatus"], "combat");
  EXPECT_LT(w.submit(1002, "R1", 2, "DRAFT_PICK", pick).code(), 0);
  // Commands from either member at the log's end; a stale number is refused.
  EXPECT_EQ(w.submit(1002, "R1", 2, "COMBAT_ACTION", ojson{{"command", "skip"}, {"winner", -2}}).code(), 0);
  EXPECT_LT(w.submit(1001, "R1", 2, "COMBAT_ACTION", ojson{{"command", "skip"}}).code(), 0);
  auto all = w.poll(1001, "R1", 0);
  EXPECT_EQ(all.rsp()["deltaActions"].size(), 3u);
  EXPECT_EQ(all.rsp()["deltaActions"][0]["actorUserId"], 1001);
  auto since = w.poll(1002, "R1", 2);
  ASSERT_EQ(since.rsp()["deltaActions"].size(), 1u);
  EXPECT_EQ(since.rsp()["deltaActions"][0]["actionSeq"], 3);
  EXPECT_EQ(since.rsp()["deltaActions"][0]["actionType"], "COMBAT_ACTION");
  // A command saying side 1 won ends the room as P2.
  auto end = w.submit(1001, "R1", 3, "COMBAT_ACTION", ojson{{"command", "surrender"}, {"winner", 1}});
  EXPECT_EQ(end.rsp()["roomStatus"], "finished");
  EXPECT_EQ(end.rsp()["winnerResult"], "P2");
  // Cancelling a plain wait leaves the queue, and the room with it.
  EXPECT_EQ(w.queue(1003, "2026-S2", true).rsp()["queueStatus"], "cancelled");
  EXPECT_FALSE(w.server.store()["arena_rooms"].contains("R2"));
  EXPECT_TRUE(w.server.store()["arena_queue"].empty());
}

TEST(ArenaOnlineFake, RoomFaultsAndDeadlines) {
  Wire w;
  w.queue(1001);
  w.queue(1002);
  const ojson pick{{"hero", ojson::object()}};
  w.submit(1001, "R1", 0, "DRAFT_PICK", pick);
  w.submit(1002, "R1", 1, "DRAFT_PICK", pick);
  EXPECT_EQ(w.room_op(ojson{{"op", "drop_reply"}, {"seq", 3}}), 200);
  EXPECT_EQ(w.room_op(ojson{{"op", "tamper"}, {"room", "R1"}, {"seq", 3}}), 200);
  // The dropped reply is an HTTP 500, yet the command is stored.
  auto dropped = w.submit(1001, "R1", 2, "COMBAT_ACTION", ojson{{"command", "skip"}});
  EXPECT_EQ(dropped.exit, 1);
  EXPECT_EQ(w.room("R1")["latestSeq"], 3);
  // The tampered digest comes once.
  EXPECT_NE(w.poll(1002, "R1", 2).rsp()["deltaActions"][0]["stateDigest"], "ab");
  EXPECT_EQ(w.poll(1002, "R1", 2).rsp()["deltaActions"][0]["stateDigest"], "ab");
  EXPECT_EQ(w.room_op(ojson{{"op", "finish"}, {"result", "P2"}}), 200);
  auto fin = w.poll(1001, "R1");
  EXPECT_EQ(fin.rsp()["roomStatus"], "finished");
  EXPECT_EQ(fin.rsp()["winnerResult"], "P2");
  EXPECT_EQ(w.room_op(ojson{{"op", "nope"}}), 404);
  EXPECT_EQ(w.room_op(ojson{{"op", "abort"}, {"room", "R77"}}), 404);
  // An abort at an action ends the room right after storing it.
  w.queue(1001);
  w.queue(1003);
  EXPECT_EQ(w.room_op(ojson{{"op", "abort"}, {"seq", 1}}), 200);
  EXPECT_EQ(w.submit(1001, "R2", 0, "DRAFT_PICK", pick).rsp()["roomStatus"], "aborted");
  EXPECT_EQ(w.room("R2")["latestSeq"], 1);
  // A late draft is aborted; a late battle is lost by the side due.
  w.server.turn_ms = 1;
  w.queue(1001);
  w.queue(1003);
  QTest::qWait(20);
  EXPECT_EQ(w.poll(1001, "R3").rsp()["roomStatus"], "aborted");
  w.server.turn_ms = 0;
  w.queue(1002);
  w.queue(1003);
  w.submit(1002, "R4", 0, "DRAFT_PICK", pick);
  w.submit(1003, "R4", 1, "DRAFT_PICK", pick);
  w.submit(1002, "R4", 2, "COMBAT_ACTION", ojson{{"command", "deploy_done"}, {"nextSide", 1}});
  w.server.store()["arena_rooms"]["R4"]["turnDeadlineMs"] = 1;
  auto late = w.poll(1002, "R4");
  EXPECT_EQ(late.rsp()["roomStatus"], "finished");
  EXPECT_EQ(late.rsp()["winnerResult"], "P1");
  // An oversized payload is refused.
  EXPECT_LT(w.submit(1002, "R4", 3, "COMBAT_ACTION", ojson{{"pad", std::string(70 * 1024, 'x')}}).code(), 0);
}

TEST(ArenaOnlineFake, TurnSecFlagIsKnown) {
  ensure_qt_app();
  const QString exe = QFileInfo(QDR_BINARY).dir().filePath("qdr-fake-backend");
  QProcess p;
  p.start(exe, {"--port", "0", "--turn-sec", "-1"});
  ASSERT_TRUE(p.waitForFinished(5000));
  EXPECT_EQ(p.exitCode(), 2);
  p.start(exe, {"--port", "0", "--turn-sec", "1", "--idle-sec", "1"});
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace
}  // namespace qdr::test
