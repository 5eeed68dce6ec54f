// The root screen's wiring: the links each mode controller is bound with, the connections between
// the views, the keys' root handler, and the dialogs opened over the modes.

#include "ui/shell/shell_wiring.h"

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>

#include "platform/locale_mgr.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_session.h"
#include "ui/arena/lobby_mode.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/battle/battle_hud.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/hero/law_tree_modal.h"
#include "ui/hero/level_up_modal.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/input_router.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/campaign_setup_modal.h"
#include "ui/menus/settings_modal.h"
#include "ui/menus/tutorial_overlay.h"
#include "ui/shell/encounter_road.h"
#include "ui/shell/home_account_button.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/shell_mode.h"
#include "ui/town/town_mode.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_view.h"
#include "ui/world/world_mode.h"

namespace qdr {

// Ties the root screen's parts together and manages the dialogs above them. wire() connects the
// buttons, then fills a set of links for the world mode, the encounter road and the battle HUD,
// binding each before its own wiring method runs. The callbacks hold the MainApp pointer and read
// its fields when called, so they follow a change of battle; view pointers stored directly in the
// links are copied once and do not. any_modal_open() and tutorial_targets() answer what the
// tutorial overlay asks while it runs.
ShellWiring::ShellWiring(MainApp& app) : app(app) {}

// Needs the home screen, views, modes, road and HUD to exist already, since they are dereferenced
// unchecked or copied into the links. Run it once: a second run would connect the buttons again,
// and one click would then act twice.
void ShellWiring::wire() {
  MainApp* a = &app;
  // Home top bar.
  QObject::connect(a->home->btn_home_account, &QPushButton::clicked, a, [a] {
    CyberTheme::play_sfx(a, "ui_click");
    a->_open_game_settings("HOME");
  });
  QObject::connect(a->home->btn_home_settings, &QPushButton::clicked, a, [a] {
    CyberTheme::play_sfx(a, "ui_click");
    a->_open_game_settings("HOME");
  });
  QObject::connect(a->home->btn_home_language, &QPushButton::clicked, a, [a] {
    CyberTheme::play_sfx(a, "ui_click");
    // The menu is rebuilt at each click, so its rows and its tick match the locales and the
    // current language of that moment. clear() deletes the old actions the menu owns, and their
    // connections go with them.
    a->home->language_menu->clear();
    auto* group = new QActionGroup(a->home->language_menu);
    group->setExclusive(true);
    const auto rows = LocaleMgr::get_enabled_locales();
    const QString current = ui::current_locale_code();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      QAction* action = a->home->language_menu->addAction(QString::fromUtf8(rows[static_cast<size_t>(i)].label));
      action->setCheckable(true);
      action->setChecked(current == QString::fromUtf8(rows[static_cast<size_t>(i)].code));
      action->setData(i);
      group->addAction(action);
      // Only the row number is passed on, so _choose_language() has to read it against the same
      // order of enabled locales.
      QObject::connect(action, &QAction::triggered, a, [a, i] { a->_choose_language(i); });
    }
    QPushButton* button = a->home->btn_home_language;
    // popup() returns at once and does not wait for a choice; the triggered connections deliver
    // it. The menu's corner is put at the button's lower left: for a button 40 pixels high, its
    // local point (0, 40).
    a->home->language_menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  });

  // Home column.
  QObject::connect(a->home->btn_continue_campaign, &QPushButton::clicked, a, &MainApp::_on_continue_pressed);
  QObject::connect(a->home->btn_new_campaign, &QPushButton::clicked, a, &MainApp::_open_campaign_setup_modal);
  QObject::connect(a->home->btn_save_slots, &QPushButton::clicked, a, &MainApp::_on_browse_saves_pressed);

  // Draft and lobby.
  QObject::connect(a->draft_view, &ArenaDraftView::draft_confirmed, a,
                   [a](const QString& fa, const ojson& ha, const QString& fb, const ojson& hb, const ojson& sk) {
                     a->_on_draft_confirmed(fa.toStdString(), ha, fb.toStdString(), hb, sk);
                   });
  QObject::connect(a->draft_view, &ArenaDraftView::back_requested, a, [a] {
    CyberTheme::play_sfx(a, "ui_click");
    a->_show_mode(ShellMode::HOME);
  });

