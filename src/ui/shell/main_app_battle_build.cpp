// Root screen: the battle column (top bar, board, inspector line, pinned protocols, bottom bar),
// the result overlay, the battle game menu and the wiring of all of them.

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/locale_mgr.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/army_stack.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/battle/hero_portrait.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/battle/unit_details.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/input_router.h"
#include "ui/battle/battle_hud_widgets.h"
#include "ui/arena/arena_session.h"
#include "ui/shell/encounter_road.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_view.h"
#include "ui/kit/box_label.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/picture_box.h"

namespace qdr {

using ui::tr_key;

namespace {

// The glyphs are spelled as UTF-8 bytes, so they do not depend on the encoding the source is read
// in; u8() turns them into a QString. CROSS has no trailing space because it is a whole button
// text.
const char* const DIAMOND = "\xE2\x9C\xA6 ";     // ✦
const char* const STAR = "\xE2\x98\x85 ";        // ★
const char* const LOZENGE = "\xE2\x97\x87 ";     // ◇
const char* const RAQUO = "\xC2\xBB ";           // »
const char* const CROSS = "\xE2\x9C\x95";        // ✕
const char* const TRIANGLE = "\xE2\x96\xB8 ";    // ▸
const char* const MENU_MARK = "\xE2\x89\xA1 ";   // ≡

QString u8(const char* s) { return QString::fromUtf8(s); }

// Shared by the buttons of the battle bars. They refuse focus, so a click leaves the keyboard
// focus where it was. The object name is the handle by which style sheets and findChild can reach
// the button.
QPushButton* bar_button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(b);
  return b;
}

}  // namespace

