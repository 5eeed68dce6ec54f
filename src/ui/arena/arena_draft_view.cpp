// The draft screen's frame: layout, steps, footer, the offline timer, the online banner and
// countdown, the town picture and the texts. The steps' contents and the confirmation live in
// arena_draft_view_picks.cpp.

#include "ui/arena/arena_draft_view.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

#include "data/data_loader.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/clock.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "sim/arena/arena_draft_confirm.h"
#include "ui/arena/arena_draft_widgets.h"
#include "ui/kit/art_paths.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/fit_label.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

bool mobile() { return PlatformInfo::current().is_mobile(); }

// Sets the weight as well as the size, so a call without the last argument also turns bold off.
void set_px(QWidget* w, int px, bool bold = false) {
  QFont f = w->font();
  f.setPixelSize(px);
  f.setBold(bold);
  w->setFont(f);
}

// WindowText is the palette role a QLabel draws its text with; the other roles keep their colours.
void set_color(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, c);
  w->setPalette(pal);
}

void set_pt(QWidget* w, int points, bool bold = false) {
  QFont f = w->font();
  f.setPointSize(points);
  f.setBold(bold);
  w->setFont(f);
}

}  // namespace

ArenaDraftView::ArenaDraftView(QWidget* parent) : QWidget(parent) { setObjectName("ArenaDraftView"); }

// Meant to run once, since _build() creates the layout and every widget. The loader is stored
// first because other methods take a set loader to mean that the screen is ready, and the seed is
// set before _build(), which ends by rolling the offers.
void ArenaDraftView::init_draft(const DataLoader& p_loader) {
  loader = &p_loader;
  // The clock counts whole seconds, so two drafts started within the same second get the same
  // seed.
  draft_seed = Clock::current().unix_seconds() & ArenaDraftConfirm::SEED_MASK;
  draft_time_left = DRAFT_SECONDS;
  rerolls_used = 0;
  _battle_submitted = false;
  _build();
  _driver = FrameDriver::instance();
  // These frames drive both countdowns; without a driver the offline timer stands still and no
  // draft starts by itself.
  if (_driver) connect(_driver, &FrameDriver::frame, this, &ArenaDraftView::_on_frame);
  _sync_rerolls_left();
  refresh_texts();
}

// The top bar, tabs, body and footer have to exist before the first _select_step(), which shows,
// hides and restyles parts of all of them.
void ArenaDraftView::_build() {
  auto* col = new QVBoxLayout(this);
  const int m = mobile() ? 10 : 16;
  col->setContentsMargins(m, 8, m, 8);
  col->setSpacing(8);
  _build_top_bar(col);

  // The online banner: turn text and countdown.
  auto* banner = new DraftPanel(this);
  banner->setObjectName("DraftOnlineBanner");
  online_banner = banner;
  auto* brow = new QHBoxLayout(banner);
  brow->setContentsMargins(14, 8, 14, 8);
  banner_turn = draft_label(banner, 15, QColor("#FDE047"), true, true);
  brow->addWidget(banner_turn, 1);
  banner_countdown = draft_label(banner, 15, QColor("#FDE047"), true);
  brow->addWidget(banner_countdown);
  // Stays hidden until configure_online_room() gets a room id.
  banner->hide();
  col->addWidget(banner);

  // Step tabs.
  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(8);
  _tab_group = new QButtonGroup(this);
  _tab_group->setExclusive(true);
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString("BtnDraftStep%1").arg(i + 1));
    b->setCheckable(true);
    b->setFixedHeight(mobile() ? 44 : 40);
    CyberTheme::style_button(b);
    set_px(b, 15, true);
    _tab_group->addButton(b, i);
    // Connected to clicked, which only a press emits, so the setChecked() calls in _select_step()
    // do not lead back here.
    connect(b, &QPushButton::clicked, this, [this, i] { _select_step(i); });
    tabs->addWidget(b, 1);
    step_tabs[static_cast<size_t>(i)] = b;
  }
  col->addLayout(tabs);
  _build_body(col);
  _build_footer(col);

  // Building ends with step 0, the growth packs, the offers, the cards and rows.
  _select_step(0);
  growth_choices = ArenaDraftSim::get_growth_packs();
  _roll_draft_pools();
  _rebuild_heroes();
  _rebuild_enemy_heroes();
  _rebuild_draft_rows();
  _refresh_preview_card();
}