  // The world, town and lobby modes.
  WorldMode::Links wl;
  wl.host = a;
  wl.world_view = a->world_view;
  // Returns false when the town view is missing or hidden, which tells the caller that the message
  // was not shown there.
  wl.town_skill_result = [a](const QString& message, bool ok) {
    if (!a->town_view || a->town_view->isHidden()) return false;
    a->town_view->show_skill_result(message, ok);
    return true;
  };
  wl.ai_assault = [a] { a->_on_ai_assault_requested(); };
  wl.sanctum_challenge = [a](int attacker_pid) { a->_on_sanctum_defense_challenge(attacker_pid); };
  // The links are moved in, so wl must not be used after this line, and the mode has them before
  // _wire() runs.
  a->map_mode->bind(std::move(wl));
  a->map_mode->_wire();
  a->town_mode->_wire();
  a->lobby_mode->_wire();
  // The combat choice and the favourite toggle are the battle HUD's (connected once, there).

  EncounterRoad::Links links;
  links.host = a;
  links.world_view = a->world_view;
  links.battle_view = a->battle_view;
  links.start_battle = [a](std::shared_ptr<HexCombatSim> battle, const QString& art_faction, bool sanctum_art,
                           const QString& bgm) {
    a->_start_campaign_battle(std::move(battle), art_faction, sanctum_art, bgm);
  };
  links.begin_record = [a](const std::string& mode_tag) { a->hud->begin_record(mode_tag); };
  links.mark_auto = [a] { a->hud->_battle_used_auto = true; };
  links.finish_battle = [a](int winner, bool surrender, int to) { a->_on_battle_finished(winner, surrender, to); };
  links.side_name = [a](const BattleHeroState& hero) { return a->_battle_side_name(hero); };
  links.refresh_hud = [a] { a->_refresh_battle_hud(); };
  links.resume = [a] { a->_resume_loaded_world_state(); };
  links.show_status = [a](const QString& text) { a->_show_battle_status(text); };
  a->road->bind(std::move(links));
  a->road->_wire_encounters();

  BattleHud::Links hl;
  // A borrowed pointer: MainApp keeps ownership of the session, which must outlive the HUD's use
  // of it.
  hl.arena = a->arena.get();
  hl.world_view = a->world_view;
  hl.lobby_view = a->lobby_view;
  // Passes the address and not a copy, so the HUD sees changes to the root's favourites without
  // being bound again.
  hl.favorite_protocols = &a->favorite_protocols;
  hl.toggle_favorite_protocol = [a](const std::string& pid) { return a->toggle_favorite_protocol(pid); };
  hl.retry_manual_battle = [a] { a->_retry_manual_battle(); };
  hl.resume_world = [a] { a->_resume_loaded_world_state(); };
  hl.world_battle = [a] { return a->road->is_world_battle; };
  hl.watch_done = [a](int winner) { return a->road->_quick_combat_watch_done(winner); };
  // Uses the same test and the same _settled_battle field as ShellLinks::claim_settlement(), so a
  // claim made through either one makes the other return false for that battle. Keep the two in
  // step.
  hl.claim_settlement = [a] {
    if (a->road->_settled_battle.lock() == a->sim) return false;
    a->road->_settled_battle = a->sim;
    return true;
  };
  // Leaves the summary, body and primary in the same road fields as ShellLinks::settle_campaign();
  // whoever reads them later need not know which path settled the battle.
  hl.settle_campaign = [a](int winner, bool won, bool surrender, int to, QStringList& body, QString& primary) {
    const ojson summary = a->road->_settle_campaign_battle(winner, won, surrender, to, body, primary);
    a->road->last_campaign_summary = summary;
    a->road->last_campaign_body = body;
    a->road->last_campaign_primary = primary;
    return summary;
  };
  hl.campaign_titled = [a](const QString& title) { a->road->last_campaign_title = title; };
  hl.take_chest_key = [a] { return std::exchange(a->road->_pending_post_battle_chest_key, QString()); };
  hl.drop_watch_start = [a] { a->road->_watch_manual_start = nullptr; };
  hl.withdrawal_funds_hint = [a](const WithdrawalQuote& q) { return a->road->_withdrawal_funds_hint(q); };
  hl.confirm_campaign_retreat = [a] { a->road->_confirm_campaign_retreat(); };
  a->hud->bind(std::move(hl));
  a->hud->_wire_battle();
  // Keys reach the root before any control does.
  if (InputRouter* router = InputRouter::of(a))
    router->add_handler(a, InputRouter::Layer::Root, [a](QEvent* e) { return a->_on_root_input(e); });
}

