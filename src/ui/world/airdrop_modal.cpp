/*
 * Builds and runs the overlay in which the player composes an airdrop, sees its price and launches
 * it. Opening takes the catalogue from the campaign, lays out one row per entry and ends in a
 * refresh. The row and refill buttons edit the shared `counts`; a refresh then asks the campaign
 * for a new quote and rewrites the labels, the notice and the send button from it. Sending hands
 * over that stored quote, so a change to the counts has to be followed by a refresh. Cancelling
 * and a successful launch end in the same closing step, which detaches the overlay and schedules
 * its deletion.
 */
#include "ui/world/airdrop_modal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "data/data_loader.h"
#include "platform/platform_info.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* plain(QWidget* parent, const QString& text, int px, const QColor& color, bool bold = false) {
  return CyberTheme::plain_label(parent, text, px, color, bold);
}

// A label that cuts its text with an ellipsis to the width it is given.
class ElidedLabel : public QLabel {
 public:
  // The Ignored width policy keeps a long name from widening the row; the layout gives the label
  // what is left. The tooltip still carries the full text.
  ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), _full(text) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(text);
    setToolTip(text);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    // Cuts from `_full`, not from the text on show, so the hidden part comes back when the label
    // grows. The floor of 10 keeps the width usable before layout.
    const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, std::max(10, width()));
    if (shown != text()) setText(shown);
  }

 private:
  QString _full;
};

}  // namespace

AirdropModal::AirdropModal(QWidget* parent) : ConfirmOverlayEsc(parent) {
  setObjectName(NODE_NAME);
  // Stops mouse events the overlay does not handle from reaching the widget below it.
  setAttribute(Qt::WA_NoMousePropagation);
}

void AirdropModal::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(2, 6, 14, 190));
}

void AirdropModal::resizeEvent(QResizeEvent* e) {
  ConfirmOverlayEsc::resizeEvent(e);
  _place_panel();
}

void AirdropModal::mousePressEvent(QMouseEvent* e) {
  e->accept();
  // The panel is a direct child, so its geometry and the event position share the overlay's
  // coordinates. Other mouse buttons are swallowed without closing.
  if (e->button() == Qt::LeftButton && panel && !panel->geometry().contains(e->position().toPoint())) close_modal();
}

// Centres the panel with a margin of at least 16 px at the sides and 12 px above and below, capped
// at 820 by 590. A 1280x720 overlay gives 820x590 at (230, 65); a 400x360 one gives 368x336 at
// (16, 12). The floor of 100 wins over the margins on tiny sizes.
void AirdropModal::_place_panel() {
  if (!panel) return;
  const int vw = width(), vh = height();
  const int w = std::max(100, std::min(820, vw - 32));
  const int h = std::max(100, std::min(590, vh - 24));
  panel->setGeometry((vw - w) / 2, (vh - h) / 2, w, h);
}