void ArenaDraftView::_build_top_bar(QVBoxLayout* col) {
  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  back_btn = new QPushButton(this);
  back_btn->setObjectName("BtnDraftBack");
  CyberTheme::style_button(back_btn);
  set_pt(back_btn, mobile() ? 19 : 16);
  connect(back_btn, &QPushButton::clicked, this, &ArenaDraftView::back_requested);
  top->addWidget(back_btn);
  title_lbl = new ui::FitLabel(this);
  // With the width hint ignored, a long title cannot widen the window; the label gets what the
  // neighbouring boxes leave and fits its text into that.
  title_lbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title_lbl->setObjectName("DraftTitle");
  set_color(title_lbl, QColor("#F8FAFC"));
  title_lbl->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  top->addWidget(title_lbl, 1);

  // The label and the three tier buttons share one box, so an online room can hide them with a
  // single call.
  tier_box = new QWidget(this);
  auto* trow = new QHBoxLayout(tier_box);
  trow->setContentsMargins(0, 0, 0, 0);
  trow->setSpacing(4);
  _ai_label = draft_label(tier_box, 13, QColor("#94A3B8"));
  trow->addWidget(_ai_label);
  const char* tier_names[] = {"BtnAiCasual", "BtnAiStandard", "BtnAiMaster"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(tier_box);
    b->setObjectName(tier_names[i]);
    set_px(b, 13, true);
    connect(b, &QPushButton::clicked, this, [this, i] {
      // A press on the tier already chosen makes no sound and restyles nothing.
      if (i == selected_ai_tier_idx) return;
      CyberTheme::play_sfx(this, "ui_click");
      selected_ai_tier_idx = i;
      _refresh_ai_tier_buttons();
    });
    trow->addWidget(b);
    tier_buttons[static_cast<size_t>(i)] = b;
  }
  top->addWidget(tier_box);

  record_badge = draft_label(this, 13, QColor("#FDE68A"), true);
  record_badge->setObjectName("DraftRecordBadge");
  record_badge->hide();
  top->addWidget(record_badge);

  auto* timer_panel = new DraftPanel(this);
  timer_panel->set_look(QColor(15, 23, 42, 230), QColor(253, 224, 71, 110));
  auto* tl = new QHBoxLayout(timer_panel);
  tl->setContentsMargins(12, 4, 12, 4);
  // The label must stay a direct child of this panel: configure_online_room() hides the panel
  // through the label's parentWidget().
  timer_lbl = draft_label(timer_panel, 17, QColor("#FDE047"), true);
  timer_lbl->setObjectName("DraftTimer");
  tl->addWidget(timer_lbl);
  top->addWidget(timer_panel);
  col->addLayout(top);
}

// The left side holds the contents of all three steps in one scroll area, and _select_step() shows
// the parts that belong to the current step. The right side is the preview card, visible in every
// step.
void ArenaDraftView::_build_body(QVBoxLayout* col) {
  auto* body = new QHBoxLayout;
  body->setSpacing(10);
  const int deadzone = mobile() ? 16 : 10;

  _step_scroll = new QScrollArea(this);
  _step_scroll->setObjectName("DraftStepArea");
  _step_scroll->setWidgetResizable(true);
  _step_scroll->setFrameShape(QFrame::NoFrame);
  _step_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _step_scroll->viewport()->setAutoFillBackground(false);
  // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
  auto* steps = new QWidget;
  steps->setAutoFillBackground(false);
  auto* sc = new QVBoxLayout(steps);
  sc->setContentsMargins(2, 2, 8, 8);
  sc->setSpacing(10);
  _faction_heading = draft_label(steps, 16, QColor("#7DD3FC"), true);
  sc->addWidget(_faction_heading);
  _faction_row = new QWidget(steps);
  auto* frow = new QGridLayout(_faction_row);
  frow->setContentsMargins(0, 0, 0, 0);
  frow->setSpacing(8);
  // Buttons are added in the order of faction_ids, and refresh_texts() relies on both lists
  // sharing one index. All start in grid row 0 and get their real places from
  // _flow_faction_buttons().
  for (size_t i = 0; i < faction_ids.size(); ++i) {
    auto* b = new QPushButton(_faction_row);
    b->setObjectName(QString::fromStdString("BtnFaction_" + faction_ids[i]));
    b->setMinimumHeight(40);
    set_px(b, 14, true);
    connect(b, &QPushButton::clicked, this, [this, i] { _select_faction(static_cast<int>(i)); });
    frow->addWidget(b, 0, static_cast<int>(i));
    faction_buttons.push_back(b);
  }
  sc->addWidget(_faction_row);
  _hero_box = new QWidget(steps);
  _hero_grid = new QGridLayout(_hero_box);
  _hero_grid->setContentsMargins(0, 0, 0, 0);
  _hero_grid->setSpacing(10);
  sc->addWidget(_hero_box);
  _brief = new DraftPanel(steps);
  auto* bl = new QVBoxLayout(_brief);
  bl->setContentsMargins(14, 10, 14, 12);
  _brief_title = draft_label(_brief, 15, QColor("#E2E8F0"), true, true);
  _brief_body = draft_label(_brief, 13, QColor("#CBD5E1"), false, true);
  bl->addWidget(_brief_title);
  bl->addWidget(_brief_body);
  sc->addWidget(_brief);
  // The index decides the step: _select_step() shows rows 0 to 2 in the second step and rows 3 to
  // 5 in the third.
  for (size_t r = 0; r < _rows.size(); ++r) {
    auto* row = new QWidget(steps);
    auto* rl = new QVBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(6);
    _row_headings[r] = draft_label(row, 15, QColor("#7DD3FC"), true);
    rl->addWidget(_row_headings[r]);
    _row_grids[r] = _make_draft_grid();
    rl->addLayout(_row_grids[r]);
    sc->addWidget(row);
    _rows[r] = row;
  }
  // Takes up the spare height, so a step with little content stays at the top.
  sc->addStretch(1);
  _step_scroll->setWidget(steps);
  // The faction row wraps to the width the list really has.
  _step_scroll->viewport()->installEventFilter(this);
  CyberTheme::enable_touch_scroll(_step_scroll, deadzone);
  body->addWidget(_step_scroll, 145);

  _preview_scroll = new QScrollArea(this);
  _preview_scroll->setObjectName("DraftPreview");
  _preview_scroll->setWidgetResizable(true);
  _preview_scroll->setFrameShape(QFrame::NoFrame);
  _preview_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _preview_scroll->viewport()->setAutoFillBackground(false);
  auto* card = new DraftPanel;
  card->set_look(QColor(10, 18, 33, 235), QColor(56, 189, 248, 90));
  auto* pc = new QVBoxLayout(card);
  pc->setContentsMargins(14, 12, 14, 14);
  pc->setSpacing(10);
  _build_preview(pc);
  _preview_scroll->setWidget(card);
  CyberTheme::enable_touch_scroll(_preview_scroll, deadzone);
  // The two sides share the width as 145 to 85: of 1150 free pixels the steps get 725 and the
  // preview 425, as long as their minimum sizes allow it.
  body->addWidget(_preview_scroll, 85);
  col->addLayout(body, 1);
}

