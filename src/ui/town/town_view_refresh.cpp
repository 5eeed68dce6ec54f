// TownView: the one refresh from the campaign state, and the seven landmarks.

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "data/data_loader.h"
#include "platform/thermal_guard.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_panel.h"
#include "ui/town/town_picture.h"
#include "ui/town/town_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// Changes one role on a copy of the widget's palette, so its other colours stay as they were.
void set_color(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, c);
  w->setPalette(pal);
}

// A button without a skin is left alone, and one that already has the colour is not given a new
// skin, which matters because this runs on each refresh. The disabled colour is not touched.
void set_button_text_color(QPushButton* b, const QColor& c) {
  const ButtonSkin* s = CyberTheme::button_skin(b);
  if (!s) return;
  ButtonSkin skin = *s;
  if (skin.font_color == c) return;
  skin.font_color = skin.font_hover_color = skin.font_pressed_color = skin.font_hover_pressed_color =
      skin.font_focus_color = c;
  CyberTheme::set_button_skin(b, skin);
}

// The whole text; the layout shows it cut to the button's width.
void set_full_text(QPushButton* b, const QString& text) {
  b->setProperty("qdr_full_text", text);
  b->setText(text);
}

// With no thermal guard instance, the device counts as being at normal power.
bool low_power() {
  ThermalGuard* g = ThermalGuard::instance();
  return g && g->low_power_mode();
}

}  // namespace

// Accepts letters, digits and underscores only. Dots and slashes fail, so an id like "../x" never
// becomes part of a file path, while "unit_01" passes. The expression is static, so it is built
// once.
bool TownView::valid_art_id(const QString& id) {
  static const QRegularExpression re("^[A-Za-z0-9_]+$");
  return !id.isEmpty() && re.match(id).hasMatch();
}

// Returns an empty string when there is no loader, no such faction, no value under the key, or an
// id outside the plain form. The landmarks take an empty id to mean no picture.
QString TownView::_faction_building_id(const QString& faction, const char* key) const {
  if (!loader) return {};
  const ojson* rec = loader->factions.find(faction.toStdString());
  if (!rec) return {};
  const QString id = QString::fromStdString(read_str(*rec, key, ""));
  // Ids from data name files, so only the plain upper-case form counts.
  static const QRegularExpression re("^[A-Z0-9_]+$");
  return re.match(id).hasMatch() ? id : QString();
}

