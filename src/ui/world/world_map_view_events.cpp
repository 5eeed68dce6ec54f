// World events: what changed since the last look (week, collapse, eliminations, the result), announced
// one dialog at a time; the result dialog replaces everything.
#include <algorithm>
#include <memory>
#include <utility>

#include <QPointer>

#include "data/data_loader.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/campaign_trace.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"
#include "platform/thermal_guard.h"
#include "ui/world/campaign_victory.h"
#include "ui/world/world_hud_text.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

// Compares the campaign with a snapshot of what was last announced and turns the differences into
// dialogs. _check_world_events works out the changes, retakes the snapshot and passes the dialogs
// to _queue_event; _show_next_event opens them one by one, going on when the open dialog is
// destroyed. _event_active, _event_queue and _event_generation are shared by these steps, and the
// generation tells a dialog that closes late that its queue was dropped. A campaign result skips
// the queue and clears it. With no snapshot yet a check just takes one, so resetting it marks the
// present state as already seen.
void WorldMapView::reset_event_snapshot() { _take_event_snapshot(); }

void WorldMapView::_take_event_snapshot() {
  _event_snapshot_ready = true;
  _last_event_day = world_sim.game_day;
  _last_event_collapse_active = world_sim.collapse_active;
  _last_event_collapse_stage = world_sim.collapse_stage;
  _last_event_result = world_sim.campaign_result;
  _last_event_alive.clear();
  // The flags are stored by player index, so entry i is compared with player i at the next check.
  for (size_t i = 0; i < world_sim.players.size(); ++i)
    _last_event_alive.push_back(world_sim.player_view(static_cast<int64_t>(i)).alive());
}

QStringList WorldMapView::_collapse_lines() const {
  QStringList parts;
  // Held to 1 to 4 so that the number and the phase name agree: a phase of 0 is shown as 1, a
  // phase of 6 as 4.
  const int64_t phase = std::clamp<int64_t>(world_sim.collapse_phase(), 1, 4);
  parts << tr_fmt("UI_WORLD_COLLAPSE_PHASE_FMT", {phase, tr_key(world_hud_text::collapse_phase_key(phase))});
  const ojson next = world_sim.next_collapse_info();
  if (next.is_object() && !next.empty())
    parts << tr_fmt("UI_WORLD_COLLAPSE_NEXT_FMT", {read_int(next, "effective_day", 0)});
  parts << tr_fmt("UI_WORLD_COLLAPSE_REMAINING_FMT", {world_sim.collapse_days_left});
  return parts;
}

bool WorldMapView::show_loaded_campaign_result() {
  if (world_sim.campaign_result == "ONGOING") return false;
  // With the snapshot taken first, the check below finds no old elimination, new week or collapse
  // start to announce. The result equals the snapshot too, so it is loaded_result that makes it
  // count as changed.
  _take_event_snapshot();
  // A loaded end shows even before the map is on screen.
  _check_world_events(true, !isVisible());
  return true;
}

