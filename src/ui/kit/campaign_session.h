#pragma once
// The campaign's one owner: the `WorldTurnSim` every campaign screen reads and acts on. The root screen
// keeps one session for the whole run; new campaigns and loads refill it in place, so the views hold a
// reference to it rather than a copy.

#include "sim/campaign/day_flow.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

class CampaignSession {
 public:
  CampaignSession() = default;
  CampaignSession(const CampaignSession&) = delete;
  CampaignSession& operator=(const CampaignSession&) = delete;

  WorldTurnSim& world() { return _world; }
  const WorldTurnSim& world() const { return _world; }

  // On while a campaign screen is in the tree: a rival's assault waits for the player's battle.
  void set_interactive_defense(bool on) { _world.set_interactive_defense(on); }

  // The battle the human fights next (a rival's assault first), from the day flow.
  day_flow::HumanBattle pending_human_battle() const { return day_flow::pending_human_battle(_world); }
  // The waiting sanctum challenge's rival, handed over once (the caller fights it).
  int64_t take_sanctum_challenge() { return day_flow::take_sanctum_challenge(_world); }
  // The rival of that battle; -1 when none waits.
  int64_t pending_battle_rival() const { return day_flow::pending_battle_rival(_world); }

 private:
  WorldTurnSim _world;
};

}  // namespace qdr
