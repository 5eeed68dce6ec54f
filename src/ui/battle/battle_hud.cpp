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
#include "ui/battle/battle_hud_widgets.h"
#include "ui/arena/arena_session.h"
#include "ui/battle/battle_hud.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_view.h"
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

QString u8(const char* s) { return QString::fromUtf8(s); }

QPushButton* bar_button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(b);
  return b;
}

}  // namespace

BattleHud::BattleHud(ScreenContext& ctx, QWidget* host) : QObject(host), _ctx(ctx), _host(host), sim(ctx.battle) {}

BattleHud::~BattleHud() = default;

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

void BattleHud::enter(ShellMode) {
  btn_tactics_done->setText(tr_key("UI_TACTICS_DONE"));
  btn_tactics_done->setVisible(sim && sim->tactics_phase);
  _warm_result_and_card();
  if (_ctx.dialogs) _ctx.dialogs->show_battle_tutorial();
}

void BattleHud::begin_record(const std::string& mode_tag) {
  _battle_mode_tag = mode_tag;
  _battle_ai_tier.clear();
  _battle_draft_meta = ojson::object();
  _battle_started_unix = Clock::current().unix_seconds();
  _battle_used_auto = false;
}

void BattleHud::_leave_online_battle_room() {
  const bool committing = battle_view && battle_view->online_input_locked;
  if (!_links.arena || !_links.arena->close_battle_room(sim && sim->finished && !committing)) return;
  if (battle_view) {
    battle_view->player_side = 0;
    battle_view->online_action = nullptr;
    battle_view->online_input_locked = false;
  }
}

QString BattleHud::_battle_state_mark() const {
  if (!sim) return QString();
  return QStringLiteral("%1/%2/%3/%4")
      .arg(reinterpret_cast<quintptr>(sim.get()))
      .arg(sim->round_num)
      .arg(sim->active_stack_idx)
      .arg(static_cast<qulonglong>(sim->last_combat_events.size()));
}

void BattleHud::_show_battle_status(const QString& text) {
  battle_status_text = text;
  _battle_status_mark = _battle_state_mark();
  if (hud_status_label) hud_status_label->setText(text);
}

