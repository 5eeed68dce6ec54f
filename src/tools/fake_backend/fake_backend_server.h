#pragma once
// A loopback stand-in for the game backend: a small HTTP/1.1 server on 127.0.0.1
// that answers both servants from a scriptable store, records every request and
// can be told to misbehave (statuses, refusal codes, stalls, trickles, huge or
// gzip-bomb answers). Used by the platform tests in-process and by qdr-fake-backend.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include "data/json_util.h"

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace qdr {

class FakeBackendServer : public QObject {
  Q_OBJECT

 public:
  // Bounds on what a client may send.
  static constexpr qsizetype MAX_HEADER_BYTES = 64 * 1024;
  static constexpr qsizetype MAX_BODY_BYTES = 8 * 1024 * 1024;
  static constexpr qsizetype MAX_INFLATED_BYTES = 16 * 1024 * 1024;
  static constexpr int MAX_CONNECTIONS = 64;
  static constexpr size_t MAX_LOGGED_REQUESTS = 1000;
  // A stalled answer is given up by the server itself after this time.
  static constexpr int STALL_LIMIT_MS = 60000;

  struct Request {
    std::string gateway;   // first path segment, e.g. "gw1"
    std::string servant;
    std::string function;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    QByteArray raw_body;   // as sent (maybe gzip)
    std::string body;      // the JSON text after inflation
    ojson req;             // the value under "req"
    std::string header(const std::string& name) const;  // case-insensitive, "" when absent
  };

  // One scripted misbehaviour, applied to the next `count` matching calls.
  struct Fault {
    std::string gateway;   // "" = any
    std::string function;  // "" = any
    int count = 1;
    int status = 0;            // answer with this HTTP status
    std::optional<int64_t> code;      // answer tars_ret 0 with rsp.base.code
    std::optional<int64_t> tars_ret;  // answer this framework return value
    bool stall = false;        // never answer (until the client gives up)
    int trickle_ms = 0;        // send the answer one byte per interval
    qsizetype oversize = 0;    // answer with this many bytes of padding JSON
    qsizetype gzip_bomb = 0;   // answer with gzip that inflates to this many bytes
    std::optional<std::string> raw_body;  // answer exactly this body (status 200)
    bool gzip = false;         // gzip the answer body (no header says so)
    static Fault from_json(const ojson& j);
  };

  explicit FakeBackendServer(QObject* parent = nullptr);
  ~FakeBackendServer() override;

  // Listens on 127.0.0.1; port 0 picks a free one.
  bool listen(quint16 port = 0);
  quint16 port() const;
  // Base address of gateway n (1 or 2): "http://127.0.0.1:P/gwN".
  std::string gateway_url(int n) const;
  // Stops by emitting idle() after this long without a request (0 = never).
  void set_idle_limit_ms(int ms);

  void add_fault(Fault f) { _faults.push_back(std::move(f)); }
  void clear_faults() { _faults.clear(); }
  // Gzip every answer (no header says so).
  bool gzip_answers = false;

  const std::vector<Request>& requests() const { return _requests; }
  void clear_requests() { _requests.clear(); }
  size_t count_calls(const std::string& function) const;

  // The scriptable store (see the keys in store_from_json).
  void load_store(const ojson& store);
  ojson store_json() const;
  ojson& store() { return _store; }
  // A room fault as POST /_fake/room sets it: "tamper", "drop_reply" or "abort" at action `seq` ("" = any room).
  bool add_room_fault(std::string op, std::string room, int64_t seq);
  // Length of a draft pick's or a battle command's turn in the rooms (0 = no deadlines).
  int64_t turn_ms = 90000;

 signals:
  void idle();

 private:
  struct Conn;
  void _on_new_connection();
  void _on_ready_read(QTcpSocket* sock);
  void _handle(QTcpSocket* sock, const std::string& method, const std::string& path,
               std::vector<std::pair<std::string, std::string>> headers, QByteArray body);
  void _send(QTcpSocket* sock, int status, QByteArray body, int trickle_ms = 0);
  ojson _dispatch(const Request& r, int64_t& tars_ret);
  ojson _control(const std::string& op, const ojson& body, int& status);
  ojson _sign_in(const ojson& req);
  ojson _utility(const std::string& fn, const ojson& req);
  ojson& _account(int64_t user_id);
  // The arena rooms (fake_backend_rooms.cpp).
  ojson _matchmake(int64_t uid, const ojson& req);
  ojson _poll_room(const ojson& req);
  ojson _submit_room(int64_t uid, const ojson& req);
  ojson _room_control(const ojson& body, int& status);
  void _room_deadlines(ojson& room);
  ojson _room_reply(const ojson& room) const;
  struct RoomFault {
    std::string op;    // "tamper", "drop_reply" or "abort"
    std::string room;  // "" = any room
    int64_t seq = 0;
  };
  std::vector<RoomFault> _room_faults;
  bool _drop_reply = false;
  int64_t _now_ms() const;

  QTcpServer* _server = nullptr;
  QTimer* _idle = nullptr;
  std::vector<Fault> _faults;
  std::vector<Request> _requests;
  ojson _store;
  std::map<QTcpSocket*, QByteArray> _buffers;
};

}  // namespace qdr
