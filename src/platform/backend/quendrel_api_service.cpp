/*
 * Posts JSON requests to the backend and reduces each ending to a GatewayResult. call_tars wraps
 * the request and picks the gateway, _exchange makes a single HTTP attempt and suspends until it
 * ends, and _read_outcome with parse_tars_response turns the raw outcome into a result. Timeout,
 * oversize, completion, close and the destructor all end an open attempt through _finish_exchange,
 * where the first one counts. That function resumes the waiting coroutine inline, so the client
 * may be gone afterwards; the _life token exists to detect this. The remaining code builds the
 * identity texts sent along and reads remote settings.
 */
#include "platform/backend/quendrel_api_service.h"

#include <algorithm>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "platform/backend/backend_text.h"
#include "platform/backend/gzip_codec.h"
#include "platform/campaign_trace.h"
#include "platform/locale_mgr.h"
#include "platform/service_nodes.h"

namespace qdr {

// One open HTTP request and the coroutine waiting for it.
struct QuendrelApi::Exchange {
  QPointer<QNetworkReply> reply;
  qsizetype reply_limit = MAX_REPLY_BYTES;
  // Set once an outcome is stored; later endings are then ignored and an await passes without
  // suspending.
  bool done = false;
  ExchangeOutcome outcome;
  std::coroutine_handle<> waiter;

