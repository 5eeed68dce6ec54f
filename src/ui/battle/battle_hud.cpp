// The battle HUD: the battle column (top bar, board, inspector line, pinned protocols, bottom bar), its
// refresh, the battle game menu, the ways out of an arena battle and the battle keys.

#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/backend/quendrel_api_service.h"
#include "platform/clock.h"
#include "platform/service_nodes.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/confirm_overlay.h"
#include "platform/locale_mgr.h"
#include "platform/platform_info.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/screen_context.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/army_stack.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/cards/hero_portrait.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/input_router.h"
#include "ui/battle/battle_column_widgets.h"
#include "ui/battle/battle_pins.h"
#include "ui/battle/battle_status_line.h"
#include "ui/battle/battle_top_bar.h"
#include "ui/battle/battle_result_panel.h"
#include "ui/battle/battle_hud.h"
#include "ui/kit/ui_text.h"
#include "ui/kit/campaign_session.h"
#include "ui/kit/screen_links.h"
#include "ui/kit/box_label.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/picture_box.h"

namespace qdr {

using ui::tr_key;

namespace {

const char* const DIAMOND = "\xE2\x9C\xA6 ";     // ✦
const char* const STAR = "\xE2\x98\x85 ";        // ★
const char* const LOZENGE = "\xE2\x97\x87 ";     // ◇
const char* const RAQUO = "\xC2\xBB ";           // »
const char* const CROSS = "\xE2\x9C\x95";        // ✕
const char* const TRIANGLE = "\xE2\x96\xB8 ";    // ▸
const char* const MENU_MARK = "\xE2\x89\xA1 ";   // ≡

// The marks are written as UTF-8 bytes and have to be decoded as such; a Latin-1 conversion would
// turn the one sign of the menu mark into three characters.
QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// The host is the QObject parent and so deletes the HUD along with itself. The top bar and status
// line objects exist from here on, but they are built into the column later, by
// _build_battle_column.
BattleHud::BattleHud(ScreenContext& ctx, QWidget* host)
    : QObject(host), _ctx(ctx), _host(host), _top(std::make_unique<BattleTopBar>(ctx, this)),
      _status(std::make_unique<BattleStatusLine>()), sim(ctx.battle) {}

// Defined here, where the classes held by unique_ptr are complete, since deleting them needs their
// full type.
BattleHud::~BattleHud() = default;

// These links carry the favourites list and its toggle. They must be set before the first refresh,
// because _rebuild_protocol_bar dereferences the list without a check.
void BattleHud::bind(Links links) { _links = std::move(links); }

bool BattleHud::_is_mobile() const { return PlatformInfo::current().is_mobile(); }
int BattleHud::width() const { return _host->width(); }
int BattleHud::height() const { return _host->height(); }
void BattleHud::_show_mode(ShellMode mode) {
  if (_ctx.show_mode) _ctx.show_mode(mode);
}

void BattleHud::leave(ShellMode) {
  _leave_online_battle_room();
  _release_result_overlay();
}

// Hiding the inspector does not clear it: the stack index stays, but _follow_inspected_stack skips
// a hidden panel, so the line stays away until a stack is inspected again.
void BattleHud::hide_view(ShellMode) {
  battle_container->hide();
  if (battle_inspector_panel) battle_inspector_panel->hide();
}

void BattleHud::show_view(ShellMode) {
  battle_container->show();
  // On a phone the board reaches the edges; the HUD's bars keep inside the safe area.
  _ctx.links->set_full_bleed(PlatformInfo::current().is_mobile());
}

// Needs the column built, since it writes to the deployment button without a null check. The
// button shows here only if the battle is in its tactics phase.
void BattleHud::enter(ShellMode) {
  _ctx.links->set_backdrop(QString(), QColor(Qt::white), false);
  btn_tactics_done->setText(tr_key("UI_TACTICS_DONE"));
  btn_tactics_done->setVisible(sim && sim->tactics_phase);
  _warm_result_and_card();
  if (_ctx.dialogs) _ctx.dialogs->show_battle_tutorial();
}

void BattleHud::begin_record(const std::string& mode_tag) { record.begin(mode_tag); }

// Reports a battle as finished only while the view's online input is unlocked, because a lock is
// read as an action still being committed. If the links answer false, the view keeps its side,
// action hook and lock; otherwise it goes back to side 0 with no hook and no lock.
void BattleHud::_leave_online_battle_room() {
  const bool committing = battle_view && battle_view->online_input_locked;
  if (!_ctx.links || !_ctx.links->close_online_battle_room(sim && sim->finished && !committing)) return;
  if (battle_view) {
    battle_view->player_side = 0;
    battle_view->online_action = nullptr;
    battle_view->online_input_locked = false;
  }
}

// A cheap fingerprint of the moment: battle address, round, active stack and number of last
// events. Round 3 with stack 5 acting and 12 events ends in /3/5/12; once stack 6 acts it ends in
// /3/6/ and the two no longer match. Without a battle the mark is empty.
QString BattleHud::_battle_state_mark() const {
  if (!sim) return QString();
  return QStringLiteral("%1/%2/%3/%4")
      .arg(reinterpret_cast<quintptr>(sim.get()))
      .arg(sim->round_num)
      .arg(sim->active_stack_idx)
      .arg(static_cast<qulonglong>(sim->last_combat_events.size()));
}

// The notice is stamped with the current mark; the refresh hands over a fresh mark, and a
// difference between the two means the battle has moved on.
void BattleHud::_show_battle_status(const QString& text) { _status->show_notice(text, _battle_state_mark()); }

// Builds the column from top to bottom: top bar, board, inspector line, protocol bar, bottom bar.
// It must run before _wire_battle and the first refresh, which use these widgets directly. Most
// optional buttons start hidden and are shown by _refresh_battle_hud.
void BattleHud::_build_battle_column(QWidget* parent) {
  const bool mobile = _is_mobile();
  battle_container = new QWidget(parent);
  battle_container->setObjectName("BattleContainer");
  auto* col = new QVBoxLayout(battle_container);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(3);

  // The top bar comes first although its callbacks reach the board: they look up battle_view when
  // they fire, not now.
  _battle_top_margin = _top->build(battle_container, mobile,
                                   {[this](int idx) { _on_queue_entry_mouse_entered(idx); },
                                    [this](int idx) { _on_queue_entry_pressed(idx); }});
  col->addWidget(_battle_top_margin);

  // The board.
  battle_view = new HexBattleView(battle_container);
  battle_view->setObjectName("HexBattleView");
  battle_view->attach_frame_driver(_ctx.frames);
  // The top bar was built before the board existed, so it gets the view here.
  _top->set_view(battle_view);
  // Stretch 1 gives the board the height that the bars leave over.
  col->addWidget(battle_view, 1);

  // The inspector line.
  auto* insp = new BoxPanel(battle_container);
  insp->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.03, 0.07, 0.13, 0.90), CyberTheme::rgba(0.22, 0.74, 0.97, 0.35),
                                      8, 1, 8, 4, 4));
  battle_inspector_panel = insp;
  battle_inspector_panel->setObjectName("BattleInspectorPanel");
  auto* insp_row = new QHBoxLayout(battle_inspector_panel);
  insp_row->setContentsMargins(8, 3, 8, 3);
  insp_row->setSpacing(8);
  inspector_unit = new PictureBox(battle_inspector_panel);
  inspector_unit->setObjectName("InspectorUnit");
  inspector_unit->setFixedSize(42, 40);
  // A press on the picture opens the unit's details together with the units of both sides,
  // gathered from the stacks of the running battle. It does nothing once the battle is finished or
  // while no unit is inspected.
  inspector_hotspot = UnitDetails::hotspot(inspector_unit, [this] {
    if (!sim || _ctx.battle->finished || inspected_unit_id.isEmpty()) return;
    ojson roster = ojson::array();
    for (const BattleStack& s : _ctx.battle->stacks) roster.push_back(ojson{{"unit_id", s.unit_id}});
    UnitDetails::show_unit(_host, &_ctx.data, inspected_unit_id.toStdString(), UnitDetails::ids_from(roster));
  });
  inspector_label = new QLabel(battle_inspector_panel);
  inspector_label->setObjectName("InspectorLabel");
  inspector_label->setTextFormat(Qt::PlainText);
  inspector_label->setWordWrap(true);
  inspector_label->setFont(CyberTheme::ui_font(mobile ? 16 : 14));
  // Room for two lines plus 2 px: a line spacing of 18 gives 38.
  inspector_label->setMaximumHeight(QFontMetrics(inspector_label->font()).lineSpacing() * 2 + 2);
  // With the horizontal policy Ignored, a long text cannot widen the column; it wraps within the
  // width that is left.
  inspector_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  btn_insp_close = bar_button(battle_inspector_panel, "BtnInspClose");
  btn_insp_close->setText(u8(CROSS));
  btn_insp_close->setFixedSize(mobile ? 40 : 32, mobile ? 40 : 30);
  insp_row->addWidget(inspector_unit);
  insp_row->addWidget(inspector_label, 1);
  insp_row->addWidget(btn_insp_close);
  // The line keeps its room while hidden and one height for one or two lines of text: opening it
  // must not move the board.
  {
    QSizePolicy sp = battle_inspector_panel->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    battle_inspector_panel->setSizePolicy(sp);
    const QMargins m = insp_row->contentsMargins();
    // The tallest of the three sets the height. On a desktop with a line spacing of 18 these are
    // 40, 30 and 38, so the panel becomes 40 + 3 + 3 = 46 px high.
    const int inner = std::max({inspector_unit->height(), btn_insp_close->height(), inspector_label->maximumHeight()});
    battle_inspector_panel->setFixedHeight(inner + m.top() + m.bottom());
  }
  battle_inspector_panel->hide();
  col->addWidget(battle_inspector_panel);

  // The protocol bar (filled by the HUD).
  protocol_bar = new QWidget(battle_container);
  protocol_bar->setObjectName("ProtocolBar");
  auto* proto_row = new QHBoxLayout(protocol_bar);
  proto_row->setContentsMargins(0, 0, 0, 0);
  proto_row->setSpacing(6);
  protocol_bar->hide();
  col->addWidget(protocol_bar);

  // The bottom bar.
  _battle_bot_margin = new QWidget(battle_container);
  _battle_bot_margin->setObjectName("BattleBotMargin");
  // Only the board takes the column's spare height.
  _battle_bot_margin->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  _battle_top_margin->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* bot = new QHBoxLayout(_battle_bot_margin);
  bot->setContentsMargins(0, 0, 0, 0);
  auto* bar_panel = new BoxPanel(_battle_bot_margin);
  bar_panel->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.03, 0.07, 0.13, 0.86),
                                           CyberTheme::rgba(0.22, 0.74, 0.97, 0.30), 10, 1, 6, 3, 6));
  bot_bar_ref = bar_panel;
  bot_bar_ref->setObjectName("BattleBottomBar");
  // A starting value; the refresh later fixes the height from the window's width.
  bot_bar_ref->setMinimumHeight(mobile ? 68 : 38);
  auto* bar = new QHBoxLayout(bot_bar_ref);
  bar->setContentsMargins(6, 1, 6, 1);
  bar->setSpacing(mobile ? 10 : 5);
  btn_proto_drawer = bar_button(bot_bar_ref, "BtnProtoDrawer");
  // Runs when a pinned protocol is chosen. It arms the protocol in the view and shows the cancel
  // button by hand, as no refresh follows here. The hint goes straight onto the label, not through
  // the notice, so it carries no battle mark.
  _pins = std::make_unique<BattlePins>(bot_bar_ref, [this](const QString& id, const QString& name) {
    CyberTheme::play_sfx(_host, "ui_click");
    battle_view->set_selected_protocol(id.toStdString());
    btn_cancel->show();
    hud_status_label()->setText(ui::tr_fmt("UI_CAST_HINT", {name}) + "  ");
  });
  fav_proto_bar = _pins->bar();
  btn_ult = bar_button(bot_bar_ref, "BtnUlt");
  btn_wait = bar_button(bot_bar_ref, "BtnWait");
  btn_skip = bar_button(bot_bar_ref, "BtnSkip");
  btn_siege_drone = bar_button(bot_bar_ref, "BtnSiegeDrone");
  const QString drone_icon = AssetStore::instance().resolve("assets/icons/icon_siege_drone.png");
  // Without the icon file the button works with its text alone.
  if (!drone_icon.isEmpty() && QFile::exists(drone_icon)) {
    btn_siege_drone->setIcon(QIcon(drone_icon));
    btn_siege_drone->setIconSize(QSize(mobile ? 30 : 20, mobile ? 30 : 20));
  }
  btn_siege_drone->hide();
  btn_exec_target = bar_button(bot_bar_ref, "BtnExecTarget");
  CyberTheme::style_primary_cta(btn_exec_target, 9, 12, 4);
  btn_exec_target->hide();
  btn_cancel = bar_button(bot_bar_ref, "BtnCancel");
  btn_cancel->hide();
  btn_auto = bar_button(bot_bar_ref, "BtnAuto");
  btn_auto->hide();
  btn_auto_speed = bar_button(bot_bar_ref, "BtnAutoSpeed");
  btn_auto_speed->hide();
  btn_auto_stop = bar_button(bot_bar_ref, "BtnAutoStop");
  btn_auto_stop->hide();
  btn_auto_skip = bar_button(bot_bar_ref, "BtnAutoSkip");
  btn_auto_skip->hide();
  btn_retry = bar_button(bot_bar_ref, "BtnRetry");
  btn_tactics_done = bar_button(bot_bar_ref, "BtnTacticsDone");
  CyberTheme::style_primary_cta(btn_tactics_done, 9, 14, 4);
  btn_tactics_done->setMinimumSize(180, 38);
  btn_tactics_done->hide();
  // This creates the status label in the bar, so it has to come before the label is placed in the
  // row below.
  _status->build(bot_bar_ref, mobile);
  // Two groups, because the status label's place depends on the device: between them on a phone,
  // after both on a desktop. In either place it has the stretch and takes the row's spare width.
  const QList<QWidget*> before_auto = {btn_proto_drawer, fav_proto_bar, btn_ult, btn_wait, btn_skip,
                                       btn_siege_drone, btn_exec_target, btn_cancel};
  const QList<QWidget*> from_auto = {btn_auto, btn_auto_speed, btn_auto_stop, btn_auto_skip, btn_retry,
                                     btn_tactics_done};
  for (QWidget* w : before_auto) bar->addWidget(w);
  if (mobile) bar->addWidget(hud_status_label(), 1);
  for (QWidget* w : from_auto) bar->addWidget(w);
  if (!mobile) bar->addWidget(hud_status_label(), 1);
  if (mobile) {
    // Direct children only, so buttons nested deeper, such as those inside the pinned bar, keep
    // their own size and font.
    for (QPushButton* b : bot_bar_ref->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
      b->setMinimumHeight(68);
      b->setFont(CyberTheme::ui_font(22));
    }
  }
  // Hidden under the result overlay, the bar keeps its room: the board behind is not resized
  // (and not baked again) as the overlay opens.
  QSizePolicy keep = bot_bar_ref->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  bot_bar_ref->setSizePolicy(keep);
  bot->addWidget(bot_bar_ref);
  col->addWidget(_battle_bot_margin);
}

