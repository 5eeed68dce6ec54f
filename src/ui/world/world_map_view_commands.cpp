// The campaign screen's own commands and small dialogs: the town button and its picker, the
// choice beside a foreign castle, the treasure chest, the long-press inspect card, the key table
// and the feedback card's two confirm buttons.

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/platform_info.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/input_router.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_hud_island.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

constexpr const char* TOWN_PICKER_NAME = "TownPickerPopup";
constexpr const char* INSPECT_CARD_NAME = "LongPressInspectCard";
// Opening the chest dialog, finding it again in `_resolve_chest` and blocking the shortcuts in
// `_keys_blocked` all go by this name, so the three must keep using the same one.
constexpr const char* CHEST_NAME = "ChestChoiceOverlay";
// Above the screens, below the confirm dialog.
constexpr int CHEST_Z = OverlayStack::Z_CONFIRM - 50;
constexpr const char* GREEN = "#6EE7B7";

QString qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* plain_label(const QString& text, QWidget* parent, int px, const QColor& color, bool bold = false) {
  return CyberTheme::plain_label(parent, text, px, color, bold);
}

// A floating glass card of the map with its column of contents.
std::pair<BoxPanel*, QVBoxLayout*> glass_card(QWidget* parent, const char* name, int pad_x, int pad_y) {
  // The parent owns the card. It comes back neither placed nor shown: the caller fills the column,
  // then sets the geometry, shows and raises it.
  auto* card = new BoxPanel(parent);
  card->setObjectName(name);
  card->set_box(CyberTheme::glass_box(QColor(8, 16, 32, 238), QColor(56, 189, 248, 140), 12, 1, pad_x, pad_y, 8));
  auto* col = new QVBoxLayout(card);
  col->setContentsMargins(pad_x, pad_y, pad_x, pad_y + 2);
  col->setSpacing(6);
  return {card, col};
}

// A button of two painted lines: a headline in its own colour and a quieter line below it (the
// chest's rewards, the town picker's rows). The whole text stays the accessible name.
class TwoLineButton : public QPushButton {
 public:
  TwoLineButton(const QString& headline, const QString& line, const QColor& accent, int head_px, int line_px,
                Qt::Alignment align, QWidget* parent)
      : QPushButton(parent), _headline(headline), _line(line), _accent(accent), _head_px(head_px),
        _line_px(line_px), _align(align) {}
  // The icon is fitted into a square of `side` with its proportions kept: a 64x32 image with side
  // 34 becomes 34x17. A null image leaves the button without an icon, which also changes how
  // `paintEvent` places the text.
  void set_icon(const QImage& icon, int side) {
    _icon = icon.isNull() ? QImage() : icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The base class paints the styled background. The button's own text is left unset, so no
    // label is drawn under the two lines painted here.
    QPushButton::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QRect r = rect().adjusted(10, 4, -10, -4);
    if (!_icon.isNull()) {
      p.drawImage(QPoint(r.center().x() - _icon.width() / 2, r.top() + 4), _icon);
      // The icon starts 4 px into the text area and the text 4 px below the icon. With a 34 px
      // icon the area's top moves from 4 to 46, while the icon covers 8 to 42.
      r.setTop(r.top() + _icon.height() + 8);
    }
    const QFont head = CyberTheme::ui_font(_head_px, true);
    const QFont line = CyberTheme::ui_font(_line_px);
    const QFontMetrics hm(head), lm(line);
    const int total = hm.height() + 2 + lm.height();
    // Two short lines sit centred; a long second line wraps below the headline.
    int top = r.top();
    // Centring needs a second line that fits in one row. In a button 116 px high the area is 108
    // px, so two lines totalling 40 px start 34 px down. With an icon or a wrapping line the text
    // starts at the top of the area, and the wrapped rows get the space below.
    if (_icon.isNull() && lm.horizontalAdvance(_line) <= r.width()) top = r.top() + std::max(0, (r.height() - total) / 2);
    p.setFont(head);
    p.setPen(_accent);
    p.drawText(QRect(r.left(), top, r.width(), hm.height()), (_align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
               hm.elidedText(_headline, Qt::ElideRight, r.width()));
    p.setFont(line);
    p.setPen(QColor("#CBD5E1"));
    p.drawText(QRect(r.left(), top + hm.height() + 2, r.width(), r.bottom() - top - hm.height()),
               (_align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap, _line);
  }

 private:
  QString _headline, _line;
  QColor _accent;
  QImage _icon;
  int _head_px = 15, _line_px = 12;
  Qt::Alignment _align;
};

// Read by `_keys_blocked` so that letters, spaces and Enter typed into a text field are not taken
// as map commands. With no focused widget the casts yield null and the answer is false.
bool focus_in_text_field() {
  QWidget* f = QApplication::focusWidget();
  return qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f);
}

}  // namespace

