// TownView: the resource market page.

#include <QGridLayout>
#include <QPushButton>

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

// Rebuilds the market from scratch: five offers that spend 1000 CAP, for 4 of PWR or STL or 1 of
// the others, then one offer per rare key that sells 1 unit for 500 CAP. The grid is cleared first
// because each new offer takes its cell from the number of items already there.
void TownView::_refresh_market_page(const TownContext& ctx) {
  _clear_grid(exchange_row);
  const char* goods[5] = {"PWR", "STL", "SIL", "DAT", "RAR"};
  for (int i = 0; i < 5; ++i) _add_exchange_offer("CAP", goods[i], 1000, i < 2 ? 4 : 1, ctx.cap);
  for (const char* code : WorldTurnSim::RARE_KEYS) _add_exchange_offer(code, "CAP", 1, 500, ctx.held(code));
}

void TownView::_add_exchange_offer(const QString& sell, const QString& buy, int64_t pay, int64_t receive,
                                   int64_t held) {
  const QString text = QString("%1 %2 → +%3 %4").arg(pay).arg(tr_key("RES_" + sell)).arg(receive).arg(tr_key("RES_" + buy));
  auto* b = new QPushButton(exchange_host);
  b->setFocusPolicy(Qt::NoFocus);
  b->setProperty("qdr_offer", sell + ">" + buy);
  const QImage icon = _get_resource_icon(buy);
  if (!icon.isNull()) {
    b->setIcon(QIcon(QPixmap::fromImage(icon)));
    b->setIconSize(QSize(22, 22));
  }
  const int base_h = mobile_layout ? 64 : 56;
  // Marks the button as an offer for eventFilter and holds the least height _fit_offer_height may
  // give it.
  b->setProperty("qdr_offer_h", base_h);
  b->setFixedHeight(base_h);
  // The grid's columns share the drawer's width; a long offer wraps inside its column and the
  // resize filter makes the offer tall enough for its lines.
  b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  b->installEventFilter(this);
  CyberTheme::style_button(b, _palette.btn_bg, CyberTheme::with_alpha(_palette.accent, 0.45), _palette.btn_active, 10,
                           10, 6);
  if (const ButtonSkin* s = CyberTheme::button_skin(b)) {
    ButtonSkin skin = *s;
    skin.wrap = true;
    CyberTheme::set_button_skin(b, skin);
  }
  // With 300 held and 1000 to pay, the button is disabled and names the missing 700.
  if (held < pay) {
    const QString missing = tr_fmt("UI_TOWN_SHORTFALL", {QString("%1 %2").arg(pay - held).arg(tr_key("RES_" + sell))});
    b->setText(text + "\n" + missing);
    b->setToolTip(missing);
    b->setEnabled(false);
  } else {
    b->setText(text);
  }
  // The town is fixed when the offer is built, so a later change of selection cannot redirect the
  // exchange.
  const int hub = selected_hub_id;
  connect(b, &QPushButton::clicked, this, [this, sell, buy, pay, text, icon, hub] {
    ConfirmOptions o;
    o.title = tr_key("UI_EXCH_TITLE");
    o.subtitle = text;
    o.icon = icon;
    o.accent = _palette.accent;
    o.confirm_text = tr_key("UI_EXCH_OK_BTN");
    o.cancel_text = tr_key("UI_CANCEL");
    // The dialog's callback can run after this view is gone, so it holds a guarded pointer and
    // tests it first.
    QPointer<TownView> self(this);
    o.on_confirm = [self, sell, buy, pay, hub] {
      if (!self || !self->world_sim) return;
      // Only the paid amount is passed on; the received amount on the button is display text and
      // has to agree with what the simulation grants.
      const bool ok = self->world_sim->exchange_resource(0, sell.toStdString(), buy.toStdString(), pay, hub);
      CyberTheme::play_sfx(self, ok ? "build_done" : "ui_error");
      self->_set_status(tr_key(ok ? "UI_EXCHANGE_OK" : "UI_INSUFFICIENT_RES"), !ok);
      self->refresh_town();
      emit self->town_updated();
    };
    CyberTheme::show_confirm(this, o);
  });
  const int n = exchange_row->count();
  const int cols = mobile_layout ? 2 : 3;
  // The count is read before adding, so with three columns the fifth offer (n = 4) lands in row 1,
  // column 1.
  exchange_row->addWidget(b, n / cols, n % cols);
}


}  // namespace qdr
