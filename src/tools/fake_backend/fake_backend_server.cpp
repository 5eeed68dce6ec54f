/*
 * Runs a scriptable HTTP backend on the loopback address, with all its game data in one JSON
 * store. Bytes from each socket gather in _buffers until a request is whole; _handle then unpacks
 * it and either passes a "_fake" path to _control or logs the call, applies the first matching
 * fault and dispatches it to a servant. Every servant reads and writes the same _store, which the
 * control calls can dump, patch or reset. Faults that carry their own answer return before
 * dispatch and so leave the store alone. _send gives one answer per connection and then closes it,
 * and listen must succeed before port or gateway_url is of use.
 */
#include "tools/fake_backend/fake_backend_server.h"

#include <QString>
#include "tools/fake_backend/fake_backend_replies.h"

#include <algorithm>

#include <QDateTime>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "platform/backend/gzip_codec.h"

namespace qdr {

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string trim_ascii(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  // Header lines are split at the newline, which leaves a carriage return at the end: " 12\r"
  // becomes "12".
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // A fault may script a status not listed here; the status line still gets a phrase.
    default: return "Status";
  }
}

std::string guid_for(int64_t user_id, int64_t salt) {
  // 32 lower-case hex characters, different per account.
  uint64_t a = static_cast<uint64_t>(user_id) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(salt);
  // Unsigned arithmetic wraps without error, and nothing random goes in, so the same id and salt
  // give the same guid on every run.
  uint64_t b = a * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull;
  static const char* HEX = "0123456789abcdef";
  std::string out;
  for (uint64_t v : {a, b})
    for (int i = 15; i >= 0; --i) out.push_back(HEX[(v >> (i * 4)) & 0xF]);
  return out;
}

}  // namespace

// Names compare without regard to ASCII case. The first match wins, and an absent header reads as
// an empty string.
std::string FakeBackendServer::Request::header(const std::string& name) const {
  std::string want = lower(name);
  for (const auto& [k, v] : headers)
    if (lower(k) == want) return v;
  return "";
}

// Turns a control request into a fault. Numbers are clamped rather than refused, so a count of 0
// still gives a fault that fires once.
FakeBackendServer::Fault FakeBackendServer::Fault::from_json(const ojson& j) {
  Fault f;
  f.gateway = read_str(j, "gateway");
  f.function = read_str(j, "function");
  f.count = static_cast<int>(std::clamp<int64_t>(read_int(j, "count", 1), 1, 1000));
  f.status = static_cast<int>(std::clamp<int64_t>(read_int(j, "status", 0), 0, 599));
  // Kept optional because 0 is a code a test may want to force, which differs from leaving the
  // field out.
  f.code = opt_int(j, "code");
  f.tars_ret = opt_int(j, "tars_ret");
  f.stall = read_bool(j, "stall", false);
  f.trickle_ms = static_cast<int>(std::clamp<int64_t>(read_int(j, "trickle_ms", 0), 0, 10000));
  f.oversize = static_cast<qsizetype>(std::clamp<int64_t>(read_int(j, "oversize", 0), 0, 256 << 20));
  // The upper bounds are 256 MiB for oversize and 1 GiB here; both shifts still fit in an int.
  f.gzip_bomb = static_cast<qsizetype>(std::clamp<int64_t>(read_int(j, "gzip_bomb", 0), 0, 1024 << 20));
  // An empty string is a body as well: the fault then answers with no content. Values that are not
  // strings are ignored.
  if (const ojson* b = read_any(j, "body"); b && b->is_string()) f.raw_body = b->get<std::string>();
  f.gzip = read_bool(j, "gzip", false);
  return f;
}

// The TCP server and the timer are children of this object, so Qt deletes them with it. Loading an
// empty store fills in the defaults before any request can arrive.
FakeBackendServer::FakeBackendServer(QObject* parent) : QObject(parent) {
  _server = new QTcpServer(this);
  _server->setMaxPendingConnections(MAX_CONNECTIONS);
  connect(_server, &QTcpServer::newConnection, this, &FakeBackendServer::_on_new_connection);
  _idle = new QTimer(this);
  _idle->setSingleShot(true);
  connect(_idle, &QTimer::timeout, this, &FakeBackendServer::idle);
  load_store(ojson::object());
}

FakeBackendServer::~FakeBackendServer() = default;

