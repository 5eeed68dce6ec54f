// The battle HUD's status line as the encounter road and the battle menu set it, and the withdrawal's
// names on the root screen.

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

// ---- Forwarders: the withdrawal's names on the root screen ----
QString MainApp::_withdrawal_funds_hint(const WithdrawalQuote& quote) const {
  return road->_withdrawal_funds_hint(quote);
}
void MainApp::_confirm_campaign_retreat() { road->_confirm_campaign_retreat(); }
void MainApp::_settle_campaign_withdrawal(std::weak_ptr<HexCombatSim> battle, bool surrender,
                                          const WithdrawalQuote& quote) {
  road->_settle_campaign_withdrawal(std::move(battle), surrender, quote);
}
// ---- end of forwarders ----

}  // namespace qdr
