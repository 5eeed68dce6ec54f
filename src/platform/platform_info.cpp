/*
 * Answers what system the game runs on, from Qt, compile-time macros and environment variables.
 * Callers go through current(), which gives the installed object or else one shared desktop
 * implementation, so a replacement can answer in its place. The mobile and display answers are
 * derived: the first from the forced flag and the system name, the second by gathering inputs and
 * handing them to a rule that depends on its arguments alone.
 */
#include "platform/platform_info.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSysInfo>
#include <QVariant>

namespace qdr {

namespace {
// Created on first use, so it is ready whatever the order in which other statics start.
SeamSlot<PlatformInfo>& info_slot() {
  static SeamSlot<PlatformInfo> slot;
  return slot;
}

std::string env_text(const char* name) { return qgetenv(name).trimmed().toStdString(); }
}  // namespace

bool PlatformInfo::is_mobile() const {
  if (forced_mobile()) return true;
  const std::string os = os_name();
  return os == "Android" || os == "iOS";
}

PlatformInfo& PlatformInfo::current() {
  PlatformInfo* p = info_slot().get();
  return p ? *p : DesktopPlatformInfo::instance();
}

PlatformInfo* PlatformInfo::install(PlatformInfo* info) { return info_slot().exchange(info); }

std::string DesktopPlatformInfo::os_name() const {
#if defined(Q_OS_ANDROID)
  return "Android";
#elif defined(Q_OS_IOS)
  return "iOS";
#elif defined(Q_OS_MACOS)
  return "macOS";
#elif defined(Q_OS_WIN)
  return "Windows";
#else
  // Any system not tested for above, such as a BSD, also reports "Linux".
  return "Linux";
#endif
}

std::string DesktopPlatformInfo::os_version() const {
  QString v = QSysInfo::productVersion().trimmed();
  if (v == "unknown") v.clear();
  return v.toStdString();
}

std::string DesktopPlatformInfo::device_model() const { return {}; }

std::string DesktopPlatformInfo::system_locale() const {
  // The interface languages follow LANGUAGE and LC_MESSAGES; name() follows the number format.
  const QLocale sys = QLocale::system();
  QString name = sys.uiLanguages().value(0).trimmed();
  if (name.isEmpty()) name = sys.name();
  // The "C" and "POSIX" locales name no language, so they count as none.
  if (name == "C" || name == "POSIX") name.clear();
  return name.toStdString();
}

bool DesktopPlatformInfo::is_debug_build() const {
#ifdef QDR_DEBUG_FEATURES
  return true;
#else
  return false;
#endif
}

bool DesktopPlatformInfo::forced_mobile() const {
  // A debug build can lay itself out as a phone for looking at the phone screens.
  return is_debug_build() && env_text(ENV_FORCE_MOBILE) == "1";
}

bool DesktopPlatformInfo::display_rule(const std::string& forced, const std::string& qpa, bool gui_app_running,
                                       bool x_or_wayland) {
  // Other texts, such as "yes", force nothing and fall through to the checks below.
  if (forced == "1" || forced == "true") return true;
  if (forced == "0" || forced == "false") return false;
  // "offscreen:fontengine=..." carries options after a colon.
  const std::string name = qpa.substr(0, qpa.find(':'));
  // Comes before the check for a running application, since an offscreen one has a platform name
  // yet no display.
  if (name == "offscreen" || name == "minimal") return false;
  if (gui_app_running || !name.empty()) return true;
  return x_or_wayland;
}

bool DesktopPlatformInfo::has_display() const {
  std::string qpa;
  bool gui = false;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // A QGuiApplication carries the platform name as a property; Core alone has none.
    QVariant v = app->property("platformName");
    if (v.isValid()) {
      qpa = v.toString().toStdString();
      gui = true;
    }
  }
  if (!gui) qpa = env_text("QT_QPA_PLATFORM");
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
  // A variable that is set but empty counts as unset.
  const bool x_or_wayland = !env_text("DISPLAY").empty() || !env_text("WAYLAND_DISPLAY").empty();
#else
  const bool x_or_wayland = true;
#endif
  return display_rule(env_text(ENV_HAS_DISPLAY), qpa, gui, x_or_wayland);
}

DesktopPlatformInfo& DesktopPlatformInfo::instance() {
  static DesktopPlatformInfo info;
  return info;
}

}  // namespace qdr
