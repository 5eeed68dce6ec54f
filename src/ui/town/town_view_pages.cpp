// TownView: faction chrome, music, opening and switching towns, the status line, pages and input.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHash>

#include <cmath>

#include "platform/thermal_guard.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/input_router.h"
#include "ui/kit/ui_text.h"
#include "ui/kit/music.h"
#include "ui/town/town_panel.h"
#include "ui/town/town_picture.h"
#include "ui/town/town_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// Without a ThermalGuard instance the answer is false, so effects run at full rate.
bool low_power() {
  ThermalGuard* g = ThermalGuard::instance();
  return g && g->low_power_mode();
}

// A card's wrapped text measured once per text, font and width: every refresh rebuilds the cards
// with the texts they had, and a rich-text measure is a whole document layout.
int card_text_height(const QLabel* label, int width) {
  static QHash<QString, int> memo;
  const QMargins m = label->contentsMargins();
  // The key takes in the label's class, font, margins, indent, wrapping and format as well as text
  // and width, since each can change the measured height. A new property that affects layout has
  // to join it, or labels would share a wrong height. The joining control character keeps
  // neighbouring fields apart.
  const QString key = QStringList{QString::fromLatin1(label->metaObject()->className()), label->font().key(),
                                  QString::number(width), QString::number(label->margin()),
                                  QString::number(label->indent()),
                                  QString("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom()),
                                  QString::number(label->wordWrap()), QString::number(int(label->textFormat())),
                                  label->text()}
                          .join(QChar(0x1F));
  if (auto it = memo.constFind(key); it != memo.constEnd()) return *it;
  // The memo lives as long as the program, so it is emptied once it holds more than 4096 entries;
  // the cost is measuring the current texts again.
  if (memo.size() > 4096) memo.clear();
  const int h = label->heightForWidth(width);
  memo.insert(key, h);
  return h;
}

void set_text_color(QLabel* l, const QColor& c) {
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, c);
  l->setPalette(pal);
}

}  // namespace

// ---------------------------------------------------------------- faction chrome

void TownView::_apply_faction_chrome(const QString& faction_id) {
  // A repeat call for the same faction does nothing, which keeps refreshes from restyling every
  // panel. An empty id is never skipped, so it applies its palette on each call.
  if (!faction_id.isEmpty() && faction_id == _theme_faction) return;
  _theme_faction = faction_id;
  // The palette is stored before any styling because _retint_badge, called at the end, reads the
  // member and not the local reference.
  _palette = _get_theme_palette(faction_id);
  const ThemePalette& t = _palette;
  auto border = [&t](double a) { return CyberTheme::with_alpha(t.accent, a); };
  auto box = [](const QColor& bg, const QColor& b, int radius, int shadow) {
    return CyberTheme::glass_box(bg, b, radius, 1, 10, 6, shadow);
  };
  auto style = [](QPushButton* b, const QColor& bg, const QColor& br, const QColor& pressed, int radius = 8) {
    CyberTheme::style_button(b, bg, br, pressed, radius, 10, 6);
  };
  top_left_panel->set_box(box(t.hud, border(0.45), 12, 8));
  top_right_panel->set_box(box(t.hud, border(0.45), 12, 8));
  // The stripe and the drawer's bar share one plain box filled with the accent, without the border
  // and shadow the glass panels get.
  StyleBox solid;
  solid.bg = t.accent;
  static_cast<TownPanel*>(faction_stripe)->set_box(solid);
  static_cast<TownPanel*>(drawer_accent_bar)->set_box(solid);
  for (QPushButton* b : {town_prev_button, city_switch_button, town_next_button, back})
    style(b, t.btn_bg, border(0.55), t.btn_active);
  fort_chip_panel->set_box(box(CyberTheme::with_alpha(t.btn_bg, 0.72), border(0.32), 8, 0));
  for (auto& [code, chip] : res_chips) chip->set_box(box(CyberTheme::rgba(0.02, 0.04, 0.08, 0.62), border(0.25), 8, 0));
  dock_panel->set_box(box(t.hud, border(0.46), 14, 8));
  drawer_panel->set_box(box(t.panel, border(0.58), 14, 10));
  drawer_footer_panel->set_box(box(CyberTheme::rgba(0.02, 0.04, 0.08, 0.58), border(0.24), 8, 0));
  _recruit_page.inspector()->set_box(box(CyberTheme::rgba(0.03, 0.07, 0.14, 0.9), border(0.52), 10, 0));
  style(drawer_close_btn, CyberTheme::rgba(0.14, 0.18, 0.26, 0.88), border(0.45), t.btn_active);
  // Narrow side margins: six labels share the dock's width.
  for (size_t i = 0; i + 1 < dock_buttons.size(); ++i)
    CyberTheme::style_button(dock_buttons[i], t.btn_bg, border(0.38), t.btn_active, 8, 3, 6);
  _market_page.empty_card()->set_box(box(CyberTheme::rgba(0.03, 0.06, 0.12, 0.9), border(0.4), 10, 0));
  for (int i = 0; i < KIND_COUNT; ++i) {
    _retint_badge(i);
    set_text_color(city_badge_dots[static_cast<size_t>(i)], t.accent_soft);
  }
}

