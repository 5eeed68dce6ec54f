// TownRecruitPage: the recruit page — one card per unit from fresh quotes, the inspector with its
// stepper, and the confirm that quotes again before it buys (normally, or as a field drop).

#include "ui/town/town_recruit_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_card_text.h"
#include "ui/town/town_panel.h"
#include "ui/town/town_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// Turns each recruitable unit into a quoted offer, draws the offers as a two-column grid of cards,
// and shows the selected one in an inspector. The widgets must be made before refresh, which
// rebuilds _offers from a TownContext, settles the selection and then draws cards and inspector
// from the same stored offers. Card clicks and the stepper change the selected unit or count and
// ask the view to refresh, so quotes and texts follow from there. Confirming starts from the
// stored offer but quotes it anew before the campaign is changed.
const char* const SHORT_COLOR = "#F29B9B";
const char* const HELD_COLOR = "#CBD5E1";
const char* const RED = "#F87171";

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Must run before refresh, which uses _grid without a null check. The cards later become children
// of _host.
void TownRecruitPage::make(QWidget* root_host, QVBoxLayout* root_box) {
  _host = new QWidget(root_host);
  _grid = new QGridLayout(_host);
  _grid->setContentsMargins(0, 0, 0, 0);
  _grid->setSpacing(8);
  root_box->addWidget(_host);
}

void TownRecruitPage::make_inspector(QWidget* drawer_panel, QVBoxLayout* col) {
  _inspector = new TownPanel(drawer_panel);
  _inspector->setObjectName("TownRecruitInspector");
  auto* ins_col = new QVBoxLayout(_inspector);
  ins_col->setContentsMargins(10, 8, 10, 8);
  auto* ins_row = new QHBoxLayout;
  _inspector_lbl = town_card::plain_label(_inspector);
  _inspector_lbl->setMinimumWidth(124);
  _inspector_lbl->setWordWrap(true);
  ins_row->addWidget(_inspector_lbl, 1);
  _less = new QPushButton(QString::fromUtf8("−"), _inspector);
  _count_lbl = town_card::plain_label(_inspector);
  _count_lbl->setMinimumWidth(28);
  _count_lbl->setAlignment(Qt::AlignCenter);
  _more = new QPushButton("+", _inspector);
  const QSize qty = _v.mobile_layout ? QSize(44, 44) : QSize(34, 36);
  // A fixed size keeps the stepper from shifting as the count beside it changes width.
  _less->setFixedSize(qty);
  _more->setFixedSize(qty);
  for (QPushButton* b : {_less, _more}) {
    b->setFocusPolicy(Qt::NoFocus);
    CyberTheme::style_button(b, CyberTheme::rgba(0.07, 0.13, 0.24, 0.92), QColor("#38BDF8"),
                             CyberTheme::rgba(0.08, 0.32, 0.52, 0.96), 8, 4, 2);
  }
  // This page is not a QObject, so the view serves as the connection's context, and Qt drops the
  // connection when the view goes.
  QObject::connect(_less, &QPushButton::clicked, &_v, [this] { change_count(-1); });
  QObject::connect(_more, &QPushButton::clicked, &_v, [this] { change_count(1); });
  ins_row->addWidget(_less);
  ins_row->addWidget(_count_lbl);
  ins_row->addWidget(_more);
  _confirm_btn = new QPushButton(_inspector);
  _confirm_btn->setObjectName("TownRecruitConfirm");
  _confirm_btn->setFocusPolicy(Qt::NoFocus);
  _confirm_btn->setFixedSize(_v.mobile_layout ? QSize(156, 42) : QSize(172, 38));
  // The lambda takes no argument, so the button's checked flag can't end up in confirmed_drop; a
  // press is always an unconfirmed request.
  QObject::connect(_confirm_btn, &QPushButton::clicked, &_v, [this] { confirm_selected(); });
  ins_row->addWidget(_confirm_btn);
  ins_col->addLayout(ins_row);
  _reason_lbl = town_card::plain_label(_inspector, "#FCA5A5");
  _reason_lbl->hide();
  ins_col->addWidget(_reason_lbl);
  _waiting_lbl = town_card::plain_label(_inspector, "#FBBF24");
  ins_col->addWidget(_waiting_lbl);
  _inspector->hide();
  col->addWidget(_inspector);
}

