// The online room client against the in-process fake backend, with a scripted second user who keeps
// its own copy of the battle: match, draft, fight to the end, desync and resync, dropped replies,
// resumed rooms and server results. Time moves on a test clock.

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include "arena_online_fixture.h"
#include "platform/file_ops.h"
#include "platform/saves/save_service.h"
#include "platform/user_paths.h"
#include "sim/arena/arena_bot_moves.h"
#include "sim/arena/arena_draft_sim.h"
#include "sim/arena/arena_room_protocol.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_bot.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_session.h"
#include "ui/battle/battle_hud.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/menus/tutorial_overlay.h"

namespace qdr::test {
namespace {

class ArenaOnlineRoom : public ArenaOnlineFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    start_backend();
  }
  void TearDown() override {
    app.reset();
    stop_backend();
    ShellFixture::TearDown();
  }

  ojson& room() { return server->store()["arena_rooms"]["R1"]; }
  // The client's next wait is over.
  void tick(double sec) {
    clock.advance_ms(static_cast<int64_t>(sec * 1000));
    app->arena->_wake_due_waits();
  }
  HexBattleView* view() { return app->battle_view; }

  // Both users matched in R1, the player (signed in by the root screen's start) first to pick.
  void match() {
    api->user_id = me = ME;
    ASSERT_EQ(read_str(await_task(api->matchmake_arena("")).rsp, "queueStatus"), "queued");
    ASSERT_EQ(read_str(await_task(rival->matchmake_arena("")).rsp, "queueStatus"), "matched");
  }
  // The rival's honest pick of another faction than the player's.
  ojson rival_pick() {
    const DataLoader& d = app->loader;
    const ojson hero = d.get_faction_heroes("OPEN_DIFFUSION").front();
    const Army army = ArenaDraftSim::build_balanced_arena_army(d, "OPEN_DIFFUSION", hero, 5);
    ojson h = hero;
    h["level"] = 8;
    return ojson{{"hero", h}, {"army", army_to_json(army)}};
  }
  // Match, the player's pick through the draft screen, the rival's through the wire: the battle shows.
  void draft_both() {
    match();
    app->_open_online_draft("R1");
    ASSERT_TRUE(wait([&] { return app->draft_view->online_status == "UI_ONLINE_DRAFT_YOUR_TURN"; }))
        << app->draft_view->online_status.toStdString();
    ASSERT_TRUE(ui_test::pressed(app->draft_view->findChild<QPushButton*>("BtnDraftStart")));
    ASSERT_TRUE(wait([&] { return app->draft_view->online_status == "UI_ONLINE_WAIT_DRAFT"; }));
    ASSERT_TRUE(await_task(rival->submit_room_action("R1", 1, "DRAFT_PICK", dump_json(rival_pick()), "")).ok);
    tick(2.0);
    ASSERT_TRUE(wait([&] { return app->mode() == ShellMode::BATTLE; }));
    ASSERT_TRUE(app->sim);
    rival_sync();
  }
  // The rival's copy of the battle, built from the log and kept up by polling.
  void rival_sync() {
    GatewayResult r = await_task(rival->poll_room_state("R1", 0));
    ASSERT_TRUE(r.ok);
    const RoomState s = RoomState::from_json(r.rsp);
    if (!rival_sim) {
      picks = ArenaRoomProtocol::read_picks(app->loader, s.deltaActions);
      ASSERT_TRUE(picks.readable);
      rival_sim = std::make_unique<HexCombatSim>();
      ArenaRoomProtocol::setup_room_battle(*rival_sim, app->loader, picks, "R1");
    }
    const OnlineApplyResult res =
        ArenaRoomProtocol::_apply_online_actions(*rival_sim, s.deltaActions, picks.actors, rival_seq);
    ASSERT_FALSE(res.failed) << res.reason;
  }
  // The rival's move sent; false when it is not to act.
  bool rival_move(const std::string& forced = {}) {
    if (rival_sim->finished) return false;
    std::optional<ArenaBotMove> m = forced.empty() ? ArenaBotMoves::choose(*rival_sim, 1)
                                                   : std::optional<ArenaBotMove>(ArenaBotMove{forced, ojson::array()});
    if (!m || !rival_sim->apply_arena_command(m->command, m->args, 1)) return false;
    const CombatActionPayload p = CombatActionPayload::after_command(*rival_sim, m->command, m->args);
    GatewayResult r = await_task(rival->submit_room_action("R1", rival_seq, "COMBAT_ACTION", dump_json(p.to_json()),
                                                           rival_sim->arena_state_digest()));
    EXPECT_TRUE(r.ok);
    ++rival_seq;
    return true;
  }
  // The player's move through the battle screen, waited until the server took it.
  bool my_move() {
    const auto m = ArenaBotMoves::choose(*app->sim, 0);
    if (!m) return false;
    const int64_t before = app->arena->_online_battle_seq;
    if (!view()->perform_action(m->command, m->args)) return false;
    return wait([&] { return app->arena->_online_battle_seq == before + 1 || app->mode() != ShellMode::BATTLE; });
  }
  // Plays both sides until the battle ends (or `stop_at` actions are in).
  void play(int64_t stop_at = 100000) {
    for (int guard = 0; guard < 2000 && !app->sim->finished && rival_seq < stop_at; ++guard) {
      if (app->sim->arena_next_side() == 0) {
        ASSERT_TRUE(my_move());
        rival_sync();
      } else {
        ASSERT_TRUE(rival_move());
        const int64_t want = rival_seq;
        tick(ArenaSession::BATTLE_POLL_SEC);
        ASSERT_TRUE(wait([&] { return app->arena->_online_battle_seq >= want || app->arena->_online_battle_failed; }));
        if (app->arena->_online_battle_failed) return;
      }
    }
  }