// Fills the members in dependency order: `sim`, `catalog`, `small` and `_mobile` come first
// because the rows read them, and the refresh comes last because it writes to labels and buttons
// made here. `world` is kept as a plain pointer and must outlive the modal's use of it.
void AirdropModal::open(WorldTurnSim& world) {
  sim = &world;
  catalog = world.airdrop_catalog(0);
  _mobile = PlatformInfo::current().is_mobile();
  QWidget* top = parentWidget() ? parentWidget() : this;
  // A height of 0 means the parent has no size yet and counts as the normal layout. The choice is
  // made once; later resizes move the panel but do not change fonts or button heights.
  small = top->height() > 0 && top->height() < 500;
  if (isVisible() || (parentWidget() && parentWidget()->isVisible())) prev_focus = QApplication::focusWidget();
  // The callback is held through a QPointer, so calling it after the modal is deleted does
  // nothing.
  QPointer<AirdropModal> self(this);
  cancel_cb = [self] {
    if (self) self->close_modal();
  };
  const int text_px = small ? 16 : 20;
  const int btn_h = small ? 42 : 50;
  const int btn_px = small ? 16 : 19;
  auto* box = new BoxPanel(this);
  box->setObjectName("AirdropPanel");
  box->set_box(CyberTheme::glass_box(QColor(8, 18, 34, 246), QColor(56, 189, 248, 150), 14, 1, 16, 12, 18));
  panel = box;
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(18, 14, 18, 14);
  col->setSpacing(10);
  auto* head = new QHBoxLayout;
  QLabel* title = plain(box, tr_key("UI_AIRDROP"), text_px, QColor("#F8FAFC"), true);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  head->addWidget(title, 1);
  head->addWidget(plain(box, tr_key("UI_DROP_ALL"), text_px, QColor("#94A3B8")), 0, Qt::AlignRight | Qt::AlignVCenter);
  col->addLayout(head);
  _scroll = new QScrollArea(box);
  _scroll->setObjectName("AirdropList");
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  CyberTheme::enable_touch_scroll(_scroll, _mobile ? 16 : 10);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 0, 6, 0);
  list->setSpacing(8);
  // Rows by tier; units of one tier keep the catalogue's order.
  std::vector<const AirdropCatalogEntry*> rows;
  // The roster keeps the catalogue order, while `rows` is sorted. `rows` points into `catalog`,
  // which must not be changed while the rows are being built.
  std::vector<std::string> roster;
  for (const AirdropCatalogEntry& e : catalog) {
    rows.push_back(&e);
    roster.push_back(e.unit_id);
  }
  // A unit without a definition or a tier sorts as tier 1, the same fallback the row title uses.
  auto tier_of = [&world](const AirdropCatalogEntry* e) {
    const ojson* u = world.unit_def(e->unit_id);
    return u ? read_int(*u, "tier", 1) : 1;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](auto* a, auto* b) { return tier_of(a) < tier_of(b); });
  for (const AirdropCatalogEntry* e : rows) _build_row(list, *e, roster);
  list->addStretch(1);
  // The content already has its layout and rows at this point; QScrollArea requires the layout to
  // be set before the widget is handed over, and it then owns the widget.
  _scroll->setWidget(content);
  col->addWidget(_scroll, 1);
  summary = plain(box, QString(), text_px, QColor("#E2E8F0"));
  summary->setObjectName("AirdropSummary");
  summary->setWordWrap(true);
  col->addWidget(summary);
  notice = plain(box, QString(), text_px, QColor("#FCA5A5"));
  notice->setObjectName("AirdropNotice");
  notice->setWordWrap(true);
  notice->hide();
  col->addWidget(notice);
  auto* foot = new QHBoxLayout;
  foot->setSpacing(10);
  auto button = [&](const QString& text) {
    auto* b = new QPushButton(text, box);
    b->setMinimumSize(std::max(48, b->sizeHint().width()), btn_h);
    b->setFont(CyberTheme::ui_font(btn_px, true));
    CyberTheme::style_button(b);
    return b;
  };
  refill_button = button(tr_key("UI_DROP_REFILL"));
  refill_button->setObjectName("AirdropRefill");
  connect(refill_button, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    _refill();
  });
  foot->addWidget(refill_button);
  foot->addStretch(1);
  cancel_button = button(tr_key("UI_CANCEL"));
  cancel_button->setObjectName("AirdropCancel");
  connect(cancel_button, &QPushButton::clicked, this, [this] { close_modal(); });
  foot->addWidget(cancel_button);
  submit = button(tr_key("UI_AIRDROP_OK_BTN"));
  submit->setObjectName("AirdropSend");
  CyberTheme::style_primary_cta(submit);
  connect(submit, &QPushButton::clicked, this, [this] { _send(); });
  foot->addWidget(submit);
  col->addLayout(foot);
  // The row buttons were added while the rows were built, so the footer buttons follow them in
  // this list.
  for (QPushButton* b : {refill_button, cancel_button, submit}) focus_buttons.emplace_back(b);
  _place_panel();
  _refresh();
  // The overlay may be on screen already (the stack shows what it adds): its panel is shown here.
  panel->show();
  show();
  raise();
  // With the focus on Cancel, a stray Space press closes the dialog instead of launching the
  // order.
  cancel_button->setFocus(Qt::OtherFocusReason);
}