void BattleHud::_build_battle_column(QWidget* parent) {
  const bool mobile = _is_mobile();
  battle_container = new QWidget(parent);
  battle_container->setObjectName("BattleContainer");
  auto* col = new QVBoxLayout(battle_container);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(3);

  // The top bar.
  _battle_top_margin = new QWidget(battle_container);
  _battle_top_margin->setObjectName("BattleTopMargin");
  auto* top_margin = new QHBoxLayout(_battle_top_margin);
  top_margin->setContentsMargins(0, 0, 0, 0);
  auto* top_panel = new BoxPanel(_battle_top_margin);
  top_panel->setObjectName("BattleTopPanel");
  top_panel->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.03, 0.07, 0.13, 0.86),
                                           CyberTheme::rgba(0.22, 0.74, 0.97, 0.30), 10, 1, 8, 4, 6));
  top_margin->addWidget(top_panel);
  // The top row; the middle group moves to a second row when the row cannot hold everything.
  auto* top_col = new QVBoxLayout(top_panel);
  top_col->setContentsMargins(8, 4, 8, 4);
  top_col->setSpacing(4);
  auto* top_row = new QHBoxLayout;
  top_row->setContentsMargins(0, 0, 0, 0);
  top_row->setSpacing(8);
  top_col->addLayout(top_row);
  _top_row = top_row;
  _top_wrap_row = new QHBoxLayout;
  _top_wrap_row->setContentsMargins(0, 0, 0, 0);
  _top_wrap_row->setSpacing(0);
  top_col->addLayout(_top_wrap_row);
  top_panel->setMinimumHeight(40);

  btn_battle_menu = bar_button(top_panel, "BtnBattleMenu");
  btn_battle_menu->setFont(CyberTheme::ui_font(mobile ? 20 : 15));
  btn_battle_menu->setMinimumSize(mobile ? 96 : 76, mobile ? 44 : 36);
  battle_menu_popup = new QMenu(btn_battle_menu);
  battle_menu_popup->setObjectName("BattleMenuPopup");
  CyberTheme::style_popup_menu(battle_menu_popup);

  auto make_card = [&](bool mirrored, const char* name, const char* portrait, const char* name_lbl,
                       const char* meta_lbl) {
    auto* card = new CommanderCard(mirrored, top_panel);
    card->setObjectName(name);
    card->setMinimumSize(mobile ? 210 : 268, 40);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The lit portrait over the card's plain picture slot.
    auto* lit = new HeroPortrait(card);
    lit->setObjectName(portrait);
    lit->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    lit->setFixedSize(34, 34);
    delete card->layout()->replaceWidget(card->portrait, lit);  // the old item is ours to free
    card->portrait->hide();
    card->name_lbl->setObjectName(name_lbl);
    card->meta_lbl->setObjectName(meta_lbl);
    if (mobile) {
      card->name_lbl->setFont(CyberTheme::ui_font(17, true));
      card->meta_lbl->setFont(CyberTheme::ui_font(14));
    }
    return std::make_pair(card, lit);
  };
  auto [atk, atk_pic] = make_card(false, "BtnHeroAtkCard", "HeroAtkPortrait", "HeroAtkName", "HeroAtkMeta");
  auto [def, def_pic] = make_card(true, "BtnHeroDefCard", "HeroDefPortrait", "HeroDefName", "HeroDefMeta");
  btn_hero_atk_card = atk;
  btn_hero_def_card = def;
  hero_atk_portrait = atk_pic;
  hero_def_portrait = def_pic;
  hero_atk_name_lbl = atk->name_lbl;
  hero_atk_meta_lbl = atk->meta_lbl;
  hero_def_name_lbl = def->name_lbl;
  hero_def_meta_lbl = def->meta_lbl;

  auto* middle = new QWidget(top_panel);
  middle->setObjectName("BattleTopMiddle");
  _top_middle = middle;
  auto* mid_row = new QHBoxLayout(middle);
  mid_row->setContentsMargins(0, 0, 0, 0);
  mid_row->setSpacing(6);
  battle_round_lbl = new BoxLabel(middle);
  battle_round_lbl->setObjectName("BattleRoundLbl");
  battle_round_lbl->setAlignment(Qt::AlignCenter);
  battle_round_lbl->setFont(CyberTheme::ui_font(mobile ? 18 : 14, true));
  battle_round_lbl->set_text_color(QColor("#FDE68A"));
  battle_round_lbl->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.2, 0.15, 0.03, 0.85), QColor("#FACC15"), 8, 1,
                                                  8, 3, 0));
  battle_round_lbl->setMinimumWidth(40);
  battle_round_lbl->setFixedHeight(mobile ? 36 : 28);
  battle_queue_scroll = new QScrollArea(middle);
  battle_queue_scroll->setObjectName("BattleTurnQueueScroll");
  battle_queue_scroll->setFrameShape(QFrame::NoFrame);
  battle_queue_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  battle_queue_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  battle_queue_scroll->setWidgetResizable(true);
  battle_queue_scroll->setMinimumSize(mobile ? 520 : 370, mobile ? 64 : 54);
  battle_queue_scroll->setMaximumHeight(mobile ? 64 : 54);
  battle_queue_scroll->viewport()->setAutoFillBackground(false);
  battle_queue_scroll->setAutoFillBackground(false);
  battle_queue_entries = new QWidget;
  battle_queue_entries->setObjectName("BattleTurnQueueEntries");
  battle_queue_entries->setAutoFillBackground(false);
  auto* entries = new QHBoxLayout(battle_queue_entries);
  entries->setContentsMargins(0, 0, 0, 0);
  entries->setSpacing(3);
  entries->setAlignment(Qt::AlignCenter);
  battle_queue_scroll->setWidget(battle_queue_entries);
  CyberTheme::enable_touch_scroll(battle_queue_scroll, mobile ? 12 : 8, Qt::Horizontal);
  mid_row->addWidget(battle_round_lbl, 0, Qt::AlignVCenter);
  mid_row->addWidget(battle_queue_scroll, 1);

  top_row->addWidget(btn_battle_menu);
  top_row->addWidget(btn_hero_atk_card);
  top_row->addStretch(1);
  top_row->addWidget(middle);
  top_row->addStretch(1);
  top_row->addWidget(btn_hero_def_card);
  col->addWidget(_battle_top_margin);

  // The board.
  battle_view = new HexBattleView(battle_container);
  battle_view->setObjectName("HexBattleView");
  battle_view->attach_frame_driver(_ctx.frames);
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
  inspector_label->setMaximumHeight(QFontMetrics(inspector_label->font()).lineSpacing() * 2 + 2);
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
  bot_bar_ref->setMinimumHeight(mobile ? 68 : 38);
  auto* bar = new QHBoxLayout(bot_bar_ref);
  bar->setContentsMargins(6, 1, 6, 1);
  bar->setSpacing(mobile ? 10 : 5);
  btn_proto_drawer = bar_button(bot_bar_ref, "BtnProtoDrawer");
  fav_proto_bar = new QWidget(bot_bar_ref);
  fav_proto_bar->setObjectName("FavProtoBar");
  auto* fav_row = new QHBoxLayout(fav_proto_bar);
  fav_row->setContentsMargins(0, 0, 0, 0);
  fav_row->setSpacing(4);
  btn_ult = bar_button(bot_bar_ref, "BtnUlt");
  btn_wait = bar_button(bot_bar_ref, "BtnWait");
  btn_skip = bar_button(bot_bar_ref, "BtnSkip");
  btn_siege_drone = bar_button(bot_bar_ref, "BtnSiegeDrone");
  const QString drone_icon = AssetStore::instance().resolve("assets/icons/icon_siege_drone.png");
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
  hud_status_label = new BoxLabel(bot_bar_ref);
  hud_status_label->setObjectName("HudStatusLabel");
  hud_status_label->set_elide(true);
  hud_status_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  hud_status_label->setAlignment((mobile ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  hud_status_label->setFont(CyberTheme::ui_font(mobile ? 21 : 14));
  const QList<QWidget*> before_auto = {btn_proto_drawer, fav_proto_bar, btn_ult, btn_wait, btn_skip,
                                       btn_siege_drone, btn_exec_target, btn_cancel};
  const QList<QWidget*> from_auto = {btn_auto, btn_auto_speed, btn_auto_stop, btn_auto_skip, btn_retry,
                                     btn_tactics_done};
  for (QWidget* w : before_auto) bar->addWidget(w);
  if (mobile) bar->addWidget(hud_status_label, 1);
  for (QWidget* w : from_auto) bar->addWidget(w);
  if (!mobile) bar->addWidget(hud_status_label, 1);
  if (mobile) {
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

void BattleHud::_build_result_overlay() {
  const bool mobile = _is_mobile();
  result_modal = new BattleResultOverlay(_host);
  result_modal->hide();
  auto* outer = new QVBoxLayout(result_modal);
  outer->setContentsMargins(20, 20, 20, 20);
  outer->addStretch(1);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  result_card = new BoxPanel(result_modal);
  result_card->setObjectName("ResultCard");
  result_card->setMinimumWidth(mobile ? 620 : 560);
  result_card->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.04, 0.08, 0.15, 0.97),
                                             CyberTheme::with_alpha(QColor("#F59E0B"), 0.72), 14, 1, 0, 0, 14));
  centre->addWidget(result_card);
  centre->addStretch(1);
  outer->addLayout(centre);
  outer->addStretch(1);

  result_town_art = new PictureBox(result_card);
  result_town_art->setObjectName("ResultTownArt");
  result_town_art->set_cover(true);
  result_town_art->set_opacity(0.34);
  result_town_art->lower();

  auto* colm = new QVBoxLayout(result_card);
  colm->setContentsMargins(18, 0, 18, 16);
  colm->setSpacing(10);
  result_stripe = new BoxPanel(result_card);
  result_stripe->setObjectName("ResultStripe");
  result_stripe->setFixedHeight(3);
  colm->addWidget(result_stripe);

  auto* header = new QVBoxLayout;
  header->setSpacing(4);
  result_emblem = new PictureBox(result_card);
  result_emblem->setObjectName("ResultEmblem");
  result_emblem->setFixedHeight(52);
  header->addWidget(result_emblem);
  result_title_lbl = new QLabel(result_card);
  result_title_lbl->setObjectName("ResultTitle");
  result_title_lbl->setTextFormat(Qt::PlainText);
  result_title_lbl->setAlignment(Qt::AlignCenter);
  result_title_lbl->setFont(CyberTheme::ui_font(mobile ? 34 : 28, true));
  header->addWidget(result_title_lbl);
  result_mode_pill = new BoxPanel(result_card);
  result_mode_pill->setObjectName("ResultModePill");
  auto* pill_row = new QHBoxLayout(result_mode_pill);
  pill_row->setContentsMargins(12, 3, 12, 3);
  result_mode_lbl = new QLabel(result_mode_pill);
  result_mode_lbl->setObjectName("ResultModeLbl");
  result_mode_lbl->setTextFormat(Qt::PlainText);
  result_mode_lbl->setFont(CyberTheme::ui_font(mobile ? 17 : 13, true));
  pill_row->addWidget(result_mode_lbl);
  auto* pill_centre = new QHBoxLayout;
  pill_centre->addStretch(1);
  pill_centre->addWidget(result_mode_pill);
  pill_centre->addStretch(1);
  header->addLayout(pill_centre);
  result_body_lbl = new QLabel(result_card);
  result_body_lbl->setObjectName("ResultBody");
  result_body_lbl->setTextFormat(Qt::PlainText);
  result_body_lbl->setAlignment(Qt::AlignCenter);
  result_body_lbl->setWordWrap(true);
  result_body_lbl->setFont(CyberTheme::ui_font(mobile ? 18 : 14));
  header->addWidget(result_body_lbl);
  colm->addLayout(header);

  auto* matchup = new BoxPanel(result_card);
  matchup->setObjectName("ResultMatchup");
  matchup->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.10, 0.18, 0.80), CyberTheme::rgba(0.4, 0.5, 0.65, 0.30),
                                         10, 1, 10, 6, 0));
  auto* matchup_lay = new QHBoxLayout(matchup);
  matchup_lay->setContentsMargins(10, 6, 10, 6);
  result_matchup_row = new QWidget(matchup);
  result_matchup_row->setObjectName("ResultMatchupRow");
  auto* mrow = new QHBoxLayout(result_matchup_row);
  mrow->setContentsMargins(0, 0, 0, 0);
  mrow->setSpacing(10);
  matchup_lay->addWidget(result_matchup_row);
  colm->addWidget(matchup);

  result_scroll = new QScrollArea(result_card);
  result_scroll->setObjectName("ResultScroll");
  result_scroll->setFrameShape(QFrame::NoFrame);
  result_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  result_scroll->setWidgetResizable(true);
  result_scroll->setMinimumSize(500, 96);
  result_scroll->viewport()->setAutoFillBackground(false);
  result_scroll->setAutoFillBackground(false);
  result_visual_box = new QWidget;
  result_visual_box->setObjectName("ResultVisualBox");
  auto* vis = new QVBoxLayout(result_visual_box);
  vis->setContentsMargins(0, 0, 0, 0);
  vis->setSpacing(8);
  result_scroll->setWidget(result_visual_box);
  CyberTheme::enable_touch_scroll(result_scroll, mobile ? 16 : 10);
  colm->addWidget(result_scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  result_secondary_btn = new QPushButton(result_card);
  result_secondary_btn->setObjectName("ResultSecondaryBtn");
  CyberTheme::style_button(result_secondary_btn);
  result_secondary_btn->setMinimumSize(150, mobile ? 48 : 40);
  result_primary_btn = new QPushButton(result_card);
  result_primary_btn->setObjectName("ResultPrimaryBtn");
  CyberTheme::style_primary_cta(result_primary_btn);
  result_primary_btn->setMinimumSize(190, mobile ? 48 : 40);
  for (QPushButton* b : {result_secondary_btn, result_primary_btn}) {
    if (mobile) {
      b->setFocusPolicy(Qt::NoFocus);
      b->setFont(CyberTheme::ui_font(21));
    } else {
      // The theme's buttons carry the amber focus ring.
      b->setFocusPolicy(Qt::StrongFocus);
    }
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  colm->addLayout(buttons);
}

void BattleHud::_wire_battle() {
  connect(btn_battle_menu, &QPushButton::clicked, this, [this] {
    _populate_battle_menu();
    battle_menu_popup->popup(btn_battle_menu->mapToGlobal(QPoint(0, btn_battle_menu->height())));
  });
  connect(btn_hero_atk_card, &QPushButton::clicked, this, [this] { _open_battle_hero_intel(_card_side(0)); });
  connect(btn_hero_def_card, &QPushButton::clicked, this, [this] { _open_battle_hero_intel(_card_side(1)); });

  connect(battle_view, &HexBattleView::battle_updated, this, &BattleHud::_refresh_battle_hud);
  connect(battle_view, &HexBattleView::battle_finished, this, [this](int winner) { _on_battle_finished(winner); });
  connect(battle_view, &HexBattleView::stack_inspected, this, &BattleHud::_on_stack_inspected);
  connect(battle_view, &HexBattleView::obstacle_inspected, this, &BattleHud::_show_obstacle_preview);
  connect(battle_view, &HexBattleView::targeting_feedback, this, [this](const QString& message, bool pending) {
    const bool show = pending && battle_view->targeting_mode != "NONE";
    btn_exec_target->setText(u8(TRIANGLE) + tr_key("UI_BATTLE_EXECUTE"));
    btn_exec_target->setVisible(show);
    if (!message.isEmpty()) hud_status_label->setText(message);
  });

  connect(btn_insp_close, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(_host, "ui_click");
    _clear_inspector();
  });
  connect(btn_proto_drawer, &QPushButton::clicked, this, [this] {
    if (!_ctx.dialogs || !sim || _ctx.battle->heroes.size() < 2) return;
    const int ps = std::clamp(battle_view->player_side, 0, 1);
    const BattleHeroState& hero = _ctx.battle->heroes[static_cast<size_t>(ps)];
    const BattleStack* act = _ctx.battle->get_active_stack();
    const bool unavailable = _ctx.battle->finished || !act || act->side != ps;
    QStringList favs;
    for (const std::string& f : (*_links.favorite_protocols)) favs << QString::fromStdString(f);
    _ctx.dialogs->open_battle_skill_book(_ctx.data, hero, _ctx.battle->hero_cast_used_round[static_cast<size_t>(ps)], unavailable, favs);
  });
  connect(btn_ult, &QPushButton::clicked, this, &BattleHud::_on_use_ult);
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
    _refresh_battle_hud();
    btn_cancel->show();
    if (_ctx.battle) hud_status_label->setText(ui::tr_fmt("UI_SIEGE_DRONE_TARGET", {_ctx.battle->get_siege_drone_damage()}));
  });
  connect(btn_exec_target, &QPushButton::clicked, this, [this] {
    if (battle_view->confirm_pending_target()) _refresh_battle_hud();
  });
  connect(btn_cancel, &QPushButton::clicked, this, [this] {
    const bool reopen = battle_view->targeting_mode == "PROTOCOL" && _ctx.dialogs && _ctx.dialogs->skill_book_opened_for_battle();
    battle_view->cancel_targeting();
    _refresh_battle_hud();
    if (reopen) _ctx.dialogs->resume_battle_skill_book();
  });
  connect(btn_auto, &QPushButton::clicked, this, &BattleHud::_start_auto_combat);
  connect(btn_auto_speed, &QPushButton::clicked, this, [this] {
    const double s = battle_view->auto_speed;
    battle_view->auto_speed = s < 1.5 ? 2.0 : s < 3.0 ? 4.0 : 1.0;
    CyberTheme::play_sfx(_host, "ui_click");
    _refresh_battle_hud();
  });
  connect(btn_auto_stop, &QPushButton::clicked, this, [this] {
    _links.drop_watch_start();
    battle_view->stop_auto_play();
    CyberTheme::play_sfx(_host, "ui_click");
    _refresh_battle_hud();
  });
  connect(btn_auto_skip, &QPushButton::clicked, this, &BattleHud::_run_quick_auto_combat);
  connect(btn_retry, &QPushButton::clicked, this, &BattleHud::_prompt_retry_manual_battle);
  connect(btn_tactics_done, &QPushButton::clicked, this, [this] {
    if (!battle_view->perform_action("deploy_done")) return;
    CyberTheme::play_sfx(_host, "skill_support");
    btn_tactics_done->hide();
    battle_view->resume_ai_if_needed();
    battle_view->update();
    _refresh_battle_hud();
  });

  connect(result_secondary_btn, &QPushButton::clicked, this, &BattleHud::_retry_from_result);
  connect(result_primary_btn, &QPushButton::clicked, this, &BattleHud::_close_result_overlay);

  if (DialogService* dialogs = _ctx.dialogs) {
    dialogs->on_battle_skill_chosen(this, [this](const QString& pid) {
      battle_view->set_selected_protocol(pid.toStdString());
      _refresh_battle_hud();
      btn_cancel->show();
      const ojson* rec = _ctx.data.protocols.find(pid.toStdString());
      const QString name = rec ? ui::tr_entity(pid, QString::fromStdString(read_str(*rec, "name_zh"))) : pid;
      hud_status_label->setText(ui::tr_fmt("UI_CAST_HINT", {name}) + "  ");
    });
    dialogs->on_favourite_skill_toggled(this, [this](const QString& pid) {
      _links.toggle_favorite_protocol(pid.toStdString());
      _rebuild_protocol_bar();
    });
  }

  // The active card's pulse runs on the frame clock.
  if (FrameDriver* fd = FrameDriver::instance())
    connect(fd, &FrameDriver::frame, this, [this](double dt) {
      for (CommanderCard* c : {btn_hero_atk_card, btn_hero_def_card})
        if (c) c->advance_pulse(dt);
    });
}

