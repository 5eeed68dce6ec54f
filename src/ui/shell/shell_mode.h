#pragma once
// The root screen's mode table: the order of the modes and their names ("HOME", "WORLD", ...), used only
// at the edge (the tutorial, the screenshot scenes, tests and tools).

#include <array>
#include <functional>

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

// A controller whose mode has no room of its own yet: the steps are the root screen's.
class ShellModeHooks final : public ShellController {
 public:
  std::function<void(ShellMode)> on_leave, on_enter;
  std::function<void()> on_retext;
  std::function<bool(QKeyEvent*)> on_key;

  void leave(ShellMode next) override {
    if (on_leave) on_leave(next);
  }
  void enter(ShellMode previous) override {
    if (on_enter) on_enter(previous);
  }
  void retext() override {
    if (on_retext) on_retext();
  }
  bool key(QKeyEvent* event) override { return on_key ? on_key(event) : false; }
};

}  // namespace qdr
