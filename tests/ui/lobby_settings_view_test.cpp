// The arena lobby against the in-process fake backend: sign-in gate, queue, wait with backoff,
// resume file, leave and cancel, and the leaderboard. Time moves on a test clock.

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "arena_online_fixture.h"
#include "platform/file_ops.h"
#include "platform/key_file.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/kit/system_shell.h"

namespace qdr::test {
namespace {

// Runs a real LobbySettingsView against a backend started in SetUp and checks it from three sides:
// the view's own state, the resume file on disk and the calls the server counted. Replies arrive
// in real time and are awaited with wait(), while the lobby's pauses end when tick() moves the
// test clock. The two must alternate: a reply has to reach the lobby before the clock moves, or
// the pause that should end has not begun. Identity sits in the shared api object, and the lobby
// takes it up for its buttons when refresh_account_info() runs.
class ArenaOnlineLobby : public ArenaOnlineFixture {
 protected:
  // The backend is up before the lobby is built. The second leaderboard record holds nothing but a
  // rank, so its row shows which name and rating the view fills in by itself.
  void SetUp() override {
    ShellFixture::SetUp();
    start_backend(ojson{{"arena_leaderboard",
                         ojson::array({ojson{{"rank", 1}, {"displayName", "Ada"}}, ojson{{"rank", 2}}})}});
    lobby = std::make_unique<LobbySettingsView>();
    lobby->resize(1280, 720);
    lobby->init_lobby();
    lobby->show();
  }
  // SetUp in reverse: the lobby is destroyed while the backend and the shell it works with still
  // stand.
  void TearDown() override {
    lobby.reset();
    stop_backend();
    ShellFixture::TearDown();
  }
  QPushButton* button(const char* name) { return lobby->findChild<QPushButton*>(name); }
  // The clock alone wakes nothing, so due waits are run by hand after the jump. Seconds become
  // whole milliseconds (1.5 gives 1500), and a wait that falls due exactly at the new time counts
  // as due.
  void tick(double sec) {
    clock.advance_ms(static_cast<int64_t>(sec * 1000));
    lobby->_wake_due_waits();
  }
  // A press where the player's pointer lands, through the lobby's window.
  void press(QWidget* w) { ASSERT_TRUE(ui_test::pressed(w)); }
  // The visible widgets of a name that lie (at least partly) outside the window.
  int outside(const QString& name) {
    int n = 0;
    // The widget's rectangle is moved into lobby coordinates and must fit whole, so one pixel over
    // the edge counts. A name that matches no visible widget also gives 0, so callers check
    // separately that the rows exist.
    for (QWidget* w : lobby->findChildren<QWidget*>(name))
      if (w->isVisible() && !lobby->rect().contains(QRect(w->mapTo(lobby.get(), QPoint(0, 0)), w->size()))) ++n;
    return n;
  }
  // Sets the id directly, with no sign-in request to the server, then has the lobby read it again.
  // Tests that need the server's account data call api->sign_in() instead.
  void sign_in_as_me() {
    api->user_id = ME;
    lobby->refresh_account_info();
  }

