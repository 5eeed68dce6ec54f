/*
 * Builds, sizes and closes the settings dialog. Opening adds a new dialog to the host window's
 * overlay stack; its first show event builds the card, the pages and the feedback pane, fills in
 * the texts and starts a short fade. The general page's controls take their starting values from
 * the services and call them on each change, while captions are set apart from building so that a
 * language change can redo them in place. Page changes, status messages, keyboard insets and
 * resizes end in one fitting step that fixes the card's size. Work put off to a later frame holds
 * a QPointer, because the dialog may be gone by then.
 */
#include "ui/menus/settings_modal.h"

#include <algorithm>
#include <cmath>

#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/audio/audio_mgr.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/locale_mgr.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "platform/thermal_guard.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/feedback_modal.h"
#include "ui/menus/settings_widgets.h"
#include "ui/menus/tutorial_overlay.h"

namespace qdr {

using ui::tr_key;
using settings_ui::BoxPanel;
using settings_ui::SwitchButton;

namespace {

// Border colour for the general page's cards; _make_sub_card lowers it to 0.38 alpha.
const QColor SUB_CARD_ACCENT("#577596");

struct ToneLook {
  QColor fill, border, text;
};

// Any tone other than "error" or "info", an unknown one included, gets the green look.
ToneLook tone_look(const QString& tone) {
  if (tone == "error")
    return {CyberTheme::rgba(0.22, 0.06, 0.08, 0.92), CyberTheme::rgba(0.94, 0.34, 0.38, 0.65), QColor("#FECACA")};
  if (tone == "info")
    return {CyberTheme::rgba(0.05, 0.14, 0.24, 0.92), CyberTheme::rgba(0.22, 0.74, 0.97, 0.60), QColor("#BAE6FD")};
  return {CyberTheme::rgba(0.05, 0.18, 0.16, 0.90), CyberTheme::rgba(0.16, 0.86, 0.58, 0.60), QColor("#A7F3D0")};
}

// Sets both roles because Qt labels draw text with WindowText and buttons with ButtonText. It
// edits a copy of the widget's palette, so the other roles stay as they were.
void set_text_color(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::ButtonText, c);
  w->setPalette(p);
}

// The label starts empty: its text comes from the refresh methods or the caller.
QLabel* plain_label(QWidget* parent, int px, const QColor& color, bool bold = false) {
  QLabel* l = CyberTheme::plain_label(parent, QString(), px, color, bold);
  set_text_color(l, color);
  return l;
}

// The tab look: active, idle and pressed fills, borders and text colours.
void style_tab(QPushButton* b, bool active, int px) {
  const QColor fill(active ? "#192A3E" : "#101624");
  const QColor border(active ? "#537998" : "#182334");
  ButtonSkin s;
  s.normal = CyberTheme::glass_box(fill, border, 8, 1, 12, 6, 0);
  s.hover = CyberTheme::glass_box(CyberTheme::lightened(fill, 0.06), border, 8, 1, 12, 6, 0);
  s.pressed = CyberTheme::glass_box(QColor("#21324A"), border, 8, 1, 12, 6, 0);
  s.disabled = s.normal;
  s.focus = CyberTheme::focus_ring(8);
  // One text colour serves all the states set below, so hovering or pressing changes just the
  // fill.
  const QColor text(active ? "#F4F7FF" : "#A5B4C7");
  s.font_color = s.font_hover_color = s.font_pressed_color = s.font_hover_pressed_color = s.font_focus_color = text;
  s.font_px = px;
  CyberTheme::set_button_skin(b, s);
}

// Rounds instead of truncating: 0.29 * 100 lands just under 29 in floating point and would
// otherwise print as 28%.
QString percent_text(double v) { return QString::asprintf("%d%%", int(std::lround(v * 100.0))); }

}  // namespace

// A vector, because its order is the rail's order and the sorted `_tabs` map would lose it.
// DIAGNOSTICS has no entry: it is reached as a page, and tab_active lights SUPPORT for it.
const std::vector<std::pair<QString, const char*>>& SettingsModal::TAB_LABELS() {
  static const std::vector<std::pair<QString, const char*>> tabs = {
      {"GENERAL", "UI_SET_TAB_GENERAL"},
      {"HOME", "UI_SET_TAB_ACCOUNT"},
      {"FEEDBACK", "UI_FB_TITLE"},
      {"SUPPORT", "UI_SET_TAB_ABOUT"},
  };
  return tabs;
}

SettingsModal* SettingsModal::open_modal(QWidget* host, const QString& initial_page, Callback on_locale_changed,
                                         Callback on_account_updated, Callback on_tutorial_replay) {
  if (!host) return nullptr;
  QString page = initial_page;
  // FEEDBACK has a tab but is not accepted as a first page; like an unknown key, it becomes HOME.
  if (page != "GENERAL" && page != "SUPPORT" && page != "DIAGNOSTICS") page = "HOME";
  auto* dlg = new SettingsModal(page);
  // The dialog is its own context object here, so each callback's connection ends with the dialog.
  if (on_locale_changed) connect(dlg, &SettingsModal::locale_changed, dlg, std::move(on_locale_changed));
  if (on_account_updated) connect(dlg, &SettingsModal::account_updated, dlg, std::move(on_account_updated));
  if (on_tutorial_replay) connect(dlg, &SettingsModal::tutorial_replay_requested, dlg, std::move(on_tutorial_replay));
  // The window's overlay stack is the scene; an older dialog there goes at the end of the frame.
  if (QWidget* old = OverlayStack::of(host)->add(dlg, NODE_NAME, LAYER)) {
    // deleteLater leaves the old dialog alive for a while. Without its name, a lookup by NODE_NAME
    // in that time finds the new dialog.
    old->setObjectName(QString());
    old->deleteLater();
  }
  return dlg;
}

