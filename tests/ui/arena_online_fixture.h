#pragma once
// The online arena's test rig: a root-screen fixture on a test clock, the in-process fake backend with
// two accounts, the game's backend client (the player) and a second client for the scripted rival.

#include <memory>

#include "../platform/backend/backend_test_util.h"
#include "platform/fake_clock.h"
#include "player_input.h"
#include "shell_test_util.h"

namespace qdr::test {

class ArenaOnlineFixture : public ShellFixture {
 protected:
  static constexpr int64_t ME = 1001;
  static constexpr int64_t RIVAL = 1002;

  // `store` is merged over the two accounts.
  void start_backend(ojson store = ojson::object()) {
    use_clock = std::make_unique<ScopedSeam<Clock>>(clock);
    server = std::make_unique<FakeBackendServer>();
    server->turn_ms = 0;
    store["accounts"] = ojson{{"1001", ojson{{"userId", ME}}}, {"1002", ojson{{"userId", RIVAL}}}};
    server->load_store(store);
    ASSERT_TRUE(server->listen(0));
    // The rival's client first: the newest client is the game's service node.
    rival = std::make_unique<QuendrelApi>(host.make());
    rival->allow_loopback_http = true;
    rival->gateway_urls = {server->gateway_url(1), server->gateway_url(2)};
    rival->user_id = RIVAL;
    api.emplace(host.make());
    api->allow_loopback_http = true;
    api->gateway_urls = rival->gateway_urls;
  }
  void stop_backend() {
    rival.reset();
    api.reset();
    server.reset();
    use_clock.reset();
  }
  bool wait(const std::function<bool()>& done, int ms = 8000) { return QTest::qWaitFor(done, ms); }

  FakeClock clock;
  std::unique_ptr<ScopedSeam<Clock>> use_clock;
  TestHost host;
  std::unique_ptr<FakeBackendServer> server;
  ui_test::ScopedNode<QuendrelApi> api{ui_test::ScopedNode<QuendrelApi>::Deferred{}};
  std::unique_ptr<QuendrelApi> rival;
};

}  // namespace qdr::test
