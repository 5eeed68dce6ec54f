#pragma once
// NativeAuth: the phone's own Google or Apple sign-in through the native plugin
// "QuendrelAuth". Desktop systems have no such plugin: there both providers are
// unavailable. The plugin is reached through NativeAuthPlugin, our own small layer.

#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "data/json_util.h"
#include "platform/backend/backend_host.h"
#include "platform/backend/gateway_result.h"
#include "platform/backend/wake_list.h"

class QTimer;

namespace qdr {

// What the native plugin offers: the two sign-in starts, an optional sign-out, and
// auth_completed with ok, idToken, authorizationCode, displayName, email, error.
// The result may arrive during the start call or later.
class NativeAuthPlugin : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void sign_in_google(const std::string& client_id) = 0;
  virtual void sign_in_apple() = 0;
  virtual bool has_sign_out() const { return false; }
  virtual void sign_out() {}

 signals:
  void auth_completed(const qdr::ojson& result);
};

struct SignInCredential {
  bool ok = false;
  int provider = 0;
  std::string idToken;
  std::string authorizationCode;
  std::string displayName;
  std::string email;
  std::string error;
  // Never log this: it carries the token.
  ojson to_json() const;
};

class NativeAuth : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "NativeAuth";
  static constexpr const char* PLUGIN_NAME = "QuendrelAuth";
  static constexpr const char* ERROR_CANCELLED = "cancelled";
  static constexpr int PROVIDER_GOOGLE = 2;
  static constexpr int PROVIDER_APPLE = 3;
  // A plugin that never answers is given up after this long, so the client is not busy for good.
  static constexpr int NATIVE_TIMEOUT_MS = 300000;

  explicit NativeAuth(BackendHost host = default_backend_host(), QObject* parent = nullptr);
  ~NativeAuth() override;

  // The platform's plugin; none on desktop systems.
  static NativeAuthPlugin* find_platform_plugin();
  // Start callback: hold on to the plugin (when there is one) and listen to its result.
  void start(NativeAuthPlugin* plugin = find_platform_plugin());

  bool has_plugin() const { return !_plugin.isNull(); }
  bool is_google_available() const;
  bool is_apple_available() const;
  bool is_busy() const { return _busy; }
  std::string google_client_id() const;
  std::string google_server_client_id() const;
  QCoro::Task<SignInCredential> sign_in(int provider);
  void sign_out();

  int timeout_ms = NATIVE_TIMEOUT_MS;

 private:
  void _on_auth_completed(const ojson& result);
  static SignInCredential _refusal(int provider, const std::string& error);

  BackendHost _host;
  QPointer<NativeAuthPlugin> _plugin;
  bool _busy = false;
  std::optional<ojson> _result;
  WakeList _waiters;
  QTimer* _deadline = nullptr;
  std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace qdr