void TownRecruitPage::show_inspector(bool recruit_page) {
  // Tests only that a unit is selected; refresh_inspector also demands that the unit has an offer.
  _inspector->setVisible(recruit_page && !_selected_uid.isEmpty());
}

// ---------------------------------------------------------------- the offer's quote

bool TownRecruitPage::RecruitOffer::ok() const {
  return std::visit([](const auto& q) { return q.ok; }, quote);
}

// The explicit return type matters: with a deduced one the lambda would return a copy, and this
// function a reference to a dead temporary. The result lives only as long as this offer's quote.
const std::string& TownRecruitPage::RecruitOffer::reason() const {
  return std::visit([](const auto& q) -> const std::string& { return q.reason; }, quote);
}

int64_t TownRecruitPage::RecruitOffer::total_cost() const {
  return std::visit([](const auto& q) { return q.total_cost; }, quote);
}

// A field drop's quote already holds a map, returned as it is. A normal quote holds JSON, which is
// converted here: anything but an object gives an empty map, and amounts of zero or less are left
// out, so {A: 2, B: 0} becomes {A: 2}.
std::map<std::string, int64_t> TownRecruitPage::RecruitOffer::rare_cost() const {
  if (const auto* f = std::get_if<FieldAirdropQuote>(&quote)) return f->rare_cost;
  std::map<std::string, int64_t> out;
  const ojson& r = std::get<RecruitQuote>(quote).rare_cost;
  if (r.is_object()) {
    for (const auto& [code, v] : r.items()) {
      const int64_t n = to_int64(v, 0);
      if (n > 0) out[code] = n;
    }
  }
  return out;
}

// The flag alone decides which kind the variant holds, so callers that know field_drop can use
// std::get without testing. Both kinds are quoted for player 0 and the selected hub.
TownRecruitPage::RecruitOffer::Quote TownRecruitPage::_quote(const QString& uid, int64_t count, bool field_drop) const {
  if (field_drop) return _v.world_sim->quote_safe_zone_airdrop(0, uid.toStdString(), count, true, _v.selected_hub_id);
  return _v.world_sim->quote_town_recruitment(0, uid.toStdString(), count, true, false, _v.selected_hub_id);
}

