// Root screen: start-up, background sign-in and meta merge, the start-up cover, the frame
// callback and the music feed.

#include "ui/arena/arena_session.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/encounter_road.h"
#include "ui/battle/battle_hud.h"
#include "ui/battle/battle_start.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/shell/main_app.h"
#include "ui/shell/screenshot_mode.h"
#include "ui/shell/shell_dialogs.h"
#include "ui/shell/shell_wiring.h"
#include "ui/shell/shell_mode.h"

#include <cmath>

#include <QDateTime>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <qcoro/qcorotask.h>

#include "platform/backend/quendrel_api_service.h"
#include "platform/campaign_diagnostics.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "platform/audio/audio_mgr.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/screen_context.h"
#include "ui/world/campaign_session.h"
#include "ui/kit/frame_driver.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/menus/settings_modal.h"
#include "ui/shell/home_account_button.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cover_picture.h"
#include "ui/kit/music.h"
#include "ui/world/world_map_view.h"
#include "ui/world/world_mode.h"
#include "ui/town/town_mode.h"
#include "ui/arena/lobby_mode.h"

namespace qdr {

namespace {

// Looked up anew at each use and possibly null, so callers test the result first.
QuendrelApi* api_node() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

// Sends the local record and stores the merged one that comes back. The window can be destroyed
// while the request is pending, so the coroutine holds a QPointer and tests it again after the
// await, before it touches a member.
QCoro::Task<void> sync_meta_task(QPointer<MainApp> self) {
  // At most one new sync when a local change raced the merge.
  for (int attempt = 0; attempt < 2; ++attempt) {
    QuendrelApi* api = api_node();
    if (!self || !api) co_return;
    ojson local = SaveService::load_meta();
    // Read before the await so that a write made meanwhile shows up. If the count is 5 here and 6
    // afterwards, the answer is dropped and the second pass sends the newer record. If that pass
    // is raced too, the loop ends without saving.
    const uint64_t writes_before = SaveService::meta_write_count();
    GatewayResult result = co_await api->sync_meta_progress(local);
    if (!self || !result.ok) co_return;
    const ojson* merged_ptr = read_obj(result.rsp, "merged");
    ojson merged = merged_ptr ? *merged_ptr : ojson::object();
    if (merged.empty()) co_return;
    if (SaveService::meta_write_count() != writes_before) {
      // The local record changed while the answer was on its way: it would undo that change.
      continue;
    }
    SaveService::save_meta(merged);
    if (self->lobby_view) self->lobby_view->refresh_account_info();
    if (self->settings_dialog) self->settings_dialog->_refresh_account_ui();
    co_return;
  }
}

}  // namespace

void MainApp::_report_event(const std::string& name, const ojson& params) {
  // The spy sees the event even when there is no api node to report it to.
  if (event_spy) event_spy(name, params);
  if (QuendrelApi* api = api_node()) api->report_event(name, params);
}

MainApp::MainApp(QWidget* parent) : QWidget(parent), campaign(std::make_unique<CampaignSession>()) {
  screen_context.reset(new ScreenContext{
      loader, _frames, *campaign, sim,
      [this](const std::string& name, const ojson& params) { _report_event(name, params); },
      [this](ShellMode mode) { _show_mode(mode); }});
  dialogs = std::make_unique<ShellDialogs>(*this);
  // Set before the objects below are built, as they receive this same context.
  screen_context->dialogs = dialogs.get();
  arena = std::make_unique<ArenaSession>(*screen_context);
  road = std::make_unique<EncounterRoad>(*screen_context);
  hud = std::make_unique<BattleHud>(*screen_context, this);
  // Needs the hud and the arena made above. _built goes in as a callback, so its value is read
  // when asked for and not fixed at construction.
  board_start = std::make_unique<BattleStart>(*screen_context, *hud, *arena, this, battle_view, [this] { return _built; });
  map_mode = std::make_unique<WorldMode>(*screen_context);
  screenshots = std::make_unique<ScreenshotMode>(*this);
  wiring = std::make_unique<ShellWiring>(*this);
  setObjectName("MainApp");
  setWindowTitle("Quendrel");
  resize(1280, 720);
  CyberTheme::install_theme(this, CyberTheme::build_theme());
}

MainApp::~MainApp() = default;

bool MainApp::_is_mobile() const { return PlatformInfo::current().is_mobile(); }

void MainApp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows do nothing. start has the same guard, so calling it directly before the first show
  // also works.
  if (!_started) start();
}