// Needs `map_canvas` and `hud` to exist already. It should run once per view, since a second run
// would connect each signal twice.
void WorldMapView::_connect_commands() {
  connect(map_canvas, &WorldMapCanvas::castle_tap_ambiguity, this, &WorldMapView::_on_castle_tap_ambiguity);
  connect(map_canvas, &WorldMapCanvas::tile_long_pressed, this, &WorldMapView::_on_tile_long_pressed);
  connect(hud->enter_town_confirm, &QPushButton::clicked, this, [this] { _canvas.manage_selected_town(); });
  // A focused push button handles Space itself. Without focus, a click on these buttons leaves the
  // keyboard to the key table.
  hud->enter_town_confirm->setFocusPolicy(Qt::NoFocus);
  hud->move_confirm->setFocusPolicy(Qt::NoFocus);
}

// ---- the town button and the picker ----

void WorldMapView::_on_town_button_pressed() {
  // Also reached from the T key. Player index 0 is the human's in this screen's calls. Without
  // players or towns nothing happens, not even the click sound.
  if (world_sim.players.empty()) return;
  const std::vector<int64_t> towns = world_sim.get_ordered_town_ids(0);
  if (towns.empty()) return;
  CyberTheme::play_sfx(this, "ui_click");
  // A single town needs no choice, so its hub opens directly and the picker is skipped.
  if (towns.size() == 1) {
    _open_town_hub(towns.front());
    return;
  }
  _show_town_picker(towns);
}

// Closes the picker whichever way the town was chosen, then leaves the opening to the receiver of
// the signal. A hub that does not exist is still announced, with an empty faction id.
void WorldMapView::_open_town_hub(int64_t hub_id) {
  _hide_town_picker();
  const HubView hub = world_sim.hub_view(hub_id);
  emit open_town_requested(hub.exists() ? qs(hub.faction_id()) : QString(), static_cast<int>(hub_id));
}

void WorldMapView::_hide_town_picker() {
  if (!town_picker_panel) return;
  town_picker_panel->hide();
  // Deletion is deferred because this can run inside the click handler of a button that belongs to
  // the panel; deleting at once would destroy the sender during its own signal.
  town_picker_panel->deleteLater();
  // Cleared right away so that Escape and a second call see the picker as closed while the old
  // panel still waits for its deletion.
  town_picker_panel = nullptr;
}