  // Held by pointer so that TearDown can end the lobby before the backend stops.
  std::unique_ptr<LobbySettingsView> lobby;
};

TEST_F(ArenaOnlineLobby, SignedOutCannotQueueAndLoadsNoBoardByItself) {
  lobby->refresh_account_info();
  frames(3);
  EXPECT_FALSE(button("BtnMatchmake")->isEnabled());
  EXPECT_TRUE(button("BtnSignIn")->isVisible());
  // Showing the lobby and refreshing the account while signed out must not send a leaderboard
  // request.
  EXPECT_EQ(lobby->_lb_requests, 0);
  EXPECT_EQ(lobby->findChild<QWidget*>("DormantAsyncControls")->isVisible(), false);
  // The refresh button still asks; names and ratings default.
  press(button("BtnLeaderboard"));
  ASSERT_TRUE(wait([&] { return lobby->_lb_fetched_once; }));
  const auto rows = lobby->findChildren<QFrame*>("LobbyBoardRow");
  ASSERT_EQ(rows.size(), 2);
  bool quendrel = false, thousand = false;
  // Label order inside a row is not fixed by this test: each flag gathers over the labels, and
  // both must have been found by the end.
  for (QLabel* l : rows[1]->findChildren<QLabel*>()) {
    quendrel |= l->text() == "Quendrel";
    thousand |= l->text().startsWith("1000 ELO");
  }
  EXPECT_TRUE(quendrel && thousand);
  // Signed in with the board loaded: no second load by itself.
  sign_in_as_me();
  frames(2);
  // The one request is the press above. Signing in afterwards adds none, because the board has
  // already been fetched.
  EXPECT_EQ(lobby->_lb_requests, 1);
  EXPECT_TRUE(button("BtnMatchmake")->isEnabled());
}

TEST_F(ArenaOnlineLobby, QueueWaitWithBackoffThenMatchStoresAndEmits) {
  sign_in_as_me();
  // The spy is attached before the press, so no emission can slip past it.
  QSignalSpy matched(lobby.get(), &LobbySettingsView::arena_room_matched);
  ASSERT_TRUE(ui_test::pressed(button("BtnMatchmake")));
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::WAITING; }));
  EXPECT_FALSE(button("BtnMatchmake")->isEnabled());
  EXPECT_EQ(button("BtnMatchmake")->text(), t("UI_MATCHMAKING_BUSY"));
  // Three failed polls (each tried on both gateways): pauses of 2, 4 and 8 seconds.
  FakeBackendServer::Fault f;
  f.function = "pollRoomState";
  f.status = 503;
  f.count = 6;
  server->add_fault(f);
  // Taken as a baseline once the lobby is waiting and no pause has ended, so the loop below checks
  // increases rather than totals.
  size_t polls = server->count_calls("pollRoomState");
  // Each round stops half a second short and expects silence, then covers the rest. For the first
  // pause, 1.5 s brings no call and the next 0.5 s brings two, one for each gateway.
  for (double pause : {2.0, 4.0, 8.0}) {
    tick(pause - 0.5);
    QTest::qWait(30);
    EXPECT_EQ(server->count_calls("pollRoomState"), polls) << pause;
    tick(0.5);
    ASSERT_TRUE(wait([&] { return server->count_calls("pollRoomState") == polls + 2; })) << pause;
    polls += 2;
    // The server counts a call when the request arrives, which is before the lobby has the answer.
    // This gives the second failure time to get back, so the next pause has started when the clock
    // moves.
    QTest::qWait(30);
  }
  EXPECT_EQ(lobby->findChild<QLabel*>("LobbyStatus")->text(), t("UI_QUEUE_RECONNECT"));
  // The fourth wait is 8 s too; its "queued" answer says busy and brings the pause back to 2.
  tick(8.0);
  ASSERT_TRUE(wait([&] { return lobby->findChild<QLabel*>("LobbyStatus")->text() == t("UI_MATCHMAKING_BUSY"); }));
  ++polls;
  // "matched" for the rival proves the player was already waiting in the queue. The lobby does not
  // know yet and learns of it from its next poll.
  ASSERT_EQ(read_str(await_task(rival->matchmake_arena("")).rsp, "queueStatus"), "matched");
  // Two seconds are enough only because the good answer reset the backoff. With the pause still at
  // 8 s no poll would fall due here.
  tick(2.0);
  ASSERT_TRUE(wait([&] { return matched.size() == 1; }));
  EXPECT_EQ(matched[0][0].toString(), "R1");
  EXPECT_EQ(lobby->_queue_state, QueueState::IDLE);
  // The room is stored together with its user, which lets a later press decide whether the file
  // belongs to whoever is signed in.
  EXPECT_EQ(KeyFile::read_value(lobby->arena_resume_path, "arena", "room"), std::optional<std::string>("R1"));
  EXPECT_EQ(KeyFile::read_value(lobby->arena_resume_path, "arena", "user"), std::optional<std::string>("1001"));
  // The queue button takes the same user back into the open room.
  ASSERT_TRUE(ui_test::pressed(button("BtnMatchmake")));
  ASSERT_TRUE(wait([&] { return matched.size() == 2; }));
  // One call is the player's first press and one is the rival's. The second press added none, so
  // it went back by the resume file and not through the queue.
  EXPECT_EQ(server->count_calls("matchmakeArena"), 2u);
}