// Binds to loopback only. Port 0 lets the system choose a free port, which port() then reports.
bool FakeBackendServer::listen(quint16 port) { return _server->listen(QHostAddress::LocalHost, port); }

quint16 FakeBackendServer::port() const { return _server->serverPort(); }

// The last part, such as "gw1", arrives as the first part of the request path and is the name a
// fault's gateway is matched against.
std::string FakeBackendServer::gateway_url(int n) const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/gw" + std::to_string(n);
}

// Zero or less turns the limit off. Otherwise the countdown starts now, and each complete request
// starts it again while it is running.
void FakeBackendServer::set_idle_limit_ms(int ms) {
  _idle->stop();
  if (ms > 0) {
    _idle->setInterval(ms);
    _idle->start();
  }
}

// Counts what was logged, so faulted calls are included, control calls are not, and counting stops
// when the log is full.
size_t FakeBackendServer::count_calls(const std::string& function) const {
  return static_cast<size_t>(std::count_if(_requests.begin(), _requests.end(),
                                           [&](const Request& r) { return r.function == function; }));
}

// Starts from the defaults and lets the given top-level keys replace them whole, without merging
// deeper. A store holding only "accounts" swaps that map and keeps next_user_id at 1000. Anything
// but an object gives the plain defaults.
void FakeBackendServer::load_store(const ojson& store) {
  ojson s = ojson::object();
  s["next_user_id"] = 1000;
  s["accounts"] = ojson::object();
  s["credentials"] = ojson::object();
  s["remote_settings"] = ojson::array();
  s["host_urls"] = ojson::array();
  s["server_time_offset_ms"] = 0;
  s["events"] = ojson::array();
  s["meta"] = ojson::object();
  s["curated_pack"] = ojson{{"version", ""}, {"sha256", ""}, {"pack_json", ""}};
  s["curated_scores"] = ojson::object();
  s["arena_leaderboard"] = ojson::array();
  s["comments"] = ojson::array();
  s["next_comment_id"] = 1;
  if (store.is_object())
    for (const auto& [k, v] : store.items()) s[k] = v;
  _store = std::move(s);
}

ojson FakeBackendServer::store_json() const { return _store; }

// The store's offset shifts room deadlines, the reported server time and comment timestamps
// together.
int64_t FakeBackendServer::_now_ms() const {
  return static_cast<int64_t>(QDateTime::currentMSecsSinceEpoch()) + read_int(_store, "server_time_offset_ms", 0);
}

// ---------------------------------------------------------------- HTTP

void FakeBackendServer::_on_new_connection() {
  // One signal may stand for several waiting connections, so all of them are taken.
  while (QTcpSocket* sock = _server->nextPendingConnection()) {
    // _buffers holds one entry per connection not yet answered, so that is what the limit counts.
    if (_buffers.size() >= static_cast<size_t>(MAX_CONNECTIONS)) {
      sock->abort();
      sock->deleteLater();
      continue;
    }
    _buffers[sock] = QByteArray();
    connect(sock, &QTcpSocket::readyRead, this, [this, sock] { _on_ready_read(sock); });
    connect(sock, &QTcpSocket::disconnected, this, [this, sock] {
      _buffers.erase(sock);
      sock->deleteLater();
    });
  }
}

