#pragma once
// Shared pieces of the backend tests: one Qt application, a loopback fake backend,
// a client pointed at its two gateways, and a way to wait for a coroutine.

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/backend/native_auth_service.h"
#include "platform/backend/quendrel_api_service.h"
#include "tools/fake_backend/fake_backend_server.h"

namespace qdr::test {

inline void ensure_qt_app() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "quendrel_platform_tests";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);  // lives for the whole test run
}

template <typename T>
QCoro::Task<void> store_result(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
  *out = co_await std::move(task);
}

// Starts watching a task; the result lands in the returned slot when it finishes.
template <typename T>
std::shared_ptr<std::optional<T>> watch(QCoro::Task<T>&& task) {
  auto out = std::make_shared<std::optional<T>>();
  store_result<T>(std::move(task), out);
  return out;
}

template <typename T>
bool wait_done(const std::shared_ptr<std::optional<T>>& slot, int ms = 5000) {
  return QTest::qWaitFor([&] { return slot->has_value(); }, ms);
}

// Runs a task to its end (or fails the test after `ms`).
template <typename T>
T await_task(QCoro::Task<T>&& task, int ms = 5000) {
  auto slot = watch(std::move(task));
  if (!wait_done(slot, ms)) {
    ADD_FAILURE() << "task did not finish in " << ms << " ms";
    return T{};
  }
  return std::move(**slot);
}

// Behaves as the phone's sign-in plugin would: answers during the call or later, when told.
class FakeAuthPlugin : public NativeAuthPlugin {
 public:
  std::optional<ojson> answer_at_once;
  std::vector<std::string> calls;
  bool offers_sign_out = false;
  void sign_in_google(const std::string& client_id) override {
    calls.push_back("google:" + client_id);
    if (answer_at_once) emit auth_completed(*answer_at_once);
  }
  void sign_in_apple() override {
    calls.push_back("apple");
    if (answer_at_once) emit auth_completed(*answer_at_once);
  }
  bool has_sign_out() const override { return offers_sign_out; }
  void sign_out() override { calls.push_back("sign_out"); }
};

// A fake desktop host with a private user folder and a settable clock.
struct TestHost {
  QTemporaryDir dir;
  int64_t now_ms = 1'700'000'000'000;
  std::string os = "Linux";
  std::string os_version = "12";
  std::string model = "GenericDevice";
  std::string channel;
  std::map<std::string, std::string> settings;

  BackendHost make() {
    BackendHost h = default_backend_host();
    h.unix_ms = [this] { return now_ms; };
    h.os_name = [this] { return os; };
    h.os_version = [this] { return os_version; };
    h.device_model = [this] { return model; };
    h.os_locale = [] { return std::string("en_US"); };
    h.project_setting = [this](const std::string& key) {
      auto it = settings.find(key);
      return it == settings.end() ? std::string() : it->second;
    };
    std::string path = dir.path().toStdString();
    h.user_data_dir = [path] { return path; };
    return h;
  }
};

// A fake backend and a client pointed at its two gateways.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_app();
    server = std::make_unique<FakeBackendServer>();
    ASSERT_TRUE(server->listen(0));
    host.settings["application/config/version"] = "2.3.4";
    host.settings["application/config/build_number"] = "77";
    make_api();
  }
  void TearDown() override {
    api.reset();
    server.reset();
    QCoreApplication::processEvents();
  }
  void make_api() {
    api = std::make_unique<QuendrelApi>(host.make());
    api->start();
    api->allow_loopback_http = true;
    api->gateway_urls = {server->gateway_url(1), server->gateway_url(2)};
    api->active_gateway_index = 0;
  }
  GatewayResult call(const std::string& fn, ojson req = ojson::object(), const std::string& servant = "QuendrelServer",
                     int ms = 5000) {
    return await_task(api->call_tars(fn, std::move(req), servant), ms);
  }

  TestHost host;
  std::unique_ptr<FakeBackendServer> server;
  std::unique_ptr<QuendrelApi> api;
};

}  // namespace qdr::test
