/*
 * Runs a phone sign-in as one coroutine around a plugin that reports by signal. sign_in starts the
 * plugin and sleeps on _waiters unless the answer is already there. The auth_completed handler
 * stores the answer in _result and wakes it; the deadline timer, the plugin's destruction and the
 * destructor wake it without one. start must have been given a plugin first, otherwise both
 * providers are refused, and _busy lets one sign-in run at a time.
 */
#include "platform/backend/native_auth_service.h"

#include <QTimer>

#include "platform/backend/backend_text.h"
#include "platform/service_nodes.h"

namespace qdr {

ojson SignInCredential::to_json() const {
  ojson out = ojson::object();
  out["ok"] = ok;
  out["provider"] = provider;
  out["idToken"] = idToken;
  out["authorizationCode"] = authorizationCode;
  out["displayName"] = displayName;
  out["email"] = email;
  out["error"] = error;
  return out;
}

NativeAuth::NativeAuth(BackendHost host, QObject* parent) : QObject(parent), _host(std::move(host)) {
  service_nodes::add(NODE_NAME, this);
  _deadline = new QTimer(this);
  _deadline->setSingleShot(true);
  connect(_deadline, &QTimer::timeout, this, [this] { _waiters.wake_all(); });
}

NativeAuth::~NativeAuth() {
  service_nodes::remove(NODE_NAME, this);
  // Expired before the wake, so a sign_in that resumes sees it and returns without touching
  // members of the dying object.
  _life.reset();
  _waiters.wake_all();
}

NativeAuthPlugin* NativeAuth::find_platform_plugin() {
  // Only phone builds ship the native sign-in plugin.
  return nullptr;
}

void NativeAuth::start(NativeAuthPlugin* plugin) {
  // Cuts the earlier plugin off, so its late result or destruction cannot wake a sign-in of the
  // new one.
  if (_plugin) disconnect(_plugin, nullptr, this, nullptr);
  _plugin = plugin;
  if (!plugin) return;
  connect(plugin, &NativeAuthPlugin::auth_completed, this, &NativeAuth::_on_auth_completed);
  // A plugin that goes away wakes a waiting sign-in instead of leaving it busy.
  connect(plugin, &QObject::destroyed, this, [this] { _waiters.wake_all(); });
}

bool NativeAuth::is_google_available() const {
  std::string os = _host.os_name ? _host.os_name() : "";
  return _plugin && (os == "iOS" || os == "Android") && !google_client_id().empty();
}

bool NativeAuth::is_apple_available() const {
  std::string os = _host.os_name ? _host.os_name() : "";
  return _plugin && os == "iOS";
}

std::string NativeAuth::google_server_client_id() const {
  return _host.project_setting ? trimmed(_host.project_setting("quendrel_auth/google_server_client_id")) : "";
}

// iOS has its own client id; other systems use the server client id, so on Android a blank server
// id makes Google unavailable.
std::string NativeAuth::google_client_id() const {
  std::string os = _host.os_name ? _host.os_name() : "";
  if (os == "iOS")
    return _host.project_setting ? trimmed(_host.project_setting("quendrel_auth/google_ios_client_id")) : "";
  return google_server_client_id();
}

SignInCredential NativeAuth::_refusal(int provider, const std::string& error) {
  SignInCredential c;
  c.provider = provider;
  c.error = error;
  return c;
}

void NativeAuth::_on_auth_completed(const ojson& result) {
  _result = result.is_object() ? result : ojson::object();
  _waiters.wake_all();
}

QCoro::Task<SignInCredential> NativeAuth::sign_in(int provider) {
  if (_busy) co_return _refusal(provider, "busy");
  if (provider == PROVIDER_GOOGLE && !is_google_available()) co_return _refusal(provider, "unavailable");
  if (provider == PROVIDER_APPLE && !is_apple_available()) co_return _refusal(provider, "unavailable");
  if (provider != PROVIDER_GOOGLE && provider != PROVIDER_APPLE) co_return _refusal(provider, "unsupported");
  std::weak_ptr<char> life = _life;
  _busy = true;
  // Drops an answer that came in after an earlier timeout. This has to precede the plugin call,
  // which may deliver the new answer before it returns.
  _result.reset();
  if (provider == PROVIDER_GOOGLE) {
    _plugin->sign_in_google(google_client_id());
  } else {
    _plugin->sign_in_apple();
  }
  if (life.expired()) co_return _refusal(provider, "unavailable");
  if (!_result) {
    _deadline->start(std::max(1, timeout_ms));
    co_await _waiters.wait();
    if (life.expired()) co_return _refusal(provider, "unavailable");
    _deadline->stop();
  }
  _busy = false;
  // Waking without a result means the deadline passed or the plugin went away; the QPointer, null
  // after destruction, tells the two apart.
  if (!_result) co_return _refusal(provider, _plugin ? "timeout" : "unavailable");
  const ojson r = *_result;
  _result.reset();
  SignInCredential c;
  c.provider = provider;
  const ojson* token = read_any(r, "idToken");
  c.idToken = token ? value_text(*token) : "";
  // Success needs a token: ok true with an empty idToken ends as ok false, with the error
  // "unknown" when the plugin gave none.
  c.ok = read_bool(r, "ok", false) && !c.idToken.empty();
  const ojson* code = read_any(r, "authorizationCode");
  c.authorizationCode = code ? value_text(*code) : "";
  const ojson* mail = read_any(r, "email");
  c.email = mail ? value_text(*mail) : "";
  const ojson* name = read_any(r, "displayName");
  c.displayName = trimmed(name ? value_text(*name) : "");
  if (!c.ok) {
    const ojson* err = read_any(r, "error");
    std::string e = err ? value_text(*err) : "";
    c.error = e.empty() ? "unknown" : e;
  }
  co_return c;
}

void NativeAuth::sign_out() {
  if (!_plugin) return;
  std::string os = _host.os_name ? _host.os_name() : "";
  if (os == "Android" || _plugin->has_sign_out()) _plugin->sign_out();
}

}  // namespace qdr