// Runs for every chunk that arrives and parses the header afresh until the whole request is there.
void FakeBackendServer::_on_ready_read(QTcpSocket* sock) {
  auto it = _buffers.find(sock);
  // No entry means the socket has already been answered or put on hold.
  if (it == _buffers.end()) return;
  QByteArray& buf = it->second;
  buf.append(sock->readAll());
  qsizetype head_end = buf.indexOf("\r\n\r\n");
  if (head_end < 0) {
    // _send erases the map entry that buf refers to, so buf must not be touched after it; each
    // error path returns at once.
    if (buf.size() > MAX_HEADER_BYTES) _send(sock, 400, "{}");
    return;
  }
  QList<QByteArray> lines = buf.left(head_end).split('\n');
  if (lines.isEmpty()) return _send(sock, 400, "{}");
  QList<QByteArray> start = lines[0].trimmed().split(' ');
  if (start.size() < 2) return _send(sock, 400, "{}");
  std::vector<std::pair<std::string, std::string>> headers;
  qsizetype length = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    qsizetype colon = line.indexOf(':');
    // Lines without a colon, or with nothing before it, are skipped rather than refused.
    if (colon <= 0) continue;
    std::string key = line.left(colon).trimmed().toStdString();
    std::string value = trim_ascii(line.mid(colon + 1).toStdString());
    if (lower(key) == "content-length") {
      bool ok = false;
      length = QByteArray::fromStdString(value).toLongLong(&ok);
      if (!ok || length < 0) return _send(sock, 400, "{}");
    }
    headers.emplace_back(std::move(key), std::move(value));
  }
  // Refused on the declared length, before the body has been collected.
  if (length > MAX_BODY_BYTES) return _send(sock, 413, "{}");
  // The 4 is the blank line that ends the header: with head_end at 100 and a body of 20, 124 bytes
  // are needed.
  if (buf.size() < head_end + 4 + length) return;  // wait for the rest of the body
  QByteArray body = buf.mid(head_end + 4, length);
  buf.clear();
  // Only a complete request counts as activity, and a timer that has already run out is not
  // started again.
  if (_idle->interval() > 0 && _idle->isActive()) _idle->start();
  _handle(sock, start[0].toStdString(), start[1].toStdString(), std::move(headers), std::move(body));
}

// Takes the socket out of the server's hands: its buffer goes, this object's handlers are cut, and
// it deletes itself once disconnected. Callers must treat this as their last use of the socket.
void FakeBackendServer::_send(QTcpSocket* sock, int status, QByteArray body, int trickle_ms) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason(status) + "\r\n" +
                    "Content-Type: application/json\r\n" + "Content-Length: " + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n";
  _buffers.erase(sock);
  sock->disconnect(this);
  connect(sock, &QTcpSocket::disconnected, sock, &QObject::deleteLater);
  if (trickle_ms <= 0) {
    sock->write(head + body);
    // Qt sends what is still waiting to be written before it closes the connection.
    sock->disconnectFromHost();
    return;
  }
  // One byte per tick; bounded by the answer's length, and ends when the client leaves.
  sock->write(head);
  QPointer<QTcpSocket> guard(sock);
  // The timer belongs to the socket and is deleted with it. The position is shared because the
  // lambda needs a counter that outlives a single tick.
  auto* timer = new QTimer(sock);
  auto pos = std::make_shared<qsizetype>(0);
  connect(timer, &QTimer::timeout, sock, [guard, timer, body, pos] {
    if (!guard || guard->state() != QAbstractSocket::ConnectedState) return timer->stop();
    // The close takes a tick of its own: a 2-byte body at 50 ms is written at 50 and 100 ms and
    // the connection ends at 150 ms. The header has already announced the full length.
    if (*pos >= body.size()) {
      timer->stop();
      guard->disconnectFromHost();
      return;
    }
    guard->write(body.mid(*pos, 1));
    ++*pos;
  });
  timer->start(trickle_ms);
}

