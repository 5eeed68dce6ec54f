// The end of day: reminders, the advance with the rivals stepped one a frame, and the save checkpoints.
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>

#include "platform/backend/quendrel_api_service.h"
#include "platform/campaign_trace.h"
#include "platform/saves/checkpoint_writer.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "platform/text_format.h"
#include "sim/campaign/day_flow.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// At most this many rival steps are shown a frame apart before the day closes.
constexpr int MAX_SHOWN_RIVAL_STEPS = 16;
// The reminder's threshold: three quarters of a point, less a rounding tolerance.
constexpr double MP_REMINDER = 0.749;

QString faction_name(const std::string& faction) {
  return faction.empty() ? QStringLiteral("?") : tr_key(QString::fromStdString("FAC_" + faction));
}

}  // namespace

QStringList WorldMapView::_end_day_reminders() const {
  QStringList lines;
  const PlayerView p = world_sim.player_view(0);
  if (p.hero_alive() && world_sim.hero_mp(0) >= MP_REMINDER)
    lines << tr_fmt("UI_MAP_REM_MP_FMT",
                    {WorldTurnSim::format_mp(world_sim.hero_mp(0)), world_sim.hero_mp_limit(0)});
  const std::vector<int64_t> unbuilt = world_sim.get_unbuilt_towns(0);
  if (!unbuilt.empty()) {
    QStringList names;
    for (int64_t hub_id : unbuilt) {
      const HubView hub = world_sim.hub_view(hub_id);
      QString name = QString::fromStdString(read_str(world_sim.town_state(0, hub_id), "town_name", ""));
      if (name.isEmpty()) name = hub.faction_id().empty() ? tr_key("UI_MAP_VIEW_CITY") : faction_name(hub.faction_id());
      const Cell c = hub.pos();
      names << format_text(QStringLiteral("%s (%d,%d)"), {name, c.c, c.r});
    }
    lines << ui::tr_count_fmt("UI_MAP_REM_BUILD", static_cast<int64_t>(unbuilt.size()),
                          {static_cast<int64_t>(unbuilt.size()), names.join(", ")});
  }
  return lines;
}

void WorldMapView::request_end_day(QWidget* host, std::function<void()> after_advance) {
  if (_advancing_day || world_sim.campaign_result != "ONGOING") return;
  // A press during a walk finishes the walk at once; it never ends the day.
  if (_canvas.is_hero_walking()) {
    _canvas.skip_hero_walk();
    return;
  }
  QPointer<QWidget> where(host ? host : this);
  if (world_sim.players.empty()) {
    _advance_day(where, std::move(after_advance));
    return;
  }
  const QStringList reminders = _end_day_reminders();
  if (reminders.isEmpty()) {
    _advance_day(where, std::move(after_advance));
    return;
  }
  ConfirmOptions spec;
  spec.title = tr_fmt("UI_END_DAY_Q_FMT", {world_sim.game_day});
  spec.subtitle = tr_key("UI_UNSPENT_SUB");
  spec.body = reminders.join("\n");
  spec.accent = QColor("#38BDF8");
  spec.confirm_text = tr_key("UI_END_DAY_BTN");
  spec.cancel_text = tr_key("UI_STAY_BTN");
  QPointer<WorldMapView> self(this);
  spec.on_confirm = [self, where, after_advance] {
    if (self) self->_advance_day(where, after_advance);
  };
  CyberTheme::show_confirm(where, spec);
}

void WorldMapView::_set_advancing(bool on) {
  _advancing_day = on;
  if (QPushButton* b = get_action_button("BtnEndDay")) b->setEnabled(!on && world_sim.campaign_result == "ONGOING");
  _canvas.set_input_enabled(!on);
  if (on && hud) {
    hud->move_confirm->hide();
    hud->enter_town_confirm->hide();
  }
}

