// The mode switch: one view a mode, its music, its background and its margins.

#include <QLayout>
#include <QPushButton>

#include "ui/battle/battle_hud.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_mgr.h"
#include "platform/file_ops.h"
#include "platform/safe_area.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "platform/thermal_guard.h"
#include "shell_test_util.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/kit/music.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_view.h"
#include "ui/arena/arena_session.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/cyber_theme.h"
#include "ui/shell/home_screen.h"

namespace qdr::test {

namespace {

// Tests that switch the shell from mode to mode and check what each switch shows, plays, resets or
// closes. Some go by presses and Escape, others call the mode switch directly; where the previous
// mode matters, the order of the switches is part of the test. Audio is observed through a
// recording backend, and online or queue states are set by hand.
class ShellModes : public ShellFixture {};

// The widget must have a layout, as the root margin and the two battle bars do.
QMargins margins_of(QWidget* w) { return w->layout()->contentsMargins(); }

// A widget of that name shown anywhere in the window (a detached card would not count).
bool shown_in(const QWidget* root, const char* name) {
  // The search goes through the whole tree below the root. isVisible also needs every ancestor to
  // be shown, so tests that rely on a true result show the window first.
  for (QWidget* w : root->findChildren<QWidget*>(name))
    if (w->isVisible()) return true;
  return false;
}

}  // namespace

TEST_F(ShellModes, EachModeShowsOneViewWithItsMusic) {
  info.display = true;
  auto backend = std::make_unique<RecordingAudioBackend>();
  // The manager takes ownership in the next line; this plain pointer keeps the recorded calls
  // within reach and is valid as long as the manager lives.
  RecordingAudioBackend* rec = backend.get();
  AudioMgr audio(std::move(backend));
  audio.start();
  MainApp& a = make_app();
  EXPECT_EQ(a.mode(), ShellMode::HOME);
  // The track on the active deck's voice.
  auto playing = [rec, &audio] {
    // Calls are read in order, so the last stream set on a voice wins. A voice that never got one
    // yields an empty name.
    std::map<int, std::string> stem_of;
    for (const auto& c : rec->calls("set_stream")) stem_of[c.voice] = c.stem;
    return stem_of[audio.deck_voice(audio.active_deck())];
  };
  struct Row {
    const char* mode;
    QWidget* view;
    const char* music;  // "" = keeps the last track
  };
  const Row rows[] = {{"DRAFT", a.draft_view, "bgm_home"}, {"WORLD", a.world_view, "bgm_world"},
                      {"TOWN", a.town_view, "bgm_town_frontier"}, {"LOBBY", a.lobby_view, "bgm_home"},
                      {"BATTLE", a.hud->battle_container, ""}, {"HOME", a.home->home_view, "bgm_home"}};
  // All six views are counted, so a view left showing from the previous mode fails the test even
  // if the right one is shown as well.
  QWidget* views[] = {a.home->home_view, a.draft_view, a.hud->battle_container, a.world_view, a.town_view, a.lobby_view};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    // A track no mode plays, so a mode that keeps the music is told apart from one that plays its own.
    audio.play_bgm("bgm_sanctum");
    ASSERT_EQ(playing(), "bgm_sanctum");
    a._show_mode(row.mode);
    int shown = 0;
    // isHidden reads the widget's own state, so the count does not depend on the window being on
    // screen.
    for (QWidget* v : views) shown += v->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(row.view->isHidden());
    EXPECT_EQ(a.current_mode(), row.mode);
    // An empty name in the row means the mode must leave the track alone, so the one started above
    // is expected to be still playing.
    EXPECT_EQ(playing(), *row.music ? std::string(row.music) : std::string("bgm_sanctum"));
    EXPECT_EQ(a.home->nav_bar->isHidden(), QString(row.mode) != "HOME");
    EXPECT_EQ(a.map_menu->isHidden(), QString(row.mode) != "WORLD");
  }
}

