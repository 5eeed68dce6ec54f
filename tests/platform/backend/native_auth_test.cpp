// The native sign-in over a test double of the phone plugin.

#include "backend_test_util.h"
#include "platform/backend/native_auth_service.h"

namespace qdr::test {
namespace {

using FakePlugin = FakeAuthPlugin;

// The service keeps working with the fixture's host and plugin after make() returns, so a test can
// change either one and see the effect on a service already started. Both outlive the service,
// which is local to each test.
class NativeAuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_app();
    host.os = "Android";
    // The spaces are deliberate: the id must come back trimmed, as server-id.
    host.settings["quendrel_auth/google_server_client_id"] = " server-id ";
    host.settings["quendrel_auth/google_ios_client_id"] = "ios-id";
  }
  // Passing false starts the service with a null plugin, as on a system that has none.
  std::unique_ptr<NativeAuth> make(bool with_plugin = true) {
    auto auth = std::make_unique<NativeAuth>(host.make());
    auth->start(with_plugin ? &plugin : nullptr);
    return auth;
  }
  TestHost host;
  FakePlugin plugin;
};

TEST_F(NativeAuthTest, AvailabilityFollowsPluginSystemAndClientId) {
  auto desktop = make(false);
  EXPECT_FALSE(desktop->is_google_available());
  EXPECT_FALSE(desktop->is_apple_available());
  SignInCredential c = await_task(desktop->sign_in(2));
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "unavailable");
  EXPECT_EQ(c.provider, 2);
  desktop->sign_out();  // nothing to call

  auto android = make();
  EXPECT_TRUE(android->is_google_available());
  EXPECT_FALSE(android->is_apple_available());
  EXPECT_EQ(android->google_client_id(), "server-id");
  EXPECT_EQ(await_task(android->sign_in(3)).error, "unavailable");
  EXPECT_EQ(await_task(android->sign_in(1)).error, "unsupported");
  // The same service object is asked again after the system changes, so availability and client id
  // are worked out at each call rather than fixed at start.
  host.os = "iOS";
  EXPECT_TRUE(android->is_apple_available());
  EXPECT_EQ(android->google_client_id(), "ios-id");
  host.os = "Linux";
  EXPECT_FALSE(android->is_google_available());
  // The refused sign-ins and the availability checks must not have reached the plugin.
  EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(NativeAuthTest, CredentialFromAnAnswerDuringTheCall) {
  auto auth = make();
  // The answer is set up beforehand and comes while sign_in is still calling the plugin, so the
  // service must be ready to receive it before it makes that call.
  plugin.answer_at_once = ojson::parse(
      R"({"ok":true,"idToken":"tok","authorizationCode":"ac","displayName":"  Ada  ","email":"ada@example.com"})");
  SignInCredential c = await_task(auth->sign_in(2));
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.idToken, "tok");
  EXPECT_EQ(c.authorizationCode, "ac");
  EXPECT_EQ(c.displayName, "Ada");
  EXPECT_EQ(c.error, "");
  EXPECT_EQ(plugin.calls, (std::vector<std::string>{"google:server-id"}));
  EXPECT_FALSE(auth->is_busy());
}

TEST_F(NativeAuthTest, LaterAnswersBusyAndEmptyTokens) {
  auto auth = make();
  auto first = watch(auth->sign_in(2));
  EXPECT_TRUE(auth->is_busy());
  // The refused second call must leave the first one pending, since the answer emitted next still
  // belongs to it.
  EXPECT_EQ(await_task(auth->sign_in(2)).error, "busy");
  // An ok answer with an empty token is no credential, so it ends as a failure with error unknown.
  emit plugin.auth_completed(ojson::parse(R"({"ok":true,"idToken":""})"));
  ASSERT_TRUE(wait_done(first));
  EXPECT_FALSE((*first)->ok);
  EXPECT_EQ((*first)->error, "unknown");

  // This can start only if the failed attempt before it cleared the busy state.
  auto second = watch(auth->sign_in(2));
  emit plugin.auth_completed(ojson::parse(R"({"ok":false,"error":"cancelled"})"));
  ASSERT_TRUE(wait_done(second));
  EXPECT_EQ((*second)->error, NativeAuth::ERROR_CANCELLED);
}

TEST_F(NativeAuthTest, APluginThatNeverAnswersIsGivenUp) {
  auto auth = make();
  auth->timeout_ms = 100;
  SignInCredential c = await_task(auth->sign_in(2));
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "timeout");
  EXPECT_FALSE(auth->is_busy());
  // Destroying the service while a sign-in waits wakes it without touching the service.
  auto waiting = watch(auth->sign_in(2));
  auth.reset();
  // Checked without running the event loop, so the destruction itself must have finished the
  // waiting sign-in.
  ASSERT_TRUE(waiting->has_value());
  EXPECT_FALSE((*waiting)->ok);
}

TEST_F(NativeAuthTest, SignOutOnAndroidOrWhenOffered) {
  auto auth = make();
  auth->sign_out();
  host.os = "iOS";
  auth->sign_out();
  plugin.offers_sign_out = true;
  auth->sign_out();
  // Three sign-outs give two plugin calls: Android calls it outright, iOS skips it at first, then
  // calls it once the plugin offers it.
  EXPECT_EQ(plugin.calls, (std::vector<std::string>{"sign_out", "sign_out"}));
}

}  // namespace
}  // namespace qdr::test
