#pragma once
// Idle rigs of unit art as plain data: which way each unit's picture bends and where its light
// sits. The asset generator paints joints and lights where the rigs expect them; the unit stage
// (ui/cards/unit_pose.h) animates the same rigs. Header only, no Qt: any tool may read it.

#include <array>
#include <cstddef>
#include <string_view>

namespace qdr {

enum class RigKind : int { WINGS = 0, LEGS, DRONE, ARMOR, SUSPENSION, ROBE, FIN, COIL, FAN, BEETLE };

// A point in 0..1 of the art.
struct PosePoint {
  double x = 0;
  double y = 0;
};

// Light anchors in percent of the art's width and height.
struct RigAnchor {
  double x = 0;
  double y = 0;
};

struct RigEntry {
  std::string_view key;
  RigKind kind = RigKind::ARMOR;
  RigAnchor base;
  RigAnchor upgraded;
  bool two_anchors = true;  // neutral units have one anchor for every version
};

inline constexpr std::array<RigEntry, 42> kUnitRigs = {{
    {"EM_T1", RigKind::SUSPENSION, {71, 59}, {62, 64}, true},
    {"EM_T2", RigKind::SUSPENSION, {77, 67}, {76, 43}, true},
    {"EM_T3", RigKind::SUSPENSION, {57, 56}, {56, 70}, true},
    {"EM_T4", RigKind::LEGS, {79, 46}, {79, 40}, true},
    {"EM_T5", RigKind::BEETLE, {53, 33}, {49, 37}, true},
    {"EM_T6", RigKind::ARMOR, {50, 32}, {53, 37}, true},
    {"EM_T7", RigKind::ARMOR, {55, 34}, {53, 47}, true},
    {"FR_T1", RigKind::DRONE, {31, 45}, {63, 47}, true},
    {"FR_T2", RigKind::FIN, {70, 69}, {72, 68}, true},
    {"FR_T3", RigKind::FIN, {58, 55}, {65, 57}, true},
    {"FR_T4", RigKind::ROBE, {70, 27}, {70, 38}, true},
    {"FR_T5", RigKind::ARMOR, {54, 36}, {56, 36}, true},
    {"FR_T6", RigKind::DRONE, {43, 46}, {38, 50}, true},
    {"FR_T7", RigKind::WINGS, {53, 44}, {51, 46}, true},
    {"IN_T1", RigKind::SUSPENSION, {49, 28}, {81, 47}, true},
    {"IN_T2", RigKind::BEETLE, {44, 41}, {46, 14}, true},
    {"IN_T3", RigKind::ARMOR, {48, 41}, {49, 33}, true},
    {"IN_T4", RigKind::SUSPENSION, {77, 68}, {61, 74}, true},
    {"IN_T5", RigKind::SUSPENSION, {75, 53}, {72, 48}, true},
    {"IN_T6", RigKind::ARMOR, {54, 29}, {54, 44}, true},
    {"IN_T7", RigKind::SUSPENSION, {42, 50}, {45, 42}, true},
    {"OP_T1", RigKind::BEETLE, {58, 55}, {57, 53}, true},
    {"OP_T2", RigKind::FAN, {62, 63}, {60, 65}, true},
    {"OP_T3", RigKind::BEETLE, {52, 42}, {28, 44}, true},
    {"OP_T4", RigKind::BEETLE, {48, 25}, {49, 38}, true},
    {"OP_T5", RigKind::FAN, {60, 43}, {57, 44}, true},
    {"OP_T6", RigKind::ARMOR, {49, 45}, {76, 56}, true},
    {"OP_T7", RigKind::WINGS, {51, 48}, {53, 51}, true},
    {"SA_T1", RigKind::DRONE, {56, 50}, {59, 60}, true},
    {"SA_T2", RigKind::ARMOR, {32, 32}, {65, 38}, true},
    {"SA_T3", RigKind::FAN, {76, 28}, {73, 29}, true},
    {"SA_T4", RigKind::ARMOR, {71, 46}, {69, 47}, true},
    {"SA_T5", RigKind::ROBE, {74, 25}, {75, 27}, true},
    {"SA_T6", RigKind::ARMOR, {77, 47}, {77, 47}, true},
    {"SA_T7", RigKind::DRONE, {56, 55}, {56, 60}, true},
    {"NEU_T1", RigKind::BEETLE, {70, 47}, {70, 47}, false},
    {"NEU_T2", RigKind::BEETLE, {52, 27}, {52, 27}, false},
    {"NEU_T3", RigKind::ARMOR, {52, 33}, {52, 33}, false},
    {"NEU_T4", RigKind::ROBE, {77, 35}, {77, 35}, false},
    {"NEU_T5", RigKind::COIL, {74, 26}, {74, 26}, false},
    {"NEU_T6", RigKind::FAN, {63, 32}, {63, 32}, false},
    {"NEU_T7", RigKind::FAN, {78, 67}, {78, 67}, false},
}};

struct RigHue {
  std::string_view prefix;
  std::string_view hex;
};
inline constexpr std::array<RigHue, 6> kUnitHues = {{
    {"EM", "61eafa"}, {"FR", "8bcaff"}, {"IN", "ff9839"}, {"OP", "47ffcd"}, {"SA", "ea97ff"}, {"NEU", "ff538c"},
}};

// Lookups by unit id.
inline const RigEntry* find_unit_rig(std::string_view unit_id) {
  const size_t cut = unit_id.rfind('_');
  if (cut == std::string_view::npos) return nullptr;
  const std::string_view key = unit_id.substr(0, cut);
  for (const RigEntry& e : kUnitRigs) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

inline std::string_view find_unit_hue(std::string_view unit_id) {
  const std::string_view head = unit_id.substr(0, unit_id.find('_'));
  for (const RigHue& h : kUnitHues) {
    if (h.prefix == head) return h.hex;
  }
  return {};
}

}  // namespace qdr
