/*
 * Builds the campaign setup dialog, keeps the player's choices in _selected_ members and turns
 * them into a launch config. open_modal() puts the dialog on the overlay stack and then calls
 * _enter(), which loads data, takes the default curated map, builds the widgets and refreshes
 * them. Click handlers change a member and call _refresh_all(), which restyles the controls from
 * those members. _make_config() reads the same members at launch, with the curated or custom tab
 * deciding which of them count. Closing and launching both finish in _release(), which acts once.
 */
#include "ui/menus/campaign_setup_modal.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "data/data_loader.h"
#include "platform/curated_map_service.h"
#include "platform/platform_info.h"
#include "sim/campaign/campaign_seed.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/curated_leaderboard_modal.h"
#include "ui/menus/menu_widgets.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

const QColor AMBER("#F59E0B");
const QColor SKY("#38BDF8");
const QColor VIOLET("#A855F7");
const QColor GREEN("#22C55E");
const QColor ROSE("#F43F5E");
const QColor SECTION_GREY("#8A9BB4");

// Any other key, NORMAL included, gets the sky accent, so a lookup here never fails.
// difficulty_desc_key() falls back to the standard text in the same way.
QColor difficulty_accent(const QString& d) {
  if (d == "CASUAL") return GREEN;
  if (d == "HARD") return AMBER;
  if (d == "SINGULARITY") return ROSE;
  return SKY;
}

const char* difficulty_desc_key(const QString& d) {
  if (d == "CASUAL") return "UI_DIFF_RELAXED_DESC";
  if (d == "HARD") return "UI_DIFF_HARD_DESC";
  if (d == "SINGULARITY") return "UI_DIFF_APEX_DESC";
  return "UI_DIFF_STD_DESC";
}

uint64_t random_bits() { return QRandomGenerator::global()->generate64(); }

QScrollArea* scroll_area(QWidget* parent, QWidget* content, bool mobile) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area takes ownership of the content, which is why callers may pass a widget without a
  // parent.
  area->setWidget(content);
  area->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget(), which turns the content's background filling on. Set earlier, it
  // would be undone and the panel behind would be covered.
  content->setAutoFillBackground(false);
  CyberTheme::enable_touch_scroll(area, mobile ? 16 : 10);
  return area;
}

}  // namespace

// Returns null without a parent, otherwise the new dialog, which the stack holds and which frees
// itself through _release(). The callback is connected before anything can be clicked, with the
// dialog as context, so the connection ends with it.
CampaignSetupModal* CampaignSetupModal::open_modal(QWidget* parent, const CampaignSetupChoices& choices,
                                                   LaunchFn on_launch) {
  if (!parent) return nullptr;
  auto* dlg = new CampaignSetupModal(nullptr, choices);
  if (on_launch)
    connect(dlg, &CampaignSetupModal::launch_requested, dlg, [on_launch](const CampaignLaunchConfig& c) { on_launch(c); });
  // The stack makes it the root's child at its layer and hands back a dialog it replaces.
  if (QWidget* old = OverlayStack::of(parent)->add(dlg, "CampaignSetupModal", LAYER)) delete old;
  // Building waits until the stack has given the dialog its parent, because _build() reads the
  // parent's height to place the preview.
  dlg->_enter();
  return dlg;
}

// Copies the caller's choices and builds no widgets; that is left to _enter(). The mobile flag is
// read once here and sizes everything built later.
CampaignSetupModal::CampaignSetupModal(QWidget* parent, const CampaignSetupChoices& choices)
    : QWidget(parent), _choices(choices) {
  setObjectName("CampaignSetupModal");
  _mobile = PlatformInfo::current().is_mobile();
  _selected_faction = _choices.faction;
  _selected_game_mode = _choices.mode;
  _selected_difficulty = _choices.difficulty;
  _selected_template = _choices.map_template;
  _selected_size = _choices.size;
  // A caller's stray values fall back to what the dialog can offer.
  if (!WorldTurnSim::is_difficulty_key(_selected_difficulty.toStdString())) _selected_difficulty = "NORMAL";
  // The dialog has buttons for 2 to 5 players, so a caller's 8 becomes 5 and a 0 becomes 2.
  _selected_players = std::clamp(_choices.players, 2, 5);
}

