/*
 * Maps a faction id to fixed asset paths: one town picture, or a floor and cover pair for a
 * battle. Both functions only compare ids and build strings, so a returned path does not prove
 * that the picture exists. An unknown faction gives an empty town path but a usable default
 * battlefield.
 */
#include "ui/kit/art_paths.h"

#include <utility>

namespace qdr::art_paths {

QString town_backdrop(const QString& faction_id) {
  // The factions with a town picture and its file stem; the town screen's art rows use the same stems.
  static constexpr std::array<std::pair<const char*, const char*>, 5> STEMS{{{"FRONTIER_SCALE", "frontier"},
                                                                              {"OPEN_DIFFUSION", "open"},
                                                                              {"SOVEREIGN_INFRA", "infra"},
                                                                              {"EMBODIED_WORLD", "embodied"},
                                                                              {"SAFETY_GOVERNANCE", "safety"}}};
  for (const auto& [faction, stem] : STEMS) {
    if (faction_id == faction) return QString("assets/towns/%1_town_bg.jpg").arg(stem);
  }
  return {};
}

std::array<QString, 2> battlefield(const std::string& faction_id, bool is_sanctum) {
  const QString dir = "assets/battlefields/";
  // Tested before the faction, so the id has no effect here; the cover is the one
  // SAFETY_GOVERNANCE uses.
  if (is_sanctum) return {dir + "black_box_sanctum_floor.jpg", dir + "safety_cover.png"};
  if (faction_id == "FRONTIER_SCALE") return {dir + "frontier_floor.jpg", dir + "frontier_cover.png"};
  if (faction_id == "OPEN_DIFFUSION") return {dir + "open_floor.jpg", dir + "open_cover.png"};
  if (faction_id == "SOVEREIGN_INFRA") return {dir + "infra_floor.jpg", dir + "infra_cover.png"};
  if (faction_id == "SAFETY_GOVERNANCE") return {dir + "safety_floor.jpg", dir + "safety_cover.png"};
  // Any other id ends here, EMBODIED_WORLD included, so neither path is ever empty.
  return {dir + "desert_compute_floor.jpg", dir + "server_cooling_cover.png"};
}

}  // namespace qdr::art_paths
