#pragma once
// The joint deformation meshes of the few rigs that bend their wings or legs: the battle board and the
// unit card's stage draw the same bend.

#include <map>
#include <string>

#include <QPointF>
#include <QString>

#include "ui/kit/mesh.h"

namespace qdr {

// Joint meshes (over the unit square) keyed by the rig's six-letter prefix and the swing step
// ("FR_T7_3", "EM_T4_-2").
using JointMeshCache = std::map<QString, MeshPtr>;

class JointMesh {
 public:
  static constexpr int GRID = 10;  // 11 x 11 points

  // Displacement of texture point `uv` (unit square, y down) of the unit's art at `swing`.
  static QPointF offset(const std::string& unit_id, QPointF uv, double swing);
  // The deformation mesh for `swing`, or nullptr when the unit's art is drawn flat.
  static MeshPtr mesh(const std::string& unit_id, double swing, JointMeshCache& cache);
  // The swing step a mesh is made for (-6 .. 6; 0 draws flat) and the rig it belongs to.
  static int step(double swing);
  static std::string rig(const std::string& unit_id) { return unit_id.substr(0, 6); }
  // Builds the mesh of one step (not 0) for a unit that has a rig.
  static MeshPtr build(const std::string& unit_id, int step);
  // True for the unit ids that have a joint rig.
  static bool has_rig(const std::string& unit_id);
};

}  // namespace qdr