// Records the page and the cancel action but builds no widgets; those wait for the first show
// event.
SettingsModal::SettingsModal(const QString& page) : ConfirmOverlayEsc(nullptr), _active_page(page) {
  setObjectName(NODE_NAME);
  // paintEvent draws a translucent backdrop itself, so Qt must not fill the background first.
  setAttribute(Qt::WA_NoSystemBackground, true);
  cancel_cb = [this] { _on_escape(); };
}

void SettingsModal::showEvent(QShowEvent* e) {
  ConfirmOverlayEsc::showEvent(e);
  // A widget can be shown more than once, but the build must run once. The flag is set before
  // _start because _refresh_texts and _show_page, called from there, return early while it is
  // false.
  if (!_started) {
    _started = true;
    _start();
  }
}

// The order matters: `_mobile` picks sizes in the builders, _build_card creates the `_page_scroll`
// and `_content` that the later steps fill, and the texts go in before the first page is shown, so
// the deferred fit measures filled rows.
void SettingsModal::_start() {
  _mobile = PlatformInfo::current().is_mobile();
  _build_card();
  _build_general();
  _build_account(_page_scroll->widget());
  _build_support(_page_scroll->widget());
  _feedback = FeedbackModal::embed(_content, [this] { _close_self(); });
  // The pane shares this column with `_page_scroll`; _show_page keeps one of the two visible, and
  // that one takes the whole height.
  _content_col->addWidget(_feedback, 1);
  connect(_feedback, &FeedbackKeyboardOverlay::keyboard_inset_changed, this, [this](double inset) {
    // The inset is stored whatever page is active, so it is up to date when FEEDBACK is shown; the
    // fit counts it on that page alone.
    _feedback_keyboard_inset = inset;
    if (_active_page == "FEEDBACK") _fit_modal_height();
  });
  const int dz = _mobile ? 16 : 10;
  CyberTheme::enable_touch_scroll(_page_scroll, dz);
  CyberTheme::enable_touch_scroll(_rail_scroll, dz);
  _refresh_texts();
  _refresh_account_ui();
  _show_page(_active_page);
  CyberTheme::play_sfx(this, "ui_click");
  _fade = 0.0;
  auto* fx = new QGraphicsOpacityEffect(this);
  fx->setOpacity(0.0);
  setGraphicsEffect(fx);
  // With a frame driver the fade advances once per frame. Without one, a single step of FADE_SEC
  // adds 0.12 / 0.12 = 1 and finishes it at once, so the dialog does not stay transparent.
  if (FrameDriver* fd = FrameDriver::instance())
    connect(fd, &FrameDriver::frame, this, &SettingsModal::_fade_step);
  else
    _fade_step(FADE_SEC);
}

// dt is in seconds. Frames of 0.016 s add about 0.133 each, so the seventh reaches 0.93 and the
// eighth is clamped to 1.0, which ends the fade.
void SettingsModal::_fade_step(double dt) {
  if (_fade >= 1.0) return;
  _fade = std::min(1.0, _fade + dt / FADE_SEC);
  if (_fade >= 1.0) {
    // Done: drop the effect so the dialog paints directly again.
    setGraphicsEffect(nullptr);
    if (FrameDriver* fd = FrameDriver::instance()) disconnect(fd, &FrameDriver::frame, this, &SettingsModal::_fade_step);
    return;
  }
  if (auto* fx = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) fx->setOpacity(_fade);
}

