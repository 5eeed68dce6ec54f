// TownBuildPage: the build page's cards and the build confirmation.

#include "ui/town/town_build_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/sprite_cache.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_card_text.h"
#include "ui/town/town_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// The part before the first " (", which drops the cost: "Hall Lv.1 → Lv.2 (500)" becomes "Hall
// Lv.1 → Lv.2". A label without " (" comes back whole.
QString title_of(const QString& label) { return label.section(" (", 0, 0); }

}  // namespace

// Must run before refresh(), which uses the grid unchecked. The host belongs to the parent widget,
// and the equal stretches share its width between two columns.
void TownBuildPage::make(QWidget* parent, QVBoxLayout* box) {
  _host = new QWidget(parent);
  _grid = new QGridLayout(_host);
  _grid->setContentsMargins(0, 0, 0, 0);
  _grid->setSpacing(8);
  _grid->setColumnStretch(0, 1);
  _grid->setColumnStretch(1, 1);
  box->addWidget(_host);
}

// Rebuilds every card from the town's state. The old cards are retired and the availability map
// emptied first, then each _add_card() call enters its kind again; a kind that gets no card, such
// as GRAIL outside its conditions, therefore reads as not buildable.
void TownBuildPage::refresh(const TownContext& ctx) {
  town_card::clear_grid(_grid);
  _available.clear();
  const bool today = ctx.built_today;
  auto cost_of = [&ctx](const char* kind) {
    return TownView::_format_building_cost(WorldTurnSim::building_cost(ctx.record, kind));
  };
  // The three levelled buildings: "name Lv.n → Lv.n+1 (cost)", or "name Lv.n" at the top.
  auto levelled = [&](const char* kind, int64_t lv, int64_t top, bool capitol) {
    const bool maxed = lv >= top;
    const QString name = tr_key(QString("BLD_") + kind);
    const QString label =
        maxed
            ? QString("%1 Lv.%2").arg(name).arg(lv)
            : QString("%1 Lv.%2 → Lv.%3 (%4)").arg(name).arg(lv).arg(std::min<int64_t>(top, lv + 1)).arg(cost_of(kind));
    // The capitol case both disables the card and gives the reason shown on it, while a build
    // already made today only disables it here; _add_card() adds that reason itself.
    _add_card(kind, label, today || maxed || capitol, {}, maxed, capitol ? tr_key("UI_TOWN_CAPITOL_TAKEN") : QString());
  };
  // The hall's last step, from 3 to 4, is closed once the world has its capitol; lower halls are
  // not affected.
  levelled("HALL", ctx.hall_lv, 4, ctx.hall_lv == 3 && _v.world_sim->capitol_built_global);
  levelled("FORT", ctx.fort_lv, 3, false);
  // DWELLING: named by the tier it reaches.
  {
    const int64_t tier = ctx.dwelling_lv;
    const bool maxed = tier >= 7;
    const QString name = tr_key("BLD_DWELLING");
    // At level 2 the label reads T3 with a cost; at level 7 it reads T7 without one.
    const QString label =
        maxed ? QString("%1 T%2").arg(name).arg(tier)
              : QString("%1 T%2 (%3)").arg(name).arg(std::min<int64_t>(7, tier + 1)).arg(cost_of("DWELLING"));
    _add_card("DWELLING", label, today || maxed, {}, maxed);
  }
  levelled("ACADEMY", ctx.academy_lv, 5, false);
  // AUDIT_NODE.
  {
    const bool built = ctx.audit_node_built;
    const QString name = tr_key("BLD_AUDIT_NODE");
    const QString heat = tr_fmt("UI_TOWN_HEAT_FMT", {_v.world_sim->singularity_heat});
    const QString label = built ? QString("%1 · %2").arg(name, tr_key("UI_MARKETPLACE"))
                                : QString("%1 (%2)").arg(name, cost_of("AUDIT_NODE"));
    // The heat is passed as an extra tag for the cost line, so it disappears once the node is
    // built.
    _add_card("AUDIT_NODE", label, today || built, {}, built, {}, built ? QString() : heat);
  }
  // The panorama on show decides whose unique and grail art is used; the town's own faction fills
  // in when none is set.
  const QString faction = _v.shown_panorama.isEmpty() ? QString::fromStdString(ctx.faction_id) : _v.shown_panorama;
  // UNIQUE.
  {
    const bool built = ctx.unique_built;
    const QString name = tr_key("BLD_UNIQUE");
    const QString label = built ? name : QString("%1 (%2)").arg(name, cost_of("UNIQUE"));
    _add_card("UNIQUE", label, today || built, _v._faction_building_id(faction, "unique_building_id"), built);
  }
  // GRAIL: only once built, or in a conquest campaign.
  if (ctx.grail_built || _v.world_sim->game_mode == "CONQUEST") {
    const bool built = ctx.grail_built;
    // Clamped so that the text stays within 0 to 3. Two clues leave the card locked with its
    // count, three open it.
    const int64_t clues = std::clamp<int64_t>(ctx.obelisk_clues, 0, 3);
    const bool locked = !built && clues < 3;
    // A built grail may arrive here as not disabled; the completed flag is what keeps it from
    // being built again.
    _add_card("GRAIL", tr_key("BLD_GRAIL"), today || locked, _v._faction_building_id(faction, "grail_building_id"),
              built, locked ? tr_fmt("UI_TOWN_GRAIL_CLUES_FMT", {clues}) : QString());
  }
  // Cards were added in plain two-column order, so a focus that is already set has to be applied
  // to the new ones.
  apply_focus();
}

