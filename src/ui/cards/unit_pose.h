#pragma once
// The deformation meshes the unit stage draws for the idle rigs of unit art (art/unit_rigs.h
// holds the rigs themselves, shared with the asset generator). Stateless.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/unit_rigs.h"
#include "ui/kit/mesh.h"

namespace qdr {

class UnitPose {
 public:
  static constexpr const std::array<RigEntry, 42>& RIGS = kUnitRigs;
  static constexpr const std::array<RigHue, 6>& HUES = kUnitHues;

  // The rig of a unit id (its id without the last underscore part), or none.
  static const RigEntry* profile(std::string_view unit_id);
  // Light colour (hex, no '#') by the id's first underscore part; empty when unknown.
  static std::string_view hue(std::string_view unit_id);
  // The light anchor of a version, in 0..1 of the art.
  static PosePoint anchor(const RigEntry& rig, bool upgraded);

  // Deformation of texture point p for swing s in -1..1.
  static PosePoint offset(RigKind kind, PosePoint p, double swing);
  // The mesh (over the unit square) for the current swing, or nullptr when the art is drawn undeformed. Cached by step
  // (the versions of one presentation share their rig kind); `cache` is emptied per presentation.
  static const Mesh* mesh(std::string_view unit_id, RigKind kind, double swing, std::map<int, Mesh>& cache);

  static double smoothstep(double e0, double e1, double v);
};

}  // namespace qdr