// Must run before _wire_battle and _apply_battle_locale_texts, which both reach into the panel's
// buttons.
void BattleHud::_build_result_overlay() {
  _result = std::make_unique<BattleResultPanel>(_host, _is_mobile());
}


// Connects the finished widgets to the view, the dialogs and the frame clock. Call it once, after
// the column and the result panel are built: a second call would double the connections, and one
// click would then act twice. The HUD is the context object of the lambdas, so they are
// disconnected when it is destroyed.
void BattleHud::_wire_battle() {
  connect(btn_battle_menu(), &QPushButton::clicked, this, [this] {
    // The menu is filled again at each opening, so its entries fit the battle as it stands now. It
    // opens at the button's lower left corner.
    _populate_battle_menu();
    battle_menu_popup()->popup(btn_battle_menu()->mapToGlobal(QPoint(0, btn_battle_menu()->height())));
  });
  // The side is asked for at the click, not stored, so the intel matches what the card shows at
  // that time.
  connect(btn_hero_atk_card(), &QPushButton::clicked, this, [this] { _open_battle_hero_intel(_top->card_side(0)); });
  connect(btn_hero_def_card(), &QPushButton::clicked, this, [this] { _open_battle_hero_intel(_top->card_side(1)); });

  connect(battle_view, &HexBattleView::battle_updated, this, &BattleHud::_refresh_battle_hud);
  connect(battle_view, &HexBattleView::battle_finished, this, [this](int winner) { _on_battle_finished(winner); });
  connect(battle_view, &HexBattleView::stack_inspected, this, &BattleHud::_on_stack_inspected);
  connect(battle_view, &HexBattleView::obstacle_inspected, this, &BattleHud::_show_obstacle_preview);
  // The execute button needs both a pending target and an active targeting mode. An empty message
  // leaves the status text as it is.
  connect(battle_view, &HexBattleView::targeting_feedback, this, [this](const QString& message, bool pending) {
    const bool show = pending && battle_view->targeting_mode != "NONE";
    btn_exec_target->setText(u8(TRIANGLE) + tr_key("UI_BATTLE_EXECUTE"));
    btn_exec_target->setVisible(show);
    if (!message.isEmpty()) hud_status_label()->setText(message);
  });

  connect(btn_insp_close, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(_host, "ui_click");
    _clear_inspector();
  });
  connect(btn_proto_drawer, &QPushButton::clicked, this, [this] {
    if (!_ctx.dialogs || !sim || _ctx.battle->heroes.size() < 2) return;
    // The side indexes two-element data, so it is clamped first: -1 becomes 0 and 2 becomes 1. The
    // same clamp is used throughout the HUD.
    const int ps = std::clamp(battle_view->player_side, 0, 1);
    const BattleHeroState& hero = _ctx.battle->heroes[static_cast<size_t>(ps)];
    const BattleStack* act = _ctx.battle->get_active_stack();
    // The book still opens when it is not the player's turn; this flag tells it that casting is
    // unavailable.
    const bool unavailable = _ctx.battle->finished || !act || act->side != ps;
    QStringList favs;
    for (const std::string& f : (*_links.favorite_protocols)) favs << QString::fromStdString(f);
    _ctx.dialogs->open_battle_skill_book(_ctx.data, hero, _ctx.battle->hero_cast_used_round[static_cast<size_t>(ps)], unavailable, favs);
  });
  connect(btn_ult, &QPushButton::clicked, this, &BattleHud::_on_use_ult);
  // Wait and skip share one handler. The command is copied for each button, and a refused action
  // neither plays a sound nor runs the view's follow-up.
  for (auto [btn, cmd] : {std::pair<QPushButton*, const char*>{btn_wait, "wait"}, {btn_skip, "skip"}}) {
    const std::string command = cmd;
    connect(btn, &QPushButton::clicked, this, [this, command] {
      if (battle_view->perform_action(command)) {
        CyberTheme::play_sfx(_host, "ui_click");
        battle_view->_post_action();
      }
    });
  }
  connect(btn_siege_drone, &QPushButton::clicked, this, [this] {
    if (!battle_view->start_drone_targeting()) return;
    // The refresh writes the status line and sets the buttons, so the hint has to be put on the
    // label after it, or it would be overwritten.
    _refresh_battle_hud();
    btn_cancel->show();
    if (_ctx.battle) hud_status_label()->setText(ui::tr_fmt("UI_SIEGE_DRONE_TARGET", {_ctx.battle->get_siege_drone_damage()}));
  });
  connect(btn_exec_target, &QPushButton::clicked, this, [this] {
    if (battle_view->confirm_pending_target()) _refresh_battle_hud();
  });
  connect(btn_cancel, &QPushButton::clicked, this, [this] {
    // Read before the targeting is cancelled, since it tests the mode that the cancel ends. A
    // protocol picked from the skill book leads back to the book; one picked from the pinned bar
    // does not.
    const bool reopen = battle_view->targeting_mode == "PROTOCOL" && _ctx.dialogs && _ctx.dialogs->skill_book_opened_for_battle();
    battle_view->cancel_targeting();
    _refresh_battle_hud();
    if (reopen) _ctx.dialogs->resume_battle_skill_book();
  });
  connect(btn_auto, &QPushButton::clicked, this, &BattleHud::_start_auto_combat);
  connect(btn_auto_speed, &QPushButton::clicked, this, [this] {
    const double s = battle_view->auto_speed;
    // Cycles 1, 2, 4 and back to 1. The limits lie between the steps, so the doubles need no exact
    // comparison.
    battle_view->auto_speed = s < 1.5 ? 2.0 : s < 3.0 ? 4.0 : 1.0;
    CyberTheme::play_sfx(_host, "ui_click");
    _refresh_battle_hud();
  });
  connect(btn_auto_stop, &QPushButton::clicked, this, [this] {
    _ctx.links->drop_watch_start();
    battle_view->stop_auto_play();
    CyberTheme::play_sfx(_host, "ui_click");
    _refresh_battle_hud();
  });
  connect(btn_auto_skip, &QPushButton::clicked, this, &BattleHud::_run_quick_auto_combat);
  connect(btn_retry, &QPushButton::clicked, this, &BattleHud::_prompt_retry_manual_battle);
  // Ends the deployment. If the view refuses, nothing changes; otherwise the AI is given the
  // chance to go on, because the first turn may belong to it, and the refresh then brings in the
  // combat buttons.
  connect(btn_tactics_done, &QPushButton::clicked, this, [this] {
    if (!battle_view->perform_action("deploy_done")) return;
    CyberTheme::play_sfx(_host, "skill_support");
    btn_tactics_done->hide();
    battle_view->resume_ai_if_needed();
    battle_view->update();
    _refresh_battle_hud();
  });

  // On the result panel the secondary button retries the battle and the primary one closes the
  // panel.
  connect(_result->secondary_button(), &QPushButton::clicked, this, &BattleHud::_retry_from_result);
  connect(_result->primary_button(), &QPushButton::clicked, this, &BattleHud::_close_result_overlay);

  // The dialog service is optional; without it neither the skill book's choice nor its favourites
  // reach the HUD.
  if (DialogService* dialogs = _ctx.dialogs) {
    dialogs->on_battle_skill_chosen(this, [this](const QString& pid) {
      battle_view->set_selected_protocol(pid.toStdString());
      // Refresh first, then the cancel button and the hint, for the refresh sets both of them
      // itself.
      _refresh_battle_hud();
      btn_cancel->show();
      const ojson* rec = _ctx.data.protocols.find(pid.toStdString());
      // An id without a record in the protocol data is shown as it is.
      const QString name = rec ? ui::tr_entity(pid, QString::fromStdString(read_str(*rec, "name_zh"))) : pid;
      hud_status_label()->setText(ui::tr_fmt("UI_CAST_HINT", {name}) + "  ");
    });
    dialogs->on_favourite_skill_toggled(this, [this](const QString& pid) {
      // The toggle comes first, because the rebuild reads the favourites list anew.
      _links.toggle_favorite_protocol(pid.toStdString());
      _rebuild_protocol_bar();
    });
  }

  // The active card's pulse runs on the frame clock.
  if (FrameDriver* fd = FrameDriver::instance())
    connect(fd, &FrameDriver::frame, this, [this](double dt) {
      // Both cards get the frame time in seconds. If no frame driver exists when the wiring runs,
      // the cards stay still.
      for (CommanderCard* c : {btn_hero_atk_card(), btn_hero_def_card()})
        if (c) c->advance_pulse(dt);
    });
}

