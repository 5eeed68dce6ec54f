/*
 * Lets the player save to, load from or delete a slot in an overlay above the host's window.
 * open_slots() builds the frame once, and _rebuild_list() replaces the rows from SaveService at
 * opening, on a tab click and after a deletion. A row's button calls _act() at once or through a
 * confirmation; _act() saves or loads, releases the overlay and then reports the result. Closing
 * without a choice also ends in _release() but does not call the done callback. The _released flag
 * stops a second close or action while the widget waits for deletion.
 */
#include "ui/menus/save_slots_modal.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/clock.h"
#include "platform/curated_map_service.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "platform/thermal_guard.h"
#include "platform/text_format.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/menu_widgets.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// GOLD goes with saving and the pre-battle row, BLUE with loading, the tabs and the other rows;
// RED marks a corrupted slot.
const QColor GOLD("#F4C86B");
const QColor BLUE("#84CCF5");
const QColor MUTED("#9CAFC8");
const QColor RED("#FCA5A5");
const QColor SALMON("#F2AC9F");
const QColor ROSE("#FDA4AF");
const QColor NEAR_WHITE("#EEF2F8");

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Unix days to the proleptic Gregorian calendar, valid for any day count in range.
void civil_from_days(int64_t z, int& month, int& day) {
  // Moves day 0 to 1 March of year 0, so a leap day falls at the end of a counted year. Unix day 0
  // becomes 719468, which gives era 4, day of era 135080, year 369, day of year 306 and mp 10: 1
  // January.
  z += 719468;
  // Division truncates toward zero, so a negative count is shifted first to round down: -1 lands
  // in era -1, not 0, and doe stays non-negative.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March here: mp 0 is March and mp 10 is January, hence the two branches for
  // the month below.
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
}

// Rounds down where C++ rounds toward zero: -3600 / 86400 gives -1, the day before the epoch, not
// 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// AUTO is the fallback kind here and in _slot_title(); the two have to agree.
bool is_kind(const ojson& slot, const char* kind) { return read_str(slot, "kind", "AUTO") == kind; }
bool exists(const ojson& slot) { return read_bool(slot, "exists", false); }
bool corrupted(const ojson& slot) { return read_bool(slot, "corrupted", false); }

// The look is computed from the checked state at the time of the call, so it must be applied again
// after a tab changes.
void style_tab(QPushButton* b) { menu_ui::style_toggle(b, BLUE, b->isChecked()); }

// A disabled button takes no press; this says why at the button when it is pressed anyway.
class PressReason : public QObject {
 public:
  // The target is the parent, so the filter is deleted together with its button.
  PressReason(QWidget* target, QString why) : QObject(target), _why(std::move(why)) { target->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(watched);
    // On the release: a tooltip shown at the press would go with the release.
    const bool press = e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::TouchEnd;
    // Returning false lets the event go on, so an enabled button works as usual.
    if (!w || !press || w->isEnabled()) return false;
    // Anchored at the middle of the button's bottom edge.
    QToolTip::showText(w->mapToGlobal(QPoint(w->width() / 2, w->height())), _why, w);
    e->accept();
    return true;
  }

 private:
  QString _why;
};

}  // namespace

// --- overlay ---

CyberSaveSlotsOverlay::CyberSaveSlotsOverlay(QWidget* parent) : ConfirmOverlayEsc(parent) { setObjectName(NODE_NAME); }

QWidget* CyberSaveSlotsOverlay::card() const { return _card; }

void CyberSaveSlotsOverlay::paintEvent(QPaintEvent*) { menu_ui::paint_veil(this, 0.78); }

void CyberSaveSlotsOverlay::resizeEvent(QResizeEvent* e) {
  ConfirmOverlayEsc::resizeEvent(e);
  _layout_card();
}

void CyberSaveSlotsOverlay::mousePressEvent(QMouseEvent* e) {
  // Accepted whatever the button or position, so no press on the dim layer reaches the widgets
  // beneath.
  e->accept();
  if (e->button() == Qt::LeftButton && _card && !_card->geometry().contains(e->position().toPoint()))
    close_without_choice();
}

