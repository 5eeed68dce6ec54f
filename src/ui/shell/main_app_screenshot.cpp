// Root screen: the debug screenshot mode.

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTimer>

#include "platform/locale_mgr.h"
#include "platform/user_paths.h"
#include "ui/menus/tutorial_overlay.h"
#include "ui/shell/main_app.h"

namespace qdr {

// Reads the scene name from the environment: a blank one does nothing, a run name starts a timed
// chain of shots, and any other goes straight to _enter_screenshot_scene without a picture.
void MainApp::_apply_screenshot_mode_if_requested() {
  const QString key = qEnvironmentVariable("QDR_SCREENSHOT_SCENE").trimmed().toLower();
  if (key.isEmpty()) return;
  const QString locale = qEnvironmentVariable("QDR_SCREENSHOT_LOCALE").trimmed();
  if (!locale.isEmpty()) {
    if (LocaleMgr* lm = LocaleMgr::instance()) lm->set_locale(locale.toStdString());
    _apply_locale_texts();
  }
  QStringList shots;
  // A scene's place in the list gives its file number, so the blanks in the "fix" list keep town
  // at 04, as in a full run.
  if (key == "home_only") shots = {"home"};
  else if (key == "all") shots = {"home", "world", "battle", "town", "arena"};
  else if (key == "fix") shots = {"", "", "", "town"};
  else {
    _enter_screenshot_scene(key);
    return;
  }
  QString prefix = qEnvironmentVariable("QDR_SCREENSHOT_PREFIX").trimmed();
  static const QRegularExpression safe("^[A-Za-z0-9_-]{1,32}$");
  // The prefix becomes part of a file name; a blank one, or one with a slash or dot, falls back to
  // "sim".
  if (!safe.match(prefix).hasMatch()) prefix = "sim";
  const QString dir = QString::fromStdString(UserPaths::current().data_dir()) + "/screenshots";
  QDir().mkpath(dir);
  // The town scene only switches the mode, so the world scene launches a campaign first.
  if (key == "fix") _enter_screenshot_scene("world");
  // Held by a shared pointer because the timers call it after this method has returned.
  auto run = std::make_shared<std::function<void(int)>>();
  QPointer<MainApp> self(this);
  *run = [self, shots, prefix, dir, run](int i) {
    if (!self) return;
    while (i < shots.size() && shots[i].isEmpty()) ++i;
    if (i >= shots.size()) {
      QFile done(dir + "/DONE");
      if (done.open(QIODevice::WriteOnly)) done.write("ok\n");
      return;
    }
    self->_enter_screenshot_scene(shots[i]);
    // The 96 ms wait goes back to the event loop, so that the scene can be laid out and painted
    // before the grab.
    QTimer::singleShot(6 * 16, self, [self, shots, prefix, dir, run, i] {
      if (!self) return;
      QImage img = self->grab().toImage();
      img.save(QString("%1/%2_%3_%4.png").arg(dir, prefix).arg(i + 1, 2, 10, QChar('0')).arg(shots[i]));
      (*run)(i + 1);
    });
  };
  (*run)(0);
}

void MainApp::_enter_screenshot_scene(const QString& scene) {
  if (scene == "home") {
    _show_mode("HOME");
  } else if (scene == "world") {
    ojson c = ojson::object();
    c["faction"] = "OPEN_DIFFUSION";
    c["mode"] = "BLACK_BOX";
    c["difficulty"] = "NORMAL";
    c["seed"] = 20261207;
    c["template"] = "STANDARD_RING";
    c["size"] = "STANDARD";
    c["players"] = 5;
    _on_campaign_setup_launch(c);
    tutorial_overlay->dismiss();
  } else if (scene == "town") {
    _show_mode("TOWN");
    // _show_mode dismisses the tutorial before it enters the mode; this call clears one opened on
    // entry.
    tutorial_overlay->dismiss();
  } else if (scene == "arena") {
    _show_mode("DRAFT");
  }
}

}  // namespace qdr