// Stacks four rows in the card: stripe, header, status line and body. The body holds the tab rail,
// a divider and the content column. _fit_modal_height counts the first three rows as fixed chrome
// and gives the body the rest, so a new row here must be counted there too.
void SettingsModal::_build_card() {
  const bool m = _mobile;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new BoxPanel(CyberTheme::glass_box(CyberTheme::rgba(0.035, 0.065, 0.13, 0.98),
                                                  CyberTheme::rgba(0.34, 0.46, 0.59, 0.75), 14, 1, 0, 0, 16),
                            this);
  card->setObjectName("SettingsCard");
  _card = card;
  // Centred alignment lets the card keep the size that _fit_modal_height sets instead of being
  // stretched over the dialog.
  outer->addWidget(card, 0, Qt::AlignCenter);
  _card_col = new QVBoxLayout(card);
  _card_col->setContentsMargins(18, 12, 18, 14);
  _card_col->setSpacing(10);

  _stripe = new BoxPanel(CyberTheme::glass_box(QColor("#38BDF8"), Qt::transparent, 1, 0, 0, 0, 0), card);
  _stripe->setObjectName("SettingsStripe");
  _stripe->setFixedHeight(3);
  _card_col->addWidget(_stripe);

  _header = new QWidget(card);
  auto* head = new QHBoxLayout(_header);
  head->setContentsMargins(0, 0, 0, 0);
  _title = plain_label(_header, m ? 24 : 20, QColor("#FDE047"), true);
  _title->setObjectName("SettingsTitle");
  head->addWidget(_title, 1);
  _close = new QPushButton(_header);
  _close->setObjectName("BtnSettingsClose");
  _close->setFixedSize(m ? QSize(114, 44) : QSize(88, 34));
  _close->setFont(CyberTheme::ui_font(m ? 20 : 15));
  _close->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(_close);
  connect(_close, &QPushButton::clicked, this, [this] { _close_self(); });
  head->addWidget(_close);
  _card_col->addWidget(_header);

  _status = new BoxPanel(CyberTheme::glass_box(Qt::transparent, Qt::transparent, 8, 1, 10, 4, 0), card);
  _status->setObjectName("SettingsStatus");
  auto* status_row = new QHBoxLayout(_status);
  status_row->setContentsMargins(10, 4, 10, 4);
  _status_text = new settings_ui::ElidedLabel(_status);
  _status_text->setFont(CyberTheme::ui_font(m ? 17 : 14));
  status_row->addWidget(_status_text, 1);
  // The same 64 caps the status row's height in _fit_modal_height; change both together.
  _status->setMaximumHeight(64);
  // The line keeps its room while empty: a message never moves the page under the pointer.
  QSizePolicy keep_room = _status->sizePolicy();
  keep_room.setRetainSizeWhenHidden(true);
  _status->setSizePolicy(keep_room);
  _status->hide();
  _card_col->addWidget(_status);

  _body = new QWidget(card);
  auto* body = new QHBoxLayout(_body);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(12);
  _card_col->addWidget(_body, 1);

  // The tab rail.
  _rail_scroll = new QScrollArea(_body);
  _rail_scroll->setObjectName("SettingsTabRail");
  _rail_scroll->setFrameShape(QFrame::NoFrame);
  _rail_scroll->setFocusPolicy(Qt::NoFocus);
  _rail_scroll->setWidgetResizable(true);
  _rail_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _rail_scroll->setMinimumWidth(m ? 245 : 172);
  _rail_scroll->viewport()->setAutoFillBackground(false);
  // Created without a parent: the scroll area takes ownership in setWidget below.
  auto* rail = new QWidget;
  rail->setAutoFillBackground(false);
  auto* rail_col = new QVBoxLayout(rail);
  rail_col->setContentsMargins(0, 0, 4, 0);
  rail_col->setSpacing(6);
  for (const auto& [key, label] : TAB_LABELS()) {
    auto* b = new settings_ui::ElidedButton(rail);
    b->setObjectName("SettingsTab_" + key);
    b->setFixedHeight(m ? 68 : 36);
    // Pressing a tab must not take the focus: _show_page looks for a focused input inside the
    // feedback pane in order to dismiss its keyboard.
    b->setFocusPolicy(Qt::NoFocus);
    // A copy for the lambda to hold, since C++17 does not let a lambda capture a structured
    // binding.
    const QString k = key;
    connect(b, &QPushButton::clicked, this, [this, k] { _on_tab_pressed(k); });
    rail_col->addWidget(b);
    _tabs[key] = b;
  }
  auto* sep = new BoxPanel(CyberTheme::glass_box(QColor("#182334"), Qt::transparent, 0, 0, 0, 0, 0), rail);
  sep->setFixedHeight(1);
  rail_col->addSpacing(4);
  rail_col->addWidget(sep);
  _footer = plain_label(rail, m ? 16 : 12, QColor("#7C8CA3"));
  _footer->setObjectName("SettingsFooter");
  _footer->setWordWrap(true);
  rail_col->addWidget(_footer);
  rail_col->addStretch(1);
  _rail_scroll->setWidget(rail);
  body->addWidget(_rail_scroll);

  auto* divider = new BoxPanel(CyberTheme::glass_box(QColor("#1C2A3D"), Qt::transparent, 0, 0, 0, 0, 0), _body);
  divider->setFixedWidth(1);
  body->addWidget(divider);

  _content = new QWidget(_body);
  _content->setObjectName("SettingsContent");
  _content_col = new QVBoxLayout(_content);
  _content_col->setContentsMargins(0, 0, 0, 0);
  _content_col->setSpacing(0);
  _page_scroll = new QScrollArea(_content);
  _page_scroll->setObjectName("SettingsPageScroll");
  _page_scroll->setFrameShape(QFrame::NoFrame);
  _page_scroll->setFocusPolicy(Qt::NoFocus);
  _page_scroll->setWidgetResizable(true);
  _page_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _page_scroll->setVerticalScrollBar(new settings_ui::ThinScrollBar(_page_scroll));
  _page_scroll->viewport()->setAutoFillBackground(false);
  auto* pages = new QWidget;
  pages->setAutoFillBackground(false);
  _pages_col = new QVBoxLayout(pages);
  _pages_col->setContentsMargins(0, 0, 8, 0);
  _pages_col->setSpacing(0);
  // This stretch must stay the last item; _new_page relies on it.
  _pages_col->addStretch(1);
  _page_scroll->setWidget(pages);
  _content_col->addWidget(_page_scroll, 1);
  body->addWidget(_content, 1);
}