TEST_F(ShellModes, MusicOfEachModeOnTheRecordingBackend) {
  info.display = true;
  auto backend = std::make_unique<RecordingAudioBackend>();
  RecordingAudioBackend* rec = backend.get();
  AudioMgr audio(std::move(backend));
  // Started before the app is built, so that the app's first track is already recorded when it is
  // checked below.
  audio.start();
  MainApp& a = make_app();
  // The track on the active deck's voice.
  auto playing = [rec, &audio] {
    std::map<int, std::string> stem_of;
    for (const auto& c : rec->calls("set_stream")) stem_of[c.voice] = c.stem;
    return stem_of[audio.deck_voice(audio.active_deck())];
  };
  EXPECT_EQ(playing(), "bgm_home");
  const struct {
    const char* mode;
    const char* track;
  // The town plays its faction's track (the map's first campaign is a frontier one).
  } rows[] = {{"DRAFT", "bgm_home"}, {"WORLD", "bgm_world"}, {"TOWN", "bgm_town_frontier"},
              {"LOBBY", "bgm_home"}, {"BATTLE", "bgm_home"}, {"HOME", "bgm_home"}};
  for (const auto& row : rows) {
    // No track is put in between here, so the battle is expected to go on with the lobby's
    // bgm_home, the track of the row before it.
    a._show_mode(row.mode);
    EXPECT_EQ(playing(), row.track) << row.mode;
  }
  // The same track again starts nothing new.
  const size_t streams = rec->calls("set_stream").size();
  const int deck = audio.active_deck();
  a._show_mode("HOME");
  EXPECT_EQ(rec->calls("set_stream").size(), streams);
  EXPECT_EQ(audio.active_deck(), deck);
}

TEST_F(ShellModes, BackgroundPictureAndTintFollowTheMode) {
  MainApp& a = make_app();
  EXPECT_EQ(a.home_bg_path, "assets/ui/home_bg.jpg");
  EXPECT_FALSE(a.home_scrim_tex->isHidden());
  // The draft from home dims the home picture; from elsewhere the frontier town backdrop.
  ASSERT_TRUE(press(a.home->btn_home_arena));
  ASSERT_EQ(a.mode(), ShellMode::DRAFT);
  EXPECT_EQ(a.home_bg_path, "assets/ui/home_bg.jpg");
  EXPECT_EQ(a.home_bg_tint, QColor::fromRgbF(0.22f, 0.26f, 0.34f));
  EXPECT_TRUE(a.home_scrim_tex->isHidden());
  ASSERT_TRUE(press(a.draft_view->findChild<QPushButton*>("BtnDraftStart")));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  EXPECT_TRUE(a.home_bg_path.isEmpty());
  // The draft is now entered from the battle instead of from home, which selects the other
  // backdrop.
  a._show_mode("DRAFT");
  EXPECT_EQ(a.home_bg_path, TownView::backdrop_path("FRONTIER_SCALE"));
  // Pins the path itself, since the check above would also pass if both sides changed together.
  EXPECT_EQ(a.home_bg_path, "assets/towns/frontier_town_bg.jpg");
  key(Qt::Key_Escape);
  ASSERT_EQ(a.mode(), ShellMode::HOME);
  ASSERT_TRUE(press(a.home->btn_home_lobby));
  ASSERT_EQ(a.mode(), ShellMode::LOBBY);
  EXPECT_EQ(a.home_bg_tint, QColor::fromRgbF(0.24f, 0.28f, 0.36f));
  a._show_mode("WORLD");
  EXPECT_TRUE(a.home_bg_path.isEmpty());
  // A faction without a town backdrop gives an empty path rather than a default picture.
  EXPECT_TRUE(TownView::backdrop_path("NEUTRAL").isEmpty());
}

TEST_F(ShellModes, DesktopMarginsAndFullBleed) {
  MainApp& a = make_app();
  EXPECT_EQ(margins_of(a.root_margin), QMargins(6, 4, 6, 4));
  for (const char* mode : {"WORLD", "TOWN"}) {
    // Both full-bleed modes are shown before the battle, so the check after the loop also proves
    // that the desktop margins come back.
    a._show_mode(mode);
    EXPECT_EQ(margins_of(a.root_margin), QMargins(0, 0, 0, 0)) << mode;
  }
  // A desktop battle is not full bleed and its bars have no insets.
  a._show_mode("BATTLE");
  EXPECT_EQ(margins_of(a.root_margin), QMargins(6, 4, 6, 4));
  EXPECT_EQ(margins_of(a.hud->_battle_top_margin), QMargins(0, 0, 0, 0));
  EXPECT_EQ(margins_of(a.hud->_battle_bot_margin), QMargins(0, 0, 0, 0));
}