// Rebuilds one badge's box from three inputs: the palette, the badge's border kind and its hover
// flag. Whoever changes one of them has to call this again for the change to show.
void TownView::_retint_badge(int index) {
  const ThemePalette& t = _palette;
  const QString& kind = _badge_border[static_cast<size_t>(index)];
  // Green is a fixed colour whatever the faction; the other kinds use the accent, and "recruit"
  // only makes it less transparent, 0.72 against 0.55.
  QColor br = kind == "green"     ? QColor("#34D399")
              : kind == "recruit" ? CyberTheme::with_alpha(t.accent, 0.72)
                                  : CyberTheme::with_alpha(t.accent, 0.55);
  QColor bg = t.badge_bg;
  if (_badge_hover[static_cast<size_t>(index)]) {
    // Hover brightens blue the most, and each channel is capped at 1.0: a blue of 0.9 would give
    // 1.152 and becomes 1.0. Alpha stays as it was.
    bg = QColor::fromRgbF(std::min(1.0f, bg.redF() * 1.15f), std::min(1.0f, bg.greenF() * 1.2f),
                          std::min(1.0f, bg.blueF() * 1.28f), bg.alphaF());
    br = br.lighter(125);
  }
  city_badges[static_cast<size_t>(index)]->set_box(CyberTheme::glass_box(bg, br, 9, 1, 8, 2, 6));
}

void TownView::_set_badge_hover(int index, bool on) {
  _badge_hover[static_cast<size_t>(index)] = on;
  _retint_badge(index);
}

// ---------------------------------------------------------------- music and towns

QString TownView::town_music(const QString& f) {
  if (f == "FRONTIER_SCALE") return "bgm_town_frontier";
  if (f == "SOVEREIGN_INFRA" || f == "PACIFIC_INFRA") return "bgm_town_infra";
  if (f == "EMBODIED_WORLD" || f == "EMBODIED_PHYSICAL") return "bgm_town_embodied";
  if (f == "SAFETY_GOVERNANCE") return "bgm_town_safety";
  return "bgm_town";
}

void TownView::_play_town_music() {
  // The track follows the panorama on display, so nothing starts until one is shown. After
  // close_town has cleared the name, this leaves the music alone.
  if (shown_panorama.isEmpty()) return;
  ui::play_bgm(this, town_music(shown_panorama));
}

// Asks the hub itself first and falls back to the map object that carries the same hub id. The
// result is empty for a negative id, without a world, or when neither source names a faction.
QString TownView::_town_faction(int hub_id) const {
  if (!world_sim || hub_id < 0) return {};
  HubView hub = world_sim->hub_view(hub_id);
  if (hub.exists() && !hub.faction_id().empty()) return QString::fromStdString(hub.faction_id());
  for (const MapObjects::Entry& e : world_sim->map_objects) {
    if (e.obj.hub_id && *e.obj.hub_id == hub_id) return QString::fromStdString(e.obj.faction_id.value_or(""));
  }
  return {};
}

// The page is reset before the refresh, so the town is refreshed as an overview, and the music
// comes last because it depends on the panorama shown by then.
void TownView::open_town() {
  _set_status(QString());
  _select_page(OVERVIEW);
  refresh_town();
  _play_town_music();
}

void TownView::select_town(int hub_id, const QString& faction_id) {
  // The recruit count belongs to one town; choosing the same town again keeps it.
  if (hub_id != selected_hub_id) _recruit_page.reset_count();
  selected_hub_id = hub_id;
  city_art_faction = faction_id.isEmpty() ? _town_faction(hub_id) : faction_id;
  // Outside the tree only the selection is stored. The refresh and the music then wait for
  // open_town.
  if (_in_tree()) {
    refresh_town();
    _play_town_music();
  }
}