// ---------------------------------------------------------------- battle game menu

void BattleHud::_populate_battle_menu() {
  CyberTheme::play_sfx(_host, "ui_click");
  battle_menu_popup->clear();
  auto add = [this](const QString& text, int id, bool enabled = true, const QString& tip = QString()) {
    QAction* a = battle_menu_popup->addAction(text);
    a->setData(id);
    a->setEnabled(enabled);
    if (!tip.isEmpty()) a->setToolTip(tip);
    connect(a, &QAction::triggered, this, [this, id] { _on_battle_menu(id); });
  };
  add(tr_key("UI_GAME_SETTINGS"), 0);
  if (!sim || _ctx.battle->finished) return;
  battle_menu_popup->addSeparator();
  if (!_links.arena->_online_battle_room.isEmpty()) {
    add(tr_key("UI_ONLINE_RETURN_LOBBY"), 4);
    if (!battle_view->online_input_locked) add(tr_key("UI_BATTLE_RETREAT"), 2);
    return;
  }
  if (!_ctx.battle->tactics_phase) add(tr_key("UI_AUTO_COMBAT"), 1);
  if (_links.world_battle()) {
    QString label = tr_key("UI_BATTLE_RETREAT");
    if (_links.world_view) {
      ojson surv = ojson::array();
      for (const ArmyStack& st : _ctx.battle->get_surviving_army(std::clamp(battle_view->player_side, 0, 1)))
        surv.push_back(st.to_json());
      const QString hint = _links.withdrawal_funds_hint(_links.world_view->world_sim.quote_campaign_withdrawal(0, surv, false));
      if (!hint.isEmpty()) {
        add(label + QString::fromUtf8(" \xC2\xB7 ") + hint, 2, false, hint);
        return;
      }
    }
    add(label, 2);
  } else if (_links.arena->last_match_params.is_object() && !_links.arena->last_match_params.empty()) {
    add(tr_key("UI_RETRY_MANUAL"), 3);
    QString back = tr_key("UI_BACK_TO_DRAFT");
    if (back.startsWith(u8(TRIANGLE))) back = back.mid(2);
    add(back, 5);
  }
}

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