TEST_F(ArenaOnlineLobby, LeavingWhileJoiningStoresAMatchWithoutEmitting) {
  sign_in_as_me();
  // The rival queues first, so the player's own request is answered with a match at once.
  ASSERT_EQ(read_str(await_task(rival->matchmake_arena("")).rsp, "queueStatus"), "queued");
  QSignalSpy matched(lobby.get(), &LobbySettingsView::arena_room_matched);
  ASSERT_TRUE(ui_test::pressed(button("BtnMatchmake")));
  // Checked with no wait in between: the request is out and its reply has not been handled, which
  // is the moment this test is about.
  EXPECT_EQ(lobby->_queue_state, QueueState::JOINING);
  lobby->hide();
  lobby->cancel_active_queue_if_needed();
  // Leaving during a join just sets a flag. The request runs on, and its reply is still handled so
  // that the room is not lost.
  EXPECT_TRUE(lobby->_leave_requested);
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::IDLE; }));
  EXPECT_EQ(matched.size(), 0);
  // The match was made on the server, so it is saved although nothing was emitted. The next press
  // finds it here and emits then.
  EXPECT_EQ(KeyFile::read_value(lobby->arena_resume_path, "arena", "room"), std::optional<std::string>("R1"));
  lobby->show();
  ASSERT_TRUE(ui_test::pressed(button("BtnMatchmake")));
  ASSERT_TRUE(wait([&] { return matched.size() == 1; }));
  // Another user's file is kept and ignored.
  api->user_id = RIVAL;
  lobby->refresh_account_info();
  // Written by hand with user 1001 while the rival is signed in. The lobby must pass over the file
  // without deleting it, since its owner may still come back for the room.
  ASSERT_TRUE(FileOps::current().write_file(lobby->arena_resume_path, "[arena]\nuser=1001\nroom=\"R1\"\n"));
  ASSERT_TRUE(ui_test::pressed(button("BtnMatchmake")));
  ASSERT_TRUE(wait([&] { return matched.size() == 2; }));  // the rival's own room, by the queue
  EXPECT_TRUE(FileOps::current().exists(lobby->arena_resume_path));
}

TEST_F(ArenaOnlineLobby, ThreeFailedCancelsLeaveARetryAndAUserChangeEndsTheStep) {
  sign_in_as_me();
  ASSERT_TRUE(ui_test::pressed(button("BtnMatchmake")));
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::WAITING; }));
  FakeBackendServer::Fault f;
  // A cancel goes through the same backend function as a join. The fault is therefore added after
  // the lobby is waiting, or it would hit the join instead.
  f.function = "matchmakeArena";
  f.status = 500;
  f.count = 6;  // three attempts, each tried on both gateways
  server->add_fault(f);
  ASSERT_TRUE(ui_test::pressed(button("BtnCancelQueue")));
  EXPECT_EQ(lobby->_queue_state, QueueState::CANCELLING);
  // Each reply is let in before the clock moves.
  ASSERT_TRUE(wait([&] { return server->count_calls("matchmakeArena") == 3; }));
  // The count of 3 is one join plus the first cancel attempt on two gateways. The second attempt
  // makes it 5, and the third uses up the last two faults.
  QTest::qWait(50);
  tick(2.0);
  ASSERT_TRUE(wait([&] { return server->count_calls("matchmakeArena") == 5; }));
  QTest::qWait(50);
  tick(4.0);
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::CANCEL_RETRY; }));
  EXPECT_EQ(button("BtnCancelQueue")->text(), t("UI_QUEUE_CANCEL_RETRY"));
  EXPECT_TRUE(button("BtnCancelQueue")->isEnabled());
  EXPECT_FALSE(button("BtnMatchmake")->isEnabled());
  // No fault is left, so this manual retry gets through and the lobby returns to idle.
  ASSERT_TRUE(ui_test::pressed(button("BtnCancelQueue")));
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::IDLE; }));
  EXPECT_EQ(lobby->findChild<QLabel*>("LobbyStatus")->text(), t("UI_MATCHMAKING_CANCELLED"));

  // A user change ends the wait at its next check and clears the room.
  ASSERT_TRUE(ui_test::pressed(button("BtnMatchmake")));
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::WAITING; }));
  // No refresh_account_info() here: the lobby has to notice the new user by itself when its pause
  // ends.
  api->user_id = RIVAL;
  QTest::qWait(50);
  tick(2.0);
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::IDLE; }));
  EXPECT_TRUE(lobby->active_room_id.isEmpty());
}