// Releases the town's images and baked pictures while the view itself lives on. With
// panorama_source null, _select_page keeps the city canvas hidden until a new panorama is set.
void TownView::close_town() {
  academy_annex->set_picture(QImage());
  panorama->set_picture(QImage());
  panorama_source = QImage();
  shown_panorama.clear();
  _effects.reset();
  _bakes.drop_town();
  for (TownPicture* b : city_buttons) b->set_picture(QImage());
  if (city_switch_panel) city_switch_panel->deleteLater();
}

// On the overview the result opens as a dialog with just a close button. With a drawer page open
// it goes to the status line, so the page is not covered.
void TownView::show_skill_result(const QString& message, bool ok) {
  if (page != OVERVIEW) {
    _set_status(message, !ok);
    return;
  }
  ConfirmOptions o;
  o.title = tr_key("UI_PROTOCOLS");
  o.body = message;
  o.accent = QColor(ok ? "#38BDF8" : "#EF4444");
  o.show_confirm = false;
  o.cancel_text = tr_key("UI_CLOSE");
  CyberTheme::show_confirm(this, o);
}

// Builds a popup with one button per town of player 0, in the same order _cycle_town steps
// through. It opens only for two or more towns, and an earlier popup is scheduled for deletion
// first.
void TownView::_show_town_picker() {
  if (!world_sim || world_sim->players.empty()) return;
  const std::vector<int64_t> towns = world_sim->get_ordered_town_ids(0);
  if (towns.size() < 2) return;
  if (city_switch_panel) city_switch_panel->deleteLater();
  // The popup is a child of the top-level window, so its size limits and position are all in that
  // window's coordinates.
  QWidget* host = window();
  const int row_h = mobile_layout ? 64 : 52;
  const int vw = host->width();
  const int vh = host->height();
  // The width keeps 12 pixels free on each side where it can but does not go below 260: on desktop
  // a window 1200 wide gives 380, one 300 wide gives 276.
  const int w = std::min(mobile_layout ? 440 : 380, std::max(260, vw - 24));
  auto* popup = new TownPanel(host);
  popup->setObjectName("TownSwitchPopup");
  city_switch_panel = popup;
  popup->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.03, 0.06, 0.12, 0.96), QColor("#38BDF8"), 12, 1, 10, 8, 10));
  auto* col = new QVBoxLayout(popup);
  col->setContentsMargins(10, 8, 10, 10);
  col->setSpacing(6);
  auto* title = new QLabel(tr_key("UI_TOWN_SELECT"), popup);
  title->setTextFormat(Qt::PlainText);
  set_text_color(title, QColor("#F8FAFC"));
  col->addWidget(title);
  auto* area = new QScrollArea(popup);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->viewport()->setAutoFillBackground(false);
  CyberTheme::enable_touch_scroll(area, mobile_layout ? 16 : 10);
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  int shown_rows = 0;
  for (int64_t hub : towns) {
    HubView h = world_sim->hub_view(hub);
    // Ids without an existing hub get no row, which is why the height below counts shown_rows and
    // not the size of the list.
    if (!h.exists()) continue;
    const bool can_build = world_sim->town_can_build_today(0, hub);
    const QString fac = _town_faction(static_cast<int>(hub));
    const QString name = fac.isEmpty() ? tr_key("UI_MAP_VIEW_CITY") : tr_key("FAC_" + fac);
    // Only the part of the translated text before its first parenthesis is used, to keep the row
    // short.
    const QString state =
        can_build ? tr_key("UI_CAN_BUILD_TODAY").section('(', 0, 0).trimmed() : tr_key("UI_BUILT_TODAY");
    const Cell cell = h.pos();
    // The five strings are filled in by one call; the two chained calls then take the lowest
    // places left, %6 for the column and %7 for the row.
    const QString text = QString("%1%2%3 · %4 · %5 · %6,%7")
                             .arg(hub == selected_hub_id ? QString::fromUtf8("✓ ") : QString(),
                                  can_build ? QString::fromUtf8("● ") : QString(), name, state,
                                  ui::tr_count_fmt("UI_TOWN_AVAILABLE_RECRUITS", world_sim->get_town_recruit_count(0, hub),
                                               {world_sim->get_town_recruit_count(0, hub)}))
                             .arg(cell.c)
                             .arg(cell.r);
    auto* b = new QPushButton(text, list);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedHeight(row_h - 8);
    CyberTheme::style_button(b,
                             hub == selected_hub_id ? CyberTheme::rgba(0.08, 0.2, 0.34, 0.96)
                                                    : CyberTheme::rgba(0.05, 0.1, 0.19, 0.92),
                             QColor(can_build ? "#6EE7B7" : "#38BDF8"), CyberTheme::rgba(0.08, 0.32, 0.52, 0.96), 8,
                             10, 4);
    if (const ButtonSkin* s = CyberTheme::button_skin(b)) {
      ButtonSkin skin = *s;
      skin.wrap = true;
      CyberTheme::set_button_skin(b, skin);
    }
    const int id = static_cast<int>(hub);
    // The popup is hidden at once but deleted later, because the clicked button is its child and
    // is still delivering this signal. The lambda captures the id by value, as the loop variable
    // is gone by then.
    connect(b, &QPushButton::clicked, this, [this, id] {
      if (city_switch_panel) city_switch_panel->hide();
      _on_town_selected(id);
      if (city_switch_panel) city_switch_panel->deleteLater();
    });
    rows->addWidget(b);
    ++shown_rows;
  }
  area->setWidget(list);
  // A button of row_h - 8 plus the spacing of 8 makes one row_h per town. On mobile, five towns
  // need 320 pixels; in a window 360 high the area gets 240 and scrolls, and the popup gets 336.
  const int area_h = std::min(std::max(80, vh - 120), shown_rows * row_h);
  area->setFixedHeight(area_h);
  col->addWidget(area);
  const int h = std::min(vh - 24, 62 + shown_rows * row_h);
  popup->setFixedSize(w, std::max(1, h));
  const QPoint anchor = city_switch_button->mapTo(host, QPoint(0, city_switch_button->height() + 4));
  // The far edge first, then the near one, so the near edge wins on a tiny window.
  int x = std::max(12, std::min(anchor.x(), vw - w - 12));
  int y = std::max(12, std::min(anchor.y(), vh - h - 12));
  popup->move(x, y);
  popup->show();
  popup->raise();
}