void MainApp::start() {
  if (_started) return;
  _started = true;
  // Steps in order; none waits for the network.
  _attach_frame_driver();
  loader.load_all();
  _build_ui();
  _apply_safe_area(false);
  _show_mode(ShellMode::HOME);
  if (_is_mobile()) _start_home_fade();
  // The flag prevents a second connection, which would run the handler twice per signal. The
  // handler tests the views when the signal arrives, since they may not exist by then.
  if (QuendrelApi* api = api_node(); api && !_remote_connected) {
    _remote_connected = true;
    connect(api, &QuendrelApi::remote_settings_changed, this, [this](const ojson&) {
      if (home) home->btn_home_account->refresh();
      if (lobby_view) lobby_view->refresh_texts();
      if (draft_view) draft_view->refresh_texts();
    });
  }
  // Reading the opt-in switch attaches the autosave's snapshot hook when an earlier run left it on.
  (void)CampaignDiagnostics::is_enabled();
  _auto_sign_in_background();
  screenshots->schedule();
}

void MainApp::_attach_frame_driver() {
  // A driver made by the caller (tests, benches) is used as it is.
  _frames = FrameDriver::instance();
  // A driver made here is a child of the window and is destroyed with it.
  if (!_frames) _frames = new FrameDriver(FrameDriver::Mode::Live, this);
  connect(_frames, &FrameDriver::frame, this, &MainApp::_process);
  // The sink captures nothing, so it does not depend on this window's lifetime. Without an
  // AudioMgr the sound is skipped.
  CyberTheme::set_sfx_sink([](const QString& kind) {
    if (AudioMgr* audio = AudioMgr::instance()) audio->play_sfx(kind.toStdString());
  });
}

void MainApp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor("#090E1A"));
  if (!_first_frame_seen) {
    _first_frame_seen = true;
    // The flag lets this happen once. The signal goes through defer so that its listeners are not
    // called from inside the paint event.
    FrameDriver::defer(this, [this] { emit first_frame_drawn(); });
  }
}

void MainApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layout_overlays();
  _sync_home_logo_layout();
  // The hud exists from the constructor on, but its container may not: Qt can deliver a resize
  // before start has built the interface.
  if (hud->battle_container && !hud->battle_container->isHidden()) _refresh_battle_hud();
}

// ---------------------------------------------------------------- sign-in and meta merge

void MainApp::_auto_sign_in_background() {
  if (!PlatformInfo::current().has_display()) return;
  QuendrelApi* api = api_node();
  if (!api) return;
  if (!_sign_in_connected) {
    _sign_in_connected = true;
    // Connected before the call to sign_in, so the result is also caught when it comes at once or
    // belongs to a sign-in already under way.
    connect(api, &QuendrelApi::sign_in_completed, this, &MainApp::_on_background_sign_in_completed);
  }
  if (!api->is_signing_in()) {
    auto task = api->sign_in(QuendrelApi::PROVIDER_ANONYMOUS);
    (void)task;
  }
}

void MainApp::_on_background_sign_in_completed(const GatewayResult& result) {
  // A failed sign-in refreshes the texts as well; only the meta merge needs a good result and a
  // positive user id.
  if (home) home->btn_home_account->refresh();
  if (lobby_view) {
    lobby_view->refresh_account_info();
    lobby_view->refresh_texts();
  }
  if (draft_view) draft_view->refresh_texts();
  QuendrelApi* api = api_node();
  if (result.ok && api && api->user_id > 0) _sync_meta_in_background();
}

void MainApp::_sync_meta_in_background() {
  // Dropping the task object does not cancel the coroutine: QCoro lets it run on by itself, so it
  // must not rely on this window staying alive.
  auto task = sync_meta_task(QPointer<MainApp>(this));
  (void)task;
}

// ---------------------------------------------------------------- start-up cover

