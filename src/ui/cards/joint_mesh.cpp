/*
 * Bends flat unit art by moving the points of a grid. mesh rounds the swing to a step, looks in
 * the caller's cache under rig and step, and calls build on a miss; build asks offset for each
 * point's displacement.
 */
#include "ui/cards/joint_mesh.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/kit/paint_math.h"

namespace qdr {

namespace {
using paint::lerp;
using paint::smoothstep;
QPointF rotated(QPointF p, double angle) { return paint::turned(p, angle); }
}  // namespace

QPointF JointMesh::offset(const std::string& unit_id, QPointF uv, double swing) {
  const double u = uv.x(), v = uv.y();
  if (unit_id.rfind("EM_T4_", 0) == 0) {
    const double front = smoothstep(0.36, 0.54, u);
    const QPointF joint(lerp(0.24, 0.62, front), 0.42);
    const QPointF leg = uv - joint;
    // The two leg groups turn opposite ways: front 0 gives a factor of -1 and front 1 gives +1.
    const double angle = (2.0 * front - 1.0) * swing * 0.25;
    const double weight = smoothstep(0.45, 0.67, v);
    return (rotated(leg, angle) - leg + QPointF(0.0, -0.15 * std::max(0.0, angle))) * weight;
  }
  const double side = u < 0.52 ? -1.0 : 1.0;
  const QPointF root(side < 0 ? 0.46 : 0.62, 0.52);
  const QPointF wing = uv - root;
  // The weight is zero at the wing's root and full 0.14 outwards, so the body stays still and no
  // tear appears at the joint.
  const double weight = smoothstep(0.0, 0.14, wing.x() * side);
  const double amplitude = unit_id.rfind("OP_", 0) == 0 ? 0.2 : 0.115;
  const double follow = 1.0 - 1.45 * smoothstep(0.49, 0.72, v);
  return (rotated(wing, side * amplitude * swing * follow) - wing) * weight;
}

bool JointMesh::has_rig(const std::string& unit_id) {
  const std::string head = unit_id.substr(0, 6);
  return head == "FR_T7_" || head == "OP_T7_" || head == "EM_T4_";
}

int JointMesh::step(double swing) {
  if (!std::isfinite(swing)) return 0;
  // A swing of 0.5 gives step 3. Small swings round to 0, which mesh answers with nullptr.
  return static_cast<int>(std::lround(std::clamp(swing, -1.0, 1.0) * 6.0));
}

MeshPtr JointMesh::mesh(const std::string& unit_id, double swing, JointMeshCache& cache) {
  const int s = step(swing);
  if (s == 0 || !has_rig(unit_id)) return nullptr;
  const QString key = QString::fromStdString(rig(unit_id)) + QString::number(s);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  MeshPtr m = build(unit_id, s);
  cache[key] = m;
  return m;
}

MeshPtr JointMesh::build(const std::string& unit_id, int step) {
  return std::make_shared<Mesh>(
      Mesh::grid(GRID, GRID, [&](QPointF uv) { return uv + offset(unit_id, uv, step / 6.0); }));
}

}  // namespace qdr
