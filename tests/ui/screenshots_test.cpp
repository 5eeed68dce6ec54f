// The debug screenshot mode end to end: the real game binary, offscreen, writing its shots.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "screens_harness.h"
#include "ui/shell/main_app.h"
#include "ui/shell/screenshot_mode.h"

namespace qdr {
namespace {

// One run's private user folder and outcome. Since each run has its own folder, files() lists that
// run's output alone, and the folder is removed with the struct.
struct GameRun {
  QTemporaryDir user;
  int exit_code = -1;
  bool finished = false;

  QString shots() const { return user.filePath("screenshots"); }
  QStringList files() const {
    // Sorting by name puts "DONE" before the shots, as capitals sort before small letters; the
    // expected lists rely on that.
    return QDir(shots()).entryList(QDir::Files, QDir::Name);
  }
};

// Returns void because ASSERT_TRUE needs it. A failed start leaves this helper but not the test,
// so callers check r.finished, which is then still false.
void run_game(GameRun& r, const QString& scene, const QString& prefix = {}, const QString& asset_dir = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("QDR_USER_DIR", r.user.path());
  env.insert("QDR_SCREENSHOT_SCENE", scene);
  env.insert("QDR_SCREENSHOT_SIZE", "1280x720");
  // The default argument is a null string, which leaves the variable as inherited; an empty but
  // non-null string would be set.
  if (!prefix.isNull()) env.insert("QDR_SCREENSHOT_PREFIX", prefix);
  if (!asset_dir.isNull()) env.insert("QDR_ASSET_DIR", asset_dir);
  p.setProcessEnvironment(env);
  p.setProgram(QDR_GAME_BINARY);
  // A safety net: the game closes itself after a minute if the run hangs.
  p.setArguments({"--close-after-ms", "60000"});
  p.start();
  ASSERT_TRUE(p.waitForStarted(10000));
  // The wait outlasts the game's own 60-second limit, so killing it is the last resort.
  r.finished = p.waitForFinished(90000);
  if (!r.finished) {
    p.kill();
    p.waitForFinished(5000);
  }
  r.exit_code = p.exitCode();
}

TEST(ScreenshotsMode, AllScenesThenDone) {
#ifndef QDR_DEBUG_FEATURES
  GTEST_SKIP() << "built without the debug features";
#endif
  GameRun r;
  // The spaces and capitals check that the scene name is trimmed and matched without regard to
  // case.
  run_game(r, " ALL ");
  ASSERT_TRUE(r.finished) << "the game ends itself after the last shot";
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.files(), (QStringList{"DONE", "sim_01_home.png", "sim_02_world.png", "sim_03_battle.png",
                                    "sim_04_town.png", "sim_05_arena.png"}));
  QFile done(r.shots() + "/DONE");
  ASSERT_TRUE(done.open(QIODevice::ReadOnly));
  EXPECT_EQ(done.readAll(), QByteArray("ok\n"));
  const QImage home(r.shots() + "/sim_01_home.png");
  EXPECT_EQ(home.size(), QSize(1280, 720));
}

TEST(ScreenshotsMode, FixHomeOnlyPrefixAndEmptyAssets) {
#ifndef QDR_DEBUG_FEATURES
  GTEST_SKIP() << "built without the debug features";
#endif
  {
    GameRun r;
    run_game(r, "fix");
    ASSERT_TRUE(r.finished);
    // The single town shot keeps the number 04 it has in the full set.
    EXPECT_EQ(r.files(), (QStringList{"DONE", "sim_04_town.png"}));
  }
  {
    GameRun r;
    run_game(r, "home_only", "shot-A_1");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.files(), (QStringList{"DONE", "shot-A_1_01_home.png"}));
  }
  {
    // A prefix that would leave the folder becomes the default, and nothing lands outside.
    GameRun r;
    run_game(r, "home_only", "../x");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.files(), (QStringList{"DONE", "sim_01_home.png"}));
    const QStringList top = QDir(r.user.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_FALSE(top.contains("x_01_home.png"));
    EXPECT_FALSE(QFile::exists(r.user.filePath("x_01_home.png")));
  }
  {
    QTemporaryDir empty;
    GameRun r;
    run_game(r, "all", {}, empty.path());
    ASSERT_TRUE(r.finished) << "no assets at all still completes";
    // Five shots and the DONE marker.
    EXPECT_EQ(r.files().size(), 6);
  }
}

TEST(ScreenshotsMode, PrefixAndSizeRules) {
  EXPECT_EQ(ScreenshotMode::screenshot_prefix(""), "sim");
  EXPECT_EQ(ScreenshotMode::screenshot_prefix(" run_2-b "), "run_2-b");
  // In turn: a parent path, a separator, an inner space, a dot, letters outside ASCII, and 33
  // characters, which is too long. Outer spaces are trimmed, as the line before shows, while an
  // inner one makes the prefix invalid.
  for (const char* bad : {"../x", "a/b", "a b", "x.png", "\xC3\xA9t\xC3\xA9", "012345678901234567890123456789012"})
    EXPECT_EQ(ScreenshotMode::screenshot_prefix(QString::fromUtf8(bad)), "sim") << bad;
  EXPECT_EQ(ScreenshotMode::screenshot_window_size("1920x1080"), QSize(1920, 1080));
  EXPECT_EQ(ScreenshotMode::screenshot_window_size("844X390"), QSize(844, 390));
  // Missing, zero, oversized and malformed sizes all fall back to 1280x720 instead of failing.
  for (const char* bad : {"", "0x0", "99999x10", "1280*720", "wide"})
    EXPECT_EQ(ScreenshotMode::screenshot_window_size(bad), QSize(1280, 720)) << bad;
}

}  // namespace
}  // namespace qdr