  std::unique_ptr<HexCombatSim> rival_sim;
  RoomPicks picks;
  int64_t rival_seq = 2;
  int64_t me = 0;
};

TEST_F(ArenaOnlineRoom, MatchDraftAndFightToTheEnd) {
  MainApp& a = make_app();
  a.show();
  std::vector<ojson> finishes;
  a.event_spy = [&](const std::string& n, const ojson& p) {
    if (n == "arena_online_finish") finishes.push_back(p);
  };
  const std::string resume = UserPaths::current().file("arena_room.cfg");
  ASSERT_TRUE(FileOps::current().write_file(resume, "room_id=R1\n"));
  draft_both();
  EXPECT_EQ(a.arena->_online_players, (std::array<int64_t, 2>{me, RIVAL}));
  EXPECT_EQ(view()->player_side, 0);
  EXPECT_FALSE(view()->online_input_locked);
  EXPECT_EQ(a.sim->ai_tier, "MASTER");
  // The defender deploys first; then no poll goes out while a command of ours is on its way.
  ASSERT_TRUE(rival_move());
  tick(ArenaSession::BATTLE_POLL_SEC);
  ASSERT_TRUE(wait([&] { return a.arena->_online_battle_seq == rival_seq; }));
  ASSERT_EQ(a.sim->arena_next_side(), 0);
  const size_t polls = server->count_calls("pollRoomState");
  const auto first = ArenaBotMoves::choose(*a.sim, 0);
  ASSERT_TRUE(first);
  ASSERT_TRUE(view()->perform_action(first->command, first->args));
  EXPECT_TRUE(view()->online_input_locked);
  tick(ArenaSession::BATTLE_POLL_SEC);
  EXPECT_EQ(server->count_calls("pollRoomState"), polls);
  ASSERT_TRUE(wait([&] { return !view()->online_input_locked; }));
  rival_sync();

  play();
  ASSERT_TRUE(a.sim->finished);
  ASSERT_TRUE(rival_sim->finished);
  EXPECT_EQ(a.sim->arena_state_digest(), rival_sim->arena_state_digest());
  EXPECT_EQ(a.sim->winner_side, rival_sim->winner_side);
  const ojson& log = room()["actions"];
  for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(read_int(log[i], "actionSeq", 0), static_cast<int64_t>(i + 1));
  EXPECT_EQ(room()["roomStatus"], "finished");
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(read_int(finishes[0], "rounds", 0), rival_sim->round_num);
  EXPECT_EQ(read_str(finishes[0], "reason"), "");
  EXPECT_FALSE(FileOps::current().exists(resume));
}