// Rebuilds the picker from scratch on each call, so names, build states and recruit counts are
// those of the moment it opens. Nothing here updates the rows while it stays open.
void WorldMapView::_show_town_picker(const std::vector<int64_t>& towns) {
  _hide_town_picker();
  const bool mobile = PlatformInfo::current().is_mobile();
  const int vw = width(), vh = height();
  // Keeps 12 px free on both sides within a range of 260 to 360 px (480 on mobile). On desktop a
  // view 300 px wide gives 276, and one 1000 px wide gives 360.
  const int w = std::min(mobile ? 480 : 360, std::max(260, vw - 24));
  const int row_h = mobile ? 68 : 52;
  const int item_h = mobile ? 76 : 58;
  // Hubs that no longer exist are dropped before counting, so `n` matches the rows built and the
  // heights derived from it fit them.
  std::vector<int64_t> shown;
  for (int64_t hub : towns)
    if (world_sim.hub_view(hub).exists()) shown.push_back(hub);
  const int n = static_cast<int>(shown.size());

  auto [panel, col] = glass_card(this, TOWN_PICKER_NAME, 10, 8);
  col->addWidget(plain_label(tr_key("UI_TOWN_SELECT"), panel, mobile ? 20 : 15, QColor("#F8FAFC"), true));

  auto* scroll = new QScrollArea(panel);
  scroll->setObjectName("TownPickerList");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* list = new QWidget(scroll);
  list->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  // The hub whose id equals the player's pid gets the star in its headline.
  const int64_t capital = world_sim.player_view(0).pid();
  const int entry_h = mobile ? 60 : 44;
  for (int64_t hub_id : shown) {
    const HubView hub = world_sim.hub_view(hub_id);
    const bool can_build = world_sim.town_can_build_today(0, hub_id);
    // The name falls back in steps: the town's own name, then its faction's name, then the general
    // word for a city when the hub has no faction.
    QString name = qs(read_str(world_sim.town_state(0, hub_id), "town_name", ""));
    if (name.isEmpty())
      name = hub.faction_id().empty() ? tr_key("UI_MAP_VIEW_CITY") : tr_key(qs("FAC_" + hub.faction_id()));
    QString build = tr_key("UI_BUILT_TODAY");
    if (can_build) {
      build = tr_key("UI_CAN_BUILD_TODAY");
      // Drops a bracketed remark from the translated text to keep the row short: "Build (today)"
      // would become "Build". A text without a bracket stays whole.
      const int cut = build.indexOf('(');
      if (cut >= 0) build = build.left(cut);
      // Full-width bracket of the Chinese texts too.
      const int wide = build.indexOf(QChar(0xFF08));
      if (wide >= 0) build = build.left(wide);
      build = build.trimmed();
    }
    const Cell pos = hub.pos();
    // The name on the first line, the state, recruits and position below it; the whole line is
    // "%s%s%s · %s · %s · %s".
    const QString headline = format_text(QStringLiteral("%s%s%s"), {hub_id == capital ? QString::fromUtf8("★ ") : QString(),
                                                                    can_build ? QString::fromUtf8("● ") : QString(), name});
    const QString details =
        format_text(QStringLiteral("%s · %s · %s"),
                    {build, ui::tr_count_fmt("UI_TOWN_AVAILABLE_RECRUITS", world_sim.get_town_recruit_count(0, hub_id),
                                  {world_sim.get_town_recruit_count(0, hub_id)}),
                     format_text(QStringLiteral("%d,%d"), {pos.c, pos.r})});
    const QString text = headline + QStringLiteral(" · ") + details;
    auto* row = new QWidget(list);
    row->setFixedHeight(row_h);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* entry = new TwoLineButton(headline, details,
                                    QColor(can_build ? GREEN : "#F8FAFC"), mobile ? 18 : 13, mobile ? 15 : 11,
                                    Qt::AlignLeft, row);
    entry->setObjectName(QStringLiteral("TownPickerEntry_%1").arg(hub_id));
    entry->setAccessibleName(text);
    entry->setFocusPolicy(Qt::NoFocus);
    entry->setMinimumHeight(entry_h);
    // The headline is elided when the row is narrow, so the tooltip repeats the full text.
    entry->setToolTip(text);
    CyberTheme::style_button(entry, QColor(12, 28, 56, 235),
                             can_build ? QColor(GREEN) : QColor(56, 189, 248, 110), QColor(8, 86, 142, 245), 9, 10, 4);
    // Ignoring the width hint lets the entry shrink to what the locate button leaves. A long town
    // name is then elided instead of widening the row, which could not be scrolled sideways with
    // the horizontal bar off.
    entry->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* locate = new QPushButton(QString::fromUtf8("⌖"), row);
    locate->setObjectName(QStringLiteral("TownPickerLocate_%1").arg(hub_id));
    locate->setFocusPolicy(Qt::NoFocus);
    locate->setToolTip(tr_key("UI_TOWN_LOCATE"));
    locate->setFixedSize(entry_h, entry_h);
    locate->setFont(CyberTheme::ui_font(mobile ? 24 : 19, true));
    CyberTheme::style_button(locate, QColor(12, 28, 56, 235), QColor(56, 189, 248, 110), QColor(8, 86, 142, 245), 9, 0,
                             0);
    line->addWidget(entry, 1);
    line->addWidget(locate, 0);
    rows->addWidget(row);
    connect(entry, &QPushButton::clicked, this, [this, hub_id] {
      CyberTheme::play_sfx(this, "ui_click");
      _open_town_hub(hub_id);
    });
    // The position is captured by value because the hub view is local to the loop. The picker
    // closes first, so it does not cover the map being centred.
    connect(locate, &QPushButton::clicked, this, [this, pos] {
      CyberTheme::play_sfx(this, "ui_click");
      _hide_town_picker();
      _canvas.center_on_cell(pos.c, pos.r);
    });
  }
  rows->addStretch(1);
  scroll->setWidget(list);
  // The list takes 8 px of spacing per row and scrolls beyond the height limit. On desktop in a
  // view 600 px high, 3 towns need 180 px, while 12 would need 720 and are held to 480.
  const int list_h = std::min(std::max(80, vh - 120), std::max(row_h, n * (row_h + 8)));
  scroll->setFixedHeight(list_h);
  col->addWidget(scroll);
  CyberTheme::enable_touch_scroll(scroll, mobile ? 16 : 10);

  // Opens above the town button.
  const int fit = std::max(1, (vh - 120) / item_h);
  // The panel grows with the towns up to the number that fits, plus 68 px for the title and
  // padding. On desktop with a view height of 600, `fit` is 480 / 58 = 8, so 3 towns give 68 + 174
  // = 242 px and 12 towns give 532.
  const int h = std::min(vh - 24, 68 + std::min(n, fit) * item_h);
  // Without a town button the anchor is an empty rectangle near the bottom left corner, so the
  // panel still opens at a sensible place.
  QRect button(QPoint(12, vh - 12), QSize(0, 0));
  if (hud && hud->town_button) {
    const QPoint tl = hud->town_button->mapTo(this, QPoint(0, 0));
    button = QRect(tl, hud->town_button->size());
  }
  // The upper bound is itself at least 12, because `std::clamp` is undefined when its bounds are
  // reversed, as they would be in a view narrower than the panel and its margins.
  const int left = std::clamp(button.left(), 12, std::max(12, vw - w - 12));
  const int top = std::max(12, button.top() - h - 8);
  panel->setGeometry(left, top, w, std::max(h, 0));
  panel->show();
  panel->raise();
  town_picker_panel = panel;
}