// Creates an empty page with a column layout and registers it in `_pages`, the map _show_page goes
// through to show one page and hide the others.
QWidget* SettingsModal::_new_page(const QString& key) {
  auto* page = new QWidget(_page_scroll->widget());
  page->setObjectName("SettingsPage_" + key);
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  // Inserts before the trailing stretch. With the stretch alone the count is 1 and the page goes
  // to index 0; the next page goes to index 1, so pages keep their creation order.
  _pages_col->insertWidget(_pages_col->count() - 1, page);
  _pages[key] = page;
  return page;
}

// The panel is returned without a parent, so the caller must give it one, as add_card does, and
// place it in a layout. The column belongs to the panel.
std::pair<QFrame*, QVBoxLayout*> SettingsModal::_make_sub_card(const QColor& accent) {
  auto* panel = new BoxPanel(
      CyberTheme::glass_box(CyberTheme::rgba(0.042, 0.082, 0.165, 0.9), CyberTheme::with_alpha(accent, 0.38), 10, 1, 0,
                            0, 0),
      nullptr);
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(10);
  return {panel, col};
}

// Appends the heading to the parent's layout if it has one; otherwise the caller has to place the
// label.
QLabel* SettingsModal::_account_section_heading(QWidget* parent) {
  auto* l = plain_label(parent, _mobile ? 18 : 14, QColor("#A5B4C7"), true);
  if (parent && parent->layout()) parent->layout()->addWidget(l);
  return l;
}

// The key is both the text key that _refresh_texts translates and the map key. Using one key twice
// would leave the first label out of later refreshes.
QLabel* SettingsModal::_add_section_heading(QWidget* parent, const char* key) {
  QLabel* l = _account_section_heading(parent);
  l->setObjectName(QString("Heading_") + key);
  _section_labels[key] = l;
  return l;
}

// Returns a button with no parent and no text; the caller supplies both. An empty action leaves
// the click unconnected.
QPushButton* SettingsModal::_settings_row(std::function<void()> action) {
  auto* b = new QPushButton;
  b->setFocusPolicy(Qt::NoFocus);
  b->setFixedHeight(_mobile ? 44 : 38);
  b->setFont(CyberTheme::ui_font(_mobile ? 17 : 14));
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ButtonSkin s;
  s.normal = CyberTheme::glass_box(Qt::transparent, Qt::transparent, 6, 0, 8, 4, 0);
  s.hover = CyberTheme::glass_box(CyberTheme::rgba(0.13, 0.19, 0.28, 0.5), Qt::transparent, 6, 0, 8, 4, 0);
  s.pressed = CyberTheme::glass_box(QColor("#203047"), Qt::transparent, 6, 0, 8, 4, 0);
  s.disabled = s.normal;
  s.focus = CyberTheme::focus_ring(6);
  s.font_color = s.font_hover_color = s.font_pressed_color = s.font_hover_pressed_color = QColor("#E2E8F0");
  CyberTheme::set_button_skin(b, s);
  b->setProperty("qdr_text_align_left", true);
  if (action) connect(b, &QPushButton::clicked, b, [a = std::move(action)] { a(); });
  return b;
}

