/*
 * Turns a swing value into small displacements of points on a unit picture, and into meshes that
 * bend the whole picture the same way. mesh() rounds the swing to a step and keeps one mesh per
 * step in the caller's map, so a repeating idle motion soon stops building new ones. offset()
 * gives the shift of a single point, which lets a caller move something along with the art.
 */
#include "ui/cards/unit_pose.h"

#include <algorithm>
#include <cmath>

#include "ui/cards/joint_mesh.h"
#include "ui/kit/paint_math.h"

namespace qdr {

double UnitPose::smoothstep(double e0, double e1, double v) { return paint::smoothstep(e0, e1, v); }

const RigEntry* UnitPose::profile(std::string_view unit_id) { return find_unit_rig(unit_id); }

std::string_view UnitPose::hue(std::string_view unit_id) { return find_unit_hue(unit_id); }

PosePoint UnitPose::anchor(const RigEntry& rig, bool upgraded) {
  // The second anchor counts only for rigs that say they have one. Anchors are stored in
  // hundredths, so an x of 52 becomes 0.52 of the picture width.
  const RigAnchor& a = (upgraded && rig.two_anchors) ? rig.upgraded : rig.base;
  return {a.x * 0.01, a.y * 0.01};
}

PosePoint UnitPose::offset(RigKind kind, PosePoint p, double s) {
  const double x = p.x, y = p.y;
  switch (kind) {
    case RigKind::FAN: {
      // Rotates the two halves in opposite directions about (0.52, 0.48), by up to 0.17 radians.
      // The weight is zero near the vertical axis and below y 0.62, so the middle and the bottom
      // stay still.
      const double qx = x - 0.52, qy = y - 0.48;
      const double w = smoothstep(0.07, 0.29, std::abs(qx)) * (1.0 - smoothstep(0.35, 0.62, y));
      const double a = (qx > 0 ? 1.0 : (qx < 0 ? -1.0 : 0.0)) * 0.17 * s;
      const double rx = qx * std::cos(a) - qy * std::sin(a);
      const double ry = qx * std::sin(a) + qy * std::cos(a);
      return {(rx - qx) * w, (ry - qy) * w};
    }
    case RigKind::BEETLE: {
      const double side = 2.0 * smoothstep(0.32, 0.62, x) - 1.0;
      const double w = s * smoothstep(0.48, 0.81, y);
      return {0.019 * side * w, -0.012 * w};
    }
    case RigKind::FIN: return {0.0, 0.046 * s * smoothstep(0.1, 0.44, std::abs(x - 0.52))};
    case RigKind::COIL: {
      const double w = s * (1.0 - smoothstep(0.25, 0.72, y));
      return {0.032 * w, 0.013 * w};
    }
    case RigKind::ROBE: return {0.038 * s * smoothstep(0.48, 0.93, y), 0.0};
    case RigKind::SUSPENSION: return {0.0, 0.012 * s * (1.0 - smoothstep(0.38, 0.66, y))};
    case RigKind::ARMOR: {
      const double w = s * (1.0 - smoothstep(0.34, 0.71, y));
      return {0.004 * w, -0.013 * w};
    }
    case RigKind::WINGS:
    case RigKind::LEGS:
    case RigKind::DRONE: return {0.0, 0.0};
  }
  return {0.0, 0.0};
}

const Mesh* UnitPose::mesh(std::string_view unit_id, RigKind kind, double swing, std::map<int, Mesh>& cache) {
  if (kind == RigKind::WINGS || kind == RigKind::LEGS) {
    // A full leg swing gives 6 * 0.22 = 1.32, which rounds to step 1, so legs use steps -1 to 1
    // while wings use -6 to 6.
    const double s = kind == RigKind::LEGS ? 0.22 * swing : swing;
    // Joint meshes share the cache under keys of their own, away from the 16 stage steps.
    const int step = static_cast<int>(std::lround(6.0 * std::clamp(s, -1.0, 1.0)));
    if (step == 0) return nullptr;
    const int key = 1000 + step;
    if (auto it = cache.find(key); it != cache.end()) return &it->second;
    JointMeshCache scratch;
    const MeshPtr joint = JointMesh::mesh(std::string(unit_id), s, scratch);
    if (!joint) return nullptr;
    return &cache.emplace(key, *joint).first->second;
  }
  if (kind == RigKind::DRONE) return nullptr;
  const int step = static_cast<int>(std::lround(8.0 * std::clamp(swing, -1.0, 1.0)));
  if (step == 0) return nullptr;
  if (auto it = cache.find(step); it != cache.end()) return &it->second;
  Mesh m = Mesh::grid(10, 10, [&](QPointF uv) {
    const PosePoint d = offset(kind, {uv.x(), uv.y()}, step / 8.0);
    return QPointF(uv.x() + d.x, uv.y() + d.y);
  });
  return &cache.emplace(step, std::move(m)).first->second;
}

}  // namespace qdr