void ArenaDraftView::_build_preview(QVBoxLayout* pc) {
  // The layout was installed on the card, so its parent widget is the card, which becomes the
  // parent of the labels and tiles made here.
  QWidget* card = pc->parentWidget();
  auto* pic = new DraftPicture(card);
  pic->setObjectName("DraftTownPicture");
  pic->setMinimumHeight(mobile() ? 102 : 124);
  // Shown only after _refresh_town_preview() has an image for it.
  pic->hide();
  pc->addWidget(pic);
  town_picture = pic;
  auto* head = new QHBoxLayout;
  head->setSpacing(10);
  _pv_portrait = new DraftPicture(card);
  _pv_portrait->setFixedSize(64, 64);
  _pv_portrait->setObjectName("DraftPreviewPortrait");
  head->addWidget(_pv_portrait);
  auto* names = new QVBoxLayout;
  _pv_name = draft_label(card, 18, QColor("#F8FAFC"), true, true);
  _pv_sub = draft_label(card, 13, QColor("#94A3B8"), false, true);
  names->addWidget(_pv_name);
  names->addWidget(_pv_sub);
  names->addStretch(1);
  head->addLayout(names, 1);
  pc->addLayout(head);
  auto* stats = new QGridLayout;
  stats->setSpacing(6);
  const QColor colors[] = {QColor("#FCA5A5"), QColor("#93C5FD"), QColor("#D8B4FE"), QColor("#6EE7B7")};
  // The heading and value arrays share the index of the colours, so the four tiles must keep their
  // order.
  for (int i = 0; i < 4; ++i) {
    auto* tile = new DraftPanel(card);
    tile->set_look(QColor(15, 23, 42, 240), CyberTheme::with_alpha(colors[i], 0.45));
    auto* tlay = new QVBoxLayout(tile);
    tlay->setContentsMargins(8, 6, 8, 6);
    tlay->setSpacing(0);
    _pv_stat_labels[static_cast<size_t>(i)] = draft_label(tile, 11, QColor("#94A3B8"));
    _pv_stat_values[static_cast<size_t>(i)] = draft_label(tile, 20, colors[i], true);
    _pv_stat_labels[static_cast<size_t>(i)]->setAlignment(Qt::AlignHCenter);
    _pv_stat_values[static_cast<size_t>(i)]->setAlignment(Qt::AlignHCenter);
    tlay->addWidget(_pv_stat_labels[static_cast<size_t>(i)]);
    tlay->addWidget(_pv_stat_values[static_cast<size_t>(i)]);
    stats->addWidget(tile, 0, i);
  }
  pc->addLayout(stats);
  _pv_perk = draft_label(card, 13, QColor("#FDE68A"), false, true);
  pc->addWidget(_pv_perk);
  const QColor slot_colors[] = {QColor("#7DD3FC"), QColor("#FDE68A"), QColor("#D8B4FE"), QColor("#6EE7B7")};
  auto* pair = new QHBoxLayout;
  pair->setSpacing(6);
  for (int i = 0; i < 4; ++i) {
    QWidget* slot = _make_loadout_slot(_pv_slot_headers[static_cast<size_t>(i)], _pv_slot_values[static_cast<size_t>(i)],
                                       slot_colors[i]);
    slot->setParent(card);
    // Slots 0 and 1 share one line, which joins the card once the second is in it; slots 2 and 3
    // each take a full line below.
    if (i < 2) {
      pair->addWidget(slot, 1);
      if (i == 1) pc->addLayout(pair);
    } else {
      pc->addWidget(slot);
    }
  }
  pc->addStretch(1);
}

