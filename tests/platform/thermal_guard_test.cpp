/*
 * Drives ThermalGuard with a fake platform, a clock that moves only when told and preferences in a
 * temporary folder. Setters take effect at once and write the preferences file, which start()
 * reads. On a phone the frame cap depends on low-power mode and on the time since the last input,
 * and that time is looked at when on_frame runs. On a desktop max_fps stays 0.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

#include "platform/fake_clock.h"
#include "platform/fake_platform_info.h"
#include "platform/faulty_file_ops.h"
#include "platform/file_ops.h"
#include "platform/thermal_guard.h"
#include "platform/user_paths.h"

namespace qdr {
namespace {

// The order of the members matters: each seam refers to the object declared just before it and is
// destroyed first, so the real services are back before the fakes go away.
class ThermalGuardTest : public ::testing::Test {
 protected:
  std::string prefs_path() { return paths.file(ThermalGuard::PREFS_FILE); }
  void write_prefs(const std::string& text) { DiskFileOps::instance().write_file(prefs_path(), text); }
  void make_phone(const char* os = "Android") { platform.os = os; }

  QTemporaryDir tmp;
  FixedUserPaths paths{tmp.path().toStdString()};
  ScopedSeam<UserPaths> use_paths{paths};
  FakePlatformInfo platform;
  ScopedSeam<PlatformInfo> use_platform{platform};
  FakeClock clock;
  ScopedSeam<Clock> use_clock{clock};
};

// Only 1.0 and 2.0 exist as speeds, with the switch at 1.5. NaN, which no comparison can place,
// has to end at the slow speed.
TEST_F(ThermalGuardTest, BattleSpeedSnaps) {
  struct Case {
    double in, want;
  } cases[] = {{1.49, 1.0}, {1.5, 2.0}, {3.0, 2.0}, {1.0, 1.0}, {-2.0, 1.0}, {NAN, 1.0}, {INFINITY, 2.0}};
  ThermalGuard guard;
  for (const Case& c : cases) {
    guard.set_battle_speed(c.in);
    EXPECT_EQ(guard.battle_speed(), c.want) << c.in;
  }
}

TEST_F(ThermalGuardTest, PreferencesFileRoundTrip) {
  {
    ThermalGuard guard;
    guard.start();
    EXPECT_FALSE(guard.low_power_mode());
    EXPECT_EQ(guard.battle_speed(), 1.0);
    EXPECT_TRUE(guard.screen_shake_enabled());
    EXPECT_FALSE(DiskFileOps::instance().exists(prefs_path()));  // start never writes
    guard.set_low_power_mode(true);
    guard.set_battle_speed(2.4);
    guard.set_screen_shake_enabled(false);
  }
  std::string text;
  ASSERT_TRUE(DiskFileOps::instance().read_file(prefs_path(), text));
  // The exact text, so the key order counts too. The speed was set to 2.4 and is saved as 2.0,
  // after snapping.
  EXPECT_EQ(text, R"({"low_power_mode":true,"battle_speed":2.0,"screen_shake_enabled":false})");
  {
    ThermalGuard guard;
    guard.start();
    EXPECT_TRUE(guard.low_power_mode());
    EXPECT_EQ(guard.battle_speed(), 2.0);
    EXPECT_FALSE(guard.screen_shake_enabled());
  }
  // Each field falls back on its own when it is missing or has the wrong type, and a number is not
  // accepted for a bool. A speed from the file is snapped like any other: 1.7 becomes 2.0.
  struct Case {
    const char* file;
    bool low;
    double speed;
    bool shake;
  } cases[] = {
      {R"({"battle_speed": 1.7})", false, 2.0, true},
      {R"({"battle_speed": 1})", false, 1.0, true},
      {R"({"low_power_mode": 1, "battle_speed": "2", "screen_shake_enabled": null})", false, 1.0, true},
      {R"([true, 2.0, false])", false, 1.0, true},
      {"{broken", false, 1.0, true},
  };
  for (const Case& c : cases) {
    write_prefs(c.file);
    ThermalGuard guard;
    guard.start();
    EXPECT_EQ(guard.low_power_mode(), c.low) << c.file;
    EXPECT_EQ(guard.battle_speed(), c.speed) << c.file;
    EXPECT_EQ(guard.screen_shake_enabled(), c.shake) << c.file;
  }
  // A file that cannot be written: the value still holds for this run.
  FaultyFileOps faulty;
  faulty.fail(FileOp::OPEN, ThermalGuard::PREFS_FILE, -1);
  ScopedSeam<FileOps> use(faulty);
  ThermalGuard guard;
  guard.set_battle_speed(2.0);
  EXPECT_EQ(guard.battle_speed(), 2.0);
}

// Low-power mode and ten idle seconds would each cap a phone at 30, and the source reports an
// inset of 40. The platform alone has to switch both features off.
TEST_F(ThermalGuardTest, DesktopIsNeverCappedAndHasNoMargins) {
  FixedSafeAreaSource source({2400, 1080, 40, 0, 2360, 1080, 0, 0});
  ScopedSeam<SafeAreaSource> use(source);
  ThermalGuard guard;
  QSignalSpy spy(&guard, &ThermalGuard::max_fps_changed);
  guard.start();
  guard.set_low_power_mode(true);
  guard.on_input_event();
  clock.advance_ms(10000);
  guard.on_frame();
  EXPECT_EQ(guard.max_fps(), 0);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(ThermalGuard::get_safe_margins(), SafeMargins{});
}

TEST_F(ThermalGuardTest, PhoneFrameCapFollowsInputAndIdleTime) {
  make_phone();
  ThermalGuard guard;
  guard.start();
  EXPECT_TRUE(guard.is_mobile());
  EXPECT_EQ(guard.max_fps(), 60);

  // Idle starts at exactly 4000 ms: at 3999 the cap is still 60.
  clock.advance_ms(3999);
  guard.on_frame();
  EXPECT_EQ(guard.max_fps(), 60);
  clock.advance_ms(1);
  guard.on_frame();
  EXPECT_EQ(guard.max_fps(), 30);  // idle for 4 seconds
  guard.on_input_event();
  EXPECT_EQ(guard.max_fps(), 60);

  guard.set_low_power_mode(true);
  EXPECT_EQ(guard.max_fps(), 30);
  guard.on_input_event();
  EXPECT_EQ(guard.max_fps(), 30);  // input never lifts low-power mode's cap
  // The input just above restarted the idle count even though it left the cap at 30. So 2000 +
  // 1999 = 3999 ms is still active after the switch, and one more millisecond is idle.
  clock.advance_ms(2000);
  guard.set_low_power_mode(false);
  EXPECT_EQ(guard.max_fps(), 60);  // at once
  clock.advance_ms(1999);
  guard.on_frame();
  EXPECT_EQ(guard.max_fps(), 60);  // idle counts from the last input, not the switch
  clock.advance_ms(1);
  guard.on_frame();
  EXPECT_EQ(guard.max_fps(), 30);
}

TEST_F(ThermalGuardTest, PhoneStartsAtThirtyInLowPowerModeAndSeesAppInput) {
  make_phone("iOS");
  write_prefs(R"({"low_power_mode": true})");
  int argc = 1;
  char arg0[] = "thermal_test";
  char* argv[] = {arg0, nullptr};
  // Qt allows only one application object, so one is made only if no other test has done so. It is
  // declared before the guard and therefore outlives it.
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  ThermalGuard guard;
  // Connected before start(), so the first value sent is recorded: 30 at once, with no 60 before
  // it.
  QSignalSpy spy(&guard, &ThermalGuard::max_fps_changed);
  guard.start();
  EXPECT_EQ(guard.max_fps(), 30);
  guard.set_low_power_mode(false);
  EXPECT_EQ(guard.max_fps(), 60);
  clock.advance_ms(5000);
  guard.on_frame();
  EXPECT_EQ(guard.max_fps(), 30);
  // Any input event delivered through the application counts.
  QObject target;
  QEvent press(QEvent::MouseButtonPress);
  QCoreApplication::sendEvent(&target, &press);
  EXPECT_EQ(guard.max_fps(), 60);
  // A timer event is no input. If it counted, the idle time would start again and the cap would
  // stay at 60.
  QEvent other(QEvent::Timer);
  clock.advance_ms(5000);
  QCoreApplication::sendEvent(&target, &other);
  guard.on_frame();
  EXPECT_EQ(guard.max_fps(), 30);
  ASSERT_EQ(spy.count(), 5);  // 30 start, 60 switch, 30 idle, 60 press, 30 idle
  EXPECT_EQ(spy.at(0).at(0).toInt(), 30);
}

TEST_F(ThermalGuardTest, PhoneSafeMarginsFromTheInjectedWindow) {
  make_phone();
  // The interface is 1200 wide for a window of 2400, so the inset of 40 becomes 20. A top inset of
  // 0 is raised to the minimum of 8.
  FixedSafeAreaSource source({2400, 1080, 40, 0, 2360, 1080, 1200, 540});  // interface at half size
  ScopedSeam<SafeAreaSource> use(source);
  EXPECT_EQ(ThermalGuard::get_safe_margins(), (SafeMargins{20, 8, 20, 16}));
  // With no interface size given the inset is not scaled. The source is asked on every call, so
  // the new value counts at once.
  source.value = {2400, 1080, 40, 0, 2360, 1080, 0, 0};
  EXPECT_EQ(ThermalGuard::get_safe_margins(), (SafeMargins{40, 8, 40, 16}));
  // An empty source leaves just the minimums: 12 at the sides, 8 above and below.
  source.value = {};
  EXPECT_EQ(ThermalGuard::get_safe_margins(), (SafeMargins{12, 8, 12, 8}));
  // The same window gives other margins on iOS: the right side and the bottom fall back to their
  // minimums, where Android gives 40 and 16.
  platform.os = "iOS";
  source.value = {2400, 1080, 40, 0, 2360, 1080, 0, 0};
  EXPECT_EQ(ThermalGuard::get_safe_margins(), (SafeMargins{40, 8, 12, 8}));
}

}  // namespace
}  // namespace qdr
