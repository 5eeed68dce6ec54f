// Root screen construction: backgrounds, the home top bar, the views of the six modes, the
// world game menu, the safe-area margins, the texts and the wiring.

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/locale_mgr.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "platform/thermal_guard.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/kit/cyber_theme.h"
#include "ui/hero/law_tree_modal.h"
#include "ui/hero/level_up_modal.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/menus/tutorial_overlay.h"
#include "ui/shell/home_account_button.h"
#include "ui/shell/home_backdrop.h"
#include "ui/shell/home_screen.h"
#include "platform/clock.h"
#include "ui/shell/encounter_road.h"
#include "ui/battle/battle_hud.h"
#include "ui/kit/input_router.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_wiring.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"
#include "ui/world/world_mode.h"
#include "ui/town/town_mode.h"
#include "ui/arena/lobby_mode.h"

namespace qdr {

using ui::tr_key;

// Builds the root screen's widget tree once, then keeps its geometry, margins and texts up to
// date. The build order matters: backdrop first, then one column of mode views inside root_margin,
// the mode table, the world menu, the overlays and last the wiring, which needs the widgets to
// exist. The views share the column and take turns by being hidden or shown. The later methods
// work on the pointers that the build leaves behind, and a language change comes back through
// _apply_locale_texts.
void MainApp::_build_ui() {
  if (_built) return;
  // Set before the work starts, because _apply_locale_texts near the end of this method returns at
  // once while the flag is false.
  _built = true;
  const bool mobile = _is_mobile();
  // Drawing order: background colour (paintEvent), picture, scrim, root margin, overlays.
  home_bg_tex = new HomeBackdrop(this);
  // Sibling widgets stack in order of creation, so making the scrim between the picture and
  // root_margin is what places it between them.
  home_scrim_tex = new HomeScrim(this);
  root_margin = new QWidget(this);
  root_margin->setObjectName("RootMargin");
  auto* column = new QVBoxLayout(root_margin);
  column->setSpacing(0);
  home = std::make_unique<HomeScreen>(*screen_context, this, root_margin);
  column->addWidget(home->nav_bar);
  column->addWidget(home->home_view, 1);

  draft_view = new ArenaDraftView(root_margin);
  draft_view->init_draft(loader);
  // The views carry stretch 1 and the nav bar none. A hidden widget takes no room in a box layout,
  // so the one view left showing fills the height below the bar.
  column->addWidget(draft_view, 1);

  // Must run before the next two lines, which read the battle_view and battle_container pointers
  // from the hud.
  hud->_build_battle_column(root_margin);
  battle_view = hud->battle_view;
  column->addWidget(hud->battle_container, 1);

  world_view = new WorldMapView(*campaign, root_margin);
  world_view->init_world(loader);
  world_view->root_dialog_open = [this] { return _has_any_modal_open(); };
  world_view->dialogs = screen_context->dialogs;
  column->addWidget(world_view, 1);

  town_view = new TownView(root_margin);
  town_view->hide();
  // The town works on the world view's own world_sim, so world_view has to be built and
  // initialised first.
  town_view->init_town(loader, world_view->world_sim);
  column->addWidget(town_view, 1);

  lobby_view = new LobbySettingsView(root_margin);
  lobby_view->init_lobby();
  column->addWidget(lobby_view, 1);
  // The town view was hidden when it was made and home_view is left alone, so after this loop none
  // of the other mode views takes up space.
  for (QWidget* v : {static_cast<QWidget*>(draft_view), hud->battle_container, static_cast<QWidget*>(world_view),
                     static_cast<QWidget*>(lobby_view)})
    v->hide();
  _build_mode_table();

  map_mode->_build_map_menu(root_margin, mobile);
  map_menu = map_mode->map_menu;
  map_menu_popup = map_mode->map_menu_popup;
  // The world game menu stands first in the world header (the parent of its resource bar).
  if (world_view->res_bar && world_view->res_bar->parentWidget()) {
    QWidget* header = world_view->res_bar->parentWidget();
    map_menu->setParent(header);
    // Index 0 puts the menu ahead of the resource bar. If the header's layout is not a QHBoxLayout
    // the cast gives null, and the menu is only reparented.
    if (auto* row = qobject_cast<QHBoxLayout*>(header->layout())) row->insertWidget(0, map_menu);
    // QWidget::setParent hides the widget it moves, so the menu has to be shown again.
    map_menu->show();
  }

  hud->_build_result_overlay();
  tutorial_overlay = new TutorialOverlay(this);
  skill_modal = new SkillBookModal(this);
  level_up_modal = new LevelUpModal(this);
  hero_modal = new HeroInspectorModal(this);
  law_tree_modal = new LawTreeModal(this);

  wiring->wire();
  // Built while the window may already be shown: its direct children show themselves.
  for (QWidget* w : {home_bg_tex, home_scrim_tex, root_margin}) w->show();
  _layout_overlays();
  _apply_locale_texts();
  FrameDriver::defer(this, [this] { _sync_home_logo_layout(); });
  FrameDriver::defer(this, [this] { _sync_curated_maps_bg(); });
}

// Stretches the full-window overlays over the whole root rectangle. They sit in no layout, so
// nothing else resizes them with the window.
void MainApp::_layout_overlays() {
  const QRect r = rect();
  for (QWidget* w : {home_bg_tex, home_scrim_tex, root_margin, hud->result_modal, static_cast<QWidget*>(tutorial_overlay)})
    if (w) w->setGeometry(r);
  if (_startup_overlay) _startup_overlay->setGeometry(r);
  // Overlays without a pointer in the list above are found by object name. Only direct children
  // are matched, so one nested deeper, or one whose name was cleared, keeps its geometry.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QString n = w->objectName();
    if (n == "CyberConfirmOverlay" || n == "UnifiedSettingsModal" || n == "CyberSaveSlotsOverlay" ||
        n == "CampaignSetupModal" || n == "PlayerFeedbackOverlay")
      w->setGeometry(r);
  }
}