TEST_F(ArenaOnlineRoom, TamperedDeltaResyncsAndADroppedReplyRebuildsSilently) {
  MainApp& a = make_app();
  a.show();
  info.display = true;
  draft_both();
  play(6);
  // The rival's next command arrives with a wrong digest.
  while (a.sim->arena_next_side() == 0) {
    ASSERT_TRUE(my_move());
    rival_sync();
  }
  // Tamper through the store's log: the client sees a digest that is not the rival's.
  ASSERT_TRUE(rival_move());
  const size_t tampered = static_cast<size_t>(rival_seq - 1);
  room()["actions"][tampered]["stateDigest"] = std::string(64, '0');
  tick(ArenaSession::BATTLE_POLL_SEC);
  ASSERT_TRUE(wait([&] { return a.arena->_online_battle_failed; }));
  EXPECT_EQ(a.hud->battle_status_text(), t("UI_ONLINE_DESYNC"));
  EXPECT_TRUE(view()->online_input_locked);
  auto* dialog = a.findChild<ConfirmOverlay*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->confirm_button()->text(), t("UI_ONLINE_RESYNC_BTN"));
  EXPECT_EQ(dialog->cancel_button()->text(), t("UI_ONLINE_RETURN_LOBBY"));
  // Mend the log, then choose resync: the whole log replays into a new battle.
  room()["actions"][tampered]["stateDigest"] = rival_sim->arena_state_digest();
  const std::shared_ptr<HexCombatSim> failed = a.sim;
  ASSERT_TRUE(ui_test::pressed(dialog->confirm_button()));
  frames(2);
  ASSERT_TRUE(wait([&] { return a.mode() == ShellMode::BATTLE && a.sim != failed && !view()->online_input_locked; }));
  EXPECT_EQ(a.arena->_online_battle_seq, rival_seq);
  EXPECT_EQ(a.sim->arena_state_digest(), rival_sim->arena_state_digest());

  // A dropped answer to our own command: rebuilt from the log without a word.
  while (a.sim->arena_next_side() != 0 && rival_move()) {
    tick(ArenaSession::BATTLE_POLL_SEC);
    ASSERT_TRUE(wait([&] { return a.arena->_online_battle_seq == rival_seq; }));
  }
  if (!a.sim->finished) {
    const std::shared_ptr<HexCombatSim> before = a.sim;
    const auto m = ArenaBotMoves::choose(*a.sim, 0);
    ASSERT_TRUE(m);
    server->add_room_fault("drop_reply", "R1", rival_seq + 1);
    ASSERT_TRUE(view()->perform_action(m->command, m->args));
    ASSERT_TRUE(wait([&] { return a.sim != before && a.mode() == ShellMode::BATTLE && !view()->online_input_locked; }));
    rival_sync();
    EXPECT_EQ(a.arena->_online_battle_seq, rival_seq);
    EXPECT_EQ(a.sim->arena_state_digest(), rival_sim->arena_state_digest());
    EXPECT_FALSE(a.arena->_online_battle_failed);
  }
}

TEST_F(ArenaOnlineRoom, TheTutorialLeavesOnceTheOnlineBattleIsSetUp) {
  MainApp& a = make_app();
  // The tutorial only shows with a display (turned on after the start, so no background sign-in
  // replaces the matched account); the battle's own entry would show it again.
  info.display = true;
  a.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
  ASSERT_FALSE(read_bool(SaveService::load_meta(), "tutorialBattleDone", false));
  TutorialOverlay* tut = a.tutorial_overlay;
  tut->maybe_show("BATTLE", [](int) { return QList<QRect>(); });
  frames(1);
  ASSERT_TRUE(tut->showing());
  draft_both();
  frames(2);
  // Gone, card and all; a turn timer runs, so it must not cover the board.
  EXPECT_FALSE(tut->showing());
  EXPECT_FALSE(tut->card()->isVisible());
  EXPECT_FALSE(tut->isVisible());
  // Put away, not finished: a later offline battle still teaches.
  EXPECT_FALSE(read_bool(SaveService::load_meta(), "tutorialBattleDone", false));
}