// The service pointers read here give the starting values, with fixed defaults when a service is
// absent. The handlers ask for the instance again at each change, so they do not depend on a
// pointer kept from the build.
void SettingsModal::_build_general() {
  QWidget* page = _new_page("GENERAL");
  const bool m = _mobile;
  AudioMgr* audio = AudioMgr::instance();
  ThermalGuard* guard = ThermalGuard::instance();

  // Adds a heading and a card under it, and returns the card as the parent for its controls
  // together with the column to put them in.
  auto add_card = [&](const char* heading) {
    _add_section_heading(page, heading);
    auto [panel, col] = _make_sub_card(SUB_CARD_ACCENT);
    panel->setParent(page);
    page->layout()->addWidget(panel);
    return std::make_pair(static_cast<QWidget*>(panel), col);
  };
  auto add_switch = [&](QWidget* parent, QLayout* row, const char* key, bool on, std::function<void(bool)> set,
                        bool click_only_on) {
    auto* sw = new SwitchButton(parent);
    sw->setObjectName(QString("Switch_") + key);
    sw->setFont(CyberTheme::ui_font(m ? 17 : 14));
    sw->setMinimumHeight(m ? 44 : 34);
    // Set before the signal is connected, so showing the stored state neither calls the service
    // nor plays a click.
    sw->setChecked(on);
    // The setter runs before the click sound, so switching effects on is already in force when the
    // click is played.
    connect(sw, &QPushButton::toggled, this, [this, set = std::move(set), click_only_on](bool v) {
      set(v);
      // Turning effects off stays silent: the click would be the first thing not heard.
      if (!click_only_on || v) CyberTheme::play_sfx(this, "ui_click");
    });
    row->addWidget(sw);
    _switches[key] = sw;
    return sw;
  };

  // Audio.
  auto [audio_card, audio_col] = add_card("UI_SET_GROUP_AUDIO");
  // Pairs a text key and a starting value with the AudioMgr setter, so one loop builds the three
  // volume rows.
  struct SliderRow {
    const char* key;
    double value;
    void (AudioMgr::*set)(double);
  };
  const SliderRow sliders[] = {
      {"UI_SET_MASTER_VOL", audio ? audio->master_volume : 0.75, &AudioMgr::set_volume},
      {"UI_SET_BGM_VOL", audio ? audio->bgm_volume : 0.65, &AudioMgr::set_bgm_volume},
      {"UI_SET_SFX_VOL", audio ? audio->sfx_volume : 0.85, &AudioMgr::set_sfx_volume},
  };
  for (const SliderRow& r : sliders) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    QLabel* cap = plain_label(audio_card, m ? 17 : 14, QColor("#E2E8F0"));
    cap->setMinimumWidth(m ? 200 : 150);
    auto* sl = new settings_ui::StepSlider(audio_card);
    sl->setObjectName(QString("Slider_") + r.key);
    sl->setRange(0, 20);  // steps of 0.05
    // Snaps the volume to the nearest step: 0.75 gives step 15, while 0.87 gives 17.4, so step 17,
    // shown as 85%. The signal is connected later, so the service keeps its 0.87 until the slider
    // moves.
    sl->setValue(int(std::lround(std::clamp(r.value, 0.0, 1.0) * 20.0)));
    sl->setMinimumHeight(m ? 40 : 28);
    QLabel* val = plain_label(audio_card, m ? 17 : 14, QColor("#BAE6FD"));
    val->setMinimumWidth(m ? 64 : 48);
    val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    val->setText(percent_text(sl->value() / 20.0));
    // Copied out because `r` refers to a local array that is gone when the slider moves.
    auto set = r.set;
    connect(sl, &QSlider::valueChanged, this, [val, set](int step) {
      const double v = step * 0.05;
      val->setText(percent_text(v));
      if (AudioMgr* a = AudioMgr::instance()) (a->*set)(v);
    });
    row->addWidget(cap);
    row->addWidget(sl, 1);
    row->addWidget(val);
    audio_col->addLayout(row);
    _slider_lbls[r.key] = cap;
    _sliders[r.key] = sl;
    _slider_values[r.key] = val;
  }
  auto* audio_switches = new QHBoxLayout;
  audio_switches->setSpacing(12);
  add_switch(audio_card, audio_switches, "UI_SET_BGM", audio ? audio->bgm_enabled : true, [](bool v) {
    if (AudioMgr* a = AudioMgr::instance()) a->set_bgm_enabled(v);
  }, false);
  add_switch(audio_card, audio_switches, "UI_SET_SFX", audio ? audio->sfx_enabled : true, [](bool v) {
    if (AudioMgr* a = AudioMgr::instance()) a->set_sfx_enabled(v);
  }, true);
  audio_col->addLayout(audio_switches);

  // Language and display.
  auto [lang_card, lang_col] = add_card("UI_SET_GROUP_LANGUAGE_DISPLAY");
  auto* lang_row = new QHBoxLayout;
  lang_row->setSpacing(10);
  _lang_caption = plain_label(lang_card, m ? 17 : 14, QColor("#E2E8F0"));
  _lang_caption->setMinimumWidth(m ? 200 : 150);
  _lang_btn = new QPushButton(lang_card);
  _lang_btn->setObjectName("SettingsLanguage");
  _lang_btn->setMinimumHeight(m ? 44 : 34);
  _lang_btn->setFont(CyberTheme::ui_font(m ? 17 : 14));
  _lang_menu = new QMenu(_lang_btn);
  auto* group = new QActionGroup(_lang_menu);
  group->setExclusive(true);
  // A row's index in this list is also its menu position and the number passed to
  // _on_language_picked, which fetches the list again. The three must keep the same order.
  const std::vector<LocaleRow> rows = LocaleMgr::get_enabled_locales();
  const QString current = ui::current_locale_code();
  for (int i = 0; i < int(rows.size()); ++i) {
    // Each language in its own name, never translated.
    QAction* act = _lang_menu->addAction(QString::fromUtf8(rows[size_t(i)].label));
    act->setCheckable(true);
    group->addAction(act);
    // If no row matches the current locale, `_lang_selected` stays -1 and the button gets no text
    // here.
    if (QString::fromUtf8(rows[size_t(i)].code) == current) {
      act->setChecked(true);
      _lang_selected = i;
      _lang_btn->setText(act->text());
    }
    // Qt emits triggered when the user picks an action but not on setChecked, so marking the
    // current language in code does not start a language change.
    connect(act, &QAction::triggered, this, [this, i] { _on_language_picked(i); });
  }
  _lang_btn->setMenu(_lang_menu);
  CyberTheme::style_button(_lang_btn);
  CyberTheme::style_option_button(_lang_btn, m);
  lang_row->addWidget(_lang_caption);
  lang_row->addWidget(_lang_btn, 1);
  lang_col->addLayout(lang_row);
  auto* power_row = new QHBoxLayout;
  add_switch(lang_card, power_row, "UI_SET_LOW_POWER", guard ? guard->low_power_mode() : false, [](bool v) {
    if (ThermalGuard* g = ThermalGuard::instance()) g->set_low_power_mode(v);
  }, false);
  power_row->addStretch(1);
  lang_col->addLayout(power_row);

  // Gameplay.
  auto [game_card, game_col] = add_card("UI_SET_GROUP_GAMEPLAY");
  auto* game_row = new QHBoxLayout;
  game_row->setSpacing(12);
  _speed_btn = new QPushButton(game_card);
  _speed_btn->setObjectName("SettingsBattleSpeed");
  _speed_btn->setMinimumHeight(m ? 44 : 34);
  _speed_btn->setFont(CyberTheme::ui_font(m ? 17 : 14));
  _speed_btn->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(_speed_btn);
  connect(_speed_btn, &QPushButton::clicked, this, [this] {
    // Toggles between two speeds, split at 1.5: a stored 2.0 becomes 1.0, and 1.0 becomes 2.0.
    // _refresh_speed_text uses the same limit, so the caption agrees with the toggle.
    if (ThermalGuard* g = ThermalGuard::instance()) g->set_battle_speed(g->battle_speed() >= 1.5 ? 1.0 : 2.0);
    CyberTheme::play_sfx(this, "ui_click");
    _refresh_texts();
  });
  game_row->addWidget(_speed_btn);
  add_switch(game_card, game_row, "UI_SET_HAPTICS", audio ? audio->haptics_enabled : true, [](bool v) {
    if (AudioMgr* a = AudioMgr::instance()) a->set_haptics_enabled(v);
  }, false);
  add_switch(game_card, game_row, "UI_SET_SHAKE", guard ? guard->screen_shake_enabled() : true, [](bool v) {
    if (ThermalGuard* g = ThermalGuard::instance()) g->set_screen_shake_enabled(v);
  }, false);
  game_col->addLayout(game_row);
  _tutorial_btn = new QPushButton(game_card);
  _tutorial_btn->setObjectName("BtnTutorialReplay");
  _tutorial_btn->setMinimumHeight(m ? 44 : 34);
  _tutorial_btn->setFont(CyberTheme::ui_font(m ? 17 : 14));
  _tutorial_btn->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(_tutorial_btn);
  connect(_tutorial_btn, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    TutorialOverlay::reset_tutorials();
    _set_status(tr_key("UI_SET_TUTORIAL_RESET_OK"), "ok");
    emit tutorial_replay_requested();  // the root may release the dialog (at the frame's end)
  });
  game_col->addWidget(_tutorial_btn, 0, Qt::AlignLeft);

  // Storage.
  auto [store_card, store_col] = add_card("UI_SET_GROUP_STORAGE");
  _btn_cache = _settings_row([this] { _on_clear_cache(); });
  _btn_cache->setParent(store_card);
  _btn_cache->setObjectName("SettingsClearCache");
  store_col->addWidget(_btn_cache);
  // The cast holds because _new_page gives each page a QVBoxLayout. The stretch takes spare
  // height, so the cards stay at the top.
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