void FakeBackendServer::_handle(QTcpSocket* sock, const std::string& method, const std::string& path,
                                std::vector<std::pair<std::string, std::string>> headers, QByteArray body) {
  std::vector<std::string> parts;
  // Empty parts are dropped, so "/gw1/Utility/getComments" gives exactly three, with or without a
  // slash at the end.
  for (const QByteArray& p : QByteArray::fromStdString(path).split('/'))
    if (!p.isEmpty()) parts.push_back(p.toStdString());
  Request r;
  r.headers = std::move(headers);
  r.raw_body = body;
  // Either sign is enough to try unpacking. A body that fails to unpack, or exceeds the limit,
  // gets 400.
  if (r.header("X-S-ZIP") == "gzip" || looks_gzipped(body)) {
    QByteArray plain;
    if (gzip_inflate(body, MAX_INFLATED_BYTES, plain) != InflateStatus::OK) return _send(sock, 400, "{}");
    body = plain;
  }
  r.body = body.toStdString();
  bool ok = false;
  ojson doc = parse_json(r.body, ok);

  // Control calls are handled before logging and fault matching, so they neither show up among the
  // requests nor use up a fault. A body that is not valid JSON counts as an empty object.
  if (!parts.empty() && parts[0] == "_fake") {
    int status = 200;
    ojson out = _control(parts.size() > 1 ? parts[1] : "", ok ? doc : ojson::object(), status);
    return _send(sock, status, QByteArray::fromStdString(dump_json(out)));
  }
  if (method != "POST" || parts.size() != 3) return _send(sock, 404, "{}");
  r.gateway = parts[0];
  r.servant = parts[1];
  r.function = parts[2];
  if (ok && doc.is_object())
    if (const ojson* q = read_any(doc, "req")) r.req = *q;
  // Logged before faults apply, so a test also sees the calls it made fail.
  if (_requests.size() < MAX_LOGGED_REQUESTS) _requests.push_back(r);

  Fault* fault = nullptr;
  for (auto& f : _faults) {
    // The first match in the order added wins, and an empty gateway or function fits any.
    if (f.count > 0 && (f.gateway.empty() || f.gateway == r.gateway) && (f.function.empty() || f.function == r.function)) {
      fault = &f;
      break;
    }
  }
  Fault applied;
  if (fault) {
    // Copied because the erase below may remove the entry. After that, fault serves only to tell
    // whether there was one.
    applied = *fault;
    if (--fault->count <= 0)
      _faults.erase(std::remove_if(_faults.begin(), _faults.end(), [](const Fault& f) { return f.count <= 0; }),
                    _faults.end());
  }
  bool faulted = fault != nullptr;

  // The cases from here on are tried in order, so a fault with several of them set uses the first:
  // stall, status, body, oversize, gzip bomb, code, tars_ret.
  if (faulted && applied.stall) {
    // Hold the connection without answering; the server lets go on its own after a while.
    QPointer<QTcpSocket> guard(sock);
    // The same handover as in _send, without an answer. The time limit is tied to the socket and
    // lapses if the client leaves first.
    _buffers.erase(sock);
    sock->disconnect(this);
    connect(sock, &QTcpSocket::disconnected, sock, &QObject::deleteLater);
    QTimer::singleShot(STALL_LIMIT_MS, sock, [guard] {
      if (guard) guard->abort();
    });
    return;
  }
  if (faulted && applied.status > 0) return _send(sock, applied.status, "{}", applied.trickle_ms);
  if (faulted && applied.raw_body) {
    QByteArray b = QByteArray::fromStdString(*applied.raw_body);
    return _send(sock, 200, applied.gzip ? gzip_compress(b) : b, applied.trickle_ms);
  }
  if (faulted && applied.oversize > 0) {
    // Sent uncompressed, so the client meets the full size on the wire.
    QByteArray b = "{\"tars_ret\":0,\"rsp\":{\"pad\":\"" + QByteArray(applied.oversize, 'x') + "\"}}";
    return _send(sock, 200, b, applied.trickle_ms);
  }
  if (faulted && applied.gzip_bomb > 0) {
    // A run of spaces packs very tightly: the transfer is small and the size appears only when the
    // client inflates it.
    QByteArray b = "{\"tars_ret\":0,\"rsp\":{\"pad\":\"" + QByteArray(applied.gzip_bomb, ' ') + "\"}}";
    return _send(sock, 200, gzip_compress(b), applied.trickle_ms);
  }

  int64_t tars_ret = 0;
  ojson rsp;
  // A code fails inside an envelope whose tars_ret is 0, while a forced tars_ret fails the
  // envelope and leaves rsp empty. Neither reaches a servant.
  if (faulted && applied.code) {
    rsp = base_code(*applied.code);
  } else if (faulted && applied.tars_ret) {
    tars_ret = *applied.tars_ret;
    rsp = ojson::object();
  } else {
    // Cleared first, so only a submission made during this dispatch can suppress its answer.
    _drop_reply = false;
    rsp = r.req.is_object() ? _dispatch(r, tars_ret) : base_code(-1);
    // A submission taken but its answer lost on the way back.
    if (_drop_reply) return _send(sock, 500, "{}");
  }
  ojson answer = ojson::object();
  answer["tars_ret"] = tars_ret;
  answer["rsp"] = std::move(rsp);
  QByteArray out = QByteArray::fromStdString(dump_json(answer));
  // A fault that sets only gzip or trickle_ms is dispatched like any other call and just changes
  // how the answer is sent.
  if (gzip_answers || (faulted && applied.gzip)) out = gzip_compress(out);
  _send(sock, 200, out, faulted ? applied.trickle_ms : 0);
}

// ---------------------------------------------------------------- control

