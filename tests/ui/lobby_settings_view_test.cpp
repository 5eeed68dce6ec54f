// The arena lobby against the in-process fake backend: sign-in gate, queue, wait with backoff,
// resume file, leave and cancel, and the leaderboard. Time moves on a test clock.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "arena_online_fixture.h"
#include "platform/file_ops.h"
#include "platform/key_file.h"
#include "ui/arena/lobby_settings_view.h"

namespace qdr::test {
namespace {

class ArenaOnlineLobby : public ArenaOnlineFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    start_backend(ojson{{"arena_leaderboard",
                         ojson::array({ojson{{"rank", 1}, {"displayName", "Ada"}}, ojson{{"rank", 2}}})}});
    lobby = std::make_unique<LobbySettingsView>();
    lobby->resize(1280, 720);
    lobby->init_lobby();
    lobby->show();
  }
  void TearDown() override {
    lobby.reset();
    stop_backend();
    ShellFixture::TearDown();
  }
  QPushButton* button(const char* name) { return lobby->findChild<QPushButton*>(name); }
  void tick(double sec) {
    clock.advance_ms(static_cast<int64_t>(sec * 1000));
    lobby->_wake_due_waits();
  }
  void sign_in_as_me() {
    api->user_id = ME;
    lobby->refresh_account_info();
  }

  std::unique_ptr<LobbySettingsView> lobby;
};

TEST_F(ArenaOnlineLobby, SignedOutCannotQueueAndLoadsNoBoardByItself) {
  lobby->refresh_account_info();
  frames(3);
  EXPECT_FALSE(button("BtnMatchmake")->isEnabled());
  EXPECT_TRUE(button("BtnSignIn")->isVisible());
  EXPECT_EQ(lobby->_lb_requests, 0);
  EXPECT_EQ(lobby->findChild<QWidget*>("DormantAsyncControls")->isVisible(), false);
  // The refresh button still asks; names and ratings default.
  button("BtnLeaderboard")->click();
  ASSERT_TRUE(wait([&] { return lobby->_lb_fetched_once; }));
  const auto rows = lobby->findChildren<QFrame*>("LobbyBoardRow");
  ASSERT_EQ(rows.size(), 2);
  bool quendrel = false, thousand = false;
  for (QLabel* l : rows[1]->findChildren<QLabel*>()) {
    quendrel |= l->text() == "Quendrel";
    thousand |= l->text().startsWith("1000 ELO");
  }
  EXPECT_TRUE(quendrel && thousand);
  // Signed in with the board loaded: no second load by itself.
  sign_in_as_me();
  frames(2);
  EXPECT_EQ(lobby->_lb_requests, 1);
  EXPECT_TRUE(button("BtnMatchmake")->isEnabled());
}

TEST_F(ArenaOnlineLobby, QueueWaitWithBackoffThenMatchStoresAndEmits) {
  sign_in_as_me();
  QSignalSpy matched(lobby.get(), &LobbySettingsView::arena_room_matched);
  button("BtnMatchmake")->click();
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::WAITING; }));
  EXPECT_FALSE(button("BtnMatchmake")->isEnabled());
  EXPECT_EQ(button("BtnMatchmake")->text(), t("UI_MATCHMAKING_BUSY"));
  // Three failed polls (each tried on both gateways): pauses of 2, 4 and 8 seconds.
  FakeBackendServer::Fault f;
  f.function = "pollRoomState";
  f.status = 503;
  f.count = 6;
  server->add_fault(f);
  size_t polls = server->count_calls("pollRoomState");
  for (double pause : {2.0, 4.0, 8.0}) {
    tick(pause - 0.5);
    QTest::qWait(30);
    EXPECT_EQ(server->count_calls("pollRoomState"), polls) << pause;
    tick(0.5);
    ASSERT_TRUE(wait([&] { return server->count_calls("pollRoomState") == polls + 2; })) << pause;
    polls += 2;
    QTest::qWait(30);
  }
  EXPECT_EQ(lobby->findChild<QLabel*>("LobbyStatus")->text(), t("UI_QUEUE_RECONNECT"));
  // The fourth wait is 8 s too; its "queued" answer says busy and brings the pause back to 2.
  tick(8.0);
  ASSERT_TRUE(wait([&] { return lobby->findChild<QLabel*>("LobbyStatus")->text() == t("UI_MATCHMAKING_BUSY"); }));
  ++polls;
  ASSERT_EQ(read_str(await_task(rival->matchmake_arena("")).rsp, "queueStatus"), "matched");
  tick(2.0);
  ASSERT_TRUE(wait([&] { return matched.size() == 1; }));
  EXPECT_EQ(matched[0][0].toString(), "R1");
  EXPECT_EQ(lobby->_queue_state, QueueState::IDLE);
  EXPECT_EQ(KeyFile::read_value(lobby->arena_resume_path, "arena", "room"), std::optional<std::string>("R1"));
  EXPECT_EQ(KeyFile::read_value(lobby->arena_resume_path, "arena", "user"), std::optional<std::string>("1001"));
  // The queue button takes the same user back into the open room.
  button("BtnMatchmake")->click();
  ASSERT_TRUE(wait([&] { return matched.size() == 2; }));
  EXPECT_EQ(server->count_calls("matchmakeArena"), 2u);
}

