// Root screen: a new campaign from the set-up dialog, the order in which a loaded or resumed
// campaign raises what it left pending, the level-up chain, the tutorial targets and the
// settings opener.

#include <QMessageBox>
#include <QPushButton>

#include "platform/clock.h"
#include "platform/platform_info.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/day_flow.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_session.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/hero/level_up_modal.h"
#include "ui/menus/settings_modal.h"
#include "ui/menus/tutorial_overlay.h"
#include "ui/shell/home_account_button.h"
#include "ui/shell/encounter_road.h"
#include "ui/battle/battle_hud.h"
#include "ui/shell/main_app.h"

#include <algorithm>

#include "ui/kit/asset_store.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_key;

// Starts a campaign from a config object, or brings a loaded one back to where the player can go
// on; both paths work on the sim held by world_view. After a load, a finished result comes first,
// then a waiting battle, then a held day, then the alerts. Battles are passed to the encounter
// road through one-line forwarders. The rest chains level-up choices, works out screen rectangles
// for the tutorial steps and opens the settings dialog, whose callbacks lead back into this class.
void MainApp::_on_campaign_setup_launch(const ojson& config) {
  const std::string faction = read_str(config, "faction", "FRONTIER_SCALE");
  const std::string mode = read_str(config, "mode", "BLACK_BOX");
  const std::string difficulty = read_str(config, "difficulty", "NORMAL");
  // Without a seed in the config the clock supplies one. The mask keeps the low 31 bits, so the
  // seed is never negative and fits a signed 32-bit integer: 2147483653 becomes 5.
  const int64_t seed = read_int(config, "seed", Clock::current().unix_ms()) & 2147483647LL;
  const std::string map_template = read_str(config, "template", "STANDARD_RING");
  const std::string size = read_str(config, "size", "STANDARD");
  const int64_t players = read_int(config, "players", 5);
  // Null when the config holds no curated map; the launch call then gets an empty object instead.
  const ojson* curated = read_obj(config, "curated_map");
  const std::string hero_id = read_str(config, "hero_id");
  selected_home_diff = QString::fromStdString(difficulty);
  if (!world_view->start_new_campaign(faction, seed, mode, difficulty, map_template, size, players,
                                      curated ? *curated : ojson::object(), hero_id)) {
    // On failure the current mode stays on screen and no campaign start is recorded.
    _show_message_dialog(tr_key("UI_MAP_GENERATION_FAILED"));
    return;
  }
  CyberTheme::play_sfx(this, "skill_support");
  // Has to follow a successful start, because it reads the factions from the players of the new
  // world.
  _warm_campaign_art();
  world_view->record_campaign_start();
  _show_mode(ShellMode::WORLD);
}

// The box is opened with open(), which returns at once, so the caller runs on while the message is
// still showing. WA_DeleteOnClose frees it when the player closes it.
void MainApp::_show_message_dialog(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quendrel"), text, QMessageBox::Ok, this);
  box->setObjectName("CampaignLaunchFailed");
  // Plain text shows the message literally; otherwise QMessageBox could take tags in it for rich
  // text.
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose, true);
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

// ---- Forwarders: the encounter road's names on the root screen ----
void MainApp::_on_map_object_encounter(const QString& obj_key) { road->_on_map_object_encounter(obj_key); }
void MainApp::_on_enemy_hero_encounter(int enemy_pid) { road->_on_enemy_hero_encounter(enemy_pid); }
void MainApp::_on_ai_assault_requested() { road->_on_ai_assault_requested(); }
void MainApp::_start_ai_assault_battle() { road->_start_ai_assault_battle(); }
void MainApp::_on_sanctum_defense_challenge(int attacker_pid) { road->_on_sanctum_defense_challenge(attacker_pid); }
void MainApp::_on_world_encounter(int hub_id, int node_id, const QString& faction) {
  road->_on_world_encounter(hub_id, node_id, faction);
}
std::shared_ptr<HexCombatSim> MainApp::_run_quick_combat_sim(int64_t seed, const ojson& hero_a, const ojson& army_a,
                                                             const ojson& hero_b, const ojson& army_b,
                                                             const std::vector<Cell>& obstacles, bool tide,
                                                             bool sanctum) {
  return road->_run_quick_combat_sim(seed, hero_a, army_a, hero_b, army_b, obstacles, tide, sanctum);
}
void MainApp::_offer_quick_combat_preview(int64_t seed, const ojson& hero_a, const ojson& army_a, const ojson& hero_b,
                                          const ojson& army_b, const std::vector<Cell>& obstacles, bool tide,
                                          std::function<void()> manual_start, bool sanctum,
                                          std::function<void()> prebattle_save) {
  road->_offer_quick_combat_preview(seed, hero_a, army_a, hero_b, army_b, obstacles, tide, std::move(manual_start),
                                    sanctum, std::move(prebattle_save));
}
void MainApp::_campaign_battle_end(int winner_side, bool surrender, int surrender_to) {
  road->_campaign_battle_end(winner_side, surrender, surrender_to);
}
// ---- end of forwarders ----

