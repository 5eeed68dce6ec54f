// The campaign HUD's refresh: every text, colour and chip row from the campaign state.
#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "data/data_loader.h"
#include "platform/curated_map_service.h"
#include "platform/text_format.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/fit_label.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_hud_island.h"
#include "ui/world/world_hud_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;
namespace ht = world_hud_text;

namespace {

// Writes the campaign state into the HUD's texts, colours and chip rows. refresh_ui reads player
// 0, rebuilds the resource, info and army rows from nothing, sets the pills and command buttons,
// and ends with the feedback card, a redraw and the check for world events. _set_status handles
// the line on the card and notes in _status_is_hint whether it is the standing hint or a message;
// refresh_ui rewrites the hint alone, so ordinary messages survive a refresh. During the collapse
// collapse_hint takes the hint's place, and _heat_fraction is kept for the layout pass.
void set_color(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::ButtonText, c);
  w->setPalette(pal);
}

// The code is used as given, so it has to come in upper case: "CAP" looks up RES_CAP.
QString res_name(const char* code) { return tr_key(QString("RES_") + code); }

}  // namespace

QString WorldMapView::_format_res_number(int64_t value) { return ht::format_res_number(value); }

// Makes one of two forms. A tappable chip is a flat button that toggles the rare popup; the other
// is a plain box with an icon and a label. code is the lower-case form that the icon's file name
// needs, while title is already translated. The tooltip carries the full detail in both forms.
void WorldMapView::_add_res_chip(QWidget* parent, const std::string& code, int64_t amount, const QString& title,
                                 bool show_name, int64_t daily, bool tappable) {
  const bool narrow = hud->density().narrow;
  const QString detail = ht::format_res_detail(title, amount, daily, ui::current_locale_code());
  const QString icon_path = AssetStore::id_path("assets/resources/%1.png", QString::fromStdString(code));
  // An empty path gives an empty picture, and the chip is then built without an icon.
  const Picture pic = icon_path.isEmpty() ? Picture{} : AssetStore::instance().image(icon_path);
  if (tappable) {
    auto* b = new QPushButton(_format_res_number(amount), parent);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(detail);
    // A one-digit amount still gets an area of 44 by 44 to press.
    b->setMinimumSize(44, 44);
    CyberTheme::style_button(b, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), 6, 4, 2);
    b->setFont(CyberTheme::ui_font(narrow ? 19 : 16, true));
    if (!pic.image.isNull()) {
      const int w = narrow ? 22 : 20;
      b->setIcon(QIcon(QPixmap::fromImage(pic.image)));
      b->setIconSize(QSize(w, w));
    }
    // The argument false picks the rare popup; the info popup has its own toggle.
    connect(b, &QPushButton::clicked, this, [this] { _toggle_popup(false); });
    parent->layout()->addWidget(b);
    return;
  }
  auto* chip = new WorldHudIsland(parent);
  StyleBox box = WorldHudIsland::island_box(7, 4);
  box.shadow_size = 0;
  chip->set_box(box);
  chip->setToolTip(detail);
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(chip->contentsMargins());
  row->setSpacing(5);
  if (!pic.image.isNull()) {
    auto* icon = new QLabel(chip);
    const int s = narrow ? 20 : 18;
    icon->setPixmap(QPixmap::fromImage(pic.image.scaled(s, s, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    row->addWidget(icon);
  }
  auto* label = new QLabel(show_name ? detail : _format_res_number(amount), chip);
  // A QLabel guesses the format by default, so a text that looks like markup would be rendered as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(CyberTheme::ui_font(narrow ? 17 : 15));
  set_color(label, QColor("#E2E8F0"));
  row->addWidget(label);
  // In Qt a child added to a parent that is already on screen stays hidden until it is shown.
  chip->show();
}

void WorldMapView::_add_info_chip(const QString& text, const QColor& color, const QColor& border) {
  auto* chip = new WorldHudIsland(hud->info_flow);
  StyleBox box;
  box.bg = QColor(8, 14, 28, 235);
  box.border = border;
  box.set_border_width_all(1);
  box.set_radius_all(6);
  box.set_margins(8, 4);
  chip->set_box(box);
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(chip->contentsMargins());
  auto* label = new QLabel(text, chip);
  label->setTextFormat(Qt::PlainText);
  label->setFont(CyberTheme::ui_font(hud->density().narrow ? 16 : 15));
  set_color(label, color);
  row->addWidget(label);
  chip->show();
}

// Tries three forms in order: a curated map's name with the size, the translated preset name, and
// the bare size. A curated map 40 by 30 reads as its name followed by (40×30). A curated id with
// no definition, or a definition with no name, falls through to the preset.
QString WorldMapView::_format_map_size_desc() const {
  const QString dims = QString::fromUtf8("%1×%2").arg(world_sim.map_width).arg(world_sim.map_height);
  if (!world_sim.curated_map_id.empty()) {
    const ojson def = CuratedMapService::get_map_by_id(world_sim.curated_map_id);
    if (def.is_object() && !def.empty()) {
      // The translated name_key is passed as the fallback for a definition without a usable name
      // of its own.
      const std::string fallback = tr_key(QString::fromStdString(read_str(def, "name_key", ""))).toStdString();
      const std::string name = CuratedMapService::resolve_text(def, "name_i18n", "name_key",
                                                               ui::current_locale_code().toStdString(), fallback);
      if (!name.empty()) return QString("%1 (%2)").arg(QString::fromStdString(name), dims);
    }
  }
  std::string preset = world_sim.map_size_preset;
  // std::toupper is undefined for negative values other than EOF, so the characters go in as
  // unsigned char.
  std::transform(preset.begin(), preset.end(), preset.begin(), [](unsigned char c) { return std::toupper(c); });
  const QString key = QString::fromStdString("MAP_SIZE_" + preset);
  const QString t = tr_key(key);
  // A text equal to its key counts as having no translation, and the size is shown in place of a
  // raw key.
  return t != key ? t : dims;
}

void WorldMapView::_refresh_info_popup(const PlayerView& p) {
  if (!hud || !hud->info_popup) return;
  // The chips are made anew on each refresh, so those of the last one have to go first or the row
  // would double.
  WorldHud::clear_children(hud->info_flow);
  const QString sep = ht::separator(ui::current_locale_code());
  const QColor border("#334155");
  _add_info_chip(tr_fmt("UI_DAY", {world_sim.game_day}), QColor("#FDE047"), border);
  const std::string ev = world_sim.week_event();
  if (!ev.empty()) {
    const QString key = QString::fromStdString("UI_WEEK_" + ev);
    _add_info_chip(tr_key(key) + QString::fromUtf8(" · ") + tr_key(key + "_EFFECT"), QColor("#7DD3FC"), border);
  }
  const QColor dc = ht::difficulty_color(world_sim.difficulty);
  // The border takes the difficulty's own colour, thinned to 0.58, where the other chips share one
  // grey.
  _add_info_chip(tr_key("UI_DIFFICULTY") + sep + ui::tr_difficulty(world_sim.difficulty), dc,
                 CyberTheme::with_alpha(dc, 0.58));
  _add_info_chip(tr_key("UI_SETUP_SIZE_LABEL") + sep + _format_map_size_desc(), QColor("#E2E8F0"), border);
  if (world_sim.game_mode == "BLACK_BOX")
    _add_info_chip(QString::fromUtf8("◈ ") + tr_key("CAMPAIGN_BLACK_BOX"), QColor("#C4B5FD"), border);
  else
    _add_info_chip(tr_key("CAMPAIGN_CONQUEST"), QColor("#7DD3FC"), border);
  // Rounded to a whole number: a heat of 42.6 is shown as 43%.
  _add_info_chip(tr_key("UI_HEAT") + sep + QString::number(std::lround(world_sim.singularity_heat)) + "%",
                 QColor("#E2E8F0"), border);
  _add_info_chip(format_text(QString::fromUtf8("◇ %d/3  ·  %s%s%d"),
                             {p.obelisk_clues(), tr_key("UI_RELICS"), sep, static_cast<int64_t>(p.relics().size())}),
                 QColor("#E2E8F0"), border);
}

void WorldMapView::_refresh_army(const PlayerView& p) {
  const bool narrow = hud->density().narrow;
  // Starts empty and is set on the button in any case, so a portrait from an earlier refresh goes
  // when no image is found.
  QIcon portrait;
  if (_loader) {
    if (const ojson* hero = _loader->heroes.find(p.hero_id())) {
      const QString rel = QString::fromStdString(read_str(*hero, "portrait", ""));
      if (!rel.isEmpty() && AssetStore::is_safe_relative_path(rel)) {
        const QImage img = ArtTexture::load_image(rel);
        if (!img.isNull()) portrait = QIcon(QPixmap::fromImage(img));
      }
    }
  }
  hud->hero_button->setIcon(portrait);
  const int iw = narrow ? 38 : 32;
  hud->hero_button->setIconSize(QSize(iw, iw));
  const ojson& army = p.hero_army();
  // A fallen hero hides the panel even if the army still has stacks in it.
  hud->army_panel->setVisible(world_sim.has_living_hero(0) && army.is_array() && !army.empty());
  hud->army_toggle->setToolTip(tr_key("UI_TOWN_HERO_ARMY"));
  WorldHud::clear_children(hud->army_slots);
  const std::vector<std::string> roster = UnitDetails::ids_from(army);
  int shown = 0;
  for (const ojson& stack : army) {
    // Shown slots are counted, not stacks read: a stack without an id is skipped and takes none of
    // the seven places.
    if (shown >= 7) break;
    // unit_id is read first, then id, so stacks written with either name are accepted.
    const std::string uid = read_str(stack, "unit_id", read_str(stack, "id", ""));
    if (uid.empty()) continue;
    ++shown;
    auto* slot = new QPushButton(hud->army_slots);
    slot->setFixedSize(50, 55);
    slot->setFocusPolicy(Qt::NoFocus);
    CyberTheme::style_button(slot, QColor(10, 20, 40, 220), QColor(71, 85, 105, 200), 6, 0, 0);
    // Without a record the raw id serves as the unit's name in the tooltip.
    const ojson* rec = _loader ? _loader->units.find(uid) : nullptr;
    const QString name = rec ? ui::tr_entity(QString::fromStdString(uid), QString::fromStdString(read_str(*rec, "name_zh", uid)))
                             : QString::fromStdString(uid);
    slot->setToolTip(name);
    // The strip at the slot's foot for the count. With 14 the art is 39 high and the count starts
    // at y 39; with 17 both figures are 36.
    const int keep = narrow ? 17 : 14;
    const QString art = AssetStore::id_path("assets/units/%1.png", QString::fromStdString(uid));
    const Picture pic = art.isEmpty() ? Picture{} : AssetStore::instance().image(art);
    if (!pic.image.isNull()) {
      auto* icon = new QLabel(slot);
      // The labels cover the button, so they let the mouse through; otherwise a click on the
      // picture would not reach the slot.
      icon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      icon->setGeometry(2, 2, 46, 55 - keep - 2);
      icon->setAlignment(Qt::AlignCenter);
      icon->setPixmap(QPixmap::fromImage(
          pic.image.scaled(icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    auto* count = new QLabel(QString::number(read_int(stack, "count", 0)), slot);
    count->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    count->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    count->setGeometry(0, 55 - keep - 2, 50, keep);
    count->setFont(CyberTheme::ui_font(narrow ? 17 : 15, true));
    set_color(count, QColor("#FCD34D"));
    // uid and roster are captured by value, because the click comes after this call's locals are
    // gone.
    connect(slot, &QPushButton::clicked, this, [this, uid, roster] { UnitDetails::show_unit(this, _loader, uid, roster); });
    hud->army_slots->layout()->addWidget(slot);
  }
}

void WorldMapView::refresh_ui() {
  // Before the HUD is built, or with no players, there is nothing to read or write, and player 0
  // is used without a further test below.
  if (!hud || !res_bar || world_sim.players.empty()) return;
  const bool narrow = hud->density().narrow;
  const bool ongoing = world_sim.campaign_result == "ONGOING";
  const QString locale = ui::current_locale_code();
  PlayerView p = world_sim.player_view(0);
  // A fallen hero.
  if (ongoing && !world_sim.has_living_hero(0)) {
    // Without a living hero a previewed route cannot be walked, so it is removed. The text set
    // next is not a hint, so the hint step further down leaves it standing.
    _canvas.clear_route_preview();
    _set_status(tr_key("UI_MAP_HERO_FALLEN"));
  }
  // Ferry or portal under the hero.
  const std::string link = world_sim.travel_link_type(0);
  travel_button->setText(tr_key(link == "PORTAL" ? "UI_PORTAL_GATE" : "UI_FERRY_DOCK"));
  // A negative column stands for no destination, and the button is hidden. Its text was still set,
  // as the ferry's for a link other than PORTAL.
  travel_button->setVisible(world_sim.travel_destination(0, link).c >= 0);
  // 4-6. Resources.
  const DailyIncome income = world_sim.get_daily_income(0);
  DailyIncome inc = income;
  // The order has to follow ALL_RES_KEYS: amount i is shown under key i. A key added there without
  // an amount here would make the loop read past the end of this array.
  const int64_t amounts[] = {p.cap(), p.pwr(), p.stl(), p.rare("SIL"), p.rare("DAT"), p.rare("RAR")};
  WorldHud::clear_children(res_bar);
  WorldHud::clear_children(hud->rare_flow);
  for (size_t i = 0; i < WorldTurnSim::ALL_RES_KEYS.size(); ++i) {
    const char* code = WorldTurnSim::ALL_RES_KEYS[i];
    // A null slot counts as no daily income for that resource.
    const int64_t* daily = inc.slot(code);
    // The icon files are named in lower case while the text keys are not, so both forms are used:
    // "cap" for the picture, "CAP" for the name.
    std::string lower(code);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Each resource is shown twice, as a button with the short number in the bar and as a full
    // line in the popup that the button opens.
    _add_res_chip(res_bar, lower, amounts[i], res_name(code), false, daily ? *daily : 0, true);
    _add_res_chip(hud->rare_flow, lower, amounts[i], res_name(code), true, daily ? *daily : 0, false);
  }
  // Tide, result and collapse.
  const TideStage stage = world_sim.tide_stage();
  const double penalty = world_sim.tide_income_penalty(0);
  // Each part begins with its own separator, so it can be appended as it is. In a stage with no
  // branch below the text stays empty.
  QString tide;
  if (stage == TideStage::OUTBREAK || stage == TideStage::ACTIVE) {
    // The penalty is a fraction: 0.1 is written as −10.0% here and as −10% in the narrow pill.
    tide = " | " + ui::tr_count_fmt(stage == TideStage::OUTBREAK ? "UI_TIDE_OUTBREAK" : "UI_TIDE_ACTIVE",
                                world_sim.tide_active_days_left, {world_sim.tide_active_days_left}) +
           format_text(QString::fromUtf8(" · %s −%.1f%%"), {res_name("CAP"), penalty * 100.0});
  } else if (stage == TideStage::CLEARED) {
    tide = " | " + tr_key("UI_TIDE_CLEARED");
  } else if (stage == TideStage::WARNING) {
    tide = " | " + ui::tr_count_fmt("UI_TIDE_WARN", world_sim.days_until_next_tide, {world_sim.days_until_next_tide});
  }
  // The first character is read to tell whether there is a text, so result_key has to return a
  // string, empty for none.
  const char* rkey = ht::result_key(world_sim.campaign_result);
  const QString result = *rkey ? " | " + tr_key(rkey) : QString();
  // Cleared before the test, so the banner does not stay on as the hint once the collapse is no
  // longer active.
  collapse_hint.clear();
  if (world_sim.collapse_active) {
    const int64_t phase = world_sim.collapse_phase();
    const ojson next = world_sim.next_collapse_info();
    const QString next_text = next.is_object() && !next.empty()
                                  ? tr_fmt("UI_COL_NEXT_FMT", {read_int(next, "effective_day", 0)})
                                  : QString();
    // The count of days outside the zone, with its limit, appears from the first such day on; at 0
    // the banner leaves it out.
    const QString out = p.outside_zone_days() > 0
                            ? tr_fmt("UI_COL_OUT_FMT", {p.outside_zone_days(), WorldTurnSim::OUTSIDE_ELIM_LIMIT_DAYS})
                            : QString();
    const QString banner = tr_fmt("UI_COL_BANNER_FMT", {phase, tr_key(ht::collapse_phase_key(phase)), next_text, out});
    tide += " | " + banner;
    // The banner joins the tooltip text in any case, but it replaces the hint just while the
    // campaign is going on.
    if (ongoing) collapse_hint = banner;
  }
  // A finished campaign's line.
  if (world_sim.campaign_result == "VICTORY_LAST_STANDING") status_label->setText(tr_key("UI_SANCTUM_WIN"));
  // Written straight to the label. The hint step below needs a campaign that is still going on, so
  // it does not write over this line.
  if (world_sim.campaign_result == "DRAW") status_label->setText(tr_key("UI_SANCTUM_DRAW"));
  // Summary tooltip.
  const QString diff_name = ui::tr_difficulty(world_sim.difficulty);
  const QString summary = format_text(
      QString::fromUtf8("%s | %s: %s | %s: %.1f%% | Lv.%d | %s: %d | ◇ %d/3 | %s: %d%s%s"),
      {tr_fmt("UI_DAY", {world_sim.game_day}), tr_key("UI_DIFFICULTY"), diff_name, tr_key("UI_HEAT"),
       world_sim.singularity_heat, p.hero_level(), tr_key("UI_ENACT_LAW"), p.law_points(), p.obelisk_clues(),
       tr_key("UI_RELICS"), static_cast<int64_t>(p.relics().size()), tide, result});
  // The three labels share one summary, so the difficulty can still be read when a narrow window
  // hides its pill.
  for (QLabel* l : {hud->heat_label, hud->diff_label, hud->day_label}) l->setToolTip(summary);
  // Pills.
  const QColor dc = ht::difficulty_color(world_sim.difficulty);
  hud->diff_label->setText(diff_name);
  set_color(hud->diff_label, dc);
  StyleBox dbox;
  // Keeps the hue and saturation of the difficulty's colour and drops the brightness to 0.14,
  // which gives a dark ground for the bright text.
  dbox.bg = QColor::fromHsvF(dc.hsvHueF(), dc.hsvSaturationF(), 0.14, 0.92);
  dbox.border = CyberTheme::with_alpha(dc, 0.55);
  dbox.set_border_width_all(1);
  dbox.set_radius_all(8);
  dbox.set_margins(9, 4);
  hud->diff_panel->set_box(dbox);
  hud->diff_panel->setVisible(!narrow);
  const int64_t wday = world_sim.week_day();
  hud->day_label->setText(tr_fmt("UI_WEEK_DATE", {world_sim.current_week(), wday}));
  // Today's mark is lit as well: on week day 3 the marks 0, 1 and 2 are filled.
  for (int i = 0; i < 7; ++i)
    hud->week_segments[i]->set_fill(QColor(i < wday ? "#FCD34D" : "#475569"), 1);
  double fraction = 0.0;
  // A fallen hero keeps these starting values, an empty bar in red.
  QColor mpc("#F87171");
  if (p.hero_alive()) {
    const double mp = world_sim.hero_mp(0);
    // A limit of 0 is raised to 1 so that nothing is divided by zero. 6 points of 24 give 0.25,
    // and points above the limit still give 1.
    fraction = std::clamp(mp / std::max<int64_t>(1, world_sim.hero_mp_limit(0)), 0.0, 1.0);
    mpc = ht::mp_color(fraction, mp);
  }
  hud->set_mp_fill(fraction, mpc);
  const QColor tone = ht::tide_tone(stage);
  // In a narrow window an outbreak or active tide gets a shorter text, which also leaves the
  // collapse banner out of the pill. The tooltip keeps the long form, because summary was built
  // from tide itself.
  QString heat_tide = tide;
  if (narrow && (stage == TideStage::OUTBREAK || stage == TideStage::ACTIVE))
    heat_tide = format_text(QString::fromUtf8(" %s%d · %s −%.0f%%"),
                            {stage == TideStage::OUTBREAK ? "!" : "◈", world_sim.tide_active_days_left,
                             res_name("CAP"), penalty * 100.0});
  const QString heat_head = format_text(QString::fromUtf8("%s %.0f%%"),
                                        {tr_key(narrow ? "UI_HEAT_SHORT" : "UI_HEAT"), world_sim.singularity_heat});
  // The length of the head goes along to mark where the heat figure ends and the tide and result
  // begin.
  hud->set_heat_text(format_text(QString::fromUtf8("%s%s%s"), {heat_head, heat_tide, result}),
                     static_cast<int>(heat_head.size()));
  set_color(hud->heat_label, tone);
  // Stored as 0 to 1, so a heat of 35 becomes 0.35. _fit_map_hud turns it into the bar's width, as
  // the pill's size is settled there.
  _heat_fraction = std::clamp(world_sim.singularity_heat / 100.0, 0.0, 1.0);
  hud->heat_fill->set_fill(tone, 1);
  // Info popup.
  _refresh_info_popup(p);
  // Commands.
  const bool town_can_build = !world_sim.get_unbuilt_towns(0).empty();
  bool law_ready = false;
  if (_loader) {
    // A law counts as ready when it belongs to the player's faction, is not enacted yet and costs
    // no more than the points held. With 5 points a law for 5 is ready, while one without a cost
    // counts as 10 and is not.
    for (const ojson& law : _loader->laws.records()) {
      if (read_str(law, "faction_id", "") != p.faction_id()) continue;
      const std::string id = read_str(law, "id", "");
      bool enacted = false;
      for (const ojson& e : p.enacted_laws())
        if (e.is_string() && e.get<std::string>() == id) enacted = true;
      if (!enacted && read_int(law, "cost_pts", 10) <= p.law_points()) law_ready = true;
    }
  }
  hud->end_day_button->setText(ht::end_day_label(tr_key("UI_END_DAY")));
  const size_t towns = p.town_ids().size();
  QString town_text = QString::fromUtf8("❖ ") + tr_key("UI_WORLD_TOWN_BTN");
  // The number appears from the second town on; a single town leaves the plain label.
  if (towns > 1) town_text += QString(" %1").arg(towns);
  if (town_can_build) town_text += QString::fromUtf8(" ●");
  hud->town_button->setText(town_text);
  set_color(hud->town_button, QColor(town_can_build ? "#6EE7B7" : "#F8FAFC"));
  hud->town_button->setToolTip(tr_key("UI_WORLD_TOWN_TIP") + (town_can_build ? tr_key("UI_WORLD_TOWN_READY") : ""));
  hud->skills_button->setText(QString::fromUtf8("✦ ") + tr_key("UI_PROTOCOLS"));
  hud->skills_button->setToolTip(tr_key("UI_WORLD_SK_TIP"));
  hud->hero_button->setText(tr_fmt("UI_HERO_LEVEL_SHORT_FMT", {p.hero_level()}));
  _refresh_army(p);
  hud->hero_button->setToolTip(
      tr_key("UI_WORLD_HERO_TIP") +
      format_text("\n%s %s/%d", {tr_key("UI_MP_LABEL"), WorldTurnSim::format_mp(world_sim.hero_mp(0)),
                                 world_sim.hero_mp_limit(0)}));
  hud->law_toggle->setText(tr_fmt("UI_WORLD_LAWS_FMT", {p.law_points()}) + (law_ready ? QString::fromUtf8(" ●") : ""));
  set_color(hud->law_toggle, QColor(law_ready ? "#FDE047" : "#F8FAFC"));
  hud->law_toggle->setToolTip(tr_key("UI_WORLD_LAWS_TIP"));
  hud->revive_button->setText(tr_fmt("UI_REVIVE_HERO", {WorldTurnSim::HERO_REVIVE_COST}));
  // The icon is loaded once and kept. While the picture cannot be had the icon stays null, so the
  // next refresh tries again.
  if (hud->revive_button->icon().isNull()) {
    // The price is in CAP: its icon follows the text.
    const Picture cap = AssetStore::instance().image(QStringLiteral("assets/resources/cap.png"));
    if (!cap.image.isNull()) {
      // The picture is shrunk but not enlarged: one 64 wide is shown at 18, one 12 wide stays at
      // 12.
      const int w = std::min(18, cap.image.width());
      hud->revive_button->setIcon(QIcon(QPixmap::fromImage(cap.image)));
      hud->revive_button->setIconSize(QSize(w, w));
      hud->revive_button->setLayoutDirection(Qt::RightToLeft);
    }
  }
  // Shown to a player who is still in the game with a fallen hero and at least one town. Whether
  // the revival is possible right now decides just the enabled state, so the button stays in view
  // and its tooltip gives the reason.
  hud->revive_button->setVisible(p.alive() && !world_sim.has_living_hero(0) && !p.town_ids().empty());
  const bool can_revive = world_sim.can_revive_hero(0);
  hud->revive_button->setEnabled(can_revive);
  hud->revive_button->setToolTip(can_revive ? QString() : _revive_block_text());
  hud->airdrop_button->setText(QString::fromUtf8("✦ ") +
                               tr_key(hud->density().tight ? "UI_WORLD_DROP_SHORT" : "UI_WORLD_DROP_FULL"));
  // The same test as in _set_advancing: a refresh in the middle of an advance must not enable the
  // button again.
  hud->end_day_button->setEnabled(!_advancing_day && ongoing);
  // The hint, or the collapse banner in its place.
  if (_status_is_hint && ongoing) {
    hud->route_cost->hide();
    hud->threat_pill->hide();
    const QString text = collapse_hint.isEmpty() ? _default_world_hint() : collapse_hint;
    status_label->setText(text);
    status_label->setToolTip(text);
  }
  _refresh_confirm_buttons();
  _update_feedback_visibility();
  _canvas.redraw();
  // Comes last, so that a dialog or status line it brings up appears over a HUD that already shows
  // the new state.
  _check_world_events();
}

void WorldMapView::_set_status(const QString& text) {
  if (!status_label) return;
  _close_inspect_card();
  // The hint is known by its text. Both wordings are tested, so the touch hint still counts after
  // the window has been widened.
  _status_is_hint = text == tr_key("UI_WORLD_HINT") || text == tr_key("UI_WORLD_HINT_TOUCH");
  // The wording passed in does not matter for a hint: the collapse banner or the hint that fits
  // the present width is shown.
  const QString shown = _status_is_hint ? (collapse_hint.isEmpty() ? _default_world_hint() : collapse_hint) : text;
  const auto card = _canvas.route_card(shown);
  // The tier indexes THREAT_COLORS and names a text key, so a value outside 0 to 4 counts as no
  // threat and hides the pill.
  const bool threat = card && card->threat && *card->threat >= 0 && *card->threat <= 4;
  // A card's title replaces the longer text on the line, and the tooltip below keeps the whole of
  // it.
  QString line = card && card->title ? *card->title : shown;
  if (hud) {
    if (threat) {
      const int tier = *card->threat;
      const QColor c(WorldMapCanvas::THREAT_COLORS[static_cast<size_t>(tier)]);
      hud->threat_label->setText(tr_key(QString("UI_THREAT_%1").arg(tier)));
      set_color(hud->threat_label, c.lighter(135));
      StyleBox box = WorldHudIsland::island_box(8, 3);
      box.shadow_size = 0;
      // A quarter of the tier's colour makes the ground: a red of 0.8 becomes 0.2, dark enough for
      // the lightened text.
      box.bg = QColor::fromRgbF(c.redF() * 0.25, c.greenF() * 0.25, c.blueF() * 0.25, 0.95);
      box.border = CyberTheme::with_alpha(c, 0.65);
      hud->threat_pill->set_box(box);
      hud->threat_pill->show();
    } else {
      hud->threat_pill->hide();
    }
    const bool cost = card && card->cost_label && !card->cost_label->isEmpty();
    hud->route_cost->setText(cost ? *card->cost_label : QString());
    hud->route_cost->setVisible(cost);
  }
  // Beside the pill the line stays on one row, fitted to the width the card gives it (a smaller
  // size first, cut last); otherwise it wraps by words.
  if (auto* fit = qobject_cast<ui::FitLabel*>(status_label)) fit->set_one_line(threat, hud && hud->density().narrow ? 14 : 13);
  status_label->setWordWrap(!threat);
  status_label->setText(line);
  status_label->setToolTip(shown);
  // The card's visibility depends on whether the confirm buttons are shown, so they are brought up
  // to date first. The other way round the card would follow their previous state.
  _refresh_confirm_buttons();
  _update_feedback_visibility();
}

}  // namespace qdr
