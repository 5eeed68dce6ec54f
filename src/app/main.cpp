// The game executable.

#include <QApplication>
#include <QTimer>

#include "platform/audio/audio_mgr.h"
#include "platform/backend/native_auth_service.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/backend/user_feedback_service.h"
#include "platform/locale_mgr.h"
#include "platform/thermal_guard.h"
#include "ui/shell/main_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quendrel");
  QApplication::setOrganizationName("Quendrel");
  // The global service nodes start before the root screen; no start step needs another.
  qdr::AudioMgr audio;
  audio.start();
  qdr::LocaleMgr locale;
  locale.start();
  qdr::QuendrelApi api;
  api.start();
  qdr::ThermalGuard thermal;
  thermal.start();
  qdr::NativeAuth native_auth;
  native_auth.start();
  qdr::UserFeedback feedback(&api);
  qdr::MainApp window;
  window.show();
  // --close-after-ms N asks the window to close as a player would (smoke tests).
  const QStringList args = QApplication::arguments();
  int idx = args.indexOf("--close-after-ms");
  if (idx >= 0 && idx + 1 < args.size()) {
    bool ok = false;
    int ms = args[idx + 1].toInt(&ok);
    if (ok && ms >= 0) QTimer::singleShot(ms, &window, [&window] { window.close(); });
  }
  return QApplication::exec();
}