// ---------------------------------------------------------------- battle game menu

void BattleHud::_populate_battle_menu() {
  CyberTheme::play_sfx(_host, "ui_click");
  // Clearing deletes the actions the menu owns, and their connections go with them, so reopening
  // does not pile up handlers.
  battle_menu_popup()->clear();
  // The id is captured by value and is what _on_battle_menu switches on; a new entry needs a
  // matching case there. The numbers are labels, not positions in the menu.
  auto add = [this](const QString& text, int id, bool enabled = true, const QString& tip = QString()) {
    QAction* a = battle_menu_popup()->addAction(text);
    a->setData(id);
    a->setEnabled(enabled);
    if (!tip.isEmpty()) a->setToolTip(tip);
    connect(a, &QAction::triggered, this, [this, id] { _on_battle_menu(id); });
  };
  // Settings stay available without a battle or after its end; the entries below need a running
  // one.
  add(tr_key("UI_GAME_SETTINGS"), 0);
  if (!sim || _ctx.battle->finished) return;
  battle_menu_popup()->addSeparator();
  // An online battle offers the lobby and, while input is unlocked, the retreat. The early return
  // keeps auto combat, retry and the draft exit out of online play.
  if (!_ctx.links->online_battle_room().isEmpty()) {
    add(tr_key("UI_ONLINE_RETURN_LOBBY"), 4);
    if (!battle_view->online_input_locked) add(tr_key("UI_BATTLE_RETREAT"), 2);
    return;
  }
  if (!_ctx.battle->tactics_phase) add(tr_key("UI_AUTO_COMBAT"), 1);
  if (_ctx.links->world_battle()) {
    QString label = tr_key("UI_BATTLE_RETREAT");
    ojson surv = ojson::array();
    // The stacks still alive on the player's side are turned into JSON, the form in which the
    // campaign quotes the price of a withdrawal.
    for (const ArmyStack& st : _ctx.battle->get_surviving_army(std::clamp(battle_view->player_side, 0, 1)))
      surv.push_back(st.to_json());
    const QString hint = _ctx.links->withdrawal_funds_hint(_ctx.campaign.world().quote_campaign_withdrawal(0, surv, false));
    // A non-empty hint blocks the retreat: the entry is added disabled, with the hint in both its
    // label and its tooltip.
    if (!hint.isEmpty()) {
      add(label + QString::fromUtf8(" \xC2\xB7 ") + hint, 2, false, hint);
      return;
    }
    add(label, 2);
  } else if (_ctx.links->has_kept_match()) {
    add(tr_key("UI_RETRY_MANUAL"), 3);
    QString back = tr_key("UI_BACK_TO_DRAFT");
    // The arrow and its space are four bytes in UTF-8 but two QString characters, hence 2.
    if (back.startsWith(u8(TRIANGLE))) back = back.mid(2);
    add(back, 5);
  }
}

