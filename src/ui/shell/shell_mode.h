#pragma once
// The root screen's mode table: the order of the modes and their names ("HOME", "WORLD", ...), used only
// at the edge (the tutorial, the screenshot scenes, tests and tools).

#include <array>

#include <QString>

#include "ui/kit/mode_controller.h"

namespace qdr {

inline constexpr std::array<ShellMode, 6> SHELL_MODES = {ShellMode::HOME,  ShellMode::WORLD,  ShellMode::TOWN,
                                                         ShellMode::BATTLE, ShellMode::DRAFT, ShellMode::LOBBY};

inline QString shell_mode_name(ShellMode mode) {
  switch (mode) {
    case ShellMode::HOME: return QStringLiteral("HOME");
    case ShellMode::DRAFT: return QStringLiteral("DRAFT");
    case ShellMode::WORLD: return QStringLiteral("WORLD");
    case ShellMode::TOWN: return QStringLiteral("TOWN");
    case ShellMode::BATTLE: return QStringLiteral("BATTLE");
    case ShellMode::LOBBY: return QStringLiteral("LOBBY");
    case ShellMode::NONE: break;
  }
  return {};
}

// NONE for a name that is no mode.
inline ShellMode shell_mode_from_name(const QString& name) {
  for (ShellMode m : SHELL_MODES)
    if (shell_mode_name(m) == name) return m;
  return ShellMode::NONE;
}

}  // namespace qdr