ojson FakeBackendServer::_control(const std::string& op, const ojson& body, int& status) {
  // Every operation answers with an object. Status keeps the caller's 200 unless the operation is
  // unknown or _room_control sets an error.
  ojson out = ojson::object();
  if (op == "fault") {
    const ojson* list = read_arr(body, "faults");
    if (list) {
      for (const ojson& f : *list) add_fault(Fault::from_json(f));
    } else {
      add_fault(Fault::from_json(body));
    }
    out["faults"] = static_cast<int64_t>(_faults.size());
  } else if (op == "store") {
    // Replaces the named top-level keys and keeps the rest, whereas "reset" goes back to the
    // defaults first.
    for (const auto& [k, v] : body.items()) _store[k] = v;
    out = _store;
  } else if (op == "dump") {
    out = _store;
  } else if (op == "requests") {
    ojson list = ojson::array();
    for (const Request& r : _requests)
      list.push_back(ojson{{"gateway", r.gateway}, {"servant", r.servant}, {"function", r.function}, {"req", r.req}});
    out["requests"] = std::move(list);
  } else if (op == "reset") {
    _faults.clear();
    _requests.clear();
    gzip_answers = false;
    // The body supplies the new store's contents; an empty one leaves the defaults.
    load_store(body);
  } else if (op == "room") {
    out = _room_control(body, status);
  } else if (op == "gzip") {
    gzip_answers = read_bool(body, "on", true);
  } else {
    status = 404;
  }
  return out;
}

// ---------------------------------------------------------------- the servants

ojson& FakeBackendServer::_account(int64_t user_id) { return _store["accounts"][std::to_string(user_id)]; }

// Without a token, a known guest keeps the account and anyone else gets a new one. With a token,
// the credential's owner decides which account is used, and a credential without an owner is
// linked to the current guest or to a new account.
ojson FakeBackendServer::_sign_in(const ojson& req) {
  const ojson empty = ojson::object();
  const ojson* ub = read_obj(req, "userBase");
  const ojson* auth = read_obj(req, "auth");
  if (!ub) ub = &empty;
  if (!auth) auth = &empty;
  int64_t current = read_int(*ub, "userId", 0);
  std::string guid = read_str(*ub, "guid");
  std::string token = read_str(*auth, "idToken");
  ojson& accounts = _store["accounts"];
  // Both the id and its guid must fit, so a user id alone does not bring an account back.
  auto known = [&](int64_t id) {
    const ojson* a = read_obj(accounts, std::to_string(id));
    return a && read_str(*a, "guid") == guid;
  };
  auto create = [&]() {
    int64_t id = read_int(_store, "next_user_id", 1000);
    _store["next_user_id"] = id + 1;
    ojson a = ojson::object();
    a["userId"] = id;
    // The counter has already moved on, so account 1000 is salted with 1001.
    a["guid"] = guid_for(id, read_int(_store, "next_user_id", 0));
    a["displayName"] = "Player" + std::to_string(id);
    a["provider"] = 1;
    a["email"] = "";
    _account(id) = a;
    return id;
  };
  int64_t uid = 0;
  if (token.empty()) {
    uid = (current > 0 && known(current)) ? current : create();
  } else {
    ojson& creds = _store["credentials"];
    // Lets a test script a refused login just by how its token begins.
    if (token.rfind("invalid", 0) == 0) return base_code(-401);
    ojson* cred = creds.contains(token) ? &creds[token] : nullptr;
    if (!cred) {
      // A token seen for the first time becomes a credential, and userId 0 marks it as having no
      // owner yet.
      creds[token] = ojson{{"provider", read_int(*auth, "provider", 2)}, {"email", read_str(*auth, "email")},
                           {"userId", 0}};
      cred = &creds[token];
    }
    int64_t owner = read_int(*cred, "userId", 0);
    int64_t me = (current > 0 && known(current)) ? current : 0;
    // Guest 1001 using a token owned by 1000 gets -409 with the profile of 1000. Sending it again
    // with confirmSwitch signs in as 1000. A caller with no known account has nothing to lose and
    // is not asked.
    if (owner > 0 && owner != me && !read_bool(*auth, "confirmSwitch", false) && me > 0) {
      ojson rsp = base_code(-409);
      const ojson* o = read_obj(accounts, std::to_string(owner));
      rsp["conflictProfile"] = ojson{{"displayName", o ? read_str(*o, "displayName") : ""}, {"userId", owner}};
      return rsp;
    }
    uid = owner > 0 ? owner : (me > 0 ? me : create());
    (*cred)["userId"] = uid;
    ojson& a = _account(uid);
    a["provider"] = read_int(*cred, "provider", 2);
    std::string mail = read_str(*cred, "email");
    if (!mail.empty()) a["email"] = mail;
    std::string hint = read_str(*auth, "displayName");
    // The suggested name is used only when the credential had no owner, so later sign-ins do not
    // undo a rename.
    if (!hint.empty() && owner == 0) a["displayName"] = hint;
  }
  const ojson& a = _account(uid);
  ojson rsp = base_ok();
  rsp["userBase"] = ojson{{"userId", uid}, {"guid", read_str(a, "guid")}};
  rsp["profile"] = ojson{{"displayName", read_str(a, "displayName")},
                         {"provider", read_int(a, "provider", 1)},
                         {"email", read_str(a, "email")}};
  rsp["serverTime"] = _now_ms();
  // Host URLs are left out when the list is empty, while settings are sent even then.
  if (const ojson* urls = read_arr(_store, "host_urls"); urls && !urls->empty()) rsp["hostUrls"] = *urls;
  if (const ojson* settings = read_arr(_store, "remote_settings")) rsp["settings"] = *settings;
  return rsp;
}