// The hooks are given by position, so their order here has to match the order in ArenaRoomHooks.
// The first looks the battle view up at each call and does not fix it now.
ArenaRoomHooks ShellWiring::arena_room_hooks() {
  MainApp* a = &app;
  return ArenaRoomHooks{
      [a] { return a->battle_view; },
      [a] {
        // The road's world-battle state is cleared before the start, because the HUD's
        // world_battle link reads this flag and would otherwise take an arena battle for a world
        // one after an earlier campaign fight.
        a->road->is_world_battle = false;
        a->road->pending_world_hub_id = -1;
        a->road->pending_neutral_node_id = -1;
        a->_start_battle_from_params();
      },
      [a](int winner_side) { a->_on_battle_finished(winner_side); },
      [a](const QString& text) { a->_show_battle_status(text); },
      [a] {
        if (a->tutorial_overlay) a->tutorial_overlay->dismiss();
      },
      [a]() -> QWidget* { return a; }};
}

// ---------------------------------------------------------------- dialogs over the modes

void ShellWiring::open_campaign_setup_modal() {
  MainApp* a = &app;
  CyberTheme::play_sfx(a, "ui_click");
  CampaignSetupChoices choices;
  // The choices borrow the root's loader by address, so no data is copied.
  choices.loader = &a->loader;
  choices.faction = "FRONTIER_SCALE";
  choices.mode = "BLACK_BOX";
  choices.difficulty = a->selected_home_diff;
  CampaignSetupModal::open_modal(a, choices, [a](const CampaignLaunchConfig& c) { a->_on_campaign_setup_launch(c); });
  a->_layout_overlays();
}

// Looks in two places: first the dialogs reachable through pointers, then the root's direct
// children, by object name, for those opened on demand. A named dialog under another parent is not
// found. isHidden() is used, so a shown modal counts even while the root window itself is not on
// screen.
bool ShellWiring::any_modal_open() const {
  const MainApp* a = &app;
  auto shown = [](const QWidget* w) { return w && !w->isHidden(); };
  if (shown(a->hud->result_modal) || shown(a->skill_modal) || shown(a->level_up_modal) || shown(a->hero_modal) ||
      shown(a->law_tree_modal))
    return true;
  // These must equal the dialogs' object names exactly; a new on-demand dialog is not counted as a
  // modal until its name is added.
  static const char* const NAMES[] = {"CyberConfirmOverlay", "UnifiedSettingsModal", "CyberSaveSlotsOverlay",
                                      "PlayerFeedbackOverlay", "CampaignSetupModal"};
  for (QObject* o : a->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) continue;
    const QString n = w->objectName();
    for (const char* name : NAMES)
      if (n == QLatin1String(name) && !w->isHidden()) return true;
  }
  return false;
}

