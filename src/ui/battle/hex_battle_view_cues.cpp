// The cue timeline (sounds, shakes, popups, health shown until a blow lands), the frame callback,
// the pacing of computer turns and auto play.

#include <cmath>

#include <QMetaObject>

#include "platform/locale_mgr.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "platform/thermal_guard.h"
#include "sim/battle/battle_ai.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {
constexpr double PI = 3.14159265358979323846;
// The popups use the true minus sign U+2212 rather than the ASCII hyphen, so a blow of 42 reads
// "−42".
const QString MINUS = QString(QChar(0x2212));
}  // namespace

// A set sfx_sink takes the sound and nothing reaches the audio service. Otherwise the service is
// looked up on each call and asked for this exact signature first, so an absent AudioMgr, or one
// without the method, leaves the cue silent.
void HexBattleView::_play_sfx(const QString& kind, double trim_db, double pitch) {
  if (sfx_sink) {
    sfx_sink(kind, trim_db, pitch);
    return;
  }
  QObject* audio = service_nodes::find("AudioMgr");
  if (!audio) return;
  const QMetaObject* mo = audio->metaObject();
  if (mo->indexOfMethod("play_sfx(QString,double,double)") < 0) return;
  QMetaObject::invokeMethod(audio, "play_sfx", Qt::DirectConnection, Q_ARG(QString, kind), Q_ARG(double, trim_db),
                            Q_ARG(double, pitch));
}

QColor HexBattleView::_unit_vfx_color(const std::string& id) {
  if (id.rfind("FR_", 0) == 0) return QColor("#38BDF8");
  if (id.rfind("OP_", 0) == 0) return QColor("#34D399");
  if (id.rfind("IN_", 0) == 0) return QColor("#FB923C");
  if (id.rfind("EM_", 0) == 0) return QColor("#22D3EE");
  if (id.rfind("SA_", 0) == 0) return QColor("#C084FC");
  return QColor("#F43F5E");
}

// Rebuilt from scratch, the snapshot holds the health after the last batch of events.
// _consume_combat_events reads it while making cues and renews it afterwards; renewing it earlier
// would lose the health to show until a blow lands.
void HexBattleView::_capture_health() {
  _last_health.clear();
  if (!sim) return;
  for (const BattleStack& s : sim->stacks) _last_health[s.idx] = StackHealth{s.count, s.top_hp, s.shield_hp};
}

void HexBattleView::_trigger_shake(double magnitude, double duration) {
  if (_compact_feedback()) return;
  if (ThermalGuard* g = ThermalGuard::instance(); g && !g->screen_shake_enabled()) return;
  // A live shake yields only to one at least as strong: while a DEFEAT shake of 5.0 runs, a 2.2
  // hit is dropped, but another 5.0 restarts it.
  if (_shake_life > 0.0 && magnitude < _shake_mag) return;
  _shake_mag = magnitude;
  _shake_duration = duration;
  _shake_life = duration;
}

void HexBattleView::_start_cue(CombatCue& q) {
  if (!q.sound.empty()) _play_sfx(QString::fromStdString(q.sound), auto_play ? -1.5 : 0.0, q.pitch);
  const std::string& t = q.type;
  if ((t == "HIT" || t == "OBS_HIT") && !q.sound.empty()) {
    _trigger_shake(q.luck ? 4.2 : 2.2, 0.14);
  } else if (t == "DEFEAT") {
    _trigger_shake(5.0, 0.18);
  } else if (t == "CAST") {
    // An empty school counts as STRIKE, and the lower case serves both the sound name and the
    // comparison below, so such a cast plays skill_strike and shakes.
    QString school = QString::fromStdString(q.school.empty() ? "STRIKE" : q.school).toLower();
    _play_sfx("skill_" + school, -3.0);
    if (school == "strike") _trigger_shake(3.4, 0.14);
  } else if (t == "DRONE_STRIKE" || t == "TOWER_SHOT") {
    _play_sfx("sfx_battle_pulse");
    _trigger_shake(2.8, 0.13);
  } else if (t == "ULT") {
    // With a release the cast starts softer and without a shake; _process adds the release sound
    // and the 5.5 shake at the moment of impact.
    if (q.release) {
      _play_sfx("ult_cast", -5.0);
    } else {
      _play_sfx("ult_cast", -2.0);
      _trigger_shake(5.5, 0.2);
    }
  }
}