TEST_F(ShellModes, PhoneBattleKeepsTheBarsOffTheEdges) {
  info.os = "Android";
  MainApp& a = make_app();
  a._show_mode("BATTLE");
  // The expected margins are worked out from the same values the shell is given, so the test holds
  // whatever insets are reported.
  const SafeMargins m = ThermalGuard::get_safe_margins();
  EXPECT_EQ(margins_of(a.root_margin), QMargins(0, 0, 0, 0));
  // Each inset is the larger of the reported margin and a floor: a left margin of 0 gives 8, one
  // of 30 stays 30. The bottom is 0, as that side faces the battlefield and not the screen edge.
  EXPECT_EQ(margins_of(a.hud->_battle_top_margin), QMargins(std::max(8, m.left), std::max(4, m.top), std::max(8, m.right), 0));
  EXPECT_EQ(margins_of(a.hud->_battle_bot_margin),
            QMargins(std::max(8, m.left), 2, std::max(8, m.right), std::max(6, m.bottom)));
  // The floors are checked as plain numbers too, independent of the reported margins.
  EXPECT_GE(margins_of(a.hud->_battle_top_margin).left(), 8);
  EXPECT_GE(margins_of(a.hud->_battle_bot_margin).bottom(), 6);
}

TEST_F(ShellModes, LeavingTheLobbyCancelsAWaitingQueue) {
  MainApp& a = make_app();
  ASSERT_TRUE(press(a.home->btn_home_lobby));
  ASSERT_EQ(a.mode(), ShellMode::LOBBY);
  // Set by hand, so the test needs no server to get into the queue.
  a.lobby_view->_queue_state = QueueState::WAITING;
  // Showing the lobby while already in it is not leaving it, so the queue must go on waiting.
  a._show_mode(ShellMode::LOBBY);
  EXPECT_EQ(a.lobby_view->_queue_state, QueueState::WAITING);
  key(Qt::Key_Escape);
  ASSERT_EQ(a.mode(), ShellMode::HOME);
  EXPECT_EQ(a.lobby_view->_queue_state, QueueState::CANCELLING);
  // The request counter is noted here, since the state alone could not tell a second cancel from
  // the first one still running.
  const int step = a.lobby_view->_mp_req_seq;
  // A cancel already running is not started again.
  ASSERT_TRUE(press(a.home->btn_home_arena));
  ASSERT_EQ(a.mode(), ShellMode::DRAFT);
  EXPECT_EQ(a.lobby_view->_queue_state, QueueState::CANCELLING);
  EXPECT_EQ(a.lobby_view->_mp_req_seq, step);
}

TEST_F(ShellModes, LeavingTheDraftUnbindsItsRoom) {
  MainApp& a = make_app();
  ASSERT_TRUE(press(a.home->btn_home_arena));
  ASSERT_EQ(a.mode(), ShellMode::DRAFT);
  a.draft_view->configure_online_room("R1");
  // Noted before Escape, because leaving the draft must raise the counter by exactly one.
  const int gen = a.arena->_online_draft_generation;
  key(Qt::Key_Escape);
  ASSERT_EQ(a.mode(), ShellMode::HOME);
  EXPECT_TRUE(a.draft_view->online_room_id.isEmpty());
  EXPECT_EQ(a.arena->_online_draft_generation, gen + 1);
  EXPECT_FALSE(a.draft_view->has_town_preview());
}