// start_btn is created last, which lets _fit_draft_actions() test that one pointer to know that
// the whole footer exists.
void ArenaDraftView::_build_footer(QVBoxLayout* col) {
  auto* bar = new DraftPanel(this);
  bar->set_look(QColor(8, 14, 27, 235), QColor(56, 189, 248, 60));
  _footer = new QHBoxLayout(bar);
  _footer->setContentsMargins(10, 8, 10, 8);
  _footer->setSpacing(8);
  const int btn_pt = mobile() ? 19 : 16;
  reroll_btn = new QPushButton(bar);
  reroll_btn->setObjectName("BtnDraftReroll");
  CyberTheme::style_button(reroll_btn);
  set_pt(reroll_btn, btn_pt, true);
  connect(reroll_btn, &QPushButton::clicked, this, &ArenaDraftView::_on_reroll_skills);
  _footer->addWidget(reroll_btn);

  opponent_box = new QWidget(bar);
  auto* orow = new QHBoxLayout(opponent_box);
  orow->setContentsMargins(0, 0, 0, 0);
  orow->setSpacing(6);
  _opponent_lbl = draft_label(opponent_box, 13, QColor("#94A3B8"), true);
  orow->addWidget(_opponent_lbl);
  enemy_faction_dd = new QPushButton(opponent_box);
  enemy_faction_dd->setObjectName("DraftEnemyFaction");
  enemy_hero_dd = new QPushButton(opponent_box);
  enemy_hero_dd->setObjectName("DraftEnemyHero");
  for (QPushButton* dd : {enemy_faction_dd, enemy_hero_dd}) {
    // Each menu is a child of its button, and _fill_dropdown() refills it in place, so it has to
    // exist before the first fill.
    dd->setMenu(new QMenu(dd));
    CyberTheme::style_option_button(dd);
    set_px(dd, 13);
    orow->addWidget(dd);
  }
  QStringList ids;
  for (const std::string& f : faction_ids) ids << QString::fromStdString(f);
  // Only the raw ids are available here; refresh_texts() replaces them with the translated names.
  _fill_dropdown(enemy_faction_dd, ids, selected_enemy_idx, 0);
  _footer->addWidget(opponent_box);

  timer_hint = new DraftElideLabel(bar);
  timer_hint->setObjectName("DraftTimerHint");
  timer_hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  set_px(timer_hint, 13);
  // The stretch gives the hint the free width in the footer, so the buttons keep their own size
  // until the compact layout changes the factors.
  _footer->addWidget(timer_hint, 10);

  next_btn = new QPushButton(bar);
  next_btn->setObjectName("BtnDraftNext");
  set_pt(next_btn, btn_pt, true);
  connect(next_btn, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    // Held at the last step, index 2, where _update_next_step_btn() hides this button.
    _select_step(std::min(2, draft_step + 1));
  });
  _footer->addWidget(next_btn);
  start_btn = new QPushButton(bar);
  start_btn->setObjectName("BtnDraftStart");
  set_pt(start_btn, btn_pt, true);
  connect(start_btn, &QPushButton::clicked, this, &ArenaDraftView::_on_enter_battle);
  _footer->addWidget(start_btn);
  col->addWidget(bar);
}

// Rebuilds the menu with a check mark on the selected entry and shows that entry as the button's
// text. The value of which is passed through to _on_dropdown(): 0 for the opponent's faction, 1
// for its hero. A selection outside the list leaves the text empty and no entry checked.
void ArenaDraftView::_fill_dropdown(QPushButton* dd, const QStringList& names, int selected, int which) {
  QMenu* menu = dd->menu();
  menu->clear();
  for (int i = 0; i < names.size(); ++i) {
    QAction* a = menu->addAction(names[i]);
    a->setCheckable(true);
    a->setChecked(i == selected);
    connect(a, &QAction::triggered, this, [this, which, i] { _on_dropdown(which, i); });
  }
  dd->setText(selected >= 0 && selected < names.size() ? names[selected] : QString());
  // The names are kept on the button so that later calls can refill the same list with another
  // selection without working it out again.
  dd->setProperty("entries", names);
}

void ArenaDraftView::_on_dropdown(int which, int idx) {
  if (which == 0) {
    // The opponent's faction: its first hero, then the hero list again (with the mirror rule).
    selected_enemy_idx = idx;
    selected_enemy_hero_idx = 0;
    QStringList names = enemy_faction_dd->property("entries").toStringList();
    _fill_dropdown(enemy_faction_dd, names, idx, 0);
    _rebuild_enemy_heroes();
  } else {
    // A hero picked by hand stands, mirror or not.
    selected_enemy_hero_idx = idx;
    _fill_dropdown(enemy_hero_dd, enemy_hero_dd->property("entries").toStringList(), idx, 1);
  }
  // The new text may be wider or narrower than the old, so the footer is measured again.
  _fit_draft_actions();
}

// Selects a faction from outside the screen, without the click sound. An unknown id or the current
// faction changes nothing. It also works before init_draft(): the selection is stored, and the
// parts that need widgets or a loader are skipped.
void ArenaDraftView::set_selected_faction_by_id(const QString& fid) {
  const std::string id = fid.toStdString();
  auto it = std::find(faction_ids.begin(), faction_ids.end(), id);
  if (it == faction_ids.end()) return;
  const int idx = static_cast<int>(it - faction_ids.begin());
  if (idx == selected_faction_idx) return;
  selected_faction_idx = idx;
  // The old index counted within the previous faction's heroes, so the choice returns to the first
  // one.
  selected_hero_idx = 0;
  if (enemy_hero_dd) {
    // The mirror rule may move the opponent's hero, so the dropdown is refilled from the index as
    // it stands after the call.
    _avoid_mirror_enemy_hero(_enemy_hero_count());
    _fill_dropdown(enemy_hero_dd, enemy_hero_dd->property("entries").toStringList(), selected_enemy_hero_idx, 1);
  }
  _sync_rerolls_left();
  if (loader) {
    _regenerate_army_packs();
    _rebuild_heroes();
    _rebuild_draft_rows();
    refresh_texts();
  }
}

// The path taken by a button press. Pressing the current faction returns early, so the chosen hero
// is not reset. The heroes, rows and button styles are brought up to date by refresh_texts() at
// the end.
void ArenaDraftView::_select_faction(int idx) {
  if (idx == selected_faction_idx) return;
  CyberTheme::play_sfx(this, "ui_click");
  selected_faction_idx = idx;
  selected_hero_idx = 0;
  _avoid_mirror_enemy_hero(_enemy_hero_count());
  if (enemy_hero_dd)
    _fill_dropdown(enemy_hero_dd, enemy_hero_dd->property("entries").toStringList(), selected_enemy_hero_idx, 1);
  _sync_rerolls_left();
  _regenerate_army_packs();
  _rebuild_heroes();
  refresh_texts();
}