// Stacks the column from top to bottom: top bar, board, inspector line, protocol bar, bottom bar.
// root_margin and _frames must be set before the call, and _wire_battle must come after it,
// because it connects the widgets made here.
void MainApp::_build_battle_column() {
  // The mobile choice is read once, here. The sizes and fonts below are fixed for the life of the
  // widgets and do not follow a later change.
  const bool mobile = _is_mobile();
  battle_container = new QWidget(root_margin);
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
  auto* top_row = new QHBoxLayout(top_panel);
  top_row->setContentsMargins(8, 4, 8, 4);
  top_row->setSpacing(8);
  top_panel->setMinimumHeight(40);

  btn_battle_menu = bar_button(top_panel, "BtnBattleMenu");
  btn_battle_menu->setFont(CyberTheme::ui_font(mobile ? 20 : 15));
  btn_battle_menu->setMinimumSize(mobile ? 96 : 76, mobile ? 44 : 36);
  // The popup stays empty until the menu button is clicked; _populate_battle_menu fills it afresh
  // each time.
  battle_menu_popup = new QMenu(btn_battle_menu);
  battle_menu_popup->setObjectName("BattleMenuPopup");
  CyberTheme::style_popup_menu(battle_menu_popup);

  // Builds both commander cards, so attacker and defender get the same sizes and fonts and differ
  // in mirroring and object names. It returns the card together with the portrait laid over it.
  auto make_card = [&](bool mirrored, const char* name, const char* portrait, const char* name_lbl,
                       const char* meta_lbl) {
    auto* card = new CommanderCard(mirrored, top_panel);
    card->setObjectName(name);
    card->setMinimumSize(mobile ? 210 : 268, 40);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The lit portrait over the card's plain picture slot.
    auto* lit = new HeroPortrait(card);
    lit->setObjectName(portrait);
    // The portrait lets mouse events through, so a click on the picture still presses the card
    // underneath.
    lit->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    lit->setFixedSize(34, 34);
    delete card->layout()->replaceWidget(card->portrait, lit);  // the old item is ours to free
    // Freeing the layout item does not delete the widget it held. The plain picture remains a
    // child of the card with no place in the layout, so it has to be hidden.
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
  // These labels belong to the cards; the members are shortcuts through which the texts can be set
  // without going through the card.
  hero_atk_name_lbl = atk->name_lbl;
  hero_atk_meta_lbl = atk->meta_lbl;
  hero_def_name_lbl = def->name_lbl;
  hero_def_meta_lbl = def->meta_lbl;

  auto* middle = new QWidget(top_panel);
  middle->setObjectName("BattleTopMiddle");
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
  // Both scroll bars are off, so a bar never takes height from the turn queue, whose strip is
  // fixed at 64 pixels on mobile and 54 on desktop.
  battle_queue_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  battle_queue_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A resizable widget is stretched to the viewport, so a short queue can sit centred in it. A
  // queue wider than the viewport keeps its own width and scrolls.
  battle_queue_scroll->setWidgetResizable(true);
  battle_queue_scroll->setMinimumSize(mobile ? 520 : 370, mobile ? 64 : 54);
  battle_queue_scroll->setMaximumHeight(mobile ? 64 : 54);
  battle_queue_scroll->viewport()->setAutoFillBackground(false);
  battle_queue_scroll->setAutoFillBackground(false);
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  // Its layout is installed before that call, as QScrollArea requires for the content to be sized.
  battle_queue_entries = new QWidget;
  battle_queue_entries->setObjectName("BattleTurnQueueEntries");
  battle_queue_entries->setAutoFillBackground(false);
  auto* entries = new QHBoxLayout(battle_queue_entries);
  entries->setContentsMargins(0, 0, 0, 0);
  entries->setSpacing(3);
  entries->setAlignment(Qt::AlignCenter);
  battle_queue_scroll->setWidget(battle_queue_entries);
  CyberTheme::enable_touch_scroll(battle_queue_scroll, mobile ? 12 : 8);
  mid_row->addWidget(battle_round_lbl, 0, Qt::AlignVCenter);
  mid_row->addWidget(battle_queue_scroll, 1);

  top_row->addWidget(btn_battle_menu);
  top_row->addWidget(btn_hero_atk_card);
  // Equal stretches on both sides centre the round label and queue in the space left between the
  // cards. The menu button takes room on the left, so this is not the exact middle of the window.
  top_row->addStretch(1);
  top_row->addWidget(middle);
  top_row->addStretch(1);
  top_row->addWidget(btn_hero_def_card);
  col->addWidget(_battle_top_margin);

  // The board.
  battle_view = new HexBattleView(battle_container);
  battle_view->setObjectName("HexBattleView");
  // The driver pointer is handed over as it is now, so _frames has to be assigned before the
  // column is built.
  battle_view->attach_frame_driver(_frames);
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
  // The handler runs at each click and looks at the battle of that moment. Without a battle, after
  // its end, or with no unit inspected, the click does nothing.
  inspector_hotspot = UnitDetails::hotspot(inspector_unit, [this] {
    if (!sim || sim->finished || inspected_unit_id.isEmpty()) return;
    // The roster holds one record per stack, fallen stacks and repeated units included: units a,
    // b, a give three records. ids_from turns it into the list the details are opened with.
    ojson roster = ojson::array();
    for (const BattleStack& s : sim->stacks) roster.push_back(ojson{{"unit_id", s.unit_id}});
    UnitDetails::show_unit(this, &loader, inspected_unit_id.toStdString(), UnitDetails::ids_from(roster));
  });
  inspector_label = new QLabel(battle_inspector_panel);
  inspector_label->setObjectName("InspectorLabel");
  // Plain text keeps Qt from guessing at rich text, so a "<" in a description is shown as typed.
  inspector_label->setTextFormat(Qt::PlainText);
  inspector_label->setWordWrap(true);
  inspector_label->setFont(CyberTheme::ui_font(mobile ? 16 : 14));
  // Caps the label at two lines plus two spare pixels: a line spacing of 17 gives 36. The font has
  // to be set first, because the metrics are taken from it.
  inspector_label->setMaximumHeight(QFontMetrics(inspector_label->font()).lineSpacing() * 2 + 2);
  // The ignored width keeps a long description from widening the window. The label takes whatever
  // the picture and the close button leave, and wraps inside it.
  inspector_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  btn_insp_close = bar_button(battle_inspector_panel, "BtnInspClose");
  btn_insp_close->setText(u8(CROSS));
  btn_insp_close->setFixedSize(mobile ? 40 : 32, mobile ? 40 : 30);
  insp_row->addWidget(inspector_unit);
  insp_row->addWidget(inspector_label, 1);
  insp_row->addWidget(btn_insp_close);
  // A hidden row takes no space in the column, so the board has its height until a unit or an
  // obstacle is inspected.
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
  // The picture is optional: when the path does not resolve or the file is absent, the button
  // stays without an icon.
  if (!drone_icon.isEmpty() && QFile::exists(drone_icon)) {
    btn_siege_drone->setIcon(QIcon(drone_icon));
    btn_siege_drone->setIconSize(QSize(mobile ? 30 : 20, mobile ? 30 : 20));
  }
  btn_siege_drone->hide();
  btn_exec_target = bar_button(bot_bar_ref, "BtnExecTarget");
  // bar_button has already given the ordinary style, so the call-to-action style must be applied
  // after it to be the one that stays.
  CyberTheme::style_primary_cta(btn_exec_target, 9, 12, 4);
  // The buttons hidden from here on belong to certain moments of a battle. While hidden they leave
  // no gap in the row. This one is shown by the targeting feedback, and the cancel button when
  // targeting starts.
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
  // The row follows these two lists, not the order of creation. On mobile the status line goes
  // between them, on desktop at the end. A new button has to be added to one of the lists, or the
  // layout will not place it.
  const QList<QWidget*> before_auto = {btn_proto_drawer, fav_proto_bar, btn_ult, btn_wait, btn_skip,
                                       btn_siege_drone, btn_exec_target, btn_cancel};
  const QList<QWidget*> from_auto = {btn_auto, btn_auto_speed, btn_auto_stop, btn_auto_skip, btn_retry,
                                     btn_tactics_done};
  for (QWidget* w : before_auto) bar->addWidget(w);
  if (mobile) bar->addWidget(hud_status_label, 1);
  for (QWidget* w : from_auto) bar->addWidget(w);
  if (!mobile) bar->addWidget(hud_status_label, 1);
  if (mobile) {
    // Runs after the bar's buttons exist, so it reaches the whole set. The search stops at direct
    // children, which leaves out the pinned protocol buttons inside fav_proto_bar.
    for (QPushButton* b : bot_bar_ref->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
      // This raises the height alone. The tactics button keeps its minimum width of 180, while its
      // minimum height goes from 38 to 68.
      b->setMinimumHeight(68);
      b->setFont(CyberTheme::ui_font(22));
    }
  }
  // Hidden under the result overlay, the bar keeps its room: the board behind is not resized
  // (and not baked again) as the overlay opens.
  QSizePolicy keep = bot_bar_ref->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  // sizePolicy() returned a copy, so the flag takes effect only when the policy is set back on the
  // bar.
  bot_bar_ref->setSizePolicy(keep);
  bot->addWidget(bot_bar_ref);
  col->addWidget(_battle_bot_margin);
}

void MainApp::_build_result_overlay() {
  const bool mobile = _is_mobile();
  // The overlay is a child of the root, not of the battle column, so it can lie over the whole
  // screen. It starts hidden with empty labels and rows, which are filled when there is a result
  // to show.
  result_modal = new BattleResultOverlay(this);
  result_modal->hide();
  auto* outer = new QVBoxLayout(result_modal);
  outer->setContentsMargins(20, 20, 20, 20);
  // The stretches above and below, and those left and right of the card, keep it centred at its
  // own size as the window grows.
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

  // The town picture is not added to the card's layout, so no layout will size it and its geometry
  // has to be set separately. Lowering it keeps it behind the labels and buttons, and the low
  // opacity leaves them readable.
  result_town_art = new PictureBox(result_card);
  result_town_art->setObjectName("ResultTownArt");
  result_town_art->set_cover(true);
  result_town_art->set_opacity(0.34);
  result_town_art->lower();

  auto* colm = new QVBoxLayout(result_card);
  // No top margin, so the three-pixel stripe lies against the upper edge of the card, while the
  // sides and the bottom keep their padding.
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
  // Placed straight into the header, the pill would stretch across the card. Between two stretches
  // it stays as wide as its label and padding.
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
  // The row is a widget of its own inside the framed panel, so its contents can be replaced for
  // each result while the frame stays.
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
  // The area keeps at least 96 pixels of height. Longer content scrolls inside it, so the card
  // need not grow with the number of rows.
  result_scroll->setMinimumSize(500, 96);
  result_scroll->viewport()->setAutoFillBackground(false);
  result_scroll->setAutoFillBackground(false);
  // As with the turn queue, the box is created without a parent and its layout is set before
  // setWidget passes ownership to the scroll area.
  result_visual_box = new QWidget;
  result_visual_box->setObjectName("ResultVisualBox");
  auto* vis = new QVBoxLayout(result_visual_box);
  vis->setContentsMargins(0, 0, 0, 0);
  vis->setSpacing(8);
  result_scroll->setWidget(result_visual_box);
  CyberTheme::enable_touch_scroll(result_scroll, mobile ? 16 : 10);
  // This is the one stretched row of the card, so spare height goes to the details and not to the
  // header or the buttons.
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
  // The list order is also the order on screen: secondary on the left, primary on the right.
  for (QPushButton* b : {result_secondary_btn, result_primary_btn}) {
    if (mobile) {
      // On mobile the buttons take no focus, so a tap leaves no focus ring behind. On desktop they
      // can be reached with Tab and pressed from the keyboard.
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

void MainApp::_wire_battle() {
  // Call this once, after the battle column and the result overlay are built, because their
  // widgets are used without a check. A second call would connect everything again, and one click
  // on Wait would then act twice.
  connect(btn_battle_menu, &QPushButton::clicked, this, [this] {
    _populate_battle_menu();
    // The point below the button's lower left corner is turned into screen coordinates, which
    // popup() expects, so the menu opens directly under the button.
    battle_menu_popup->popup(btn_battle_menu->mapToGlobal(QPoint(0, btn_battle_menu->height())));
  });
  // The side is asked for at the click and not at wiring time, so each card opens the hero that
  // _card_side assigns to it at that moment.
  connect(btn_hero_atk_card, &QPushButton::clicked, this, [this] { _open_battle_hero_intel(_card_side(0)); });
  connect(btn_hero_def_card, &QPushButton::clicked, this, [this] { _open_battle_hero_intel(_card_side(1)); });

  connect(battle_view, &HexBattleView::battle_updated, this, &MainApp::_refresh_battle_hud);
  // The signal carries the winner alone. The lambda lets the defaults apply, so a battle that ends
  // on the board is reported with surrender false and surrender_to -1.
  connect(battle_view, &HexBattleView::battle_finished, this, [this](int winner) { _on_battle_finished(winner); });
  connect(battle_view, &HexBattleView::stack_inspected, this, &MainApp::_on_stack_inspected);
  connect(battle_view, &HexBattleView::obstacle_inspected, this, &MainApp::_show_obstacle_preview);
  connect(battle_view, &HexBattleView::targeting_feedback, this, [this](const QString& message, bool pending) {
    // Both conditions are needed: feedback that is still pending while the mode is "NONE" must not
    // bring the execute button up with nothing to aim.
    const bool show = pending && battle_view->targeting_mode != "NONE";
    btn_exec_target->setText(u8(TRIANGLE) + tr_key("UI_BATTLE_EXECUTE"));
    btn_exec_target->setVisible(show);
    // An empty message leaves the last status text standing instead of blanking the line.
    if (!message.isEmpty()) hud_status_label->setText(message);
  });

  connect(btn_insp_close, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    battle_inspector_panel->hide();
    // The queue mark is reset along with the panel, so the queue does not go on marking a stack
    // whose description has been closed.
    battle_view->set_queue_highlight(-1);
  });
  connect(btn_proto_drawer, &QPushButton::clicked, this, [this] {
    // Two heroes are required because the side chosen below, 0 or 1, indexes sim->heroes directly.
    if (!skill_modal || !sim || sim->heroes.size() < 2) return;
    // A side outside the range is pulled to the nearest valid one, so -1 becomes 0 and 2 becomes
    // 1, and the lookups below stay in bounds.
    const int ps = std::clamp(battle_view->player_side, 0, 1);
    const BattleHeroState& hero = sim->heroes[static_cast<size_t>(ps)];
    const BattleStack* act = sim->get_active_stack();
    // The book opens even when it is not the player's turn. The flag tells it that the battle is
    // over, that no stack is active, or that the active stack belongs to the other side.
    const bool unavailable = sim->finished || !act || act->side != ps;
    QStringList favs;
    for (const std::string& f : favorite_protocols) favs << QString::fromStdString(f);
    skill_modal->open_for_battle(loader, hero, sim->hero_cast_used_round[static_cast<size_t>(ps)], unavailable, favs);
  });
  connect(btn_ult, &QPushButton::clicked, this, &MainApp::_on_use_ult);
  for (auto [btn, cmd] : {std::pair<QPushButton*, const char*>{btn_wait, "wait"}, {btn_skip, "skip"}}) {
    // Each handler keeps its own copy of the command, because the loop variables are gone by the
    // time a button is clicked.
    const std::string command = cmd;
    connect(btn, &QPushButton::clicked, this, [this, command] {
      // A refused command ends here, without the click sound and without the follow-up that
      // _post_action starts.
      if (battle_view->perform_action(command)) {
        CyberTheme::play_sfx(this, "ui_click");
        battle_view->_post_action();
      }
    });
  }
  connect(btn_siege_drone, &QPushButton::clicked, this, [this] {
    if (!battle_view->start_drone_targeting()) return;
    // The refresh runs before the cancel button and the hint are set, so whatever it does to the
    // bar, these two have the last word.
    _refresh_battle_hud();
    btn_cancel->show();
    if (sim) hud_status_label->setText(ui::tr_fmt("UI_SIEGE_DRONE_TARGET", {sim->get_siege_drone_damage()}));
  });
  connect(btn_exec_target, &QPushButton::clicked, this, [this] {
    // An unconfirmed target leaves the targeting and the bar as they were.
    if (battle_view->confirm_pending_target()) _refresh_battle_hud();
  });
  connect(btn_cancel, &QPushButton::clicked, this, [this] {
    // Read before the cancel, because cancel_targeting ends the mode this test looks at. A
    // protocol picked from the combat book leads back to that book, while cancelling drone
    // targeting does not.
    const bool reopen = battle_view->targeting_mode == "PROTOCOL" && skill_modal && skill_modal->last_opened_for_combat;
    battle_view->cancel_targeting();
    _refresh_battle_hud();
    if (reopen) skill_modal->resume_combat_book();
  });
  connect(btn_auto, &QPushButton::clicked, this, &MainApp::_start_auto_combat);
  connect(btn_auto_speed, &QPushButton::clicked, this, [this] {
    const double s = battle_view->auto_speed;
    // The speed cycles 1, 2, 4 and back to 1. The thresholds lie between the steps, so no exact
    // comparison of doubles is needed; a speed of 2.5, for example, would move on to 4.
    battle_view->auto_speed = s < 1.5 ? 2.0 : s < 3.0 ? 4.0 : 1.0;
    CyberTheme::play_sfx(this, "ui_click");
    _refresh_battle_hud();
  });
  connect(btn_auto_stop, &QPushButton::clicked, this, [this] {
    // Cleared before the playback stops, so nothing that runs during stop_auto_play can still find
    // it set.
    road->_watch_manual_start = nullptr;
    battle_view->stop_auto_play();
    CyberTheme::play_sfx(this, "ui_click");
    _refresh_battle_hud();
  });
  connect(btn_auto_skip, &QPushButton::clicked, this, &MainApp::_run_quick_auto_combat);
  connect(btn_retry, &QPushButton::clicked, this, &MainApp::_prompt_retry_manual_battle);
  connect(btn_tactics_done, &QPushButton::clicked, this, [this] {
    // A refused request keeps the button on screen, so the player can go on deploying and try
    // again.
    if (!battle_view->perform_action("deploy_done")) return;
    CyberTheme::play_sfx(this, "skill_support");
    btn_tactics_done->hide();
    // This must follow the accepted deploy_done: until then the battle is still in its deployment
    // step.
    battle_view->resume_ai_if_needed();
    battle_view->update();
    _refresh_battle_hud();
  });

  connect(result_secondary_btn, &QPushButton::clicked, this, &MainApp::_retry_from_result);
  connect(result_primary_btn, &QPushButton::clicked, this, &MainApp::_close_result_overlay);

  // The modal may be absent, and then its links are skipped. Nothing here connects it later, so it
  // has to exist before this call.
  if (skill_modal) {
    connect(skill_modal, &SkillBookModal::combat_skill_selected, this, [this](const QString& pid) {
      battle_view->set_selected_protocol(pid.toStdString());
      _refresh_battle_hud();
      // As with the drone, the button and the hint come after the refresh, so the refresh cannot
      // replace them.
      btn_cancel->show();
      const ojson* rec = loader.protocols.find(pid.toStdString());
      // A protocol without a record is shown by its raw id, so the hint still names something.
      const QString name = rec ? ui::tr_entity(pid, QString::fromStdString(read_str(*rec, "name_zh"))) : pid;
      hud_status_label->setText(ui::tr_fmt("UI_CAST_HINT", {name}) + "  ");
    });
    connect(skill_modal, &SkillBookModal::favorite_protocol_toggled, this, [this](const QString& pid) {
      // The returned copy is not needed: the toggle has already changed favorite_protocols, and
      // the bar is rebuilt after it.
      toggle_favorite_protocol(pid.toStdString());
      _rebuild_protocol_bar();
    });
  }

  // The active card's pulse runs on the frame clock.
  if (FrameDriver* fd = FrameDriver::instance())
    connect(fd, &FrameDriver::frame, this, [this](double dt) {
      for (CommanderCard* c : {btn_hero_atk_card, btn_hero_def_card})
        if (c) c->advance_pulse(dt);
    });

  // Keys reach the root before any control does.
  if (InputRouter* router = InputRouter::of(this))
    router->add_handler(this, InputRouter::Layer::Root, [this](QEvent* e) { return _on_root_input(e); });
}

// ---------------------------------------------------------------- battle game menu

void MainApp::_populate_battle_menu() {
  CyberTheme::play_sfx(this, "ui_click");
  // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
  // openings do not pile up handlers.
  battle_menu_popup->clear();
  // The id given here is the one _on_battle_menu switches on, so the two functions must agree on
  // the numbers. It is captured by value, since the lambda outlives this call.
  auto add = [this](const QString& text, int id, bool enabled = true, const QString& tip = QString()) {
    QAction* a = battle_menu_popup->addAction(text);
    a->setData(id);
    a->setEnabled(enabled);
    if (!tip.isEmpty()) a->setToolTip(tip);
    connect(a, &QAction::triggered, this, [this, id] { _on_battle_menu(id); });
  };
  add(tr_key("UI_GAME_SETTINGS"), 0);
  // With no battle, or with a finished one, the settings are the only entry.
  if (!sim || sim->finished) return;
  battle_menu_popup->addSeparator();
  // An online battle stops here, so it is never offered auto combat, a replay or a return to the
  // draft. The retreat is left out while the online input is locked.
  if (!arena->_online_battle_room.isEmpty()) {
    add(tr_key("UI_ONLINE_RETURN_LOBBY"), 4);
    if (!battle_view->online_input_locked) add(tr_key("UI_BATTLE_RETREAT"), 2);
    return;
  }
  // Auto combat is not offered during the tactics phase; it appears once the deployment is done.
  if (!sim->tactics_phase) add(tr_key("UI_AUTO_COMBAT"), 1);
  if (road->is_world_battle) {
    QString label = tr_key("UI_BATTLE_RETREAT");
    if (world_view) {
      // The withdrawal is quoted for the troops still standing on the player's side, so the answer
      // can change from one opening of the menu to the next.
      ojson surv = ojson::array();
      for (const ArmyStack& st : sim->get_surviving_army(std::clamp(battle_view->player_side, 0, 1)))
        surv.push_back(st.to_json());
      const QString hint = _withdrawal_funds_hint(world_view->world_sim.quote_campaign_withdrawal(0, surv, false));
      // A hint means the retreat cannot be taken now. The entry stays visible but disabled, with
      // the reason in its text and tooltip, and the return avoids adding an enabled one as well.
      if (!hint.isEmpty()) {
        add(label + QString::fromUtf8(" \xC2\xB7 ") + hint, 2, false, hint);
        return;
      }
    }
    add(label, 2);
  } else if (arena->last_match_params.is_object() && !arena->last_match_params.empty()) {
    add(tr_key("UI_RETRY_MANUAL"), 3);
    QString back = tr_key("UI_BACK_TO_DRAFT");
    // The translated text may begin with the triangle and a space, which are two UTF-16 units, so
    // mid(2) removes exactly that prefix: "▸ Draft" becomes "Draft".
    if (back.startsWith(u8(TRIANGLE))) back = back.mid(2);
    add(back, 5);
  }
}

void MainApp::_on_battle_menu(int id) {
  // The retreat, the replay and the return to the draft go through their prompt or confirm
  // functions, while settings, auto combat and the lobby act at once.
  switch (id) {
    case 0:
      _open_game_settings();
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
      // This switches the visible mode and does not touch the battle, which stays in sim.
      _show_mode(ShellMode::LOBBY);
      break;
    case 5:
      _confirm_exit_battle_to_draft();
      break;
    default:
      break;
  }
}

}  // namespace qdr
