#pragma once
// ThermalGuard: display preferences (low-power mode, battle speed, screen shake), the frame
// cap that keeps phones and tablets cool, and the safe-area margins. Desktops are never capped
// and have zero margins.

#include <cstdint>

#include <QObject>
#include <QTimer>

#include "platform/safe_area.h"

namespace qdr {

class ThermalGuard : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "ThermalGuard";
  static constexpr const char* PREFS_FILE = "quendrel_display_prefs.json";
  static constexpr double IDLE_TIMEOUT_SEC = 4.0;
  static constexpr int FPS_ACTIVE = 60;
  static constexpr int FPS_LOW = 30;
  // How often a phone checks for the idle drop when nobody drives frames.
  static constexpr int IDLE_POLL_MS = 250;

  // Registers the node as the global ThermalGuard.
  explicit ThermalGuard(QObject* parent = nullptr);
  ~ThermalGuard() override;
  static ThermalGuard* instance();

  // Start callback: loads the preferences, fixes the phone-or-tablet flag, sets the first cap.
  void start();

  bool low_power_mode() const { return _low_power_mode; }
  // Always exactly 1.0 or 2.0.
  double battle_speed() const { return _battle_speed; }
  bool screen_shake_enabled() const { return _screen_shake_enabled; }

  // Each setter saves the preferences file (a failed write is skipped silently).
  void set_low_power_mode(bool enabled);
  void set_battle_speed(double spd);
  void set_screen_shake_enabled(bool enabled);

  // 2.0 for speeds of at least 1.5, else 1.0 (NaN included).
  static double snap_battle_speed(double spd);
  // Computed afresh from the current window and safe area; zero on desktops.
  static SafeMargins get_safe_margins();

  // The maximum frame rate asked of the platform; 0 means uncapped (desktops).
  int max_fps() const { return _max_fps; }
  bool is_mobile() const { return _mobile; }
  // Seconds since the last input event, on the monotonic clock.
  double idle_seconds() const;

  // Input callback: any input event.
  void on_input_event();
  // Frame callback: applies the idle drop (time is read from the clock seam).
  void on_frame();

 signals:
  // The interface's frame pacing follows this (phones and tablets only).
  void max_fps_changed(int fps);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _set_max_fps(int fps);
  void _load_prefs();
  void _save_prefs() const;

  bool _low_power_mode = false;
  double _battle_speed = 1.0;
  bool _screen_shake_enabled = true;
  bool _mobile = false;
  int _max_fps = 0;
  int64_t _last_input_ms = 0;
  QTimer _idle_poll;
};

}  // namespace qdr
