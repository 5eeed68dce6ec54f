// `qdr api call` against an in-process fake backend.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "backend_test_util.h"

namespace qdr::test {
namespace {

// The exit code stays -1 and the output empty when the tool did not start or had to be killed.
struct ToolRun {
  int exit_code = -1;
  std::string out;
};

// The file is closed when f goes out of scope, so its bytes are written out before the tool opens
// it.
bool host_write(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(R"({"mapId":"CM_A","limit":5})") > 0;
}

ToolRun run_qdr(const QStringList& args) {
  QProcess p;
  p.start(QDR_BINARY, args);
  ToolRun r;
  if (!p.waitForStarted(5000)) return r;
  // The fake backend answers on this thread's event loop while the tool runs.
  if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000)) {
    // The process has to be ended and collected before p is destroyed at the return.
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.exit_code = p.exitCode();
  r.out = p.readAllStandardOutput().toStdString();
  return r;
}

// A blocking wait is enough here, because a bad port is refused at start-up and the program needs
// no answer from this thread. The result is -1 if it does not finish in time.
int run_qdr_exit_of_fake(const QString& exe) {
  QProcess p;
  p.start(exe, {"--port", "nope"});
  if (!p.waitForFinished(5000)) return -1;
  return p.exitCode();
}

TEST(QdrApiCall, PrintsTheResultOnOneLine) {
  ensure_qt_app();
  FakeBackendServer server;
  ASSERT_TRUE(server.listen(0));
  QTemporaryDir dir;
  QString req = dir.filePath("req.json");
  ASSERT_TRUE(host_write(req));
  QString gw = QString::fromStdString(server.gateway_url(1));

  ToolRun ok = run_qdr({"api", "call", "--gateway", gw, "QuendrelServer", "getCuratedMapLeaderboard", req});
  EXPECT_EQ(ok.exit_code, 0);
  // The whole output is compared, so key order and the single closing newline are part of what
  // callers can rely on.
  EXPECT_EQ(ok.out, R"({"ok":true,"tars_ret":0,"code":0,"rsp":{"base":{"code":0},"entries":[],"myEntry":{},"totalPlayers":0}})"
                    "\n");
  ASSERT_EQ(server.requests().size(), 1u);
  // The tool sends the file's object as it is and adds no userBase of its own.
  EXPECT_EQ(dump_json(server.requests()[0].req), R"({"mapId":"CM_A","limit":5})");

  FakeBackendServer::Fault f;
  // A refusal by the server is not a transport failure: tars_ret stays 0, the code carries -404,
  // and the exit code is 1.
  f.code = -404;
  server.add_fault(f);
  ToolRun refused = run_qdr({"api", "call", "--gateway", gw, "QuendrelServer", "pollRoomState", req});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "{\"ok\":false,\"tars_ret\":0,\"code\":-404,\"rsp\":{\"base\":{\"code\":-404}}}\n");

  // Exit code 2 means a wrong command line, here a missing --gateway; a request file that can't be
  // read gives 1.
  EXPECT_EQ(run_qdr({"api", "call", "QuendrelServer", "x", req}).exit_code, 2);
  EXPECT_EQ(run_qdr({"api", "call", "--gateway", gw, "QuendrelServer", "x", dir.filePath("missing.json")}).exit_code,
            1);
}

TEST(FakeBackendTool, ServesOnLoopbackAndStopsWhenIdle) {
  ensure_qt_app();
  QString exe = QFileInfo(QDR_BINARY).dir().filePath("qdr-fake-backend");
  ASSERT_TRUE(QFileInfo::exists(exe));
  QProcess fake;
  fake.start(exe, {"--port", "0", "--idle-sec", "2"});
  ASSERT_TRUE(fake.waitForStarted(5000));
  // Waits for a complete line, since reading sooner could return half of it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.canReadLine(); }, 5000));
  std::string line = fake.readLine().toStdString();
  ASSERT_EQ(line.rfind("listening port=", 0), 0u) << line;
  size_t at = line.find("gateway2=");
  ASSERT_NE(at, std::string::npos);
  // 9 is the length of "gateway2=". Everything after it is taken as the address and trimmed of its
  // newline, so that field has to stay last on the line.
  QString gw = QString::fromStdString(line.substr(at + 9)).trimmed();
  QTemporaryDir dir;
  QString req = dir.filePath("req.json");
  ASSERT_TRUE(host_write(req));
  ToolRun r = run_qdr({"api", "call", "--gateway", gw, "QuendrelServer", "listMyAsyncMatches", req});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, R"({"ok":true,"tars_ret":0,"code":0,"rsp":{"base":{"code":0},"matches":[]}})" "\n");
  // Nothing more comes: it stops by itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.state() == QProcess::NotRunning; }, 8000));
  EXPECT_EQ(fake.exitCode(), 0);
  EXPECT_EQ(run_qdr_exit_of_fake(exe), 2);
}

}  // namespace
}  // namespace qdr::test