// Switches between an online room and, with an empty id, the offline draft. The state of the
// previous room is cleared first, so an old deadline or status cannot carry over. The widget
// checks allow a call before init_draft().
void ArenaDraftView::configure_online_room(const QString& room_id) {
  online_room_id = room_id;
  online_status.clear();
  _online_deadline_ms = 0;
  _online_auto_submitted_deadline = 0;
  _online_can_submit = false;
  const bool online = !room_id.isEmpty();
  // The opponent, the computer's tier and the local timer have no part in an online room; the
  // banner takes their place.
  if (opponent_box) opponent_box->setVisible(!online);
  if (tier_box) tier_box->setVisible(!online);
  if (timer_lbl) timer_lbl->parentWidget()->setVisible(!online);
  if (online_banner) online_banner->setVisible(online);
  if (start_btn) start_btn->setEnabled(true);
  // An online draft takes its seed from the room id instead of the clock, so it does not depend on
  // when the screen was opened.
  draft_seed = online ? ArenaDraftConfirm::room_seed(room_id.toStdString())
                      : (Clock::current().unix_seconds() & ArenaDraftConfirm::SEED_MASK);
  // The offers were rolled from the earlier seed and are rolled again. Before init_draft() only
  // the seed is stored.
  if (loader) _roll_draft_pools();
  _update_timer_display();
  _refresh_record_badge();
  if (loader) refresh_texts();
}

// Takes the state of the turn from outside and brings the start button, the banner and the
// countdown in line with it.
void ArenaDraftView::update_online_status(const QString& key, bool can_submit, int64_t deadline_ms) {
  online_status = key;
  _online_can_submit = can_submit;
  // A deadline of zero or less means none was given, and the one already known stays in force.
  if (deadline_ms > 0) _online_deadline_ms = deadline_ms;
  if (start_btn) start_btn->setEnabled(can_submit);
  // Follows the turn in both directions: losing it counts as submitted, and getting it back opens
  // the draft for submission again.
  _battle_submitted = !can_submit;
  if (online_banner) {
    online_banner->setVisible(!online_room_id.isEmpty());
    static_cast<DraftPanel*>(online_banner)
        ->set_look(can_submit ? QColor(69, 39, 6, 235) : QColor(8, 35, 58, 235),
                   can_submit ? QColor("#F59E0B") : QColor("#38BDF8"), 2);
  }
  if (banner_turn) {
    // An empty key reads as the player's turn, the same fallback that _update_timer_display()
    // uses.
    const QString msg = tr_key(key.isEmpty() ? QStringLiteral("UI_ONLINE_DRAFT_YOUR_TURN") : key);
    banner_turn->setText(QString::fromUtf8(can_submit ? "\xE2\x9C\xA6 " : "\xE2\x97\x87 ") + msg);
    set_color(banner_turn, can_submit ? QColor("#FDE047") : QColor("#BAE6FD"));
  }
  _update_timer_display();
}

// Shows the seconds left until the room's deadline and locks the draft when they run out. It runs
// each frame while an online draft is visible, and also whenever the timer display is refreshed.
void ArenaDraftView::_refresh_online_countdown() {
  if (!banner_countdown) return;
  if (online_room_id.isEmpty() || _online_deadline_ms <= 0) {
    banner_countdown->clear();
    return;
  }
  auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME);
  // The server's clock is preferred, so a device clock that is wrong does not shift the countdown;
  // the local clock serves only when the service is absent.
  const int64_t now = api ? api->get_server_now_ms() : Clock::current().unix_ms();
  const double left_ms = static_cast<double>(_online_deadline_ms) - static_cast<double>(now);
  // Rounded up and held at zero: 14200 ms left shows 15, which already turns red, and a deadline
  // that has passed shows 0.
  const int64_t secs = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(left_ms / 1000.0)));
  banner_countdown->setText(tr_fmt("UI_ONLINE_TURN_TIMER_FMT", {secs}));
  set_color(banner_countdown, secs <= 15 ? QColor("#F87171") : QColor("#FDE047"));
  // Without a display nothing locks by itself (a headless run never plays a turn).
  if (_online_can_submit && !_battle_submitted && secs <= 1 && _online_auto_submitted_deadline != _online_deadline_ms &&
      PlatformInfo::current().has_display()) {
    // Noted before submitting, so the frames that follow do not submit again for the same
    // deadline, while a new deadline can. The trigger is a shown value of 1 or less, so the draft
    // goes out up to a second before time runs out.
    _online_auto_submitted_deadline = _online_deadline_ms;
    _on_enter_battle();
  }
}

// Offline, the time left shrinks by each frame's length, so it pauses while the screen is hidden.
// Online, the time is worked out from the deadline, so hidden time counts as well.
void ArenaDraftView::_on_frame(double dt) {
  if (!loader || !isVisible() || !PlatformInfo::current().has_display()) return;
  if (!online_room_id.isEmpty()) {
    _refresh_online_countdown();
    return;
  }
  if (draft_time_left <= 0.0 || _battle_submitted) return;
  draft_time_left = std::max(0.0, draft_time_left - dt);
  _update_timer_display();
  // Enters the battle once: on later frames the check above returns because the time is already
  // zero.
  if (draft_time_left <= 0.0) _on_enter_battle();
}

