// The campaign's side of a finished battle: the outcome written into the campaign, the checkpoint saved,
// and what the result overlay reports (rewards, body lines, where its primary button leads).

#include "sim/army_stack.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/cyber_theme.h"
#include "ui/shell/main_app.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_key;

namespace {

ojson stacks_json(const std::vector<ArmyStack>& army) {
  ojson out = ojson::array();
  for (const ArmyStack& s : army) out.push_back(s.to_json());
  return out;
}

ojson fallen_json(const std::vector<DeadUnitRecord>& log) {
  ojson out = ojson::array();
  for (const auto& d : log) out.push_back(dead_unit_to_json(d));
  return out;
}

// Survivors of a defending side by battle slot (living stacks, clones left out).
SlotSurvivors slot_survivors(const HexCombatSim& b, int side) {
  SlotSurvivors out;
  for (const BattleStack& s : b.stacks)
    if (s.side == side && s.alive && !s.is_clone && s.count > 0) out[s.slot] += s.count;
  return out;
}

}  // namespace

void MainApp::_campaign_battle_end(int winner_side, bool surrender, int surrender_to) {
  _on_battle_finished(winner_side, surrender, surrender_to);
}

void MainApp::_settle_ai_assault(bool won) {
  WorldTurnSim& w = world_view->world_sim;
  const int ps = battle_view ? std::clamp(battle_view->player_side, 0, 1) : 0;
  if (_assault_defense_info) {
    const int64_t hub = read_int(pending_assault, "hub_id", -1);
    w.resolve_castle_defense(hub, *_assault_defense_info, slot_survivors(*sim, ps), !won);
  }
  w.resolve_ai_assault(won, stacks_json(sim->get_surviving_army(1 - ps)));
  pending_assault = ojson::object();
  pending_enemy_hero_pid = -1;
}

ojson MainApp::_settle_campaign_battle(int winner_side, bool won, bool surrender, int surrender_to, QStringList& body,
                                       QString& primary_text) {
  (void)winner_side;
  WorldTurnSim& w = world_view->world_sim;
  const int ps = battle_view ? std::clamp(battle_view->player_side, 0, 1) : 0;
  // What the player held before the battle, for the reward chips.
  const PlayerView before = w.player_view(0);
  const int64_t cap0 = before.cap(), pwr0 = before.pwr(), stl0 = before.stl();
  const int64_t sil0 = before.rare("SIL"), dat0 = before.rare("DAT"), rar0 = before.rare("RAR");
  const ojson surv = stacks_json(sim->get_surviving_army(ps));
  const ojson fallen = fallen_json(sim->dead_units_log[static_cast<size_t>(1 - ps)]);
  const bool assault = !pending_assault.empty();
  const bool town_defence = assault && _assault_defense_info.has_value();
  const bool hero_defended = town_defence && _assault_defense_info->hero_present;
  // A rival's assault settles first: it decides who keeps the town.
  if (assault) _settle_ai_assault(won);
  // A siege: the town's defenders come back by slot.
  if (_castle_defense_info) {
    w.resolve_castle_defense(pending_world_hub_id, *_castle_defense_info, slot_survivors(*sim, 1), won);
    _castle_defense_info.reset();
    pending_castle_defense = ojson::object();
  }
  // A town held without the hero pays nothing; a hero who fought for it gains experience.
  BattleSummary summary;
  if (!town_defence) {
    summary = w.apply_battle_result(0, pending_world_hub_id, pending_neutral_node_id, won, surv, fallen,
                                    sim->post_battle_bounty_cap[static_cast<size_t>(ps)], sim->retreated_side == ps,
                                    surrender, surrender_to);
  } else if (won && hero_defended) {
    const int64_t xp = w.battle_victory_xp(0, fallen);
    w.grant_hero_xp(0, xp);
    summary.xp_gained = xp;
  }
  pending_assault_defense = ojson::object();
  _assault_defense_info.reset();
  // The assault held the day; with it settled the day may close.
  if (assault) w.complete_pending_day_settlement();
  // A rival hero fought in the field or over the sanctum.
  const int nplayers = static_cast<int>(w.players.size());
  if (pending_enemy_hero_pid > 0 && pending_enemy_hero_pid < nplayers) {
    const int rival = pending_enemy_hero_pid;
    const int64_t withdrawn = summary.withdrawal_fee ? 0 : -1;
    const ojson rival_surv = stacks_json(sim->get_surviving_army(1));
    if (rival == pending_sanctum_attacker_pid) {
      w.resolve_sanctum_duel(rival, 0, !won, rival_surv, surv, withdrawn);
      w.complete_pending_day_settlement();
    } else if (rival == w.sanctum_owner_id) {
      w.resolve_sanctum_duel(0, rival, won, surv, rival_surv, withdrawn);
    } else if (won) {
      w.mark_rival_hero_fallen(rival);
    }
  }
  pending_enemy_hero_pid = -1;
  pending_sanctum_attacker_pid = -1;
  // A cleared guarded object pays out; its chest opens after the overlay.
  if (won && !pending_map_obj_key.isEmpty()) {
    const ObjectVictoryResult r = w.resolve_map_object_victory(0, pending_map_obj_key.toStdString());
    if (r.obelisk_found) summary.obelisk_found = true;
    if (!r.relics_dropped.empty()) {
      summary.relics_dropped = r.relics_dropped;
      CyberTheme::play_sfx(this, "relic_drop");
    }
    if (r.pickup_shrine_stat && !r.pickup_shrine_stat->empty())
      body << "+1 " + QString::fromStdString(*r.pickup_shrine_stat).toUpper();
    if (r.pending_chest_key && !r.pending_chest_key->empty())
      _pending_post_battle_chest_key = QString::fromStdString(*r.pending_chest_key);
  }
  if (summary.withdrawal_fee) body << tr_key("UI_WORLD_RETREAT_RETURN");
  // The change in resources, for the overlay's chips.
  const PlayerView after = w.player_view(0);
  ojson resources = ojson::object();
  resources["CAP"] = after.cap() - cap0;
  if (after.pwr() - pwr0 > 0) resources["PWR"] = after.pwr() - pwr0;
  if (after.stl() - stl0 > 0) resources["STL"] = after.stl() - stl0;
  resources["SIL"] = after.rare("SIL") - sil0;
  resources["DAT"] = after.rare("DAT") - dat0;
  resources["RAR"] = after.rare("RAR") - rar0;
  pending_map_obj_key.clear();
  pending_world_hub_id = -1;
  pending_neutral_node_id = -1;
  // Saved before the overlay shows, so quitting from it keeps the result.
  world_view->refresh_ui();
  world_view->save_checkpoint();
  if (summary.obelisk_found) body << tr_key("UI_OBELISK_FOUND");
  // The primary button leads to the next held battle when one waits.
  primary_text = QString::fromUtf8("\xE2\x96\xB8 ") +
                 tr_key(w.has_pending_ai_battle() ? "UI_BATTLE_NEXT_DEFENSE" : "UI_RETURN_WORLD");
  ojson out = summary.to_json();
  out["resources"] = resources;
  return out;
}

}  // namespace qdr
