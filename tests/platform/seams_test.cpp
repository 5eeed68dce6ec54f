#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstdlib>

#include <gtest/gtest.h>

#include "data/error_log.h"
#include "platform/clock.h"
#include "platform/fake_clock.h"
#include "platform/fake_platform_info.h"
#include "platform/faulty_file_ops.h"
#include "platform/file_ops.h"
#include "platform/platform_info.h"
#include "platform/safe_area.h"
#include "platform/user_paths.h"

namespace qdr {
namespace {

TEST(ClockSeam, FakeClockIsCurrentWhileScopedAndMovesOnlyForward) {
  const int64_t real_before = Clock::current().unix_ms();
  {
    FakeClock fake(1500, 10);
    ScopedSeam<Clock> use(fake);
    EXPECT_EQ(&Clock::current(), &fake);
    EXPECT_EQ(Clock::current().unix_seconds(), 1);
    EXPECT_DOUBLE_EQ(Clock::current().unix_time(), 1.5);
    fake.advance_ms(4000);
    // A negative step is ignored by both readings: 10 + 4000 gives 4010 and 1500 + 4000 gives
    // 5500. Only set_unix_ms() below moves the wall time back.
    fake.advance_ms(-100000);
    EXPECT_EQ(Clock::current().monotonic_ms(), 4010);
    EXPECT_EQ(Clock::current().unix_ms(), 5500);
    fake.set_unix_ms(-1);
    EXPECT_EQ(Clock::current().unix_seconds(), -1);  // rounded down, not toward zero
  }
  EXPECT_EQ(&Clock::current(), &SystemClock::instance());
  EXPECT_GE(Clock::current().unix_ms(), real_before);
  // A year of slack below the fake default shows that the real clock is back. The LL suffix
  // matters: 86400000 * 366 is over 31 billion and would overflow a 32-bit int.
  EXPECT_GT(Clock::current().unix_ms(), FakeClock::DEFAULT_UNIX_MS - 86400000LL * 366);
}

class FileOpsTest : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  std::string path(const char* name) { return join_path(tmp.path().toStdString(), name); }
  // Reads through the disk instance, not FileOps::current(), so checking a result never uses up a
  // fault that a test has planned. The success flag is dropped, so a failed read shows up as wrong
  // content.
  std::string read(const std::string& p) {
    std::string out;
    DiskFileOps::instance().read_file(p, out);
    return out;
  }
};

TEST_F(FileOpsTest, DiskOperations) {
  DiskFileOps& ops = DiskFileOps::instance();
  const std::string a = path("a.json"), b = path("b.json"), c = path("sub/deeper");
  EXPECT_FALSE(ops.exists(a));
  ASSERT_TRUE(ops.write_file(a, "first", {.sync = true}));
  ASSERT_TRUE(ops.write_file(b, "second-longer"));
  ASSERT_TRUE(ops.write_file(a, "new"));  // truncates
  EXPECT_EQ(read(a), "new");

  auto st = ops.stat(b);
  ASSERT_TRUE(st.has_value());
  EXPECT_EQ(st->size, 13);
  EXPECT_GT(st->mtime_sec, 1600000000);

  // Filled beforehand to prove that a refused read empties the output instead of leaving old text
  // in it. The file has 13 bytes against a limit of 5.
  std::string out = "stale";
  EXPECT_FALSE(ops.read_file(b, out, 5));  // over the limit
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(ops.read_file(path("missing"), out));

  ASSERT_TRUE(ops.copy_file(b, a));
  EXPECT_EQ(read(a), "second-longer");
  ASSERT_TRUE(ops.write_file(b, "moved"));
  ASSERT_TRUE(ops.rename_over(b, a));  // replaces the existing target
  EXPECT_EQ(read(a), "moved");
  EXPECT_FALSE(ops.exists(b));
  // The source b has just been moved away, so the rename and the copy both fail, and neither may
  // damage the existing target.
  EXPECT_FALSE(ops.rename_over(b, a));
  EXPECT_FALSE(ops.copy_file(b, a));
  EXPECT_EQ(read(a), "moved");

  ASSERT_TRUE(ops.make_dirs(c));
  EXPECT_TRUE(ops.is_dir(c));
  EXPECT_FALSE(ops.remove_file(c));  // folders are not removed
  // The exact comparison fixes bare names in this order, without "deeper", because the listing
  // does not descend into "sub".
  EXPECT_EQ(ops.list_dir(tmp.path().toStdString()), (std::vector<std::string>{"a.json", "sub"}));
  EXPECT_TRUE(ops.remove_file(a));
  EXPECT_FALSE(ops.remove_file(a));
  EXPECT_TRUE(ops.list_dir(path("nope")).empty());
  EXPECT_FALSE(ops.write_file("", "x"));
}

TEST_F(FileOpsTest, OwnerOnlyWriteTightensAnExistingFile) {
  const std::string a = path("auth.json");
  ASSERT_TRUE(DiskFileOps::instance().write_file(a, "{}"));
  // A mode given when opening a file counts only if the file is created, so the existing file has
  // to be tightened explicitly to end at 0600.
  ASSERT_TRUE(DiskFileOps::instance().write_file(a, "{\"guid\":1}", {.owner_only = true}));
  struct stat st{};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileOpsTest, FaultyOpsFailTheChosenCallsOnly) {
  FaultyFileOps faulty;
  ScopedSeam<FileOps> use(faulty);
  FileOps& ops = FileOps::current();
  ASSERT_EQ(&ops, &faulty);
  const std::string a = path("slot.json"), t = path("slot.tmp"), k = path("slot.bak");
  ASSERT_TRUE(ops.write_file(a, "old-content"));