// The owner property is compared with this dialog before deleting, so a leaderboard opened by
// someone else survives. A replaced dialog that is deleted directly passes through here too.
CampaignSetupModal::~CampaignSetupModal() {
  // The leaderboard panel is this dialog's, whatever layer it is drawn at.
  if (auto* stack = OverlayStack::find_stack(this))
    if (QWidget* lb = stack->find("CuratedLeaderboardModal"); lb && lb->property("qdr_owner").value<QObject*>() == this)
      delete stack->take("CuratedLeaderboardModal");
}

// Must run once, after the dialog is on the stack. A loader made here is kept in _own_loader, so
// the raw _loader pointer stays valid as long as the dialog does.
void CampaignSetupModal::_enter() {
  if (!_choices.loader) {
    _own_loader = std::make_unique<DataLoader>();
    (void)_own_loader->load_all();
  }
  _loader = _choices.loader ? _choices.loader : _own_loader.get();
  // The pack has to be loaded before the default map is asked for.
  CuratedMapService::ensure_loaded();
  const ojson def = CuratedMapService::get_default_map();
  if (def.is_object() && !def.empty()) {
    _selected_curated_id = QString::fromStdString(read_str(def, "id"));
    // The default map's player count replaces the one the caller passed. Without that field the
    // caller's number stays.
    if (def.contains("player_count")) _selected_players = static_cast<int>(read_int(def, "player_count", 5));
  }
  _build();
  _refresh_all();
  _trigger_background_sync();
}

// --- frame ---

void CampaignSetupModal::paintEvent(QPaintEvent*) { menu_ui::paint_veil(this, 0.82); }

void CampaignSetupModal::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _layout_card();
}

// A plain QWidget ignores presses, which then pass to its parent. Accepting them keeps clicks on
// the veil from reaching the screen below.
void CampaignSetupModal::mousePressEvent(QMouseEvent* e) { e->accept(); }

// Centres the card, leaving 48 px of width and 32 px of height free until the caps apply. A 1280
// by 720 desktop window gives 1040 by 610 at (120, 55); on mobile the same window gives 1232 by
// 656. The floor of 200 wins in tiny windows. Resize events may come before _build(), hence the
// null check.
void CampaignSetupModal::_layout_card() {
  if (!_card) return;
  const int cw = std::max(200, std::min(width() - 48, _mobile ? 1260 : 1040));
  const int ch = std::max(200, std::min(height() - 32, _mobile ? 656 : 610));
  _card->setGeometry((width() - cw) / 2, (height() - ch) / 2, cw, ch);
}

// Hides the dialog and takes it off the stack at once, but frees it from the event loop. It is
// called from the click handlers of its own buttons, and deleting it there would destroy the
// button while its signal is still running. _done turns a second call into a no-op.
void CampaignSetupModal::_release() {
  if (_done) return;
  _done = true;
  hide();
  setObjectName(QString());
  if (auto* stack = OverlayStack::find_stack(this)) stack->take("CampaignSetupModal");
  deleteLater();
}

// --- building ---

QWidget* CampaignSetupModal::_section(QWidget* parent, QVBoxLayout* col, const char* key) {
  QLabel* l = menu_ui::label(parent, tr_key(key), _mobile ? 15 : 12, SECTION_GREY, false, true);
  col->addSpacing(6);
  col->addWidget(l);
  return l;
}