  // Holds a plain pointer: the frame keeps the exchange alive, and the awaiter stays trivially destructible.
  struct Awaiter {
    Exchange* ex;
    bool await_ready() const noexcept { return ex->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { ex->waiter = h; }
    void await_resume() const noexcept {}
  };
};

// Blank entries are skipped, so "a, ,b" gives two gateways, and a value of nothing but commas and
// blanks falls back to the built-in pair.
std::vector<std::string> QuendrelApi::default_gateway_urls() {
  QByteArray env = qgetenv("QDR_BACKEND_GATEWAYS");
  if (!env.isEmpty()) {
    std::vector<std::string> out;
    for (const QByteArray& part : env.split(',')) {
      QByteArray t = part.trimmed();
      if (!t.isEmpty()) out.push_back(t.toStdString());
    }
    if (!out.empty()) return out;
  }
  return {"https://gw1.quendrel.invalid/api", "https://gw2.quendrel.invalid/api"};
}

QuendrelApi::QuendrelApi(BackendHost host, QObject* parent) : QObject(parent), _host(std::move(host)) {
  qRegisterMetaType<qdr::GatewayResult>();
  qRegisterMetaType<qdr::ojson>();
  service_nodes::add(NODE_NAME, this);
  _nam = new QNetworkAccessManager(this);
  // Redirects are not followed, so the request body goes to no other host; a 302 surfaces as a
  // plain status result.
  _nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  gateway_urls = default_gateway_urls();
  allow_loopback_http = qEnvironmentVariableIntValue("QDR_BACKEND_ALLOW_HTTP_LOOPBACK") == 1;
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &QuendrelApi::close);
}

QuendrelApi::~QuendrelApi() {
  service_nodes::remove(NODE_NAME, this);
  _closing = true;
  // Resumed coroutines see the expired token and touch nothing of ours.
  _life.reset();
  // Iterates over a copy, because _finish_exchange removes entries from _open.
  auto open = _open;
  for (auto& ex : open) {
    ExchangeOutcome out;
    out.transport_result = TRANSPORT_CONNECTION_ERROR;
    _finish_exchange(ex, out);
  }
  _sign_in_waiters.wake_all();
}

void QuendrelApi::start() {
  gateway_urls = default_gateway_urls();
  active_gateway_index = 0;
  if (_host.project_setting) {
    std::string v = trimmed(_host.project_setting("application/config/version"));
    if (!v.empty()) app_version = v;
    std::string b = trimmed(_host.project_setting("application/config/build_number"));
    if (!b.empty()) build_number = b;
  }
  if (LocaleMgr* lm = LocaleMgr::instance()) locale = lm->get_api_locale();
  _load_cached_auth();
  // A second start keeps the existing trace instead of adding another child.
  if (!campaign_trace) {
    campaign_trace = new CampaignTrace(this);
    campaign_trace->send_batch = [this](ojson batch) { return _send_campaign_trace(std::move(batch)); };
    campaign_trace->start();
  }
}

QString QuendrelApi::_locale_property() const { return QString::fromStdString(locale); }

void QuendrelApi::_set_locale_property(const QString& code) { locale = code.toStdString(); }

void QuendrelApi::close() {
  if (_closing) return;
  _closing = true;
  std::weak_ptr<char> life = _life;
  auto open = _open;
  for (auto& ex : open) {
    ExchangeOutcome out;
    out.transport_result = TRANSPORT_CONNECTION_ERROR;
    _finish_exchange(ex, out);
    // The resumed coroutine's caller may have deleted this client, and the next round would use
    // members.
    if (life.expired()) return;
  }
}

// ---------------------------------------------------------------- transport

QCoro::Task<GatewayResult> QuendrelApi::call_tars(std::string func_name, ojson req, std::string servant) {
  if (_closing) co_return GatewayResult::failure("shutdown");
  std::weak_ptr<char> life = _life;
  if (gateway_urls.empty()) co_return GatewayResult::failure("no_gateway");
  // At most two gateways are tried per call, each with the full timeout, so with the default 15 s
  // a call can take about 30 s.
  int attempts = static_cast<int>(std::min<size_t>(2, gateway_urls.size()));
  const ojson* comment_id = read_any(req, "commentId");
  // A new feedback comment must never be posted twice.
  if (servant == UTILITY_SERVANT && func_name == "updateComment" && comment_id && to_opt_int(*comment_id) == 0)
    attempts = 1;
  // Replies to these two functions may come without a code; the parser then counts a present rsp
  // object as code 0.
  bool return_only = servant == UTILITY_SERVANT && (func_name == "getComments" || func_name == "getUnreadCount");
  ojson payload = ojson::object();
  payload["req"] = std::move(req);
  std::string body = dump_json(payload);

  GatewayResult last = GatewayResult::failure("no_gateway");
  for (int i = 0; i < attempts; ++i) {
    ExchangeOptions opts;
    opts.timeout_ms = timeout_ms;
    opts.user_agent = build_user_agent();
    // Read anew for each attempt, so the second one uses the index moved at the end of the loop.
    std::string url = get_active_base_url() + "/" + servant + "/" + func_name;
    ExchangeOutcome out = co_await _exchange(url, body, opts);
    // The token is tested first, since _closing is itself a member of a client that may no longer
    // exist.
    if (life.expired() || _closing) co_return GatewayResult::failure("shutdown");
    GatewayResult r = _read_outcome(out, return_only);
    // A reply in which the function itself refused is final.
    if (r.ok || (r.tars_ret && *r.tars_ret == 0)) co_return r;
    last = std::move(r);
    // The move outlasts this call: later calls start at the new gateway, even when only one
    // attempt was allowed here. With two gateways, index 1 goes to (1 + 1) % 2 = 0.
    if (gateway_urls.size() > 1)
      active_gateway_index = static_cast<int>((static_cast<size_t>(std::max(0, active_gateway_index)) + 1) %
                                              gateway_urls.size());
  }
  co_return last;
}

// The arguments are taken by value so that the coroutine frame owns them across the suspension.
QCoro::Task<QuendrelApi::ExchangeOutcome> QuendrelApi::_exchange(std::string url, std::string body,
                                                                 ExchangeOptions opts) {
  QUrl qurl(QString::fromStdString(url), QUrl::StrictMode);
  if (!qurl.isValid() || qurl.host().isEmpty() || (qurl.scheme() != "https" && qurl.scheme() != "http")) {
    ExchangeOutcome bad;
    // Nothing is sent for such a URL; the value is 301 in Qt, so the caller gets
    // "request_failed_301".
    bad.start_error = QNetworkReply::ProtocolUnknownError;
    co_return bad;
  }
  QNetworkRequest rq(qurl);
  rq.setRawHeader("Content-Type", "application/json");
  rq.setRawHeader("Accept", "application/json");
  rq.setRawHeader("User-Agent", QByteArray::fromStdString(header_safe(opts.user_agent)));
  rq.setRawHeader("X-R-ZIP", "gzip");
  QByteArray bytes = QByteArray::fromStdString(body);
  // A body of exactly 1024 bytes goes out plain; from 1025 bytes on it is compressed and marked by
  // the header.
  if (bytes.size() > GZIP_BODY_OVER) {
    rq.setRawHeader("X-S-ZIP", "gzip");
    bytes = gzip_compress(bytes);
  }

  auto ex = std::make_shared<Exchange>();
  ex->reply_limit = opts.reply_limit;
  QNetworkReply* reply = _nam->post(rq, bytes);
  ex->reply = reply;
  _open.push_back(ex);
  // The handlers hold a weak pointer, so one that runs after the exchange is gone does nothing.
  std::weak_ptr<Exchange> wex = ex;

  // A real deadline for the whole attempt: a trickling server is cut off too.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, reply, [this, wex] {
    if (auto e = wex.lock()) {
      ExchangeOutcome out;
      out.transport_result = TRANSPORT_TIMEOUT;
      _finish_exchange(e, out);
    }
  });
  deadline->start(std::max(1, opts.timeout_ms));
  connect(reply, &QNetworkReply::readyRead, reply, [this, wex, reply] {
    auto e = wex.lock();
    // Nothing is read before the end, so the available bytes are the whole body so far, and an
    // oversized answer is cut off while still arriving. Exactly reply_limit bytes are accepted.
    if (e && reply->bytesAvailable() > e->reply_limit) {
      ExchangeOutcome out;
      out.transport_result = TRANSPORT_BODY_TOO_LARGE;
      out.http_code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      _finish_exchange(e, out);
    }
  });
  connect(reply, &QNetworkReply::finished, reply, [this, wex, reply] {
    auto e = wex.lock();
    if (!e) return;
    ExchangeOutcome out;
    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    out.http_code = status.isValid() ? status.toInt() : 0;
    QNetworkReply::NetworkError err = reply->error();
    // Qt reports HTTP 4xx and 5xx as errors in the ranges 201 to 299 and 401 to 499. With a status
    // present these are completed answers: a 404 arrives as error 203 and ends as a status result.
    // A connection dropped after a 200 line has an error outside both ranges and stays a transport
    // failure.
    bool got_status = status.isValid() && out.http_code > 0;
    bool transport_error = err != QNetworkReply::NoError && !(got_status && ((err >= 201 && err <= 299) ||
                                                                             (err >= 401 && err <= 499)));
    if (!got_status || transport_error) {
      switch (err) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::UnknownNetworkError:
          out.transport_result = TRANSPORT_CANT_CONNECT;
          break;
        case QNetworkReply::SslHandshakeFailedError:
          out.transport_result = TRANSPORT_TLS_ERROR;
          break;
        case QNetworkReply::TimeoutError:
          out.transport_result = TRANSPORT_TIMEOUT;
          break;
        // Also reached when the request finished without an error but no status came.
        default:
          out.transport_result = TRANSPORT_CONNECTION_ERROR;
      }
    } else {
      out.completed = true;
      out.body = reply->readAll();
      // Measured again, because the readyRead check covers just what had arrived when it last ran.
      if (out.body.size() > e->reply_limit) {
        out.completed = false;
        out.body.clear();
        out.transport_result = TRANSPORT_BODY_TOO_LARGE;
      }
    }
    _finish_exchange(e, std::move(out));
  });

  co_await Exchange::Awaiter{ex.get()};
  // Uses the frame's own exchange and no member, since the client may have been destroyed before
  // this resume.
  co_return std::move(ex->outcome);
}