ojson FakeBackendServer::_dispatch(const Request& r, int64_t& tars_ret) {
  const ojson& req = r.req;
  if (r.servant == "Utility") return _utility(r.function, req);
  if (r.servant != "QuendrelServer") {
    tars_ret = -2;
    return ojson::object();
  }
  const ojson empty = ojson::object();
  const ojson* ub = read_obj(req, "userBase");
  if (!ub) ub = &empty;
  int64_t uid = read_int(*ub, "userId", 0);
  const std::string& fn = r.function;

  if (fn == "signIn") return _sign_in(req);
  if (fn == "updateProfile") {
    std::string name = read_str(req, "displayName");
    std::string mail = read_str(req, "email");
    // Names count in characters (code points), 2 to 20, as the account page counts them.
    const qsizetype chars = QString::fromStdString(name).toUcs4().size();
    if ((!name.empty() && (chars < 2 || chars > 20)) || (!mail.empty() && mail.find('@') == std::string::npos))
      return base_code(-400);
    // Checked first because _account would create an entry for an unknown id.
    if (!read_obj(_store["accounts"], std::to_string(uid))) return base_code(-401);
    ojson& a = _account(uid);
    if (!name.empty()) a["displayName"] = name;
    if (!mail.empty()) a["email"] = mail;
    return base_ok();
  }
  if (fn == "deleteAccount") {
    if (!read_obj(_store["accounts"], std::to_string(uid))) return base_code(-401);
    _store["accounts"].erase(std::to_string(uid));
    // The credentials stay but lose their owner, so the next sign-in with the same token links an
    // account as if for the first time.
    for (auto& [k, c] : _store["credentials"].items())
      if (read_int(c, "userId", 0) == uid) c["userId"] = 0;
    return base_ok();
  }
  if (fn == "reportEvent") {
    _store["events"].push_back(
        ojson{{"userId", uid}, {"event", read_str(req, "event")}, {"params", read_str(req, "params")}});
    return base_ok();
  }
  if (fn == "syncMetaProgress") {
    ojson merged = read_obj(req, "snapshot") ? req["snapshot"] : ojson::object();
    const ojson* old = read_obj(_store["meta"], std::to_string(uid));
    // Only metaXp is protected from going down: with 500 stored and 300 sent, the result is 500.
    // All other fields come from the client's snapshot.
    if (old) merged["metaXp"] = std::max(read_int(merged, "metaXp", 0), read_int(*old, "metaXp", 0));
    // Without a user id the caller still gets the merged snapshot, but nothing is stored.
    if (uid > 0) _store["meta"][std::to_string(uid)] = merged;
    ojson rsp = base_ok();
    rsp["merged"] = merged;
    return rsp;
  }
  if (fn == "getCuratedMaps") {
    const ojson& pack = _store["curated_pack"];
    ojson rsp = base_ok();
    // Version and hash must both agree. A pack with an empty version never counts as unchanged, so
    // its content is sent.
    bool same = !read_str(pack, "version").empty() && read_str(req, "clientPackVersion") == read_str(pack, "version") &&
                read_str(req, "clientPackSha256") == read_str(pack, "sha256");
    rsp["notModified"] = same;
    rsp["packJson"] = same ? std::string() : read_str(pack, "pack_json");
    return rsp;
  }
  if (fn == "submitCuratedMapScore") {
    std::string map = read_str(req, "mapId");
    ojson& list = _store["curated_scores"][map];
    if (!list.is_array()) list = ojson::array();
    const ojson* a = read_obj(_store["accounts"], std::to_string(uid));
    ojson entry{{"userId", uid}, {"displayName", a ? read_str(*a, "displayName") : ""},
                {"factionId", read_str(req, "factionId")}, {"difficulty", read_str(req, "difficulty")},
                {"daysTaken", read_int(req, "daysTaken", 0)}, {"score", read_int(req, "score", 0)}};
    bool replaced = false;
    for (auto& e : list)
      if (read_int(e, "userId", 0) == uid) {
        // Keeps one row per user with the best score. An equal or lower score leaves the old row,
        // and the flag is set regardless, so no second row is added.
        if (read_int(e, "score", 0) < read_int(entry, "score", 0)) e = entry;
        replaced = true;
      }
    if (!replaced) list.push_back(entry);
    return base_ok();
  }
  if (fn == "getCuratedMapLeaderboard") {
    std::vector<ojson> rows;
    if (const ojson* list = read_arr(_store["curated_scores"], read_str(req, "mapId")))
      for (const auto& e : *list) rows.push_back(e);
    // Equal scores keep their stored order and still get separate ranks: 90, 90, 70 rank as 1, 2,
    // 3.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ojson& a, const ojson& b) { return read_int(a, "score", 0) > read_int(b, "score", 0); });
    int64_t limit = std::clamp<int64_t>(read_int(req, "limit", 20), 1, 50);
    ojson entries = ojson::array();
    ojson mine = ojson::object();
    for (size_t i = 0; i < rows.size(); ++i) {
      ojson e = rows[i];
      e["rank"] = static_cast<int64_t>(i + 1);
      // The loop runs past the limit so that the caller's own rank is found even outside the
      // returned rows. Without a score, myEntry stays an empty object.
      if (read_int(e, "userId", 0) == uid) mine = e;
      if (static_cast<int64_t>(i) < limit) entries.push_back(e);
    }
    ojson rsp = base_ok();
    rsp["entries"] = std::move(entries);
    rsp["myEntry"] = std::move(mine);
    rsp["totalPlayers"] = static_cast<int64_t>(rows.size());
    return rsp;
  }
  if (fn == "getArenaLeaderboard") {
    ojson rsp = base_ok();
    ojson entries = ojson::array();
    int64_t limit = std::clamp<int64_t>(read_int(req, "limit", 8), 1, 50);
    // Sent in stored order without sorting, so the store must already hold the rows ranked.
    for (const auto& e : _store["arena_leaderboard"])
      if (static_cast<int64_t>(entries.size()) < limit) entries.push_back(e);
    rsp["entries"] = std::move(entries);
    return rsp;
  }
  if (fn == "matchmakeArena") return _matchmake(uid, req);
  if (fn == "pollRoomState") return _poll_room(req);
  if (fn == "submitRoomAction") return _submit_room(uid, req);
  if (fn == "listMyAsyncMatches") {
    ojson rsp = base_ok();
    rsp["matches"] = ojson::array();
    return rsp;
  }
  if (fn == "createAsyncMatch") {
    ojson rsp = base_ok();
    rsp["match"] = ojson{{"inviteCode", "INV" + std::to_string(uid)}};
    return rsp;
  }
  // These calls are accepted without keeping anything.
  if (fn == "joinAsyncMatch" || fn == "submitArenaResult" || fn == "submitAsyncTurn" || fn == "pollAsyncMatch")
    return base_ok();
  tars_ret = -3;  // no such function
  return ojson::object();
}