  // Arguments are the operation, a piece of the path, how many calls fail (one by default, -1 for
  // no limit) and how many matching calls pass first.
  faulty.fail(FileOp::OPEN, ".tmp");
  EXPECT_FALSE(ops.write_file(t, "new-content"));
  EXPECT_FALSE(ops.exists(t));  // nothing created
  EXPECT_TRUE(ops.write_file(t, "new-content"));  // the fault was used up

  faulty.fail(FileOp::WRITE, "slot.json");
  EXPECT_FALSE(ops.write_file(a, "0123456789"));
  // Five of the ten bytes arrive: a failing WRITE stores half of the data, and the old content is
  // already gone.
  EXPECT_EQ(read(a), "01234");  // a full disk leaves part of the data

  faulty.fail(FileOp::RENAME, ".bak", -1);  // matches the target as well as the source
  faulty.fail(FileOp::COPY, "", 1, 1);     // the second copy fails
  EXPECT_TRUE(ops.copy_file(a, k));
  EXPECT_FALSE(ops.copy_file(a, k));
  EXPECT_FALSE(ops.rename_over(t, k));
  EXPECT_FALSE(ops.rename_over(t, k));
  // Neither path contains ".bak", so the standing rename fault does not apply.
  EXPECT_TRUE(ops.rename_over(t, a));
  EXPECT_EQ(read(a), "new-content");
  EXPECT_EQ(faulty.calls(FileOp::RENAME), 3);
  // One OPEN, one WRITE, one COPY and two RENAME failures make five. The call count above also
  // includes the rename that succeeded.
  EXPECT_EQ(faulty.failures(), 5);