// An index outside the current list is ignored. The locale is set before the signal and the
// refreshes, so listeners and tr_key already see the new language.
void SettingsModal::_on_language_picked(int index) {
  const std::vector<LocaleRow> rows = LocaleMgr::get_enabled_locales();
  if (index < 0 || index >= int(rows.size())) return;
  if (LocaleMgr* lm = LocaleMgr::instance()) lm->set_locale(rows[size_t(index)].code);
  _lang_selected = index;
  const QList<QAction*> acts = _lang_menu->actions();
  if (index < acts.size()) {
    acts[index]->setChecked(true);
    _lang_btn->setText(acts[index]->text());
  }
  CyberTheme::play_sfx(this, "ui_click");
  QPointer<SettingsModal> self(this);
  emit locale_changed();
  // A listener of locale_changed may have deleted the dialog; no member may be touched before this
  // check.
  if (!self) return;
  _refresh_texts();
  _refresh_account_ui();
}

void SettingsModal::_on_tab_pressed(const QString& key) {
  CyberTheme::play_sfx(this, "ui_click");
  _show_page(key);
}

// Before the build this just records the page, which _start then shows. A key without a registered
// page, other than FEEDBACK, leaves the page area blank.
void SettingsModal::_show_page(const QString& page) {
  if (!_started) {
    _active_page = page;
    return;
  }
  // Must run before the pane is hidden, while the focused input can still be found inside it.
  if (page != "FEEDBACK" && _feedback && _feedback->isVisible()) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && _feedback->isAncestorOf(focused)) _feedback->dismiss_keyboard(focused);
  }
  _active_page = page;
  const bool fb = page == "FEEDBACK";
  _feedback->setVisible(fb);
  _page_scroll->setVisible(!fb);
  for (auto& [key, w] : _pages) w->setVisible(key == page);
  _refresh_tabs();
  QPointer<SettingsModal> self(this);
  // Deferred because the scroll range and the size hints depend on the page that has just become
  // visible.
  FrameDriver::defer(this, [self] {
    if (!self) return;
    self->_page_scroll->verticalScrollBar()->setValue(0);
    self->_fit_modal_height();
  });
}