void ArenaDraftView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored, and must not hand out a new timer and new rerolls.
  if (e->spontaneous() || _shown_once) return;
  _shown_once = true;
  // Every showing: a full timer and reroll allowance on the same offers, not confirmed.
  draft_time_left = DRAFT_SECONDS;
  rerolls_used = 0;
  _battle_submitted = false;
  // A showing before init_draft() sets only the numbers, since the labels do not exist yet.
  if (loader) {
    _sync_rerolls_left();
    _update_timer_display();
    _refresh_record_badge();
  }
}

void ArenaDraftView::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Only a hide made by the program prepares the next reset; minimising the window leaves the flag
  // set and the running draft as it was.
  if (!e->spontaneous()) _shown_once = false;
}

void ArenaDraftView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A new width can cross the compact limit, which changes sizes and wrapping in the footer.
  if (loader) {
    _fit_draft_actions();
    _flow_faction_buttons();
  }
}

bool ArenaDraftView::eventFilter(QObject* watched, QEvent* e) {
  // The viewport can change width while this widget does not, for instance when the scroll bar
  // appears, so resizeEvent() alone would miss it. The event is only observed and still goes on.
  if (_step_scroll && watched == _step_scroll->viewport() && e->type() == QEvent::Resize) _flow_faction_buttons();
  return QWidget::eventFilter(watched, e);
}

void ArenaDraftView::_flow_faction_buttons() {
  auto* grid = _faction_row ? static_cast<QGridLayout*>(_faction_row->layout()) : nullptr;
  if (!grid || !_step_scroll) return;
  // A wrapping row: as many buttons on a line as its width holds.
  const int avail = std::max(120, _step_scroll->viewport()->width() - 12);
  // All buttons leave the grid before any is placed, so none keeps a cell from the previous flow.
  for (QPushButton* b : faction_buttons) grid->removeWidget(b);
  int row = 0, col = 0, used = 0;
  for (QPushButton* b : faction_buttons) {
    const int w = std::min(avail, b->sizeHint().width());
    // With 400 pixels, a spacing of 8 and buttons 120 wide, three fit (120, 248, 376) and the
    // fourth would need 504, so it opens a new row. The first button of a row never wraps, and a
    // wider one is counted as the full width.
    if (col > 0 && used + grid->horizontalSpacing() + w > avail) {
      ++row;
      col = 0;
      used = 0;
    }
    used += (col > 0 ? grid->horizontalSpacing() : 0) + w;
    grid->addWidget(b, row, col++);
  }
}

// On a desktop the width counts only while the screen is visible, so a hidden draft is laid out as
// wide until it is shown and fitted again.
bool ArenaDraftView::_compact_draft() const {
  if (mobile()) return true;
  return isVisible() && width() < COMPACT_WIDTH;
}

void ArenaDraftView::_select_step(int step) {
  // Numbers outside 0 to 2 go to the nearest step.
  draft_step = std::clamp(step, 0, 2);
  const bool hero = draft_step == 0, build = draft_step == 1, army = draft_step == 2;
  // One check stands for the whole step area, because _build_body() creates all of these widgets
  // together.
  if (_faction_heading) {
    _faction_heading->setVisible(hero);
    _faction_row->setVisible(hero);
    _hero_box->setVisible(hero);
    _brief->setVisible(hero);
    for (size_t r = 0; r < 3; ++r) _rows[r]->setVisible(build);
    for (size_t r = 3; r < 6; ++r) _rows[r]->setVisible(army);
  }
  for (int i = 0; i < 3; ++i)
    if (QPushButton* t = step_tabs[static_cast<size_t>(i)]) {
      const QSignalBlocker block(t);
      t->setChecked(i == draft_step);
    }
  _update_next_step_btn();
  _refresh_town_preview();
  // The steps share one scroll area, so without this a new step would open at the position of the
  // previous one.
  if (_step_scroll) _step_scroll->verticalScrollBar()->setValue(0);
}

// Adapts the footer to the step: the label of the next button, which button stands out as the main
// action, and whether rerolling is offered.
void ArenaDraftView::_update_next_step_btn() {
  if (!next_btn) return;
  const bool compact = _compact_draft();
  next_btn->setVisible(draft_step < 2);
  QString text = tr_key(draft_step == 0 ? "UI_DRAFT_NEXT_TALENTS" : "UI_DRAFT_NEXT_ARMY");
  // The arrow is three bytes in UTF-8 but one character in the string, so removing one character
  // is enough.
  if (compact && text.endsWith(QString::fromUtf8("\xE2\x86\x92"))) text = text.chopped(1).trimmed();
  next_btn->setText(text);
  CyberTheme::style_primary_cta(next_btn);
  // The battle can be started from every step, so the start button is never hidden here. Before
  // the last step it is only styled more quietly than the next button.
  if (draft_step < 2) {
    CyberTheme::style_button(start_btn, QColor(15, 23, 42, 235), QColor("#64748B"), QColor(30, 41, 59, 245));
    // The skin is copied, changed and set again. The dereference relies on style_button() just
    // above having given the button a skin.
    ButtonSkin skin = *CyberTheme::button_skin(start_btn);
    skin.font_color = QColor("#CBD5E1");
    CyberTheme::set_button_skin(start_btn, skin);
    start_btn->setMinimumWidth(136);
  } else {
    CyberTheme::style_primary_cta(start_btn);
    start_btn->setMinimumWidth(196);
  }
  reroll_btn->setVisible(draft_step == 1);
  // Comes last because it measures the texts and visibility set above.
  _fit_draft_actions();
}

