// TownView: the build page's cards, their framed icons and the build confirmation.

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/sprite_cache.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// Cuts a card label at its first " (", which drops the cost: "Hall Lv.1 → Lv.2 (500)" becomes
// "Hall Lv.1 → Lv.2". A label without that mark comes back whole.
QString title_of(const QString& label) { return label.section(" (", 0, 0); }

}  // namespace

// Wraps one piece of text for a rich-text label. The text is escaped, so a "<" in a name shows as
// a character and does not open a tag. A colour that is not exactly # and six hex digits is
// replaced by the default grey.
QString TownView::_rich_span(const QString& color, const QString& text) {
  static const QRegularExpression hex("^#[0-9A-Fa-f]{6}$");
  const QString c = hex.match(color).hasMatch() ? color : QString("#E2E8F0");
  // The two-argument arg() fills both places in one pass, so a "%1" inside the text is left as it
  // is.
  return QString("<span style=\"color:%1\">%2</span>").arg(c, text.toHtmlEscaped());
}

// Swaps square brackets for their full-width forms, so "[x]" still reads as a bracketed x but
// cannot act as a tag. Use it on names and translations, not on text that already carries our own
// tags, which it would break.
QString TownView::_bb_safe(const QString& text) {
  // Our markup is bracketed; a bracket inside a name or translation stays a literal character.
  QString out = text;
  out.replace('[', QChar(0xFF3B));
  out.replace(']', QChar(0xFF3D));
  return out;
}

void TownView::_clear_grid(QLayout* grid) {
  // Controls go out of the layout at once and are freed later: a press handler may be
  // running inside one of them.
  while (grid->count() > 0) {
    // takeAt hands over the layout item but not its widget, so the two are freed separately: the
    // item at once below, the widget when the event loop gets to it.
    QLayoutItem* it = grid->takeAt(0);
    if (QWidget* w = it->widget()) {
      w->hide();
      // Until it is freed, a retired card is still a child of its parent; this property tells it
      // apart from a live one.
      w->setProperty("qdr_retired", true);
      w->deleteLater();
    }
    delete it;
  }
}