// Centres the card inside the safe area less a small gap, and shrinks it when the area is smaller.
// With 1280x720 and no margins the area is 1260x704, so a 900x576 card lands at (190, 72).
void CyberSaveSlotsOverlay::_layout_card() {
  // A resize can come before open_slots() has made the card.
  if (!_card) return;
  const SafeMargins m = ThermalGuard::get_safe_margins();
  const QRect area = rect().adjusted(m.left + 10, m.top + 8, -(m.right + 10), -(m.bottom + 8));
  const int w = std::min(std::max(_min_card.width(), 0), std::max(area.width(), 100));
  const int h = std::min(std::max(_min_card.height(), 0), std::max(area.height(), 100));
  _card->setGeometry(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

// Takes the overlay out of use at once, although the object itself lives until the event loop
// deletes it. Later calls return at the flag.
void CyberSaveSlotsOverlay::_release() {
  if (_released) return;
  _released = true;
  cancel_cb = nullptr;
  refresh_slots = nullptr;
  hide();
  setObjectName(QString());
  // Taken from the stack only while the name still leads to this overlay; a newer one under the
  // same name stays.
  if (auto* stack = OverlayStack::find_stack(this); stack && stack->find(NODE_NAME) == this) stack->take(NODE_NAME);
  // Deferred because this can run inside a click of one of the overlay's own buttons.
  deleteLater();
}

void CyberSaveSlotsOverlay::close_without_choice() {
  // Checked here as well, so a repeated close plays no second click sound.
  if (_released) return;
  CyberTheme::play_sfx(this, "ui_click");
  _release();
}

// Works through the row's button, so a confirmation still appears where one is due. True means
// that the button was clicked, not that the save or load succeeded. Slots of the tab that is not
// showing, disabled ones and ended campaigns give false.
bool CyberSaveSlotsOverlay::choose_slot(const QString& slot_id) {
  for (auto& [id, b] : _actions)
    if (id == slot_id && b && b->isEnabled()) {
      b->click();
      return true;
    }
  return false;
}

// --- opening ---

CyberSaveSlotsOverlay* SaveSlotsModal::open_slots(QWidget* host, const QString& mode, WorldTurnSim* sim,
                                                  DoneFn on_done, bool confirm_load) {
  // The caller gets null without a host or a sim, and on_done is then not called.
  if (!host || !sim) return nullptr;
  QWidget* parent = host->window();
  const bool on_screen = host->isVisible();
  auto* o = new CyberSaveSlotsOverlay(nullptr);
  o->_save = mode == "SAVE";
  o->_sim = sim;
  o->_on_done = std::move(on_done);
  o->_confirm_load = confirm_load;
  o->_mobile = PlatformInfo::current().is_mobile();
  // A hidden host may not have its real size yet, so a fixed size stands in for it.
  const QSize screen = on_screen ? parent->size() : QSize(1280, 720);
  // Compact means larger buttons and a stronger touch scroll setting; any mobile device gets it,
  // and so does a small desktop window.
  o->_compact = o->_mobile || screen.width() < 920 || screen.height() < 480;
  const SafeMargins m = ThermalGuard::get_safe_margins();
  // The wanted card size, which _layout_card() may still reduce. With no margins, 1280x720 gives
  // 900x576 and 800x450 gives 776x430.
  o->_min_card = QSize(std::min(screen.width() - m.left - m.right - 24, 900),
                       std::min(screen.height() - m.top - m.bottom - 20, 576));
  // Read before the Close button takes the focus further down.
  if (on_screen) o->prev_focus = QApplication::focusWidget();

  o->_card = menu_ui::panel(o, CyberTheme::glass_box(QColor("#0B1626"), CyberTheme::with_alpha(o->_save ? GOLD : BLUE, 0.5),
                                                  14, 1, 18, 14, 18));
  o->_card->setObjectName("SaveSlotsCard");
  auto* col = new QVBoxLayout(o->_card);
  col->setContentsMargins(18, 14, 18, 14);
  col->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  const int bump = o->_mobile ? 2 : 1;
  QLabel* title = menu_ui::label(o->_card, tr_key(o->_save ? "UI_SAVE_SLOTS_TITLE" : "UI_LOAD_SLOTS_TITLE"),
                                 (o->_compact ? 22 : 23) + bump, o->_save ? GOLD : BLUE, false, true);
  title->setObjectName("SaveSlotsTitle");
  header->addWidget(title);
  header->addSpacing(8);
  o->_tab_auto = _button(o->_card, QString(), BLUE, o);
  o->_tab_auto->setObjectName("TabAutomatic");
  o->_tab_manual = _button(o->_card, QString(), BLUE, o);
  o->_tab_manual->setObjectName("TabManual");
  auto* group = new QButtonGroup(o);
  group->setExclusive(true);
  // Save mode hides the tabs but still creates them, because _rebuild_list() sets their texts and
  // looks in both modes.
  for (QPushButton* t : {o->_tab_auto, o->_tab_manual}) {
    t->setCheckable(true);
    group->addButton(t);
    header->addWidget(t);
    t->setVisible(!o->_save);
  }
  header->addStretch(1);
  o->_close = _button(o->_card, QString::fromUtf8("\xC3\x97 ") + tr_key("UI_CLOSE"), QColor("#CBD5E1"), o);
  o->_close->setObjectName("BtnSlotsClose");
  QObject::connect(o->_close, &QPushButton::clicked, o, &CyberSaveSlotsOverlay::close_without_choice);
  header->addWidget(o->_close);
  col->addLayout(header);
  auto* divider = menu_ui::panel(o->_card, CyberTheme::glass_box(QColor("#27405F"), QColor(0, 0, 0, 0), 0, 0, 0, 0, 0));
  divider->setFixedHeight(1);
  col->addWidget(divider);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  o->_list = new QVBoxLayout(content);
  o->_list->setContentsMargins(0, 0, 6, 0);
  o->_list->setSpacing(8);
  o->_scroll = new QScrollArea(o->_card);
  o->_scroll->setObjectName("SaveSlotsList");
  o->_scroll->setFrameShape(QFrame::NoFrame);
  o->_scroll->setWidgetResizable(true);
  o->_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  o->_scroll->setWidget(content);
  o->_scroll->viewport()->setAutoFillBackground(false);
  col->addWidget(o->_scroll, 1);

  // The Automatic tab opens a load dialog when a readable checkpoint exists.
  bool any_auto = false;
  // Everything but MANUAL counts as automatic here, the pre-battle checkpoint included.
  for (const ojson& s : SaveService::list_save_slots())
    if (!is_kind(s, "MANUAL") && exists(s)) any_auto = true;
  ((!o->_save && any_auto) ? o->_tab_auto : o->_tab_manual)->setChecked(true);
  // A weak handle for the callbacks below: they do nothing once the overlay has been deleted.
  QPointer<CyberSaveSlotsOverlay> self(o);
  for (QPushButton* t : {o->_tab_auto, o->_tab_manual})
    QObject::connect(t, &QPushButton::clicked, o, [self] {
      if (!self) return;
      CyberTheme::play_sfx(self, "ui_click");
      // The other tab's list has its own length, so it starts from the top.
      self->_scroll->verticalScrollBar()->setValue(0);
      _rebuild_list(self);
    });
  o->refresh_slots = [self] {
    if (self) _rebuild_list(self);
  };
  o->cancel_cb = [self] {
    if (self) self->close_without_choice();
  };

  // An overlay already open under this name is handed back by the stack and deleted, so there are
  // never two.
  if (QWidget* old = OverlayStack::of(parent)->add(o, CyberSaveSlotsOverlay::NODE_NAME, CyberSaveSlotsOverlay::LAYER))
    delete old;
  // No layout manages the card, so it has to be placed by hand here and on each resize.
  o->_layout_card();
  _rebuild_list(o);
  // Focus starts on Close, so activating the focused button straight away changes no save.
  o->_close->setFocus();
  CyberTheme::play_sfx(o, "ui_click");
  return o;
}

// --- the list ---

int SaveSlotsModal::_occupied_count(const std::vector<ojson>& list, bool manual) {
  // Corrupted slots that do not exist are left out, so a tab can list more rows than its number
  // says.
  return static_cast<int>(std::count_if(list.begin(), list.end(), [manual](const ojson& s) {
    return exists(s) && is_kind(s, "MANUAL") == manual;
  }));
}

// Starts from nothing each time, so counts, rows, slot actions and the focus order all come from
// the same slot list.
void SaveSlotsModal::_rebuild_list(CyberSaveSlotsOverlay* o) {
  // A layout does not own its widgets, so the widget and the item are deleted separately; the
  // stretch has no widget. The rows go immediately, so this must not be called from inside a row
  // button's own click.
  while (QLayoutItem* item = o->_list->takeAt(0)) {
    if (QWidget* w = item->widget()) delete w;
    delete item;
  }
  // The buttons these entries point to have just been deleted.
  o->_actions.clear();
  // Keyboard order is Close, then the visible tabs, then the row buttons in the order they are
  // added.
  std::vector<QPointer<QAbstractButton>> focus{o->_close};
  const std::vector<ojson> all_slots = SaveService::list_save_slots();
  o->_tab_auto->setText(format_text(QString("%s  %d"), {tr_key("UI_SAVE_TAB_AUTOMATIC"), _occupied_count(all_slots, false)}));
  o->_tab_manual->setText(format_text(QString("%s  %d"), {tr_key("UI_SAVE_TAB_MANUAL"), _occupied_count(all_slots, true)}));
  style_tab(o->_tab_auto);
  style_tab(o->_tab_manual);
  if (!o->_save) {
    focus.push_back(o->_tab_auto);
    focus.push_back(o->_tab_manual);
  }
  QWidget* holder = o->_scroll->widget();
  const int bump = o->_mobile ? 2 : 1;
  // Saving lists manual slots alone, empty ones included, since an empty slot is a valid target.
  if (o->_save || o->_tab_manual->isChecked()) {
    for (const ojson& s : all_slots)
      if (is_kind(s, "MANUAL")) _add_slot(o, o->_list, s, focus);
  } else {
    // A vector keeps the groups in the order their first slot appears. Slots of campaigns A, B, A
    // give A with two rows, then B with one.
    std::vector<std::pair<std::string, std::vector<ojson>>> groups;
    bool added = false;
    for (const ojson& s : all_slots) {
      // Empty automatic slots offer nothing to load and are skipped; corrupted ones stay so that
      // the player can see them.
      if (!exists(s) && !corrupted(s)) continue;
      if (is_kind(s, "MANUAL")) continue;
      // Added at once, while the groups wait until the loop ends, so pre-battle rows stand above
      // all autosaves.
      if (is_kind(s, "PREBATTLE")) {
        _add_slot(o, o->_list, s, focus);
        added = true;
        continue;
      }
      // An unreadable slot's campaign is not relied on: such slots share the empty key, together
      // with saves that carry no group.
      const std::string key = exists(s) ? read_str(s, "campaign_group") : std::string();
      auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
      if (it == groups.end()) groups.push_back({key, {s}});
      else it->second.push_back(s);
    }
    if (!groups.empty()) {
      QLabel* head = _label(holder, tr_key("UI_SAVE_AUTOSAVES"), 14 + bump, MUTED, false, o->_mobile);
      head->setObjectName("AutosavesHeading");
      o->_list->addWidget(head);
      for (const auto& [key, members] : groups) {
        auto* panel = menu_ui::panel(holder, CyberTheme::glass_box(QColor("#0D1B30"), QColor("#213754"), 10, 1, 8, 8, 0));
        panel->setObjectName("AutosaveGroup");
        auto* pcol = new QVBoxLayout(panel);
        pcol->setContentsMargins(10, 8, 10, 10);
        pcol->setSpacing(6);
        // The heading comes from the first member, so a group led by an unreadable slot has none.
        if (exists(members.front())) {
          QLabel* gh = _label(panel, _campaign_label(members.front()), 14 + bump, BLUE, true, o->_mobile);
          gh->setObjectName("GroupHeading");
          pcol->addWidget(gh);
        }
        for (const ojson& s : members) _add_slot(o, pcol, s, focus);
        o->_list->addWidget(panel);
      }
      added = true;
    }
    // Counts rows, not readable saves: a single corrupted autosave is enough to keep this
    // placeholder away.
    if (!added) {
      QLabel* empty = _label(holder, tr_key("UI_SAVE_EMPTY_SLOT"), 15 + bump, MUTED, false, o->_mobile);
      empty->setObjectName("EmptyList");
      empty->setAlignment(Qt::AlignCenter);
      empty->setMinimumHeight(80);
      o->_list->addWidget(empty);
    }
  }
  // The clearing loop removed the old stretch too. Without one, a few rows would not stay together
  // at the top.
  o->_list->addStretch(1);
  // Replaced in one step at the end, when the new buttons exist.
  o->focus_buttons = std::move(focus);
  CyberTheme::enable_touch_scroll(o->_scroll, o->_compact ? 16 : 10);
}

// Builds one row, adds it to `into` and appends its usable buttons to `focus`. The text column
// depends on the kind and state of the slot, and the buttons also depend on the dialog's mode.
void SaveSlotsModal::_add_slot(CyberSaveSlotsOverlay* o, QVBoxLayout* into, const ojson& slot,
                               std::vector<QPointer<QAbstractButton>>& focus) {
  const QString id = qs(read_str(slot, "slot_id"));
  const bool pre = is_kind(slot, "PREBATTLE");
  const bool manual = is_kind(slot, "MANUAL");
  const bool has = exists(slot);
  const bool bad = corrupted(slot);
  const int bump = o->_mobile ? 2 : 1;
  const QColor tint = pre ? GOLD : BLUE;
  // For a grouped autosave this is the group's panel, otherwise the list's content widget.
  QWidget* parent = into->parentWidget() ? into->parentWidget() : o->_scroll->widget();
  auto* row = menu_ui::panel(parent, pre ? CyberTheme::glass_box(QColor("#2A1D10"), QColor("#9A6B34"), 10, 1, 8, 8, 0)
                                      : CyberTheme::glass_box(QColor("#10213A"), QColor("#253E5E"), 10, 1, 8, 8, 0));
  row->setObjectName("SlotRow_" + id);
  auto* lay = new QHBoxLayout(row);
  lay->setContentsMargins(12, 8, 12, 8);
  lay->setSpacing(10);
  auto* text = new QWidget(row);
  auto* tcol = new QVBoxLayout(text);
  tcol->setContentsMargins(0, 0, 0, 0);
  tcol->setSpacing(2);
  // The group heading already names the campaign of an autosave, so its row is titled by the day
  // alone.
  const QString title_text = (has && is_kind(slot, "AUTO")) ? tr_fmt("UI_DAY", {read_int(slot, "game_day", 1)}) : _slot_title(slot);
  QLabel* title = _label(text, title_text, (o->_compact ? 16 : 17) + bump, pre ? GOLD : NEAR_WHITE, true, o->_mobile);
  title->setObjectName("SlotTitle");
  tcol->addWidget(title);
  if (has) {
    if (pre || manual) {
      QLabel* camp = _label(text, _campaign_label(slot), 13 + bump, MUTED, true, o->_mobile);
      camp->setObjectName("SlotCampaign");
      tcol->addWidget(camp);
    }
    const ojson* enc = read_obj(slot, "battle_encounter");
    const std::string name_key = enc ? read_str(*enc, "name_key") : std::string();
    if (pre && !name_key.empty()) {
      const QString name = tr_key(qs(name_key));
      // A text equal to its key is taken as having no translation, and the opponent line is then
      // left out rather than showing a raw key.
      if (name != qs(name_key)) {
        // A count of 12 appends ×12 to the name; zero or a missing count shows the name alone.
        const int64_t count = read_int(*enc, "count", 0);
        QLabel* foe = _label(text, count > 0 ? name + format_text(QString("  ×%d"), {count}) : name, 13 + bump, SALMON,
                             true, o->_mobile);
        foe->setObjectName("SlotOpponent");
        tcol->addWidget(foe);
      }
    }
    // Each part appears only if the slot has it. Towns and cap fall back to -1, so a real 0 is
    // still shown, while a hero level of 0 is hidden.
    QStringList parts;
    if (pre || manual) parts << tr_fmt("UI_DAY", {read_int(slot, "game_day", 1)});
    if (const int64_t lv = read_int(slot, "hero_level", 0); lv > 0) parts << tr_fmt("UI_SAVE_HERO_LEVEL", {lv});
    if (const int64_t towns = read_int(slot, "town_count", -1); towns >= 0) parts << ui::tr_count_fmt("UI_SAVE_TOWN_COUNT", towns, {towns});
    if (const int64_t cap = read_int(slot, "cap", -1); cap >= 0)
      parts << format_text(QString("%d %s"), {cap, tr_key("RES_CAP")});
    if (!parts.isEmpty()) {
      QLabel* det = _label(text, parts.join("  ·  "), 13 + bump, MUTED, true, o->_mobile);
      det->setObjectName("SlotDetails");
      tcol->addWidget(det);
    }
  } else {
    QLabel* state = _label(text, tr_key(bad ? "UI_SAVE_CORRUPT_SLOT" : "UI_SAVE_EMPTY_SLOT"), 13 + bump, bad ? RED : MUTED,
                           true, o->_mobile);
    state->setObjectName(bad ? "SlotCorrupt" : "SlotEmpty");
    tcol->addWidget(state);
  }
  // A battle of a campaign that has ended is not fought again.
  const bool over = pre && has && !o->_save && _campaign_over(o, slot);
  // The row stays visible with this explanation but gets no action button further down.
  if (over) {
    QLabel* ended = _label(text, tr_key("UI_WORLD_CAMPAIGN_END_BODY"), 13 + bump, MUTED, true, o->_mobile);
    ended->setObjectName("SlotCampaignOver");
    tcol->addWidget(ended);
  }
  lay->addWidget(text, 1);
  const QString stamp = has ? format_local_timestamp(read_int(slot, "saved_at", 0)) : QString();
  if (!stamp.isEmpty()) {
    QLabel* ts = _label(row, stamp, 13 + bump, tint, false, o->_mobile);
    ts->setObjectName("SlotTime");
    lay->addWidget(ts);
  }
  const QString subtitle = title_text;
  QPointer<CyberSaveSlotsOverlay> self(o);
  // Copied for the click handlers, which run long after the list behind the `slot` reference is
  // gone.
  const ojson entry = slot;
  // Returning before the button is made also keeps the slot out of _actions, so choose_slot()
  // cannot start it.
  if (over) {
    into->addWidget(row);
    return;
  }
  const char* action_key = o->_save ? "UI_SAVE" : (pre ? "UI_SAVE_LOAD_PREBATTLE" : "UI_LOAD");
  QPushButton* action = _button(row, tr_key(action_key), tint, o);
  action->setObjectName("SlotAction_" + id);
  // Any listed slot can be saved to, but loading needs one that exists.
  action->setEnabled(o->_save || has);
  if (!action->isEnabled()) {
    // Hovered or pressed, a slot that cannot be loaded says why.
    const QString why = tr_key(bad ? "UI_SAVE_CORRUPT_SLOT" : "UI_SAVE_EMPTY_SLOT");
    action->setToolTip(why);
    new PressReason(action, why);
  }
  lay->addWidget(action);
  // Disabled buttons are entered too, which is why choose_slot() checks isEnabled().
  o->_actions.emplace_back(id, action);
  if (action->isEnabled()) focus.push_back(action);
  QObject::connect(action, &QPushButton::clicked, o, [self, id, subtitle, entry, has, bad] {
    if (!self) return;
    CyberTheme::play_sfx(self, "ui_click");
    // Saving asks when the slot holds anything, even corrupted data; an empty slot is written at
    // once. Loading asks if the caller of open_slots() wanted it.
    const bool ask = self->_save ? (has || bad) : self->_confirm_load;
    if (!ask) {
      _act(self, id);
      return;
    }
    ConfirmOptions spec;
    spec.subtitle = subtitle;
    spec.cancel_text = tr_key("UI_CANCEL");
    if (self->_save) {
      spec.title = tr_key("UI_SAVE_SLOTS_TITLE");
      spec.body = tr_key("UI_SAVE_OVERWRITE_BODY");
      spec.accent = GOLD;
      spec.confirm_text = tr_key("UI_SAVE_OVERWRITE_BTN");
    } else {
      spec.title = tr_key("UI_LOAD_SAVE_TITLE");
      spec.body = tr_key("UI_LOAD_SAVE_BODY") + "\n" + _format_slot_meta(entry);
      spec.accent = BLUE;
      spec.confirm_text = tr_key("UI_LOAD_SAVE_BTN");
    }
    // The answer comes later, so the overlay is checked again and _act() also tests whether it has
    // been released.
    spec.on_confirm = [self, id] {
      if (self) _act(self, id);
    };
    CyberTheme::show_confirm(self, spec);
  });
  // Deleting is offered for manual slots alone, corrupted ones included, and in both modes.
  if (manual && (has || bad)) {
    QPushButton* del = _button(row, QString::fromUtf8("\xC3\x97"), ROSE, o);
    del->setObjectName("SlotDelete_" + id);
    del->setToolTip(tr_key("UI_SAVE_DELETE_TITLE"));
    lay->addWidget(del);
    focus.push_back(del);
    QObject::connect(del, &QPushButton::clicked, o, [self, id, subtitle, entry] {
      if (!self) return;
      CyberTheme::play_sfx(self, "ui_click");
      ConfirmOptions spec;
      spec.title = tr_key("UI_SAVE_DELETE_TITLE");
      spec.subtitle = subtitle;
      spec.body = tr_key("UI_SAVE_DELETE_BODY") + "\n" + _format_slot_meta(entry);
      spec.danger = true;
      spec.confirm_text = tr_key("UI_SAVE_DELETE_BTN");
      spec.cancel_text = tr_key("UI_CANCEL");
      spec.on_confirm = [self, id] {
        if (!self) return;
        // The list is rebuilt only after a successful deletion, and not once _release() has
        // cleared the callback.
        if (SaveService::delete_slot(id.toStdString()) && self->refresh_slots) self->refresh_slots();
      };
      CyberTheme::show_confirm(self, spec);
    });
  }
  into->addWidget(row);
}

// Carries out the choice and closes the dialog whether it worked or not; the callback learns the
// outcome from `ok`.
void SaveSlotsModal::_act(CyberSaveSlotsOverlay* o, const QString& slot_id) {
  if (!o || o->_released) return;
  bool ok = false;
  // Without a sim nothing is attempted, and the result is reported as a failure.
  if (o->_sim)
    ok = o->_save ? SaveService::save_world(*o->_sim, slot_id.toStdString())
                  : SaveService::load_world(*o->_sim, slot_id.toStdString());
  CyberTheme::play_sfx(o, ok ? (o->_save ? "build_done" : "skill_support") : "ui_error");
  // Moved out first, so the callback runs last, when the overlay is hidden and off the stack and
  // another dialog can take its place.
  DoneFn done = std::move(o->_on_done);
  o->_release();
  if (done) done(ok, slot_id);
}

// Decides whether the slot's campaign has a final result anywhere. A slot without a group cannot
// be matched and counts as still running.
bool SaveSlotsModal::_campaign_over(const CyberSaveSlotsOverlay* o, const ojson& slot) {
  const std::string group = read_str(slot, "campaign_group");
  if (group.empty()) return false;
  // The running campaign is asked first, since its end may not be in any save yet.
  if (o->_sim && o->_sim->campaign_id == group && o->_sim->campaign_result != "ONGOING") return true;
  // One finished save is enough to end the whole group, even if the others still say ONGOING.
  for (const ojson& s : SaveService::list_save_slots()) {
    if (!exists(s) || read_str(s, "campaign_group") != group) continue;
    if (read_str(s, "campaign_result", "ONGOING") != "ONGOING") return true;
  }
  return false;
}

// --- texts ---

QString SaveSlotsModal::_slot_title(const ojson& slot) {
  const std::string kind = read_str(slot, "kind", "AUTO");
  const int64_t index = read_int(slot, "index", 0);
  if (kind == "PREBATTLE") return tr_key("UI_SAVE_PREBATTLE_TITLE");
  if (kind == "MANUAL") return tr_fmt("UI_SAVE_MANUAL_FMT", {index});
  // Automatic slots count from 0 and are shown from 1, so index 0 reads as 1; a manual index is
  // shown unchanged.
  return tr_fmt("UI_SAVE_AUTO_FMT", {index + 1});
}

// Prefers the curated map's own name. An unknown map id falls through to the generic label of
// template and size.
QString SaveSlotsModal::_resolve_map_label(const ojson& slot) {
  const std::string map_id = read_str(slot, "curated_map_id");
  if (!map_id.empty()) {
    const ojson map = CuratedMapService::get_map_by_id(map_id);
    if (!map.empty()) {
      // A map without a name key uses its id in place of the key.
      const std::string key = read_str(map, "name_key", read_str(map, "id"));
      return qs(CuratedMapService::resolve_text(map, "name_i18n", "name_key", ui::current_locale_code().toStdString(),
                                                tr_key(qs(key)).toStdString()));
    }
  }
  return QString("%1 · %2").arg(tr_key("MAP_TPL_" + qs(read_str(slot, "map_template", "STANDARD_RING"))),
                                tr_key("MAP_SIZE_" + qs(read_str(slot, "map_size_preset", "STANDARD"))));
}

QString SaveSlotsModal::_campaign_label(const ojson& slot) {
  // Any mode other than BLACK_BOX, a missing one included, is shown as conquest.
  const QString mode = read_str(slot, "game_mode") == "BLACK_BOX" ? "CAMPAIGN_BLACK_BOX" : "CAMPAIGN_CONQUEST";
  return QStringList{_resolve_map_label(slot), tr_key("FAC_" + qs(read_str(slot, "faction_id"))), tr_key(mode),
                     ui::tr_difficulty(qs(read_str(slot, "difficulty", "NORMAL")))}
      .join(" · ");
}

// Gives the line under the question in the load and delete confirmations. A slot flagged both
// corrupted and existing gets the normal details.
QString SaveSlotsModal::_format_slot_meta(const ojson& slot) {
  if (corrupted(slot) && !exists(slot)) return tr_key("UI_SAVE_CORRUPT_SLOT");
  if (!exists(slot)) return tr_key("UI_SAVE_EMPTY_SLOT");
  QStringList parts{_campaign_label(slot), tr_fmt("UI_DAY", {read_int(slot, "game_day", 1)})};
  const QString stamp = format_local_timestamp(read_int(slot, "saved_at", 0));
  if (!stamp.isEmpty()) parts << stamp;
  return parts.join(" · ");
}

// Turns Unix seconds into a short text for today, yesterday or a date, and gives an empty one for
// a missing time, which callers leave out. `now_ts` and `bias_minutes` let a caller fix the clock
// and the zone.
QString SaveSlotsModal::format_local_timestamp(int64_t ts, int64_t now_ts, int bias_minutes) {
  // Whole seconds up to the year 9999; nothing out of range reaches the calendar.
  constexpr int64_t MAX_TS = 253402300799;
  if (ts <= 0) return {};
  ts = std::min(ts, MAX_TS);
  int64_t bias = bias_minutes;
  // 999999 is the mark for using the system's current offset; it has to be tested before the
  // clamp, which would turn it into 1440.
  if (bias_minutes == 999999) bias = QDateTime::currentDateTime().offsetFromUtc() / 60;
  bias = std::clamp<int64_t>(bias, -24 * 60, 24 * 60);
  const int64_t offset = bias * 60;
  int64_t now = now_ts > 0 ? std::min(now_ts, MAX_TS) : Clock::current().unix_seconds();
  // Both times get the same offset, so the days compared below are local days, not UTC ones.
  const int64_t t = ts + offset, n = now + offset;
  // With ts 3600 and a bias of -120 minutes, t is -3600: day -1 and 82800 seconds into it, so
  // 23:00.
  const int64_t day_t = floor_div(t, 86400), day_n = floor_div(n, 86400);
  const int64_t secs = t - day_t * 86400;
  const int hour = static_cast<int>(secs / 3600), minute = static_cast<int>((secs % 3600) / 60);
  if (day_t == day_n) return tr_fmt("UI_TIME_TODAY_FMT", {hour, minute});
  // Calendar days count, not elapsed hours: 23:59 seen at 00:01 is already yesterday.
  if (day_t == day_n - 1) return tr_fmt("UI_TIME_YESTERDAY_FMT", {hour, minute});
  int month = 1, day = 1;
  // Older stamps end up here, and so do stamps from a later day than now. The year is not shown.
  civil_from_days(day_t, month, day);
  return format_text(QString("%02d-%02d %02d:%02d"), {month, day, hour, minute});
}

QLabel* SaveSlotsModal::_label(QWidget* parent, const QString& text, int px, const QColor& color, bool trimmed,
                               bool mobile) {
  (void)mobile;
  // Trimmed labels suit names and details of unknown length, which would otherwise widen the row.
  if (trimmed) return menu_ui::trim_label(parent, text, px, color);
  return menu_ui::label(parent, text, px, color);
}

QPushButton* SaveSlotsModal::_button(QWidget* parent, const QString& text, const QColor& tint,
                                     const CyberSaveSlotsOverlay* o) {
  auto* b = new QPushButton(text, parent);
  b->setFont(CyberTheme::ui_font(o->_compact ? 18 : 15, true));
  b->setMinimumHeight(o->_compact ? 44 : 36);
  CyberTheme::style_button(b, QColor("#0F1E34"), CyberTheme::with_alpha(tint, 0.7), QColor("#173252"), 9, 12, 4);
  // style_button() has to come first, because the skin it sets is copied here and changed. Using
  // the tint for normal, hover and focus text keeps the colour steady as the pointer or focus
  // moves.
  ButtonSkin s = *CyberTheme::button_skin(b);
  s.font_color = s.font_hover_color = s.font_focus_color = tint;
  // Dimmed well below the muted text, so a button that cannot act reads as such.
  s.font_disabled_color = QColor("#5A6B82");
  CyberTheme::set_button_skin(b, std::move(s));
  return b;
}

}  // namespace qdr