// The button is not made checkable: its selected look comes from style_toggle() in _refresh_all().
// This also matters for touch, since TouchScrollHelper skips checkable buttons when it cancels the
// press a drag began on.
QPushButton* CampaignSetupModal::_toggle(QWidget* parent, const QString& text, const QString& name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setFont(CyberTheme::ui_font(_mobile ? 17 : 13, true));
  b->setMinimumHeight(_mobile ? 46 : 34);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Creates the whole widget tree once. _refresh_all() uses the pointers stored here without null
// checks, apart from _card, so a control it styles must be created before this method returns.
void CampaignSetupModal::_build() {
  _card = menu_ui::panel(this, CyberTheme::glass_box(QColor("#0B1626"), CyberTheme::with_alpha(SKY, 0.55), 14, 1, 18, 14, 18));
  _card->setObjectName("SetupCard");
  auto* col = new QVBoxLayout(_card);
  col->setContentsMargins(20, 14, 20, 16);
  col->setSpacing(10);

  // Header.
  auto* header = new QHBoxLayout;
  header->addWidget(menu_ui::label(_card, tr_key("UI_SETUP_TITLE"), _mobile ? 28 : 22, QColor("#F8FAFC"), false, true));
  header->addSpacing(12);
  _pack_ver = menu_ui::label(_card, QString(), _mobile ? 15 : 12, QColor("#7C8DA6"));
  header->addWidget(_pack_ver, 0, Qt::AlignBottom);
  header->addStretch(1);
  auto* close = new QPushButton(QString::fromUtf8("\xE2\x9C\x95"), _card);
  close->setObjectName("BtnSetupClose");
  close->setFont(CyberTheme::ui_font(_mobile ? 20 : 16, true));
  close->setFixedSize(_mobile ? 48 : 38, _mobile ? 48 : 38);
  CyberTheme::style_button(close);
  connect(close, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    // Listeners hear closed() before the dialog is hidden and leaves the stack.
    emit closed();
    _release();
  });
  header->addWidget(close);
  col->addLayout(header);

  auto* columns = new QHBoxLayout;
  columns->setSpacing(16);
  col->addLayout(columns, 1);

  // Left column: tabs, hint, curated list or custom panel.
  auto* left = new QWidget(_card);
  auto* lcol = new QVBoxLayout(left);
  lcol->setContentsMargins(0, 0, 0, 0);
  lcol->setSpacing(8);
  auto* tabs = new QHBoxLayout;
  _tab_curated = _toggle(left, QString::fromUtf8("\xE2\x98\x85 ") + tr_key("UI_SETUP_TAB_CURATED"), "TabCurated");
  _tab_custom = _toggle(left, QString::fromUtf8("\xE2\x9C\xA6 ") + tr_key("UI_SETUP_TAB_CUSTOM"), "TabCustom");
  connect(_tab_curated, &QPushButton::clicked, this, [this] { _set_tab("CURATED"); });
  connect(_tab_custom, &QPushButton::clicked, this, [this] { _set_tab("CUSTOM"); });
  tabs->addWidget(_tab_curated, 1);
  tabs->addWidget(_tab_custom, 1);
  lcol->addLayout(tabs);
  _hint = menu_ui::label(left, QString(), _mobile ? 15 : 12, QColor("#9CAFC8"), true);
  lcol->addWidget(_hint);
  auto* curated_content = new QWidget;
  // The layout must be in place before scroll_area() calls setWidget(), or content added to it
  // later may not show. The cards are filled in by _rebuild_curated_cards() near the end of
  // _build().
  _curated_list = new QVBoxLayout(curated_content);
  _curated_list->setContentsMargins(0, 0, 6, 0);
  _curated_list->setSpacing(8);
  _curated_area = scroll_area(left, curated_content, _mobile);
  _curated_area->setObjectName("CuratedList");
  lcol->addWidget(_curated_area, 1);
  // Both tabs' areas sit in the same column and _refresh_all() shows one of them. Hiding instead
  // of rebuilding keeps the typed seed when the player switches tabs.
  _custom_area = scroll_area(left, _build_custom_panel(nullptr), _mobile);
  _custom_area->setObjectName("CustomPanel");
  lcol->addWidget(_custom_area, 1);
  // Stretch 125 against 100 for the right column: of 900 px the left gets 500 and the right 400,
  // as far as minimum sizes allow.
  columns->addWidget(left, 125);

  // Right column: preview, faction, hero picker, players, mode, difficulty; launch below.
  auto* right = new QWidget(_card);
  auto* rcol_outer = new QVBoxLayout(right);
  rcol_outer->setContentsMargins(0, 0, 0, 0);
  rcol_outer->setSpacing(10);
  auto* rcontent = new QWidget;
  auto* rcol = new QVBoxLayout(rcontent);
  rcol->setContentsMargins(0, 0, 6, 0);
  rcol->setSpacing(6);
  QWidget* preview = _build_preview_card(rcontent);
  // In a parent under 500 px high the preview moves below the hero picker, so the choices come
  // first. This is decided once while building; a later resize does not move it.
  const bool low = parentWidget() && parentWidget()->height() < 500;
  if (!low) rcol->addWidget(preview);

  _section(rcontent, rcol, "UI_SETUP_FACTION_LABEL");
  _faction_box = new QPushButton(rcontent);
  _faction_box->setObjectName("FactionPicker");
  _faction_box->setFont(CyberTheme::ui_font(_mobile ? 17 : 14, true));
  _faction_box->setMinimumHeight(_mobile ? 46 : 34);
  CyberTheme::style_button(_faction_box);
  auto* menu = new QMenu(_faction_box);
  for (const char* f : FACTION_IDS) {
    const QString id = f;
    QAction* act = menu->addAction(tr_key("FAC_" + id));
    act->setData(id);
    // The id is captured by value, as the action fires long after the loop ends. Heroes are
    // refreshed for the new faction before _refresh_all() fills the preview.
    connect(act, &QAction::triggered, this, [this, id] {
      CyberTheme::play_sfx(this, "ui_click");
      _selected_faction = id;
      _faction_box->setText(tr_key("FAC_" + id));
      _refresh_heroes();
      _refresh_all();
    });
  }
  _faction_box->setMenu(menu);
  CyberTheme::style_option_button(_faction_box, _mobile);
  // A push button with a menu does not show the chosen entry by itself, so the text is set here
  // and again whenever an action fires.
  _faction_box->setText(tr_key("FAC_" + _selected_faction));
  rcol->addWidget(_faction_box);
  _build_hero_picker(rcontent, rcol);
  if (low) rcol->addWidget(preview);

  _section(rcontent, rcol, "UI_SETUP_PLAYERS_LABEL");
  auto* prow = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    // Slot i stands for i + 2 players, so slots 0 to 3 mean 2 to 5. _refresh_all() counts the same
    // way and both loops must change together.
    const int n = i + 2;
    QPushButton* b = _toggle(rcontent, tr_fmt("UI_SETUP_PLAYERS_FMT", {n}), QString("Players_%1").arg(n));
    connect(b, &QPushButton::clicked, this, [this, n] {
      CyberTheme::play_sfx(this, "ui_click");
      _selected_players = n;
      _refresh_all();
    });
    _player_btns[static_cast<size_t>(i)] = b;
    prow->addWidget(b, 1);
  }
  rcol->addLayout(prow);

  _section(rcontent, rcol, "UI_SETUP_MODE_LABEL");
  auto* mrow = new QHBoxLayout;
  for (const char* m : {"BLACK_BOX", "CONQUEST"}) {
    QPushButton* b = _toggle(rcontent, tr_key(QString("CAMPAIGN_") + m), QString("Mode_") + m);
    // This untranslated key is what the map, the comparison in _refresh_all() and the launch
    // config use; the translated text is for display.
    const QString mode = m;
    connect(b, &QPushButton::clicked, this, [this, mode] {
      CyberTheme::play_sfx(this, "ui_click");
      _selected_game_mode = mode;
      _refresh_all();
    });
    _mode_btns[mode] = b;
    mrow->addWidget(b, 1);
  }
  rcol->addLayout(mrow);

  _section(rcontent, rcol, "UI_SETUP_DIFF_LABEL");
  auto* drow = new QHBoxLayout;
  for (const char* d : WorldTurnSim::DIFFICULTY_KEYS) {
    QPushButton* b = _toggle(rcontent, tr_key(QString("DIFF_") + d), QString("Diff_") + d);
    const QString diff = d;
    connect(b, &QPushButton::clicked, this, [this, diff] {
      CyberTheme::play_sfx(this, "ui_click");
      _selected_difficulty = diff;
      _refresh_all();
    });
    _diff_btns[diff] = b;
    drow->addWidget(b, 1);
  }
  rcol->addLayout(drow);
  _diff_desc = menu_ui::label(rcontent, QString(), _mobile ? 15 : 12, QColor("#9CAFC8"), true);
  rcol->addWidget(_diff_desc);
  rcol->addStretch(1);
  // The options scroll inside their own area while the launch button is added to the outer column,
  // so it stays in view on short screens.
  _right_area = scroll_area(right, rcontent, _mobile);
  _right_area->setObjectName("SetupOptions");
  rcol_outer->addWidget(_right_area, 1);

  _launch_btn = new QPushButton(tr_key("UI_SETUP_LAUNCH_BTN"), right);
  _launch_btn->setObjectName("BtnLaunchCampaign");
  _launch_btn->setFont(CyberTheme::ui_font(_mobile ? 20 : 16, true));
  _launch_btn->setMinimumHeight(_mobile ? 56 : 44);
  CyberTheme::style_primary_cta(_launch_btn);
  connect(_launch_btn, &QPushButton::clicked, this, &CampaignSetupModal::_on_launch_pressed);
  rcol_outer->addWidget(_launch_btn);
  columns->addWidget(right, 100);

  _rebuild_curated_cards();
  _refresh_heroes();
  _layout_card();
  // A child created after its parent became visible stays hidden until it is shown explicitly.
  _card->show();
}