// Rebuilds all cards from the context instead of updating them. Each _add_build_btn call takes the
// next free grid cell, so the order of calls is the order on screen: HALL and FORT in the first
// row, DWELLING and ACADEMY in the second. The building focus is applied last because it needs the
// full set of cards.
void TownView::_refresh_build_page(const TownContext& ctx) {
  _clear_grid(build_grid);
  build_available.clear();
  const bool today = ctx.built_today;
  auto cost_of = [&ctx](const char* kind) { return _format_building_cost(WorldTurnSim::building_cost(ctx.record, kind)); };
  // The three levelled buildings: "name Lv.n → Lv.n+1 (cost)", or "name Lv.n" at the top.
  auto levelled = [&](const char* kind, int64_t lv, int64_t top, bool capitol) {
    const bool maxed = lv >= top;
    const QString name = tr_key(QString("BLD_") + kind);
    const QString label = maxed ? QString("%1 Lv.%2").arg(name).arg(lv)
                                : QString("%1 Lv.%2 → Lv.%3 (%4)")
                                      .arg(name)
                                      .arg(lv)
                                      .arg(std::min<int64_t>(top, lv + 1))
                                      .arg(cost_of(kind));
    _add_build_btn(kind, label, today || maxed || capitol, {}, maxed,
                   capitol ? tr_key("UI_TOWN_CAPITOL_TAKEN") : QString());
  };
  // The campaign-wide capitol flag blocks just the step from hall level 3 to 4. Lower halls can
  // still be upgraded, and a hall already at 4 counts as complete, not blocked.
  levelled("HALL", ctx.hall_lv, 4, ctx.hall_lv == 3 && world_sim->capitol_built_global);
  levelled("FORT", ctx.fort_lv, 3, false);
  // DWELLING: named by the tier it reaches.
  {
    const int64_t tier = ctx.dwelling_lv;
    const bool maxed = tier >= 7;
    const QString name = tr_key("BLD_DWELLING");
    // An unfinished dwelling shows the tier the purchase leads to, not the current one: at tier 3
    // the card reads "T4 (cost)". At tier 7 it shows "T7" without a cost.
    const QString label = maxed ? QString("%1 T%2").arg(name).arg(tier)
                                : QString("%1 T%2 (%3)").arg(name).arg(std::min<int64_t>(7, tier + 1)).arg(cost_of("DWELLING"));
    _add_build_btn("DWELLING", label, today || maxed, {}, maxed);
  }
  levelled("ACADEMY", ctx.academy_lv, 5, false);
  // AUDIT_NODE.
  {
    const bool built = ctx.audit_node_built;
    const QString name = tr_key("BLD_AUDIT_NODE");
    const QString heat = tr_fmt("UI_TOWN_HEAT_FMT", {world_sim->singularity_heat});
    const QString label = built ? QString("%1 · %2").arg(name, tr_key("UI_MARKETPLACE"))
                                : QString("%1 (%2)").arg(name, cost_of("AUDIT_NODE"));
    // The heat text travels apart from the label, so it is not part of the title or the cost
    // summary. The card puts it inside the brackets of its cost line, and a built node no longer
    // gets it.
    _add_build_btn("AUDIT_NODE", label, today || built, {}, built, {}, built ? QString() : heat);
  }
  // The faction whose panorama is on screen goes first, so the card art matches the picture behind
  // it. The town record's faction is used when no panorama is shown.
  const QString faction = shown_panorama.isEmpty() ? QString::fromStdString(ctx.faction_id) : shown_panorama;
  // UNIQUE.
  {
    const bool built = ctx.unique_built;
    const QString name = tr_key("BLD_UNIQUE");
    const QString label = built ? name : QString("%1 (%2)").arg(name, cost_of("UNIQUE"));
    _add_build_btn("UNIQUE", label, today || built, _faction_building_id(faction, "unique_building_id"), built);
  }
  // GRAIL: only once built, or in a conquest campaign.
  if (ctx.grail_built || world_sim->game_mode == "CONQUEST") {
    const bool built = ctx.grail_built;
    // Clues are limited to 0 to 3, so a count of 5 is treated as 3. With 2 clues the card is
    // locked and names that number; a grail already built is not locked, whatever the count.
    const int64_t clues = std::clamp<int64_t>(ctx.obelisk_clues, 0, 3);
    const bool locked = !built && clues < 3;
    _add_build_btn("GRAIL", tr_key("BLD_GRAIL"), today || locked, _faction_building_id(faction, "grail_building_id"),
                   built, locked ? tr_fmt("UI_TOWN_GRAIL_CLUES_FMT", {clues}) : QString());
  }
  _apply_building_focus();
}

// Tries the most specific picture first and falls back step by step. A tier 2 hall without its own
// art id looks for the faction's "_hall_t2", then "common_hall_upgraded", then "common_hall". If
// none loads, the result is a null image and the card is laid out without an icon.
QImage TownView::_building_icon(const QString& kind, const QString& art_id, const TownContext& ctx) {
  auto load = [](const QString& id) {
    // The id becomes part of a file path, so one with other characters than letters, digits and
    // underscores, such as a slash, gives a null image and the next fallback is tried.
    return valid_art_id(id) ? ArtTexture::load_image(QString("assets/buildings/%1.png").arg(id)) : QImage();
  };
  QImage img;
  if (!art_id.isEmpty()) img = load(art_id);
  const QString prefix = _faction_art_prefix();
  const QString lower = kind.toLower();
  if (img.isNull() && kind == "AUDIT_NODE" && !prefix.isEmpty()) img = load(prefix + "_market_vault");
  if (img.isNull() && (kind == "HALL" || kind == "FORT" || kind == "DWELLING" || kind == "ACADEMY")) {
    const int tier = _building_visual_tier(kind, ctx);
    if (!prefix.isEmpty()) img = load(QString("%1_%2_t%3").arg(prefix, lower).arg(tier));
    if (img.isNull() && tier >= 2) img = load(QString("common_%1_upgraded").arg(lower));
  }
  if (img.isNull()) img = load("common_" + lower);
  return img;
}

