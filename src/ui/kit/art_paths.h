#pragma once
// Paths of art that more than one screen draws (the home screen, the battle result and the arena draft
// show a faction's town backdrop), so no screen asks another for them.

#include <array>
#include <string>

#include <QString>

namespace qdr::art_paths {

// The faction's town backdrop ("" for a faction without town art).
QString town_backdrop(const QString& faction_id);
// The battlefield floor and cover of a battle fought in the faction's land (the sanctum's for its defence).
std::array<QString, 2> battlefield(const std::string& faction_id, bool is_sanctum);

}  // namespace qdr::art_paths