void QuendrelApi::_finish_exchange(const std::shared_ptr<Exchange>& ex, ExchangeOutcome outcome) {
  // The first ending wins; without this a second one would overwrite the outcome and could resume
  // the coroutine again.
  if (ex->done) return;
  ex->done = true;
  ex->outcome = std::move(outcome);
  // ex must be the caller's own pointer and not an element of _open, which this line rearranges.
  _open.erase(std::remove(_open.begin(), _open.end(), ex), _open.end());
  if (QNetworkReply* reply = ex->reply.data()) {
    // Drop only our own connections (all made with the reply as context), then stop it.
    QObject::disconnect(reply, nullptr, reply, nullptr);
    for (QObject* child : reply->children()) QObject::disconnect(child, nullptr, reply, nullptr);
    // abort emits finished at once; with the handlers already disconnected it cannot come back
    // into this function.
    if (reply->isRunning()) reply->abort();
    // Deferred, because this may be running inside a signal of the reply or of its timer.
    reply->deleteLater();
  }
  // Must stay last: resume runs the waiting code inline, and that code may destroy this client.
  // The handle is cleared first so that it is used once.
  if (auto h = ex->waiter) {
    ex->waiter = {};
    h.resume();
  }
}

// The checks go from the outside in: request never started, exchange not completed, status other
// than 200, then the body. A 204 therefore counts as a failure too.
GatewayResult QuendrelApi::_read_outcome(const ExchangeOutcome& out, bool return_only) const {
  if (out.start_error != 0) return GatewayResult::failure("request_failed_" + std::to_string(out.start_error));
  if (!out.completed) return GatewayResult::transport(out.transport_result, out.http_code);
  if (out.http_code != 200) return GatewayResult::status(out.http_code);
  QByteArray body = out.body;
  // Recognised by its first bytes and not by a header; JSON text cannot begin with 0x1F.
  if (looks_gzipped(body)) {
    QByteArray plain;
    InflateStatus st = gzip_inflate(body, MAX_INFLATED_BYTES, plain);
    // Reported with status 200 because the exchange itself succeeded and only the inflated size
    // passed the bound.
    if (st == InflateStatus::TOO_LARGE) return GatewayResult::transport(TRANSPORT_BODY_TOO_LARGE, 200);
    if (st == InflateStatus::CORRUPT) return GatewayResult::failure("invalid_json");
    body = std::move(plain);
  }
  return parse_tars_response(std::string_view(body.constData(), static_cast<size_t>(body.size())), return_only);
}

