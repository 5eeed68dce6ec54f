// The game executable.

#include <QApplication>
#include <QTimer>

#include "platform/backend/quendrel_api_service.h"
#include "platform/locale_mgr.h"
#include "platform/thermal_guard.h"
#include "ui/shell/main_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quendrel");
  QApplication::setOrganizationName("Quendrel");
  // The global service nodes start before the root screen.
  qdr::LocaleMgr locale_mgr;
  locale_mgr.start();
  qdr::QuendrelApi api;
  api.start();
  qdr::ThermalGuard thermal_guard;
  thermal_guard.start();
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
