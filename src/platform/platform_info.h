#pragma once
// Facts about the machine the game runs on, behind one seam.

#include <string>

#include "platform/seam.h"

namespace qdr {

class PlatformInfo {
 public:
  // QDR_HAS_DISPLAY=1 or =0 forces has_display() either way.
  static constexpr const char* ENV_HAS_DISPLAY = "QDR_HAS_DISPLAY";
  // QDR_FORCE_MOBILE=1 makes a debug build report a phone.
  static constexpr const char* ENV_FORCE_MOBILE = "QDR_FORCE_MOBILE";

  virtual ~PlatformInfo() = default;
  // "Linux", "Windows", "macOS", "Android" or "iOS".
  virtual std::string os_name() const = 0;
  // The system's version, "" when unknown.
  virtual std::string os_version() const = 0;
  // The device's model name; "" when the platform has none (desktops).
  virtual std::string device_model() const = 0;
  // The system's interface language as the system gives it ("en-US", "zh-Hant-HK"); "" when none.
  virtual std::string system_locale() const = 0;
  // Built with the debug features (CMake option QDR_DEBUG_FEATURES).
  virtual bool is_debug_build() const = 0;
  // False without a window system (the offscreen and minimal Qt platforms, no X or Wayland).
  virtual bool has_display() const = 0;

  // A debug build asked to lay itself out as a phone.
  virtual bool forced_mobile() const { return false; }
  // A phone or tablet: iOS or Android (or forced).
  bool is_mobile() const;
  bool is_android() const { return os_name() == "Android"; }
  bool is_ios() const { return os_name() == "iOS"; }

  static PlatformInfo& current();
  static PlatformInfo* install(PlatformInfo* info);
};

class DesktopPlatformInfo : public PlatformInfo {
 public:
  std::string os_name() const override;
  std::string os_version() const override;
  std::string device_model() const override;
  std::string system_locale() const override;
  bool is_debug_build() const override;
  bool has_display() const override;
  bool forced_mobile() const override;

  // The display rule on its own: `forced` is $QDR_HAS_DISPLAY, `qpa` the Qt platform name
  // (the running application's, else $QT_QPA_PLATFORM), `x_or_wayland` whether DISPLAY or
  // WAYLAND_DISPLAY is set (only consulted on Linux without a running GUI application).
  static bool display_rule(const std::string& forced, const std::string& qpa, bool gui_app_running,
                           bool x_or_wayland);

  static DesktopPlatformInfo& instance();
};

}  // namespace qdr