// Makes one card: it works out what is missing, records whether the building can be built now,
// composes the rich text, styles the frame and connects the press. The button itself is not
// disabled even when is_disabled is set, because pressing a blocked card opens the dialog that
// explains why.
void TownView::_add_build_btn(const QString& kind, const QString& label_text, bool is_disabled, const QString& art_id,
                              bool is_completed, const QString& block_reason, const QString& extra_cost_tag) {
  const TownContext ctx = _context();
  const BuildingCost cost = WorldTurnSim::building_cost(ctx.record, kind.toStdString());
  const bool focused = kind == _building_focus;
  const QString effect = _building_effect_summary(kind, ctx);
  auto* card = new QPushButton(build_host);
  card->setFocusPolicy(Qt::NoFocus);
  QString plain = label_text;
  // The plain text remains the button's text(), with the cost on its own line, but it is made
  // transparent further down; what the player sees is the rich label laid over it.
  plain.replace(" (", "\n(");
  card->setText(plain);
  card->setProperty("building_kind", kind);
  // The extra height is for the effect line, which is added to a completed card only while the
  // page is narrowed to it. The condition must match the one that adds the line below.
  const int h = (focused && is_completed && !effect.isEmpty()) ? (mobile_layout ? 96 : 90) : (mobile_layout ? 68 : 74);
  card->setMinimumHeight(h);
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  const int font_px = mobile_layout ? (height() < 520 ? 14 : 18) : 15;
  const QImage raw_icon = _building_icon(kind, art_id, ctx);
  QStringList shortfall;
  // A completed card skips the comparison, so its shortfall is empty and can_pay is true. That is
  // why can_build_now tests is_completed as well.
  if (!is_completed) {
    _append_shortfall(shortfall, "CAP", cost.cap, ctx.cap);
    _append_shortfall(shortfall, "PWR", cost.pwr, ctx.pwr);
    _append_shortfall(shortfall, "STL", cost.stl, ctx.stl);
    for (const char* code : WorldTurnSim::RARE_KEYS) {
      auto it = cost.rare.find(code);
      // The rare costs are a sparse map; find() reads it without adding entries for resources this
      // building does not need.
      if (it != cost.rare.end()) _append_shortfall(shortfall, code, it->second, ctx.held(code));
    }
  }
  const bool can_pay = shortfall.isEmpty();
  QString benefit;
  // The extra line tells what the next fort level brings: from level 1 the tower, from level 2 the
  // walls. It is left out when the fort cannot be upgraded today.
  if (kind == "FORT" && !is_completed && !is_disabled) {
    if (ctx.fort_lv == 1) benefit = tr_key("UI_TOWN_FORT_TOWER");
    if (ctx.fort_lv == 2) benefit = tr_key("UI_TOWN_FORT_WALLS");
  }
  const bool can_build_now = !is_completed && !is_disabled && can_pay;
  // Stored by kind for the rest of the page; _refresh_build_page empties the map before the cards
  // are made again.
  build_available[kind] = can_build_now;
  QStringList lines;
  const QString title = title_of(label_text);
  lines << _rich_span(is_completed ? "#BAE6FD" : can_build_now ? "#F8FAFC" : "#E2E8F0", title);
  if (!benefit.isEmpty()) lines << _rich_span("#93C5FD", benefit);
  const std::vector<CostEntry> entries = _building_cost_entries(cost, &ctx);
  if (!is_completed && !entries.empty()) {
    QString line = _rich_span("#CBD5E1", "(");
    // Each amount gets its own span, so a missing resource turns red while the others and the
    // punctuation stay grey.
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) line += _rich_span("#CBD5E1", ", ");
      line += _rich_span(entries[i].is_short ? "#F29B9B" : "#CBD5E1", entries[i].label);
    }
    if (!extra_cost_tag.isEmpty()) line += _rich_span("#CBD5E1", QString::fromUtf8(" · ") + extra_cost_tag);
    line += _rich_span("#CBD5E1", ")");
    lines << line;
  }
  // 7, 8.
  QString status;
  QStringList reasons;
  if (is_completed) {
    const QString done = tr_key(kind == "AUDIT_NODE" || kind == "UNIQUE" ? "UI_TOWN_BUILT_DONE" : "UI_TOWN_MAXED");
    lines << _rich_span("#7DD3FC", done);
    if (focused && !effect.isEmpty()) lines << _rich_span("#CBD5E1", effect);
    status = done;
    card->setToolTip(done);
  } else {
    QStringList colours;
    // The reasons are gathered by weight: a rule that blocks the building, then missing resources,
    // then today's build already used. The card shows the first one in its colour, while the
    // tooltip and the dialog get them all. A card that is both short and built today shows the
    // shortage in red and names both in its tooltip.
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
    if (!reasons.isEmpty()) lines << _rich_span(colours.front(), reasons.front());
    status = reasons.join(QString::fromUtf8(" · "));
    card->setToolTip(reasons.isEmpty() ? tr_key("UI_BLD_STATUS_READY") : status);
  }
  card->setProperty("qdr_status", status);
  const bool short_or_blocked = !is_completed && (!can_pay || !block_reason.isEmpty());
  // The first match wins: green for buildable, blue for complete, red for short or blocked. The
  // accent colour remains when the building is affordable and today's build is the one thing in
  // the way.
  const QColor border = can_build_now      ? QColor("#34D399")
                        : is_completed     ? QColor("#38BDF8")
                        : short_or_blocked ? QColor("#EF4444")
                                           : CyberTheme::with_alpha(_palette.accent, 0.3);
  const QColor bg = can_build_now ? _palette.btn_bg : CyberTheme::rgba(0.03, 0.06, 0.11, 0.92);
  CyberTheme::style_button(card, bg, CyberTheme::with_alpha(border, 0.85), _palette.btn_active, 10, 10, 6);
  // Hides the button's own text in every state, or it would show through behind the rich label. It
  // has to follow style_button, because it changes the skin that call has just set.
  if (const ButtonSkin* s = CyberTheme::button_skin(card)) {
    ButtonSkin skin = *s;
    skin.font_color = skin.font_hover_color = skin.font_pressed_color = skin.font_hover_pressed_color =
        skin.font_focus_color = skin.font_disabled_color = QColor(0, 0, 0, 0);
    CyberTheme::set_button_skin(card, skin);
  }
  const int icon_w = mobile_layout ? 48 : 52;
  const int gap = mobile_layout ? 8 : 10;
  const int margin = mobile_layout ? 8 : 10;
  const bool has_icon = !raw_icon.isNull();
  if (has_icon) {
    // Completed buildings get the same bright frame as those that can be built now; the others get
    // the muted one.
    const QImage framed = _make_framed_building_icon(raw_icon, _palette.accent, can_build_now || is_completed);
    auto* icon = new QLabel(card);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(QPixmap::fromImage(framed.scaled(icon_w, icon_w, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Centred by the height chosen above: on a phone a card of 68 with an icon of 48 puts it 10
    // pixels from the top.
    icon->setGeometry(margin, (h - icon_w) / 2, icon_w, icon_w);
    icon->setObjectName("TownCardIcon");
  }
  _attach_card_bbcode(card, lines.join("<br>"), font_px, margin, icon_w, gap, has_icon);
  const QString summary = is_completed ? QString() : _format_building_cost(cost);
  const QString coloured =
      is_completed ? QString()
                   : _format_building_cost_bbcode(cost, &ctx, can_build_now ? "#FCD34D" : "#CBD5E1", "#F29B9B");
  // The lambda holds copies of what the card showed when it was made, so the dialog repeats the
  // card's own title, cost and status.
  connect(card, &QPushButton::clicked, this,
          [this, kind, raw_icon, label_text, summary, can_build_now, is_completed, status, coloured] {
            _prompt_build_confirm(kind, raw_icon, label_text, summary, can_build_now, is_completed, status, coloured);
          });
  // The count before adding gives the cell, two cards to a row: the third card has n = 2 and goes
  // to row 1, column 0.
  const int n = build_grid->count();
  build_grid->addWidget(card, n / 2, n % 2);
}

// Lays a rich-text label over the card, since a QPushButton draws plain text only. Mouse events
// pass through the label, so the whole card stays pressable. The caller must have set the card's
// minimum height, which becomes its fixed height here.
void TownView::_attach_card_bbcode(QPushButton* card, const QString& rich, int font_px, int side_margin, int icon_w,
                                   int icon_gap, bool has_icon) {
  auto* label = new QLabel(card);
  label->setObjectName("TownCardText");
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Our own cost markup, built from escaped fragments with #RRGGBB colours only.
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  label->setFont(CyberTheme::ui_font(font_px));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, QColor("#E2E8F0"));
  label->setPalette(pal);
  label->setText(rich);
  // On a phone the text starts at 8 + 48 + 8 = 64 pixels, elsewhere at 10 + 52 + 10 = 72. Without
  // an icon it starts at the margin.
  const int left = side_margin + (has_icon ? icon_w + icon_gap : 0);
  // The QRect is used as four insets in the order left, top, right, bottom; its last two numbers
  // are not a width and a height.
  label->setProperty("qdr_inset", QRect(left, 4, side_margin, 4));
  // Kept over the whole card, less the insets, as the card resizes.
  card->installEventFilter(this);
  // A new card has not been laid out and may be narrower than its insets, so the label gets at
  // least one pixel each way.
  label->setGeometry(left, 4, std::max(1, card->width() - left - side_margin), std::max(1, card->height() - 8));
  // The height its kind asks for; the resize filter adds only what wrapped lines need.
  const int base = card->minimumHeight();
  card->setProperty("qdr_card_h", base);
  card->setProperty("qdr_card_px", font_px);
  card->setFixedHeight(base);
}

// Names the missing amount, not the price: 500 needed with 320 held adds "180" and the resource
// name. Holding exactly enough adds nothing, so an empty list means the cost can be paid.
void TownView::_append_shortfall(QStringList& list, const QString& code, int64_t required, int64_t owned) {
  if (required > owned) list << QString("%1 %2").arg(required - owned).arg(tr_key("RES_" + code));
}

// Draws the art on a 56 x 56 rounded tile and keeps the result. The key joins the image data, the
// accent's RGB and the state, so a change of any of them makes a new tile. The accent's alpha is
// left out of the key because the rim uses its own.
QImage TownView::_make_framed_building_icon(const QImage& source, const QColor& accent, bool unlocked) {
  if (source.isNull()) return {};
  if (source.width() <= 0 || source.height() <= 0) return source;
  const QString key = QString("%1:%2:%3")
                          .arg(source.cacheKey())
                          .arg(accent.name(QColor::HexRgb).mid(1).toUpper())
                          .arg(unlocked ? 1 : 0);
  auto it = _framed_build_icons.find(key);
  if (it != _framed_build_icons.end()) return *it;
  const int S = 56;
  const double R = 9.0;
  QImage tile(S, S, QImage::Format_ARGB32);
  tile.fill(Qt::transparent);
  struct C {
    double r, g, b, a;
  };
  const C rim = unlocked ? C{0.28, 0.9, 0.68, 0.88} : C{accent.redF(), accent.greenF(), accent.blueF(), 0.42};
  const C centre = unlocked ? C{0.21, 0.34, 0.52, 0.96} : C{0.14, 0.22, 0.35, 0.92};
  const C edge = unlocked ? C{0.09, 0.16, 0.28, 0.96} : C{0.07, 0.12, 0.21, 0.92};
  auto mix = [](const C& a, const C& b, double t) {
    return C{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  };
  const double half = S / 2.0;
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // Distance to the rounded square's edge (negative inside).
      const double qx = std::abs(px - half) - (half - R);
      const double qy = std::abs(py - half) - (half - R);
      const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - R;
      if (outside > 0.0) continue;
      const double dc = std::hypot(px - half, py - half) / (1.15 * half);
      // The blend reaches the edge colour at 1.15 x 28 = 32.2 pixels from the centre. Pixels near
      // the rounded corners lie further out, hence the clamp.
      C c = mix(centre, edge, std::clamp(dc, 0.0, 1.0));
      const double to_edge = -outside;
      if (to_edge <= 1.6) {
        // The rim fades inwards: half a pixel from the edge it is full, at 1.5 pixels its share is
        // 1 - 0.94 + 0.35, about 0.41.
        c = mix(c, rim, std::clamp(1.0 - to_edge / 1.6 + 0.35, 0.0, 1.0));
      } else if (y < 5) {
        // A faint light under the top rim. Rows 0 and 1 belong to the rim along the straight edge,
        // so rows 2, 3 and 4 are lifted by 0.06, 0.04 and 0.02.
        const double l = 0.1 * (1.0 - y / 5.0);
        c = C{std::min(1.0, c.r + l), std::min(1.0, c.g + l), std::min(1.0, c.b + l), c.a};
      }
      tile.setPixelColor(x, y, QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)));
    }
  }
  // The art, cropped to its used pixels, fitted to 44 x 44 and centred.
  QImage art = source.convertToFormat(QImage::Format_ARGB32);
  QRect used;
  for (int y = 0; y < art.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(art.constScanLine(y));
    for (int x = 0; x < art.width(); ++x) {
      if (qAlpha(row[x]) > 0) used |= QRect(x, y, 1, 1);
    }
  }
  // Art with no visible pixel leaves the rectangle empty; the bare tile is then kept and returned.
  if (!used.isEmpty()) {
    art = art.copy(used);
    // One factor for both sides keeps the proportions: a used area of 88 x 44 becomes 44 x 22 and
    // lands at (6, 17). Small art is enlarged the same way, and a very thin strip keeps at least
    // one pixel.
    const double f = std::min(44.0 / art.width(), 44.0 / art.height());
    const QSize fit(std::max(1, static_cast<int>(std::lround(art.width() * f))),
                    std::max(1, static_cast<int>(std::lround(art.height() * f))));
    art = SpriteCache::resize_hq(art, fit, Qt::IgnoreAspectRatio).convertToFormat(QImage::Format_ARGB32);
    const int ox = (S - art.width()) / 2, oy = (S - art.height()) / 2;
    const double mul = unlocked ? 1.22 : 1.12;
    for (int y = 0; y < art.height(); ++y) {
      for (int x = 0; x < art.width(); ++x) {
        const QColor s = art.pixelColor(x, y);
        const double a = s.alphaF();
        if (a <= 0.02) continue;
        const double r = std::min(1.0, s.redF() * mul + 0.03);
        const double g = std::min(1.0, s.greenF() * mul + 0.035);
        const double b = std::min(1.0, s.blueF() * mul + 0.045);
        const QColor d = tile.pixelColor(ox + x, oy + y);
        const double da = d.alphaF();
        // The tile's format is not premultiplied, so the colours are weighted by alpha and divided
        // by the combined alpha. Art at 0.5 over a tile at 0.96 gives 0.5 + 0.96 x 0.5 = 0.98.
        const double oa = a + da * (1.0 - a);
        auto over = [&](double sc, double dc) { return oa > 0 ? (sc * a + dc * da * (1.0 - a)) / oa : 0.0; };
        tile.setPixelColor(ox + x, oy + y,
                           QColor::fromRgbF(float(over(r, d.redF())), float(over(g, d.greenF())),
                                            float(over(b, d.blueF())), float(oa)));
      }
    }
  }
  _framed_build_icons.insert(key, tile);
  return tile;
}