TEST_F(ArenaOnlineLobby, ACancelRacingAJoinAcceptsTheMatch) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(lobby.get()));
  sign_in_as_me();
  QSignalSpy matched(lobby.get(), &LobbySettingsView::arena_room_matched);
  press(button("BtnMatchmake"));
  ASSERT_TRUE(wait([&] { return lobby->_queue_state == QueueState::WAITING; }));
  // The rival joins, then the player asks to leave before the next wait is over.
  ASSERT_EQ(read_str(await_task(rival->matchmake_arena("")).rsp, "queueStatus"), "matched");
  frames(2);
  // No tick follows, so the match comes back with the reply to the cancel and not from a poll. The
  // player ends up in the room although he asked to leave the queue.
  press(button("BtnCancelQueue"));
  ASSERT_TRUE(wait([&] { return matched.size() == 1; }));
  EXPECT_EQ(matched[0][0].toString(), "R1");
  EXPECT_EQ(lobby->_queue_state, QueueState::IDLE);
  EXPECT_EQ(KeyFile::read_value(lobby->arena_resume_path, "arena", "room"), std::optional<std::string>("R1"));
  EXPECT_TRUE(button("BtnMatchmake")->isEnabled());
  // The cancel must not have closed the room on the server, where the rival is already in it.
  EXPECT_EQ(server->store()["arena_rooms"]["R1"]["roomStatus"], "drafting");
}

TEST_F(ArenaOnlineLobby, TheEmptyBoardTextIsDrawnOnce) {
  // Repeated refreshes would pile up copies if each one added a label without removing or hiding
  // the last.
  for (int i = 0; i < 3; ++i) lobby->refresh_texts();
  lobby->refresh_account_info();
  QCoreApplication::processEvents();
  int shown = 0;
  for (QLabel* l : lobby->findChildren<QLabel*>("LobbyBoardEmpty")) shown += l->isVisible();
  EXPECT_EQ(shown, 1);
}

TEST_F(ArenaOnlineLobby, HostileRepliesStayInsideTheWindow) {
  const std::string guid(32, 'a');
  const std::string long_name(200000, 'W');
  const std::string huge = "9223372036854775807";
  server->store()["accounts"]["1001"] = ojson{{"userId", ME}, {"guid", guid}, {"displayName", long_name}};
  // Two of the six entries are objects. Their numbers sit at the 64-bit limit or far beyond it
  // (1e300), one rating is text, and one name carries markup and a line break.
  server->store()["arena_leaderboard"] = ojson::array(
      {ojson{{"rank", 1}, {"displayName", std::string(190, 'M')}, {"rating", 9223372036854775807LL},
             {"wins", 9223372036854775807LL}, {"losses", 1e300}},
       7, nullptr, "row", ojson::array({1}),
       ojson{{"rank", 2}, {"displayName", "<b>Bold</b>\n<img src=x>"}, {"rating", "lots"}}});
  api->user_id = ME;
  api->guid = guid;
  // A real sign-in, unlike sign_in_as_me(), because the long name has to come in through the
  // server's reply to be cut.
  ASSERT_TRUE(await_task(api->sign_in(QuendrelApi::PROVIDER_ANONYMOUS)).ok);
  // Cut where read and kept: the cached file no longer carries the whole name.
  EXPECT_EQ(QString::fromStdString(api->display_name).size(), QuendrelApi::DISPLAY_NAME_MAX_CHARS);
  lobby->refresh_account_info();
  press(button("BtnLeaderboard"));
  ASSERT_TRUE(wait([&] { return lobby->_lb_fetched_once; }));
  frames(2);
  QCoreApplication::processEvents();
  const auto rows = lobby->findChildren<QFrame*>("LobbyBoardRow");
  ASSERT_EQ(rows.size(), 2);  // the entries that are not records are skipped
  EXPECT_EQ(lobby->findChild<QLabel*>("LobbyStatus")->text(), t("UI_LEADERBOARD") + " · 2");
  bool plain = false;
  // text() returns the string as it was set, so this checks that the tags were neither stripped
  // nor escaped on the way in.
  for (QLabel* l : rows[1]->findChildren<QLabel*>()) plain |= l->text().startsWith("<b>Bold</b>");
  EXPECT_TRUE(plain);
  for (const char* name : {"LobbyPlayerName", "LobbyBoardRow", "BtnLeaderboard", "BtnMatchmake", "LobbyStatusPanel"})
    EXPECT_EQ(outside(name), 0) << name;
  EXPECT_LE(lobby->findChild<QWidget*>("LobbyPage")->width(), lobby->width());
  EXPECT_TRUE(lobby->findChild<QLabel*>("LobbyPlayerName")->text().startsWith("WWWW"));
}

