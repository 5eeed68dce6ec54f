// qdr-fake-backend: the loopback stand-in for the game backend, for tests and local play.
//   qdr-fake-backend --port P [--store FILE.json] [--idle-sec N] [--turn-sec N]
// --turn-sec: a room's turn length (0 = none); a late draft is aborted, a late battle lost by the side due.
// Prints "listening port=P gateway1=URL gateway2=URL" once ready; stops after N idle seconds (default 600).

#include <cstdio>

#include <QCoreApplication>
#include <QFile>

#include "tools/fake_backend/fake_backend_server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  int port = -1;
  int idle_sec = 600;
  int turn_sec = 90;
  QString store_path;
  for (int i = 1; i < args.size(); ++i) {
    bool ok = true;
    if (args[i] == "--port" && i + 1 < args.size()) {
      port = args[++i].toInt(&ok);
    } else if (args[i] == "--idle-sec" && i + 1 < args.size()) {
      idle_sec = args[++i].toInt(&ok);
    } else if (args[i] == "--turn-sec" && i + 1 < args.size()) {
      turn_sec = args[++i].toInt(&ok);
      if (turn_sec < 0 || turn_sec > 86400) ok = false;
    } else if (args[i] == "--store" && i + 1 < args.size()) {
      store_path = args[++i];
    } else {
      ok = false;
    }
    if (!ok || port > 65535 || idle_sec < 1 || idle_sec > 86400) port = -2;
  }
  if (port < 0) {
    std::fprintf(stderr, "usage: qdr-fake-backend --port P [--store FILE.json] [--idle-sec N] [--turn-sec N]\n");
    return 2;
  }
  qdr::FakeBackendServer server;
  server.turn_ms = static_cast<int64_t>(turn_sec) * 1000;
  if (!store_path.isEmpty()) {
    QFile f(store_path);
    bool ok = false;
    qdr::ojson store;
    if (f.open(QIODevice::ReadOnly)) store = qdr::parse_json(f.readAll().toStdString(), ok);
    if (!ok || !store.is_object()) {
      std::fprintf(stderr, "qdr-fake-backend: unreadable store file\n");
      return 1;
    }
    server.load_store(store);
  }
  if (!server.listen(static_cast<quint16>(port))) {
    std::fprintf(stderr, "qdr-fake-backend: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  QObject::connect(&server, &qdr::FakeBackendServer::idle, &app, &QCoreApplication::quit);
  server.set_idle_limit_ms(idle_sec * 1000);
  std::printf("listening port=%u gateway1=%s gateway2=%s\n", static_cast<unsigned>(server.port()),
              server.gateway_url(1).c_str(), server.gateway_url(2).c_str());
  std::fflush(stdout);
  return app.exec();
}