// ---- the castle choice ----

void WorldMapView::_on_castle_tap_ambiguity(QPoint castle_cell, QPoint adjacent_cell, const QString& castle_faction,
                                            bool, int) {
  const QString name = castle_faction.isEmpty() ? tr_key("UI_MAP_VIEW_CITY") : tr_key("FAC_" + castle_faction);
  ConfirmOptions spec;
  spec.title = tr_key("UI_MAP_CHOICE_TITLE");
  spec.subtitle = name;
  spec.body = ui::tr_pointer_fmt("UI_MAP_CHOICE_BODY_FMT", {name, adjacent_cell.x(), adjacent_cell.y()});
  spec.accent = QColor("#38BDF8");
  spec.confirm_text = tr_key("UI_MAP_VIEW_CITY");
  // The cancel slot carries the second choice, so both buttons end in `select_cell` and differ in
  // the cell they pass.
  spec.cancel_text = tr_key("UI_MAP_MOVE_HERE");
  // The callbacks are kept by the dialog and may run later, so they check that the view still
  // exists.
  QPointer<WorldMapView> self(this);
  spec.on_confirm = [self, castle_cell] {
    if (self) self->_canvas.select_cell(castle_cell.x(), castle_cell.y());
  };
  // Every way of dismissing it moves to the tapped cell.
  spec.on_cancel = [self, adjacent_cell] {
    if (self) self->_canvas.select_cell(adjacent_cell.x(), adjacent_cell.y());
  };
  CyberTheme::show_confirm(this, spec);
}