// With a null parent the panel belongs to nobody until the scroll area takes it, so the caller
// must hand it over. It is built even when the curated tab is open, because _refresh_all() styles
// its buttons in either tab.
QWidget* CampaignSetupModal::_build_custom_panel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(0, 0, 6, 0);
  col->setSpacing(6);
  _section(panel, col, "UI_SETUP_TPL_LABEL");
  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  int i = 0;
  for (std::string_view t : WorldMapGen::VALID_TEMPLATES) {
    // A string_view need not end in a zero byte, so the length is passed along.
    const QString tpl = QString::fromUtf8(t.data(), static_cast<int>(t.size()));
    QPushButton* b = _toggle(panel, tr_key("MAP_TPL_" + tpl), "Tpl_" + tpl);
    connect(b, &QPushButton::clicked, this, [this, tpl] {
      CyberTheme::play_sfx(this, "ui_click");
      _selected_template = tpl;
      _refresh_all();
    });
    _template_btns[tpl] = b;
    // Two columns filled row by row: index 3 lands in row 1, column 1.
    grid->addWidget(b, i / 2, i % 2);
    ++i;
  }
  col->addLayout(grid);
  _tpl_desc = menu_ui::label(panel, QString(), _mobile ? 15 : 12, QColor("#9CAFC8"), true);
  col->addWidget(_tpl_desc);

  _section(panel, col, "UI_SETUP_SIZE_LABEL");
  auto* srow = new QHBoxLayout;
  for (const char* s : {"STANDARD", "LARGE", "EPIC"}) {
    const QString size = s;
    const QString full = tr_key("MAP_SIZE_" + size);
    // The button shows the text before " (" and the tooltip shows all of it, so "Large (more
    // tiles)" reads "Large". A translation without a bracket gives -1 and is used whole.
    const int cut = full.indexOf(" (");
    QPushButton* b = _toggle(panel, cut >= 0 ? full.left(cut) : full, "Size_" + size);
    b->setToolTip(full);
    connect(b, &QPushButton::clicked, this, [this, size] {
      CyberTheme::play_sfx(this, "ui_click");
      _selected_size = size;
      _refresh_all();
    });
    _size_btns[size] = b;
    srow->addWidget(b, 1);
  }
  col->addLayout(srow);

  _section(panel, col, "UI_SETUP_SEED_LABEL");
  auto* seed_row = new QHBoxLayout;
  _seed_edit = new QLineEdit(panel);
  _seed_edit->setObjectName("SeedInput");
  _seed_edit->setPlaceholderText(tr_key("UI_SETUP_SEED_PLACEHOLDER"));
  _seed_edit->setFont(CyberTheme::ui_font(_mobile ? 17 : 14));
  _seed_edit->setMinimumHeight(_mobile ? 46 : 34);
  _seed_edit->setMaxLength(64);
  CyberTheme::style_input(_seed_edit);
  seed_row->addWidget(_seed_edit, 1);
  auto* roll = new QPushButton(QString::fromUtf8("\xE2\x9F\xB3 ") + tr_key("UI_SETUP_SEED_ROLL"), panel);
  roll->setObjectName("BtnSeedRoll");
  roll->setFont(CyberTheme::ui_font(_mobile ? 17 : 13, true));
  roll->setMinimumHeight(_mobile ? 46 : 34);
  CyberTheme::style_button(roll);
  connect(roll, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    // The upper bound is exclusive, so the roll gives 10000 to 999999. It merely fills the field;
    // the seed is taken from the text at launch.
    _seed_edit->setText(QString::number(QRandomGenerator::global()->bounded(10000, 1000000)));
  });
  seed_row->addWidget(roll);
  col->addLayout(seed_row);
  col->addStretch(1);
  return panel;
}