// Turns the simulation's event list into cues and popups. The list is cleared at the end, so a
// second call does not replay the same blows.
void HexBattleView::_consume_combat_events() {
  if (!sim) return;
  std::vector<CombatCue> cues = BattleMotion::prepare(*sim, APEX_IMPACT_DELAY);
  _effects.annotate(cues, *sim, _last_health);

  struct Bucket {
    Cell cell;
    int64_t moment;
    double delay;
    int64_t dmg;
    bool crit;
  };
  std::vector<Bucket> buckets;
  auto popup = [&](Cell cell, QString text, const char* color, double life, double duration, bool crit) {
    _popups.push_back(Popup{cell, std::move(text), QColor(color), life, duration, crit});
  };

  for (CombatCue& q : cues) {
    if ((q.type == "ATTACK" || q.type == "COUNTER") && q.unit_id.empty() && sim->has_stack(q.idx))
      q.unit_id = sim->stacks[static_cast<size_t>(q.idx)].unit_id;
    if (!q.duration) q.duration = (q.type == "ULT" && q.tier == 7) ? APEX_TIME : FEEDBACK_TIME;
    // Life counts down through the delay first and the duration after it. A cue with delay 0.3 and
    // duration 0.8 starts at 1.1, and _process starts it when life falls to 0.8.
    q.life = *q.duration + q.delay;
    if (q.type == "HIT" && q.delay > 0.0)
      if (auto it = _last_health.find(q.idx); it != _last_health.end()) q.prior_health = it->second;

    if (q.type == "HEAL") {
      popup(q.to, QString("+%1").arg(q.amount), "#99FBC1", 0.85 + q.delay, 0.85, false);
    } else if (q.type == "CAST") {
      popup(q.to, QString::fromUtf8("\u2726"), "#38BDF8", 0.8, 0.8, false);
    } else if (q.type == "DRONE_STRIKE") {
      popup(q.to, MINUS + QString::number(q.dmg), "#F59E0B", 0.88, 0.88, false);
    } else if (q.type == "TOWER_SHOT") {
      popup(q.to, QString::fromUtf8("\u2726") + MINUS + QString::number(q.dmg), "#38BDF8", 0.88, 0.88, false);
    } else if (q.type == "ULT") {
      popup(q.from, QString::fromUtf8("\u25C6"), "#F59E0B", 0.95, 0.95, true);
    }
    if (q.type == "HIT" || q.type == "OBS_HIT") {
      // Hits on one cell in the same millisecond share a popup: 12 and 30 damage, both at delay
      // 0.18, fall into moment 180 and show as one 42, drawn as critical if either had luck.
      const int64_t moment = std::llround(q.delay * 1000.0);
      auto b = std::find_if(buckets.begin(), buckets.end(),
                            [&](const Bucket& x) { return x.cell == q.to && x.moment == moment; });
      if (b == buckets.end()) {
        buckets.push_back(Bucket{q.to, moment, q.delay, 0, false});
        b = buckets.end() - 1;
      }
      b->dmg = sat_add(b->dmg, q.dmg);
      b->crit = b->crit || q.luck;
    }
    _feedback.push_back(q);
    if (q.delay == 0.0) _start_cue(_feedback.back());
  }
  for (const Bucket& b : buckets) {
    if (b.crit)
      popup(b.cell, QString::fromUtf8("\u2605 ") + MINUS + QString::number(b.dmg) + "!", "#FDE047", 0.95 + b.delay,
            0.95, true);
    else
      popup(b.cell, MINUS + QString::number(b.dmg), "#FCA5A5", 0.82 + b.delay, 0.82, false);
  }
  _capture_health();
  sim->last_combat_events.clear();
}

// Scales real time to battle time: a frame of 0.016 s at guard speed 1.5 gives 0.024, and with
// auto play at auto_speed 2 it gives 0.048.
double HexBattleView::_combat_step(double dt) const {
  double speed = 1.0;
  if (ThermalGuard* g = ThermalGuard::instance()) speed = g->battle_speed();
  return dt * speed * (auto_play ? auto_speed : 1.0);
}

// The flag makes the signal a one-shot, since several paths end here and may find the same
// finished battle.
void HexBattleView::_finish_if_done() {
  if (!sim || !sim->finished || _finished_emitted) return;
  _finished_emitted = true;
  emit battle_finished(sim->winner_side);
}

// Plays turns back to back and returns how many were taken. The active stack is read again on each
// pass because a turn changes it, and max_turns bounds the loop if the battle does not end.
int HexBattleView::_ai_turn_batch(int max_turns, bool stop_at_player) {
  int n = 0;
  while (n < max_turns && sim && !sim->finished) {
    const BattleStack* a = sim->get_active_stack();
    if (!a || (stop_at_player && a->side == player_side)) break;
    BattleAI::take_turn(*sim);
    ++n;
  }
  return n;
}