// Uses find, not the index operator, so an unknown key yields null and adds no empty entry. The
// lookups below work the same way.
QWidget* SettingsModal::page(const QString& key) const {
  auto it = _pages.find(key);
  return it == _pages.end() ? nullptr : it->second;
}

QPushButton* SettingsModal::tab(const QString& key) const {
  auto it = _tabs.find(key);
  return it == _tabs.end() ? nullptr : it->second;
}

bool SettingsModal::tab_active(const QString& key) const {
  return key == (_active_page == "DIAGNOSTICS" ? QString("SUPPORT") : _active_page);
}

QSlider* SettingsModal::slider(const char* key) const {
  auto it = _sliders.find(key);
  return it == _sliders.end() ? nullptr : it->second;
}

QLabel* SettingsModal::slider_value(const char* key) const {
  auto it = _slider_values.find(key);
  return it == _slider_values.end() ? nullptr : it->second;
}

QPushButton* SettingsModal::switch_button(const char* key) const {
  auto it = _switches.find(key);
  return it == _switches.end() ? nullptr : it->second;
}

// May be called before the build, when there is no title and there are no tabs yet. Afterwards
// each label has its button, since _build_card loops over the same list.
void SettingsModal::_refresh_tabs() {
  if (!_title) return;
  _title->setText(tr_key("UI_GAME_SETTINGS"));
  for (const auto& [key, label] : TAB_LABELS()) {
    QPushButton* b = _tabs[key];
    b->setText(tr_key(label));
    style_tab(b, tab_active(key), _mobile ? 19 : 15);
    b->update();
  }
}

// Sets captions again without rebuilding controls, so slider positions, switch states and the open
// page survive a language change.
void SettingsModal::_refresh_texts() {
  if (!_started) return;
  _refresh_tabs();
  for (auto& [key, label] : _section_labels) label->setText(tr_key(key));
  if (_feedback) {
    if (_feedback->refresh_texts) _feedback->refresh_texts();
  }
  _close->setText(QString::fromUtf8("\xE2\x9C\x95 ") + tr_key("UI_CLOSE"));
  _refresh_general_texts();
  _refresh_account_texts();
  _refresh_support_texts();
}

// The maps are keyed by text key, so a slider or switch added in _build_general is translated here
// with no further code.
void SettingsModal::_refresh_general_texts() {
  for (auto& [key, cap] : _slider_lbls) cap->setText(tr_key(key));
  for (auto& [key, sw] : _switches) sw->setText(tr_key(key));
  _lang_caption->setText(tr_key("UI_SET_LANG"));
  _refresh_speed_text();
  _tutorial_btn->setText(QString::fromUtf8("\xE2\x97\x88 ") + tr_key("UI_SET_TUTORIAL"));
  _btn_cache->setText(tr_key("UI_SET_CLEAR_CACHE"));
}

// Without a guard the speed counts as 1.0 and reads "1x".
void SettingsModal::_refresh_speed_text() {
  ThermalGuard* g = ThermalGuard::instance();
  const double speed = g ? g->battle_speed() : 1.0;
  _speed_btn->setText(QString("%1: %2").arg(tr_key("UI_SET_BATTLE_SPEED"), speed >= 1.5 ? "2x" : "1x"));
}

// Merges several requests into one deferred fit. The flag is cleared before fitting, so a request
// made during the fit can queue another.
void SettingsModal::_fit_later() {
  if (_fit_queued) return;
  _fit_queued = true;
  QPointer<SettingsModal> self(this);
  FrameDriver::defer(this, [self] {
    if (!self) return;
    self->_fit_queued = false;
    self->_fit_modal_height();
  });
}