TEST_F(ArenaOnlineRoom, ServerResultsAndAnAbortedDraft) {
  MainApp& a = make_app();
  a.show();
  std::vector<ojson> finishes;
  a.event_spy = [&](const std::string& n, const ojson& p) {
    if (n == "arena_online_finish") finishes.push_back(p);
  };
  draft_both();
  // The rival surrenders out of turn: accepted, the battle ends on the board.
  ASSERT_TRUE(rival_move("surrender"));
  tick(ArenaSession::BATTLE_POLL_SEC);
  ASSERT_TRUE(wait([&] { return a.sim->finished; }));
  EXPECT_EQ(a.sim->winner_side, 0);
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(read_str(finishes[0], "reason"), "");

  // Reopened (the lobby's resume), the finished room's log ends the battle the same way.
  a._show_mode(ShellMode::LOBBY);
  room()["winnerResult"] = "P2";
  a._open_online_draft("R1");
  ASSERT_TRUE(wait([&] { return finishes.size() == 2; }));
  EXPECT_EQ(read_int(finishes[1], "winner", 9), 0);

  // A server result the board did not reach: a time-out, read as the server says.
  room()["actions"].erase(room()["actions"].size() - 1);
  room()["latestSeq"] = room()["actions"].size();
  for (const auto& [result, side] : std::vector<std::pair<std::string, int>>{{"P2", 1}, {"DRAW", -1}}) {
    room()["winnerResult"] = result;
    a._show_mode(ShellMode::LOBBY);
    const size_t n = finishes.size();
    a._open_online_draft("R1");
    ASSERT_TRUE(wait([&] { return finishes.size() == n + 1; })) << result;
    EXPECT_TRUE(a.sim->finished);
    EXPECT_EQ(a.sim->winner_side, side);
    EXPECT_EQ(read_int(finishes.back(), "winner", 9), side);
    EXPECT_EQ(read_str(finishes.back(), "reason"), "TIMEOUT");
  }

  // A draft the server aborted: the lobby with the notice; an older loop wakes and does nothing.
  a._show_mode(ShellMode::LOBBY);
  server->store()["arena_rooms"]["R2"] = ojson{{"roomStatus", "drafting"}, {"members", ojson::array({me, RIVAL})},
                                               {"activeUserId", RIVAL}, {"latestSeq", 0}, {"actions", ojson::array()}};
  a._open_online_draft("R2");
  ASSERT_TRUE(wait([&] { return a.draft_view->online_status == "UI_ONLINE_WAIT_DRAFT"; }));
  const int old_generation = a.arena->_online_draft_generation;
  server->store()["arena_rooms"]["R2"]["roomStatus"] = "aborted";
  tick(2.0);
  ASSERT_TRUE(wait([&] { return a.mode() == ShellMode::LOBBY; }));
  EXPECT_GT(a.arena->_online_draft_generation, old_generation);
  const size_t polls = server->count_calls("pollRoomState");
  tick(2.0);
  QTest::qWait(50);
  EXPECT_EQ(server->count_calls("pollRoomState"), polls);
}

