#pragma once
// The game's backend client as the service node, on the in-process fake backend's two gateways.

#include <memory>

#include "../platform/backend/backend_test_util.h"
#include "ui_test_env.h"

namespace qdr::test {

// Starts `server` on a free port and makes `api` its client; false when it could not listen.
inline bool start_fake_backend(TestHost& host, std::unique_ptr<FakeBackendServer>& server,
                               ui_test::ScopedNode<QuendrelApi>& api) {
  server = std::make_unique<FakeBackendServer>();
  if (!server->listen(0)) return false;
  api.emplace(host.make());
  api->start();
  api->allow_loopback_http = true;
  api->gateway_urls = {server->gateway_url(1), server->gateway_url(2)};
  return true;
}

}  // namespace qdr::test