// ---- the treasure chest ----

void WorldMapView::_show_chest_dialog(const QString& obj_key) {
  const std::string key = obj_key.toStdString();
  const MapObject* obj = world_sim.map_objects.find(key);
  // An unknown or already cleared key opens nothing, so a late request for a chest that has been
  // taken is ignored.
  if (!obj || obj->is_cleared()) return;
  const bool mobile = PlatformInfo::current().is_mobile();
  // These amounts are for the button texts, with defaults for an object that sets none. What the
  // player receives comes from `resolve_treasure_chest`.
  const int64_t cap = obj->reward_cap.value_or(1500);
  const int64_t xp = obj->reward_xp.value_or(1000);

  auto* body = new QWidget;
  body->setObjectName("ChestChoices");
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto* sub = plain_label(tr_key("UI_CHEST_SUB"), body, mobile ? 19 : 14, QColor("#CBD5E1"));
  sub->setWordWrap(true);
  col->addWidget(sub);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  col->addLayout(row);
  QPointer<WorldMapView> self(this);
  auto choice = [&](const char* name, const QString& headline, const QString& desc, const QColor& accent,
                    const QImage& icon, bool take_xp) {
    auto* b = new TwoLineButton(headline, desc, accent, mobile ? 24 : 19, mobile ? 16 : 12, Qt::AlignHCenter, body);
    b->set_icon(icon, mobile ? 44 : 34);
    b->setAccessibleName(headline);
    b->setObjectName(name);
    // Unlike the map's floating buttons, the rewards accept focus, so the dialog can be used from
    // the keyboard.
    b->setFocusPolicy(Qt::StrongFocus);
    b->setMinimumHeight(mobile ? 150 : 116);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    CyberTheme::style_button(b, QColor(12, 24, 44, 240), accent, CyberTheme::darkened(accent, 0.55), 12, 10, 8);
    row->addWidget(b, 1);
    // The outer lambda holds `key` by reference, and that string is gone once this method returns.
    // The click handler therefore carries its own copy.
    std::string k = key;
    connect(b, &QPushButton::clicked, this, [self, k, take_xp] {
      if (self) self->_resolve_chest(k, take_xp);
    });
    return b;
  };
  const QImage cap_icon = AssetStore::instance().image(QStringLiteral("assets/resources/cap.png")).image;
  QPushButton* cap_btn = choice("ChestTakeCap", format_text(QStringLiteral("+%s %s"), {_format_res_number(cap), tr_key("RES_CAP")}),
                                tr_key("UI_CHEST_CAP_DESC"), QColor("#FCD34D"), cap_icon, false);
  QPushButton* xp_btn = choice("ChestTakeXp", format_text(QString::fromUtf8("✦ +%s XP"), {_format_res_number(xp)}),
                               tr_key("UI_CHEST_XP_DESC"), QColor("#C084FC"), QImage(), true);

  ConfirmOptions spec;
  spec.title = tr_key("UI_CHEST_TITLE");
  spec.body_content = body;
  spec.accent = QColor("#FCD34D");
  spec.cancel_text = QString::fromUtf8("✕ ") + tr_key("UI_CHEST_LATER");
  // The two reward buttons in the body take the place of a confirm button; the cancel button stays
  // as the way to postpone.
  spec.show_confirm = false;
  spec.card_width = 500;
  // Later: the chest stays on the map.
  spec.on_cancel = [] {};
  ConfirmOverlay* dlg = ConfirmOverlay::open(this, spec, CHEST_NAME, CHEST_Z);
  if (!dlg) return;
  // The rewards go ahead of the buttons the overlay already lists, cap first and then XP.
  dlg->focus_buttons.insert(dlg->focus_buttons.begin(), {cap_btn, xp_btn});
}