// Tries pictures from the most specific to the most general and takes the first that loads. For a
// FORT at tier 2 these are the faction's "_fort_t2", then "common_fort_upgraded", then
// "common_fort". The result may still be null, and the card then goes without an icon.
QImage TownBuildPage::_icon(const QString& kind, const QString& art_id, const TownContext& ctx) {
  // An id that cannot name a file gives a null picture, so the search just moves on.
  auto load = [](const QString& id) {
    return TownView::valid_art_id(id) ? ArtTexture::load_image(QString("assets/buildings/%1.png").arg(id)) : QImage();
  };
  QImage img;
  if (!art_id.isEmpty()) img = load(art_id);
  const QString prefix = _v._faction_art_prefix();
  const QString lower = kind.toLower();
  if (img.isNull() && kind == "AUDIT_NODE" && !prefix.isEmpty()) img = load(prefix + "_market_vault");
  if (img.isNull() && (kind == "HALL" || kind == "FORT" || kind == "DWELLING" || kind == "ACADEMY")) {
    const int tier = visual_tier(kind, ctx);
    if (!prefix.isEmpty()) img = load(QString("%1_%2_t%3").arg(prefix, lower).arg(tier));
    // The shared upgraded picture stands for tiers 2 and 3 alike; tier 1 falls through to the
    // plain one.
    if (img.isNull() && tier >= 2) img = load(QString("common_%1_upgraded").arg(lower));
  }
  if (img.isNull()) img = load("common_" + lower);
  return img;
}