TEST_F(ShellModes, LeavingAnOnlineBattleForgetsOnlyAFinishedRoom) {
  MainApp& a = make_app();
  const std::string room_file = UserPaths::current().file("arena_room.cfg");
  for (bool finished : {false, true}) {
    SCOPED_TRACE(finished);
    // Written anew in each round, so neither round depends on what the one before did to the file.
    ASSERT_TRUE(FileOps::current().write_file(room_file, "[room]\nid=R1\n"));
    a.sim = std::make_shared<HexCombatSim>();
    a.sim->finished = finished;
    a._show_mode(ShellMode::BATTLE);
    // Filled in after the battle is shown and with values that differ from the defaults, so each
    // reset checked below is a real change. The locked input stands for a command still being
    // committed.
    put_in_online_room({.room = "R1", .player_side = 1, .turn_deadline_ms = 99, .input_locked = true});
    a._show_mode(ShellMode::LOBBY);
    EXPECT_FALSE(a.arena->online_battle());
    EXPECT_EQ(a.arena->_online_turn_deadline_ms, 0);
    // The last second shown goes back to -1, not 0, while the deadline goes back to 0.
    EXPECT_EQ(a.arena->_online_turn_last_sec, -1);
    EXPECT_EQ(a.battle_view->player_side, 0);
    EXPECT_FALSE(a.battle_view->online_input_locked);
    // A command still being committed keeps the room even when the battle has finished.
    EXPECT_TRUE(FileOps::current().exists(room_file));
    // The same simulation is entered again, this time with no command pending, so only its
    // finished flag decides.
    a._show_mode(ShellMode::BATTLE);
    put_in_online_room({.room = "R1"});
    a._show_mode(ShellMode::LOBBY);
    // An unfinished battle keeps the room file, so the room can still be found; a finished one
    // removes it.
    EXPECT_EQ(FileOps::current().exists(room_file), !finished);
  }
}

TEST_F(ShellModes, TheWorldScoreIsMixedEveryFourTenthsWithoutCarry) {
  AudioMgr audio(std::make_unique<RecordingAudioBackend>());
  audio.start();
  MainApp& a = make_app();
  ojson c = ojson::object();
  c["faction"] = "OPEN_DIFFUSION";
  // A fixed seed gives the same world on each run.
  c["seed"] = 20261207;
  a._on_campaign_setup_launch(c);
  ASSERT_EQ(a.mode(), ShellMode::WORLD);
  const MixLevels world_mix = ScoreMix::exploration(&a.world_view->world_sim);
  // A level no mix asks for, so each new mix of the layers is seen on the playing deck.
  auto mixed = [&audio] {
    // Reading also resets: the target is overwritten with -1, so each call answers for the time
    // since the call before it. Other checks of the target must come first.
    MixLevels& target = audio.deck_mix(audio.active_deck()).target;
    const bool was = target != MixLevels{-1.0, -1.0};
    target = {-1.0, -1.0};
    return was;
  };
  auto step = [this](double dt) { driver->step(dt); };
  step(0.016);
  // The first step mixes at once, without waiting for 0.4 s to pass.
  EXPECT_EQ(audio.deck_mix(audio.active_deck()).target, world_mix);
  EXPECT_TRUE(mixed());
  for (int i = 0; i < 24; ++i) step(0.016);  // 0.384 s
  EXPECT_FALSE(mixed());
  step(0.1);  // past 0.4: mixed, the 0.084 s over are dropped
  EXPECT_TRUE(mixed());
  step(0.1);
  step(0.1);
  step(0.19);  // 0.39 s
  EXPECT_FALSE(mixed());
  step(0.1);  // 0.49 s: mixed; carrying the 0.09 s over would mix again after 0.31 s
  EXPECT_TRUE(mixed());
  step(0.1);
  step(0.1);
  // Had the 0.09 s been carried over, the sum here would be 0.41 s and a mix would have happened.
  step(0.12);  // 0.32 s
  EXPECT_FALSE(mixed());
  // 0.42 s since the last mix, so the next one is due.
  step(0.1);
  EXPECT_TRUE(mixed());
}

}  // namespace qdr::test