void WorldMapView::_resolve_chest(const std::string& key, bool take_xp) {
  QWidget* open = OverlayStack::find_stack(this) ? OverlayStack::find_stack(this)->find(CHEST_NAME) : nullptr;
  auto* dlg = qobject_cast<ConfirmOverlay*>(open);
  // A closed dialog may still be found in the stack for a while. Stopping here keeps a second
  // click from resolving the chest again. If no dialog is found, the reward is still resolved.
  if (dlg && dlg->closed()) return;
  // The simulation changes first; the status line, the refresh and the level-up check below all
  // depend on its result.
  const ChestReward r = world_sim.resolve_treasure_chest(0, key, take_xp);
  CyberTheme::play_sfx(this, "relic_drop");
  _set_status(take_xp ? format_text(QStringLiteral("+%d XP"), {r.xp})
                      : format_text(QStringLiteral("+%d %s"), {r.cap, tr_key("RES_CAP")}));
  refresh_ui();
  if (r.leveled_up) emit level_up_check_requested();
  // Closed as a plain dismissal; the choice is already made.
  if (dlg) dlg->cancel();
}

// ---- the revive button's reason ----

QString WorldMapView::_revive_block_text() const {
  // Waiting days take precedence over resources: with 2 days left the text names the wait, with 0
  // it names the missing resources. It does not test the resources itself, so the text makes sense
  // only while a revival is refused.
  const int64_t days = world_sim.hero_recovery_days_left(0);
  return days > 0 ? tr_fmt("UI_REVIVE_WAIT_DAYS_FMT", {days}) : tr_key("UI_INSUFFICIENT_RES");
}

// ---- the long-press inspect card ----

void WorldMapView::_close_inspect_card() {
  if (!_inspect_popup) return;
  QWidget* card = _inspect_popup;
  // The member is cleared before the card is hidden, so code that runs because of the hiding
  // already sees no open card.
  _inspect_popup = nullptr;
  card->hide();
  card->deleteLater();
  // The cell (-1, -1) stands for no inspected cell and removes the mark set when the card opened.
  _canvas.set_inspected_land_cell(-1, -1);
}