// Brings the whole view in line with the campaign state. It settles the selected town first, takes
// one context from it, and hands that same context to every page, so they all show the same
// moment. Outside the tree or without a campaign it changes nothing.
void TownView::refresh_town() {
  if (!_in_tree() || !world_sim || !loader || world_sim->players.empty()) return;
  const std::vector<int64_t> towns = world_sim->get_ordered_town_ids(0);
  // If the selected town is no longer among the player's towns, the first one takes its place and
  // the recruit count, which belonged to the old town, is reset. With no towns at all the
  // selection stays as it is.
  if (!towns.empty() && std::find(towns.begin(), towns.end(), selected_hub_id) == towns.end()) {
    selected_hub_id = static_cast<int>(towns.front());
    _recruit_page.reset_count();
  }
  _market_page.sync();
  const TownContext ctx = _context();
  QString faction = _town_faction(selected_hub_id);
  // The town's own faction comes first, then city_art_faction, then the faction in the context.
  // The result picks the backdrop, the chrome, the landmarks and the town's displayed name.
  if (faction.isEmpty()) faction = city_art_faction;
  if (faction.isEmpty()) faction = QString::fromStdString(ctx.faction_id);
  // The backdrop is loaded only when the faction changes, not on every refresh. The name is stored
  // before the load, so a backdrop that is missing is not tried again each time. The baked
  // pictures of the former town are dropped here too.
  if (faction != shown_panorama) {
    _bakes.drop_town();
    shown_panorama = faction;
    const QString path = backdrop_path(faction);
    panorama_source = path.isEmpty() ? QImage() : ArtTexture::load_image(path);
    panorama->set_picture(panorama_source);
    panorama->setVisible(!panorama_source.isNull());
  }
  city_canvas->setVisible(!panorama_source.isNull());
  _apply_faction_chrome(faction);
  const int n_towns = static_cast<int>(towns.size());
  // The position counts from 1, so the second of three towns shows as 2/3. It is displayed only
  // when there are at least two towns.
  int place = 0;
  for (int i = 0; i < n_towns; ++i) {
    if (towns[static_cast<size_t>(i)] == selected_hub_id) place = i + 1;
  }
  back->setText(QString::fromUtf8("‹ ") + tr_key("MODE_WORLD"));
  QString name = tr_key("FAC_" + faction);
  if (n_towns >= 2) name += QString(" · %1/%2").arg(place).arg(n_towns);
  city_name->setProperty("qdr_full_text", name);
  city_name->setText(name);
  city_name->setToolTip(name);
  const bool many = n_towns >= 2;
  for (QPushButton* b : {town_prev_button, city_switch_button, town_next_button}) b->setVisible(many);
  const Cell cell = world_sim->hub_view(selected_hub_id).pos();
  city_switch_button->setToolTip(many ? QString("%1 · %2,%3").arg(tr_key("UI_TOWN_SELECT")).arg(cell.c).arg(cell.r)
                                      : tr_key("UI_TOWN_SELECT"));
  fort_chip_lbl->setText(tr_fmt("UI_TOWN_FORT_FMT", {ctx.fort_lv}));
  fort_chip_panel->setToolTip(QString("%1 %2 / 3").arg(tr_key("BLD_FORT")).arg(ctx.fort_lv));
  DailyIncome income = world_sim->get_daily_income(0);
  for (const char* code : WorldTurnSim::ALL_RES_KEYS) {
    const int64_t held = ctx.held(code);
    // The slot lookup can give null for a code, and such a resource shows a daily income of 0.
    const int64_t* daily = income.slot(code);
    res_value_labels[code]->setText(_format_res_number(held));
    res_chips[code]->setToolTip(_format_res_tooltip(code, held, daily ? *daily : 0));
  }
  if (ctx.built_today) {
    build_status_lbl->setText(QString::fromUtf8("✓ ") + tr_key("UI_BUILT_TODAY"));
    set_color(build_status_lbl, QColor("#94A3B8"));
    build_status_panel->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.07, 0.1, 0.7),
                                                      CyberTheme::with_alpha(QColor("#94A3B8"), 0.3), 8, 1, 8, 2, 0));
  } else {
    // Only the text before the first bracket is kept, so "Can build (1 per day)" would show as
    // "Can build".
    build_status_lbl->setText(QString::fromUtf8("✦ ") + tr_key("UI_CAN_BUILD_TODAY").section('(', 0, 0).trimmed());
    set_color(build_status_lbl, QColor("#6EE7B7"));
    build_status_panel->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.02, 0.12, 0.08, 0.72),
                                                      CyberTheme::with_alpha(QColor("#34D399"), 0.55), 8, 1, 8, 2, 0));
  }
  drawer_footer_lbl->setText(QString("%1 Lv.%2/4   ·   %3 Lv.%4/3   ·   %5 T%6   ·   %7 Lv.%8/5")
                                 .arg(tr_key("BLD_HALL"))
                                 .arg(ctx.hall_lv)
                                 .arg(tr_key("BLD_FORT"))
                                 .arg(ctx.fort_lv)
                                 .arg(tr_key("BLD_DWELLING"))
                                 .arg(ctx.dwelling_lv)
                                 .arg(tr_key("BLD_ACADEMY"))
                                 .arg(ctx.academy_lv));
  // These pages must be refreshed before the dock buttons and landmarks below, which read what can
  // be built and how many units can be bought from them. Refreshed later, the markers would show
  // the previous state.
  _build_page.refresh(ctx);
  _market_page.refresh(ctx);
  _recruit_page.refresh(ctx);
  bool any_build = false;
  for (const auto& [kind, ok] : _build_page.available()) any_build = any_build || ok;
  QString build_txt = QString::fromUtf8("❖ ") + tr_key("UI_TOWN_BUILD");
  // The dot for something buildable wins over the tick, which appears only when nothing can be
  // built and today's building is done.
  if (any_build) {
    build_txt += QString::fromUtf8(" ●");
  } else if (ctx.built_today) {
    build_txt += QString::fromUtf8(" ✓");
  }
  set_full_text(dock_buttons[0], build_txt);
  dock_buttons[0]->setToolTip(QString("%1  [%2]").arg(tr_key("UI_TOWN_BUILD"), "B"));
  set_button_text_color(dock_buttons[0], QColor(any_build ? "#6EE7B7" : "#F8FAFC"));
  QString recruit_txt = QString::fromUtf8("◈ ") + tr_key("UI_RECRUIT");
  if (_recruit_page.buyable_count() > 0) recruit_txt += QString(" (%1)").arg(_recruit_page.buyable_count());
  set_full_text(dock_buttons[1], recruit_txt);
  dock_buttons[1]->setToolTip(QString("%1  [%2]").arg(tr_key("UI_RECRUIT"), "C"));
  set_button_text_color(dock_buttons[1], QColor(_recruit_page.buyable_count() > 0 ? "#FBBF24" : "#F8FAFC"));
  set_full_text(dock_buttons[2], QString::fromUtf8("⬡ ") + tr_key("UI_TOWN_GARRISON") +
                           QString(" (%1/7)").arg(ctx.garrison_stacks));
  dock_buttons[2]->setProperty("qdr_short_text",
                               QString::fromUtf8("⬡ ") + tr_key("UI_GARR_TAG") + QString(" (%1/7)").arg(ctx.garrison_stacks));
  dock_buttons[2]->setToolTip(QString("%1  [%2]").arg(tr_key("UI_TOWN_GARRISON"), "G"));
  set_full_text(dock_buttons[3], QString::fromUtf8("✦ ") + tr_key("UI_PROTOCOLS"));
  // Without a market the button turns into a hint to build one: a plus sign in its text, and a
  // tooltip that names the building.
  const bool market = _has_market();
  set_full_text(dock_buttons[4], (market ? QString::fromUtf8("⇄ ") : QString("+ ")) + tr_key("UI_MARKETPLACE"));
  dock_buttons[4]->setToolTip(market ? tr_key("UI_MARKETPLACE")
                                     : QString("%1 · %2").arg(tr_key("UI_TOWN_BUILD"), tr_key("BLD_AUDIT_NODE")));
  set_full_text(dock_buttons[5], tr_key("UI_END_DAY_BTN"));
  // The day can be ended only while the campaign is ongoing. Afterwards the button is disabled and
  // its tooltip says why.
  const bool ongoing = world_sim->campaign_result == "ONGOING";
  dock_buttons[5]->setEnabled(ongoing);
  dock_buttons[5]->setToolTip(ongoing ? QString() : tr_key("UI_WORLD_CAMPAIGN_END_BODY"));
  _garrison_page.refresh(ctx);
  _refresh_landmarks(ctx, faction);
  _update_drawer_header();
  if (page != OVERVIEW) {
    _layout_chrome();
    // The rebuilt cards and offers show only when the event loop gets to them; the drawer takes
    // their height once they do.
    _fit_drawer_after_layout();
  }
}

