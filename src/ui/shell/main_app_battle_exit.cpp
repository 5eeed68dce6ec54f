// Root screen: ways out of an arena battle — the retry prompt, the online surrender and the
// exit back to the draft.

#include "sim/battle/hex_combat_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/arena/arena_session.h"
#include "ui/shell/encounter_road.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

namespace {

QString without_arrow(QString s) {
  const QString arrow = QString::fromUtf8("\xE2\x96\xB8 ");
  if (s.startsWith(arrow)) s = s.mid(arrow.size());
  return s;
}

}  // namespace

void MainApp::_prompt_retry_manual_battle() {
  if (!sim) return;
  ConfirmOptions o;
  o.title = tr_key("UI_RETRY_MANUAL");
  o.subtitle = tr_key("UI_RETRY_SUB");
  o.body = tr_key("UI_RETRY_BODY");
  o.accent = QColor("#F59E0B");
  o.confirm_text = tr_key("UI_RETRY_BTN");
  o.cancel_text = tr_key("UI_CANCEL");
  QPointer<MainApp> self(this);
  o.on_confirm = [self] {
    if (self) self->_retry_manual_battle();
  };
  CyberTheme::show_confirm(this, o);
}

void MainApp::_confirm_battle_retreat() {
  if (!sim || sim->finished) return;
  const bool online = !arena->_online_battle_room.isEmpty();
  // Offline arena battles leave through the draft exit.
  if (!online) {
    if (road->is_world_battle) _confirm_campaign_retreat();
    return;
  }
  ConfirmOptions o;
  o.title = tr_key("UI_BATTLE_RETREAT");
  o.body = tr_key("UI_BATTLE_RETREAT_CONFIRM");
  o.confirm_text = tr_key("UI_BATTLE_RETREAT");
  o.danger = true;
  QPointer<MainApp> self(this);
  std::weak_ptr<HexCombatSim> opened = sim;
  o.on_confirm = [self, opened] {
    if (!self) return;
    const auto now = opened.lock();
    if (!now || now != self->sim || now->finished) return;
    self->battle_view->perform_action("surrender");
  };
  CyberTheme::show_confirm(this, o);
}

void MainApp::_confirm_exit_battle_to_draft() {
  if (!sim || sim->finished || road->is_world_battle || !arena->_online_battle_room.isEmpty()) return;
  ConfirmOptions o;
  o.title = without_arrow(tr_key("UI_BACK_TO_DRAFT"));
  o.body = tr_key("UI_BATTLE_RETREAT_CONFIRM");
  o.confirm_text = o.title;
  o.cancel_text = tr_key("UI_CANCEL");
  o.danger = true;
  QPointer<MainApp> self(this);
  std::weak_ptr<HexCombatSim> opened = sim;
  o.on_confirm = [self, opened] {
    if (!self) return;
    const auto now = opened.lock();
    // The battle is dropped without a result.
    if (!now || now != self->sim || now->finished) return;
    self->_show_mode(ShellMode::DRAFT);
  };
  CyberTheme::show_confirm(this, o);
}

}  // namespace qdr