// Comments lie in one flat list: an entry with contentId 0 opens a thread, and a reply carries the
// id of the comment it answers in contentId.
ojson FakeBackendServer::_utility(const std::string& fn, const ojson& req) {
  const ojson empty = ojson::object();
  const ojson* ub = read_obj(req, "userBase");
  if (!ub) ub = &empty;
  int64_t uid = read_int(*ub, "userId", 0);
  ojson& comments = _store["comments"];
  // Counts unread replies from others only: a comment by user 7 with unread replies from 7, 8 and
  // 9 reports 2.
  auto comment_out = [&](const ojson& c) {
    int64_t id = read_int(c, "id", 0);
    int64_t unread = 0;
    for (const auto& x : comments)
      if (read_int(x, "contentId", 0) == id && read_int(x, "authorId", 0) != read_int(c, "authorId", 0) &&
          !read_bool(x, "read", false))
        ++unread;
    return ojson{{"id", id},
                 {"content", read_str(c, "content")},
                 {"timestamp", read_int(c, "timestamp", 0)},
                 {"unreadReplyCount", unread},
                 {"contentId", read_int(c, "contentId", 0)},
                 {"author", ojson{{"id", read_int(c, "authorId", 0)}}}};
  };
  if (fn == "getComments") {
    int64_t content_id = read_int(req, "contentId", 0);
    int64_t page = std::clamp<int64_t>(read_int(req, "pageSize", 20), 1, 100);
    int64_t last_seen = read_int(req, "lastSeenId", 0);
    bool desc = read_bool(req, "sortDesc", true);
    // Pointers into the store are fine here because nothing is added to the comments while the
    // page is built.
    std::vector<const ojson*> rows;
    for (const auto& c : comments)
      if (read_int(c, "contentId", 0) == content_id) rows.push_back(&c);
    std::stable_sort(rows.begin(), rows.end(), [desc](const ojson* a, const ojson* b) {
      return desc ? read_int(*a, "id", 0) > read_int(*b, "id", 0) : read_int(*a, "id", 0) < read_int(*b, "id", 0);
    });
    ojson list = ojson::array();
    bool more = false;
    int64_t next = 0;
    for (const ojson* c : rows) {
      int64_t id = read_int(*c, "id", 0);
      // The last id returned serves as the cursor. Ids 5 to 1, newest first with a page of 2, come
      // as 5 and 4, then with lastSeenId 4 as 3 and 2, then with 2 as 1.
      if (last_seen > 0 && (desc ? id >= last_seen : id <= last_seen)) continue;
      // Reached only when a further row exists, so a last page that is exactly full still reports
      // hasMore as false.
      if (static_cast<int64_t>(list.size()) >= page) {
        more = true;
        break;
      }
      list.push_back(comment_out(*c));
      next = id;
    }
    // The feedback servant answers its listings without a result code.
    ojson rsp = ojson::object();
    rsp["comments"] = std::move(list);
    rsp["hasMore"] = more;
    rsp["nextLastSeenId"] = more ? next : 0;
    return rsp;
  }
  if (fn == "updateComment") {
    std::string content = read_str(req, "content");
    if (content.empty() || uid <= 0) return base_code(-1);
    int64_t id = read_int(_store, "next_comment_id", 1);
    _store["next_comment_id"] = id + 1;
    // The timestamp is in whole seconds, unlike the milliseconds used for serverTime and room
    // deadlines.
    comments.push_back(ojson{{"id", id},
                             {"content", content},
                             {"timestamp", _now_ms() / 1000},
                             {"contentId", read_int(req, "contentId", 0)},
                             {"authorId", uid},
                             {"read", false}});
    ojson rsp = base_ok();
    rsp["commentId"] = id;
    return rsp;
  }
  if (fn == "markCommentAsRead") {
    int64_t id = read_int(req, "commentId", 0);
    for (auto& c : comments)
      if (read_int(c, "contentId", 0) == id || read_int(c, "id", 0) == id) c["read"] = true;
    return base_ok();
  }
  if (fn == "getUnreadCount") {
    int64_t total = 0, items = 0;
    for (const auto& head : comments) {
      // Only threads the caller opened count, not replies the caller wrote.
      if (read_int(head, "contentId", 0) != 0 || read_int(head, "authorId", 0) != uid) continue;
      int64_t n = read_int(comment_out(head), "unreadReplyCount", 0);
      total += n;
      // Two threads with 3 and 0 unread replies give a totalUnread of 3 and an itemsWithUnread of
      // 1.
      if (n > 0) ++items;
    }
    ojson rsp = ojson::object();
    rsp["totalUnread"] = total;
    rsp["itemsWithUnread"] = items;
    return rsp;
  }
  // An unknown function here fails inside the answer with tars_ret still 0, whereas _dispatch
  // reports one through tars_ret.
  return base_code(-3);
}

}  // namespace qdr