// Every road on which a client finds its room called off ends in the lobby with the notice shown
// once and nothing left on top; the room is forgotten.
TEST_F(ArenaOnlineRoom, AnAbortedRoomIsToldOnceOnEveryRoad) {
  for (const std::string road : {"draft", "battle", "after_resync", "own_command"}) {
    SCOPED_TRACE(road);
    app.reset();
    rival_sim.reset();
    rival_seq = 2;
    stop_backend();
    start_backend();
    // The display comes after the start, so no background sign-in replaces the matched account.
    info.display = false;
    MainApp& a = make_app();
    info.display = true;
    a.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    auto abort_room = [&] { room()["roomStatus"] = "aborted"; };
    if (road == "draft") {
      match();
      a._open_online_draft("R1");
      ASSERT_TRUE(wait([&] { return a.draft_view->online_status == "UI_ONLINE_DRAFT_YOUR_TURN"; }));
      abort_room();
      tick(ArenaSession::DRAFT_POLL_SEC);
    } else if (road == "battle") {
      draft_both();
      abort_room();
      tick(ArenaSession::BATTLE_POLL_SEC);
    } else if (road == "after_resync") {
      draft_both();
      while (a.sim->arena_next_side() == 0) {
        ASSERT_TRUE(my_move());
        rival_sync();
      }
      ASSERT_TRUE(rival_move());
      const size_t tampered = static_cast<size_t>(rival_seq - 1);
      const std::string digest = read_str(room()["actions"][tampered], "stateDigest");
      room()["actions"][tampered]["stateDigest"] = std::string(64, '0');
      tick(ArenaSession::BATTLE_POLL_SEC);
      ASSERT_TRUE(wait([&] { return a.arena->_online_battle_failed; }));
      room()["actions"][tampered]["stateDigest"] = digest;
      ConfirmOverlay* dialog = shown_dialog();
      ASSERT_NE(dialog, nullptr);
      QPushButton* resync = dialog->confirm_button();
      const QPoint at = resync->mapTo(&a, resync->rect().center());
      ASSERT_EQ(a.childAt(at), resync);
      const std::shared_ptr<HexCombatSim> failed = a.sim;
      QTest::mouseClick(a.windowHandle(), Qt::LeftButton, {}, at);
      frames(2);
      ASSERT_TRUE(wait([&] { return a.mode() == ShellMode::BATTLE && a.sim != failed && !view()->online_input_locked; }));
      abort_room();
      tick(ArenaSession::BATTLE_POLL_SEC);
    } else {
      // The player's own command meets the aborted room: refused, the room opened again, the abort read.
      draft_both();
      while (a.sim->arena_next_side() != 0 && rival_move()) {
        tick(ArenaSession::BATTLE_POLL_SEC);
        ASSERT_TRUE(wait([&] { return a.arena->_online_battle_seq == rival_seq; }));
      }
      abort_room();
      const auto m = ArenaBotMoves::choose(*a.sim, 0);
      ASSERT_TRUE(m);
      ASSERT_TRUE(view()->perform_action(m->command, m->args));
    }
    ASSERT_TRUE(wait([&] { return a.mode() == ShellMode::LOBBY; }));
    frames(3);
    QCoreApplication::processEvents();
    int notices = 0;
    for (QLabel* l : a.findChildren<QLabel*>())
      if (l->isVisible() && l->text().contains(t("UI_ONLINE_DRAFT_ABORTED"))) ++notices;
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(a.findChild<QLabel*>("LobbyStatus")->text(), t("UI_ONLINE_DRAFT_ABORTED"));
    EXPECT_EQ(shown_dialog(), nullptr);
    EXPECT_FALSE(FileOps::current().exists(UserPaths::current().file("arena_room.cfg")));
  }
}

TEST_F(ArenaOnlineRoom, PicksByOneUserAreUnreadableNotAWaitForever) {
  MainApp& a = make_app();
  match();
  // Both picks from the rival: no battle, and the draft says so.
  room()["actions"] = ojson::array({ojson{{"actionSeq", 1}, {"actionType", "DRAFT_PICK"}, {"actorUserId", RIVAL},
                                          {"payloadJson", dump_json(rival_pick())}},
                                    ojson{{"actionSeq", 2}, {"actionType", "DRAFT_PICK"}, {"actorUserId", RIVAL},
                                          {"payloadJson", dump_json(rival_pick())}}});
  room()["latestSeq"] = 2;
  room()["roomStatus"] = "combat";
  a._open_online_draft("R1");
  ASSERT_TRUE(wait([&] { return a.draft_view->online_status == "UI_OFFLINE_NOTICE"; }));
  EXPECT_EQ(a.mode(), ShellMode::DRAFT);
  EXPECT_FALSE(a.sim);
}

TEST_F(ArenaOnlineRoom, TheBotDrivesNothingWithoutADebugBuild) {
  MainApp& a = make_app();
  qputenv("QDR_ARENA_BOT", "1");
  ArenaBotHooks hooks;
  hooks.session = a.arena.get();
  info.debug_build = false;
  EXPECT_EQ(ArenaBot::start_if_requested(&a, hooks), nullptr);
  info.debug_build = true;
  ArenaBot* bot = ArenaBot::start_if_requested(&a, hooks);
  EXPECT_NE(bot, nullptr);
  delete bot;
  qunsetenv("QDR_ARENA_BOT");
}

}  // namespace
}  // namespace qdr::test