void TownView::_on_town_selected(int hub_id) {
  if (!world_sim || world_sim->players.empty()) return;
  const std::vector<int64_t> own = world_sim->player_view(0).town_ids();
  // Ownership is checked at the moment of the click, since a list built earlier may name a town
  // the player no longer holds.
  if (std::find(own.begin(), own.end(), hub_id) == own.end()) return;
  CyberTheme::play_sfx(this, "ui_click");
  select_town(hub_id, _town_faction(hub_id));
}

void TownView::_cycle_town(int direction) {
  if (!world_sim || world_sim->players.empty()) return;
  const std::vector<int64_t> towns = world_sim->get_ordered_town_ids(0);
  const int n = static_cast<int>(towns.size());
  if (n < 2) return;
  // If the selected town is not in the list, stepping starts from the first entry.
  int at = 0;
  for (int i = 0; i < n; ++i) {
    if (towns[static_cast<size_t>(i)] == selected_hub_id) at = i;
  }
  // The second addition and modulo keep the index in range for negative steps, as C++ lets the
  // remainder be negative: at 0 with direction -1 and three towns, -1 becomes 2.
  const int next = ((at + direction) % n + n) % n;
  _on_town_selected(static_cast<int>(towns[static_cast<size_t>(next)]));
}

// ---------------------------------------------------------------- status and pages

void TownView::_set_status(const QString& message, bool error) {
  status_lbl->setText(message);
  status_panel->setVisible(!message.isEmpty());
  if (error) {
    set_text_color(status_lbl, QColor("#FCA5A5"));
    status_panel->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.2, 0.04, 0.05, 0.9), QColor("#EF4444"), 8, 1, 10, 6, 0));
  } else {
    set_text_color(status_lbl, QColor("#A7F3D0"));
    status_panel->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.03, 0.16, 0.1, 0.9), QColor("#34D399"), 8, 1, 10, 6, 0));
  }
}

void TownView::_toggle_or_open_page(Page p) {
  CyberTheme::play_sfx(this, "ui_click");
  // Choosing the open page again closes it, but not while it is focused on a single building; then
  // the page is selected anew.
  if (p == page && _building_focus.isEmpty()) {
    _select_page(OVERVIEW);
    return;
  }
  _select_page(p);
}

