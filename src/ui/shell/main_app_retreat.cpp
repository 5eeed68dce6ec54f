// The battle HUD's and the withdrawal's names on the root screen, forwarded.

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
#include "ui/battle/battle_hud.h"
#include "ui/shell/main_app.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_view.h"

namespace qdr {

// ---- Forwarders: the battle HUD's names on the root screen ----
void MainApp::_refresh_battle_hud() { hud->_refresh_battle_hud(); }
// All three arguments pass through unchanged. The HUD is not tested for null in this group of
// forwarders, so it has to exist before the first call.
void MainApp::_on_battle_finished(int winner_side, bool surrender, int surrender_to) {
  hud->_on_battle_finished(winner_side, surrender, surrender_to);
}
// Const covers the root screen only: the HUD is reached through a pointer, and constness does not
// carry over to the object behind it.
ojson MainApp::_battle_telemetry(int winner_side, bool won, const QString& reason) const {
  return hud->_battle_telemetry(winner_side, won, reason);
}
// While the overlay is open, _on_root_input hands fresh key presses to the HUD alone; the shown
// mode gets them again once it is closed.
void MainApp::_close_result_overlay() { hud->_close_result_overlay(); }
void MainApp::_open_battle_hero_intel(int side) { hud->_open_battle_hero_intel(side); }
void MainApp::_populate_battle_menu() { hud->_populate_battle_menu(); }
void MainApp::_rebuild_protocol_bar() { hud->_rebuild_protocol_bar(); }
void MainApp::_show_obstacle_preview(QPoint cell, const QVariantMap& obstacle) {
  hud->_show_obstacle_preview(cell, obstacle);
}
QString MainApp::_battle_side_name(const BattleHeroState& hero) const { return hud->_battle_side_name(hero); }
void MainApp::_show_battle_status(const QString& text) { hud->_show_battle_status(text); }
// ---- end of forwarders ----

// ---- Forwarders: the withdrawal's names on the root screen ----
QString MainApp::_withdrawal_funds_hint(const WithdrawalQuote& quote) const {
  // The encounter road answers here, not the HUD, and it too must exist before the call.
  return road->_withdrawal_funds_hint(quote);
}
void MainApp::_confirm_campaign_retreat() { road->_confirm_campaign_retreat(); }
// The weak pointer does not keep the battle alive: it may have expired by now and has to be locked
// before use.
void MainApp::_settle_campaign_withdrawal(std::weak_ptr<HexCombatSim> battle, bool surrender,
                                          const WithdrawalQuote& quote) {
  road->_settle_campaign_withdrawal(std::move(battle), surrender, quote);
}
// ---- end of forwarders ----

}  // namespace qdr