void ShellWiring::open_game_settings(const QString& initial_page) {
  MainApp* a = &app;
  // An earlier dialog is retired before a new one opens. deleteLater() leaves it a child of its
  // parent until the event loop runs, so it is hidden and its name cleared at once to keep a
  // lookup by name from finding the old one.
  if (a->settings_dialog) {
    a->settings_dialog->hide();
    a->settings_dialog->setObjectName(QString());
    a->settings_dialog->deleteLater();
    a->settings_dialog = nullptr;
  }
  // The callbacks may run late; the QPointer turns null when MainApp is destroyed, and each
  // callback checks it before use.
  QPointer<MainApp> self(a);
  a->settings_dialog = SettingsModal::open_modal(
      a, initial_page,
      [self] {
        if (self) self->_apply_locale_texts();
      },
      [self] {
        if (!self) return;
        if (self->home) self->home->btn_home_account->refresh();
        if (self->lobby_view) self->lobby_view->refresh_account_info();
      },
      [self] {
        if (!self) return;
        // If both the battle and the world are shown, the battle wins. With neither shown the
        // request ends here and the settings dialog stays open.
        const bool battle = self->hud->battle_container && !self->hud->battle_container->isHidden();
        const bool world = self->world_view && !self->world_view->isHidden();
        if (!battle && !world) return;
        const QString mode = battle ? "BATTLE" : "WORLD";
        if (self->settings_dialog) {
          // The dialog goes away before the overlay starts, as the modal check passed to the
          // overlay looks for dialogs still shown. Deletion is deferred because this callback may
          // be running inside the dialog's own code.
          self->settings_dialog->hide();
          self->settings_dialog->setObjectName(QString());
          self->settings_dialog->deleteLater();
          self->settings_dialog = nullptr;
        }
        self->tutorial_overlay->maybe_show(
            mode, [self, mode](int step) { return self ? self->_tutorial_targets(step, mode) : QList<QRect>{}; },
            [self] { return self && self->_has_any_modal_open(); });
      });
}

// Returns the rectangles to point at, in global coordinates; an empty list means there is nothing
// to show for the step. WORLD is passed on to the map mode, and any other mode name gets the
// battle's targets, which exist for steps 0 to 2.
QList<QRect> ShellWiring::tutorial_targets(int step, const QString& mode) const {
  const MainApp* a = &app;
  QList<QRect> out;
  auto global_rect = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  if (mode == "WORLD") return a->map_mode->_tutorial_targets(step);
  if (step == 0) {
    if (!a->sim || !a->battle_view) return out;
    // While the tactics button is shown it is the only target, and no stack is looked at.
    if (a->hud->btn_tactics_done && !a->hud->btn_tactics_done->isHidden()) {
      out.push_back(global_rect(a->hud->btn_tactics_done));
      return out;
    }
    // Without an active stack, or when the acting one is not on side 0, there is no move to point
    // at.
    const BattleStack* act = a->sim->get_active_stack();
    if (!act || act->side != 0) return out;
    // The stack's own cell is the fallback, kept when no move is pending and no other cell can be
    // reached.
    Cell target = act->pos;
    // A column of 0 or more means a move cell is already picked, and it takes precedence over the
    // search below.
    if (a->battle_view->pending_move_cell.c >= 0) {
      target = a->battle_view->pending_move_cell;
    } else {
      // The nearest reachable cell by squared column and row distance; the first of equals wins.
      int64_t best = -1;
      for (const auto& [cell, cost] : a->battle_view->reachable_cells) {
        (void)cost;
        if (cell == act->pos) continue;
        const int64_t dc = cell.c - act->pos.c, dr = cell.r - act->pos.r;
        // From (4, 3), the cell (6, 3) scores 2*2 + 0 = 4 and (5, 4) scores 1 + 1 = 2, so (5, 4)
        // is taken. best starts at -1, which no real score can equal, so the first cell is
        // accepted whatever its distance.
        const int64_t d = dc * dc + dr * dr;
        if (best < 0 || d < best) {
          best = d;
          target = cell;
        }
      }
    }
    const QPointF centre = a->battle_view->mapToGlobal(a->battle_view->hex_to_screen(target));
    // The square reaches one zoomed hex radius to each side of the centre: radius 40 at zoom 1.5
    // gives half = 60 and a target of 120 by 120.
    const double half = a->battle_view->hex_radius * a->battle_view->cam_zoom;
    out.push_back(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half).toRect());
    return out;
  }
  if (step == 1 || step == 2) {
    // The protocol drawer and the wait button come with the battle bars.
    const char* name = step == 1 ? "BtnProtoDrawer" : "BtnWait";
    // The button is searched by name through all descendants of the root; if it does not exist
    // yet, the list stays empty.
    if (auto* b = a->findChild<QPushButton*>(name)) out.push_back(global_rect(b));
  }
  return out;
}

}  // namespace qdr