TEST_F(ArenaOnlineLobby, LeavingWhileJoiningStoresAMatchWithoutEmitting) {
  sign_in_as_me();
  ASSERT_EQ(read_str(await_task(rival->matchmake_arena("")).rsp, "queueStatus"), "queued");
  QSignalSpy matched(lobby.get(), &LobbySettingsView::arena_room_matched);
  button("BtnMatchmake")->click();
  EXPECT_EQ(lobby->_queue_state, QueueState::JOINING);
  lobby->hide();
  lobby->cancel_active_queue_if_needed();
  EXPECT_TRUE(lobby->_leave_requested);
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::IDLE; }));
  EXPECT_EQ(matched.size(), 0);
  EXPECT_EQ(KeyFile::read_value(lobby->arena_resume_path, "arena", "room"), std::optional<std::string>("R1"));
  lobby->show();
  button("BtnMatchmake")->click();
  ASSERT_TRUE(wait([&] { return matched.size() == 1; }));
  // Another user's file is kept and ignored.
  api->user_id = RIVAL;
  lobby->refresh_account_info();
  ASSERT_TRUE(FileOps::current().write_file(lobby->arena_resume_path, "[arena]\nuser=1001\nroom=\"R1\"\n"));
  button("BtnMatchmake")->click();
  ASSERT_TRUE(wait([&] { return matched.size() == 2; }));  // the rival's own room, by the queue
  EXPECT_TRUE(FileOps::current().exists(lobby->arena_resume_path));
}

TEST_F(ArenaOnlineLobby, ThreeFailedCancelsLeaveARetryAndAUserChangeEndsTheStep) {
  sign_in_as_me();
  button("BtnMatchmake")->click();
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::WAITING; }));
  FakeBackendServer::Fault f;
  f.function = "matchmakeArena";
  f.status = 500;
  f.count = 6;  // three attempts, each tried on both gateways
  server->add_fault(f);
  button("BtnCancelQueue")->click();
  EXPECT_EQ(lobby->_queue_state, QueueState::CANCELLING);
  // Each reply is let in before the clock moves.
  ASSERT_TRUE(wait([&] { return server->count_calls("matchmakeArena") == 3; }));
  QTest::qWait(50);
  tick(2.0);
  ASSERT_TRUE(wait([&] { return server->count_calls("matchmakeArena") == 5; }));
  QTest::qWait(50);
  tick(4.0);
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::CANCEL_RETRY; }));
  EXPECT_EQ(button("BtnCancelQueue")->text(), t("UI_QUEUE_CANCEL_RETRY"));
  EXPECT_TRUE(button("BtnCancelQueue")->isEnabled());
  EXPECT_FALSE(button("BtnMatchmake")->isEnabled());
  button("BtnCancelQueue")->click();
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::IDLE; }));
  EXPECT_EQ(lobby->findChild<QLabel*>("LobbyStatus")->text(), t("UI_MATCHMAKING_CANCELLED"));

  // A user change ends the wait at its next check and clears the room.
  button("BtnMatchmake")->click();
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::WAITING; }));
  api->user_id = RIVAL;
  QTest::qWait(50);
  tick(2.0);
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::IDLE; }));
  EXPECT_TRUE(lobby->active_room_id.isEmpty());
}

}  // namespace
}  // namespace qdr::test

namespace qdr::test {

TEST_F(ArenaOnlineLobby, ANoticeMovesNothingBelowIt) {
  frames(2);
  QCoreApplication::processEvents();
  QPushButton* queue = button("BtnMatchmake");
  auto* panel = lobby->findChild<QWidget*>("LobbyStatusPanel");
  ASSERT_TRUE(queue && panel);
  const QPoint rest = queue->mapTo(lobby.get(), QPoint(0, 0));
  lobby->show_notice("The match was called off.");
  frames(2);
  QCoreApplication::processEvents();
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(queue->mapTo(lobby.get(), QPoint(0, 0)), rest);
  tick(4.5);
  frames(2);
  QCoreApplication::processEvents();
  ASSERT_FALSE(panel->isVisible());
  EXPECT_EQ(queue->mapTo(lobby.get(), QPoint(0, 0)), rest);
}

}  // namespace qdr::test
