#pragma once
// The few kit calls the root screen and its stand-in screens make, in one place, so the
// call sites stay the same while the kit grows.

#include <functional>

#include <QString>

class QObject;
class QWidget;

namespace qdr::ui {

// Runs `fn` at the end of the current frame, in the order queued; dropped when `ctx` is gone.
void defer_to_frame_end(QObject* ctx, std::function<void()> fn);

// An interface sound ("ui_click", "ui_error", "skill_support", ...); silent without a host.
void play_ui_sfx(QWidget* host, const QString& name);

struct ConfirmSpec {
  QString title;
  QString subtitle;
  QString body;
  QString confirm_text;
  QString cancel_text;  // empty: no cancel button
  bool danger = false;
  std::function<void()> on_confirm;
  std::function<void()> on_cancel;
};

// The one modal dialog form (node `CyberConfirmOverlay` under the scene root).
QWidget* show_confirm_dialog(QWidget* host, const ConfirmSpec& spec);

// The scene root a dialog is added to: the top-level widget of `w`.
QWidget* scene_root(QWidget* w);

}  // namespace qdr::ui

namespace qdr::ui {

// The file of an asset path ("assets/ui/home_bg.jpg") under the asset roots; "" when missing.
QString asset_file(const QString& relative_path);

}  // namespace qdr::ui

namespace qdr {
class HexCombatSim;
class WorldTurnSim;
}  // namespace qdr

namespace qdr::ui {

// Music through the audio manager; without one, nothing plays.
void play_bgm(QObject* host, const QString& track, double fade_sec = 0.0);
// The adaptive mix targets of the world map and of a battle.
void set_world_score_mix(QObject* host, const WorldTurnSim& world);
void set_battle_score_mix(QObject* host, const HexCombatSim& battle, int player_side);
// The track the last play_bgm asked for ("" none).
QString last_requested_bgm();

}  // namespace qdr::ui

namespace qdr::ui {
// The curated map pack at start: the cached or built-in pack, then one sync with the backend.
void sync_curated_maps(QObject* host);
}  // namespace qdr::ui