// Makes one card: works out what is missing, records whether the kind can be built, composes the
// rich text lines, picks the colours and connects the click to the dialog. The label comes from
// the caller, but costs and stocks are read from the view's context, so both must describe the
// same town.
void TownBuildPage::_add_card(const QString& kind, const QString& label_text, bool is_disabled, const QString& art_id,
                              bool is_completed, const QString& block_reason, const QString& extra_cost_tag) {
  const TownContext ctx = _v._context();
  const BuildingCost cost = WorldTurnSim::building_cost(ctx.record, kind.toStdString());
  const bool focused = kind == _v._building_focus;
  const QString effect = effect_summary(kind, ctx);
  auto* card = new QPushButton(_host);
  card->setFocusPolicy(Qt::NoFocus);
  QString plain = label_text;
  // The button keeps this plain text, with the cost on a second line, but its font is made
  // transparent below and the rich label is what shows.
  plain.replace(" (", "\n(");
  card->setText(plain);
  // apply_focus() and scroll_to_focus() find a card by this property.
  card->setProperty("building_kind", kind);
  const int h =
      (focused && is_completed && !effect.isEmpty()) ? (_v.mobile_layout ? 96 : 90) : (_v.mobile_layout ? 68 : 74);
  // Set before attach_rich_text(), which reads the minimum height as the card's base and fixes the
  // height to it.
  card->setMinimumHeight(h);
  // The text's width is ignored, so a long name cannot push its column wider than the other.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  const int font_px = _v.mobile_layout ? (_v.height() < 520 ? 14 : 18) : 15;
  const QImage raw_icon = _icon(kind, art_id, ctx);
  QStringList shortfall;
  // Only resources that fall short are listed: a cost of 500 with 320 held adds 180. A completed
  // card skips this and so counts as payable, which is why later tests look at is_completed as
  // well.
  if (!is_completed) {
    town_card::append_shortfall(shortfall, "CAP", cost.cap, ctx.cap);
    town_card::append_shortfall(shortfall, "PWR", cost.pwr, ctx.pwr);
    town_card::append_shortfall(shortfall, "STL", cost.stl, ctx.stl);
    for (const char* code : WorldTurnSim::RARE_KEYS) {
      auto it = cost.rare.find(code);
      if (it != cost.rare.end()) town_card::append_shortfall(shortfall, code, it->second, ctx.held(code));
    }
  }
  const bool can_pay = shortfall.isEmpty();
  QString benefit;
  // The next fort level's gain is named only when nothing but the price stands in the way: the
  // tower at level 1, the walls at level 2.
  if (kind == "FORT" && !is_completed && !is_disabled) {
    if (ctx.fort_lv == 1) benefit = tr_key("UI_TOWN_FORT_TOWER");
    if (ctx.fort_lv == 2) benefit = tr_key("UI_TOWN_FORT_WALLS");
  }
  const bool can_build_now = !is_completed && !is_disabled && can_pay;
  // Recorded for the landmarks' badges, using the same value that colours the card and picks the
  // dialog.
  _available[kind] = can_build_now;
  QStringList lines;
  const QString title = title_of(label_text);
  lines << town_card::rich_span(is_completed ? "#BAE6FD" : can_build_now ? "#F8FAFC" : "#E2E8F0", title);
  if (!benefit.isEmpty()) lines << town_card::rich_span("#93C5FD", benefit);
  const std::vector<TownView::CostEntry> entries = TownView::_building_cost_entries(cost, &ctx);
  // Each cost is coloured on its own, so a missing resource stands out among those in stock. The
  // extra tag sits inside these brackets and is not shown when there is no cost to list.
  if (!is_completed && !entries.empty()) {
    QString line = town_card::rich_span("#CBD5E1", "(");
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) line += town_card::rich_span("#CBD5E1", ", ");
      line += town_card::rich_span(entries[i].is_short ? "#F29B9B" : "#CBD5E1", entries[i].label);
    }
    if (!extra_cost_tag.isEmpty()) line += town_card::rich_span("#CBD5E1", QString::fromUtf8(" · ") + extra_cost_tag);
    line += town_card::rich_span("#CBD5E1", ")");
    lines << line;
  }
  QString status;
  QStringList reasons;
  if (is_completed) {
    const QString done = tr_key(kind == "AUDIT_NODE" || kind == "UNIQUE" ? "UI_TOWN_BUILT_DONE" : "UI_TOWN_MAXED");
    lines << town_card::rich_span("#7DD3FC", done);
    if (focused && !effect.isEmpty()) lines << town_card::rich_span("#CBD5E1", effect);
    status = done;
    card->setToolTip(done);
  } else {
    // Runs parallel to reasons: each reason added needs its colour added too, since the first of
    // both is used together.
    QStringList colours;
    if (!block_reason.isEmpty()) {
      reasons << block_reason;
      colours << "#F29B9B";
    }
    if (!can_pay) {
      reasons << QString::fromUtf8("✕ ") + tr_fmt("UI_TOWN_SHORTFALL", {shortfall.join(" + ")});
      colours << "#F29B9B";
    }
    if (ctx.built_today) {
      reasons << tr_key("UI_TOWN_BUILT_TODAY_TAG");
      colours << "#FBBF24";
    }
    // The card has room for the first reason only, so the order of the blocks above is the
    // priority: blocked, short, built today. When short and already built today, the card shows
    // the shortfall while the tooltip and status carry both.
    if (!reasons.isEmpty()) lines << town_card::rich_span(colours.front(), reasons.front());
    status = reasons.join(QString::fromUtf8(" · "));
    card->setToolTip(reasons.isEmpty() ? tr_key("UI_BLD_STATUS_READY") : status);
  }
  card->setProperty("qdr_status", status);
  const bool short_or_blocked = !is_completed && (!can_pay || !block_reason.isEmpty());
  // The first match wins: green for buildable, blue for completed, red for blocked or short. A
  // card held back only by today's build falls to the accent.
  const QColor border = can_build_now      ? QColor("#34D399")
                        : is_completed     ? QColor("#38BDF8")
                        : short_or_blocked ? QColor("#EF4444")
                                           : CyberTheme::with_alpha(_v._palette.accent, 0.3);
  const QColor bg = can_build_now ? _v._palette.btn_bg : CyberTheme::rgba(0.03, 0.06, 0.11, 0.92);
  CyberTheme::style_button(card, bg, CyberTheme::with_alpha(border, 0.85), _v._palette.btn_active, 10, 10, 6);
  // Read after style_button(), which would otherwise set visible font colours again. The copy is
  // changed and set back, with all six states transparent so the plain text does not show behind
  // the label in any of them.
  if (const ButtonSkin* s = CyberTheme::button_skin(card)) {
    ButtonSkin skin = *s;
    skin.font_color = skin.font_hover_color = skin.font_pressed_color = skin.font_hover_pressed_color =
        skin.font_focus_color = skin.font_disabled_color = QColor(0, 0, 0, 0);
    CyberTheme::set_button_skin(card, skin);
  }
  const int icon_w = _v.mobile_layout ? 48 : 52;
  const int gap = _v.mobile_layout ? 8 : 10;
  const int margin = _v.mobile_layout ? 8 : 10;
  const bool has_icon = !raw_icon.isNull();
  if (has_icon) {
    // Completed buildings get the lit tile as well as those that can be built now.
    const QImage framed = _v._bakes.framed_icon(raw_icon, _v._palette.accent, can_build_now || is_completed);
    auto* icon = new QLabel(card);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(QPixmap::fromImage(framed.scaled(icon_w, icon_w, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    icon->setGeometry(margin, (h - icon_w) / 2, icon_w, icon_w);
    icon->setObjectName("TownCardIcon");
  }
  town_card::attach_rich_text(card, lines.join("<br>"), font_px, margin, icon_w, gap, has_icon, &_v);
  const QString summary = is_completed ? QString() : TownView::_format_building_cost(cost);
  const QString coloured = is_completed ? QString()
                                        : TownView::_format_building_cost_bbcode(
                                              cost, &ctx, can_build_now ? "#FCD34D" : "#CBD5E1", "#F29B9B");
  // The values are captured by copy, so the dialog shows the state the card was made with. The
  // view is the context object, so the connection ends with it.
  QObject::connect(card, &QPushButton::clicked, &_v,
                   [this, kind, raw_icon, label_text, summary, can_build_now, is_completed, status, coloured] {
                     _prompt_confirm(kind, raw_icon, label_text, summary, can_build_now, is_completed, status,
                                     coloured);
                   });
  const int n = _grid->count();
  // Fills row by row: the third card, with n = 2, goes to row 1, column 0.
  _grid->addWidget(card, n / 2, n % 2);
}

// Opens one of two dialogs: a confirmation that builds, or an information dialog with only a close
// button that tells why it cannot be built or that it is complete.
void TownBuildPage::_prompt_confirm(const QString& kind, const QImage& icon, const QString& raw_title,
                                    const QString& cost_summary, bool can_build_now, bool is_completed,
                                    const QString& status_text, const QString& colored_cost) {
  if (!_v.world_sim) return;
  const TownContext ctx = _v._context();
  const QString title = title_of(raw_title);
  const QString body = effect_summary(kind, ctx);
  ConfirmOptions o;
  o.subtitle = tr_key("UI_TOWN_BUILD");
  o.icon = icon;
  if (can_build_now) {
    o.title = tr_fmt("UI_BLD_CONFIRM_TITLE", {title});
    o.body = body + tr_key("UI_BLD_QUOTA_NOTE");
    if (!cost_summary.isEmpty()) o.cost_text = tr_fmt("UI_BLD_COST_FMT", {cost_summary});
    o.accent = QColor("#F59E0B");
    o.confirm_text = tr_key("UI_BLD_NOW_BTN");
    o.cancel_text = tr_key("UI_CANCEL");
    // Taken when the dialog opens, so the build goes to the town it was opened for even if the
    // selection changes meanwhile.
    const int hub = _v.selected_hub_id;
    // The view may be destroyed while the dialog is up; the guarded pointer then turns null and
    // the handler does nothing.
    QPointer<TownView> self(&_v);
    o.on_confirm = [self, kind, hub] {
      if (!self || !self->world_sim) return;
      const bool ok = self->world_sim->build_town_building(0, kind.toStdString(), true, hub);
      CyberTheme::play_sfx(self, ok ? "build_done" : "ui_error");
      self->_set_status(tr_key(ok ? "UI_BUILD_OK" : "UI_BUILD_FAIL"), !ok);
      // Runs after a failure too, so the cards show the town as it now is.
      self->refresh_town();
      emit self->town_updated();
      // Tested again because a slot on the signal may have destroyed the view.
      if (ok && self) {
        self->_select_page(TownView::OVERVIEW);
        self->_build_page._celebrate(kind);
      }
    };
  } else {
    o.title = tr_fmt("UI_BLD_INFO_TITLE", {title});
    o.body = body;
    if (!is_completed) {
      o.cost_text = tr_fmt("UI_BLD_COST_FMT", {cost_summary});
      // Translations go in as literal text; only our own colour tags are markup.
      o.cost_bbcode = QString("[color=#CBD5E1]%1[/color]")
                          .arg(format_text(town_card::bb_safe(tr_key("UI_BLD_COST_FMT")), {TextArg(colored_cost)}));
    }
    if (!status_text.isEmpty()) o.status_text = tr_fmt("UI_BLD_STATUS_FMT", {status_text});
    o.status_color = QColor(is_completed ? "#7DD3FC" : "#F29B9B");
    o.accent = QColor(is_completed ? "#38BDF8" : "#EF4444");
    // No on_confirm is set on this path, so the confirm button must stay hidden.
    o.show_confirm = false;
    o.cancel_text = tr_key("UI_CLOSE");
    o.sfx = is_completed ? "ui_click" : "ui_error";
  }
  CyberTheme::show_confirm(&_v, o);
}

// Describes the level a build would reach, held at the top: a hall at 2 is described as 3, a hall
// at 4 still as 4. An unknown kind gives an empty text, which also leaves a focused card at its
// lower height.
QString TownBuildPage::effect_summary(const QString& kind, const TownContext& ctx) {
  if (kind == "HALL") return tr_fmt("UI_BLD_DESC_HALL", {std::min<int64_t>(4, ctx.hall_lv + 1)});
  if (kind == "FORT") return tr_key(ctx.fort_lv == 1 ? "UI_BLD_DESC_FORT2" : "UI_BLD_DESC_FORT3");
  if (kind == "DWELLING") return tr_fmt("UI_BLD_DESC_DWELL", {std::min<int64_t>(7, ctx.dwelling_lv + 1)});
  if (kind == "ACADEMY") return tr_fmt("UI_BLD_DESC_ACAD", {std::min<int64_t>(5, ctx.academy_lv + 1)});
  if (kind == "AUDIT_NODE") return tr_key("UI_BLD_DESC_AUDIT");
  if (kind == "UNIQUE") return tr_key("UI_BLD_DESC_UNIQUE");
  if (kind == "GRAIL") return tr_key("UI_BLD_DESC_GRAIL");
  return {};
}

// Yields 1 to 3 even for level 0, as the number becomes part of a file name. Dwelling levels 4 and
// 5 give 2, and 6 upwards gives 3; academy levels 3 and 4 give 2, and 5 gives 3.
int TownBuildPage::visual_tier(const QString& kind, const TownContext& ctx) {
  if (kind == "HALL") return ctx.hall_lv >= 3 ? 3 : ctx.hall_lv == 2 ? 2 : 1;
  if (kind == "FORT") return static_cast<int>(std::clamp<int64_t>(ctx.fort_lv, 1, 3));
  if (kind == "DWELLING") return ctx.dwelling_lv >= 6 ? 3 : ctx.dwelling_lv >= 4 ? 2 : 1;
  if (kind == "ACADEMY") return ctx.academy_lv >= 5 ? 3 : ctx.academy_lv >= 3 ? 2 : 1;
  return 1;
}

// Turns the kind into its scene index, which the effects use. The size test covers a scene with
// fewer buttons than kinds, and a kind outside the scene does nothing.
void TownBuildPage::_celebrate(const QString& kind) {
  for (int i = 0; i < TownView::KIND_COUNT; ++i) {
    if (kind == TownView::SCENE_KINDS[static_cast<size_t>(i)] && static_cast<size_t>(i) < _v.city_buttons.size()) {
      _v._effects.celebrate(i);
    }
  }
}

void TownBuildPage::apply_focus() {
  // Allows a focus change before make() has run.
  if (!_grid) return;
  const bool focus = !_v._building_focus.isEmpty();
  _v.scroll->setVerticalScrollBarPolicy(focus ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  // Cards are re-placed: one column with a focus, two without.
  std::vector<QWidget*> cards;
  // Collected first, because removing widgets while walking the layout would shift the indices.
  for (int i = 0; i < _grid->count(); ++i) {
    if (QWidget* w = _grid->itemAt(i)->widget()) cards.push_back(w);
  }
  // This takes the card out of the layout only; it stays a child of the host.
  for (QWidget* w : cards) _grid->removeWidget(w);
  int n = 0;
  const int cols = focus ? 1 : 2;
  for (QWidget* w : cards) {
    // Marked by clear_grid() and waiting for deletion, such a card must neither show again nor
    // take a cell.
    const bool retired = w->property("qdr_retired").toBool();
    const bool show = !retired && (!focus || w->property("building_kind").toString() == _v._building_focus);
    w->setVisible(show);
    if (retired) continue;
    // Cards hidden by the focus are placed too, so that they are still found here when the focus
    // is cleared.
    _grid->addWidget(w, n / cols, n % cols);
    ++n;
  }
  // Without stretch the empty second column gives its width to the focused card.
  _grid->setColumnStretch(1, focus ? 0 : 1);
}

// Checks again that the page and focus still match, so a late call for an earlier focus does not
// move the scroll.
void TownBuildPage::scroll_to_focus(const QString& kind) {
  if (!_v._in_tree() || _v.page != TownView::BUILD || kind != _v._building_focus) return;
  for (int i = 0; i < _grid->count(); ++i) {
    QWidget* w = _grid->itemAt(i)->widget();
    // isHidden() looks at the card's own flag, so a card counts even when a parent is not on
    // screen yet.
    if (w && !w->isHidden() && !w->property("qdr_retired").toBool() &&
        w->property("building_kind").toString() == kind) {
      _v.scroll->ensureWidgetVisible(w, 0, 8);
      return;
    }
  }
}

}  // namespace qdr