// The previous card goes first, so at most one is open and its cell mark does not outlive it. The
// view remembers the new card last, once it is filled and placed.
void WorldMapView::_on_tile_long_pressed(QPoint cell, const TileInspectInfo& info) {
  _close_inspect_card();
  const bool mobile = PlatformInfo::current().is_mobile();
  QWidget* area = _map_stage ? _map_stage : this;
  // Leaves 18 px on each side of the centred card. On desktop an area 400 px wide gives 364, a
  // wide one 380. An area of 36 px or less gets no card, and the check comes before anything is
  // created.
  const int w = std::min(area->width() - 36, mobile ? 540 : 380);
  if (w <= 0) return;
  auto [card, col] = glass_card(area, INSPECT_CARD_NAME, 12, 10);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  col->addLayout(head);
  const int title_px = mobile ? 21 : 16;
  auto* title = plain_label(QString(), card, title_px, QColor("#F8FAFC"), true);
  title->setObjectName("InspectTitle");
  head->addWidget(title, 1);
  // Adds up the width the header's buttons and their gaps take from the title.
  int used = 0;
  std::vector<std::string> units = info.units.value_or(std::vector<std::string>{});
  if (!units.empty()) {
    auto* detail = new QPushButton(tr_key("UNIT_DETAIL"), card);
    detail->setObjectName("InspectUnitDetail");
    detail->setFocusPolicy(Qt::NoFocus);
    detail->setFont(CyberTheme::ui_font(mobile ? 17 : 13, true));
    detail->setMinimumHeight(mobile ? 38 : 26);
    CyberTheme::style_button(detail, QColor(12, 46, 86, 235), QColor("#38BDF8"), QColor(8, 86, 142, 245), 8, 10, 3);
    head->addWidget(detail, 0);
    used += detail->sizeHint().width() + 6;
    const DataLoader* loader = _loader;
    // The handler copies the unit list, since `info` belongs to the caller. The details open on
    // the first unit, with the whole list passed along.
    connect(detail, &QPushButton::clicked, this, [this, loader, units] {
      CyberTheme::play_sfx(this, "ui_click");
      UnitDetails::show_unit(this, loader, units.front(), units);
    });
  }
  auto* close = new QPushButton(QString::fromUtf8("✕"), card);
  close->setObjectName("InspectClose");
  close->setFocusPolicy(Qt::NoFocus);
  close->setFixedSize(mobile ? 44 : 30, mobile ? 38 : 26);
  close->setFont(CyberTheme::ui_font(mobile ? 18 : 14, true));
  CyberTheme::style_button(close, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), QColor(56, 189, 248, 60), 6, 0, 0);
  head->addWidget(close, 0);
  used += close->width() + 6;
  // One line, trimmed with an ellipsis.
  const int title_w = std::max(40, w - 24 - used);
  title->setText(QFontMetrics(title->font()).elidedText(info.title, Qt::ElideRight, title_w));
  title->setToolTip(info.title);
  auto add_text = [&](const QString& text, const char* name, int px, const QColor& c) {
    if (text.isEmpty()) return;
    auto* l = plain_label(text, card, px, c);
    l->setObjectName(name);
    l->setWordWrap(true);
    col->addWidget(l);
  };
  add_text(info.subtitle, "InspectSubtitle", mobile ? 17 : 13, QColor("#93C5FD"));
  add_text(info.body, "InspectBody", mobile ? 17 : 13, QColor("#E2E8F0"));
  QPointer<QWidget> me(card);
  connect(close, &QPushButton::clicked, this, [this, me] {
    CyberTheme::play_sfx(this, "ui_click");
    // A click that belongs to a card already replaced must not close the new one, so the button's
    // own card is compared with the current one.
    if (me && me == _inspect_popup) _close_inspect_card();
  });
  card->setFixedWidth(w);
  // The width is fixed before the height is computed, because the height of wrapped labels depends
  // on it.
  card->adjustSize();
  const int top = static_cast<int>(std::max(12.0, _canvas.hud_bounds().top() + 8.0));
  card->move((area->width() - w) / 2, top);
  card->show();
  card->raise();
  _inspect_popup = card;
  // An unrevealed tile still gets its card, but no cell is marked for it on the map.
  _canvas.set_inspected_land_cell(info.revealed ? cell.x() : -1, info.revealed ? cell.y() : -1);
}

// ---- keys ----

void WorldMapView::_install_keys() {
  // Repeated calls register one handler. If no router is found the id stays 0, so a later call can
  // try again.
  if (_key_handler) return;
  if (InputRouter* r = InputRouter::of(this)) {
    _key_handler = r->add_handler(this, InputRouter::Layer::Root, [this](QEvent* e) {
      return e->type() == QEvent::KeyPress && _on_key(static_cast<QKeyEvent*>(e));
    });
  }
}

// True when the shortcuts must stay silent: the view is hidden, no campaign is running, text is
// being typed or a dialog is up. Dialogs are looked up by name across the whole window, and one
// that exists but is hidden does not block.
bool WorldMapView::_keys_blocked() const {
  if (!isVisible() || world_sim.players.empty() || focus_in_text_field()) return true;
  const QWidget* root = window();
  for (const char* name : {ConfirmOverlay::NODE_NAME, "UnifiedSettingsModal", CHEST_NAME}) {
    const QWidget* w = root ? root->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    if (w && !w->isHidden()) return true;
  }
  // An unset callback counts as no dialog open, so a view built alone still takes keys.
  return root_dialog_open && root_dialog_open();
}

