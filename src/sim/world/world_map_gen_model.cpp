// Shared vocabulary of the world map: templates, size presets, faction rares.

#include <algorithm>

#include "sim/world/world_map_gen.h"

namespace qdr {

// Turns template names, size presets, faction ids and map sizes into the fixed values used by
// world generation. Names that match nothing fall back to a default instead of failing. The two
// radius functions share size_class, which picks the column of their tables.
std::string WorldGrid::normalize_template(std::string_view template_id) {
  for (std::string_view t : VALID_TEMPLATES) {
    if (t == template_id) return std::string(t);
  }
  return std::string(TEMPLATE_STANDARD_RING);
}

std::pair<int, int> WorldGrid::size_for_preset(std::string_view preset) {
  for (const SizePreset& p : SIZE_PRESETS) {
    if (p.name == preset) return {p.width, p.height};
  }
  return {36, 28};
}

std::string WorldMapGen::primary_rare(std::string_view faction_id) {
  if (faction_id == "OPEN_DIFFUSION") return "DAT";
  if (faction_id == "SOVEREIGN_INFRA" || faction_id == "EMBODIED_WORLD") return "RAR";
  return "SIL";
}

// Differs from primary_rare for two factions: SAFETY_GOVERNANCE gets DAT here and SIL there,
// EMBODIED_WORLD gets SIL here and RAR there.
std::string WorldMapGen::vault_rare(std::string_view faction_id) {
  if (faction_id == "OPEN_DIFFUSION" || faction_id == "SAFETY_GOVERNANCE") return "DAT";
  if (faction_id == "SOVEREIGN_INFRA") return "RAR";
  return "SIL";
}

}  // namespace qdr

namespace qdr {

namespace {

// 0 normal, 1 large, 2 epic.
int size_class(int width, int height) {
  // Epic is asked first, so a map that counts as both gets class 2.
  if (WorldMapGen::is_epic_map(width, height)) return 2;
  if (WorldMapGen::is_large_map(width, height)) return 1;
  return 0;
}

}  // namespace

double WorldMapGen::_home_radius_for(int width, int height, std::string_view template_id) {
  static constexpr double STANDARD[3] = {0.22, 0.19, 0.17};
  static constexpr double RICH[3] = {0.20, 0.17, 0.15};
  static constexpr double DUAL[3] = {0.21, 0.18, 0.16};
  const int k = size_class(width, height);
  // The shorter side sets the radius, within limits per template. A standard map of class 0 with a
  // shorter side of 28 gives 6.16; with 20 it gives 4.4, raised to 5.0.
  const double m = static_cast<double>(std::min(width, height));
  if (template_id == TEMPLATE_RICH_CORE) return std::clamp(m * RICH[k], 4.6, 8.5);
  if (template_id == TEMPLATE_DUAL_CONTINENT) return std::clamp(m * DUAL[k], 4.8, 9.0);
  return std::clamp(m * STANDARD[k], 5.0, 9.5);
}

double WorldMapGen::_core_radius_for(int width, int height, std::string_view template_id) {
  static constexpr double STANDARD[3] = {4.8, 6.4, 8.0};
  static constexpr double RICH[3] = {6.0, 7.6, 9.5};
  static constexpr double DUAL[3] = {4.4, 5.6, 7.0};
  const int k = size_class(width, height);
  if (template_id == TEMPLATE_RICH_CORE) return RICH[k];
  if (template_id == TEMPLATE_DUAL_CONTINENT) return DUAL[k];
  return STANDARD[k];
}

}  // namespace qdr
