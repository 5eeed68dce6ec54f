// The offline arena battle on the board: the arena session's match shown in the battle mode, its replay,
// the battlefield art by faction and the pinned protocols.

#include <QEvent>
#include <QMetaObject>

#include "platform/clock.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_session.h"
#include "ui/shell/encounter_road.h"
#include "ui/battle/battle_hud.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/music.h"

namespace qdr {

namespace {

// Keeps the battle view over the whole window until the root screen lays out its modes.
class FillParent : public QObject {
 public:
  // The filter is a child of the view it resizes, so it is deleted with that view and needs no
  // other owner. The parent hands its events here from the moment of construction.
  FillParent(QWidget* parent, QWidget* child) : QObject(child), _child(child) { parent->installEventFilter(this); }

 protected:
  // It reacts to later resizes alone, so the caller must give the view its first geometry.
  // Returning false lets the parent go on to handle the same event itself.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize) _child->setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
  }

 private:
  QWidget* _child;
};

}  // namespace

// The sanctum flag wins over the faction: "OPEN_DIFFUSION" with is_sanctum set still gets the
// sanctum floor, paired with the safety cover. An empty or unknown id falls through to the desert
// floor.
std::array<QString, 2> MainApp::_battlefield_art_for_faction(const std::string& fid, bool is_sanctum) {
  const QString dir = "assets/battlefields/";
  if (is_sanctum) return {dir + "black_box_sanctum_floor.jpg", dir + "safety_cover.png"};
  if (fid == "FRONTIER_SCALE") return {dir + "frontier_floor.jpg", dir + "frontier_cover.png"};
  if (fid == "OPEN_DIFFUSION") return {dir + "open_floor.jpg", dir + "open_cover.png"};
  if (fid == "SOVEREIGN_INFRA") return {dir + "infra_floor.jpg", dir + "infra_cover.png"};
  if (fid == "SAFETY_GOVERNANCE") return {dir + "safety_floor.jpg", dir + "safety_cover.png"};
  return {dir + "desert_compute_floor.jpg", dir + "server_cooling_cover.png"};
}

void MainApp::_on_draft_confirmed(const std::string& fa, const ojson& ha, const std::string& fb, const ojson& hb,
                                  const ojson& sk) {
  // In a room the opponent comes from the other player's pick: only ours leaves.
  if (draft_view && !draft_view->online_room_id.isEmpty()) {
    // A draft without the army list submits an empty array, so the pointer is not followed when it
    // is null.
    const ojson* army = sk.is_object() ? read_arr(sk, "drafted_army_a") : nullptr;
    arena->_submit_online_draft(ha, army ? *army : ojson::array());
    return;
  }
  // The campaign marks are cleared before the start. With is_world_battle still set,
  // _retry_manual_battle would return at once and the battle menu would offer a retreat instead of
  // a replay.
  road->is_world_battle = false;
  road->pending_world_hub_id = -1;
  road->pending_neutral_node_id = -1;
  // The match must be kept first: _start_battle_from_params takes no arguments and builds from
  // what the arena session holds.
  arena->keep_match(fa, ha, fb, hb, sk);
  _start_battle_from_params();
}

void MainApp::_retry_manual_battle() {
  if (road->is_world_battle || !arena->has_match()) return;
  _start_battle_from_params();
}

// Toggles one pin and returns a copy of the list, which holds three at most in pinning order. With
// a, b, c pinned, toggling d drops the oldest and gives b, c, d; toggling b instead gives a, c.
std::vector<std::string> MainApp::toggle_favorite_protocol(const std::string& pid) {
  auto it = std::find(favorite_protocols.begin(), favorite_protocols.end(), pid);
  if (it != favorite_protocols.end()) {
    favorite_protocols.erase(it);
  } else {
    if (favorite_protocols.size() >= 3) favorite_protocols.erase(favorite_protocols.begin());
    favorite_protocols.push_back(pid);
  }
  return favorite_protocols;
}