// --- refresh ---

void CampaignSetupModal::_set_tab(const QString& tab) {
  CyberTheme::play_sfx(this, "ui_click");
  _tab_mode = tab;
  if (tab == "CURATED") {
    const ojson map = CuratedMapService::get_map_by_id(_selected_curated_id.toStdString());
    // The custom tab allows 5 players, so coming back to a map for 3 lowers 5 to 3, and it stays 3
    // afterwards. The inner max keeps the upper bound at 2 or more, since std::clamp is undefined
    // when the bounds are reversed.
    if (!map.empty()) _selected_players = std::clamp(_selected_players, 2, static_cast<int>(std::max<int64_t>(2, read_int(map, "player_count", 5))));
  }
  _refresh_all();
}

// The highest player count to offer. Custom maps, unknown curated ids and maps without a count
// give 5; a curated count is held to 2 to 5, the range of the buttons.
int CampaignSetupModal::_player_limit() const {
  if (_tab_mode != "CURATED") return 5;
  const ojson map = CuratedMapService::get_map_by_id(_selected_curated_id.toStdString());
  if (map.empty()) return 5;
  return static_cast<int>(std::clamp<int64_t>(read_int(map, "player_count", 5), 2, 5));
}

// Brings the controls in line with the _selected_ members and can be called at any time, doing
// nothing before _build(). It may also lower _selected_players, so callers should not rely on the
// old count afterwards.
void CampaignSetupModal::_refresh_all() {
  if (!_card) return;
  const bool curated = _tab_mode == "CURATED";
  menu_ui::style_toggle(_tab_curated, AMBER, curated);
  menu_ui::style_toggle(_tab_custom, SKY, !curated);
  _curated_area->setVisible(curated);
  _custom_area->setVisible(!curated);
  _hint->setText(tr_key(curated ? "UI_SETUP_CURATED_HINT" : "UI_SETUP_CUSTOM_HINT"));
  _pack_ver->setText(tr_fmt("UI_SETUP_PACK_VER_FMT", {CuratedMapService::get_pack_version()}));
  _highlight_curated_cards();
  for (auto& [tpl, b] : _template_btns) menu_ui::style_toggle(b, SKY, tpl == _selected_template);
  for (auto& [size, b] : _size_btns) menu_ui::style_toggle(b, SKY, size == _selected_size);
  _tpl_desc->setText(tr_key("MAP_TPL_DESC_" + _selected_template));
  const int limit = _player_limit();
  // Runs before the button loop, which highlights the selected count. With a limit of 3 a selected
  // 5 becomes 3, button 3 lights up, and 4 and 5 are disabled. An id missing from the pack leaves
  // the count alone.
  if (curated && !CuratedMapService::get_map_by_id(_selected_curated_id.toStdString()).empty())
    _selected_players = std::clamp(_selected_players, 2, limit);
  for (int i = 0; i < 4; ++i) {
    QPushButton* b = _player_btns[static_cast<size_t>(i)];
    const int n = i + 2;
    const bool enabled = n <= limit;
    b->setEnabled(enabled);
    menu_ui::style_toggle(b, SKY, enabled && n == _selected_players);
    if (enabled) {
      // Setting null deletes the old effect and restores full opacity. The disabled branch keeps
      // an effect that is already there, so repeated refreshes do not make new ones.
      b->setGraphicsEffect(nullptr);
    } else if (!b->graphicsEffect()) {
      auto* fx = new QGraphicsOpacityEffect(b);
      fx->setOpacity(0.36);
      b->setGraphicsEffect(fx);
    }
  }
  for (auto& [m, b] : _mode_btns) menu_ui::style_toggle(b, m == "BLACK_BOX" ? VIOLET : SKY, m == _selected_game_mode);
  for (auto& [d, b] : _diff_btns) menu_ui::style_toggle(b, difficulty_accent(d), d == _selected_difficulty);
  _diff_desc->setText(tr_key(difficulty_desc_key(_selected_difficulty)));
  // Comes last so the preview is filled after the player count has been corrected.
  _fill_preview();
}