// The one place that switches pages. The focus and page members are set first, because the header,
// the pages and the layout called below read them. It then sets visibility, header, contents,
// scroll position and layout in that order, and starts or ends the drawer's fade last.
void TownView::_select_page(Page p, const QString& building_focus) {
  _building_focus = building_focus;
  _set_status(QString());
  const Page previous = page;
  page = p;
  const bool drawer = p != OVERVIEW;
  // _frame does not advance the effects while a drawer is open, so a running build effect is ended
  // here and not left frozen.
  if (drawer) _effects.cancel_build();
  city_canvas->setVisible(!panorama_source.isNull());
  // The badges give way to the drawer; back on the overview only those whose qdr_badge_on property
  // is set return.
  for (TownPanel* b : city_badges) b->setVisible(!drawer && b->property("qdr_badge_on").toBool());
  drawer_scrim->setVisible(drawer);
  drawer_panel->setVisible(drawer);
  // Closing the drawer also drops a drag in progress, or the next touch would be matched against
  // an old finger id.
  if (!drawer) {
    _scroll_finger = -1;
    _touch_scrolling = false;
  }
  _build_page.host()->setVisible(p == BUILD);
  _market_page.sync();
  _build_page.apply_focus();
  _recruit_page.host()->setVisible(p == RECRUIT);
  _recruit_page.show_inspector(p == RECRUIT);
  _garrison_page.host()->setVisible(p == GARRISON);
  const Page dock_pages[3] = {BUILD, RECRUIT, GARRISON};
  for (int i = 0; i < 3; ++i) {
    // setChecked emits toggled when the state changes; blocking the signals keeps this update from
    // acting like a press on the dock.
    QSignalBlocker block(dock_buttons[static_cast<size_t>(i)]);
    dock_buttons[static_cast<size_t>(i)]->setChecked(p == dock_pages[i]);
  }
  _update_drawer_header();
  if (p == BUILD && !building_focus.isEmpty()) refresh_town();
  scroll->verticalScrollBar()->setValue(0);
  _layout_chrome();
  _fit_drawer_after_layout();
  if (p == BUILD && !building_focus.isEmpty()) {
    // Scrolling to the building is deferred because the cards have no final positions until the
    // layouts have run. The focus is captured by value to outlast this call.
    FrameDriver::defer(this, [this, building_focus] { _build_page.scroll_to_focus(building_focus); });
  }
  // The fade starts only when coming from the overview; moving from one drawer page to another
  // keeps the present opacity. A tween of 0 or more is running, and -1 means idle.
  if (drawer && previous == OVERVIEW) {
    _drawer_tween = 0.0;
    _set_drawer_opacity(0.0);
  } else if (!drawer) {
    _drawer_tween = -1.0;
    _set_drawer_opacity(1.0);
  }
}

void TownView::_set_drawer_opacity(double a) {
  auto* fx = qobject_cast<QGraphicsOpacityEffect*>(drawer_panel->graphicsEffect());
  if (a >= 1.0) {
    // Fully opaque, the effect goes so the drawer paints directly.
    if (fx) fx->setEnabled(false);
    return;
  }
  // The effect is created at the first partial opacity and reused afterwards; the drawer panel
  // owns it.
  if (!fx) {
    fx = new QGraphicsOpacityEffect(drawer_panel);
    drawer_panel->setGraphicsEffect(fx);
  }
  fx->setOpacity(a);
  fx->setEnabled(true);
}

bool TownView::_has_market() const {
  return world_sim && !world_sim->players.empty() && world_sim->has_resource_market(0, selected_hub_id);
}


// The title depends only on the page and focus, so it is set even without a world. The subtitle
// needs a player, and on pages without a count or build state it is set to empty text.
void TownView::_update_drawer_header() {
  QString title;
  switch (page) {
    case BUILD:
      title = _building_focus.isEmpty() ? tr_key("UI_TOWN_BUILD") : tr_key("BLD_" + _building_focus);
      break;
    case MARKET:
      title = tr_key("UI_MARKETPLACE");
      break;
    case RECRUIT:
      title = tr_key("UI_RECRUIT");
      break;
    case GARRISON:
      title = tr_key("UI_TOWN_GARRISON");
      break;
    default:
      title = tr_key("UI_TOWN_OVERVIEW");
  }
  drawer_title_lbl->setText(title);
  if (!world_sim || world_sim->players.empty()) return;
  const TownContext ctx = _context();
  QString sub;
  if (page == BUILD) sub = tr_key(ctx.built_today ? "UI_BUILT_TODAY" : "UI_CAN_BUILD_TODAY");
  if (page == RECRUIT) sub = ui::tr_count_fmt("UI_TOWN_AVAILABLE_RECRUITS", _recruit_page.buyable_count(), {_recruit_page.buyable_count()});
  if (page == GARRISON) sub = QString("%1 / 7").arg(ctx.garrison_stacks);
  drawer_subtitle_lbl->setText(sub);
}