const QColor PLAYER_SIDE("#38BDF8");
const QColor ENEMY_SIDE("#EF4444");
const QColor DEPLOY_SIDE("#FACC15");


// The first `n` characters of a text as code points (never half a surrogate pair).
QString first_code_points(const QString& s, int n) {
  QString out;
  int taken = 0;
  for (int i = 0; i < s.size() && taken < n; ++i) {
    out += s[i];
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) out += s[++i];
    ++taken;
  }
  return out;
}

QString unit_display_name(const DataLoader& loader, const BattleStack& s) {
  const ojson* rec = loader.units.find(s.unit_id);
  QString fallback = rec ? QString::fromStdString(read_str(*rec, "name_zh")) : QString();
  if (fallback.isEmpty()) fallback = QString::fromStdString(s.name_zh);
  return ui::tr_entity(QString::fromStdString(s.unit_id), fallback);
}

QImage unit_picture(const std::string& unit_id) {
  const QString path = AssetStore::id_path(QStringLiteral("assets/units/%1.png"), QString::fromStdString(unit_id));
  return path.isEmpty() ? QImage() : ArtTexture::load_image(path);
}

bool force_side(const BattleHeroState& h) {
  return h.force_name_key && h.force_name_key->is_string() && !h.force_name_key->get<std::string>().empty();
}

QuendrelApi* api_node() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

// Looks kept as a key on the control, so an unchanged look is not installed again.
bool same_look(QWidget* w, const QString& key) {
  if (w->property("qdr_look").toString() == key) return true;
  w->setProperty("qdr_look", key);
  return false;
}

}  // namespace

bool BattleHud::_battle_column_visible() const { return battle_container && !battle_container->isHidden(); }

bool BattleHud::_hud_narrow() const { return _is_mobile() || width() < 1000; }

// ---------------------------------------------------------------- refresh

int BattleHud::_top_row_room() const {
  auto across = [](const QLayout* l) {
    if (!l) return 0;
    const QMargins m = l->contentsMargins();
    return m.left() + m.right();
  };
  int room = width();
  if (QWidget* col = battle_container->parentWidget()) room -= across(col->layout());
  room -= across(_battle_top_margin->layout());
  if (QWidget* panel = _top_middle->parentWidget()) {
    const QMargins m = panel->contentsMargins();
    room -= m.left() + m.right() + across(panel->layout());
  }
  return room;
}

void BattleHud::_fit_top_row(int card_w, int strip_w, int card_cap) {
  // The menu is never narrower than its text (another language may be longer than the least width).
  btn_battle_menu->setMinimumWidth(0);
  const int menu_w = std::max(_is_mobile() ? 96 : 76, btn_battle_menu->sizeHint().width());
  btn_battle_menu->setMinimumWidth(menu_w);
  const int gap = _top_row->spacing();
  const int round_w = std::max(battle_round_lbl->minimumWidth(), battle_round_lbl->sizeHint().width());
  const int mid_gap = _top_middle->layout()->spacing();
  const int entries_w = battle_queue_entries->layout()->sizeHint().width();
  const int room = _top_row_room();
  // Menu, card, middle, card, with the two stretches between them.
  const int least = menu_w + 2 * card_w + round_w + mid_gap + strip_w + 5 * gap;
  // A second row would leave a short window (a phone held sideways) almost no board: there the
  // strip gives up width instead and scrolls.
  const bool short_window = height() < 480;
  const bool wrap = least > room && !short_window;
  battle_queue_scroll->setMinimumWidth(least > room && short_window ? std::max(120, strip_w - (least - room))
                                                                    : strip_w);
  if (wrap != _top_wrapped) {
    _top_wrapped = wrap;
    // Wrapped, the round pill stays between the cards and the strip takes the second row.
    auto* mid_row = static_cast<QBoxLayout*>(_top_middle->layout());
    if (wrap) {
      mid_row->removeWidget(battle_round_lbl);
      _top_row->removeWidget(_top_middle);
      _top_row->insertWidget(3, battle_round_lbl, 0, Qt::AlignVCenter);
      _top_wrap_row->addWidget(_top_middle, 0, Qt::AlignHCenter);
    } else {
      _top_row->removeWidget(battle_round_lbl);
      _top_wrap_row->removeWidget(_top_middle);
      mid_row->insertWidget(0, battle_round_lbl, 0, Qt::AlignVCenter);
      _top_row->insertWidget(3, _top_middle);
    }
  }
  int cap = card_cap;
  if (wrap) {
    // The strip has the second row to itself; the cards share the first with the menu.
    _top_middle->setMinimumWidth(std::min(room, std::max(strip_w, entries_w)));
    cap = std::min(cap, (room - menu_w - 3 * gap) / 2);
  } else {
    // The strip's entries come before the cards' long names.
    _top_middle->setMinimumWidth(0);
    const int mid_w = round_w + mid_gap + std::max(strip_w, entries_w);
    cap = std::min(cap, (room - menu_w - mid_w - 5 * gap) / 2);
    if (mid_w + menu_w + 2 * card_w + 5 * gap <= room) _top_middle->setMinimumWidth(mid_w);
  }
  for (CommanderCard* c : {btn_hero_atk_card, btn_hero_def_card}) c->set_width_cap(std::max(card_w, cap));
}