// Returning false leaves the key to others. Held keys act once because repeats are refused, and
// combinations with Ctrl, Alt or Meta are left alone; Shift does not stop a shortcut.
bool WorldMapView::_on_key(QKeyEvent* e) {
  if (e->type() != QEvent::KeyPress || e->isAutoRepeat()) return false;
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (_keys_blocked()) return false;
  auto click = [this] { CyberTheme::play_sfx(this, "ui_click"); };
  switch (e->key()) {
    case Qt::Key_T:
      // No `click()` here: the town command plays the sound itself, after checking that there is a
      // town to open.
      _on_town_button_pressed();
      return true;
    case Qt::Key_H:
      click();
      emit open_hero_requested();
      return true;
    case Qt::Key_K:
      click();
      emit open_skills_requested();
      return true;
    case Qt::Key_L:
      click();
      emit open_laws_requested();
      return true;
    case Qt::Key_C:
      click();
      _canvas.center_on_hero();
      return true;
    case Qt::Key_Space:
      // Space is consumed when there is a route to confirm; otherwise it passes on.
      if (_canvas.route_action().isEmpty()) return false;
      _canvas.confirm_route_preview();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      request_end_day(this, nullptr);
      return true;
    case Qt::Key_Escape:
      // Each press of Escape undoes one thing, in this order: the rare resources popup, the town
      // picker, the previewed route. With the picker open over a previewed route, the first press
      // closes the picker and the second clears the route.
      if (rare_expanded) {
        rare_expanded = false;
        if (hud) hud->rare_popup->hide();
        _schedule_hud();
        click();
        return true;
      }
      if (town_picker_panel) {
        _hide_town_picker();
        click();
        return true;
      }
      if (!_canvas.route_action().isEmpty()) {
        _canvas.clear_route_preview();
        click();
        // The hint is asked for after the route is cleared, so it describes the map without it.
        _set_status(_default_world_hint());
        return true;
      }
      return false;
    default:
      return false;
  }
}

// ---- the feedback card's confirm buttons ----

void WorldMapView::_refresh_confirm_buttons() {
  if (!hud) return;
  QPushButton* enter = hud->enter_town_confirm;
  QPushButton* move = hud->move_confirm;
  // While the day advances, or without a living hero, neither button may be offered. The canvas's
  // own town actions are refreshed on this path too, so they do not keep an outdated state.
  if (_advancing_day || !world_sim.has_living_hero(0)) {
    enter->hide();
    move->hide();
    _canvas.refresh_town_actions();
    return;
  }
  const bool own = _canvas.has_selected_own_town();
  // When the canvas shows its own touch actions for towns, both card buttons stay hidden so the
  // commands do not appear twice.
  const bool touch = _canvas.uses_touch_town_actions();
  _canvas.refresh_town_actions();
  enter->setText(tr_key("UI_MAP_ENTER_TOWN_BTN"));
  enter->setVisible(own && !touch);
  CyberTheme::style_button(enter, QColor(6, 78, 59, 235), QColor(GREEN), QColor(4, 120, 87, 245), 8, 12, 4);
  // With an own town selected the button takes the march action, otherwise the action of the
  // previewed route. An empty text means there is nothing to confirm and hides the button.
  const QString text = own ? _canvas.town_march_action() : _canvas.route_action();
  move->setText(text);
  move->setVisible(!touch && !text.isEmpty());
  // The guard challenge is recognised by its translated text, so the canvas must build its action
  // from the same key for the danger style to apply.
  if (text == tr_key("UI_MAP_CHALLENGE_GUARD"))
    CyberTheme::style_danger_button(move, 8, 12, 4);
  else
    CyberTheme::style_button(move, QColor(12, 46, 86, 235), QColor("#38BDF8"), QColor(8, 86, 142, 245), 8, 12, 4);
}

}  // namespace qdr