namespace qdr::test {

TEST_F(ShellModes, TheDraftTimerTakesTheCardOpenInTheDraftAlongToNoBattle) {
  MainApp& a = make_app();
  // The window has to be shown, as both the search for a visible picture and the mouse click
  // depend on it.
  a.show();
  frames(2);
  ASSERT_TRUE(press(a.home->btn_home_arena));
  ASSERT_EQ(a.mode(), ShellMode::DRAFT);
  // The army step, by its tab.
  ASSERT_TRUE(press(a.draft_view->findChild<QPushButton*>("BtnDraftStep3")));
  frames(2);
  // The army step's unit picture opens the card, pressed through the window.
  QWidget* spot = nullptr;
  // Takes the first picture that is really on screen and passes over those on hidden pages.
  for (QWidget* w : a.draft_view->findChildren<QWidget*>(UnitDetails::HOTSPOT_NAME))
    if (w->isVisible() && !spot) spot = w;
  ASSERT_NE(spot, nullptr);
  const QPoint at = spot->mapTo(&a, spot->rect().center());
  // Nothing may lie over the picture at this point, or the click would go to another widget.
  ASSERT_EQ(a.childAt(at), spot);
  // Sent to the window rather than to the picture, so the press is routed by position as a
  // player's would be.
  QTest::mouseClick(a.windowHandle(), Qt::LeftButton, {}, at);
  frames(1);
  ASSERT_TRUE(UnitDetails::is_open(&a));
  // The timer runs out with the card open: the battle starts, and the card is gone from above it.
  info.display = true;
  // Leaves 0.05 s on the clock, which the next six frames use up.
  a.draft_view->draft_time_left = 0.05;
  frames(6);
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  EXPECT_FALSE(UnitDetails::is_open(&a));
  // Checked apart from is_open, so a card that is no longer registered but still drawn would be
  // caught.
  EXPECT_FALSE(shown_in(&a, UnitDetails::NODE_NAME));
  QCoreApplication::processEvents();
  // A card opened in the battle stays while the battle shows.
  ASSERT_TRUE(a.sim);
  const std::string uid = a.sim->stacks.front().unit_id;
  ASSERT_NE(UnitDetails::show_unit(a.hud->battle_container, &a.data(), uid, {uid}), nullptr);
  // Showing the current mode again is not a change of mode, so the card must survive it.
  a._show_mode(ShellMode::BATTLE);
  EXPECT_TRUE(UnitDetails::is_open(&a));
}

TEST_F(ShellModes, CardsAndDialogsOfTheWorldAndTheTownCloseOnTheWayToBattle) {
  MainApp& a = make_app();
  a.show();
  ojson c = ojson::object();
  c["faction"] = "OPEN_DIFFUSION";
  c["seed"] = 20261207;
  c["players"] = 2;
  a._on_campaign_setup_launch(c);
  frames(3);
  ASSERT_EQ(a.mode(), ShellMode::WORLD);
  const ojson army = a.world_view->world_sim.player_view(0).hero_army();
  const std::vector<std::string> roster = UnitDetails::ids_from(army);
  // The first id is used below, and taking the front of an empty list is undefined.
  ASSERT_FALSE(roster.empty());
  // Opens both kinds of overlay on one host and proves they are showing; otherwise the checks
  // after the switch would pass with nothing to close. A failed ASSERT leaves only this lambda.
  auto open_card_and_dialog = [&](QWidget* host) {
    ASSERT_NE(UnitDetails::show_unit(host, &a.data(), roster.front(), roster), nullptr);
    ConfirmOptions o;
    o.title = "Left open";
    CyberTheme::show_confirm(host, o);
    frames(1);
    ASSERT_TRUE(UnitDetails::is_open(&a));
    ASSERT_TRUE(shown_in(&a, "CyberConfirmOverlay"));
  };
  open_card_and_dialog(a.world_view);
  a._show_mode(ShellMode::BATTLE);
  EXPECT_FALSE(UnitDetails::is_open(&a));
  EXPECT_FALSE(shown_in(&a, "CyberConfirmOverlay"));
  EXPECT_FALSE(shown_in(&a, UnitDetails::NODE_NAME));

  a._show_mode(ShellMode::WORLD);
  const std::vector<int64_t> towns = a.world_view->world_sim.get_ordered_town_ids(0);
  ASSERT_FALSE(towns.empty());
  // The world view's own signal is raised, so the town is entered through the shell's handler and
  // not by a bare mode switch.
  emit a.world_view->open_town_requested("OPEN_DIFFUSION", static_cast<int>(towns.front()));
  ASSERT_EQ(a.mode(), ShellMode::TOWN);
  open_card_and_dialog(a.town_view);
  a._show_mode(ShellMode::BATTLE);
  EXPECT_FALSE(UnitDetails::is_open(&a));
  EXPECT_FALSE(shown_in(&a, "CyberConfirmOverlay"));
  QCoreApplication::processEvents();
  // Once pending events have run, no card object may be left, not even a hidden one.
  EXPECT_TRUE(a.findChildren<UnitDetails*>().isEmpty());
}

}  // namespace qdr::test