void HexBattleView::_process(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) return;
  // The unit card freezes an offline battle.
  if (!online_action) {
    if (QWidget* root = window())
      if (root->findChild<QWidget*>("UnitDetails", Qt::FindDirectChildrenOnly)) return;
  }
  bool redraw = false;
  // When the countdown reaches 0 one more frame is drawn, in which the drawing pass can bake
  // sharply for the zoom the camera stopped at.
  if (_cam_moving_frames > 0 && --_cam_moving_frames == 0) redraw = true;
  // The stage advances every frame; the idle sway redraws only at its own tick rate.
  ThermalGuard* guard = ThermalGuard::instance();
  const bool eco = guard && guard->low_power_mode();
  _advance_stage(dt, eco);
  if (_stage_motion) {
    // Twelve seconds hold whole cycles of both idle waves in _body_pose, 4 of the 3 s sway and 18
    // of the 1.5 Hz swing, so the wrap to 0 causes no jump.
    _idle_clock = std::fmod(_idle_clock + dt, 12.0);
    const int tick = static_cast<int>(std::floor(_idle_clock * (_compact_feedback() ? 10.0 : 15.0)));
    if (tick != _idle_draw_tick) {
      _idle_draw_tick = tick;
      redraw = true;
    }
  }
  // Battle time from here on: the speed setting and fast auto-play scale it.
  const double step = _combat_step(dt);
  // The shake runs in real time.
  if (_shake_life > 0.0) {
    _shake_life = std::max(0.0, _shake_life - dt);
    redraw = true;
  }
  // Cues, newest first, so erasing a finished one keeps the walk valid.
  const double release_at = APEX_TIME - APEX_IMPACT_DELAY;
  for (size_t k = _feedback.size(); k-- > 0;) {
    CombatCue& q = _feedback[k];
    const double before = q.life;
    q.life -= step;
    // Fires on the frame where life crosses the duration, so a delayed cue starts once. A cue
    // without delay begins exactly at its duration and was already started by
    // _consume_combat_events. The test precedes the erase, so a long frame that skips the whole
    // cue still gives its sound.
    if (before > q.dur() && q.life <= q.dur()) _start_cue(q);
    if (q.release && before > release_at && q.life <= release_at) {
      if (!q.release->empty()) _play_sfx(QString::fromStdString("sfx_battle_" + *q.release));
      _trigger_shake(5.5, 0.2);
    }
    if (q.life <= 0.0) _feedback.erase(_feedback.begin() + static_cast<std::ptrdiff_t>(k));
  }
  if (!_feedback.empty()) redraw = true;
  // Popups run on battle time too.
  for (auto& pu : _popups) pu.life -= step;
  std::erase_if(_popups, [](const Popup& pu) { return pu.life <= 0.0; });
  if (!_popups.empty()) redraw = true;
  // Hand the turn to the computer when it is its move.
  if (!online_action && !_ai_running && sim && !sim->finished && !sim->tactics_phase) {
    const BattleStack* a = sim->get_active_stack();
    if (a && a->side != player_side) resume_ai_if_needed();
  }
  // One paced computer step at most per frame.
  if (_ai_running && sim && !sim->finished) {
    _ai_timer -= step;
    if (_ai_timer <= 0.0) {
      const BattleStack* a = sim->get_active_stack();
      if (!a || (a->side == player_side && !auto_play)) {
        _ai_running = false;
        _refresh_reachable();
        emit battle_updated();
      } else {
        BattleAI::take_turn(*sim);
        _consume_combat_events();
        // The timer is set anew rather than topped up, so time lost in a long frame does not lead
        // to a burst of turns.
        _ai_timer = ai_step_delay;
        if (sim->finished) {
          _ai_running = false;
          auto_play = false;
          reachable_cells.clear();
          _reach_lookup.fill(-1);
          emit battle_updated();
          _finish_if_done();
        } else {
          const BattleStack* next = sim->get_active_stack();
          if (!next || (next->side == player_side && !auto_play)) _ai_running = false;
          // The board shows the reach of whoever acts next, never one left from an earlier turn.
          _refresh_reachable();
          emit battle_updated();
        }
      }
      redraw = true;
    }
  }
  if (redraw) _redraw();
}