// Binary search for the largest count that still quotes ok. It relies on one unit being ok, which
// the caller checks, and on every count below a good one being good too. With a stock of 10 and a
// limit of 6 it tries 6 (ok), 8 and 7 (both fail), and returns 6.
int64_t TownRecruitPage::_max_field_drop(const QString& uid, int64_t stock) const {
  int64_t low = 1, high = stock;
  while (low < high) {
    // Rounds up so the range always shrinks. With low 6 and high 7, rounding down would try 6
    // again and again without end.
    const int64_t mid = (low + high + 1) / 2;
    const RecruitOffer::Quote q = _quote(uid, mid, true);
    if (std::get<FieldAirdropQuote>(q).ok) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return std::max<int64_t>(1, low);
}

// Quotes one unit to learn the maximum, picks the batch from that, then quotes the batch; the cost
// texts and block reason come from this last quote. It reads the current selection, so the same
// unit can yield a different batch after the stepper moves.
TownRecruitPage::RecruitOffer TownRecruitPage::_make_offer(const ojson& unit, const TownContext& ctx,
                                                           bool field_drop) const {
  RecruitOffer o;
  o.unit = unit;
  const std::string id = read_str(unit, "id");
  o.uid = qs(id);
  o.uname = _v._unit_name(id);
  o.tier = read_int(unit, "tier", 1);
  const ojson* pool = read_obj(ctx.record, "recruit_pool");
  // A missing pool or a missing entry counts as no stock, and a negative entry is raised to zero.
  o.avail = std::max<int64_t>(0, pool ? read_int(*pool, id, 0) : 0);
  o.dwell_lv = ctx.dwelling_lv;
  o.use_field_drop = field_drop;
  // One unit.
  const RecruitOffer::Quote one = _quote(o.uid, 1, field_drop);
  // The normal quote brings its own maximum. A field drop starts at 0 and stays there if even one
  // unit can't be dropped.
  int64_t maximum = field_drop ? 0 : std::get<RecruitQuote>(one).max_count;
  // A field drop's maximum is searched for.
  if (field_drop && std::get<FieldAirdropQuote>(one).ok) maximum = _max_field_drop(o.uid, o.avail);
  // The batch.
  const int64_t growth = std::max<int64_t>(1, read_int(unit, "growth", 1));
  // The default batch is one growth's worth, limited by stock. With 12 available and a growth of 5
  // it is 5; if this unit is selected with a count of 7 it becomes 7, and a maximum of 6 then cuts
  // it to 6.
  int64_t batch = std::min(o.avail, growth);
  if (o.uid == _selected_uid && _selected_count > 0) batch = std::min<int64_t>(o.avail, _selected_count);
  if (maximum > 0) {
    batch = std::min(batch, maximum);
  } else {
    // With no maximum, a unit in stock still gets a batch of 1, so the card has a price to show
    // beside its block reason.
    batch = o.avail > 0 ? 1 : 0;
  }
  o.batch = std::max<int64_t>(0, batch);
  o.max_count = maximum;
  // A batch of 0 or 1 reuses the first quote, so even a sold-out unit has a cost and reason to
  // read.
  o.quote = o.batch > 1 ? _quote(o.uid, o.batch, field_drop) : one;
  o.can_buy = o.ok() && o.batch > 0;
  // The cost text, plain and coloured.
  const QString cap_name = tr_key("RES_CAP");
  const int64_t total = o.total_cost();
  QStringList plain, rich;
  // Adds the same text to both lists, which keeps the plain and coloured costs in step.
  auto part = [&](const QString& text, bool is_short) {
    plain << text;
    rich << town_card::rich_span(is_short ? SHORT_COLOR : HELD_COLOR, text);
  };
  if (field_drop) {
    part(tr_fmt("UI_TOWN_DROP_FEE_FMT", {total, cap_name, std::get<FieldAirdropQuote>(o.quote).fee}), ctx.cap < total);
  } else {
    part(QString("%1 %2").arg(total).arg(cap_name), ctx.cap < total);
  }
  const std::map<std::string, int64_t> rares = o.rare_cost();
  for (const auto& [code, amount] : rares)
    part(QString("%1 %2").arg(amount).arg(tr_key(qs("RES_" + code))), ctx.held(code) < amount);
  o.fee_display = plain.join(" + ");
  o.fee_rich = rich.join(town_card::rich_span(HELD_COLOR, " + "));
  // What is missing, and why it cannot be bought.
  if (!o.can_buy) {
    QStringList shortfall;
    // Measured against the cost of the whole batch, not of one unit.
    town_card::append_shortfall(shortfall, "CAP", total, ctx.cap);
    for (const auto& [code, amount] : rares) town_card::append_shortfall(shortfall, qs(code), amount, ctx.held(code));
    o.block_reason = _block_reason(o, o.reason(), shortfall.join(" + "));
  }
  return o;
}

// The first match wins, so the order is the priority shown to the player. A tier 3 unit under a
// level 2 dwelling reports the dwelling even when its pool is empty, and a full garrison is named
// before missing resources.
QString TownRecruitPage::_block_reason(const RecruitOffer& offer, const std::string& reason,
                                       const QString& shortfall) const {
  if (offer.tier > offer.dwell_lv)
    return tr_fmt("UI_TOWN_DWELLING_REQ_FMT", {tr_key("BLD_DWELLING"), offer.tier, offer.dwell_lv});
  if (offer.avail <= 0 || reason == "pool_empty") return tr_key("UI_TOWN_SOLD_OUT");
  if (reason == "hero_full") return tr_key("UI_TOWN_HERO_FULL");
  if (reason == "garrison_full") return tr_key("UI_TOWN_GARRISON_FULL");
  if (reason == "hero_fallen") return tr_key("UI_HERO_FALLEN_HINT");
  if (reason == "outside_safe_zone") return tr_key("UI_TOWN_OUTER_HALTED");
  if (!shortfall.isEmpty()) return tr_fmt("UI_TOWN_SHORTFALL", {shortfall});
  return tr_key("UI_TOWN_UNAVAILABLE");
}

// ---------------------------------------------------------------- the page

void TownRecruitPage::refresh(const TownContext& ctx) {
  // Everything from the last pass is cleared ahead of the early return, so without a world, loader
  // or players no old offer can still be selected or bought.
  town_card::clear_grid(_grid);
  _offers.clear();
  _ids.clear();
  _buyable = 0;
  if (!_v.world_sim || !_v.loader || _v.world_sim->players.empty()) {
    _selected_uid.clear();
    refresh_inspector();
    return;
  }
  // One rule for every unit: a halted supply flies units to a hero inside the safe radius.
  const bool halted = _v.world_sim->is_player_outer_supply_halted(0);
  const bool hero_inside = !_v.world_sim->is_cell_in_outer_supply_zone(_v.world_sim->get_hero_cell(0));
  // When supply is halted and the hero is outside, normal quotes are still used; the cards are
  // told through _add_card's last argument and show the halt.
  const bool field_drop = halted && hero_inside;
  const std::vector<ojson> units = _v.world_sim->get_town_recruit_units(0, _v.selected_hub_id);
  std::vector<std::string> roster;
  // The roster takes the ids as they come, before the loop below drops empty and repeated ones.
  for (const ojson& u : units) roster.push_back(read_str(u, "id"));
  // The offers.
  QString first_buyable;
  int buyable = 0;
  for (const ojson& u : units) {
    RecruitOffer o = _make_offer(u, ctx, field_drop);
    // For a repeated id the first offer stays, and the skip comes before the counting, so
    // duplicates don't inflate the buyable total.
    if (o.uid.isEmpty() || _offers.count(o.uid)) continue;
    if (o.can_buy) {
      if (first_buyable.isEmpty()) first_buyable = o.uid;
      ++buyable;
    }
    // _offers is sorted by uid, so this list is what keeps the cards in the order the units
    // arrived.
    _ids.push_back(o.uid);
    _offers.emplace(o.uid, std::move(o));
  }
  // The selection falls back before the cards are drawn, so the right card shows it.
  if (_selected_uid.isEmpty() || !_offers.count(_selected_uid)) {
    // The old count belonged to another unit. The fallback's offer was built while it was not
    // selected, so it already has the default batch that a count of 0 stands for.
    _selected_count = 0;
    // Prefers the first unit that can be bought, then the first card, and is empty only when there
    // are no offers.
    _selected_uid = !first_buyable.isEmpty() ? first_buyable : !_ids.empty() ? _ids.front() : QString();
  }
  // The cards.
  for (const QString& uid : _ids) _add_card(_offers.at(uid), roster, ctx, halted && !hero_inside);
  refresh_inspector();
  _buyable = buyable;
}

// Draws one of three forms, tested in this order: locked by the dwelling, sold out, or priced. A
// unit that is both locked and sold out therefore shows the lock.
void TownRecruitPage::_add_card(const RecruitOffer& o, const std::vector<std::string>& roster, const TownContext& ctx,
                                bool halted_outside) {
  const bool selected = o.uid == _selected_uid;
  const bool locked = o.tier > o.dwell_lv;
  auto* card = new QPushButton(_host);
  card->setObjectName("TownRecruitCard");
  card->setFocusPolicy(Qt::NoFocus);
  card->setProperty("unit_id", o.uid);
  const int h = _v.mobile_layout ? 68 : 70;
  card->setMinimumHeight(h);
  // Ignoring the width hint lets the grid set the card widths instead of the length of their
  // contents.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  const int font_px = _v.mobile_layout ? (_v.height() < 520 ? 14 : 17) : 15;
  // Lines.
  const QString title_color = selected ? "#9be9ff" : o.can_buy ? "#F8FAFC" : "#E2E8F0";
  const QString short_title = QString("T%1 · %2").arg(o.tier).arg(o.uname);
  QStringList lines;
  QString status;
  if (locked) {
    lines << town_card::rich_span(title_color, short_title);
    const QString tag = QString::fromUtf8("▲ %1 T%2").arg(tr_key("BLD_DWELLING")).arg(o.tier);
    // Amber marks a unit one dwelling level away, grey one further off: at level 2, T3 is amber
    // and T4 grey.
    lines << town_card::rich_span(o.tier == o.dwell_lv + 1 ? "#FCD34D" : "#94A3B8", tag);
    status = o.block_reason;
    card->setToolTip(o.block_reason);
  } else if (o.avail <= 0) {
    lines << town_card::rich_span(title_color, short_title);
    lines << town_card::rich_span("#94A3B8", tr_key("UI_TOWN_SOLD_OUT"));
    status = tr_key("UI_TOWN_SOLD_OUT");
  } else {
    QString title = QString("T%1 · %2 ×%3").arg(o.tier).arg(o.uname).arg(o.batch);
    if (o.use_field_drop) title = tr_key("UI_TOWN_FIELD_DROP") + " " + title;
    lines << town_card::rich_span(title_color, title);
    lines << town_card::rich_span(HELD_COLOR, QString("%1: %2 · ").arg(tr_key("UI_POOL")).arg(o.avail)) + o.fee_rich;
    // Tested before can_buy, so the halt is shown whatever the quote said.
    if (halted_outside) {
      status = tr_key("UI_TOWN_OUTER_HALTED");
      lines << town_card::rich_span(RED, status);
    } else if (o.use_field_drop && o.can_buy) {
      lines << town_card::rich_span("#7DD3FC", tr_key("UI_TOWN_SAFE_1D"));
    } else if (!o.can_buy) {
      status = o.block_reason;
      lines << town_card::rich_span(RED, status);
    }
    // An empty status means nothing blocks the purchase, so the tooltip gives the plain cost
    // instead.
    card->setToolTip(status.isEmpty() ? o.fee_display : status);
  }
  // Keeps the status readable from the widget itself, without parsing its rich text.
  card->setProperty("qdr_status", status);
  // Look.
  if (selected) {
    CyberTheme::style_selection(card, 10, 6);
  } else {
    // Red is kept for units that are unlocked and in stock yet can't be bought; locked and
    // sold-out cards get the grey border.
    const QColor border = (o.avail > 0 && !locked && !o.can_buy) ? QColor("#EF4444")
                          : o.can_buy                            ? CyberTheme::with_alpha(_v._palette.accent, 0.85)
                                                                 : QColor(100, 116, 139, 150);
    const QColor bg = o.can_buy ? _v._palette.btn_bg : CyberTheme::rgba(0.03, 0.06, 0.11, 0.92);
    CyberTheme::style_button(card, bg, border, _v._palette.btn_active, 10, 10, 6);
  }
  if (const ButtonSkin* s = CyberTheme::button_skin(card)) {
    // Works on a copy, because the skin comes back as a const pointer. Transparent text colours in
    // every state leave the attached rich text as the only lettering.
    ButtonSkin skin = *s;
    skin.font_color = skin.font_hover_color = skin.font_pressed_color = skin.font_hover_pressed_color =
        skin.font_focus_color = skin.font_disabled_color = QColor(0, 0, 0, 0);
    CyberTheme::set_button_skin(card, skin);
  }
  // The framed picture.
  const int icon_w = _v._is_compact_view() ? 48 : 52;
  const int gap = _v.mobile_layout ? 8 : 10;
  const int margin = _v.mobile_layout ? 8 : 10;
  const QImage raw = _v._bakes.unit_picture(o.uid);
  const bool has_icon = !raw.isNull();
  if (has_icon) {
    const QImage framed = _v._bakes.framed_icon(raw, _v._palette.accent, o.can_buy);
    auto* icon = new QLabel(card);
    icon->setObjectName("TownCardIcon");
    // Lets clicks on the picture reach the card beneath it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The key names what the framed picture is made from: the unit, whether it can be bought, and
    // the accent colour. A change in any of them gives a different key.
    icon->setPixmap(_v._bakes.fitted_icon(
        QString("framed:%1:%2").arg(o.uid).arg(o.can_buy ? 1 : 0) + _v._palette.accent.name(), framed, icon_w));
    icon->setGeometry(margin, (h - icon_w) / 2, icon_w, icon_w);
  }
  town_card::attach_rich_text(card, lines.join("<br>"), font_px, margin, icon_w, gap, has_icon, &_v);
  UnitDetails::bind_card(card, _v.loader, o.uid.toStdString(), roster, margin + (has_icon ? icon_w : 0), ctx.record);
  // Copied for the click handler, because o refers into _offers, which the next refresh clears.
  const QString uid = o.uid;
  QObject::connect(card, &QPushButton::clicked, &_v, [this, uid] {
    CyberTheme::play_sfx(&_v, "ui_click");
    _v._set_status(QString());
    // Another unit starts from its default batch, while clicking the selected card again keeps the
    // chosen count.
    if (uid != _selected_uid) _selected_count = 0;
    _selected_uid = uid;
    _v.refresh_town();
  });
  // The number of cards already placed gives the cell: the fifth card sees 4 and lands in row 2,
  // column 0. This needs the grid to be emptied before each pass.
  const int n = _grid->count();
  _grid->addWidget(card, n / 2, n % 2);
}

// ---------------------------------------------------------------- the inspector

void TownRecruitPage::refresh_inspector() {
  // Lets refresh run before make_inspector has created the controls.
  if (!_inspector) return;
  // The waiting airdrops.
  int waiting = 0;
  if (_v.world_sim) {
    for (const ojson& order : _v.world_sim->airdrops) {
      // An order without a player_id reads as -1, so it is not counted for player 0.
      if (order.is_object() && read_int(order, "player_id", -1) == 0 && read_str(order, "status") == "WAITING")
        ++waiting;
    }
  }
  _waiting_lbl->setText(waiting > 0 ? tr_fmt("UI_TOWN_AIRDROP_WAITING_FMT", {waiting}) : QString());
  _waiting_lbl->setVisible(waiting > 0);
  const auto it = _offers.find(_selected_uid);
  _inspector->setVisible(_v.page == TownView::RECRUIT && it != _offers.end());
  auto set_stepper = [this](bool on) {
    // The casts give the list one element type, which the range loop can't deduce from mixed
    // pointers.
    for (QWidget* w : {static_cast<QWidget*>(_less), static_cast<QWidget*>(_count_lbl), static_cast<QWidget*>(_more)})
      w->setVisible(on);
  };
  if (it == _offers.end()) {
    _inspector_lbl->setText(tr_key("UI_TOWN_INSPECT_RECRUIT"));
    _reason_lbl->hide();
    set_stepper(false);
    _confirm_btn->setText(tr_key("UI_RECRUIT"));
    _confirm_btn->setEnabled(false);
    return;
  }
  const RecruitOffer& o = it->second;
  _reason_lbl->setText(o.can_buy ? QString() : o.block_reason);
  _reason_lbl->setVisible(!o.can_buy && !o.block_reason.isEmpty());
  // With a maximum of 1 there is nothing to choose, so the stepper is hidden.
  const bool stepper = o.can_buy && o.max_count > 1;
  set_stepper(stepper);
  if (stepper) {
    _count_lbl->setText(QString::number(o.batch));
    _less->setEnabled(o.batch > 1);
    _more->setEnabled(o.batch < o.max_count);
    _less->setToolTip(tr_key("UI_TOWN_RECRUIT_QUANTITY"));
    _more->setToolTip(tr_key("UI_TOWN_RECRUIT_QUANTITY"));
  }
  QString dest;
  if (const auto* f = std::get_if<FieldAirdropQuote>(&o.quote)) {
    // The fee as a whole percentage of the base cost: 30 on 120 gives 25. Raising the base to at
    // least 1 avoids a division by zero.
    const int64_t pct = std::llround(static_cast<double>(f->fee) * 100.0 / std::max<int64_t>(1, f->base_cost));
    dest = tr_fmt("UI_TOWN_AIRDROP_ETA_FMT", {pct, 1});
  } else {
    dest = tr_key(std::get<RecruitQuote>(o.quote).to_garrison ? "UI_TOWN_DEST_GARRISON" : "UI_TOWN_DEST_HERO");
  }
  QString text = QString("T%1 %2").arg(o.tier).arg(o.uname);
  if (o.can_buy) text += QString::fromUtf8(" ×%1 · %2").arg(o.batch).arg(dest);
  text += "\n" +
          QString::fromUtf8("%1 %2 · %3 %4 · HP %5 · DMG %6-%7 · SPD %8")
              .arg(tr_key("UI_STAT_ATK"))
              .arg(read_int(o.unit, "atk", 0))
              .arg(tr_key("UI_STAT_DEF"))
              .arg(read_int(o.unit, "def", 0))
              .arg(read_int(o.unit, "hp", 0))
              .arg(read_int(o.unit, "dmg_min", 0))
              .arg(read_int(o.unit, "dmg_max", 0))
              .arg(read_int(o.unit, "speed", 0)) +
          QString::fromUtf8(" · ") + o.fee_display;
  _inspector_lbl->setText(text);
  _inspector_lbl->setProperty("qdr_destination", dest);
  if (o.tier > o.dwell_lv) {
    _confirm_btn->setText(
        QString::fromUtf8("▲ %1 · %2 T%3").arg(tr_key("UI_TOWN_BUILD"), tr_key("BLD_DWELLING")).arg(o.dwell_lv + 1));
    // Enabled although the unit can't be bought, since confirm_selected then leads to the dwelling
    // on the build page. The label names the next level, not the one required: a T5 unit at level
    // 2 shows T3.
    _confirm_btn->setEnabled(true);
    CyberTheme::style_button(_confirm_btn, CyberTheme::rgba(0.3, 0.2, 0.04, 0.94), QColor("#FCD34D"),
                             CyberTheme::rgba(0.45, 0.3, 0.06, 0.96), 9, 10, 6);
  } else {
    _confirm_btn->setText(tr_key(o.use_field_drop ? "UI_TOWN_FIELD_DROP" : "UI_RECRUIT"));
    _confirm_btn->setEnabled(o.can_buy);
    // Styled on every pass, because the previous selection may have left the amber build look on
    // the button.
    CyberTheme::style_primary_cta(_confirm_btn, 9, 12, 6);
  }
}

void TownRecruitPage::change_count(int step) {
  const auto it = _offers.find(_selected_uid);
  if (it == _offers.end() || !it->second.can_buy) return;
  const RecruitOffer& o = it->second;
  // Steps from the offer's batch, not from _selected_count, which is 0 while the default applies.
  // With a batch of 5 and a maximum of 6, one press up gives 6 and a second stays there.
  const int64_t next = std::clamp<int64_t>(o.batch + step, 1, std::max<int64_t>(1, o.max_count));
  // The offer counts in 64 bits and the selection in an int, so the cap keeps the cast in range.
  _selected_count = static_cast<int>(std::min<int64_t>(next, 1 << 30));
  _v.refresh_town();
}

// ---------------------------------------------------------------- the confirm

void TownRecruitPage::confirm_selected(bool confirmed_drop) {
  if (!_v.world_sim || _v.world_sim->players.empty()) return;
  const auto it = _offers.find(_selected_uid);
  if (it == _offers.end()) return;
  // A copy, because a refresh clears _offers and would leave a reference dangling.
  const RecruitOffer o = it->second;
  if (o.tier > o.dwell_lv) {
    CyberTheme::play_sfx(&_v, "ui_click");
    _v._select_page(TownView::BUILD, "DWELLING");
    return;
  }
  if (!o.can_buy) {
    CyberTheme::play_sfx(&_v, "ui_error");
    _v._set_status(o.block_reason, true);
    return;
  }
  // A fresh quote of the batch.
  const RecruitOffer::Quote fresh = _quote(o.uid, o.batch, o.use_field_drop);
  const bool fresh_ok = std::visit([](const auto& q) { return q.ok; }, fresh);
  if (!fresh_ok) {
    const TownContext ctx = _v._context();
    RecruitOffer now = o;
    now.quote = fresh;
    // _block_reason looks at dwelling level and stock first, so both are read anew; with the old
    // values a pool emptied meanwhile would not be reported as sold out.
    now.dwell_lv = ctx.dwelling_lv;
    const ojson* pool = read_obj(ctx.record, "recruit_pool");
    now.avail = std::max<int64_t>(0, pool ? read_int(*pool, o.uid.toStdString(), 0) : 0);
    QStringList shortfall;
    town_card::append_shortfall(shortfall, "CAP", now.total_cost(), ctx.cap);
    for (const auto& [code, amount] : now.rare_cost())
      town_card::append_shortfall(shortfall, qs(code), amount, ctx.held(code));
    _v._set_status(_block_reason(now, now.reason(), shortfall.join(" + ")), true);
    _v.refresh_town();
    return;
  }
  // A field drop asks first; its confirm runs every check again.
  if (o.use_field_drop && !confirmed_drop) {
    ConfirmOptions c;
    c.title = tr_key("UI_TOWN_FIELD_DROP");
    c.subtitle = QString::fromUtf8("%1 ×%2").arg(o.uname).arg(o.batch);
    c.body = tr_key("UI_AIRDROP_FULL_DELIVERY_HINT");
    c.cost_text = o.fee_display;
    c.confirm_text = tr_key("UI_AIRDROP_OK_BTN");
    c.icon = _v._bakes.unit_picture(o.uid);
    c.accent = QColor("#38BDF8");
    // The overlay can outlast the view; the QPointer then turns null and the answer is ignored.
    QPointer<TownView> self(&_v);
    c.on_confirm = [self] {
      if (self) self->_recruit_page.confirm_selected(true);
    };
    CyberTheme::show_confirm(&_v, c);
    return;
  }
  const std::string uid = o.uid.toStdString();
  const bool ok = o.use_field_drop ? _v.world_sim->launch_safe_zone_airdrop(0, uid, o.batch, true, _v.selected_hub_id)
                                   : _v.world_sim->recruit_unit(0, uid, o.batch, true, false, _v.selected_hub_id);
  QString message;
  if (ok) {
    message = tr_fmt(o.use_field_drop ? "UI_TOWN_DROP_OK_FMT" : "UI_RECRUIT_OK", {o.uname, o.batch});
  } else {
    // The actions report only success or failure here, so a refusal after a good quote gets the
    // general text.
    message = tr_key("UI_TOWN_UNAVAILABLE");
  }
  _v._finish_town_action(ok, message);
}

}  // namespace qdr