// --- launch ---

CampaignLaunchConfig CampaignSetupModal::_make_config(bool read_seed_field) const {
  // Starts from the custom tab's values and lets a curated map override template, size and
  // players. An empty object is the failure result, returned when the selected curated map cannot
  // be found.
  CampaignLaunchConfig c = ojson::object();
  c["faction"] = _selected_faction.toStdString();
  c["hero_id"] = _selected_hero.toStdString();
  c["mode"] = _selected_game_mode.toStdString();
  c["difficulty"] = _selected_difficulty.toStdString();
  // The mask keeps 31 bits, giving 0 to 2147483647. A new number is drawn on each call, so two
  // configs made from the same curated choices normally differ in seed.
  c["seed"] = static_cast<int64_t>(random_bits() & 0x7FFFFFFFu);
  c["curated_map"] = ojson::object();
  c["template"] = _selected_template.toStdString();
  c["size"] = _selected_size.toStdString();
  c["players"] = _selected_players;
  if (_tab_mode == "CURATED") {
    ojson map = CuratedMapService::get_map_by_id(_selected_curated_id.toStdString());
    if (map.empty()) return ojson::object();
    c["template"] = read_str(map, "template_id", "STANDARD_RING");
    c["size"] = read_str(map, "size_preset", "STANDARD");
    // Clamped again, so the config respects the map even if the controls were not refreshed: 5
    // selected on a map for 4 gives 4.
    c["players"] = std::clamp<int64_t>(_selected_players, 2, std::max<int64_t>(2, read_int(map, "player_count", 5)));
    // Moved last, because the lines above still read from the map.
    c["curated_map"] = std::move(map);
  } else if (read_seed_field && _seed_edit) {
    // The random seed drawn above goes in beside the text, and the seed that comes back replaces
    // it. Curated maps never read the field.
    const CampaignSeed s = campaign_seed_from_text(_seed_edit->text().toStdString(), read_int(c, "seed", 0));
    c["seed"] = s.seed;
  }
  return c;
}

CampaignLaunchConfig CampaignSetupModal::launch_config() const { return _make_config(true); }

// An empty config leaves the dialog open and emits nothing. While launch_requested() is being
// handled _done is set, so a nested launch or _release() returns at once.
void CampaignSetupModal::_on_launch_pressed() {
  if (_done) return;
  CampaignLaunchConfig c = _make_config(true);
  if (c.empty()) return;  // the selected curated map left the pack
  CyberTheme::play_sfx(this, "skill_support");
  // A listener may delete the dialog during the signal, and this pointer then turns null, so no
  // member is touched afterwards.
  QPointer<CampaignSetupModal> self(this);
  _done = true;
  emit launch_requested(c);
  // The start may have failed or even replaced this dialog; it goes all the same.
  if (self) {
    // Cleared because _release() returns early while _done is set, which would leave the dialog on
    // the stack.
    _done = false;
    _release();
  }
}

}  // namespace qdr
