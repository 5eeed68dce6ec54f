// TownView: the recruit page — one card per unit from fresh quotes, the inspector with its
// stepper, and the confirm that quotes again before it buys (normally, or as a field drop).

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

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
#include "ui/town/town_panel.h"
#include "ui/town/town_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// SHORT_COLOR marks a cost the player cannot cover. HELD_COLOR marks one that is covered, the
// joins between costs and the pool line. RED is for status lines that say why a unit in stock
// cannot be had.
const char* const SHORT_COLOR = "#F29B9B";
const char* const HELD_COLOR = "#CBD5E1";
const char* const RED = "#F87171";

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---------------------------------------------------------------- the offer's quote

bool TownView::RecruitOffer::ok() const {
  // The quote is a variant of RecruitQuote and FieldAirdropQuote, so the generic visitor compiles
  // only while both kinds have a field of this name. The same holds for the reason and the total
  // cost below.
  return std::visit([](const auto& q) { return q.ok; }, quote);
}

// The lambda spells out its reference return type. Left to deduction it would return a copy, and
// the method would hand back a reference to a dead temporary. The reference lives only as long as
// this offer's quote.
const std::string& TownView::RecruitOffer::reason() const {
  return std::visit([](const auto& q) -> const std::string& { return q.reason; }, quote);
}

int64_t TownView::RecruitOffer::total_cost() const {
  return std::visit([](const auto& q) { return q.total_cost; }, quote);
}

// A field drop's quote already holds a map, while an ordinary one holds JSON that is converted
// here. JSON that is not an object gives an empty map, so callers can loop over the result without
// a check.
std::map<std::string, int64_t> TownView::RecruitOffer::rare_cost() const {
  if (const auto* f = std::get_if<FieldAirdropQuote>(&quote)) return f->rare_cost;
  std::map<std::string, int64_t> out;
  const ojson& r = std::get<RecruitQuote>(quote).rare_cost;
  if (r.is_object()) {
    for (const auto& [code, v] : r.items()) {
      const int64_t n = to_int64(v, 0);
      // Zero and negative amounts are left out, so {"A": 3, "B": 0} becomes a map with only A and
      // the cost text gets no "0 B" part.
      if (n > 0) out[code] = n;
    }
  }
  return out;
}

// The name from the unit's record goes to tr_entity along with the id. With no loader, no record
// or no name_zh field, the id itself stands in as the name.
QString TownView::_unit_name(const std::string& uid) const {
  const ojson* rec = loader ? loader->units.find(uid) : nullptr;
  return ui::tr_entity(qs(uid), rec ? qs(read_str(*rec, "name_zh", uid)) : qs(uid));
}

// Pictures are cached by unit id, because the cards are rebuilt on each refresh. A null image is
// cached too, so an id without a usable picture is tried once and not on every redraw.
QImage TownView::_unit_picture(const QString& uid) {
  auto it = _unit_pictures.find(uid);
  if (it != _unit_pictures.end()) return *it;
  // Ids name files, so only an id of the plain form makes a path.
  const QString path = valid_art_id(uid) ? AssetStore::id_path("assets/units/%1.png", uid) : QString();
  const QImage img = path.isEmpty() ? QImage() : ArtTexture::load_image(path);
  _unit_pictures.insert(uid, img);
  return img;
}

