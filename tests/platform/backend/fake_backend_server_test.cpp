// The fake backend itself must survive what a broken client sends.

#include <QTcpSocket>

#include "backend_test_util.h"

namespace qdr::test {
namespace {

// Sends the bytes exactly as given, with no HTTP client to tidy them, and returns just the reply's
// status line. The waits run this thread's event loop, which lets the in-process server answer.
// The second wait ends when the server closes the connection; its result is ignored, so a
// connection left open costs five seconds and whatever arrived is still compared.
std::string exchange_raw(quint16 port, const QByteArray& bytes) {
  QTcpSocket sock;
  sock.connectToHost("127.0.0.1", port);
  if (!QTest::qWaitFor([&] { return sock.state() == QAbstractSocket::ConnectedState; }, 5000)) return "no connection";
  sock.write(bytes);
  QByteArray got;
  (void)QTest::qWaitFor(
      [&] {
        got += sock.readAll();
        return sock.state() == QAbstractSocket::UnconnectedState;
      },
      5000);
  got += sock.readAll();
  return got.left(got.indexOf("\r\n")).toStdString();
}

TEST(FakeBackendServer, AnswersBrokenRequestsAndStaysUp) {
  ensure_qt_app();
  FakeBackendServer server;
  ASSERT_TRUE(server.listen(0));
  struct Case {
    const char* name;
    QByteArray bytes;
    std::string status_line;
  };
  // The endless header has no closing blank line and the huge length no body, so both must be
  // refused before the request is complete. The gzip body has its full four bytes, so a short read
  // can't explain that 400.
  const Case cases[] = {
      {"garbage", "hello\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"negative length", "POST /gw1/QuendrelServer/signIn HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"huge length", "POST /gw1/QuendrelServer/signIn HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"endless header", "POST / HTTP/1.1\r\nX: " + QByteArray(FakeBackendServer::MAX_HEADER_BYTES + 10, 'a'),
       "HTTP/1.1 400 Bad Request"},
      {"bad gzip", "POST /gw1/QuendrelServer/signIn HTTP/1.1\r\nX-S-ZIP: gzip\r\nContent-Length: 4\r\n\r\n\x1f\x8bzz",
       "HTTP/1.1 400 Bad Request"},
      {"wrong path", "POST /nothing HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", "HTTP/1.1 404 Not Found"},
      {"not json", "POST /gw1/QuendrelServer/signIn HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 200 OK"},
  };
  // One server takes the cases in turn, so damage done by one shows up in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exchange_raw(server.port(), c.bytes), c.status_line);
  }
  // Still serving.
  EXPECT_EQ(exchange_raw(server.port(), "POST /gw1/QuendrelServer/signIn HTTP/1.1\r\nContent-Length: 10\r\n\r\n{\"req\":{}}"),
            "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace qdr::test
