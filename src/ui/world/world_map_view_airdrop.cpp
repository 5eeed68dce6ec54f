// The campaign screen's airdrop command: one order dialog at a time over the root screen.

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/world/airdrop_modal.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

void WorldMapView::_on_airdrop_pressed() {
  if (world_sim.players.empty()) return;
  QWidget* host = window() ? window() : this;
  // Another dialog is open: the order waits for it.
  for (QObject* o : host->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && w->objectName() == QLatin1String(AirdropModal::NODE_NAME)) return;
  }
  auto* modal = new AirdropModal;
  if (QWidget* old = OverlayStack::of(host)->add(modal, AirdropModal::NODE_NAME, OverlayStack::Z_CONFIRM))
    old->deleteLater();
  QPointer<WorldMapView> self(this);
  connect(modal, &AirdropModal::launched, this, [self](int days) {
    if (!self) return;
    CyberTheme::play_sfx(self, "recruit");
    self->_set_status(tr_key("UI_AIRDROP") + QString::fromUtf8(" ✓ · ") + ui::tr_count_fmt("UI_DROP_ETA", days, {days}));
    self->refresh_ui();
  });
  modal->open(world_sim);
}

}  // namespace qdr