  // Needed because the rename fault with -1 never runs out by itself.
  faulty.clear_faults();
  faulty.fail(FileOp::REMOVE);
  faulty.fail(FileOp::STAT);
  faulty.fail(FileOp::READ);
  std::string out;
  EXPECT_FALSE(ops.remove_file(k));
  EXPECT_FALSE(ops.stat(k).has_value());
  EXPECT_FALSE(ops.read_file(k, out));
  EXPECT_TRUE(ops.remove_file(k));
}

TEST(UserPathsSeam, EnvironmentOverrideAndRefusedNames) {
  QTemporaryDir tmp;
  const std::string dir = tmp.path().toStdString() + "/client_2";
  // A null array means the variable was unset, an empty one that it was set to nothing. The
  // restore step below relies on this difference.
  const QByteArray old = qgetenv(UserPaths::ENV_OVERRIDE);
  qputenv(UserPaths::ENV_OVERRIDE, QByteArray::fromStdString(dir + "/"));
  EXPECT_EQ(UserPaths::current().data_dir(), dir);
  EXPECT_TRUE(DiskFileOps::instance().is_dir(dir));  // created on first use
  EXPECT_EQ(UserPaths::current().file("quendrel_meta.json"), dir + "/quendrel_meta.json");
  EXPECT_EQ(UserPaths::current().file("screenshots/DONE"), dir + "/screenshots/DONE");
  {
    ErrorLogCapture log;
    // Refused are the empty name, absolute paths, "." and ".." parts, empty parts, backslashes and
    // a trailing slash. A plain subfolder, as in "screenshots/DONE", is accepted.
    for (const char* bad : {"", "/etc/passwd", "../x.json", "a/../../b", "a//b", "a\\b", "./a", "a/"}) {
      EXPECT_EQ(UserPaths::current().file(bad), "") << bad;
    }
    EXPECT_TRUE(log.contains("refused file name"));
  }
  if (old.isNull()) qunsetenv(UserPaths::ENV_OVERRIDE); else qputenv(UserPaths::ENV_OVERRIDE, old);

  FixedUserPaths fixed(tmp.path().toStdString() + "/other");
  ScopedSeam<UserPaths> use(fixed);
  EXPECT_EQ(UserPaths::current().file("quendrel_auth.json"), tmp.path().toStdString() + "/other/quendrel_auth.json");
}

TEST(PlatformInfoSeam, DisplayRule) {
  // A forced "1" or "0" beats everything else. Next, "offscreen" and "minimal" mean no display,
  // even with options after a colon. With no platform name and no gui, x decides.
  struct Case {
    const char* forced;
    const char* qpa;
    bool gui;
    bool x;
    bool want;
  } cases[] = {
      {"", "offscreen", true, true, false},  {"", "minimal", true, true, false},
      {"", "offscreen:fontengine=freetype", false, true, false},
      {"", "xcb", true, true, true},         {"", "wayland", true, false, true},
      {"", "", false, false, false},         {"", "", false, true, true},
      {"1", "offscreen", true, false, true}, {"0", "xcb", true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopPlatformInfo::display_rule(c.forced, c.qpa, c.gui, c.x), c.want)
        << c.forced << "|" << c.qpa << "|" << c.gui << c.x;
  }
  // The test environment runs offscreen.
  EXPECT_FALSE(PlatformInfo::current().has_display());
  EXPECT_FALSE(PlatformInfo::current().is_mobile());

  FakePlatformInfo phone;
  phone.os = "Android";
  ScopedSeam<PlatformInfo> use(phone);
  EXPECT_TRUE(PlatformInfo::current().is_mobile());
  EXPECT_TRUE(PlatformInfo::current().is_android());
}

TEST(SafeArea, MarginsFromMetrics) {
  struct Case {
    const char* what;
    bool mobile, android;
    // In order: window width and height, the safe rectangle as x, y, width and height, then the
    // interface size, where 0 by 0 means no scaling.
    SafeAreaMetrics m;
    // Left, top, right, bottom, with minimums of 12, 8, 12, 8 on mobile and a bottom of 16 in
    // Android landscape. In the rounding row the right gap is 1000 - (25 + 950) = 25, halved to
    // 12.5 and raised to 13. The bottom gap is 2000 - (31 + 1900) = 69, which gives 34.5 and then
    // 35.
    SafeMargins want;
  } cases[] = {
      {"desktop is always zero", false, false, {2400, 1080, 100, 50, 2000, 900, 0, 0}, {0, 0, 0, 0}},
      {"empty safe area", true, false, {2400, 1080, 0, 0, 0, 0, 0, 0}, {12, 8, 12, 8}},
      {"empty window", true, true, {0, 1080, 0, 0, 100, 100, 0, 0}, {12, 8, 12, 8}},
      {"android landscape notch left 40 is mirrored", true, true, {2400, 1080, 40, 0, 2360, 1080, 0, 0},
       {40, 8, 40, 16}},
      {"android landscape notch 10 stays at minimum", true, true, {2400, 1080, 10, 0, 2390, 1080, 0, 0},
       {12, 8, 12, 16}},
      {"ios landscape keeps sides apart", true, false, {2400, 1080, 40, 0, 2340, 1060, 0, 0}, {40, 8, 20, 20}},
      {"android portrait no mirroring", true, true, {1080, 2400, 0, 90, 1080, 2270, 0, 0}, {12, 90, 12, 40}},
      {"half-size interface halves the top", true, false, {1080, 2400, 0, 90, 1080, 2310, 540, 1200},
       {12, 45, 12, 8}},
      {"scaled margins round up", true, false, {1000, 2000, 25, 31, 950, 1900, 500, 1000}, {13, 16, 13, 35}},
      {"safe area outside the window counts as 0", true, false, {1000, 2000, -50, -20, 1200, 2100, 0, 0},
       {12, 8, 12, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compute_safe_margins(c.mobile, c.android, c.m), c.want) << c.what;
  }
}

}  // namespace
}  // namespace qdr