void MainApp::_start_battle_from_params() {
  ArenaSession::MatchBattle match = arena->build_battle();
  const std::string& fa = match.faction_a;
  hud->_battle_mode_tag = arena->online_battle() ? "ARENA_ONLINE" : "ARENA_OFFLINE";
  hud->_battle_ai_tier = match.ai_tier;
  hud->_battle_draft_meta = match.draft_meta;
  hud->_battle_started_unix = Clock::current().unix_seconds();
  hud->_battle_used_auto = false;
  sim = match.battle;

  // A root without the battle column has no board yet, so one is made straight on the window, with
  // a filter that keeps it full size.
  if (!battle_view) {
    battle_view = new HexBattleView(this);
    new FillParent(this, battle_view);
  }
  if (!_built) battle_view->setGeometry(rect());
  const auto art = _battlefield_art_for_faction(fa, false);
  battle_view->set_battlefield_art(art[0], art[1]);
  ui::play_bgm(this, "bgm_battle");
  // Offline the human plays side 0. When online_action is set, the side already chosen on the view
  // is left alone.
  if (!battle_view->online_action) battle_view->player_side = 0;
  battle_view->bind_sim(sim);
  // With the interface built, the battle is shown through the mode switch; otherwise the bare view
  // is simply raised over the root.
  if (_built) {
    if (hud->battle_inspector_panel) hud->battle_inspector_panel->hide();
    _rebuild_protocol_bar();
    _show_mode(ShellMode::BATTLE);
    _refresh_battle_hud();
  } else {
    battle_view->raise();
    battle_view->show();
  }
}

void MainApp::_start_campaign_battle(std::shared_ptr<HexCombatSim> battle, const QString& art_faction,
                                     bool sanctum_art, const QString& bgm) {
  // The root takes the battle even when there is no board to show it on.
  sim = std::move(battle);
  if (!battle_view) return;
  const auto art = _battlefield_art_for_faction(art_faction.toStdString(), sanctum_art);
  battle_view->set_battlefield_art(art[0], art[1]);
  ui::play_bgm(this, bgm);
  battle_view->bind_sim(sim);
  if (hud->battle_inspector_panel) hud->battle_inspector_panel->hide();
  _rebuild_protocol_bar();
  _show_mode(ShellMode::BATTLE);
  _refresh_battle_hud();
  // This comes last, once the board is bound, shown and refreshed.
  battle_view->resume_ai_if_needed();
}


bool MainApp::_start_screenshot_battle() {
  const auto a = loader.get_faction_heroes("FRONTIER_SCALE");
  const auto b = loader.get_faction_heroes("OPEN_DIFFUSION");
  if (a.empty() || b.empty()) {
    qWarning("screenshot: no hero for %s; the battle scene is skipped", a.empty() ? "FRONTIER_SCALE" : "OPEN_DIFFUSION");
    return false;
  }
  _on_draft_confirmed("FRONTIER_SCALE", a.front(), "OPEN_DIFFUSION", b.front(), ojson::object());
  // The pointer rests on the nearest enemy, as a player sizing up the first move would.
  if (const BattleStack* act = sim->get_active_stack()) {
    // Keeps the closest living enemy. The strict comparison lets the first of equals stand:
    // distances 5, 3, 3 pick the second stack. It relies on idx being the stack's position in
    // sim->stacks.
    int best = -1;
    for (const BattleStack& s : sim->stacks)
      if (s.alive && s.side != act->side &&
          (best < 0 || HexGrid::hex_distance(act->pos, s.pos) <
                           HexGrid::hex_distance(act->pos, sim->stacks[static_cast<size_t>(best)].pos)))
        best = s.idx;
    if (best >= 0) battle_view->hovered_cell = sim->stacks[static_cast<size_t>(best)].pos;
  }
  return true;
}

}  // namespace qdr