// Carries out the entry chosen in the menu, by the ids given out in _populate_battle_menu.
// Retreat, retry and draft exit ask for confirmation before anything happens.
void BattleHud::_on_battle_menu(int id) {
  switch (id) {
    case 0:
      if (_ctx.dialogs) _ctx.dialogs->open_settings("HOME");
      break;
    case 1:
      _start_auto_combat();
      break;
    case 2:
      _confirm_battle_retreat();
      break;
    case 3:
      _prompt_retry_manual_battle();
      break;
    case 4:
      _show_mode(ShellMode::LOBBY);
      break;
    case 5:
      _confirm_exit_battle_to_draft();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- HUD refresh


using ui::tr_fmt;
using ui::tr_key;

namespace {

// The caller has to handle a null node; the turn clock then falls back to local time.
QuendrelApi* api_node() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

}  // namespace

// Tests whether the column itself was hidden, not whether it is on screen: it still counts as
// visible while a parent is hidden or the window is minimised.
bool BattleHud::_battle_column_visible() const { return battle_container && !battle_container->isHidden(); }

// Phones are narrow at any width; a desktop window is narrow up to 999 px.
bool BattleHud::_hud_narrow() const { return _is_mobile() || width() < 1000; }

// ---------------------------------------------------------------- refresh

void BattleHud::_refresh_battle_hud() {
  // Derives the state of the bars from the battle and the view, so it can be called again after
  // any change. Two heroes are required, because the player's side indexes them further down.
  if (!sim || _ctx.battle->heroes.size() < 2 || !battle_container) return;
  // The pinned protocols first: the bar's height below depends on them.
  _rebuild_protocol_bar();
  // Updates the inspected stack's numbers, or closes the line if that stack has died or belongs to
  // another battle.
  _follow_inspected_stack();
  // Layout classes.
  const bool mobile = _is_mobile();
  const int win_w = width();
  const bool narrow = _hud_narrow();
  // The bar itself is 2 px higher than its buttons, with a floor of 68 on phones and 38 elsewhere.
  // That makes 68 on a phone, 66 in a narrow desktop window and 38 in a wide one.
  const int bar_h = narrow ? 64 : 36;
  const int ps = std::clamp(battle_view->player_side, 0, 1);
  _top->refresh(win_w, height(), narrow, mobile);
  const BattleStack* act = _ctx.battle->get_active_stack();
  const bool deploying = _ctx.battle->tactics_phase;
  const bool running = !_ctx.battle->finished;

  // Visibility and enabling.
  const bool targeting = battle_view->targeting_mode != "NONE";
  const bool online = !_ctx.links->online_battle_room().isEmpty();
  // Online input is closed while the view holds its lock or while the arena expects the other
  // side. Offline, neither test applies and input stays open.
  const bool locked = online && (battle_view->online_input_locked || _ctx.battle->arena_next_side() != ps);
  const bool input_ok = !online || !locked;
  const BattleHeroState& my_hero = _ctx.battle->heroes[static_cast<size_t>(ps)];
  const bool has_protocols = my_hero.protocols.is_array() && !my_hero.protocols.empty();
  // On a narrow screen the combat commands give way during targeting, leaving room for execute and
  // cancel.
  const bool combat_controls = !deploying && (!narrow || !targeting);
  btn_proto_drawer->setVisible(has_protocols && combat_controls);
  btn_proto_drawer->setEnabled(input_ok);
  fav_proto_bar->setVisible(!deploying && !narrow);
  btn_ult->setVisible(combat_controls);
  btn_wait->setVisible(combat_controls);
  btn_skip->setVisible(combat_controls);
  btn_wait->setEnabled(input_ok);
  btn_skip->setEnabled(input_ok);
  // The drone is offered to side 0 in a siege. It is enabled while it is ready and there is still
  // an obstacle left to hit.
  btn_siege_drone->setVisible(_ctx.battle->siege_mode && ps == 0 && combat_controls);
  btn_siege_drone->setText(tr_fmt("UI_SIEGE_DRONE", {_ctx.battle->get_siege_drone_damage()}));
  btn_siege_drone->setEnabled(running && _ctx.battle->siege_drone_ready && !_ctx.battle->obstacles.cells().empty());
  btn_exec_target->setText(u8("\xE2\x96\xB8 ") + tr_key("UI_BATTLE_EXECUTE"));
  // The execute button appears once a valid cell has been marked as the touch target.
  btn_exec_target->setVisible(!deploying && targeting && HexGrid::is_valid(battle_view->_touch_target_cell));
  btn_cancel->setVisible(!deploying && targeting);
  // Below 760 px the button is dropped, but the battle menu still offers auto combat after
  // deployment.
  btn_auto->setVisible(!online && !deploying && !targeting && win_w >= 760);
  btn_retry->setVisible(!online && !deploying && !_ctx.links->world_battle() && !narrow);
  btn_tactics_done->setText(tr_key("UI_TACTICS_DONE"));
  btn_tactics_done->setVisible(deploying);
  btn_tactics_done->setEnabled(input_ok);

  // Bar height.
  bot_bar_ref->setFixedHeight(std::max(mobile ? 68 : 38, bar_h + 2));
  // The fixed height also replaces the 68 px minimum that the phone layout gave these buttons when
  // they were built.
  for (QPushButton* b : bot_bar_ref->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    b->setFixedHeight(bar_h);
  // The status line too: its height must not follow its text, or the board above would move.
  hud_status_label()->setFixedHeight(bar_h);

  // Status line and ultimate.
  bool ult_possible = false;
  // With no active stack no new turn text is set, and the ultimate stays disabled.
  if (act) {
    const auto unit_args = [&](const BattleStack& s) {
      // The order matters: name, tier and count fill the placeholders of the turn texts.
      return std::vector<TextArg>{unit_display_name(_ctx.data, s), s.tier, s.count};
    };
    if (act->side == ps) {
      // The ultimate needs a skill on the active stack, a use left and enough concentration for
      // its side. With "bars" at 2, one filled bar is not enough; a missing entry counts as 1.
      const ojson& skill = act->concentration_skill;
      if (skill.is_object() && act->skill_uses_left > 0 &&
          _ctx.battle->conc_bars[static_cast<size_t>(ps)] >= read_int(skill, "bars", 1))
        ult_possible = true;
      // Deployment is tested before the pending move, since the turn hints make no sense until it
      // is over. Online, the player may own the active stack and still have to wait for the other
      // side's deployment.
      if (deploying && online && _ctx.battle->tactics_side != ps) {
        _status->set_turn(tr_key("UI_ONLINE_TACTICS_WAIT"), BattleStatusLine::Look::Opponent);
      } else if (deploying) {
        _status->set_turn(tr_key("UI_TACTICS_STATUS"), BattleStatusLine::Look::Deployment);
      } else if (HexGrid::is_valid(battle_view->pending_move_cell)) {
        const auto it = battle_view->reachable_cells.find(battle_view->pending_move_cell);
        // A cell that is no longer among the reachable ones shows 0 instead of reading past the
        // end of the map.
        _status->set_turn(tr_fmt("UI_BATTLE_MOVE_CONFIRM", {it == battle_view->reachable_cells.end() ? 0 : it->second}), BattleStatusLine::Look::Player);
      } else {
        _status->set_turn(tr_fmt(narrow ? "UI_TURN_HINT_TOUCH" : "UI_TURN_HINT", unit_args(*act)) + "  ", BattleStatusLine::Look::Player);
      }
    } else {
      // The active stack may belong to the opponent while the player is the one deploying, so the
      // deploying side decides the text here.
      if (deploying && _ctx.battle->tactics_side == ps) {
        _status->set_turn(tr_key("UI_TACTICS_STATUS"), BattleStatusLine::Look::Deployment);
      } else if (deploying) {
        _status->set_turn(tr_key("UI_ONLINE_TACTICS_WAIT"), BattleStatusLine::Look::Opponent);
      } else {
        _status->set_turn(tr_fmt("UI_ENEMY_TURN_FMT", unit_args(*act)), BattleStatusLine::Look::Opponent);
      }
    }
  }
  // -1 stands for no countdown; 0 means that the time is up.
  int64_t secs = -1;
  if (online && running && _ctx.links->online_turn_deadline_ms() > 0) {
    QuendrelApi* api = api_node();
    // The server's time is preferred, so a wrong local clock does not shift the countdown.
    const int64_t now = api ? api->get_server_now_ms() : QDateTime::currentMSecsSinceEpoch();
    const int64_t left = _ctx.links->online_turn_deadline_ms() - now;
    // Rounds up to whole seconds: 2500 ms left shows 3 and 1 ms still shows 1, so 0 appears only
    // when the deadline is reached.
    secs = std::max<int64_t>(0, left <= 0 ? 0 : (left + 999) / 1000);
  }
  QString status = _status->turn_line(secs);
  // Concentration alone is not enough; online, it must also be this side's turn to send input.
  btn_ult->setEnabled(ult_possible && input_ok);

  // Readiness marks.
  const bool my_turn = !deploying && running && act && act->side == ps && btn_proto_drawer->isEnabled();
  // The check of castable protocols is skipped outside the player's own turn. When it holds, the
  // label gains a dot and the bright look.
  const bool can_cast = my_turn && _ctx.battle->can_hero_cast_any_protocol(ps);
  btn_proto_drawer->setText(u8("\xE2\x9C\xA6 ") + tr_key("UI_PROTOCOLS") + (can_cast ? u8(" \xE2\x97\x8F") : QString()));
  // Styling is repeated only when the look's key changes, so frequent refreshes do not install the
  // same skin again.
  if (!same_look(btn_proto_drawer, can_cast ? "bright" : "muted")) {
    if (can_cast)
      CyberTheme::style_button(btn_proto_drawer, CyberTheme::rgba(0.06, 0.22, 0.36, 0.96), QColor("#38BDF8"),
                               CyberTheme::rgba(0.10, 0.34, 0.54, 0.98), 8, 10, 4);
    else
      CyberTheme::style_button(btn_proto_drawer, CyberTheme::rgba(0.06, 0.11, 0.20, 0.90),
                               CyberTheme::rgba(0.28, 0.40, 0.56, 0.42), CyberTheme::rgba(0.09, 0.19, 0.32, 0.96), 8, 10, 4);
    if (const ButtonSkin* sk = CyberTheme::button_skin(btn_proto_drawer)) {
      // The installed skin is read-only, so a copy gets the new text colour and is set back. It
      // has to follow style_button, which installs the skin being copied.
      ButtonSkin s = *sk;
      s.font_color = QColor(can_cast ? "#E0F2FE" : "#94A3B8");
      CyberTheme::set_button_skin(btn_proto_drawer, s);
    }
  }
  // my_turn already covers the running battle and the online lock; the button's enabled state adds
  // the skill, its uses and the concentration.
  const bool ult_ready = my_turn && btn_ult->isEnabled();
  btn_ult->setText(u8("\xE2\x98\x85 ") + tr_key("UI_ULT") + (ult_ready ? u8(" \xE2\x97\x8F") : QString()));
  if (!same_look(btn_ult, ult_ready ? "gold" : "muted")) {
    if (ult_ready)
      CyberTheme::style_button(btn_ult, CyberTheme::rgba(0.28, 0.17, 0.04, 0.96), QColor("#FACC15"),
                               CyberTheme::rgba(0.38, 0.24, 0.06, 0.98), 8, 10, 4);
    else
      CyberTheme::style_button(btn_ult, CyberTheme::rgba(0.06, 0.11, 0.20, 0.88), CyberTheme::rgba(0.28, 0.40, 0.56, 0.38),
                               CyberTheme::rgba(0.09, 0.19, 0.32, 0.94), 8, 10, 4);
    if (const ButtonSkin* sk = CyberTheme::button_skin(btn_ult)) {
      ButtonSkin s = *sk;
      s.font_color = QColor(ult_ready ? "#FEF08A" : "#94A3B8");
      CyberTheme::set_button_skin(btn_ult, s);
    }
  }

  // Auto combat.
  const bool auto_on = battle_view->auto_play && running;
  btn_auto_speed->setVisible(auto_on);
  btn_auto_stop->setVisible(auto_on);
  btn_auto_skip->setVisible(auto_on);
  // Must come after the visibility rules above, because it overrides them: during auto combat the
  // manual controls go, and the bar keeps speed, take control and skip.
  if (auto_on) {
    for (QWidget* w : {static_cast<QWidget*>(btn_proto_drawer), static_cast<QWidget*>(btn_wait),
                       static_cast<QWidget*>(btn_skip), static_cast<QWidget*>(btn_ult), static_cast<QWidget*>(btn_auto),
                       static_cast<QWidget*>(btn_retry), static_cast<QWidget*>(btn_cancel), fav_proto_bar,
                       static_cast<QWidget*>(btn_exec_target), static_cast<QWidget*>(btn_siege_drone)})
      w->hide();
    // The speed is rounded to a whole number, so 2.0 reads as 2 followed by the multiplication
    // sign.
    btn_auto_speed->setText(u8("\xE2\x96\xB8 %1\xC3\x97").arg(std::llround(battle_view->auto_speed)));
    btn_auto_stop->setText(tr_key("UI_AUTO_TAKE_CONTROL"));
    btn_auto_skip->setText(u8("\xC2\xBB ") + tr_key("UI_AUTO_SKIP_END"));
    status = tr_key("UI_AUTO_RUNNING") + "  " + status;
  }
  // A shown notice stays until the battle moves on.
  _status->show(status, _battle_state_mark());
  // Laid out now, not on a later event: the board's place must not depend on what comes next.
  if (QLayout* l = battle_container->layout()) l->activate();
}

// ---------------------------------------------------------------- cards

QString BattleHud::_battle_side_name(const BattleHeroState& hero) const { return _top->side_name(hero); }

// The top bar and the status line hold these widgets; the accessors below just pass them on. The
// build must have run before the buttons and cards are used.
QPushButton* BattleHud::btn_battle_menu() const { return _top->menu_button(); }
QMenu* BattleHud::battle_menu_popup() const { return _top->menu_popup(); }
CommanderCard* BattleHud::btn_hero_atk_card() const { return _top->atk_card(); }
CommanderCard* BattleHud::btn_hero_def_card() const { return _top->def_card(); }
QScrollArea* BattleHud::battle_queue_scroll() const { return _top->queue_scroll(); }
QWidget* BattleHud::battle_queue_entries() const { return _top->queue_entries(); }
const std::vector<QueueEntry*>& BattleHud::_queue_pool() const { return _top->queue_pool(); }
BoxLabel* BattleHud::hud_status_label() const { return _status->label(); }
const QString& BattleHud::battle_status_text() const { return _status->notice(); }

// Opens the details of a commander. A side led by a force has none to show, so the click is
// ignored, without even a sound.
void BattleHud::_open_battle_hero_intel(int side) {
  if (!_ctx.dialogs || !sim || side < 0 || side > 1 || _ctx.battle->heroes.size() < 2) return;
  if (force_side(_ctx.battle->heroes[static_cast<size_t>(side)])) return;
  CyberTheme::play_sfx(_host, "ui_click");
  _ctx.dialogs->open_battle_hero(_ctx.data, *_ctx.battle, side, std::clamp(battle_view->player_side, 0, 1));
}

// ---------------------------------------------------------------- strip entries

void BattleHud::_on_queue_entry_mouse_entered(int stack_idx) { battle_view->set_queue_highlight(stack_idx); }

// -1 takes the highlight off the board.
void BattleHud::_on_queue_entry_mouse_exited() { battle_view->set_queue_highlight(-1); }

// The click goes through the view and does not call _on_stack_inspected, which listens to the
// view's stack_inspected signal instead.
void BattleHud::_on_queue_entry_pressed(int stack_idx) { battle_view->inspect_stack_by_index(stack_idx); }

// ---------------------------------------------------------------- pinned favourites

void BattleHud::_rebuild_protocol_bar() {
  // The pins are created along with the bottom bar; before that there is nothing to fill.
  if (!_pins) return;
  _pins->rebuild(_ctx.data, sim.get(), std::clamp(battle_view->player_side, 0, 1), *_links.favorite_protocols,
                 _is_mobile());
}

// ---------------------------------------------------------------- actions

void BattleHud::_on_use_ult() {
  if (!battle_view->start_ult_targeting()) return;
  _refresh_battle_hud();
  // If the mode is back at NONE, no target is left to pick and the hint would mislead. It follows
  // the refresh so that it is not overwritten.
  if (battle_view->targeting_mode != "NONE") hud_status_label()->setText(tr_key("UI_ULT_TARGET_HINT") + "  ");
}

void BattleHud::_start_auto_combat() {
  // The button and the menu share this entry point, so the conditions are tested here again: no
  // finished battle, no deployment and no online room.
  if (!sim || _ctx.battle->finished || _ctx.battle->tactics_phase || !_ctx.links->online_battle_room().isEmpty()) return;
  // Handing control back later does not reset this: the stop button leaves the record alone.
  record.used_auto = true;
  battle_view->start_auto_play();
  CyberTheme::play_sfx(_host, "skill_support");
  _refresh_battle_hud();
}

// Has the view play the battle out at once, then brings the bars in line with the outcome.
void BattleHud::_run_quick_auto_combat() {
  if (!sim || _ctx.battle->finished) return;
  battle_view->finish_auto_play_instantly();
  _refresh_battle_hud();
}

// ---------------------------------------------------------------- inspection

void BattleHud::_on_stack_inspected(int stack_idx) {
  // Fills the inspector line for one stack, on a click as well as on each refresh while the line
  // is open. An index outside the battle or a stack without a unit leaves the line as it was.
  if (!sim || stack_idx < 0 || static_cast<size_t>(stack_idx) >= _ctx.battle->stacks.size()) return;
  const BattleStack& s = _ctx.battle->stacks[static_cast<size_t>(stack_idx)];
  if (s.unit_id.empty()) return;
  inspected_stack_idx = stack_idx;
  // The battle is remembered with the index, since the same index in another battle means another
  // stack. The reference is weak and does not keep an old battle alive.
  _inspected_battle = sim;
  inspected_unit_id = QString::fromStdString(s.unit_id);
  inspector_unit->set_image(unit_picture(s.unit_id));
  QString name = unit_display_name(_ctx.data, s);
  // One tag at most: a unit that is both ranged and flying is shown as ranged.
  if (s.ranged) name += u8(" \xC2\xB7 ") + tr_key("UI_UNIT_TAG_RANGED");
  else if (s.flying) name += u8(" \xC2\xB7 ") + tr_key("UI_UNIT_TAG_FLYING");
  // Side 0 gets a circle and the other a triangle, so the sides differ in shape as well as in the
  // text colour set below.
  const QString mark = s.side == 0 ? u8("\xE2\x97\x8F ") : u8("\xE2\x96\xB2 ");
  QStringList ids;
  for (const auto& [id, turns] : s.statuses.items()) {
    (void)turns;
    ids << QString::fromStdString(id);
  }
  const QString statuses = ids.isEmpty() ? QString() : tr_key("UI_BTL_STATUS_PREFIX") + ids.join(", ");
  const QString retal = tr_key(s.retaliations_left > 0 ? "UI_BTL_RETAL_READY" : "UI_BTL_RETAL_USED");
  // The order of the values must match the placeholders in the text. Attack and defence include
  // their buffs: a base of 8 with a buff of 2 shows 10.
  inspector_label->setText(tr_fmt("UI_BTL_INSPECT_FMT",
                                  {mark, name, s.tier, s.count, s.atk + s.atk_buff, s.def + s.def_buff, s.dmg_min,
                                   s.dmg_max, _ctx.battle->_eff_speed(s), s.top_hp, s.max_hp, s.shield_hp, retal, statuses}));
  QPalette pal = inspector_label->palette();
  pal.setColor(QPalette::WindowText, QColor(s.side == 0 ? "#BAE6FD" : "#FECACA"));
  inspector_label->setPalette(pal);
  battle_inspector_panel->show();
}

// Keeps an open inspector line in step with the battle. The refresh calls it, and a closed line is
// left closed.
void BattleHud::_follow_inspected_stack() {
  if (inspected_stack_idx < 0 || !battle_inspector_panel || battle_inspector_panel->isHidden()) return;
  // The test for sim comes first, so an expired battle, which locks to null, cannot match an
  // absent one.
  const bool same = sim && _inspected_battle.lock() == sim &&
                    static_cast<size_t>(inspected_stack_idx) < sim->stacks.size();
  const BattleStack* s = same ? &sim->stacks[static_cast<size_t>(inspected_stack_idx)] : nullptr;
  if (!s || !s->alive || s->count <= 0) {
    // A dead stack (or another battle) has nothing left to show.
    _clear_inspector();
    return;
  }
  _on_stack_inspected(inspected_stack_idx);
}

// Forgets the stack, its battle and its unit, then hides the line and drops the board highlight.
// The null checks allow a call before the widgets exist.
void BattleHud::_clear_inspector() {
  inspected_stack_idx = -1;
  _inspected_battle.reset();
  inspected_unit_id.clear();
  if (inspector_label) inspector_label->clear();
  if (battle_inspector_panel) battle_inspector_panel->hide();
  if (battle_view) battle_view->set_queue_highlight(-1);
}

// Shows an obstacle's strength and, if the active stack can damage it, offers the attack. With no
// damage possible the same dialog is plain information with a single close button.
void BattleHud::_show_obstacle_preview(QPoint cell_pt, const QVariantMap& obstacle) {
  if (!_ctx.battle) return;
  const Cell cell{cell_pt.x(), cell_pt.y()};
  const QString art = obstacle.value("siege_art").toString();
  static const QStringList known = {"gate", "tower", "wall", "sanctum_barrier"};
  // A known art such as "gate" becomes UI_OBSTACLE_GATE; anything else, an empty value included,
  // gets the generic title.
  const QString title_key = known.contains(art) ? "UI_OBSTACLE_" + art.toUpper() : QStringLiteral("UI_OBSTACLE_GENERIC");
  const int64_t damage = std::max<int64_t>(0, _ctx.battle->preview_obstacle_damage(cell));
  const qlonglong hp = obstacle.value("hp").toLongLong();
  // Without a recorded maximum the current value stands in: 30 points show as 30 of 30.
  const qlonglong max_hp = obstacle.contains("max_hp") ? obstacle.value("max_hp").toLongLong() : hp;
  QString body = tr_fmt("UI_OBSTACLE_HP", {static_cast<int64_t>(hp), static_cast<int64_t>(max_hp)}) + "\n" +
                 (damage > 0 ? tr_fmt("UI_OBSTACLE_DAMAGE", {damage}) : tr_key("UI_OBSTACLE_OUT_OF_RANGE"));
  ConfirmOptions o;
  o.title = tr_key(title_key);
  o.body = body;
  o.confirm_text = tr_key(damage > 0 ? "UI_OBSTACLE_ATTACK" : "UI_CLOSE");
  o.show_cancel = damage > 0;
  // The open dialog holds the battle weakly, and the length of its log serves as a stamp: any
  // entry added meanwhile makes the offer stale.
  std::weak_ptr<HexCombatSim> opened = _ctx.battle;
  const size_t log_len = _ctx.battle->action_log.size();
  if (damage > 0) {
    // The dialog may outlast the HUD; the QPointer then turns null and the confirmation does
    // nothing.
    QPointer<BattleHud> self(this);
    o.on_confirm = [self, opened, log_len, cell] {
      if (!self) return;
      const auto now = opened.lock();
      // Only the very moment the dialog showed: same battle, no turn taken, still on screen.
      if (!now || now != self->sim || now->action_log.size() != log_len || !self->_battle_column_visible()) return;
      // The attack takes the same path as a click on the board, so the view handles it like any
      // other move.
      self->battle_view->_handle_cell_click(cell);
    };
  }
  CyberTheme::show_confirm(_host, o);
}

// ---------------------------------------------------------------- texts

void BattleHud::_apply_battle_locale_texts() {
  // Sets the plain labels after a change of language; the refresh further down puts the readiness
  // dots back if the column is showing. The result panel must exist, as its retry button is
  // relabelled too.
  btn_battle_menu()->setText(u8("\xE2\x89\xA1 ") + tr_key("UI_GAME_MENU"));
  btn_proto_drawer->setText(u8("\xE2\x9C\xA6 ") + tr_key("UI_PROTOCOLS"));
  btn_wait->setText(u8("\xE2\x97\x87 ") + tr_key("UI_WAIT"));
  btn_skip->setText(u8("\xC2\xBB ") + tr_key("UI_SKIP"));
  btn_ult->setText(u8("\xE2\x98\x85 ") + tr_key("UI_ULT"));
  btn_cancel->setText(u8("\xE2\x9C\x95 ") + tr_key("UI_CANCEL"));
  btn_exec_target->setText(u8("\xE2\x96\xB8 ") + tr_key("UI_BATTLE_EXECUTE"));
  btn_auto->setText(tr_key("UI_AUTO_COMBAT"));
  btn_retry->setText(tr_key("UI_RETRY_MANUAL"));
  btn_tactics_done->setText(tr_key("UI_TACTICS_DONE"));
  _result->secondary_button()->setText(tr_key("UI_RETRY_MANUAL"));
  if (_battle_column_visible()) {
    // Makes the pins drop what they remember, so that the rebuild takes up the names in the new
    // language.
    _pins->forget();
    _rebuild_protocol_bar();
    _refresh_battle_hud();
  }
}

// ---------------------------------------------------------------- ways out of an arena battle


using ui::tr_key;

namespace {

// Strips the leading arrow, which suits a button but not a dialog title. A text without the arrow
// comes back unchanged.
QString without_arrow(QString s) {
  const QString arrow = QString::fromUtf8("\xE2\x96\xB8 ");
  if (s.startsWith(arrow)) s = s.mid(arrow.size());
  return s;
}

}  // namespace

// Asks before the battle is started over. The work itself is left to the links, and a HUD
// destroyed while the dialog is open makes the confirmation do nothing.
void BattleHud::_prompt_retry_manual_battle() {
  if (!_ctx.battle) return;
  ConfirmOptions o;
  o.title = tr_key("UI_RETRY_MANUAL");
  o.subtitle = tr_key("UI_RETRY_SUB");
  o.body = tr_key("UI_RETRY_BODY");
  o.accent = QColor("#F59E0B");
  o.confirm_text = tr_key("UI_RETRY_BTN");
  o.cancel_text = tr_key("UI_CANCEL");
  QPointer<BattleHud> self(this);
  o.on_confirm = [self] {
    if (self) self->_ctx.links->retry_manual_battle();
  };
  CyberTheme::show_confirm(_host, o);
}

// Three ways lead from here: a campaign battle gets the campaign's own dialog, an offline arena
// battle is left alone, and an online one asks to surrender.
void BattleHud::_confirm_battle_retreat() {
  if (!sim || _ctx.battle->finished) return;
  const bool online = !_ctx.links->online_battle_room().isEmpty();
  // Offline arena battles leave through the draft exit.
  if (!online) {
    if (_ctx.links->world_battle()) _ctx.links->confirm_campaign_retreat();
    return;
  }
  ConfirmOptions o;
  o.title = tr_key("UI_BATTLE_RETREAT");
  o.body = tr_key("UI_BATTLE_RETREAT_CONFIRM");
  o.confirm_text = tr_key("UI_BATTLE_RETREAT");
  o.danger = true;
  QPointer<BattleHud> self(this);
  std::weak_ptr<HexCombatSim> opened = _ctx.battle;
  o.on_confirm = [self, opened] {
    if (!self) return;
    const auto now = opened.lock();
    // The battle may have ended or been replaced while the dialog was open, so a late confirmation
    // must not surrender a different one.
    if (!now || now != self->sim || now->finished) return;
    self->battle_view->perform_action("surrender");
  };
  CyberTheme::show_confirm(_host, o);
}

void BattleHud::_confirm_exit_battle_to_draft() {
  // The draft exit is for offline arena battles; campaign and online battles have their own ways
  // out.
  if (!sim || _ctx.battle->finished || _ctx.links->world_battle() || !_ctx.links->online_battle_room().isEmpty()) return;
  ConfirmOptions o;
  o.title = without_arrow(tr_key("UI_BACK_TO_DRAFT"));
  o.body = tr_key("UI_BATTLE_RETREAT_CONFIRM");
  // The button repeats the title, so it has no arrow either.
  o.confirm_text = o.title;
  o.cancel_text = tr_key("UI_CANCEL");
  o.danger = true;
  QPointer<BattleHud> self(this);
  std::weak_ptr<HexCombatSim> opened = _ctx.battle;
  o.on_confirm = [self, opened] {
    if (!self) return;
    const auto now = opened.lock();
    // The battle is dropped without a result.
    if (!now || now != self->sim || now->finished) return;
    self->_show_mode(ShellMode::DRAFT);
  };
  CyberTheme::show_confirm(_host, o);
}

// Lets a key act only when its button could be pressed. Auto combat hides these buttons, so the
// keys rest as well.
bool usable_btn(const QPushButton* b) { return b && !b->isHidden() && b->isEnabled(); }

// Returns true when the key was used up; false leaves it to the caller. Keys act through the
// buttons or their handlers, so both ways follow the same rules.
bool BattleHud::_on_battle_key(QKeyEvent* event) {
  const int key = event->key();
  if (!_battle_column_visible() || !sim || _ctx.battle->finished) return false;
  // While the skill book is open, the keys are not taken here.
  if (_ctx.dialogs && _ctx.dialogs->skill_book_open()) return false;
  // Handled before the deployment test, so Escape can cancel targeting in that phase too. With no
  // targeting active the key is passed on.
  if (key == Qt::Key_Escape) {
    if (battle_view->targeting_mode == "NONE") return false;
    btn_cancel->click();
    CyberTheme::play_sfx(_host, "ui_click");
    return true;
  }
  // The command keys below stay off until deployment is over.
  if (_ctx.battle->tactics_phase) return false;
  switch (key) {
    case Qt::Key_W:
      if (!usable_btn(btn_wait)) return false;
      btn_wait->click();
      return true;
    case Qt::Key_Space:
    case Qt::Key_D:
      if (!usable_btn(btn_skip)) return false;
      btn_skip->click();
      return true;
    case Qt::Key_Q:
      if (!usable_btn(btn_ult)) return false;
      // Calls the handler that the button's click is connected to, with the same result as a
      // click.
      _on_use_ult();
      return true;
    case Qt::Key_K:
    case Qt::Key_B:
      if (!usable_btn(btn_proto_drawer)) return false;
      btn_proto_drawer->click();
      return true;
    default:
      return false;
  }
}

}  // namespace qdr