// Common end of an action. Cues are made before the online branch leaves, and offline the turn
// then goes to the paced steps of _process or to an immediate batch.
void HexBattleView::_post_action() {
  _touch_enemy = pending_move_cell = Cell{-1, -1};
  _consume_combat_events();
  if (online_action) {
    refresh_network_battle();
    return;
  }
  if (!sim) return;
  if (sim->finished) {
    reachable_cells.clear();
    _reach_lookup.fill(-1);
    _redraw();
    emit battle_updated();
    _finish_if_done();
    return;
  }
  const BattleStack* a = sim->get_active_stack();
  if (a && a->side != player_side) {
    // Pacing needs a display and a positive delay. Without them the replies run at once, up to
    // HEADLESS_REPLY_TURNS, and the closing _finish_if_done reports a battle they ended.
    if (ai_step_delay > 0.0 && PlatformInfo::current().has_display()) {
      _ai_running = true;
      _ai_timer = ai_step_delay;
      _refresh_reachable();
      _redraw();
      emit battle_updated();
      return;
    }
    if (_ai_turn_batch(HEADLESS_REPLY_TURNS, true) > 0) _consume_combat_events();
  }
  _refresh_reachable();
  _redraw();
  emit battle_updated();
  _finish_if_done();
}

void HexBattleView::resume_ai_if_needed() {
  if (!sim || sim->finished || sim->tactics_phase || online_action || _ai_running) return;
  const BattleStack* a = sim->get_active_stack();
  if (a && a->side != player_side) _post_action();
}

void HexBattleView::start_auto_play() {
  if (!sim || sim->finished || sim->tactics_phase || online_action) return;
  cancel_targeting();
  auto_play = true;
  _ai_running = true;
  // The first automatic step comes within 0.05 of battle time: a remaining 0.6 is cut to 0.05,
  // 0.02 stays, and a spent timer becomes 0.05.
  _ai_timer = _ai_timer > 0.0 ? std::min(_ai_timer, 0.05) : 0.05;
  _touch_enemy = pending_move_cell = Cell{-1, -1};
  reachable_cells.clear();
  _reach_lookup.fill(-1);
  _redraw();
  emit battle_updated();
}

void HexBattleView::stop_auto_play() {
  auto_play = false;
  if (sim && !sim->finished) {
    const BattleStack* a = sim->get_active_stack();
    // If an enemy stack is active, _ai_running stays set so its turn goes on; _process clears it
    // when the player's stack comes up.
    if (!a || a->side == player_side) {
      _ai_running = false;
      _refresh_reachable();
    }
  }
  _redraw();
  emit battle_updated();
}

// Plays both sides without cues: the events are dropped, and running popups and cues go too. If
// the turn limit is hit first, the battle stays open and no finish is signalled.
void HexBattleView::finish_auto_play_instantly() {
  if (!sim || sim->finished) return;
  _ai_turn_batch(INSTANT_FINISH_TURNS, false);
  sim->last_combat_events.clear();
  _ai_running = false;
  auto_play = false;
  _popups.clear();
  _feedback.clear();
  _shake_life = 0.0;
  _capture_health();
  _refresh_reachable();
  _redraw();
  emit battle_updated();
  _finish_if_done();
}

// Stacks with a blow still on its way are shown as copies with their earlier health. The pointers
// lead into sim->stacks or _display_copies, so use them before the next call clears the copies.
std::vector<const BattleStack*> HexBattleView::_visible_stacks() {
  std::vector<const BattleStack*> out;
  if (!sim) return out;
  _display_copies.clear();
  std::map<int, StackHealth> prior;
  for (const CombatCue& q : _feedback)
    if (q.prior_health && q.waiting()) prior.emplace(q.idx, *q.prior_health);
  out.reserve(sim->stacks.size());
  for (const BattleStack& s : sim->stacks) {
    auto it = prior.find(s.idx);
    if (it != prior.end() && it->second.count > 0) {
      BattleStack copy = s;
      copy.count = it->second.count;
      copy.top_hp = it->second.top_hp;
      copy.shield_hp = it->second.shield_hp;
      // A stack the simulation has already killed stays standing until the blow lands.
      copy.alive = true;
      _display_copies.push_back(std::move(copy));
      out.push_back(&_display_copies.back());
    } else if (s.alive) {
      out.push_back(&s);
    }
  }
  return out;
}

// The flash is a half sine over ages 0 to 0.58, full at 0.29. Overlapping hits take the strongest
// weight instead of adding up, so the result stays within 0 and 1.
double HexBattleView::_hit_flash_weight(int stack_idx) const {
  double w = 0.0;
  for (const CombatCue& q : _feedback) {
    if (q.type != "HIT" || q.idx != stack_idx) continue;
    const double age = q.age();
    if (age >= 0.0 && age < 0.58) w = std::max(w, std::sin(PI * age / 0.58));
  }
  return w;
}

}  // namespace qdr