void BattleHud::_refresh_battle_hud() {
  if (!sim || _ctx.battle->heroes.size() < 2 || !battle_container) return;
  // The pinned protocols first: the bar's height below depends on them.
  _rebuild_protocol_bar();
  _follow_inspected_stack();
  // Layout classes.
  const bool mobile = _is_mobile();
  const int win_w = width();
  const bool narrow = _hud_narrow();
  const int card_w = narrow ? 156 : (win_w < 1200 ? 220 : 240);
  const int strip_w = narrow ? 520 : (win_w < 1200 ? 370 : 420);
  const int bar_h = narrow ? 64 : 36;
  const int ps = std::clamp(battle_view->player_side, 0, 1);
  battle_round_lbl->setText(QStringLiteral("R%1").arg(_ctx.battle->round_num));
  battle_round_lbl->setToolTip(tr_fmt("UI_BTL_ROUND_FMT", {_ctx.battle->round_num}));
  battle_queue_scroll->setMinimumWidth(strip_w);
  for (CommanderCard* c : {btn_hero_atk_card, btn_hero_def_card}) c->setMinimumWidth(card_w);
  // Wide windows give the name line room beyond the least width.
  const int card_cap = narrow ? card_w : card_w + std::max(0, (win_w - 1200) / 6) + 70;

  // Commander cards.
  const BattleStack* act = _ctx.battle->get_active_stack();
  const bool deploying = _ctx.battle->tactics_phase;
  const bool running = !_ctx.battle->finished;
  for (int v = 0; v < 2; ++v) {
    CommanderCard* card = v == 0 ? btn_hero_atk_card : btn_hero_def_card;
    HeroPortrait* pic = v == 0 ? hero_atk_portrait : hero_def_portrait;
    const int side = _card_side(v);
    const BattleHeroState& hero = _ctx.battle->heroes[static_cast<size_t>(side)];
    const bool force = force_side(hero);
    const QString name = _battle_side_name(hero);
    QString name_line = name;
    if (!narrow && !force) name_line += u8(" \xC2\xB7 ") + tr_fmt("UI_BTL_HSTAT_FMT", {hero.atk, hero.def, hero.sp});
    QString meta;
    if (force) {
      meta = _ctx.data.factions.has(hero.faction_id) ? tr_key(QString::fromStdString("FAC_" + hero.faction_id))
                                                  : tr_key("UI_NEUTRAL_GUARD");
    } else {
      QString pips;
      const int64_t bars = std::clamp<int64_t>(_ctx.battle->conc_bars[static_cast<size_t>(side)], 0, 3);
      for (int i = 0; i < 3; ++i) pips += i < bars ? u8("\xE2\x97\x86") : u8("\xE2\x97\x87");
      meta = u8("\xE2\x9C\xA6 ") + QStringLiteral("%1/%2  %3").arg(hero.tokens).arg(hero.max_tokens).arg(pips);
    }
    card->set_lines(name_line, meta);
    // The picture is set again only when it changes (setting restarts the portrait's light).
    const QImage img = _battle_side_portrait(hero);
    if (img.cacheKey() != pic->art().cacheKey() || img.isNull() != pic->art().isNull()) pic->set_art(img);
    card->setEnabled(!force);
    card->setToolTip(force ? name : tr_fmt("UI_BTL_HERO_TIP_FMT", {name}));
    // Looks.
    const bool live = !deploying && running;
    _style_commander_card(card, side == ps, live && act && act->side == side);
  }

  // Turn-order strip, from the pool.
  {
    const int limit = narrow ? 8 : 9;
    const std::vector<TurnOrderEntry> entries = _ctx.battle->get_turn_order_preview_entries(limit);
    auto* row = static_cast<QHBoxLayout*>(battle_queue_entries->layout());
    std::vector<QWidget*> order;
    size_t used_entries = 0, used_dividers = 0;
    const int base = narrow ? 46 : 38;
    const int active_size = static_cast<int>(std::lround(base * 1.18));
    for (const TurnOrderEntry& e : entries) {
      if (e.separator) {
        if (used_dividers == _queue_dividers.size()) {
          auto* d = new BoxLabel(battle_queue_entries);
          d->setAttribute(Qt::WA_TransparentForMouseEvents, true);
          d->setAlignment(Qt::AlignCenter);
          StyleBox box = CyberTheme::glass_box(CyberTheme::rgba(0.2, 0.15, 0.03, 0.92), QColor("#FACC15"), 5, 1, 4, 2, 0);
          d->set_box(box);
          d->set_text_color(QColor("#FDE68A"));
          _queue_dividers.push_back(d);
        }
        BoxLabel* d = _queue_dividers[used_dividers++];
        d->setFont(CyberTheme::ui_font(narrow ? 15 : 13, true));
        d->setMinimumSize(30, narrow ? 34 : 40);
        d->setText(QStringLiteral("R%1").arg(e.round));
        order.push_back(d);
        continue;
      }
      if (e.stack_idx < 0 || static_cast<size_t>(e.stack_idx) >= _ctx.battle->stacks.size()) continue;
      const BattleStack& s = _ctx.battle->stacks[static_cast<size_t>(e.stack_idx)];
      if (used_entries == _queue_pool.size()) {
        auto* q = new QueueEntry(battle_queue_entries);
        connect(q, &QueueEntry::hovered, this, [this](int idx) { _on_queue_entry_mouse_entered(idx); });
        connect(q, &QueueEntry::unhovered, this, [this] { _on_queue_entry_mouse_exited(); });
        connect(q, &QPushButton::pressed, this, [this, q] { _on_queue_entry_mouse_entered(q->stack_idx); });
        connect(q, &QPushButton::released, this, [this] { _on_queue_entry_mouse_exited(); });
        connect(q, &QPushButton::clicked, this, [this, q] { _on_queue_entry_pressed(q->stack_idx); });
        _queue_pool.push_back(q);
      }
      QueueEntry* q = _queue_pool[used_entries++];
      q->stack_idx = e.stack_idx;
      const bool mine = s.side == ps;
      const QColor side_c = mine ? PLAYER_SIDE : ENEMY_SIDE;
      const QColor fill(mine ? "#102B45" : "#3B1720");
      const int sz = e.active ? active_size : base;
      q->setFixedSize(sz, sz);
      const QString look = QStringLiteral("%1%2%3").arg(mine).arg(e.active).arg(sz);
      if (!same_look(q, look)) {
        if (e.active) {
          StyleBox box = CyberTheme::glass_box(CyberTheme::lightened(fill, 0.18), CyberTheme::lightened(side_c, 0.55), 7,
                                               3, 1, 1, 4);
          box.shadow_color = CyberTheme::with_alpha(side_c, 0.7);
          box.shadow_offset = QPoint(0, 0);
          ButtonSkin skin;
          skin.normal = skin.hover = skin.pressed = skin.focus = box;
          skin.disabled = box;
          CyberTheme::set_button_skin(q, skin);
        } else {
          CyberTheme::style_button(q, fill, side_c, CyberTheme::darkened(side_c, 0.42), 6, 1, 1);
        }
      }
      const int inset = narrow ? 6 : 5;
      q->set_insets(inset, inset - 1, inset + 2);
      q->set_picture(unit_picture(s.unit_id));
      if (mobile) q->set_count(s.count, side_c, 28, 22, 17);
      else if (narrow) q->set_count(s.count, side_c, 22, 17, 12);
      else q->set_count(s.count, side_c, 18, 14, 11);
      q->setToolTip(u8("%1 \xC3\x97%2 \xC2\xB7 R%3").arg(unit_display_name(_ctx.data, s)).arg(s.count).arg(e.round));
      order.push_back(q);
    }
    // Re-seat the widgets only when the sequence changed.
    bool same = row->count() == static_cast<int>(order.size());
    for (int i = 0; same && i < row->count(); ++i) same = row->itemAt(i)->widget() == order[static_cast<size_t>(i)];
    if (!same) {
      while (row->count() > 0) delete row->takeAt(0);
      for (QWidget* w : order) row->addWidget(w, 0, Qt::AlignVCenter);
    }
    for (QWidget* w : order) w->show();
    for (size_t i = used_entries; i < _queue_pool.size(); ++i) _queue_pool[i]->hide();
    for (size_t i = used_dividers; i < _queue_dividers.size(); ++i) _queue_dividers[i]->hide();
  }
  _fit_top_row(card_w, strip_w, card_cap);

  // Visibility and enabling.
  const bool targeting = battle_view->targeting_mode != "NONE";
  const bool online = !_links.arena->_online_battle_room.isEmpty();
  const bool locked = online && (battle_view->online_input_locked || _ctx.battle->arena_next_side() != ps);
  const bool input_ok = !online || !locked;
  const BattleHeroState& my_hero = _ctx.battle->heroes[static_cast<size_t>(ps)];
  const bool has_protocols = my_hero.protocols.is_array() && !my_hero.protocols.empty();
  const bool combat_controls = !deploying && (!narrow || !targeting);
  btn_proto_drawer->setVisible(has_protocols && combat_controls);
  btn_proto_drawer->setEnabled(input_ok);
  fav_proto_bar->setVisible(!deploying && !narrow);
  btn_ult->setVisible(combat_controls);
  btn_wait->setVisible(combat_controls);
  btn_skip->setVisible(combat_controls);
  btn_wait->setEnabled(input_ok);
  btn_skip->setEnabled(input_ok);
  btn_siege_drone->setVisible(_ctx.battle->siege_mode && ps == 0 && combat_controls);
  btn_siege_drone->setText(tr_fmt("UI_SIEGE_DRONE", {_ctx.battle->get_siege_drone_damage()}));
  btn_siege_drone->setEnabled(running && _ctx.battle->siege_drone_ready && !_ctx.battle->obstacles.cells().empty());
  btn_exec_target->setText(u8("\xE2\x96\xB8 ") + tr_key("UI_BATTLE_EXECUTE"));
  btn_exec_target->setVisible(!deploying && targeting && HexGrid::is_valid(battle_view->_touch_target_cell));
  btn_cancel->setVisible(!deploying && targeting);
  btn_auto->setVisible(!online && !deploying && !targeting && win_w >= 760);
  btn_retry->setVisible(!online && !deploying && !_links.world_battle() && !narrow);
  btn_tactics_done->setText(tr_key("UI_TACTICS_DONE"));
  btn_tactics_done->setVisible(deploying);
  btn_tactics_done->setEnabled(input_ok);

  // Bar height.
  bot_bar_ref->setFixedHeight(std::max(mobile ? 68 : 38, bar_h + 2));
  for (QPushButton* b : bot_bar_ref->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    b->setFixedHeight(bar_h);
  // The status line too: its height must not follow its text, or the board above would move.
  hud_status_label->setFixedHeight(bar_h);

  // Status line and ultimate.
  bool ult_possible = false;
  if (act) {
    const auto unit_args = [&](const BattleStack& s) {
      return std::vector<TextArg>{unit_display_name(_ctx.data, s), s.tier, s.count};
    };
    if (act->side == ps) {
      const ojson& skill = act->concentration_skill;
      if (skill.is_object() && act->skill_uses_left > 0 &&
          _ctx.battle->conc_bars[static_cast<size_t>(ps)] >= read_int(skill, "bars", 1))
        ult_possible = true;
      if (deploying && online && _ctx.battle->tactics_side != ps) {
        _hud_status_base = tr_key("UI_ONLINE_TACTICS_WAIT");
        _hud_status_look = 2;
      } else if (deploying) {
        _hud_status_base = tr_key("UI_TACTICS_STATUS");
        _hud_status_look = 1;
      } else if (HexGrid::is_valid(battle_view->pending_move_cell)) {
        const auto it = battle_view->reachable_cells.find(battle_view->pending_move_cell);
        _hud_status_base = tr_fmt("UI_BATTLE_MOVE_CONFIRM", {it == battle_view->reachable_cells.end() ? 0 : it->second});
        _hud_status_look = 0;
      } else {
        _hud_status_base = tr_fmt(narrow ? "UI_TURN_HINT_TOUCH" : "UI_TURN_HINT", unit_args(*act)) + "  ";
        _hud_status_look = 0;
      }
    } else {
      if (deploying && _ctx.battle->tactics_side == ps) {
        _hud_status_base = tr_key("UI_TACTICS_STATUS");
        _hud_status_look = 1;
      } else if (deploying) {
        _hud_status_base = tr_key("UI_ONLINE_TACTICS_WAIT");
        _hud_status_look = 2;
      } else {
        _hud_status_base = tr_fmt("UI_ENEMY_TURN_FMT", unit_args(*act));
        _hud_status_look = 2;
      }
    }
  }
  QString status = _hud_status_base;
  if (online && running && _links.arena->_online_turn_deadline_ms > 0) {
    QuendrelApi* api = api_node();
    const int64_t now = api ? api->get_server_now_ms() : QDateTime::currentMSecsSinceEpoch();
    const int64_t left = _links.arena->_online_turn_deadline_ms - now;
    const int64_t secs = std::max<int64_t>(0, left <= 0 ? 0 : (left + 999) / 1000);
    status = status.trimmed() + u8("  \xC2\xB7  ") + tr_fmt("UI_ONLINE_TURN_TIMER_FMT", {secs});
  }
  btn_ult->setEnabled(ult_possible && input_ok);
  // Looks of the status line.
  if (_hud_status_look == 1) _style_turn_status(QColor("#FDE68A"), DEPLOY_SIDE);
  else if (_hud_status_look == 2) _style_turn_status(QColor("#FECACA"), ENEMY_SIDE);
  else _style_turn_status(QColor("#BAE6FD"), PLAYER_SIDE);

  // Readiness marks.
  const bool my_turn = !deploying && running && act && act->side == ps && btn_proto_drawer->isEnabled();
  const bool can_cast = my_turn && _ctx.battle->can_hero_cast_any_protocol(ps);
  btn_proto_drawer->setText(u8("\xE2\x9C\xA6 ") + tr_key("UI_PROTOCOLS") + (can_cast ? u8(" \xE2\x97\x8F") : QString()));
  if (!same_look(btn_proto_drawer, can_cast ? "bright" : "muted")) {
    if (can_cast)
      CyberTheme::style_button(btn_proto_drawer, CyberTheme::rgba(0.06, 0.22, 0.36, 0.96), QColor("#38BDF8"),
                               CyberTheme::rgba(0.10, 0.34, 0.54, 0.98), 8, 10, 4);
    else
      CyberTheme::style_button(btn_proto_drawer, CyberTheme::rgba(0.06, 0.11, 0.20, 0.90),
                               CyberTheme::rgba(0.28, 0.40, 0.56, 0.42), CyberTheme::rgba(0.09, 0.19, 0.32, 0.96), 8, 10, 4);
    if (const ButtonSkin* sk = CyberTheme::button_skin(btn_proto_drawer)) {
      ButtonSkin s = *sk;
      s.font_color = QColor(can_cast ? "#E0F2FE" : "#94A3B8");
      CyberTheme::set_button_skin(btn_proto_drawer, s);
    }
  }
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
  if (auto_on) {
    for (QWidget* w : {static_cast<QWidget*>(btn_proto_drawer), static_cast<QWidget*>(btn_wait),
                       static_cast<QWidget*>(btn_skip), static_cast<QWidget*>(btn_ult), static_cast<QWidget*>(btn_auto),
                       static_cast<QWidget*>(btn_retry), static_cast<QWidget*>(btn_cancel), fav_proto_bar,
                       static_cast<QWidget*>(btn_exec_target), static_cast<QWidget*>(btn_siege_drone)})
      w->hide();
    btn_auto_speed->setText(u8("\xE2\x96\xB8 %1\xC3\x97").arg(std::llround(battle_view->auto_speed)));
    btn_auto_stop->setText(tr_key("UI_AUTO_TAKE_CONTROL"));
    btn_auto_skip->setText(u8("\xC2\xBB ") + tr_key("UI_AUTO_SKIP_END"));
    status = tr_key("UI_AUTO_RUNNING") + "  " + status;
  }
  // A shown notice stays until the battle moves on.
  if (!battle_status_text.isEmpty()) {
    if (_battle_status_mark == _battle_state_mark())
      status = battle_status_text;
    else
      battle_status_text.clear();
  }
  hud_status_label->setText(status);
  // Laid out now, not on a later event: the board's place must not depend on what comes next.
  if (QLayout* l = battle_container->layout()) l->activate();
}

void BattleHud::_style_turn_status(const QColor& text, const QColor& side) {
  const QString key = text.name() + side.name();
  hud_status_label->set_text_color(text);
  if (same_look(hud_status_label, key)) return;
  StyleBox box;
  box.bg = QColor::fromRgbF(side.redF() * 0.18f, side.greenF() * 0.18f, side.blueF() * 0.18f, 0.72f);
  box.border = side;
  box.border_left = 5;
  box.set_radius_all(6);
  box.margin_left = 12;
  box.margin_right = 10;
  box.margin_top = box.margin_bottom = 3;
  hud_status_label->set_box(box);
}

// ---------------------------------------------------------------- cards

int BattleHud::_card_side(int visual_side) const {
  const int ps = battle_view ? std::clamp(battle_view->player_side, 0, 1) : 0;
  const bool offline = !battle_view || !battle_view->online_action;
  if (offline && _ctx.battle && _ctx.battle->siege_mode && ps == 1) return visual_side == 0 ? 0 : 1;
  return visual_side == 0 ? ps : 1 - ps;
}

void BattleHud::_style_commander_card(CommanderCard* card, bool is_ally, bool is_active) {
  if (!card) return;
  const QColor side = is_ally ? PLAYER_SIDE : ENEMY_SIDE;
  const QColor fill(is_ally ? "#0A2740" : "#3B1720");
  const QColor idle(is_ally ? "#07182A" : "#24121A");
  const QColor pressed(is_ally ? "#123C5D" : "#581F2A");
  const QString key = QStringLiteral("%1%2").arg(is_ally).arg(is_active);
  if (!same_look(card, key)) {
    CyberTheme::style_button(card, is_active ? fill : idle, is_active ? CyberTheme::lightened(side, 0.3) : side, pressed,
                             9, 6, 3);
    if (is_active) {
      if (const ButtonSkin* sk = CyberTheme::button_skin(card)) {
        ButtonSkin s = *sk;
        StyleBox glow = CyberTheme::glass_box(fill, CyberTheme::lightened(side, 0.45), 9, 2, 6, 3, 8);
        glow.shadow_color = CyberTheme::with_alpha(side, 0.75);
        glow.shadow_offset = QPoint(0, 0);
        s.normal = glow;
        s.hover = glow;
        CyberTheme::set_button_skin(card, s);
      }
    }
  }
  if (is_active) card->start_pulse();
  else card->stop_pulse();
}

QString BattleHud::_battle_side_name(const BattleHeroState& hero) const {
  if (hero.id == "H_BLACKBOX_VOID") return QStringLiteral("%1 Lv.%2").arg(tr_key("H_BLACKBOX_VOID")).arg(hero.level);
  if (force_side(hero)) return tr_key(QString::fromStdString(hero.force_name_key->get<std::string>()));
  QString fallback = QString::fromStdString(hero.name_zh);
  if (fallback.isEmpty()) {
    const ojson* rec = _ctx.data.heroes.find(hero.id);
    fallback = rec ? QString::fromStdString(read_str(*rec, "name_zh")) : QString();
  }
  if (fallback.isEmpty()) fallback = QString::fromStdString(hero.id);
  return ui::tr_entity(QString::fromStdString(hero.id), fallback);
}

QImage BattleHud::_battle_side_portrait(const BattleHeroState& hero) const {
  QString path;
  if (hero.portrait && hero.portrait->is_string()) path = QString::fromStdString(hero.portrait->get<std::string>());
  if (path.isEmpty() && !force_side(hero)) {
    if (const ojson* rec = _ctx.data.heroes.find(hero.id)) path = QString::fromStdString(read_str(*rec, "portrait"));
  }
  if (path.isEmpty()) return {};
  // Paths are relative to the data directory; one that already names it is cut back to that.
  const QString root = QString::fromStdString(_ctx.data.data_dir);
  if (!root.isEmpty() && path.startsWith(root)) path = path.mid(root.size());
  while (path.startsWith('/')) path.remove(0, 1);
  return ArtTexture::load_image(path);
}

void BattleHud::_open_battle_hero_intel(int side) {
  if (!_ctx.dialogs || !sim || side < 0 || side > 1 || _ctx.battle->heroes.size() < 2) return;
  if (force_side(_ctx.battle->heroes[static_cast<size_t>(side)])) return;
  CyberTheme::play_sfx(_host, "ui_click");
  _ctx.dialogs->open_battle_hero(_ctx.data, *_ctx.battle, side, std::clamp(battle_view->player_side, 0, 1));
}

// ---------------------------------------------------------------- strip entries

void BattleHud::_on_queue_entry_mouse_entered(int stack_idx) { battle_view->set_queue_highlight(stack_idx); }

void BattleHud::_on_queue_entry_mouse_exited() { battle_view->set_queue_highlight(-1); }

void BattleHud::_on_queue_entry_pressed(int stack_idx) { battle_view->inspect_stack_by_index(stack_idx); }

// ---------------------------------------------------------------- pinned favourites

void BattleHud::_rebuild_protocol_bar() {
  if (!fav_proto_bar) return;
  auto* row = static_cast<QHBoxLayout*>(fav_proto_bar->layout());
  const auto clear = [&] {
    while (row->count() > 0) {
      QLayoutItem* it = row->takeAt(0);
      if (QWidget* w = it->widget()) w->deleteLater();
      delete it;
    }
    _pins_key.clear();
  };
  if (!sim || _ctx.battle->heroes.size() < 2 || _is_mobile()) {
    if (!_pins_key.isEmpty() || row->count() > 0) clear();
    return;
  }
  const int ps = std::clamp(battle_view->player_side, 0, 1);
  const BattleHeroState& hero = _ctx.battle->heroes[static_cast<size_t>(ps)];
  QStringList known;
  if (hero.protocols.is_array())
    for (const ojson& p : hero.protocols)
      if (p.is_string() && _ctx.data.protocols.has(p.get<std::string>())) known << QString::fromStdString(p.get<std::string>());
  QStringList pins;
  for (const std::string& f : (*_links.favorite_protocols))
    if (known.contains(QString::fromStdString(f)) && pins.size() < 2) pins << QString::fromStdString(f);
  if (pins.isEmpty()) pins = known.mid(0, 2);
  const BattleStack* act = _ctx.battle->get_active_stack();
  const bool turn_ok = !_ctx.battle->finished && act && act->side == ps && !_ctx.battle->hero_cast_used_round[static_cast<size_t>(ps)];
  struct Pin {
    QString id, name;
    int64_t cost;
    bool enabled;
  };
  std::vector<Pin> list;
  QString key = ui::current_locale_code();
  for (const QString& id : pins) {
    const ojson& rec = *_ctx.data.protocols.find(id.toStdString());
    const QString name = ui::tr_entity(id, QString::fromStdString(read_str(rec, "name_zh", id.toStdString())));
    const int64_t cost = HexCombatSim::protocol_token_cost(hero, rec);
    const bool enabled = turn_ok && hero.tokens >= cost;
    list.push_back({id, name, cost, enabled});
    key += QStringLiteral("|%1:%2:%3").arg(id).arg(cost).arg(enabled);
  }
  // Same pins, costs and states: the row stays as it is.
  if (key == _pins_key && row->count() == static_cast<int>(list.size())) return;
  clear();
  _pins_key = key;
  for (const Pin& p : list) {
    auto* b = new QPushButton(fav_proto_bar);
    b->setObjectName("FavProtoPin");
    b->setFocusPolicy(Qt::NoFocus);
    b->setText(u8("\xE2\x98\x85") + first_code_points(p.name, 4) + u8(" \xC2\xB7 ") + QString::number(p.cost));
    b->setToolTip(QStringLiteral("%1 (%2)").arg(p.name, ui::tr_count_fmt("UI_TOKEN_COST_FMT", p.cost, {p.cost})));
    b->setFixedHeight(34);
    b->setFont(CyberTheme::ui_font(13));
    CyberTheme::style_button(b, CyberTheme::rgba(0.07, 0.13, 0.24, 0.92), CyberTheme::rgba(0.22, 0.74, 0.97, 0.45),
                             CyberTheme::rgba(0.10, 0.30, 0.50, 0.98), 8, 8, 4);
    b->setEnabled(p.enabled);
    b->setProperty("protocol_id", p.id);
    const QString id = p.id, name = p.name;
    connect(b, &QPushButton::clicked, this, [this, id, name] {
      CyberTheme::play_sfx(_host, "ui_click");
      battle_view->set_selected_protocol(id.toStdString());
      btn_cancel->show();
      hud_status_label->setText(tr_fmt("UI_CAST_HINT", {name}) + "  ");
    });
    row->addWidget(b);
  }
}

// ---------------------------------------------------------------- actions

void BattleHud::_on_use_ult() {
  if (!battle_view->start_ult_targeting()) return;
  _refresh_battle_hud();
  if (battle_view->targeting_mode != "NONE") hud_status_label->setText(tr_key("UI_ULT_TARGET_HINT") + "  ");
}

void BattleHud::_start_auto_combat() {
  if (!sim || _ctx.battle->finished || _ctx.battle->tactics_phase || !_links.arena->_online_battle_room.isEmpty()) return;
  _battle_used_auto = true;
  battle_view->start_auto_play();
  CyberTheme::play_sfx(_host, "skill_support");
  _refresh_battle_hud();
}

void BattleHud::_run_quick_auto_combat() {
  if (!sim || _ctx.battle->finished) return;
  battle_view->finish_auto_play_instantly();
  _refresh_battle_hud();
}

// ---------------------------------------------------------------- inspection

void BattleHud::_on_stack_inspected(int stack_idx) {
  if (!sim || stack_idx < 0 || static_cast<size_t>(stack_idx) >= _ctx.battle->stacks.size()) return;
  const BattleStack& s = _ctx.battle->stacks[static_cast<size_t>(stack_idx)];
  if (s.unit_id.empty()) return;
  inspected_stack_idx = stack_idx;
  _inspected_battle = sim;
  inspected_unit_id = QString::fromStdString(s.unit_id);
  inspector_unit->set_image(unit_picture(s.unit_id));
  QString name = unit_display_name(_ctx.data, s);
  if (s.ranged) name += u8(" \xC2\xB7 ") + tr_key("UI_UNIT_TAG_RANGED");
  else if (s.flying) name += u8(" \xC2\xB7 ") + tr_key("UI_UNIT_TAG_FLYING");
  const QString mark = s.side == 0 ? u8("\xE2\x97\x8F ") : u8("\xE2\x96\xB2 ");
  QStringList ids;
  for (const auto& [id, turns] : s.statuses.items()) {
    (void)turns;
    ids << QString::fromStdString(id);
  }
  const QString statuses = ids.isEmpty() ? QString() : tr_key("UI_BTL_STATUS_PREFIX") + ids.join(", ");
  const QString retal = tr_key(s.retaliations_left > 0 ? "UI_BTL_RETAL_READY" : "UI_BTL_RETAL_USED");
  inspector_label->setText(tr_fmt("UI_BTL_INSPECT_FMT",
                                  {mark, name, s.tier, s.count, s.atk + s.atk_buff, s.def + s.def_buff, s.dmg_min,
                                   s.dmg_max, _ctx.battle->_eff_speed(s), s.top_hp, s.max_hp, s.shield_hp, retal, statuses}));
  QPalette pal = inspector_label->palette();
  pal.setColor(QPalette::WindowText, QColor(s.side == 0 ? "#BAE6FD" : "#FECACA"));
  inspector_label->setPalette(pal);
  battle_inspector_panel->show();
}

void BattleHud::_follow_inspected_stack() {
  if (inspected_stack_idx < 0 || !battle_inspector_panel || battle_inspector_panel->isHidden()) return;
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

void BattleHud::_clear_inspector() {
  inspected_stack_idx = -1;
  _inspected_battle.reset();
  inspected_unit_id.clear();
  if (inspector_label) inspector_label->clear();
  if (battle_inspector_panel) battle_inspector_panel->hide();
  if (battle_view) battle_view->set_queue_highlight(-1);
}

void BattleHud::_show_obstacle_preview(QPoint cell_pt, const QVariantMap& obstacle) {
  if (!_ctx.battle) return;
  const Cell cell{cell_pt.x(), cell_pt.y()};
  const QString art = obstacle.value("siege_art").toString();
  static const QStringList known = {"gate", "tower", "wall", "sanctum_barrier"};
  const QString title_key = known.contains(art) ? "UI_OBSTACLE_" + art.toUpper() : QStringLiteral("UI_OBSTACLE_GENERIC");
  const int64_t damage = std::max<int64_t>(0, _ctx.battle->preview_obstacle_damage(cell));
  const qlonglong hp = obstacle.value("hp").toLongLong();
  const qlonglong max_hp = obstacle.contains("max_hp") ? obstacle.value("max_hp").toLongLong() : hp;
  QString body = tr_fmt("UI_OBSTACLE_HP", {static_cast<int64_t>(hp), static_cast<int64_t>(max_hp)}) + "\n" +
                 (damage > 0 ? tr_fmt("UI_OBSTACLE_DAMAGE", {damage}) : tr_key("UI_OBSTACLE_OUT_OF_RANGE"));
  ConfirmOptions o;
  o.title = tr_key(title_key);
  o.body = body;
  o.confirm_text = tr_key(damage > 0 ? "UI_OBSTACLE_ATTACK" : "UI_CLOSE");
  o.show_cancel = damage > 0;
  std::weak_ptr<HexCombatSim> opened = _ctx.battle;
  const size_t log_len = _ctx.battle->action_log.size();
  if (damage > 0) {
    QPointer<BattleHud> self(this);
    o.on_confirm = [self, opened, log_len, cell] {
      if (!self) return;
      const auto now = opened.lock();
      // Only the very moment the dialog showed: same battle, no turn taken, still on screen.
      if (!now || now != self->sim || now->action_log.size() != log_len || !self->_battle_column_visible()) return;
      self->battle_view->_handle_cell_click(cell);
    };
  }
  CyberTheme::show_confirm(_host, o);
}

// ---------------------------------------------------------------- texts

void BattleHud::_apply_battle_locale_texts() {
  btn_battle_menu->setText(u8("\xE2\x89\xA1 ") + tr_key("UI_GAME_MENU"));
  btn_proto_drawer->setText(u8("\xE2\x9C\xA6 ") + tr_key("UI_PROTOCOLS"));
  btn_wait->setText(u8("\xE2\x97\x87 ") + tr_key("UI_WAIT"));
  btn_skip->setText(u8("\xC2\xBB ") + tr_key("UI_SKIP"));
  btn_ult->setText(u8("\xE2\x98\x85 ") + tr_key("UI_ULT"));
  btn_cancel->setText(u8("\xE2\x9C\x95 ") + tr_key("UI_CANCEL"));
  btn_exec_target->setText(u8("\xE2\x96\xB8 ") + tr_key("UI_BATTLE_EXECUTE"));
  btn_auto->setText(tr_key("UI_AUTO_COMBAT"));
  btn_retry->setText(tr_key("UI_RETRY_MANUAL"));
  btn_tactics_done->setText(tr_key("UI_TACTICS_DONE"));
  result_secondary_btn->setText(tr_key("UI_RETRY_MANUAL"));
  if (_battle_column_visible()) {
    _pins_key.clear();
    _rebuild_protocol_bar();
    _refresh_battle_hud();
  }
}

// ---------------------------------------------------------------- ways out of an arena battle


using ui::tr_key;

namespace {

QString without_arrow(QString s) {
  const QString arrow = QString::fromUtf8("\xE2\x96\xB8 ");
  if (s.startsWith(arrow)) s = s.mid(arrow.size());
  return s;
}

}  // namespace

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
    if (self) self->_links.retry_manual_battle();
  };
  CyberTheme::show_confirm(_host, o);
}

