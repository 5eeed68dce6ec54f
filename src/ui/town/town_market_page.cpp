// TownMarketPage: the resource market page.

#include "ui/town/town_market_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_card_text.h"
#include "ui/town/town_panel.h"
#include "ui/town/town_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

// Builds the offers' grid and the card for a town without a market as siblings in the same layout.
// The card starts hidden, and sync() then decides which of the two is seen.
void TownMarketPage::make(QWidget* root_host, QVBoxLayout* root_box) {
  _host = new QWidget(root_host);
  _grid = new QGridLayout(_host);
  _grid->setContentsMargins(0, 0, 0, 0);
  _grid->setSpacing(8);
  // The column count has to match the one _add_offer() uses to place its buttons, or the widths
  // would be shared out unevenly.
  for (int c = 0; c < (_v.mobile_layout ? 2 : 3); ++c) _grid->setColumnStretch(c, 1);
  root_box->addWidget(_host);
  _empty_card = new TownPanel(root_host);
  _empty_card->setObjectName("TownMarketEmpty");
  auto* me_col = new QVBoxLayout(_empty_card);
  me_col->setContentsMargins(14, 12, 14, 12);
  me_col->setSpacing(10);
  _empty_lbl = town_card::plain_label(_empty_card, "#CBD5E1");
  _empty_lbl->setWordWrap(true);
  me_col->addWidget(_empty_lbl);
  _empty_btn = new QPushButton(_empty_card);
  _empty_btn->setMinimumHeight(44);
  QObject::connect(_empty_btn, &QPushButton::clicked, &_v, [this] {
    CyberTheme::play_sfx(&_v, "ui_click");
    _v._select_page(TownView::BUILD, "AUDIT_NODE");
  });
  me_col->addWidget(_empty_btn);
  _empty_card->hide();
  root_box->addWidget(_empty_card);
}

// On the market page exactly one of the two is visible: the grid with a market, the card without.
// On other pages both are hidden.
void TownMarketPage::sync() {
  const bool market = _v._has_market();
  _host->setVisible(_v.page == TownView::MARKET && market);
  const bool empty = _v.page == TownView::MARKET && !market;
  _empty_card->setVisible(empty);
  if (empty) {
    _empty_lbl->setText(tr_key("UI_TOWN_MARKET_LOCKED"));
    _empty_btn->setText(QString("+ %1 · %2").arg(tr_key("UI_TOWN_BUILD"), tr_key("BLD_AUDIT_NODE")));
    CyberTheme::style_primary_cta(_empty_btn);
  }
}

// The grid is emptied first because _add_offer() finds the next free cell from the number of items
// in it.
void TownMarketPage::refresh(const TownContext& ctx) {
  town_card::clear_grid(_grid);
  const char* goods[5] = {"PWR", "STL", "SIL", "DAT", "RAR"};
  // For 1000 CAP the first two goods give 4 units and the other three give 1.
  for (int i = 0; i < 5; ++i) _add_offer("CAP", goods[i], 1000, i < 2 ? 4 : 1, ctx.cap);
  // The rare resources go the other way: 1 unit brings 500 CAP, and the amount held is that of the
  // resource sold.
  for (const char* code : WorldTurnSim::RARE_KEYS) _add_offer(code, "CAP", 1, 500, ctx.held(code));
}

void TownMarketPage::_add_offer(const QString& sell, const QString& buy, int64_t pay, int64_t receive, int64_t held) {
  const QString text =
      QString("%1 %2 → +%3 %4").arg(pay).arg(tr_key("RES_" + sell)).arg(receive).arg(tr_key("RES_" + buy));
  auto* b = new QPushButton(_host);
  b->setFocusPolicy(Qt::NoFocus);
  b->setProperty("qdr_offer", sell + ">" + buy);
  const QImage icon = _v._bakes.resource_icon(buy);
  if (!icon.isNull()) {
    b->setIcon(QIcon(QPixmap::fromImage(icon)));
    b->setIconSize(QSize(22, 22));
  }
  const int base_h = _v.mobile_layout ? 64 : 56;
  b->setProperty("qdr_offer_h", base_h);
  b->setFixedHeight(base_h);
  // The grid's columns share the drawer's width; a long offer wraps inside its column and the
  // resize filter makes the offer tall enough for its lines.
  b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  b->installEventFilter(&_v);
  CyberTheme::style_button(b, _v._palette.btn_bg, CyberTheme::with_alpha(_v._palette.accent, 0.45),
                           _v._palette.btn_active, 10, 10, 6);
  // Wrapping is switched on in a copy of the skin, after style_button() has set the rest.
  if (const ButtonSkin* s = CyberTheme::button_skin(b)) {
    ButtonSkin skin = *s;
    skin.wrap = true;
    CyberTheme::set_button_skin(b, skin);
  }
  // An offer the player cannot pay stays visible but disabled, with the gap on a second line: 1000
  // to pay with 640 held shows 360.
  if (held < pay) {
    const QString missing = tr_fmt("UI_TOWN_SHORTFALL", {QString("%1 %2").arg(pay - held).arg(tr_key("RES_" + sell))});
    b->setText(text + "\n" + missing);
    b->setToolTip(missing);
    b->setEnabled(false);
  } else {
    b->setText(text);
  }
  // The town is fixed when the offer is built, so a later change of selection does not move the
  // trade to another town.
  const int hub = _v.selected_hub_id;
  QObject::connect(b, &QPushButton::clicked, &_v, [this, sell, buy, pay, text, icon, hub] {
    ConfirmOptions o;
    o.title = tr_key("UI_EXCH_TITLE");
    o.subtitle = text;
    o.icon = icon;
    o.accent = _v._palette.accent;
    o.confirm_text = tr_key("UI_EXCH_OK_BTN");
    o.cancel_text = tr_key("UI_CANCEL");
    QPointer<TownView> self(&_v);
    o.on_confirm = [self, sell, buy, pay, hub] {
      if (!self || !self->world_sim) return;
      // The call carries the amount paid but not the amount received, which is only text here, so
      // the rates in refresh() have to agree with what the campaign grants.
      const bool ok = self->world_sim->exchange_resource(0, sell.toStdString(), buy.toStdString(), pay, hub);
      CyberTheme::play_sfx(self, ok ? "build_done" : "ui_error");
      self->_set_status(tr_key(ok ? "UI_EXCHANGE_OK" : "UI_INSUFFICIENT_RES"), !ok);
      self->refresh_town();
      emit self->town_updated();
    };
    CyberTheme::show_confirm(&_v, o);
  });
  const int n = _grid->count();
  // Cells fill row by row: with three columns the fifth offer sees a count of 4 and lands in row
  // 1, column 1.
  const int cols = _v.mobile_layout ? 2 : 3;
  _grid->addWidget(b, n / cols, n % cols);
}

}  // namespace qdr
