// Leaving a campaign battle: flight or surrender at the fees the campaign quotes, and the line the
// battle menu shows when even a flight cannot be paid.

#include "sim/army_stack.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/battle/battle_hud_widgets.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/box_label.h"
#include "ui/shell/encounter_road.h"
#include "ui/shell/main_app.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

ojson survivors_json(const HexCombatSim& b, int side) {
  ojson out = ojson::array();
  for (const ArmyStack& s : b.get_surviving_army(side)) out.push_back(s.to_json());
  return out;
}

}  // namespace

QString MainApp::_withdrawal_funds_hint(const WithdrawalQuote& quote) const {
  if (quote.reason != "insufficient_cap") return QString();
  return tr_fmt("UI_WORLD_WITHDRAWAL_FUNDS_FMT", {quote.fee, tr_key("RES_CAP")});
}

QString MainApp::_battle_state_mark() const {
  if (!sim) return QString();
  return QStringLiteral("%1/%2/%3/%4")
      .arg(reinterpret_cast<quintptr>(sim.get()))
      .arg(sim->round_num)
      .arg(sim->active_stack_idx)
      .arg(static_cast<qulonglong>(sim->last_combat_events.size()));
}

void MainApp::_show_battle_status(const QString& text) {
  battle_status_text = text;
  _battle_status_mark = _battle_state_mark();
  if (hud_status_label) hud_status_label->setText(text);
}

void MainApp::_confirm_campaign_retreat() {
  if (!sim || sim->finished || !road->is_world_battle || !world_view) return;
  if (road->_assault_defense_info || !road->pending_assault_defense.empty()) {
    // A town under assault is held to the end.
    _show_battle_status(tr_key("UI_AI_ASSAULT_NO_RETREAT"));
    return;
  }
  const WorldTurnSim& w = world_view->world_sim;
  const int ps = battle_view ? std::clamp(battle_view->player_side, 0, 1) : 0;
  const ojson surv = survivors_json(*sim, ps);
  const WithdrawalQuote flee = w.quote_campaign_withdrawal(0, surv, false);
  const WithdrawalQuote ransom = w.quote_campaign_withdrawal(0, surv, true);
  if (flee.reason == "insufficient_cap") {
    _show_battle_status(_withdrawal_funds_hint(flee));
    return;
  }
  const QString cap_name = tr_key("RES_CAP");
  QStringList lines;
  lines << tr_fmt("UI_WORLD_FLEE_COST_FMT", {flee.fee, cap_name});
  if (ransom.reason != "no_owned_town" && ransom.reason != "no_survivors") {
    lines << tr_fmt("UI_WORLD_SURRENDER_COST_FMT", {ransom.fee, cap_name});
    lines << tr_fmt("UI_WORLD_RANSOM_BREAKDOWN_FMT", {ransom.ransom, flee.fee, cap_name});
  }
  QStringList blocked;
  if (flee.reason == "no_owned_town") blocked << tr_key("UI_WORLD_RETREAT_NO_TOWN");
  if (ransom.reason == "no_survivors") {
    blocked << tr_key("UI_WORLD_SURRENDER_NO_SURVIVORS");
  } else if (ransom.reason == "insufficient_cap") {
    const int64_t missing = ransom.fee - w.player_view(0).cap();
    blocked << tr_key("UI_WORLD_SURRENDER") + QString::fromUtf8(" \xC2\xB7 ") +
                   tr_fmt("UI_TOWN_SHORTFALL", {QStringLiteral("%1 %2").arg(missing).arg(cap_name)});
  }
  ConfirmOptions o;
  o.title = tr_key("UI_BATTLE_RETREAT");
  o.subtitle = tr_key("UI_WORLD_RETREAT_RETURN");
  o.body = lines.join("\n");
  o.status_text = blocked.join("\n");
  o.danger = true;
  o.confirm_text = tr_key("UI_WORLD_FLEE");
  o.confirm_disabled = !flee.reason.empty();
  o.extra_text = tr_key("UI_WORLD_SURRENDER");
  o.extra_disabled = !ransom.reason.empty();
  QPointer<MainApp> self(this);
  std::weak_ptr<HexCombatSim> opened = sim;
  o.on_confirm = [self, opened, flee] {
    if (self) self->_settle_campaign_withdrawal(opened, false, flee);
  };
  o.on_extra = [self, opened, ransom] {
    if (self) self->_settle_campaign_withdrawal(opened, true, ransom);
  };
  CyberTheme::show_confirm(this, o);
}

void MainApp::_settle_campaign_withdrawal(std::weak_ptr<HexCombatSim> battle, bool surrender,
                                          const WithdrawalQuote& quote) {
  const auto b = battle.lock();
  if (!b || b != sim || b->finished || !world_view) return;
  const WorldTurnSim& w = world_view->world_sim;
  const int ps = battle_view ? std::clamp(battle_view->player_side, 0, 1) : 0;
  const WithdrawalQuote fresh = w.quote_campaign_withdrawal(0, survivors_json(*b, ps), surrender);
  if (!(fresh == quote) || !fresh.reason.empty()) {
    // Never charge a stale price: ask again with today's figures.
    QPointer<MainApp> self(this);
    FrameDriver::defer(this, [self] {
      if (self) self->_confirm_campaign_retreat();
    });
    return;
  }
  int recipient = road->pending_enemy_hero_pid;
  if (w.valid_hub(road->pending_world_hub_id)) recipient = static_cast<int>(w.hub_view(road->pending_world_hub_id).owner_id());
  // A watched preview must not take this end as its own: the choice and its recipient reach the settlement.
  road->_watch_manual_start = nullptr;
  if (battle_view) battle_view->stop_auto_play();
  if (b->act_retreat(ps)) _campaign_battle_end(b->winner_side, surrender, recipient);
}

}  // namespace qdr