// Opens one of two dialogs. A building that can be built now gets a confirm button that carries
// out the purchase; any other gets an information box with a close button and the card's status.
// The effect text is taken from the current context, the rest from the card.
void TownView::_prompt_build_confirm(const QString& kind, const QImage& icon, const QString& raw_title,
                                     const QString& cost_summary, bool can_build_now, bool is_completed,
                                     const QString& status_text, const QString& colored_cost) {
  if (!world_sim) return;
  const TownContext ctx = _context();
  const QString title = title_of(raw_title);
  const QString body = _building_effect_summary(kind, ctx);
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
    // The town is fixed when the dialog opens, so the order still goes to that town if another is
    // selected before the confirmation. The QPointer covers the view being destroyed while the
    // dialog waits.
    const int hub = selected_hub_id;
    QPointer<TownView> self(this);
    o.on_confirm = [self, kind, hub] {
      if (!self || !self->world_sim) return;
      // The simulation has the last word: can_build_now only chose the dialog, and a refusal here
      // leads to the error cue and message.
      const bool ok = self->world_sim->build_town_building(0, kind.toStdString(), true, hub);
      CyberTheme::play_sfx(self, ok ? "build_done" : "ui_error");
      self->_set_status(tr_key(ok ? "UI_BUILD_OK" : "UI_BUILD_FAIL"), !ok);
      self->refresh_town();
      emit self->town_updated();
      // A listener of town_updated may have destroyed the view, so self is checked again. The
      // drawer is closed before the effect plays, so that the landmark can be seen.
      if (ok && self) {
        self->_select_page(OVERVIEW);
        self->_play_build_celebration(kind);
      }
    };
  } else {
    o.title = tr_fmt("UI_BLD_INFO_TITLE", {title});
    o.body = body;
    if (!is_completed) {
      o.cost_text = tr_fmt("UI_BLD_COST_FMT", {cost_summary});
      // Translations go in as literal text; only our own colour tags are markup.
      o.cost_bbcode = QString("[color=#CBD5E1]%1[/color]")
                          .arg(format_text(_bb_safe(tr_key("UI_BLD_COST_FMT")), {TextArg(colored_cost)}));
    }
    if (!status_text.isEmpty()) o.status_text = tr_fmt("UI_BLD_STATUS_FMT", {status_text});
    o.status_color = QColor(is_completed ? "#7DD3FC" : "#F29B9B");
    o.accent = QColor(is_completed ? "#38BDF8" : "#EF4444");
    o.show_confirm = false;
    o.cancel_text = tr_key("UI_CLOSE");
    o.sfx = is_completed ? "ui_click" : "ui_error";
  }
  CyberTheme::show_confirm(this, o);
}