void MainApp::_warm_campaign_art() {
  // Every faction in the campaign: its units' pictures and its battlefield, decoded off the UI
  // thread now, so the first battle and the first unit card decode nothing.
  const WorldTurnSim& world = world_view->world_sim;
  QStringList paths;
  std::vector<std::string> seen;
  // Player ids run from 0 without gaps as far as this loop goes: it stops at the first invalid
  // one.
  for (int64_t pid = 0; world.valid_player(pid); ++pid) {
    const std::string fid = world.player_view(pid).faction_id();
    // Players may share a faction. With factions A, B, A the third player adds no paths, and a
    // player with no faction is skipped.
    if (fid.empty() || std::find(seen.begin(), seen.end(), fid) != seen.end()) continue;
    seen.push_back(fid);
    for (const ojson& u : loader.get_faction_units(fid))
      paths << AssetStore::id_path("assets/units/%1.png", QString::fromStdString(read_str(u, "id")));
    for (const QString& art : _battlefield_art_for_faction(fid, false)) paths << art;
  }
  AssetStore::instance().warm(paths);
}

// Puts a loaded campaign back in play by raising at most one thing that blocks the player. Each
// branch returns, so alerts are flushed only when no battle is about to open over them.
void MainApp::_resume_loaded_world_state() {
  _warm_campaign_art();
  WorldTurnSim& world = world_view->world_sim;
  world_view->reset_campaign_trace_checkpoint();
  // A finished campaign shows its result and goes no further, so no old battle or held day is
  // raised after it.
  if (world.campaign_result != "ONGOING") {
    world_view->show_loaded_campaign_result();
    return;
  }
  // A battle the rivals left waiting comes first; then a held day is closed, which may raise one more.
  if (_raise_pending_human_battle()) return;
  if (world.pending_day_settlement) {
    world.complete_pending_day_settlement();
    world_view->refresh_ui();
    // Saved after the day is settled and before a new battle is raised, so the checkpoint already
    // holds the closed day.
    world_view->save_checkpoint();
    // Settling the day may have produced another battle for the player, so the check runs a second
    // time; the alerts wait if it did.
    if (!_raise_pending_human_battle()) world_view->flush_ai_alerts();
    return;
  }
  world_view->flush_ai_alerts();
}

// Returns true when a battle was found and its start handed to FrameDriver, which tells the caller
// to stop. The QPointer turns null if the root screen is destroyed before the callback runs.
bool MainApp::_raise_pending_human_battle() {
  WorldTurnSim& world = world_view->world_sim;
  QPointer<MainApp> self(this);
  switch (day_flow::pending_human_battle(world)) {
    case day_flow::HumanBattle::ASSAULT:
      FrameDriver::defer(this, [self] {
        if (self) self->_on_ai_assault_requested();
      });
      return true;
    case day_flow::HumanBattle::SANCTUM_CHALLENGE: {
      // The challenger is taken from the sim now and carried by value, so the deferred call does
      // not depend on what the sim holds later.
      const int pid = static_cast<int>(world.take_sanctum_challenge());
      FrameDriver::defer(this, [self, pid] {
        if (self) self->_on_sanctum_defense_challenge(pid);
      });
      return true;
    }
    case day_flow::HumanBattle::NONE:
      break;
  }
  return false;
}

// Opens the level-up dialog for player 0 if a level is pending. It can be called at any time:
// without a display, a player or a pending level it simply returns.
void MainApp::_maybe_open_level_up() {
  if (!PlatformInfo::current().has_display()) return;
  if (!level_up_modal || !world_view) return;
  const WorldTurnSim& world = world_view->world_sim;
  PlayerView p = world.player_view(0);
  if (!p.exists() || p.pending_level_ups() <= 0) return;
  std::vector<LevelUpChoice> choices = world.get_level_up_choices(0);
  // No choices means no dialog, even if the pending count is still above zero, so the player never
  // faces an empty one.
  if (choices.empty()) return;
  level_up_modal->open_level_up(loader, p.hero_level(), choices);
}

// Applies the choice, then asks again, so a hero who still has levels pending gets the next dialog
// straight away. The chain ends when _maybe_open_level_up finds nothing to offer.
void MainApp::_on_level_up_choice(const LevelUpChoice& choice) {
  world_view->world_sim.apply_level_up_choice(0, choice);
  world_view->refresh_ui();
  _maybe_open_level_up();
}