// Fits the footer and the title to the compact or the wide layout. Call it after anything that
// changes a text, the step or the width; calls made before the footer is built return at once.
void ArenaDraftView::_fit_draft_actions() {
  if (!start_btn) return;
  const bool compact = _compact_draft();
  const bool build = draft_step == 1;
  for (QPushButton* dd : {enemy_faction_dd, enemy_hero_dd}) {
    dd->setMinimumWidth(compact ? 116 : 132);
    dd->setMaximumWidth(compact ? 150 : QWIDGETSIZE_MAX);
  }
  const bool online = !online_room_id.isEmpty();
  // The compact build step also has to hold the reroll button, so the opponent label and the hint
  // make room for it.
  _opponent_lbl->setVisible(!(build && compact));
  timer_hint->setVisible(!(build && compact));
  // The hint against the buttons' share of the free width: 0.8 to 1 when compact.
  _footer->setStretchFactor(timer_hint, compact ? 8 : 10);
  if (opponent_box) opponent_box->setVisible(!online);
  reroll_btn->setMinimumWidth(build && compact ? 112 : 124);
  next_btn->setMinimumWidth(build && compact ? 138 : 168);
  for (QPushButton* b : {reroll_btn, next_btn, start_btn}) {
    if (const ButtonSkin* s = CyberTheme::button_skin(b)) {
      // A skin is set again only when its wrapping really changes, which keeps repeated calls
      // during a resize cheap.
      if (s->wrap != compact) {
        ButtonSkin copy = *s;
        copy.wrap = compact;
        CyberTheme::set_button_skin(b, copy);
      }
    }
    b->setSizePolicy(compact ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
    _footer->setStretchFactor(b, compact ? 10 : 0);
  }
  // Two lines of height only for a text that really wraps at the width its button got.
  if (compact && layout()) layout()->activate();
  // A second pass, because the widths read here are valid only after the layout has applied the
  // policies and stretch factors of the first.
  for (QPushButton* b : {reroll_btn, next_btn, start_btn}) {
    int least = 0;
    if (compact) {
      const ButtonSkin* s = CyberTheme::button_skin(b);
      const QMargins m = s ? s->normal.content_margins() : QMargins();
      const int room = b->width() - m.left() - m.right();
      // With a line spacing of 20 the button gets 2 * 20 + 16 = 56 pixels. A text that fits leaves
      // the minimum at zero, which also undoes an earlier two-line height.
      if (b->fontMetrics().horizontalAdvance(b->text()) > room) least = b->fontMetrics().lineSpacing() * 2 + 16;
    }
    b->setMinimumHeight(least);
  }
  if (title_lbl) {
    set_pt(title_lbl, mobile() ? 19 : compact ? 15 : 17, true);
    // A title squeezed by the record badge steps down a few sizes before it is cut.
    if (auto* fit = qobject_cast<ui::FitLabel*>(title_lbl)) fit->set_one_line(true, QFontInfo(title_lbl->font()).pixelSize() - 6);
  }
}

void ArenaDraftView::_set_timer_colors(const QColor& box, const QColor& hint) {
  set_color(timer_lbl, box);
  set_color(timer_hint, hint);
}

void ArenaDraftView::_update_timer_display() {
  if (!timer_lbl) return;
  const bool compact = _compact_draft();
  // Rounded up, so 9.2 seconds show as 10 and zero appears only when the time is really over.
  const int secs = static_cast<int>(std::ceil(std::max(0.0, draft_time_left)));
  const bool urgent = draft_time_left <= URGENT_SECONDS;
  QString box = compact ? QString("%1s").arg(secs) : tr_fmt("UI_DRAFT_TIMER_FMT", {secs});
  // In the compact build step the hint is hidden, so the final warning moves into the timer box.
  if (draft_step == 1 && compact && urgent) box = tr_fmt("UI_DRAFT_FINAL_WARN_FMT", {secs});
  timer_lbl->setText(box);
  timer_lbl->setToolTip(tr_key("UI_DRAFT_AUTO_START_HINT"));
  if (online_room_id.isEmpty()) {
    timer_hint->setText(urgent ? tr_fmt("UI_DRAFT_FINAL_WARN_FMT", {secs}) : tr_key("UI_DRAFT_AUTO_START_HINT"));
    _set_timer_colors(urgent ? QColor("#F87171") : QColor("#FDE047"), urgent ? QColor("#FCA5A5") : QColor("#94A3B8"));
    return;
  }
  const QString msg = tr_key(online_status.isEmpty() ? QStringLiteral("UI_ONLINE_DRAFT_YOUR_TURN") : online_status);
  // While the banner carries the message, the hint stays empty instead of repeating it.
  // isVisibleTo() asks whether the banner would show along with this screen, so the answer also
  // holds while the screen itself is hidden.
  timer_hint->setText(online_banner && online_banner->isVisibleTo(this) ? QString() : msg);
  banner_turn->setText(QString::fromUtf8(_online_can_submit ? "\xE2\x9C\xA6 " : "\xE2\x97\x87 ") + msg);
  // This call can submit the draft when the deadline is about to pass, so a plain refresh of the
  // display may have that effect too.
  _refresh_online_countdown();
}

void ArenaDraftView::_refresh_town_preview() {
  // A hidden screen asks for no picture, so the image is released while the draft is not on view.
  const QString show = isVisible() ? QString::fromStdString(faction_ids[static_cast<size_t>(selected_faction_idx)]) : QString();
  auto* pic = static_cast<DraftPicture*>(town_picture);
  // The picture is loaded only when the wanted faction differs from the last one, so the frequent
  // refreshes do not read it again.
  if (show != preview_faction) {
    preview_faction = show;
    _town_image = show.isEmpty() ? QImage() : ArtTexture::load_image(art_paths::town_backdrop(show));
    if (pic) pic->set_image(_town_image);
  }
  // A faction whose image could not be loaded gets no empty frame.
  if (pic) pic->setVisible(!_town_image.isNull());
}

// Brings all texts and the lists built from them up to date, after a change of faction or room as
// well as after building. It replaces the hero cards and draft rows, so pointers to those must not
// be kept across a call. Before the screen is built it does nothing.
void ArenaDraftView::refresh_texts() {
  if (!title_lbl) return;
  _refresh_town_preview();
  for (int i = 0; i < 3; ++i) {
    static const char* keys[] = {"UI_DRAFT_HERO", "UI_DRAFT_BUILD", "UI_DRAFT_ARMY"};
    step_tabs[static_cast<size_t>(i)]->setText(QString("%1. %2").arg(i + 1).arg(tr_key(keys[i])));
  }
  back_btn->setText(QString::fromUtf8("\xE2\x80\xB9 ") + tr_key("MODE_HOME"));
  _faction_heading->setText(tr_key("UI_DRAFT_SIDE_OWN"));
  _opponent_lbl->setText(tr_key("UI_DRAFT_OPPONENT_BAR"));
  _update_next_step_btn();

  const bool compact = _compact_draft();
  QString base = tr_key(online_room_id.isEmpty() ? "UI_DRAFT_TITLE" : "UI_RES_MODE_ARENA_ONLINE");
  // The long dash first, then a hyphen in what is left ("Arena-Draft — ..." reads "Arena").
  auto cut_dash = [](QString b) {
    for (const QString& dash : {QString::fromUtf8("\xE2\x80\x94"), QStringLiteral("-")}) {
      const int at = b.indexOf(dash);
      if (at >= 0) b = b.left(at);
    }
    return b.trimmed();
  };
  if (compact) base = cut_dash(base);
  // The budget depends on the chosen hero, so it is read again for every title.
  const int64_t budget = ArenaDraftSim::hero_budget(_selected_hero());
  title_lbl->setText(compact ? QString("%1  \xC2\xB7  Lv.%2  \xC2\xB7  %3 %4")
                                   .arg(base)
                                   .arg(ArenaDraftSim::ARENA_HERO_LEVEL)
                                   .arg(budget)
                                   .arg(tr_key("RES_CAP"))
                             : QString("%1  \xC2\xB7  Lv.%2  \xC2\xB7  %3 %4 %5")
                                   .arg(base)
                                   .arg(ArenaDraftSim::ARENA_HERO_LEVEL)
                                   .arg(tr_key("UI_BUDGET"))
                                   .arg(budget)
                                   .arg(tr_key("RES_CAP")));
  // Squeezed beside the record badge, the title gives up its tagline before the budget is cut.
  if (auto* fit = qobject_cast<ui::FitLabel*>(title_lbl)) {
    // The compact title has already lost its tagline, so it has no shorter form to offer.
    fit->set_short_text(compact ? QString()
                                : QString("%1  \xC2\xB7  Lv.%2  \xC2\xB7  %3 %4 %5")
                                      .arg(cut_dash(base))
                                      .arg(ArenaDraftSim::ARENA_HERO_LEVEL)
                                      .arg(tr_key("UI_BUDGET"))
                                      .arg(budget)
                                      .arg(tr_key("RES_CAP")));
    fit->setToolTip(QString());
  }
  _update_timer_display();
  _refresh_ai_tier_buttons();
  _refresh_record_badge();

  start_btn->setText(tr_key(online_room_id.isEmpty() ? "UI_ENTER_BATTLE" : "UI_ONLINE_LOCK_DRAFT"));
  reroll_btn->setText(QString::fromUtf8("\xE2\x86\xBB %1 (%2)").arg(tr_key("UI_REROLL")).arg(rerolls_left));
  reroll_btn->setToolTip(tr_key("UI_DRAFT_REROLL_HINT"));
  // At zero the button stays visible, with the count in its text, but cannot be pressed.
  reroll_btn->setEnabled(rerolls_left > 0);

  QStringList names;
  for (size_t i = 0; i < faction_ids.size(); ++i) {
    // The names follow the order of faction_ids, so the opponent dropdown filled from them below
    // can use selected_enemy_idx directly.
    names << _faction_name(faction_ids[i]);
    faction_buttons[i]->setText(names.back());
    _style_pick_btn(faction_buttons[i], static_cast<int>(i) == selected_faction_idx);
  }
  // Must follow the new button texts, since the wrapping is worked out from their size hints.
  _flow_faction_buttons();
  _fill_dropdown(enemy_faction_dd, names, selected_enemy_idx, 0);
  _rebuild_heroes();
  _rebuild_enemy_heroes();
  _rebuild_draft_rows();
  // Runs again at the end: _update_next_step_btn() already fitted the footer above, but the start,
  // reroll and dropdown texts have changed since.
  _fit_draft_actions();
}

QString ArenaDraftView::_faction_name(const std::string& fid) const {
  return tr_key(QString::fromStdString("FAC_" + fid));
}

}  // namespace qdr