// Zero asks for the skills screen by signal. Any other value toggles the market page, or, in a
// town without a market, opens the build page focused on AUDIT_NODE.
void TownView::_open_city_shortcut(int which) {
  CyberTheme::play_sfx(this, "ui_click");
  if (which == 0) {
    emit skills_requested();
    return;
  }
  if (_has_market()) {
    if (page == MARKET) {
      _select_page(OVERVIEW);
    } else {
      _select_page(MARKET);
    }
  } else {
    _select_page(BUILD, "AUDIT_NODE");
  }
}

void TownView::_open_landmark(int index) {
  CyberTheme::play_sfx(this, "ui_click");
  const QString kind = SCENE_KINDS[static_cast<size_t>(index)];
  if (kind == "HALL" || kind == "UNIQUE") {
    _select_page(BUILD, kind);
  } else if (kind == "DWELLING") {
    _select_page(RECRUIT);
  } else if (kind == "ACADEMY") {
    emit skills_requested();
  } else if (kind == "FORT") {
    _select_page(GARRISON);
  } else if (kind == "AUDIT_NODE") {
    _open_city_shortcut(1);
  } else if (kind == "GRAIL") {
    const TownContext ctx = _context();
    // The clue count is held to 0 to 3, so 5 clues count as 3 in both the test and the dialog
    // text.
    const int64_t clues = std::clamp<int64_t>(ctx.obelisk_clues, 0, 3);
    const bool conquest = world_sim && world_sim->game_mode == "CONQUEST";
    // The build page opens if the building stands already, or in CONQUEST with all three clues.
    // Otherwise a dialog explains the landmark, and it shows the clue count only in that mode.
    if (ctx.grail_built || (conquest && clues == 3)) {
      _select_page(BUILD, "GRAIL");
      return;
    }
    ConfirmOptions o;
    o.title = tr_key("UI_TOWN_GRAIL_LANDMARK");
    if (conquest) o.subtitle = tr_fmt("UI_TOWN_GRAIL_CLUES_FMT", {clues});
    o.body = tr_key("UI_TOWN_GRAIL_PLATFORM_HINT");
    o.show_confirm = false;
    o.cancel_text = tr_key("UI_CLOSE");
    o.accent = QColor("#38BDF8");
    CyberTheme::show_confirm(this, o);
  }
}

// ---------------------------------------------------------------- frame and input

void TownView::_frame(double dt) {
  if (!_in_tree()) return;
  // Runs before the overview check below, because the fade plays exactly while a drawer page is
  // open.
  if (_drawer_tween >= 0.0) {
    _drawer_tween += dt;
    const double a = std::min(1.0, _drawer_tween / DRAWER_FADE_SEC);
    _set_drawer_opacity(a);
    // Back to -1 at full opacity, so later frames skip the tween.
    if (a >= 1.0) _drawer_tween = -1.0;
  }
  // Landmark effects and pulsing dots belong to the overview; behind a drawer they stand still and
  // cost nothing.
  if (page != OVERVIEW) return;
  const bool lp = low_power();
  _effects.advance(dt, lp);
  _pulse_time += dt;
  // The opacity swings between 0.24 and 1.0, since 0.62 - 0.38 = 0.24 and 0.62 + 0.38 = 1.0. In
  // low power mode the dots stay fully opaque.
  const double a = lp ? 1.0 : 0.62 + 0.38 * std::sin(3.4 * _pulse_time);
  for (int i = 0; i < KIND_COUNT; ++i) {
    if (!_landmark_available[static_cast<size_t>(i)]) continue;
    QLabel* dot = city_badge_dots[static_cast<size_t>(i)];
    auto* fx = qobject_cast<QGraphicsOpacityEffect*>(dot->graphicsEffect());
    if (!fx) {
      fx = new QGraphicsOpacityEffect(dot);
      dot->setGraphicsEffect(fx);
    }
    fx->setOpacity(a);
  }
}

bool TownView::_dialog_open() const {
  QWidget* root = window();
  if (!root) return false;
  // The confirm and settings dialogs, and the other dialogs the root screen lays over a mode
  // (hero books, save slots, the result): the town leaves its keys alone under any of them.
  static const QStringList names = {ConfirmOverlay::NODE_NAME, "UnifiedSettingsModal", "GameSettingsOverlay",
                                    "CyberSaveSlotsOverlay",  "CampaignSetupModal",   "PlayerFeedbackOverlay",
                                    "BattleResultOverlay",    "ChestChoiceOverlay"};
  // Only direct children of the window are searched, so a new dialog counts only if it is parented
  // there and its object name is in the list, or if it has a direct child named HeroCard.
  for (QWidget* w : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isHidden() || w == this) continue;
    auto* c = qobject_cast<ConfirmOverlay*>(w);
    // A confirm overlay that reports itself closed no longer blocks the keys, even if its widget
    // is still visible.
    if (c && c->closed()) continue;
    if (names.contains(w->objectName()) || w->findChild<QWidget*>("HeroCard", Qt::FindDirectChildrenOnly)) return true;
  }
  return false;
}