// Gives the body the height left after the fixed rows, then freezes the card at its minimum size.
// On a desktop dialog of 1280 x 720 with no safe margins, 1252 x 696 is available, so the card
// aims at 980 x 560; if the chrome takes 120, the body gets 440.
void SettingsModal::_fit_modal_height() {
  if (!isVisible() || !_card) return;
  const SafeMargins sm = ThermalGuard::get_safe_margins();
  const double kb = _active_page == "FEEDBACK" ? _feedback_keyboard_inset : 0.0;
  const int left = int(sm.left) + 14;
  const int right = int(sm.right) + 14;
  const int top = int(sm.top) + 12;
  // The keyboard overlaps the safe margin, so the larger one counts, not their sum: a margin of 34
  // and an inset of 300.4 give 12 + 301 = 313.
  const int bottom = 12 + int(std::ceil(std::max<double>(sm.bottom, kb)));
  const bool keyboard = kb > 0.0;
  // With the keyboard up, the stripe and the header give their room to the feedback pane.
  _stripe->setVisible(!keyboard);
  _header->setVisible(!keyboard);
  const int avail_w = std::max(0, width() - left - right);
  const int avail_h = std::max(0, height() - top - bottom);
  if (auto* outer = qobject_cast<QVBoxLayout*>(layout())) outer->setContentsMargins(left, top, right, bottom);

  const QMargins cm = _card_col->contentsMargins();
  int chrome = cm.top() + cm.bottom();
  for (QWidget* row : {_stripe, _header, static_cast<QWidget*>(_status)}) {
    // The status row counts even while hidden, because its size policy keeps its space.
    if (row->isHidden() && row != _status) continue;
    int h = row->minimumSizeHint().height();
    h = std::max(h, row->minimumHeight());
    if (row == _status) h = std::min(h, 64);
    // Each counted row also brings the one gap that separates it from the next row.
    chrome += h + _card_col->spacing();
  }
  const int target = std::min(avail_h, _mobile ? 650 : 560);
  // Keeps the body usable on a low window: with 200 available and 120 of chrome, 80 would remain,
  // but the floor of min(100, 220) raises it to 100. With the keyboard up there is no floor, so
  // the card can shrink into what is left.
  const int floor = keyboard ? 0 : std::min(avail_h / 2, 220);
  _body->setMinimumHeight(std::max(target - chrome, floor));
  // The card shrinks to its minimum size: it never grows with its content, pages scroll.
  _card->setMinimumSize(0, 0);
  // Lifts the limits left by the previous setFixedSize, so an old size does not restrict the new
  // one.
  _card->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const int w = std::min(avail_w, _mobile ? 1370 : 980);
  _card->setMinimumWidth(w);
  const QSize hint = _card->minimumSizeHint();
  // The content's minimum width wins over the wanted width, so the card can end up wider than w.
  _card->setFixedSize(std::max(w, hint.width()), hint.height());
  layout()->activate();
}

// Shows a message for STATUS_SECONDS, or hides the line when the message is empty. Each call takes
// a new sequence number, which cancels older waits: if A appears at 0 s and B at 2 s, A's wait
// ends at 4 s, sees a newer number and leaves B alone, and B goes at 6 s.
void SettingsModal::_set_status(const QString& msg, const QString& tone) {
  const int seq = ++_status_seq;
  const ToneLook look = tone_look(tone);
  _status_text->setText(msg);
  // The cast relies on _build_card creating `_status` as a BoxPanel; the field has the base type
  // QFrame.
  static_cast<BoxPanel*>(_status)->set_box(CyberTheme::glass_box(look.fill, look.border, 8, 1, 10, 4, 0));
  set_text_color(_status_text, look.text);
  _status->setVisible(!msg.isEmpty());
  _fit_later();
  if (msg.isEmpty() || !isVisible()) return;
  QPointer<SettingsModal> self(this);
  // Takes its values as parameters, not captures: a coroutine copies its parameters into its own
  // frame, while captures would die with this local lambda at the first suspension.
  auto wait = [](QPointer<SettingsModal> self, int seq) -> QCoro::Task<> {
    FrameDriver* fd = FrameDriver::instance();
    if (!fd) co_return;
    const double until = fd->time() + STATUS_SECONDS;
    // Both the driver and the dialog can vanish between frames, so the loop tests both each time.
    // The 1e-9 tolerance stops rounding in the time sum from costing an extra frame.
    QPointer<FrameDriver> driver(fd);
    while (driver && self && driver->time() < until - 1e-9) co_await driver->next_frame();
    if (!self || !driver || self->_status_seq != seq) co_return;
    self->_status->hide();
    self->_fit_modal_height();
  };
  // The returned task is dropped on purpose; a QCoro task starts at once and runs on without its
  // handle.
  wait(self, seq);
}

// Hides at once but deletes later, because this is often called from a click handler of one of the
// dialog's own buttons, and deleting that button during its signal would crash. Clearing the name
// keeps lookups from finding the closing dialog.
void SettingsModal::_close_self() {
  CyberTheme::play_sfx(this, "ui_click");
  hide();
  setObjectName(QString());
  deleteLater();
}

// Goes back one level at a time: a visible licences view closes first, then DIAGNOSTICS returns to
// SUPPORT, and otherwise the dialog closes.
void SettingsModal::_on_escape() {
  if (QWidget* lic = findChild<QWidget*>(LICENSES_NODE); lic && lic->isVisible()) {
    _close_licenses();
    return;
  }
  if (_active_page == "DIAGNOSTICS") {
    _show_page("SUPPORT");
    return;
  }
  _close_self();
}

void SettingsModal::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), CyberTheme::rgba(0.01, 0.02, 0.06, 0.78));
}

// Accepting each press stops Qt from passing it to the parent widget. A left press outside the
// card closes the dialog; the card is a direct child, so its geometry and the event position use
// the same coordinates.
void SettingsModal::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton && _card && !_card->geometry().contains(e->position().toPoint())) _close_self();
}

void SettingsModal::resizeEvent(QResizeEvent* e) {
  ConfirmOverlayEsc::resizeEvent(e);
  // The licences view is sized by hand to cover the whole dialog, so it has to follow each resize.
  if (QWidget* lic = findChild<QWidget*>(LICENSES_NODE)) lic->setGeometry(rect());
  // A resize can arrive before the first show, when there is no card to fit.
  if (_started) _fit_modal_height();
}

}  // namespace qdr
