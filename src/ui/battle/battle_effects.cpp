/*
 * Decorates a batch of combat cues in place with sounds, hit materials, weights and pitches, read
 * from the state of the battle. A first pass collects the contacts where a shield breaks, so the
 * main pass knows of a break wherever its cue stands in the list. The main pass names a sound per
 * cue and lets cues of the same moment and layer compete by priority. Ultimate and cast cues get a
 * release or a school instead and stay out of that contest.
 */
#include "ui/battle/battle_effects.h"

#include <cmath>
#include <set>
#include <tuple>

#include "sim/battle/hex_combat_sim.h"

namespace qdr {

std::string BattleEffects::apex_release(const std::string& faction) {
  if (faction == "FRONTIER_SCALE") return "frontier";
  if (faction == "OPEN_DIFFUSION") return "swarm";
  if (faction == "SOVEREIGN_INFRA") return "infra";
  if (faction == "EMBODIED_WORLD") return "embodied";
  if (faction == "SAFETY_GOVERNANCE") return "order";
  return "";
}

namespace {

using ContactKey = std::tuple<int, int, int64_t>;

// Rounding to whole milliseconds gives delays with tiny floating-point differences the same key:
// 0.3 and 0.1 + 0.2 both become 300.
int64_t moment_of(const CombatCue& q) { return std::llround(q.delay * 1000.0); }
ContactKey contact_key(const CombatCue& q) { return {q.to.c, q.to.r, moment_of(q)}; }

enum Layer { L_NONE, L_MOVE, L_LAUNCH, L_CONTACT, L_DEFEAT };

}  // namespace

void BattleEffects::annotate(std::vector<CombatCue>& cues, const HexCombatSim& sim,
                             const std::map<int, StackHealth>& health) {
  std::set<ContactKey> broken;
  for (const CombatCue& q : cues)
    if (q.type == "SHIELD_BREAK") broken.insert(contact_key(q));

  std::set<ContactKey> seen;
  // (moment, layer) -> index of the cue holding the sound.
  std::map<std::pair<int64_t, int>, size_t> winners;

  for (size_t i = 0; i < cues.size(); ++i) {
    CombatCue& q = cues[i];
    const BattleStack* s = sim._valid_stack(q.idx) ? &sim.stacks[static_cast<size_t>(q.idx)] : nullptr;
    const bool heavy = s && s->mechanical;
    const int64_t tier = s ? s->tier : 4;
    const int64_t moment = moment_of(q);
    std::string name;
    int layer = L_NONE;
    int priority = static_cast<int>(tier);

    if (q.type == "MOVE") {
      name = (s && s->flying) ? "lift" : heavy ? "servo" : "stride";
      layer = L_MOVE;
    } else if (q.type == "ATTACK" || q.type == "COUNTER") {
      name = q.ranged ? "pulse" : "rush";
      layer = L_LAUNCH;
    } else if (q.type == "HIT" || q.type == "OBS_HIT") {
      const ContactKey key = contact_key(q);
      // A later hit on the same cell in the same millisecond is marked merged and gets no sound,
      // material or weight.
      if (!seen.insert(key).second) {
        q.merged = true;
        continue;
      }
      const bool is_broken = broken.count(key) > 0;
      bool shielded = is_broken;
      if (!shielded && q.type == "HIT")
        if (auto it = health.find(q.idx); it != health.end()) shielded = it->second.shield_hp > 0;
      q.material = shielded ? "shield" : (heavy || q.type == "OBS_HIT") ? "metal" : "shell";
      // Tier 4 weighs 1.00 and tier 7 weighs 1.12.
      q.weight = 0.84 + 0.04 * static_cast<double>(tier);
      layer = L_CONTACT;
      if (is_broken) {
        name = "fracture";
        // The bonus outweighs small tier gaps: a break at tier 1 scores 31, a critical at tier 7
        // scores 27.
        priority += 30;
      } else if (q.luck) {
        name = "critical";
        priority += 20;
      } else if (shielded) {
        name = "shield";
        priority += 10;
      } else {
        ++_variant;
        name = q.material + "_" + std::to_string(1 + _variant % 2);
      }
    } else if (q.type == "DEFEAT") {
      name = "collapse";
      layer = L_DEFEAT;
    } else if (q.type == "ULT") {
      if (q.tier == 7) q.release = apex_release(q.faction);
      continue;
    } else if (q.type == "CAST" || q.type == "PROTOCOL_TARGET") {
      q.school = "STRIKE";
      if (sim.data)
        if (const ojson* p = sim.data->protocols.find(q.pid)) {
          std::string school = read_str(*p, "school", "STRIKE");
          if (!school.empty()) q.school = school;
        }
      continue;
    }
    if (name.empty()) continue;

    const auto group = std::make_pair(moment, layer);
    auto it = winners.find(group);
    if (it != winners.end()) {
      CombatCue& old = cues[it->second];
      // On a tie the earlier cue keeps the sound; a stronger one silences it and takes the slot.
      if (old.priority >= priority) continue;
      old.sound.clear();
    }
    winners[group] = i;
    q.priority = priority;
    q.sound = "sfx_battle_" + name;
    // Higher tiers sound deeper: tier 1 gives 1.102, tier 7 gives 0.898.
    q.pitch = 1.0 - 0.034 * static_cast<double>(tier - 4);
  }
}

}  // namespace qdr
