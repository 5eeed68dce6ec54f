/*
 * Turns the simulation's last combat events into timed cues, and finds where a moving stack stands
 * while its cue plays. Events are copied in order, then walked once with a window start `w`: a
 * MOVE opens a window at itself, while an attack, ULT, cast, drone strike or tower shot opens one
 * just after itself. The cues between `w` and an attack are taken as that attack's blows, so event
 * order alone ties a blow to its strike. The path stored for a MOVE is what the ground position is
 * later read from.
 */
#include "ui/battle/battle_motion.h"

#include <cmath>

#include "sim/battle/hex_combat_sim.h"
#include "ui/kit/paint_math.h"

namespace qdr {

namespace {

const BattleStack* stack_at(const HexCombatSim& sim, int idx) {
  return sim.has_stack(idx) ? &sim.stacks[static_cast<size_t>(idx)] : nullptr;
}

// Gives an attack window its timing: cues [w, a) precede the attack cue a.
void time_attack(std::vector<CombatCue>& cues, size_t w, size_t a) {
  CombatCue& atk = cues[a];
  double d = 0.0;
  if (w < a && cues[w].type == "MOVE" && cues[w].idx == atk.idx) {
    cues[w].duration = BattleMotion::APPROACH;
    d = BattleMotion::APPROACH;
  }
  atk.duration = BattleMotion::STRIKE_TIME;
  atk.delay = d;
  const double melee_contact = BattleMotion::STRIKE_TIME * BattleMotion::CONTACT;
  // A melee strike after an approach connects at 0.14 + 0.26 * 0.4 = 0.244 s; a ranged one with no
  // approach at 0.26 * 0.58 = 0.151 s.
  double c = d + BattleMotion::STRIKE_TIME * (atk.ranged ? BattleMotion::FLIGHT : BattleMotion::CONTACT);
  Cell origin = atk.from;
  for (size_t i = w; i < a; ++i) {
    CombatCue& q = cues[i];
    if (q.type == "COUNTER") {
      q.duration = BattleMotion::STRIKE_TIME;
      // The counter starts 0.04 s after the last contact and connects 0.104 s later, so blows
      // listed after it move from 0.244 to 0.388 s and come from the counter's cell.
      q.delay = c + 0.04;
      c += 0.04 + melee_contact;
      origin = q.from;
    } else if (q.type == "HIT" || q.type == "DEFEAT" || q.type == "SHIELD_BREAK" || q.type == "PUSH") {
      q.delay = c;
      q.source_cell = origin;
      if (q.type == "HIT" && q.to == atk.to) q.luck = atk.luck;
    }
  }
}

}  // namespace

double BattleMotion::smoothstep(double a, double b, double x) { return paint::smoothstep(a, b, x); }

std::vector<CombatCue> BattleMotion::prepare(const HexCombatSim& sim, double apex_delay) {
  std::vector<CombatCue> cues;
  cues.reserve(sim.last_combat_events.size());
  for (const CombatEvent& e : sim.last_combat_events) {
    CombatCue q(e);
    // Only an attack's own hits carry its luck.
    if (q.type == "HIT") q.luck = false;
    cues.push_back(std::move(q));
  }
  const OccupiedMap occ = sim.get_occupied_map();
  const CellSet obstacles = sim.obstacle_cells();
  size_t w = 0;
  for (size_t i = 0; i < cues.size(); ++i) {
    CombatCue& q = cues[i];
    if (q.type == "MOVE") {
      w = i;
      const BattleStack* s = stack_at(sim, q.idx);
      const bool leap = s && (s->flying || s->has_tag(Tag::LEAP_OBSTACLES_2HEX));
      const bool unblockable = s && s->has_tag(Tag::UNBLOCKABLE_MOVE);
      q.leap = leap;
      q.path = leap ? std::vector<Cell>{q.from, q.to}
                    : HexGrid::trace_path(q.from, q.to, false, unblockable, occ.set, obstacles);
    } else if (q.type == "ATTACK") {
      time_attack(cues, w, i);
      w = i + 1;
    } else if (q.type == "ULT") {
      if (q.tier == 7) {
        // Clamped to `i`, since `i - n` is unsigned and would wrap: a count of 5 at i = 3 delays
        // cues 0 to 2.
        const size_t n = static_cast<size_t>(std::clamp<int64_t>(q.preceding_count, 0, static_cast<int64_t>(i)));
        for (size_t k = i - n; k < i; ++k) cues[k].delay = apex_delay;
      }
      w = i + 1;
    } else if (q.type == "CAST" || q.type == "DRONE_STRIKE" || q.type == "TOWER_SHOT") {
      w = i + 1;
    }
  }
  return cues;
}

QPointF BattleMotion::ground_point(const CombatCue& cue, double age,
                                   const std::function<QPointF(Cell)>& cell_to_point) {
  age = std::clamp(age, 0.0, 1.0);
  if (cue.path.size() < 2) {
    const QPointF a = cell_to_point(cue.from);
    const QPointF b = cell_to_point(cue.to);
    // Ease-out for a cue without a path: half the time covers 0.75 of the way.
    const double t = 1.0 - (1.0 - age) * (1.0 - age);
    return a + (b - a) * t;
  }
  const int n = static_cast<int>(cue.path.size());
  const double s = smoothstep(0.0, 1.0, age) * (n - 1);
  // At age 1 `s` equals n - 1, so `k` is held at n - 2 to keep `k + 1` inside the path. With 4
  // cells and age 0.5, s = 1.5: halfway between cells 1 and 2.
  const int k = std::min(static_cast<int>(std::floor(s)), n - 2);
  const QPointF a = cell_to_point(cue.path[static_cast<size_t>(k)]);
  const QPointF b = cell_to_point(cue.path[static_cast<size_t>(k + 1)]);
  return a + (b - a) * (s - k);
}

}  // namespace qdr