// Only these four kinds have a level to show. For the others the result is empty, and the
// landmark's label is then the bare title.
QString TownView::_landmark_level_tag(const QString& kind, const TownContext& ctx) {
  if (kind == "HALL") return QString("Lv.%1").arg(ctx.hall_lv);
  if (kind == "DWELLING") return QString("T%1").arg(ctx.dwelling_lv);
  if (kind == "ACADEMY") return QString("Lv.%1").arg(ctx.academy_lv);
  if (kind == "FORT") return QString("Lv.%1").arg(ctx.fort_lv);
  return {};
}

// Sets picture, label, badge and visibility for each landmark. It relies on the build and recruit
// pages having been refreshed for the same context, since the highlights come from them.
void TownView::_refresh_landmarks(const TownContext& ctx, const QString& faction) {
  const TownArt* art = town_art(faction);
  for (size_t k = 0; k < KIND_COUNT; ++k) city_badges[k]->setProperty("qdr_badge_on", art != nullptr);
  // A faction without town art shows no landmarks or badges. The panorama is still fitted, and the
  // effects are left alone.
  if (!art) {
    for (TownPanel* b : city_badges) b->hide();
    for (TownPicture* b : city_buttons) b->hide();
    _fit_panorama();
    return;
  }
  const QString stem = art->stem;
  // Cleared before the loop, because only the ACADEMY step sets it again.
  _has_annex = false;
  for (int i = 0; i < KIND_COUNT; ++i) {
    const size_t k = static_cast<size_t>(i);
    const QString kind = SCENE_KINDS[k];
    QString art_id;
    QString title = tr_key("BLD_" + kind).section(" (", 0, 0);
    if (kind == "UNIQUE") {
      if (ctx.unique_built) art_id = _faction_building_id(faction, "unique_building_id");
    } else if (kind == "AUDIT_NODE") {
      if (ctx.audit_node_built) {
        const QString vault = stem + "_market_vault";
        // The faction's own vault picture is used when there is one; otherwise the common picture
        // stands in, so a built node is never left without an art id.
        art_id = _bakes.landmark(vault, false).isNull() ? QString("common_audit_node") : vault;
      }
    } else if (kind == "GRAIL") {
      if (ctx.grail_built) art_id = _faction_building_id(faction, "grail_building_id");
      title = tr_key("UI_TOWN_GRAIL_LANDMARK");
    } else {
      // The name is made of stem, lower-case kind and tier: a stem of "abc" with HALL at tier 2
      // gives "abc_hall_t2".
      art_id = QString("%1_%2_t%3").arg(stem, kind.toLower()).arg(TownBuildPage::visual_tier(kind, ctx));
    }
    const QImage pic = art_id.isEmpty() ? QImage() : _bakes.landmark(art_id, false);
    TownPicture* btn = city_buttons[k];
    btn->set_picture(pic);
    btn->set_click_mask(!mobile_layout && !pic.isNull());
    btn->setToolTip(title);
    if (kind == "ACADEMY") {
      const QImage annex = art_id.isEmpty() ? QImage() : _bakes.landmark(art_id, true);
      _has_annex = !annex.isNull();
      academy_annex->set_picture(annex);
      academy_annex->set_click_mask(!mobile_layout && _has_annex);
      academy_annex->setToolTip(title);
    }
    const auto avail = _build_page.available().find(kind);
    // A kind the build page does not list counts as not buildable.
    const bool buildable = avail != _build_page.available().end() && avail->second;
    const bool recruits = kind == "DWELLING" && _recruit_page.buyable_count() > 0;
    const bool highlight = buildable || recruits;
    _landmark_available[k] = highlight;
    const QString tag = _landmark_level_tag(kind, ctx);
    QString label;
    // A landmark without a picture is labelled as something to add, "+ Title". GRAIL is the
    // exception and gets the plus only when it can be built. The others read like "Title · Lv.2",
    // or just the title when they have no level.
    if (pic.isNull() && (kind != "GRAIL" || buildable)) {
      label = "+ " + title;
    } else if (!tag.isEmpty()) {
      label = QString("%1 · %2").arg(title, tag);
    } else {
      label = title;
    }
    city_labels[k]->setText(label);
    QLabel* dot = city_badge_dots[k];
    dot->setVisible(highlight);
    set_color(dot, QColor(buildable ? "#34D399" : "#FBBF24"));
    // Building takes precedence over recruiting. A dwelling that can be upgraded and also has
    // units to buy is marked green, and the dot above follows the same order.
    _badge_border[k] = buildable ? "green" : recruits ? "recruit" : "";
    _retint_badge(i);
    city_badges[k]->setVisible(page == OVERVIEW);
    // A landmark without a picture hides its button, except GRAIL, whose button stays visible even
    // when empty.
    btn->setVisible(!pic.isNull() || kind == "GRAIL");
  }
  // The effects are synced once all landmarks are set, and they are told about low power mode.
  // Fitting the panorama comes last, as it does when there is no art.
  _effects.sync(selected_hub_id, faction, ctx.record, _palette.accent, low_power());
  _fit_panorama();
}

}  // namespace qdr
