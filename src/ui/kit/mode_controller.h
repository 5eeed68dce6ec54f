#pragma once
// The root screen's modes and the controller interface each mode implements. It lives in the kit so a
// controller in any screen room (battle, arena, world) implements it without including the shell; the
// shell keeps the mode table and the names (ui/shell/shell_mode.h).

class QKeyEvent;
class QWidget;

namespace qdr {

enum class ShellMode { NONE, HOME, DRAFT, WORLD, TOWN, BATTLE, LOBBY };

// What a mode does when the root screen switches to it and away from it. The root screen keeps one per
// mode, in the order of SHELL_MODES; it only switches between them.
class ShellController {
 public:
  virtual ~ShellController() = default;
  // The switch to `next` begins: the mode that showed lets go of what it holds only while it shows
  // (a queue, an online room).
  virtual void leave(ShellMode next) = 0;
  // The views change hands between leave and enter. The root screen asks the modes in the order their
  // views stand in its column: a view shown while its neighbour still stands is laid out against it, so
  // the order decides the first layout of the view shown. The mode left hides its view; the mode entered
  // shows its own and sets the margins it wants.
  virtual void hide_view(ShellMode next) { (void)next; }
  virtual void show_view(ShellMode previous) { (void)previous; }
  // Its view shows, the screen's own steps (overlays, background, margins) done; `previous` is the mode
  // that showed before.
  virtual void enter(ShellMode previous) = 0;
  // The language changed: every controller, in the table's order.
  virtual void retext() {}
  // A key press (no repeat) while its mode shows and no dialog is above it; true consumes it.
  virtual bool key(QKeyEvent* event) {
    (void)event;
    return false;
  }
};

// The switch to `next` begins on the window of `root`: the cards and dialogs opened while the mode
// being left showed close (without their callbacks), and what opens from now on belongs to `next`.
// A switch to the mode already showing closes nothing.
void hand_overlays_to_mode(QWidget* root, ShellMode next);

// True while a text field has the keyboard focus: Esc and the hotkeys belong to it then.
bool focus_in_text_field();

}  // namespace qdr
