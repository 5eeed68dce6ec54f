#pragma once
// Battle motion: the timing of one batch of combat events (so blows land when the strike reaches its
// target), the ground path of moving stacks and the body pose record; the joint meshes live with the
// unit cards (ui/cards/joint_mesh.h) and are forwarded here under their battle names.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointF>
#include <QString>

#include "sim/battle/battle_records.h"
#include "sim/hex_grid.h"
#include "ui/cards/joint_mesh.h"
#include "ui/kit/mesh.h"

namespace qdr {

class HexCombatSim;

// Health of a stack as the board shows it: count, top hit points, shield hit points.
struct StackHealth {
  int64_t count = 0;
  int64_t top_hp = 0;
  int64_t shield_hp = 0;
  bool operator==(const StackHealth&) const = default;
};

// One combat event with its timing and the effects chosen for it. Keys that do not apply stay unset.
struct CombatCue : CombatEvent {
  double delay = 0.0;
  std::optional<double> duration;
  double life = 0.0;
  std::vector<Cell> path;             // MOVE: cells walked, start to end
  bool leap = false;                  // MOVE: flyer or leaper
  std::optional<Cell> source_cell;    // blows inside an attack: where the blow came from
  bool merged = false;                // second contact on one cell at one moment
  std::string material;               // first contact: "shield", "metal" or "shell"
  double weight = 0.0;                // first contact
  std::optional<std::string> release; // tier-7 ULT: apex release name or ""
  std::string school;                 // CAST, PROTOCOL_TARGET
  std::string sound;                  // "sfx_battle_..." or empty
  double pitch = 1.0;
  int priority = 0;
  std::optional<StackHealth> prior_health;  // delayed HIT: the struck stack before the batch

  CombatCue() = default;
  explicit CombatCue(const CombatEvent& e) : CombatEvent(e) {}

  double dur() const { return duration.value_or(0.34); }
  // 0 .. 1 while playing; negative while waiting.
  double age() const { return 1.0 - life / std::max(0.01, dur()); }
  bool waiting() const { return life > dur(); }
};

// The body pose of one unit in one frame; also the home of the motion statics.
class BattleMotion {
 public:
  static constexpr double STRIKE_TIME = 0.26;
  static constexpr double CONTACT = 0.4;   // fraction of a melee strike at which it connects
  static constexpr double FLIGHT = 0.58;   // fraction of a ranged strike at which the shot arrives
  static constexpr double APPROACH = 0.14;
  static constexpr int MESH_GRID = JointMesh::GRID;

  QPointF offset{0.0, 0.0};
  double tilt = 0.0;
  double rise = 0.0;
  double swing = 0.0;  // -1 .. 1

  // Copies `sim.last_combat_events` into cues with delays and durations.
  static std::vector<CombatCue> prepare(const HexCombatSim& sim, double apex_delay);
  // Where a MOVE or PUSH cue's stack stands at `age` (0..1).
  static QPointF ground_point(const CombatCue& cue, double age, const std::function<QPointF(Cell)>& cell_to_point);
  static QPointF joint_offset(const std::string& unit_id, QPointF uv, double swing) {
    return JointMesh::offset(unit_id, uv, swing);
  }
  static MeshPtr joint_mesh(const std::string& unit_id, double swing, JointMeshCache& cache) {
    return JointMesh::mesh(unit_id, swing, cache);
  }
  static int joint_step(double swing) { return JointMesh::step(swing); }
  static std::string joint_rig(const std::string& unit_id) { return JointMesh::rig(unit_id); }
  static MeshPtr build_joint_mesh(const std::string& unit_id, int step) { return JointMesh::build(unit_id, step); }
  static bool has_rig(const std::string& unit_id) { return JointMesh::has_rig(unit_id); }

  static double smoothstep(double a, double b, double x);
};

}  // namespace qdr