// from_town lets the check run while the map is hidden, for a day ended on the town screen.
// Without it a hidden map returns before the snapshot is touched, so the differences wait for a
// later check. loaded_result marks an ending that was reached earlier: it is shown again, but not
// traced, recorded or submitted again.
void WorldMapView::_check_world_events(bool loaded_result, bool from_town) {
  if ((!isVisible() && !from_town) || world_sim.players.empty()) return;
  if (!_event_snapshot_ready) {
    _take_event_snapshot();
    return;
  }
  const std::string& result = world_sim.campaign_result;
  const bool day_changed = world_sim.game_day != _last_event_day;
  const bool collapse_started = world_sim.collapse_active && !_last_event_collapse_active;
  const bool stage_changed = world_sim.collapse_active && world_sim.collapse_stage != _last_event_collapse_stage;
  const bool result_changed = result != "ONGOING" && (loaded_result || result != _last_event_result);
  // The day must have changed, because refresh_ui runs this check many times within one day. The
  // test for a day above 1 keeps the campaign's opening day from being announced as a new week.
  const bool new_week = day_changed && world_sim.game_day > 1 && world_sim.week_day() == 1;
  QStringList eliminated;
  // Starts at 1, so player 0, whose screen this is, gets no elimination line.
  for (size_t i = 1; i < world_sim.players.size(); ++i) {
    // A player with no stored flag counts as not alive before, so a list that has grown announces
    // nobody by mistake.
    const bool was_alive = i < _last_event_alive.size() && _last_event_alive[i];
    const PlayerView rival = world_sim.player_view(static_cast<int64_t>(i));
    if (!was_alive || rival.alive()) continue;
    const QString name = rival.faction_id().empty() ? QString::number(i + 1)
                                                    : tr_key(QString::fromStdString("FAC_" + rival.faction_id()));
    eliminated << tr_fmt("UI_WORLD_ELIMINATED_FMT", {name});
  }
  if (!new_week && !collapse_started && !stage_changed && eliminated.isEmpty() && !result_changed) {
    // A plain new day during the collapse gets a status line in place of a dialog. The snapshot is
    // still taken below, or the same day would count as changed at the next check.
    if (day_changed && world_sim.collapse_active)
      _set_status((QStringList{tr_fmt("UI_DAY", {world_sim.game_day})} + _collapse_lines()).join(QString::fromUtf8(" · ")));
    _take_event_snapshot();
    return;
  }
  QString title;
  QStringList lines;
  if (result_changed) {
    if (!loaded_result) _queue_trace_checkpoint("finish");
    title = tr_key(world_hud_text::result_key(result));
    lines << tr_key("UI_WORLD_CAMPAIGN_END_BODY");
    // A prefix test: "VICTORY_LAST_STANDING" passes, "DEFEAT" and "DRAW" do not.
    if (result.rfind("VICTORY", 0) == 0) {
      const CampaignScore score = world_sim.compute_campaign_score(0);
      lines << ui::tr_count_fmt("UI_VICTORY_SCORE_FMT", score.days_taken,
                             {score.score, score.days_taken, ui::tr_difficulty(score.difficulty)});
      if (!loaded_result && !world_sim.curated_map_id.empty()) {
        const ojson rec = SaveService::record_curated_victory(world_sim.curated_map_id, score.to_json());
        if (read_bool(rec, "updated_best", false)) lines << tr_key("UI_VICTORY_NEW_BEST");
        // The task is not awaited, so the result dialog does not wait for the server.
        _submit_curated_score(world_sim.curated_map_id, score);
      }
    }
  } else if (collapse_started || stage_changed) {
    title = tr_key("UI_WORLD_COLLAPSE_TITLE");
    if (collapse_started) lines << tr_key("UI_WORLD_COLLAPSE_START");
    if (day_changed) lines << tr_key("UI_WORLD_NEW_DAY_BODY");
  }
  if (world_sim.collapse_active && (collapse_started || stage_changed || result_changed)) lines << _collapse_lines();
  // Taken before a dialog is queued, so a check that runs in the meantime finds nothing new and
  // cannot announce the same change twice.
  _take_event_snapshot();
  if (result_changed) {
    // The result makes the waiting announcements and the battle prompt pointless. Raising the
    // generation also stops an event dialog that is still open from putting itself back when it is
    // replaced.
    _event_queue.clear();
    _events_follow_up = nullptr;
    ++_event_generation;
    _show_result_dialog(title, lines.join("\n"), loaded_result);
    return;
  }
  if (collapse_started || stage_changed) {
    ConfirmOptions ev;
    ev.title = title;
    ev.body = lines.join("\n");
    _queue_event(ev);
  }
  if (!eliminated.isEmpty()) {
    ConfirmOptions ev;
    ev.title = tr_key("UI_WORLD_ELIM_EVENT_TITLE");
    ev.body = eliminated.join("\n");
    _queue_event(ev);
  }
  if (new_week) {
    // Lost towns are queued ahead of the week's own dialog. The alerts are cleared there, so the
    // flush at the end of the day's advance shows nothing twice.
    flush_ai_alerts();
    const std::string event = world_sim.week_event();
    if (!event.empty()) {
      const QString key = QString::fromStdString("UI_WEEK_" + event);
      ConfirmOptions ev;
      ev.title = tr_fmt("UI_WEEK_START", {world_sim.current_week(), tr_key(key)});
      ev.body = tr_key(key + "_EFFECT");
      if (!world_sim.player_view(0).town_ids().empty()) ev.body += "\n" + tr_key("UI_WEEK_REPLENISHED");
      ev.confirm_text = tr_key("UI_CONFIRM");
      ev.accent = QColor("#FCD34D");
      _queue_event(ev);
    }
  }
}

void WorldMapView::_queue_event(ConfirmOptions options) {
  options.show_cancel = false;
  options.show_close = true;
  if (!options.accent) options.accent = QColor("#38BDF8");
  if (!options.confirm_text) options.confirm_text = tr_key("UI_CLOSE");
  // Callbacks set by the caller are dropped: _show_next_event installs its own to learn whether
  // the dialog was answered.
  options.on_confirm = nullptr;
  options.on_cancel = nullptr;
  _event_queue.push_back(std::move(options));
  _show_next_event();
}

void WorldMapView::_after_events(std::function<void()> follow_up) {
  // There is one slot, so a second follow-up replaces the first. With an empty queue and no event
  // dialog open it runs inside this call.
  _events_follow_up = std::move(follow_up);
  _show_next_event();
}