void MainApp::_start_home_fade() {
  // A full-window cover that lets every input through; the start-up picture fills it.
  auto* cover = new CoverPicture(this);
  cover->setObjectName("StartupCover");
  cover->set_fill(QColor("#090E1A"));
  QImage picture;
  const QString file = AssetStore::instance().resolve("assets/ui/boot_splash_android.png");
  if (!file.isEmpty()) picture.load(file);
  cover->set_image(picture);
  cover->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  cover->setGeometry(rect());
  cover->show();
  cover->raise();
  _startup_overlay = cover;
  // A press anywhere while the cover shows removes it at once.
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  QPointer<MainApp> self(this);
  // The fade begins after the first drawn frame.
  auto begin = [self] {
    // A press before the first frame may have removed the cover already; then there is nothing
    // left to fade.
    if (!self || !self->_startup_overlay) return;
    auto* tween = new QVariantAnimation(self);
    tween->setStartValue(1.0);
    tween->setEndValue(0.0);
    tween->setDuration(450);
    tween->setEasingCurve(QEasingCurve::InOutSine);
    QPointer<QWidget> layer = self->_startup_overlay;
    connect(tween, &QVariantAnimation::valueChanged, self, [layer](const QVariant& v) {
      if (auto* c = static_cast<CoverPicture*>(layer.data())) c->set_opacity(v.toDouble());
    });
    connect(tween, &QVariantAnimation::finished, self, [self] {
      if (self) self->_finish_home_fade();
    });
    self->_startup_tween = tween;
    tween->start();
  };
  // first_frame_drawn is sent once. If that frame has been seen, waiting for the signal could
  // leave the cover up for good, so the fade is scheduled directly.
  if (_first_frame_seen) FrameDriver::defer(this, begin);
  else connect(this, &MainApp::first_frame_drawn, this, begin, Qt::SingleShotConnection);
}

bool MainApp::eventFilter(QObject* watched, QEvent* event) {
  if (_startup_overlay && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)) {
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sees events for objects across the whole application, so only this window and the
    // widgets inside it count. The event is passed on afterwards, so the button under the cover
    // still gets the press.
    if (w && (w == this || isAncestorOf(w))) {
      // TouchBegin ends the test first, so the cast to QMouseEvent is reached only for a mouse
      // press.
      const bool left = event->type() == QEvent::TouchBegin ||
                        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
      if (left) _finish_home_fade();
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Reached from the end of the fade or from a press. Clearing both pointers makes a second call
// harmless. deleteLater is needed because the tween may still be sending its finished signal when
// this runs.
void MainApp::_finish_home_fade() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  if (_startup_tween) {
    _startup_tween->stop();
    _startup_tween->deleteLater();
    _startup_tween = nullptr;
  }
  if (_startup_overlay) {
    _startup_overlay->hide();
    _startup_overlay->deleteLater();
    _startup_overlay = nullptr;
  }
}

// ---------------------------------------------------------------- frame callback

void MainApp::_process(double dt) {
  _score_timer -= dt;
  if (_score_timer <= 0.0) {
    // Set back rather than added to, so one long frame causes one update and not several. With a
    // dt of 0.016 the music is checked about every 25 frames.
    _score_timer = 0.4;
    _update_score();
  }
  if (!arena->_online_battle_room.isEmpty() && hud->battle_container && !hud->battle_container->isHidden() && sim && !sim->finished &&
      !arena->_online_battle_failed && arena->_online_turn_deadline_ms > 0) {
    QuendrelApi* api = api_node();
    // The deadline is compared with the server's clock; the local clock is used only without an
    // api node.
    const int64_t now = api ? api->get_server_now_ms() : QDateTime::currentMSecsSinceEpoch();
    const int64_t left_ms = arena->_online_turn_deadline_ms - now;
    // Rounds up, so 0 appears only once the time is used up: 1 ms and 1000 ms give 1, 1001 ms
    // gives 2, and a passed deadline is held at 0.
    const int secs = static_cast<int>(std::max<int64_t>(0, (left_ms + 999) / 1000));
    // The HUD is refreshed when the shown second changes, not on every frame.
    if (secs != arena->_online_turn_last_sec) {
      arena->_online_turn_last_sec = secs;
      _refresh_battle_hud();
    }
  }
}

void MainApp::_update_score() {
  if (world_view && !world_view->isHidden()) {
    // rfind with position 0 is a prefix test, so every result that begins with VICTORY brings the
    // home music.
    if (world_view->world_sim.campaign_result.rfind("VICTORY", 0) == 0) ui::play_bgm(this, "bgm_home", 1.6);
    else ui::set_world_score_mix(this, world_view->world_sim);
  } else if (hud->battle_container && !hud->battle_container->isHidden() && sim) {
    // The side is forced to 0 or 1, and is 0 when there is no battle view.
    ui::set_battle_score_mix(this, *sim, battle_view ? std::clamp(battle_view->player_side, 0, 1) : 0);
  }
}


}  // namespace qdr