void MainApp::_choose_language(int id) {
  const auto rows = LocaleMgr::get_enabled_locales();
  // The id is an index into the enabled locales: with three of them, 0 to 2 pass, while -1 and 3
  // return before the sound plays.
  if (id < 0 || id >= static_cast<int>(rows.size())) return;
  CyberTheme::play_sfx(this, "ui_click");
  if (LocaleMgr* lm = LocaleMgr::instance()) lm->set_locale(std::string(rows[static_cast<size_t>(id)].code));
  _apply_locale_texts();
}

void MainApp::_apply_safe_area(bool full_bleed) {
  if (!root_margin) return;
  const SafeMargins m = ThermalGuard::get_safe_margins();
  // isHidden reports an explicit hide, so the battle container counts as showing even before the
  // window itself is visible.
  const bool bars = full_bleed && hud->battle_container && !hud->battle_container->isHidden() && _is_mobile();
  if (hud->_battle_top_margin && hud->_battle_bot_margin) {
    if (bars) {
      // In full bleed the root margin is zero, so the battle bars keep clear of the screen edges
      // themselves. Each value has a floor: a left inset of 0 gives 8, one of 44 stays 44.
      hud->_battle_top_margin->layout()->setContentsMargins(std::max(8, m.left), std::max(4, m.top), std::max(8, m.right), 0);
      hud->_battle_bot_margin->layout()->setContentsMargins(std::max(8, m.left), 2, std::max(8, m.right),
                                                       std::max(6, m.bottom));
    } else {
      // Clears the insets that an earlier mobile battle may have left on the bars.
      hud->_battle_top_margin->layout()->setContentsMargins(0, 0, 0, 0);
      hud->_battle_bot_margin->layout()->setContentsMargins(0, 0, 0, 0);
    }
  }
  if (full_bleed)
    root_margin->layout()->setContentsMargins(0, 0, 0, 0);
  else
    root_margin->layout()->setContentsMargins(std::max(6, m.left), std::max(4, m.top), std::max(6, m.right),
                                              std::max(4, m.bottom));
}

// Does nothing before the build, when home does not exist yet. Null entries among the controllers
// are skipped.
void MainApp::_apply_locale_texts() {
  if (!_built) return;
  home->retext_top_bar();
  for (ShellController* c : _controllers)
    if (c) c->retext();
}

}  // namespace qdr