void BattleHud::_confirm_battle_retreat() {
  if (!sim || _ctx.battle->finished) return;
  const bool online = !_links.arena->_online_battle_room.isEmpty();
  // Offline arena battles leave through the draft exit.
  if (!online) {
    if (_links.world_battle()) _links.confirm_campaign_retreat();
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
    if (!now || now != self->sim || now->finished) return;
    self->battle_view->perform_action("surrender");
  };
  CyberTheme::show_confirm(_host, o);
}

void BattleHud::_confirm_exit_battle_to_draft() {
  if (!sim || _ctx.battle->finished || _links.world_battle() || !_links.arena->_online_battle_room.isEmpty()) return;
  ConfirmOptions o;
  o.title = without_arrow(tr_key("UI_BACK_TO_DRAFT"));
  o.body = tr_key("UI_BATTLE_RETREAT_CONFIRM");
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

bool usable_btn(const QPushButton* b) { return b && !b->isHidden() && b->isEnabled(); }

bool BattleHud::_on_battle_key(QKeyEvent* event) {
  const int key = event->key();
  if (!_battle_column_visible() || !sim || _ctx.battle->finished) return false;
  if (_ctx.dialogs && _ctx.dialogs->skill_book_open()) return false;
  if (key == Qt::Key_Escape) {
    if (battle_view->targeting_mode == "NONE") return false;
    btn_cancel->click();
    CyberTheme::play_sfx(_host, "ui_click");
    return true;
  }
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