void TownView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // showEvent runs at every show, so a property records that the handler is registered; a second
  // registration would handle each key twice.
  if (InputRouter* r = InputRouter::of(this); r && !property("qdr_router_bound").toBool()) {
    setProperty("qdr_router_bound", true);
    r->add_handler(this, InputRouter::Layer::Root, [this](QEvent* e) {
      // While the view is out of the tree the handler passes every event on and forgets a
      // half-finished drag.
      if (!_in_tree()) {
        _scroll_finger = -1;
        _touch_scrolling = false;
        return false;
      }
      if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Without this, holding Escape would first close the drawer page and then leave the town.
        if (k->isAutoRepeat()) return false;
        if (_dialog_open()) return false;
        if (k->key() == Qt::Key_Escape) {
          CyberTheme::play_sfx(this, "ui_click");
          if (page != OVERVIEW) {
            _select_page(OVERVIEW);
          } else {
            emit back_requested();
          }
          return true;
        }
        // The letter shortcuts need a press without modifiers, so combinations such as Ctrl+C stay
        // available to others.
        if (!mobile_layout && k->modifiers() == Qt::NoModifier) {
          if (k->key() == Qt::Key_B) return _toggle_or_open_page(BUILD), true;
          if (k->key() == Qt::Key_C) return _toggle_or_open_page(RECRUIT), true;
          if (k->key() == Qt::Key_G) return _toggle_or_open_page(GARRISON), true;
        }
        return false;
      }
      return _handle_drawer_touch(e);
    });
  }
  _fit_panorama();
}