void WorldMapView::_show_next_event() {
  if (_event_active || !parentWidget()) return;
  // The slot is emptied before the follow-up is called, so one that leads back here does not run
  // twice.
  if (_event_queue.empty()) {
    // A rival's battle prompt waits until every announcement of the day was read.
    if (_events_follow_up) std::exchange(_events_follow_up, nullptr)();
    return;
  }
  QPointer<WorldMapView> self(this);
  // Never over another open dialog (a rival's assault prompt, a build confirmation): wait until it leaves.
  for (ConfirmOverlay* open : window()->findChildren<ConfirmOverlay*>()) {
    if (open->closed()) continue;
    connect(open, &QObject::destroyed, this, [self] {
      if (self) FrameDriver::defer(self, [self] { self->_show_next_event(); });
    }, Qt::UniqueConnection);
    return;
  }
  ConfirmOptions ev = _event_queue.front();
  _event_queue.erase(_event_queue.begin());
  _event_active = true;
  // A dialog replaced by another one is answered by nobody: it goes back to the head of the queue.
  auto answered = std::make_shared<bool>(false);
  // Confirm and cancel set the same flag. It is shared because the dialog's callbacks and the
  // destroyed handler outlive this call.
  ev.on_confirm = [answered] { *answered = true; };
  ev.on_cancel = ev.on_confirm;
  ConfirmOverlay* dlg = CyberTheme::show_confirm(this, ev);
  if (!dlg) {
    _event_active = false;
    return;
  }
  const uint64_t generation = _event_generation;
  connect(dlg, &QObject::destroyed, this, [self, ev, answered, generation] {
    if (!self) return;
    self->_event_active = false;
    // An unanswered event returns to the front, which keeps the order. If it was opened at
    // generation 3 and a result has since raised it to 4, it stays dropped.
    if (!*answered && generation == self->_event_generation) self->_event_queue.insert(self->_event_queue.begin(), ev);
    // Deferred, because the old overlay is still being destroyed while this handler runs.
    FrameDriver::defer(self, [self] { self->_show_next_event(); });
  });
}

void WorldMapView::_show_result_dialog(const QString& title, const QString& body, bool loaded) {
  const bool won = world_sim.campaign_result.rfind("VICTORY", 0) == 0;
  ConfirmOptions spec;
  spec.title = title;
  spec.body = body;
  spec.accent = QColor(won ? "#F59E0B" : "#EF4444");
  spec.danger = world_sim.campaign_result == "DEFEAT" || world_sim.campaign_result == "DRAW";
  spec.confirm_text = tr_key("UI_END_GAME");
  spec.show_cancel = false;
  spec.show_close = true;
  if (won) {
    const std::string hero_id = world_sim.player_view(0).hero_id();
    if (const ojson* hero = _loader ? _loader->heroes.find(hero_id) : nullptr) {
      const QString rel = QString::fromStdString(read_str(*hero, "portrait", ""));
      if (!rel.isEmpty() && AssetStore::is_safe_relative_path(rel)) {
        spec.icon = ArtTexture::load_image(rel);
        spec.subtitle = ui::tr_entity(QString::fromStdString(hero_id), QString::fromStdString(read_str(*hero, "name_zh", "")));
      }
    }
    if (!loaded) spec.sfx = "victory";
  }
  QPointer<WorldMapView> self(this);
  spec.on_confirm = [self] {
    if (self) emit self->campaign_end_requested();
  };
  // Both answers ask for the campaign's end, so closing the dialog does not lead back to a
  // finished map.
  spec.on_cancel = spec.on_confirm;
  _event_active = false;
  ConfirmOverlay* dlg = CyberTheme::show_confirm(this, spec);
  if (dlg && won && !loaded) {
    const ThermalGuard* tg = ThermalGuard::instance();
    // The crest is left out in low power mode; with no guard present it is shown.
    if (!(tg && tg->low_power_mode())) {
      auto* crest = new CampaignVictoryCrest(dlg);
      if (dlg->card()) crest->stackUnder(dlg->card());
      crest->show();
    }
  }
}

// The arguments are taken by value because the coroutine goes on after the call that started it
// has returned.
QCoro::Task<> WorldMapView::_submit_curated_score(std::string map_id, CampaignScore score) {
  QPointer<QuendrelApi> api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME);
  // Only a signed-in player has a board entry to improve.
  if (!api || api->user_id <= 0 || map_id.empty()) co_return;
  QPointer<WorldMapView> self(this);
  auto or_default = [](const std::string& v, const char* fallback) { return v.empty() ? std::string(fallback) : v; };
  co_await api->submit_curated_map_score(map_id, score.faction_id, or_default(score.difficulty, "NORMAL"),
                                         or_default(score.game_mode, "BLACK_BOX"), score.player_count,
                                         score.days_taken, score.score);
  // The answer is not used; the screen may be gone by now.
  if (!self) co_return;
}

}  // namespace qdr