// Returns the rectangles to point at for a step, in global screen coordinates. An empty list means
// the step has no target at the moment, for example when it is the other side's turn.
QList<QRect> MainApp::_tutorial_targets(int step, const QString& mode) const {
  QList<QRect> out;
  auto global_rect = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  if (mode == "WORLD") {
    if (step == 0 || step == 1) {
      if (world_view->map_canvas) out = world_view->map_canvas->tutorial_targets(step);
      if (step == 1 && world_view->travel_button && !world_view->travel_button->isHidden())
        out.push_back(global_rect(world_view->travel_button));
      return out;
    }
    for (const char* name : {"BtnTown", "BtnEndDay"})
      if (QPushButton* b = world_view->get_action_button(name)) out.push_back(global_rect(b));
    return out;
  }
  if (step == 0) {
    if (!sim || !battle_view) return out;
    // While the button that ends the tactics phase is showing, it is the target and the active
    // stack is not looked at.
    if (hud->btn_tactics_done && !hud->btn_tactics_done->isHidden()) {
      out.push_back(global_rect(hud->btn_tactics_done));
      return out;
    }
    const BattleStack* act = sim->get_active_stack();
    if (!act || act->side != 0) return out;
    // The stack's own cell is the fallback, used when no move is pending and no other cell can be
    // reached.
    Cell target = act->pos;
    // A negative column marks that no move is pending. A pending move wins over the search below.
    if (battle_view->pending_move_cell.c >= 0) {
      target = battle_view->pending_move_cell;
    } else {
      // The nearest reachable cell by squared column and row distance; the first of equals wins.
      int64_t best = -1;
      for (const auto& [cell, cost] : battle_view->reachable_cells) {
        (void)cost;
        // The stack's own cell has distance 0 and would win every comparison.
        if (cell == act->pos) continue;
        const int64_t dc = cell.c - act->pos.c, dr = cell.r - act->pos.r;
        const int64_t d = dc * dc + dr * dr;
        // Strictly less keeps the first of equals. From column 4, row 4, cell (6,4) scores 4 and
        // (5,5) scores 2 and replaces it; a later (3,3) also scores 2 and changes nothing.
        if (best < 0 || d < best) {
          best = d;
          target = cell;
        }
      }
    }
    const QPointF centre = battle_view->mapToGlobal(battle_view->hex_to_screen(target));
    // The target is a square around the hex centre that follows the zoom: a radius of 40 at zoom
    // 1.5 gives a half side of 60, so a square of 120.
    const double half = battle_view->hex_radius * battle_view->cam_zoom;
    out.push_back(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half).toRect());
    return out;
  }
  if (step == 1 || step == 2) {
    // The protocol drawer and the wait button come with the battle bars.
    const char* name = step == 1 ? "BtnProtoDrawer" : "BtnWait";
    // The search covers the whole widget tree and gives null while the button does not exist,
    // which leaves the list empty.
    if (auto* b = findChild<QPushButton*>(name)) out.push_back(global_rect(b));
  }
  return out;
}

void MainApp::_open_online_draft(const QString& room_id) { arena->_open_online_draft(room_id); }

void MainApp::_open_game_settings(const QString& initial_page) {
  // An open dialog is replaced, not reused. deleteLater keeps the old one among the children until
  // the event loop runs, so it is hidden and its name cleared to stop lookups by name from finding
  // it beside the new one.
  if (settings_dialog) {
    settings_dialog->hide();
    settings_dialog->setObjectName(QString());
    settings_dialog->deleteLater();
    settings_dialog = nullptr;
  }
  QPointer<MainApp> self(this);
  settings_dialog = SettingsModal::open_modal(
      this, initial_page,
      [self] {
        if (self) self->_apply_locale_texts();
      },
      [self] {
        if (!self) return;
        if (self->btn_home_account) self->btn_home_account->refresh();
        if (self->lobby_view) self->lobby_view->refresh_account_info();
      },
      [self] {
        if (!self) return;
        // If both views count as showing, the battle wins. With neither, the callback returns and
        // leaves the settings dialog open.
        const bool battle = self->hud->battle_container && !self->hud->battle_container->isHidden();
        const bool world = self->world_view && !self->world_view->isHidden();
        if (!battle && !world) return;
        const QString mode = battle ? "BATTLE" : "WORLD";
        // The dialog must go before the tutorial starts, because the overlay is given
        // _has_any_modal_open as a check. This callback was handed to that same dialog, so
        // deleteLater is used rather than deleting it in the middle of its own call.
        if (self->settings_dialog) {
          self->settings_dialog->hide();
          self->settings_dialog->setObjectName(QString());
          self->settings_dialog->deleteLater();
          self->settings_dialog = nullptr;
        }
        // The mode is captured by value and the rectangles are worked out afresh for each step
        // asked for, so they follow the current layout.
        self->tutorial_overlay->maybe_show(
            mode, [self, mode](int step) { return self ? self->_tutorial_targets(step, mode) : QList<QRect>{}; },
            [self] { return self && self->_has_any_modal_open(); });
      });
}

}  // namespace qdr