// Watches the canvas, the cards and the market offers for resizes and refits their contents. It
// ends in the base class, so the event still reaches the widget.
bool TownView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == city_canvas) {
      // The fit places the city layer itself; only an outside resize needs a new fit.
      if (city_canvas->size() != size()) _fit_panorama();
    } else if (auto* card = qobject_cast<QPushButton*>(watched)) {
      if (auto* label = card->findChild<QLabel*>("TownCardText", Qt::FindDirectChildrenOnly)) {
        // The rectangle stores four insets and not an area: x and y are left and top, width and
        // height are right and bottom. With insets 40 and 8, a card 200 wide leaves 152 for the
        // text.
        const QRect in = label->property("qdr_inset").toRect();
        const int label_w = std::max(1, card->width() - in.x() - in.width());
        // The card keeps the height of its kind: lines that wrap at its present width step the text
        // down by up to two pixels first; only what still does not fit makes the card taller, and a
        // wider card gives that back.
        const int base = card->property("qdr_card_h").toInt();
        const int own_px = card->property("qdr_card_px").toInt();
        int need = base;
        // Each pass starts again at the card's own size, so a widened card regains its full font.
        // From 14 pixels it tries 14, 13 and 12, stops at the first that fits, and otherwise keeps
        // 12 and the height that needs.
        for (int px = own_px; px > 0; --px) {
          QFont font = label->font();
          font.setPixelSize(px);
          if (label->font() != font) label->setFont(font);
          need = card_text_height(label, label_w) + in.y() + in.height() + 2;
          if (need <= base || px <= own_px - 2) break;
        }
        need = std::max(base, need);
        // A fixed height sets both minimum and maximum, so both are compared. Skipping an
        // unchanged height stops the resize from triggering itself over and over.
        if (need != card->minimumHeight() || need != card->maximumHeight()) {
          card->setFixedHeight(need);
          // The drawer fits the new content once the frame's layouts have settled.
          if (!_drawer_fit_queued && page != OVERVIEW) {
            // Many cards can change in one frame; the flag, shared with the market offers, gathers
            // them into a single layout run.
            _drawer_fit_queued = true;
            FrameDriver::defer(this, [this] {
              // Cleared before the layout, so a resize caused by it can queue another run. The
              // page is tested again, as the drawer may have closed in the meantime.
              _drawer_fit_queued = false;
              if (_in_tree() && page != OVERVIEW) _layout_chrome();
            });
          }
        }
        label->setGeometry(in.x(), in.y(), label_w, std::max(1, card->height() - in.y() - in.height()));
        if (auto* icon = card->findChild<QLabel*>("TownCardIcon", Qt::FindDirectChildrenOnly))
          icon->move(icon->x(), (card->height() - icon->height()) / 2);
      } else if (card->property("qdr_offer_h").isValid()) {
        _fit_offer_height(card);
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TownView::_fit_offer_height(QPushButton* offer) {
  // The offer's lines wrap beside its icon at the width it has now; it is as tall as they need.
  const ButtonSkin* skin = CyberTheme::button_skin(offer);
  const QMargins m = skin ? skin->normal.content_margins() : QMargins(10, 6, 10, 6);
  // An offer 200 wide with side margins of 10 leaves 180; a 22 pixel icon and its gap of 6 bring
  // that to 152.
  int room = offer->width() - m.left() - m.right();
  if (!offer->icon().isNull()) room -= offer->iconSize().width() + 6;
  const QRect lines = offer->fontMetrics().boundingRect(QRect(0, 0, std::max(1, room), 100000),
                                                        Qt::TextWordWrap | Qt::AlignLeft, offer->text());
  const int need = std::max(offer->property("qdr_offer_h").toInt(), lines.height() + m.top() + m.bottom() + 4);
  if (need == offer->minimumHeight() && need == offer->maximumHeight()) return;
  offer->setFixedHeight(need);
  if (!_drawer_fit_queued && page != OVERVIEW) {
    _drawer_fit_queued = true;
    FrameDriver::defer(this, [this] {
      _drawer_fit_queued = false;
      if (_in_tree() && page != OVERVIEW) _layout_chrome();
    });
  }
}

void TownView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _scroll_finger = -1;
  _touch_scrolling = false;
}

// Turns a one-finger drag over the drawer into scrolling. The press itself is passed on, so a tap
// still reaches the card under it; events are consumed only once the finger has moved far enough
// to count as a drag.
bool TownView::_handle_drawer_touch(QEvent* e) {
  const bool touch = e->type() == QEvent::TouchBegin || e->type() == QEvent::TouchUpdate ||
                     e->type() == QEvent::TouchEnd || e->type() == QEvent::TouchCancel;
  if (!touch) return false;
  if (!mobile_layout || !drawer_panel->isVisible()) {
    _scroll_finger = -1;
    _touch_scrolling = false;
    return false;
  }
  auto* te = static_cast<QTouchEvent*>(e);
  auto end_scroll = [this] {
    _touch_scrolling = false;
    _scroll_finger = -1;
  };
  for (const QEventPoint& pt : te->points()) {
    if (_scroll_finger < 0 && pt.state() == QEventPoint::Pressed) {
      const QPoint local = scroll->viewport()->mapFromGlobal(pt.globalPosition().toPoint());
      // Only a press inside the scroll area's viewport starts tracking. Further fingers are
      // ignored until the tracked one is lifted or cancelled.
      if (scroll->viewport()->rect().contains(local)) {
        _scroll_finger = pt.id();
        _scroll_start = pt.globalPosition();
        _scroll_origin = scroll->verticalScrollBar()->value();
        _touch_scrolling = false;
      }
      continue;
    }
    if (pt.id() != _scroll_finger) continue;
    if (pt.state() == QEventPoint::Released || e->type() == QEvent::TouchCancel) {
      const bool was = _touch_scrolling;
      end_scroll();
      // The release that ends a drag is consumed so it does not count as a tap; after a mere tap
      // it passes through.
      if (was) return true;
      continue;
    }
    if (pt.state() == QEventPoint::Updated) {
      const double dist = _scroll_start.y() - pt.globalPosition().y();
      // Up to 14 pixels the movement still counts as a tap. Once past that, scrolling continues
      // even if the finger returns close to its start.
      if (std::abs(dist) > 14.0 || _touch_scrolling) {
        if (!_touch_scrolling) {
          // The card the finger went down on must not take the drag as a press.
          for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
            if (b->isDown()) b->setDown(false);
          }
          _touch_scrolling = true;
        }
        // The position is computed from the start of the drag each time, so rounding does not add
        // up: from value 100, a finger moved from y 500 to 470 gives 130. The scroll bar clamps
        // values outside its range.
        scroll->verticalScrollBar()->setValue(_scroll_origin + static_cast<int>(std::lround(dist)));
        return true;
      }
    }
  }
  return false;
}

}  // namespace qdr