QCoro::Task<> WorldMapView::_advance_day(QPointer<QWidget>, std::function<void()> after_advance) {
  if (_advancing_day) co_return;
  QPointer<WorldMapView> self(this);
  _set_advancing(true);
  _set_status(tr_key("UI_AI_TURN_WAITING"));
  FrameDriver* frames = FrameDriver::instance();
  // The waiting text is drawn before the rules run.
  if (frames) co_await frames->next_frame();
  if (!self) co_return;
  SaveService::capture_campaign_diagnostics(world_sim, "end_day");
  day_flow::DayStepper day(world_sim);
  last_rival_step_ms = 0.0;
  day.open();
  if (world_sim.enable_ai_turns) {
    for (int n = 0; n < MAX_SHOWN_RIVAL_STEPS && !day.rivals_done(); ++n) {
      QElapsedTimer timer;
      timer.start();
      const AiTurnStep step = day.step_rival();
      last_rival_step_ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
      if (step.pid) {
        _set_status(tr_fmt("UI_AI_TURN_PROGRESS_FMT", {step.step, std::max<int64_t>(1, step.total)}));
        if (frames) co_await frames->next_frame();
        if (!self) co_return;
        last_rival_step_ms = 0.0;
      }
      if (step.done) break;
    }
  }
  last_rival_step_ms = 0.0;
  day.close();
  _set_advancing(false);
  // The rivals are done: a progress line left standing would say they still move.
  _set_status(_default_world_hint());
  queue_checkpoint();
  CyberTheme::play_sfx(this, "turn_day");
  refresh_ui();
  if (map_canvas) map_canvas->update();
  if (after_advance) after_advance();
  // Ended from the town: the announcements go over the town screen.
  if (!isVisible()) _check_world_events(false, true);
  switch (_session.pending_human_battle()) {
    case day_flow::HumanBattle::ASSAULT:
      _after_events([self] {
        if (self) emit self->ai_assault_requested();
      });
      break;
    case day_flow::HumanBattle::SANCTUM_CHALLENGE: {
      const int pid = static_cast<int>(_session.take_sanctum_challenge());
      _after_events([self, pid] {
        if (self) emit self->sanctum_defense_requested(pid);
      });
      break;
    }
    case day_flow::HumanBattle::NONE:
      flush_ai_alerts();
      break;
  }
}

void WorldMapView::flush_ai_alerts() {
  if (world_sim.campaign_result != "ONGOING" || world_sim.ai_alerts.empty()) return;
  QStringList lines;
  for (const ojson& a : world_sim.ai_alerts) {
    if (read_str(a, "kind", "") != "TOWN_LOST") continue;
    const PlayerView rival = world_sim.player_view(read_int(a, "pid", -1));
    const HubView hub = world_sim.hub_view(read_int(a, "hub_id", -1));
    lines << tr_fmt("UI_AI_TOWN_LOST_FMT", {rival.exists() ? faction_name(rival.faction_id()) : QStringLiteral("?"),
                                            hub.exists() ? faction_name(hub.faction_id()) : QStringLiteral("?")});
  }
  world_sim.ai_alerts.clear();
  if (lines.isEmpty()) return;
  ConfirmOptions spec;
  spec.title = tr_key("UI_AI_TOWN_LOST_TITLE");
  spec.body = lines.join("\n");
  spec.accent = QColor("#EF4444");
  spec.confirm_text = tr_key("UI_CONFIRM");
  // Queued like every world event, so it neither replaces one on screen nor is replaced.
  _queue_event(spec);
}

namespace {

// The checkpoint is made here; only its files are written on the writer's thread.
CheckpointWriter::Job write_job(WorldCheckpoint checkpoint) {
  return [cp = std::move(checkpoint)] { return SaveService::write_checkpoint(cp); };
}

}  // namespace

WorldMapView::~WorldMapView() { CheckpointWriter::instance().wait_idle(); }

void WorldMapView::_checkpoint_written(bool ok, bool autosave) {
  if (!ok) {
    _set_status(tr_key("UI_SAVE_FAIL"));
    return;
  }
  if (!autosave) return;
  SaveService::capture_campaign_diagnostics(world_sim, "progress");
  if (world_sim.campaign_result == "ONGOING" && !world_sim.pending_day_settlement &&
      world_sim.game_day != _trace_checkpoint_day) {
    _trace_checkpoint_day = world_sim.game_day;
    _queue_trace_checkpoint("day");
  }
}

bool WorldMapView::save_checkpoint() {
  if (_checkpoint_waits()) return true;
  const bool ok = CheckpointWriter::instance().run_now(write_job(SaveService::make_autosave(world_sim)));
  _checkpoint_written(ok, true);
  return ok;
}

void WorldMapView::_queue_write(WorldCheckpoint checkpoint, bool autosave) {
  // The view outlives the write: its destructor waits for the writer, and a
  // report posted to a view deleted since is dropped with it.
  CheckpointWriter::instance().enqueue(write_job(std::move(checkpoint)), [this, autosave](bool ok) {
    QMetaObject::invokeMethod(this, [this, ok, autosave] { _checkpoint_written(ok, autosave); }, Qt::QueuedConnection);
  });
}

void WorldMapView::queue_checkpoint() {
  if (!_checkpoint_waits()) _queue_write(SaveService::make_autosave(world_sim), true);
}

void WorldMapView::save_prebattle_checkpoint(const ojson& encounter) {
  _queue_write(SaveService::make_prebattle(world_sim, encounter), false);
}

}  // namespace qdr