// Builds one catalogue line and registers its count label and max button under the unit id, which
// is how a refresh finds the label again. The unit definition may be missing: the title then shows
// tier 1 with the id as fallback name, and no rare costs are listed.
void AirdropModal::_build_row(QVBoxLayout* list, const AirdropCatalogEntry& entry,
                              const std::vector<std::string>& roster) {
  const std::string& uid = entry.unit_id;
  const ojson* unit = sim->unit_def(uid);
  const int text_px = small ? 16 : 20;
  const int price_px = small ? 16 : _mobile ? 19 : 17;
  const int btn_h = small ? 42 : 50;
  auto* row = new BoxPanel;
  row->setObjectName("AirdropRow");
  row->set_box(CyberTheme::glass_box(QColor(12, 26, 46, 220), QColor(71, 85, 105, 150), 10, 1, 8, 6, 0));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(8, 6, 8, 6);
  line->setSpacing(8);
  const int side = small ? 44 : 60;
  auto* pic = new QLabel(row);
  pic->setFixedSize(side, side);
  pic->setAlignment(Qt::AlignCenter);
  const QString path = AssetStore::id_path("assets/units/%1.png", qs(uid));
  const QImage img = path.isEmpty() ? QImage() : ArtTexture::load_image(path);
  // Without an image the label stays blank but keeps its fixed size, so the texts of all rows
  // still line up.
  if (!img.isNull()) pic->setPixmap(QPixmap::fromImage(img.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  UnitDetails::bind_icon(pic, sim->data, uid, roster);
  line->addWidget(pic);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  const int64_t tier = unit ? read_int(*unit, "tier", 1) : 1;
  const QString name = ui::tr_entity(qs(uid), unit ? qs(read_str(*unit, "name_zh", uid)) : qs(uid));
  auto* title = new ElidedLabel(QString::fromUtf8("T%1 · %2").arg(tier).arg(name), row);
  title->setFont(CyberTheme::ui_font(text_px, true));
  QPalette pal = title->palette();
  pal.setColor(QPalette::WindowText, QColor("#F8FAFC"));
  title->setPalette(pal);
  texts->addWidget(title);
  // Shows the price of the first source, or 0 when the entry has none. The quote in the summary
  // gives the cost of the order itself.
  QString price = QString("%1 %2").arg(entry.sources.empty() ? 0 : entry.sources.front().price).arg(tr_key("RES_CAP"));
  if (unit) {
    if (const ojson* rares = read_obj(*unit, "rare_cost")) {
      for (const auto& [code, v] : rares->items()) {
        const int64_t n = to_int64(v, 0);
        // Zero and negative amounts are left out of the price line.
        if (n > 0) price += QString::fromUtf8(" · %1 %2").arg(n).arg(tr_key(qs("RES_" + code)));
      }
    }
  }
  QLabel* price_lbl = plain(row, price, price_px, QColor("#CBD5E1"));
  price_lbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  texts->addWidget(price_lbl);
  line->addLayout(texts, 1);
  line->addWidget(plain(row, QString::fromUtf8("×%1  ").arg(entry.stock), price_px, QColor("#94A3B8")));
  auto step = [&](const QString& text) {
    auto* b = new QPushButton(text, row);
    b->setFixedSize(48, btn_h);
    b->setFont(CyberTheme::ui_font(small ? 16 : 19, true));
    CyberTheme::style_button(b);
    focus_buttons.emplace_back(b);
    return b;
  };
  QPushButton* less = step(QString::fromUtf8("−"));
  less->setObjectName("AirdropLess");
  line->addWidget(less);
  QLabel* qty = plain(row, "0", text_px, QColor("#FCD34D"), true);
  qty->setObjectName("AirdropCount");
  qty->setMinimumWidth(54);
  qty->setAlignment(Qt::AlignCenter);
  quantities[uid] = qty;
  line->addWidget(qty);
  QPushButton* more = step("+");
  more->setObjectName("AirdropMore");
  line->addWidget(more);
  auto* max = new QPushButton(tr_key("UI_DROP_MAX"), row);
  max->setObjectName("AirdropMax");
  max->setMinimumSize(std::max(48, max->sizeHint().width()), btn_h);
  max->setFont(CyberTheme::ui_font(small ? 16 : 19, true));
  CyberTheme::style_button(max);
  focus_buttons.emplace_back(max);
  max_buttons[uid] = max;
  line->addWidget(max);
  // `uid` is a reference here, but the capture copies the string, so the handlers do not depend on
  // the entry they were built from.
  connect(less, &QPushButton::clicked, this, [this, uid] { _change(uid, -1); });
  connect(more, &QPushButton::clicked, this, [this, uid] { _change(uid, 1); });
  connect(max, &QPushButton::clicked, this, [this, uid] { _max(uid); });
  list->addWidget(row);
}

int64_t AirdropModal::count_of(const std::string& uid) const {
  for (const auto& [id, n] : counts)
    if (id == uid) return n;
  return 0;
}

// Keeps the rule that an order holds no entry with a count of zero or less: such a count erases
// the entry, a positive one overwrites it or appends it at the end. `empty()` on an order
// therefore means that nothing is ordered.
void AirdropModal::_set_count(AirdropCounts& order, const std::string& uid, int64_t n) const {
  auto it = std::find_if(order.begin(), order.end(), [&](const auto& e) { return e.first == uid; });
  if (n <= 0) {
    if (it != order.end()) order.erase(it);
  } else if (it != order.end()) {
    it->second = n;
  } else {
    order.emplace_back(uid, n);
  }
}

void AirdropModal::_change(const std::string& uid, int64_t delta) {
  auto e = std::find_if(catalog.begin(), catalog.end(), [&](const auto& c) { return c.unit_id == uid; });
  if (e == catalog.end() || _closing) return;
  CyberTheme::play_sfx(this, "ui_click");
  // Clamped to 0..stock: with a stock of 5, a press on plus at 5 stays at 5, and a press on minus
  // at 0 stays at 0.
  _set_count(counts, uid, std::clamp<int64_t>(count_of(uid) + delta, 0, e->stock));
  _refresh();
}

// Binary search for the largest count whose quote is ok. It relies on quotes staying refused once
// a count is too high. With a stock of 10 and 6 payable, it tries 5 (ok), 8 (refused), 6 (ok) and
// 7 (refused), then returns 6. The unit's own count in `base` is replaced by each trial, not added
// to; the other units stay as they are. Unknown units, and units with no payable count, give 0.
int64_t AirdropModal::_affordable(const std::string& uid, const AirdropCounts& base) const {
  auto e = std::find_if(catalog.begin(), catalog.end(), [&](const auto& c) { return c.unit_id == uid; });
  if (!sim || e == catalog.end()) return 0;
  int64_t low = 0, high = e->stock;
  AirdropCounts trial = base;
  // The pools stay as they are while we search: one catalogue for every step.
  const AirdropCatalog now = sim->airdrop_catalog(0);
  while (low < high) {
    // Rounds up. With low 6 and high 7, rounding down would give 6 again and the loop would not
    // end.
    const int64_t mid = (low + high + 1) / 2;
    _set_count(trial, uid, mid);
    if (sim->quote_map_airdrop(0, trial, now).ok) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

void AirdropModal::_max(const std::string& uid) {
  if (_closing) return;
  CyberTheme::play_sfx(this, "ui_click");
  // Measured against the rest of the current order. When nothing fits, the count already set is
  // left alone and only the notice changes.
  const int64_t n = _affordable(uid);
  if (n <= 0) {
    _show_shortfall();
    return;
  }
  _set_count(counts, uid, n);
  _refresh();
}

void AirdropModal::_show_shortfall() {
  // Uses the reason from the last refresh. If the current order is itself fine there is no reason,
  // and the general shortage text is shown.
  notice->setText(tr_key(quote.reason.empty() ? QString("UI_INSUFFICIENT_RES") : qs(quote.reason)));
  QPalette pal = notice->palette();
  // Sets the red again because a refresh may have left the notice amber.
  pal.setColor(QPalette::WindowText, QColor("#FCA5A5"));
  notice->setPalette(pal);
  notice->show();
}

// Replaces the order with as many units as possible of the kinds in the hero's army. Stacks are
// served in army order, and each search starts from what earlier stacks have taken, so the first
// ones get the resources first. Two stacks of one unit do not double it, because the second search
// replaces that unit's count. `counts` takes the new order only when it holds something.
void AirdropModal::_refill() {
  if (!sim || _closing) return;
  const AirdropCounts previous = counts;
  AirdropCounts order;
  bool any_supplied = false;
  for (const ojson& stack : sim->player_view(0).hero_army()) {
    const std::string uid = read_str(stack, "unit_id");
    const bool listed =
        std::any_of(catalog.begin(), catalog.end(), [&](const auto& c) { return c.unit_id == uid; });
    if (!listed) continue;
    any_supplied = true;
    const int64_t n = _affordable(uid, order);
    if (n > 0) _set_count(order, uid, n);
  }
  if (order.empty()) {
    counts = previous;
    _show_shortfall();
    // Says sold out only if no army unit is in the catalogue and the last quote gave no reason of
    // its own.
    if (!any_supplied && quote.reason.empty()) notice->setText(tr_key("UI_TOWN_SOLD_OUT"));
    return;
  }
  counts = order;
  _refresh();
}

// Brings everything on screen in line with `counts`. The quote is stored because sending launches
// exactly this one, and the send button is enabled from its `ok` flag.
void AirdropModal::_refresh() {
  if (!sim) return;
  for (auto& [uid, label] : quantities) label->setText(QString::number(count_of(uid)));
  quote = sim->quote_map_airdrop(0, counts);
  const PlayerView p = sim->player_view(0);
  QString text = tr_fmt("UI_DROP_COST", {quote.base_cost, quote.fee, quote.total_cost, p.cap()});
  for (const auto& [code, need] : quote.rare_cost)
    text += QString("   %1 %2/%3").arg(tr_key(qs("RES_" + code))).arg(need).arg(p.rare(code));
  // An empty order has no arrival time to show.
  if (!counts.empty()) text += QString::fromUtf8("   ·   ") + ui::tr_count_fmt("UI_DROP_ETA", quote.days, {quote.days});
  summary->setText(text);
  QString note = quote.reason.empty() ? QString() : tr_key(qs(quote.reason));
  // An accepted order that has to wait shows a hint in place of the reason; the amber colour below
  // marks it as no error.
  if (quote.ok && quote.waiting) note = tr_key("UI_AIRDROP_FULL_DELIVERY_HINT");
  notice->setText(note);
  notice->setVisible(!note.isEmpty());
  QPalette pal = notice->palette();
  pal.setColor(QPalette::WindowText, QColor(quote.ok ? "#FCD34D" : "#FCA5A5"));
  notice->setPalette(pal);
  submit->setEnabled(quote.ok);
  if (const ButtonSkin* s = CyberTheme::button_skin(submit)) {
    ButtonSkin skin = *s;
    skin.font_disabled_color = QColor(153, 153, 153);
    CyberTheme::set_button_skin(submit, skin);
  }
}

// Launches the quote on show. If the campaign refuses it, the refresh fetches a new quote with its
// reason and the modal stays open for another try.
void AirdropModal::_send() {
  if (_closing || !submit->isEnabled() || !sim) return;
  if (!sim->launch_map_airdrop(0, counts, quote)) {
    _refresh();
    CyberTheme::play_sfx(this, "ui_error");
    return;
  }
  submit->setEnabled(false);
  const int days = static_cast<int>(quote.days);
  // `launched` is emitted after closing, so its receivers find the dialog already off the stack.
  // The pointer check covers the modal being destroyed during that step.
  QPointer<AirdropModal> self(this);
  _finish();
  if (self) emit launched(days);
}

void AirdropModal::close_modal() {
  if (_closing) return;
  CyberTheme::play_sfx(this, "ui_click");
  _finish();
}

// The `_closing` flag makes this run once, however many presses or callbacks arrive before the
// deferred deletion.
void AirdropModal::_finish() {
  if (_closing) return;
  _closing = true;
  cancel_cb = nullptr;
  hide();
  // The node name is shared with other confirm dialogs, so the stack entry is taken only if it is
  // this very widget.
  if (auto* stack = OverlayStack::find_stack(this); stack && stack->find(NODE_NAME) == this) stack->take(NODE_NAME);
  // Clears the name so that a lookup does not find this dialog while it waits for deletion.
  setObjectName(QString());
  deleteLater();
}

}  // namespace qdr