GatewayResult QuendrelApi::parse_tars_response(std::string_view json_text, bool return_only) {
  bool ok = false;
  ojson doc = parse_json(json_text, ok);
  if (!ok || !doc.is_object()) return GatewayResult::failure("invalid_json");
  // The -1 defaults make a reply without its codes a failure instead of a success.
  int64_t tars_ret = -1;
  if (auto t = opt_int(doc, "tars_ret")) {
    tars_ret = *t;
  } else if (auto e = opt_int(doc, "")) {
    tars_ret = *e;
  }
  const ojson* rsp_in = read_obj(doc, "rsp");
  ojson rsp = rsp_in ? *rsp_in : ojson::object();
  int64_t code = -1;
  // A base object wins over a code beside it, even when base has no code of its own and so yields
  // -1. For example, tars_ret 0 with rsp.base.code -400 gives a parsed reply with code -400.
  if (const ojson* base = read_obj(rsp, "base")) {
    code = read_int(*base, "code", -1);
  } else if (read_any(rsp, "code")) {
    code = read_int(rsp, "code", -1);
  } else if (return_only && rsp_in) {
    code = 0;
  }
  return GatewayResult::reply(tars_ret, code, std::move(rsp));
}

std::string QuendrelApi::get_active_base_url() {
  if (gateway_urls.empty()) {
    gateway_urls = default_gateway_urls();
    active_gateway_index = 0;
  }
  // A negative index counts as 0 and one past the end wraps: 5 with two gateways selects entry 1.
  size_t idx = static_cast<size_t>(std::max(0, active_gateway_index)) % gateway_urls.size();
  std::string url = gateway_urls[idx];
  // call_tars adds its own slash, so one trailing slash is dropped here to avoid a double one.
  if (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// All or nothing: one bad entry rejects the whole list, which must hold 1 to 16 strings of at most
// 2048 bytes.
bool QuendrelApi::acceptable_gateway_list(const ojson& list) const {
  if (!list.is_array() || list.empty() || list.size() > 16) return false;
  for (const ojson& entry : list) {
    if (!entry.is_string()) return false;
    const std::string& s = entry.get_ref<const std::string&>();
    if (s.size() > 2048) return false;
    QUrl u(QString::fromStdString(s), QUrl::StrictMode);
    // The servant and function are appended to the entry as text, so after a "?" or "#" they would
    // no longer be part of the path.
    if (!u.isValid() || u.host().isEmpty() || !u.query().isEmpty() || !u.fragment().isEmpty()) return false;
    if (u.scheme() == "https") continue;
    bool loopback = u.host() == "127.0.0.1" || u.host() == "localhost" || u.host() == "::1";
    if (!(allow_loopback_http && u.scheme() == "http" && loopback)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- identity texts

std::string QuendrelApi::get_platform_tag() const {
  std::string os = _host.os_name ? _host.os_name() : "";
  if (os == "iOS") return "ios";
  if (os == "Android") return "android";
  if (os == "macOS") return "steam_mac";
  // Any other system name, an empty one included, gets this tag.
  return "steam_win";
}

std::string QuendrelApi::_language() const {
  // When a provider is set but returns blank, LocaleMgr is not asked and the locale field is next.
  // The system locale counts only if that field is blank too.
  if (locale_code_provider) {
    std::string c = trimmed(locale_code_provider());
    if (!c.empty()) return c;
  } else if (LocaleMgr* lm = LocaleMgr::instance()) {
    std::string c = trimmed(lm->current_code());
    if (!c.empty()) return c;
  }
  std::string l = trimmed(locale);
  if (!l.empty()) return l;
  std::string sys = _host.os_locale ? trimmed(_host.os_locale()) : "";
  return sys.empty() ? "en" : sys;
}

// With version 1.0.0, build 1, system Windows 10, model GenericDevice, no channel setting and
// language en, this gives "QD/1.0.0 (Windows; Windows 10; channel=steam; lang=en) B/1".
std::string QuendrelApi::build_user_agent() const {
  std::string os = _host.os_name ? trimmed(_host.os_name()) : "";
  std::string model = _host.device_model ? trimmed(_host.device_model()) : "";
  if (model.empty() || model == "GenericDevice") model = os;
  std::string version = _host.os_version ? trimmed(_host.os_version()) : "";
  std::string system = version.empty() ? os : os + " " + version;
  std::string channel =
      _host.project_setting ? trimmed(_host.project_setting("application/config/distribution_channel")) : "";
  if (channel.empty()) channel = os == "iOS" ? "apple" : os == "Android" ? "play" : "steam";
  return "QD/" + app_version + " (" + model + "; " + system + "; channel=" + channel + "; lang=" + _language() +
         ") B/" + build_number;
}

ojson QuendrelApi::build_user_base() const {
  ojson ub = ojson::object();
  ub["userId"] = user_id;
  ub["guid"] = guid;
  ub["ua"] = build_user_agent();
  ub["locale"] = _language();
  ub["appVersion"] = app_version;
  ub["platform"] = get_platform_tag();
  return ub;
}

// The offset is added to the device clock, so -2000 stands for a device running two seconds ahead.
// Without a clock function the offset alone is returned.
int64_t QuendrelApi::get_server_now_ms() const {
  int64_t now = _host.unix_ms ? _host.unix_ms() : 0;
  return now + server_time_offset_ms;
}

// Values of other types come back as text, so a stored true reads "true" and 5 reads "5".
std::string QuendrelApi::get_remote_setting(const std::string& akey, const std::string& default_val) const {
  const ojson* v = read_any(remote_settings, akey);
  return v ? value_text(*v) : default_val;
}

bool QuendrelApi::has_remote_setting(const std::string& akey) const {
  return read_any(remote_settings, akey) != nullptr;
}

std::string QuendrelApi::get_remote_setting_version(const std::string& akey, const std::string& default_ver) const {
  const ojson* v = read_any(remote_setting_versions, akey);
  return v ? value_text(*v) : default_ver;
}

}  // namespace qdr