TEST_F(ArenaOnlineLobby, TheHiddenAsyncControlsSendTheirRequests) {
  // Built, hidden, the create and join buttons disabled; a player cannot reach them, so the test
  // runs their actions directly.
  sign_in_as_me();
  for (const char* name : {"BtnCreateAsync", "BtnJoinAsync", "BtnListAsync", "BtnCopyInvite"})
    EXPECT_FALSE(button(name)->isVisible()) << name;
  EXPECT_FALSE(button("BtnCreateAsync")->isEnabled());
  EXPECT_FALSE(button("BtnJoinAsync")->isEnabled());
  FakeSystemShell shell;
  // install() hands back the shell that was in place. It is put back at the end because the fake
  // one lives on this test's stack.
  SystemShell* previous = SystemShell::install(&shell);
  lobby->findChild<QComboBox*>("LobbyFaction")->setCurrentIndex(3);
  auto create_task = lobby->_on_create_async();
  ASSERT_TRUE(wait([&] { return !lobby->last_invite_code.isEmpty(); }));
  ASSERT_EQ(server->count_calls("createAsyncMatch"), 1u);
  // Refers to the newest entry in the server's request log, so it is read before the next action
  // sends another request.
  const ojson& create = server->requests().back().req;
  EXPECT_EQ(read_str(create, "factionId"), "EMBODIED_WORLD");
  EXPECT_EQ(read_str(create, "heroId"), "");
  const ojson config = create["config"];
  EXPECT_EQ(read_str(config, "mapTemplateId"), "TPL_4P_STANDARD");
  EXPECT_EQ(read_str(config, "seed"), std::to_string(clock.unix_seconds()));
  // The fallbacks in these reads differ from the expected values (0 against 4, false against
  // true), so a missing field fails instead of passing by default.
  EXPECT_EQ(read_int(config, "maxPlayers", 0), 4);
  EXPECT_TRUE(read_bool(config, "singleHeroMode", false));
  EXPECT_TRUE(read_bool(config, "enableTide", false));
  EXPECT_EQ(read_int(config, "turnTimeoutHours", 0), 24);
  EXPECT_EQ(read_str(config, "ruleVersion"), "1.0.0");
  EXPECT_EQ(read_int(create["userBase"], "userId", 0), ME);
  EXPECT_EQ(lobby->last_invite_code, "INV1001");
  button("BtnCopyInvite")->click();  // hidden from players (see above): no press can reach it
  EXPECT_EQ(shell.clipboard, "INV1001");

  lobby->findChild<QLineEdit*>("AsyncInviteCode")->setText(" INV7 ");
  auto join_task = lobby->_on_join_async();
  ASSERT_TRUE(wait([&] { return server->count_calls("joinAsyncMatch") == 1u; }));
  // The typed code had a space on each side; the request must carry it trimmed.
  EXPECT_EQ(read_str(server->requests().back().req, "inviteCode"), "INV7");
  EXPECT_EQ(read_str(server->requests().back().req, "factionId"), "EMBODIED_WORLD");

  button("BtnListAsync")->click();  // hidden from players, as above
  ASSERT_TRUE(wait([&] { return server->count_calls("listMyAsyncMatches") == 1; }));
  EXPECT_FALSE(read_bool(server->requests().back().req, "includeFinished", true));
  SystemShell::install(previous);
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
  // Measured before the notice appears and compared twice, while it shows and after it has gone.
  const QPoint rest = queue->mapTo(lobby.get(), QPoint(0, 0));
  lobby->show_notice("The match was called off.");
  frames(2);
  QCoreApplication::processEvents();
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(queue->mapTo(lobby.get(), QPoint(0, 0)), rest);
  // Long enough for the notice to run out. tick() also wakes the wait that hides the panel.
  tick(4.5);
  frames(2);
  QCoreApplication::processEvents();
  ASSERT_FALSE(panel->isVisible());
  EXPECT_EQ(queue->mapTo(lobby.get(), QPoint(0, 0)), rest);
}

}  // namespace qdr::test
