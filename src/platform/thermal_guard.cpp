/*
 * Lowers the frame cap while a phone or tablet sits untouched, raises it again on input, and keeps
 * three display preferences in a JSON file. start() loads the preferences, decides whether the
 * device is mobile and only then arms the event filter and the idle timer. Input arrives through
 * the filter at on_input_event(), the timer calls on_frame(), and both change the cap through
 * _set_max_fps(), which signals listeners. On desktops neither is armed and the cap stays 0.
 */
#include "platform/thermal_guard.h"

#include <QCoreApplication>
#include <QEvent>

#include "data/json_util.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "platform/user_paths.h"

namespace qdr {

namespace {
constexpr int64_t MAX_PREFS_BYTES = 64 * 1024;

// Paint, timer, focus and hover events are left out, since counting them would reset the idle
// clock with nobody touching the device.
bool is_input_event(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
      return true;
    default:
      return false;
  }
}
}  // namespace

ThermalGuard::ThermalGuard(QObject* parent) : QObject(parent) {
  setObjectName(NODE_NAME);
  service_nodes::add(NODE_NAME, this);
  _idle_poll.setInterval(IDLE_POLL_MS);
  connect(&_idle_poll, &QTimer::timeout, this, &ThermalGuard::on_frame);
}

ThermalGuard::~ThermalGuard() {
  service_nodes::remove(NODE_NAME, this);
  if (_mobile && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

ThermalGuard* ThermalGuard::instance() { return service_nodes::get<ThermalGuard>(NODE_NAME); }

void ThermalGuard::start() {
  _load_prefs();
  _mobile = PlatformInfo::current().is_mobile();
  if (!_mobile) return;
  // Stamped now so that idle time counts from startup; left at 0, the first poll could see a huge
  // idle time and drop the cap at once.
  _last_input_ms = Clock::current().monotonic_ms();
  // The preferences must be loaded by now, because low-power mode picks the cap. _max_fps begins
  // at 0, so the first start emits the signal here; a listener connected later has to read
  // max_fps().
  _set_max_fps(_low_power_mode ? FPS_LOW : FPS_ACTIVE);
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  _idle_poll.start();
}

double ThermalGuard::snap_battle_speed(double spd) { return spd >= 1.5 ? 2.0 : 1.0; }

void ThermalGuard::set_low_power_mode(bool enabled) {
  _low_power_mode = enabled;
  if (_mobile) _set_max_fps(enabled ? FPS_LOW : FPS_ACTIVE);
  _save_prefs();
}

void ThermalGuard::set_battle_speed(double spd) {
  _battle_speed = snap_battle_speed(spd);
  _save_prefs();
}

void ThermalGuard::set_screen_shake_enabled(bool enabled) {
  _screen_shake_enabled = enabled;
  _save_prefs();
}

SafeMargins ThermalGuard::get_safe_margins() {
  const PlatformInfo& info = PlatformInfo::current();
  if (!info.is_mobile()) return {};
  return compute_safe_margins(true, info.is_android(), SafeAreaSource::current().metrics());
}

double ThermalGuard::idle_seconds() const {
  return static_cast<double>(Clock::current().monotonic_ms() - _last_input_ms) / 1000.0;
}

void ThermalGuard::on_input_event() {
  if (!_mobile) return;
  _last_input_ms = Clock::current().monotonic_ms();
  const int target = _low_power_mode ? FPS_LOW : FPS_ACTIVE;
  if (_max_fps != target) _set_max_fps(target);
}

void ThermalGuard::on_frame() {
  if (!_mobile) return;
  // With a 4.0 s timeout and a 250 ms poll, the drop comes roughly 4.0 to 4.25 s after the last
  // input.
  if (idle_seconds() >= IDLE_TIMEOUT_SEC && _max_fps != FPS_LOW) _set_max_fps(FPS_LOW);
}

bool ThermalGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event && is_input_event(event->type())) on_input_event();
  // The base class returns false, so the event is only observed and still reaches its receiver.
  return QObject::eventFilter(watched, event);
}

void ThermalGuard::_set_max_fps(int fps) {
  if (_max_fps == fps) return;
  _max_fps = fps;
  emit max_fps_changed(fps);
}

void ThermalGuard::_load_prefs() {
  std::string text;
  if (!FileOps::current().read_file(UserPaths::current().file(PREFS_FILE), text, MAX_PREFS_BYTES)) return;
  bool ok = false;
  ojson root = parse_json(text, ok);
  if (!ok || !root.is_object()) return;
  _low_power_mode = read_bool(root, "low_power_mode", false);
  // Snapped again because the file can hold any number: 1.7 loads as 2.0.
  _battle_speed = snap_battle_speed(read_real(root, "battle_speed", 1.0));
  _screen_shake_enabled = read_bool(root, "screen_shake_enabled", true);
}

void ThermalGuard::_save_prefs() const {
  ojson rec = ojson::object();
  rec["low_power_mode"] = _low_power_mode;
  rec["battle_speed"] = _battle_speed;
  rec["screen_shake_enabled"] = _screen_shake_enabled;
  FileOps::current().write_file(UserPaths::current().file(PREFS_FILE), dump_json(rec));
}

}  // namespace qdr
