// The offline arena battle start of the root screen: the kept match, its replay, the battlefield art
// by faction and the pinned protocols.

#include <QEvent>
#include <QMetaObject>

#include "platform/backend/quendrel_api_service.h"
#include "platform/clock.h"
#include "platform/service_nodes.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/music.h"

namespace qdr {

namespace {

// Keeps the battle view over the whole window until the root screen lays out its modes.
class FillParent : public QObject {
 public:
  FillParent(QWidget* parent, QWidget* child) : QObject(child), _child(child) { parent->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize) _child->setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
  }

 private:
  QWidget* _child;
};

}  // namespace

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
  is_world_battle = false;
  pending_world_hub_id = -1;
  pending_neutral_node_id = -1;
  const int64_t seed = Clock::current().unix_seconds() & 0x7FFFFFFF;
  last_match_params = ojson{{"fa", fa}, {"ha", ha}, {"fb", fb}, {"hb", hb},
                            {"sk", sk.is_object() ? sk : ojson::object()}, {"seed", seed}};
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME))
    api->report_event("arena_start", ojson{{"fa", fa}, {"fb", fb}, {"hero", read_str(ha, "id")}});
  _start_battle_from_params();
}

void MainApp::_retry_manual_battle() {
  if (is_world_battle || !last_match_params.is_object() || last_match_params.empty()) return;
  _start_battle_from_params();
}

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
  const ojson& m = last_match_params;
  const std::string fa = read_str(m, "fa"), fb = read_str(m, "fb");
  // Deep copies: the kept heroes never change, so a replay starts from the same records.
  ojson ha = m.contains("ha") && m["ha"].is_object() ? m["ha"] : ojson::object();
  ojson hb = m.contains("hb") && m["hb"].is_object() ? m["hb"] : ojson::object();
  const ojson sk = m.contains("sk") && m["sk"].is_object() ? m["sk"] : ojson::object();
  const int64_t seed = read_int(m, "seed", 1);
  const std::string skill = read_str(sk, "skill_id");
  if (!skill.empty()) {
    if (!ha.contains("skills") || !ha["skills"].is_object()) ha["skills"] = ojson::object();
    ha["skills"][skill] = read_int(sk, "next_level", 1);
  }
  // Each side fights with its faction's starting army until the arena draft builds the armies.
  WorldTurnSim armies;
  armies.data = &loader;
  const ojson army_a = armies._default_starter_army(fa);
  const ojson army_b = armies._default_starter_army(fb);

  auto battle = std::make_shared<HexCombatSim>();
  _battle_mode_tag = "ARENA_OFFLINE";
  _battle_ai_tier = read_str(sk, "ai_tier", "STANDARD");
  _battle_draft_meta = ojson{{"skill", skill}, {"relic", read_str(sk, "draft_relic")}, {"packs", read_str(sk, "draft_packs")}};
  _battle_started_unix = Clock::current().unix_seconds();
  _battle_used_auto = false;
  battle->set_match_options(8, _battle_ai_tier);
  battle->setup_battle(loader, seed, ha, army_a, hb, army_b, HexCombatSim::generate_field_obstacles(seed), false,
                       false, true);
  sim = battle;

  if (!battle_view) {
    battle_view = new HexBattleView(this);
    new FillParent(this, battle_view);
  }
  if (!_built) battle_view->setGeometry(rect());
  const auto art = _battlefield_art_for_faction(fa, false);
  battle_view->set_battlefield_art(art[0], art[1]);
  ui::play_bgm(this, "bgm_battle");
  if (!battle_view->online_action) battle_view->player_side = 0;
  battle_view->bind_sim(sim);
  if (_built) {
    if (battle_inspector_panel) battle_inspector_panel->hide();
    _rebuild_protocol_bar();
    _show_mode(ShellMode::BATTLE);
    _refresh_battle_hud();
  } else {
    battle_view->raise();
    battle_view->show();
  }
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