// Describes the step ahead, capped at the top level: a hall at 2 is described as 3, and one at 4
// stays at 4. An unknown kind gives an empty text, which the card treats as no effect line.
QString TownView::_building_effect_summary(const QString& kind, const TownContext& ctx) {
  if (kind == "HALL") return tr_fmt("UI_BLD_DESC_HALL", {std::min<int64_t>(4, ctx.hall_lv + 1)});
  if (kind == "FORT") return tr_key(ctx.fort_lv == 1 ? "UI_BLD_DESC_FORT2" : "UI_BLD_DESC_FORT3");
  if (kind == "DWELLING") return tr_fmt("UI_BLD_DESC_DWELL", {std::min<int64_t>(7, ctx.dwelling_lv + 1)});
  if (kind == "ACADEMY") return tr_fmt("UI_BLD_DESC_ACAD", {std::min<int64_t>(5, ctx.academy_lv + 1)});
  if (kind == "AUDIT_NODE") return tr_key("UI_BLD_DESC_AUDIT");
  if (kind == "UNIQUE") return tr_key("UI_BLD_DESC_UNIQUE");
  if (kind == "GRAIL") return tr_key("UI_BLD_DESC_GRAIL");
  return {};
}

// Folds the building levels into the three art tiers. Dwellings change picture at levels 4 and 6,
// academies at 3 and 5, halls at 2 and 3, so hall levels 3 and 4 share one. A fort uses its own
// level, with 0 drawn as 1.
int TownView::_building_visual_tier(const QString& kind, const TownContext& ctx) {
  if (kind == "HALL") return ctx.hall_lv >= 3 ? 3 : ctx.hall_lv == 2 ? 2 : 1;
  if (kind == "FORT") return static_cast<int>(std::clamp<int64_t>(ctx.fort_lv, 1, 3));
  if (kind == "DWELLING") return ctx.dwelling_lv >= 6 ? 3 : ctx.dwelling_lv >= 4 ? 2 : 1;
  if (kind == "ACADEMY") return ctx.academy_lv >= 5 ? 3 : ctx.academy_lv >= 3 ? 2 : 1;
  return 1;
}

// Turns the kind into its SCENE_KINDS index, the one the landmark buttons use: "UNIQUE" plays on
// landmark 4. An unknown kind, or a city layer not yet built, plays nothing.
void TownView::_play_build_celebration(const QString& kind) {
  for (int i = 0; i < KIND_COUNT; ++i) {
    if (kind == SCENE_KINDS[static_cast<size_t>(i)] && static_cast<size_t>(i) < city_buttons.size()) {
      _effects.celebrate(i);
    }
  }
}

}  // namespace qdr