// The cache looks only at key and side, never at the source image, so the caller must put
// everything that changes the image into the key. The recruit card uses the unit id, whether it
// can be bought and the accent colour. The aspect ratio is kept: a 100x50 source at side 48
// becomes 48x24.
QPixmap TownView::_fitted_icon(const QString& key, const QImage& source, int side) {
  const QString k = QString("%1@%2").arg(key).arg(side);
  auto it = _fitted_icons.find(k);
  if (it != _fitted_icons.end()) return *it;
  const QPixmap pm =
      source.isNull() ? QPixmap() : QPixmap::fromImage(source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  _fitted_icons.insert(k, pm);
  return pm;
}

// Both calls quote for player 0 and the selected hub. The kind of quote in the returned variant
// follows field_drop, and callers rely on that when they use std::get without testing the kind; a
// mismatch would throw.
TownView::RecruitOffer::Quote TownView::_quote_recruit(const QString& uid, int64_t count, bool field_drop) const {
  if (field_drop) return world_sim->quote_safe_zone_airdrop(0, uid.toStdString(), count, true, selected_hub_id);
  return world_sim->quote_town_recruitment(0, uid.toStdString(), count, true, false, selected_hub_id);
}

// Binary search for the largest count whose field quote is ok. It needs two things: a count of 1
// has already passed, since 1 is never tested here, and no count above a failing one passes. With
// stock 10 and a limit of 6 it tries 6 (ok), 8 (fails) and 7 (fails), then returns 6. A stock of 0
// or 1 skips the loop and returns 1.
int64_t TownView::_max_field_drop(const QString& uid, int64_t stock) const {
  int64_t low = 1, high = stock;
  while (low < high) {
    // The middle is rounded up so that it is always above low. With low 6 and high 7, rounding
    // down would give 6, and low = mid would then repeat forever.
    const int64_t mid = (low + high + 1) / 2;
    const RecruitOffer::Quote q = _quote_recruit(uid, mid, true);
    if (std::get<FieldAirdropQuote>(q).ok) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return std::max<int64_t>(1, low);
}

// Builds all that a card and the inspector show for one unit. It quotes a single unit to learn the
// maximum, picks the batch within it, quotes that batch, and derives the cost text and the block
// reason from the second quote.
TownView::RecruitOffer TownView::_make_recruit_offer(const ojson& unit, const TownContext& ctx, bool field_drop) const {
  RecruitOffer o;
  o.unit = unit;
  const std::string id = read_str(unit, "id");
  o.uid = qs(id);
  o.uname = _unit_name(id);
  o.tier = read_int(unit, "tier", 1);
  const ojson* pool = read_obj(ctx.record, "recruit_pool");
  // A town without a recruit pool, a unit missing from it and a negative entry all count as no
  // stock.
  o.avail = std::max<int64_t>(0, pool ? read_int(*pool, id, 0) : 0);
  o.dwell_lv = ctx.dwelling_lv;
  o.use_field_drop = field_drop;
  // One unit.
  const RecruitOffer::Quote one = _quote_recruit(o.uid, 1, field_drop);
  // An ordinary quote of one unit already reports how many can be bought. A field quote is not
  // read for a maximum, so it starts at 0 and stays there when even one unit fails.
  int64_t maximum = field_drop ? 0 : std::get<RecruitQuote>(one).max_count;
  // A field drop's maximum is searched for.
  if (field_drop && std::get<FieldAirdropQuote>(one).ok) maximum = _max_field_drop(o.uid, o.avail);
  // The batch.
  const int64_t growth = std::max<int64_t>(1, read_int(unit, "growth", 1));
  // The default batch is one growth, cut to the stock: growth 6 with 4 in the pool gives 4. The
  // count set with the stepper replaces it, but only for the selected unit.
  int64_t batch = std::min(o.avail, growth);
  if (o.uid == _selected_recruit_uid && _selected_recruit_count > 0)
    batch = std::min<int64_t>(o.avail, _selected_recruit_count);
  if (maximum > 0) {
    batch = std::min(batch, maximum);
  } else {
    // When nothing can be bought, a unit in stock still gets a batch of 1, so its card can show
    // the price of one and the reason it is blocked.
    batch = o.avail > 0 ? 1 : 0;
  }
  o.batch = std::max<int64_t>(0, batch);
  o.max_count = maximum;
  // A batch of 0 or 1 reuses the quote already taken. A sold-out unit therefore carries the quote
  // of one unit, and that is why can_buy also tests the batch.
  o.quote = o.batch > 1 ? _quote_recruit(o.uid, o.batch, field_drop) : one;
  o.can_buy = o.ok() && o.batch > 0;
  // The cost text, plain and coloured.
  const QString cap_name = tr_key("RES_CAP");
  const int64_t total = o.total_cost();
  QStringList plain, rich;
  // Adds each cost to both lists, so the two texts always match. The plain one serves tooltips,
  // the inspector and the confirm dialog; the coloured one serves the card. Holding exactly the
  // amount counts as covered.
  auto part = [&](const QString& text, bool is_short) {
    plain << text;
    rich << _rich_span(is_short ? SHORT_COLOR : HELD_COLOR, text);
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
  o.fee_rich = rich.join(_rich_span(HELD_COLOR, " + "));
  // What is missing, and why it cannot be bought.
  if (!o.can_buy) {
    // The shortfall is measured against the batch's quote, not the price of one unit, with the
    // capital first and the rare resources after it.
    QStringList shortfall;
    _append_shortfall(shortfall, "CAP", total, ctx.cap);
    for (const auto& [code, amount] : rares) _append_shortfall(shortfall, qs(code), amount, ctx.held(code));
    o.block_reason = _recruit_block_reason(o, o.reason(), shortfall.join(" + "));
  }
  return o;
}

// The order of the tests decides which reason is shown when several apply. A tier 3 unit with a
// level 2 dwelling reports the dwelling even if its pool is also empty. Missing resources come
// after the named reasons, and the general text is the last resort. The confirm uses the same
// method when its new quote fails.
QString TownView::_recruit_block_reason(const RecruitOffer& offer, const std::string& reason,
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

void TownView::_refresh_recruit_page(const TownContext& ctx) {
  _clear_grid(recruit_grid);
  _recruit_quotes.clear();
  _recruit_ids.clear();
  _available_recruits_count = 0;
  // Without a campaign the inspector is still refreshed. With the selection and offers cleared it
  // falls into its empty state, instead of showing the last unit.
  if (!world_sim || !loader || world_sim->players.empty()) {
    _selected_recruit_uid.clear();
    _refresh_recruit_inspector();
    return;
  }
  // One rule for every unit: a halted supply flies units to a hero inside the safe radius.
  const bool halted = world_sim->is_player_outer_supply_halted(0);
  const bool hero_inside = !world_sim->is_cell_in_outer_supply_zone(world_sim->get_hero_cell(0));
  const bool field_drop = halted && hero_inside;
  const std::vector<ojson> units = world_sim->get_town_recruit_units(0, selected_hub_id);
  std::vector<std::string> roster;
  for (const ojson& u : units) roster.push_back(read_str(u, "id"));
  // The offers.
  QString first_buyable;
  int buyable = 0;
  for (const ojson& u : units) {
    RecruitOffer o = _make_recruit_offer(u, ctx, field_drop);
    // A unit without an id is skipped, and so is a repeated id, so the first offer for an id wins
    // and the count of buyable units includes each unit once.
    if (o.uid.isEmpty() || _recruit_quotes.count(o.uid)) continue;
    if (o.can_buy) {
      if (first_buyable.isEmpty()) first_buyable = o.uid;
      ++buyable;
    }
    // The id is stored before the offer is moved into the map, because o must not be read after
    // the move.
    _recruit_ids.push_back(o.uid);
    _recruit_quotes.emplace(o.uid, std::move(o));
  }
  // The selection falls back before the cards are drawn, so the right card shows it.
  if (_selected_recruit_uid.isEmpty() || !_recruit_quotes.count(_selected_recruit_uid)) {
    // The chosen count belonged to the old unit and must not carry over. The offers were made
    // before this fallback, so the newly selected one already holds its default batch, which is
    // what a count of 0 stands for.
    _selected_recruit_count = 0;
    _selected_recruit_uid = !first_buyable.isEmpty() ? first_buyable
                            : !_recruit_ids.empty()  ? _recruit_ids.front()
                                                     : QString();
  }
  // The cards.
  for (const QString& uid : _recruit_ids) _add_recruit_card(_recruit_quotes.at(uid), roster, ctx, halted && !hero_inside);
  _refresh_recruit_inspector();
  _available_recruits_count = buyable;
}

// Draws one card from a finished offer and takes no quote itself. Three layouts follow, in this
// order: locked by the dwelling level, sold out, and in stock with batch, pool and price.
void TownView::_add_recruit_card(const RecruitOffer& o, const std::vector<std::string>& roster, const TownContext& ctx,
                                 bool halted_outside) {
  const bool selected = o.uid == _selected_recruit_uid;
  const bool locked = o.tier > o.dwell_lv;
  auto* card = new QPushButton(recruit_host);
  card->setObjectName("TownRecruitCard");
  card->setFocusPolicy(Qt::NoFocus);
  card->setProperty("unit_id", o.uid);
  const int h = mobile_layout ? 68 : 70;
  card->setMinimumHeight(h);
  // The Ignored policy drops the card's own width hint, so a long unit name cannot widen its
  // column.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  const int font_px = mobile_layout ? (height() < 520 ? 14 : 17) : 15;
  // Lines.
  const QString title_color = selected ? "#9be9ff" : o.can_buy ? "#F8FAFC" : "#E2E8F0";
  const QString short_title = QString("T%1 · %2").arg(o.tier).arg(o.uname);
  QStringList lines;
  QString status;
  if (locked) {
    lines << _rich_span(title_color, short_title);
    const QString tag = QString::fromUtf8("▲ %1 T%2").arg(tr_key("BLD_DWELLING")).arg(o.tier);
    // The tier that the next dwelling level opens is amber and later ones are grey. At level 2, T3
    // is amber and T4 is grey.
    lines << _rich_span(o.tier == o.dwell_lv + 1 ? "#FCD34D" : "#94A3B8", tag);
    status = o.block_reason;
    card->setToolTip(o.block_reason);
  } else if (o.avail <= 0) {
    lines << _rich_span(title_color, short_title);
    lines << _rich_span("#94A3B8", tr_key("UI_TOWN_SOLD_OUT"));
    status = tr_key("UI_TOWN_SOLD_OUT");
  } else {
    QString title = QString("T%1 · %2 ×%3").arg(o.tier).arg(o.uname).arg(o.batch);
    if (o.use_field_drop) title = tr_key("UI_TOWN_FIELD_DROP") + " " + title;
    lines << _rich_span(title_color, title);
    lines << _rich_span(HELD_COLOR, QString("%1: %2 · ").arg(tr_key("UI_POOL")).arg(o.avail)) + o.fee_rich;
    // The halted line comes first, whatever the quote says. A field drop that can be bought adds
    // its delivery line but leaves the status empty, so its tooltip falls back to the price.
    if (halted_outside) {
      status = tr_key("UI_TOWN_OUTER_HALTED");
      lines << _rich_span(RED, status);
    } else if (o.use_field_drop && o.can_buy) {
      lines << _rich_span("#7DD3FC", tr_key("UI_TOWN_SAFE_1D"));
    } else if (!o.can_buy) {
      status = o.block_reason;
      lines << _rich_span(RED, status);
    }
    card->setToolTip(status.isEmpty() ? o.fee_display : status);
  }
  card->setProperty("qdr_status", status);
  // Look.
  if (selected) {
    CyberTheme::style_selection(card, 10, 6);
  } else {
    // Red is kept for units in stock and unlocked that still cannot be bought. Locked and sold-out
    // cards are grey, and buyable ones take the accent colour.
    const QColor border = (o.avail > 0 && !locked && !o.can_buy) ? QColor("#EF4444")
                          : o.can_buy                          ? CyberTheme::with_alpha(_palette.accent, 0.85)
                                                               : QColor(100, 116, 139, 150);
    const QColor bg = o.can_buy ? _palette.btn_bg : CyberTheme::rgba(0.03, 0.06, 0.11, 0.92);
    CyberTheme::style_button(card, bg, border, _palette.btn_active, 10, 10, 6);
  }
  // The button's own font is made transparent in every state, since the card's lines are handed to
  // _attach_card_bbcode instead. The skin is copied first because it comes back as a pointer to
  // const, and it must be changed after the styling above, which sets the skin's colours.
  if (const ButtonSkin* s = CyberTheme::button_skin(card)) {
    ButtonSkin skin = *s;
    skin.font_color = skin.font_hover_color = skin.font_pressed_color = skin.font_hover_pressed_color =
        skin.font_focus_color = skin.font_disabled_color = QColor(0, 0, 0, 0);
    CyberTheme::set_button_skin(card, skin);
  }
  // The framed picture.
  const int icon_w = _is_compact_view() ? 48 : 52;
  const int gap = mobile_layout ? 8 : 10;
  const int margin = mobile_layout ? 8 : 10;
  const QImage raw = _unit_picture(o.uid);
  const bool has_icon = !raw.isNull();
  if (has_icon) {
    const QImage framed = _make_framed_building_icon(raw, _palette.accent, o.can_buy);
    auto* icon = new QLabel(card);
    icon->setObjectName("TownCardIcon");
    // Without this the picture would take the mouse events that fall on it, and clicks there would
    // not reach the card.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(_fitted_icon(QString("framed:%1:%2").arg(o.uid).arg(o.can_buy ? 1 : 0) + _palette.accent.name(),
                                 framed, icon_w));
    icon->setGeometry(margin, (h - icon_w) / 2, icon_w, icon_w);
  }
  _attach_card_bbcode(card, lines.join("<br>"), font_px, margin, icon_w, gap, has_icon);
  UnitDetails::bind_card(card, loader, o.uid.toStdString(), roster, margin + (has_icon ? icon_w : 0), ctx.record);
  // The handler captures a copy of the id. The offer is a reference into _recruit_quotes, which
  // the next refresh clears, while the handler runs long after this method returns.
  const QString uid = o.uid;
  connect(card, &QPushButton::clicked, this, [this, uid] {
    CyberTheme::play_sfx(this, "ui_click");
    _set_status(QString());
    // Choosing another unit returns to its default batch, while a click on the selected card keeps
    // the count set with the stepper.
    if (uid != _selected_recruit_uid) _selected_recruit_count = 0;
    _selected_recruit_uid = uid;
    refresh_town();
  });
  // The count is read before the card is added and fills two columns row by row: the sixth card
  // has n = 5 and lands in row 2, column 1, both counted from 0.
  const int n = recruit_grid->count();
  recruit_grid->addWidget(card, n / 2, n % 2);
}

// ---------------------------------------------------------------- the inspector

void TownView::_refresh_recruit_inspector() {
  if (!recruit_inspector_panel) return;
  // The waiting airdrops.
  int waiting = 0;
  if (world_sim) {
    for (const ojson& order : world_sim->airdrops) {
      // An order without a player_id reads as -1, so it is not counted for player 0.
      if (order.is_object() && read_int(order, "player_id", -1) == 0 && read_str(order, "status") == "WAITING") ++waiting;
    }
  }
  recruit_waiting_lbl->setText(waiting > 0 ? tr_fmt("UI_TOWN_AIRDROP_WAITING_FMT", {waiting}) : QString());
  recruit_waiting_lbl->setVisible(waiting > 0);
  const auto it = _recruit_quotes.find(_selected_recruit_uid);
  recruit_inspector_panel->setVisible(page == RECRUIT && it != _recruit_quotes.end());
  auto set_stepper = [this](bool on) {
    for (QWidget* w : {static_cast<QWidget*>(recruit_less), static_cast<QWidget*>(recruit_count_lbl),
                       static_cast<QWidget*>(recruit_more)})
      w->setVisible(on);
  };
  // With no offer selected, the confirm button is reset and disabled, so nothing of an earlier
  // unit stays on it.
  if (it == _recruit_quotes.end()) {
    recruit_inspector_lbl->setText(tr_key("UI_TOWN_INSPECT_RECRUIT"));
    recruit_reason_lbl->hide();
    set_stepper(false);
    recruit_confirm_btn->setText(tr_key("UI_RECRUIT"));
    recruit_confirm_btn->setEnabled(false);
    return;
  }
  const RecruitOffer& o = it->second;
  recruit_reason_lbl->setText(o.can_buy ? QString() : o.block_reason);
  recruit_reason_lbl->setVisible(!o.can_buy && !o.block_reason.isEmpty());
  // The stepper needs a choice to offer, so it is hidden when only one unit can be bought.
  const bool stepper = o.can_buy && o.max_count > 1;
  set_stepper(stepper);
  if (stepper) {
    recruit_count_lbl->setText(QString::number(o.batch));
    recruit_less->setEnabled(o.batch > 1);
    recruit_more->setEnabled(o.batch < o.max_count);
    recruit_less->setToolTip(tr_key("UI_TOWN_RECRUIT_QUANTITY"));
    recruit_more->setToolTip(tr_key("UI_TOWN_RECRUIT_QUANTITY"));
  }
  QString dest;
  if (const auto* f = std::get_if<FieldAirdropQuote>(&o.quote)) {
    // The fee as a rounded percentage of the base cost: 75 on 300 gives 25. The cast avoids
    // integer division, and the lower bound of 1 avoids dividing by zero.
    const int64_t pct = std::llround(static_cast<double>(f->fee) * 100.0 / std::max<int64_t>(1, f->base_cost));
    dest = tr_fmt("UI_TOWN_AIRDROP_ETA_FMT", {pct, 1});
  } else {
    dest = tr_key(std::get<RecruitQuote>(o.quote).to_garrison ? "UI_TOWN_DEST_GARRISON" : "UI_TOWN_DEST_HERO");
  }
  QString text = QString("T%1 %2").arg(o.tier).arg(o.uname);
  if (o.can_buy) text += QString::fromUtf8(" ×%1 · %2").arg(o.batch).arg(dest);
  text += "\n" + QString::fromUtf8("%1 %2 · %3 %4 · HP %5 · DMG %6-%7 · SPD %8")
                     .arg(tr_key("UI_STAT_ATK"))
                     .arg(read_int(o.unit, "atk", 0))
                     .arg(tr_key("UI_STAT_DEF"))
                     .arg(read_int(o.unit, "def", 0))
                     .arg(read_int(o.unit, "hp", 0))
                     .arg(read_int(o.unit, "dmg_min", 0))
                     .arg(read_int(o.unit, "dmg_max", 0))
                     .arg(read_int(o.unit, "speed", 0)) +
          QString::fromUtf8(" · ") + o.fee_display;
  recruit_inspector_lbl->setText(text);
  recruit_inspector_lbl->setProperty("qdr_destination", dest);
  // For a locked unit the button stays enabled but leads to building the dwelling. It names the
  // next level, not the unit's tier: with level 2 and a tier 4 unit it shows T3.
  if (o.tier > o.dwell_lv) {
    recruit_confirm_btn->setText(QString::fromUtf8("▲ %1 · %2 T%3")
                                     .arg(tr_key("UI_TOWN_BUILD"), tr_key("BLD_DWELLING"))
                                     .arg(o.dwell_lv + 1));
    recruit_confirm_btn->setEnabled(true);
    CyberTheme::style_button(recruit_confirm_btn, CyberTheme::rgba(0.3, 0.2, 0.04, 0.94), QColor("#FCD34D"),
                             CyberTheme::rgba(0.45, 0.3, 0.06, 0.96), 9, 10, 6);
  } else {
    recruit_confirm_btn->setText(tr_key(o.use_field_drop ? "UI_TOWN_FIELD_DROP" : "UI_RECRUIT"));
    recruit_confirm_btn->setEnabled(o.can_buy);
    CyberTheme::style_primary_cta(recruit_confirm_btn, 9, 12, 6);
  }
}

// Stores only the wanted count; the refresh then makes the offers again and quotes the new batch.
// With a batch of 6 and a maximum of 8, a step of 5 stops at 8. The reference o must not be used
// after refresh_town, which clears the map it points into.
void TownView::_change_recruit_count(int step) {
  const auto it = _recruit_quotes.find(_selected_recruit_uid);
  if (it == _recruit_quotes.end() || !it->second.can_buy) return;
  const RecruitOffer& o = it->second;
  const int64_t next = std::clamp<int64_t>(o.batch + step, 1, std::max<int64_t>(1, o.max_count));
  // The count is limited to 1 << 30 before the cast, so a large 64-bit value cannot overflow the
  // int.
  _selected_recruit_count = static_cast<int>(std::min<int64_t>(next, 1 << 30));
  refresh_town();
}

// ---------------------------------------------------------------- the confirm

void TownView::_on_confirm_selected_recruit(bool confirmed_drop) {
  // Runs when the player confirms, and again with confirmed_drop set once the dialog is accepted.
  // Locked units lead to the build page and blocked ones report their reason; the rest are quoted
  // again and then bought.
  if (!world_sim || world_sim->players.empty()) return;
  const auto it = _recruit_quotes.find(_selected_recruit_uid);
  if (it == _recruit_quotes.end()) return;
  // The offer is copied, so it stays valid even if _recruit_quotes is rebuilt before the method
  // ends.
  const RecruitOffer o = it->second;
  if (o.tier > o.dwell_lv) {
    CyberTheme::play_sfx(this, "ui_click");
    _select_page(BUILD, "DWELLING");
    return;
  }
  if (!o.can_buy) {
    CyberTheme::play_sfx(this, "ui_error");
    _set_status(o.block_reason, true);
    return;
  }
  // A fresh quote of the batch.
  const RecruitOffer::Quote fresh = _quote_recruit(o.uid, o.batch, o.use_field_drop);
  const bool fresh_ok = std::visit([](const auto& q) { return q.ok; }, fresh);
  if (!fresh_ok) {
    const TownContext ctx = _context();
    // The reason must describe the present state, so the stored offer is updated with the new
    // quote, dwelling level and stock. If the pool has emptied meanwhile, the message says sold
    // out. The refresh after it redraws the cards to match.
    RecruitOffer now = o;
    now.quote = fresh;
    now.dwell_lv = ctx.dwelling_lv;
    const ojson* pool = read_obj(ctx.record, "recruit_pool");
    now.avail = std::max<int64_t>(0, pool ? read_int(*pool, o.uid.toStdString(), 0) : 0);
    QStringList shortfall;
    _append_shortfall(shortfall, "CAP", now.total_cost(), ctx.cap);
    for (const auto& [code, amount] : now.rare_cost()) _append_shortfall(shortfall, qs(code), amount, ctx.held(code));
    _set_status(_recruit_block_reason(now, now.reason(), shortfall.join(" + ")), true);
    refresh_town();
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
    c.icon = _unit_picture(o.uid);
    c.accent = QColor("#38BDF8");
    // The dialog's callback can run after this view is destroyed. The QPointer becomes null then,
    // and the callback does nothing.
    QPointer<TownView> self(this);
    c.on_confirm = [self] {
      if (self) self->_on_confirm_selected_recruit(true);
    };
    CyberTheme::show_confirm(this, c);
    return;
  }
  const std::string uid = o.uid.toStdString();
  const bool ok = o.use_field_drop ? world_sim->launch_safe_zone_airdrop(0, uid, o.batch, true, selected_hub_id)
                                   : world_sim->recruit_unit(0, uid, o.batch, true, false, selected_hub_id);
  // 7-9.
  QString message;
  if (ok) {
    message = tr_fmt(o.use_field_drop ? "UI_TOWN_DROP_OK_FMT" : "UI_RECRUIT_OK", {o.uname, o.batch});
  } else {
    // The purchase reports only success or failure, so a failure at this point gets the general
    // text.
    message = tr_key("UI_TOWN_UNAVAILABLE");
  }
  _finish_town_action(ok, message);
}

// Common ending of a town action: sound, status, refresh, then the signal. Listeners are told
// last, so they find the view already refreshed. The guarded pointer covers the view being
// destroyed during the refresh, when emitting would touch a dead object.
void TownView::_finish_town_action(bool ok, const QString& message) {
  CyberTheme::play_sfx(this, ok ? "recruit" : "ui_error");
  _set_status(message, !ok);
  QPointer<TownView> self(this);
  refresh_town();
  if (self) emit town_updated();
}

}  // namespace qdr
