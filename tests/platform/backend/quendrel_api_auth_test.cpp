// Sign-in, the cached sign-in file and the account calls against the fake backend.

#include <QFile>
#include <QSignalSpy>

#include "backend_test_util.h"
#include "data/error_log.h"
#include "platform/fake_clock.h"
#include "platform/fake_platform_info.h"
#include "platform/faulty_file_ops.h"
#include "platform/user_paths.h"

namespace qdr::test {
namespace {

using Fault = FakeBackendServer::Fault;

// Adds two helpers to the shared fixture. One scripts a sign-in reply: the rsp object is wrapped
// with tars_ret 0 and queued as a raw body, so a test can send fields the fake server would not
// produce itself. The other reads the cached sign-in back from disk, so a test can compare the
// file with the client's memory; it gives null JSON when there is no file to read.
class AuthTest : public BackendTest {
 protected:
  Fault answer(ojson rsp) {
    Fault f;
    f.raw_body = dump_json(ojson{{"tars_ret", 0}, {"rsp", std::move(rsp)}});
    return f;
  }
  ojson read_auth_file() {
    auto text = host.make().read_file(api->auth_file_path());
    bool ok = false;
    return text ? parse_json(*text, ok) : ojson();
  }
};

TEST_F(AuthTest, AnonymousSignInFillsTheIdentityAndCachesItPrivately) {
  server->store()["remote_settings"] = ojson::parse(R"([{"akey":"arena_season_id","value":"2027-S2","version":"4"}])");
  // Both spies are attached before the first sign-in, so their counts cover the whole test.
  QSignalSpy completed(api.get(), &QuendrelApi::sign_in_completed);
  QSignalSpy settings(api.get(), &QuendrelApi::remote_settings_changed);
  GatewayResult r = await_task(api->sign_in());
  ASSERT_TRUE(r.ok) << dump_json(r.to_json());
  EXPECT_EQ(api->user_id, 1000);
  EXPECT_EQ(api->guid.size(), 32u);
  EXPECT_EQ(api->display_name, "Player1000");
  EXPECT_EQ(api->auth_provider, QuendrelApi::PROVIDER_ANONYMOUS);
  EXPECT_EQ(api->get_remote_setting("arena_season_id"), "2027-S2");
  EXPECT_EQ(api->get_remote_setting_version("arena_season_id"), "4");
  // A key the server never sent reports the version as default rather than empty.
  EXPECT_EQ(api->get_remote_setting_version("missing"), "default");
  EXPECT_EQ(completed.count(), 1);
  EXPECT_EQ(settings.count(), 1);

  // The request: userBase and auth with the three anonymous keys only.
  const ojson& req = server->requests().back().req;
  // Compared as text, so an extra key such as an empty email would fail the test.
  EXPECT_EQ(dump_json(req["auth"]), R"({"provider":1,"idToken":"","steamId":""})");
  EXPECT_EQ(read_str(req["userBase"], "platform"), "steam_win");
  EXPECT_EQ(read_str(req["userBase"], "appVersion"), "2.3.4");

  QFile f(QString::fromStdString(api->auth_file_path()));
  ASSERT_TRUE(f.exists());
  // The permissions are masked to the group and other bits and must come out empty: nobody but the
  // owner may read or write the file.
  EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                               QFileDevice::WriteOther),
            QFileDevice::Permissions());
  ojson cached = read_auth_file();
  EXPECT_EQ(read_int(cached, "user_id", 0), 1000);
  EXPECT_EQ(read_str(cached, "guid"), api->guid);

  // Same settings again: no signal.
  EXPECT_TRUE(await_task(api->sign_in()).ok);
  EXPECT_EQ(settings.count(), 1);
  EXPECT_EQ(api->user_id, 1000);  // the server knew the guid

  // A new client starts with the cached identity, gateways and settings.
  auto second = std::make_unique<QuendrelApi>(host.make());
  // Has to be set before start(), which reads the cache: the cached gateways are plain http on
  // loopback and would otherwise be refused in favour of the defaults.
  second->allow_loopback_http = true;
  second->start();
  EXPECT_EQ(second->user_id, 1000);
  EXPECT_EQ(second->guid, api->guid);
  EXPECT_EQ(second->gateway_urls, api->gateway_urls);
  EXPECT_EQ(second->get_remote_setting("arena_season_id"), "2027-S2");
}

TEST_F(AuthTest, BrokenCacheFilesChangeNothing) {
  // An empty file, a list in place of an object, text cut short, and an object with fields of the
  // wrong kind. The last one parses, yet its text user_id counts as 0 and its empty gateway list
  // leaves the defaults in place.
  for (const char* text : {"", "[1,2]", "{not json", "{\"user_id\":\"many\",\"gateway_urls\":[]}"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(host.make().write_private_file(api->auth_file_path(), text));
    QuendrelApi fresh(host.make());
    fresh.start();
    EXPECT_EQ(fresh.user_id, 0);
    EXPECT_EQ(fresh.gateway_urls, QuendrelApi::default_gateway_urls());
  }
  // A cached gateway list that is not all https is ignored.
  ASSERT_TRUE(host.make().write_private_file(api->auth_file_path(),
                                             R"({"user_id":5,"gateway_urls":["http://evil.example/gw"]})"));
  QuendrelApi fresh(host.make());
  fresh.start();
  // The id is kept although the gateways beside it are refused, so one bad field does not discard
  // the whole file.
  EXPECT_EQ(fresh.user_id, 5);
  EXPECT_EQ(fresh.gateway_urls, QuendrelApi::default_gateway_urls());
}

TEST_F(AuthTest, ServerNamesAreCutWhereReadAndKept) {
  // Names are limited to 20 characters, not bytes: é takes two bytes but counts once, leaving room
  // for 19 more. Newline, tab and the direction override U+202E each become a space, which is why
  // two spaces stand before "evil". Trimming comes before the cut: cutting the padded name first
  // would leave only 18 x. The joiner U+200D stays, or the emoji would fall apart in two.
  const struct {
    std::string sent;
    std::string kept;
  } cases[] = {
      {std::string(200000, 'W'), std::string(20, 'W')},
      {"Ada\nLovelace\t\u202Eevil", "Ada Lovelace  evil"},
      {"  " + std::string(25, 'x') + "  ", std::string(20, 'x')},
      {"\u00e9" + std::string(30, 'e'), "\u00e9" + std::string(19, 'e')},
      {"\U0001F469\u200D\U0001F4BB ok", "\U0001F469\u200D\U0001F4BB ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    server->add_fault(answer(ojson{{"base", ojson{{"code", 0}}},
                                   {"userBase", ojson{{"userId", 7}, {"guid", std::string(32, 'a')}}},
                                   {"profile", ojson{{"displayName", c.sent}, {"provider", 1}}}}));
    ASSERT_TRUE(await_task(api->sign_in()).ok);
    EXPECT_EQ(api->display_name, c.kept);
    // The file must hold the cut name too, not the long one that was sent.
    EXPECT_EQ(read_str(read_auth_file(), "display_name"), c.kept);
  }
  // A cache written by an older build is cut as it is read; so is another account's name in a conflict.
  ASSERT_TRUE(host.make().write_private_file(
      api->auth_file_path(), dump_json(ojson{{"user_id", 5}, {"display_name", std::string(5000, 'n')}})));
  QuendrelApi fresh(host.make());
  fresh.start();
  EXPECT_EQ(fresh.display_name, std::string(20, 'n'));
  // Built by hand, as conflict_profile_of needs only the result and no request.
  GatewayResult conflict = GatewayResult::failure("conflict");
  conflict.code = QuendrelApi::CODE_AUTH_CONFLICT;
  conflict.rsp = ojson{{"conflictProfile", ojson{{"displayName", std::string(300, 'c')}, {"userId", 9}}}};
  EXPECT_EQ(read_str(QuendrelApi::conflict_profile_of(conflict), "displayName"), std::string(20, 'c'));
}

TEST_F(AuthTest, CacheWritesAreAtomicAndFailuresQuiet) {
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  // A copy of the file's text, taken before any failure is set up.
  const std::string before = *host.make().read_file(api->auth_file_path());
  FaultyFileOps faulty;
  ScopedSeam<FileOps> use(faulty);
  ErrorLogCapture log;
  // Gives the next sign-in something new to save; with unchanged settings, a skipped write and a
  // successful one could look the same.
  server->store()["remote_settings"] = ojson::parse(R"([{"akey":"rule_version","value":"9.9.9"}])");
  // The cache is written to a temporary file and then renamed over the old one. Failing the write
  // and then the rename covers both steps: either way the old file must stay whole and no .tmp may
  // be left behind, and the sign-in itself still succeeds.
  for (FileOp op : {FileOp::WRITE, FileOp::RENAME}) {
    faulty.fail(op, "quendrel_auth");
    ASSERT_TRUE(await_task(api->sign_in()).ok);
    EXPECT_EQ(*host.make().read_file(api->auth_file_path()), before);
    EXPECT_FALSE(faulty.exists(api->auth_file_path() + ".tmp"));
  }
  EXPECT_EQ(api->get_remote_setting("rule_version"), "9.9.9");  // memory moved on
  // A cache that can't be saved is not reported in the error log.
  EXPECT_TRUE(log.messages().empty());
  // The same file seam is still in place but no new failure is set, so this sign-in saves what the
  // earlier two could not.
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  EXPECT_NE(*host.make().read_file(api->auth_file_path()), before);
}

// Built without a host, the client takes its clock, device and paths from the process-wide seams.
// The fakes are declared before the client, so they are destroyed after it.
TEST_F(AuthTest, TheDefaultHostReadsThePlatformSeams) {
  FakeClock clock(1'800'000'000'000);
  FakePlatformInfo device;
  device.os = "Android";
  device.version = "15";
  device.model = "Tab S9";
  FixedUserPaths paths(host.dir.path().toStdString());
  ScopedSeam<Clock> use_clock(clock);
  ScopedSeam<PlatformInfo> use_device(device);
  ScopedSeam<UserPaths> use_paths(paths);
  QuendrelApi client;
  client.locale_code_provider = [] { return std::string("ko"); };
  // With no app settings to read, version and build fall back to 1.0.0 and 1, and Android gives
  // the channel play. The language comes from the provider.
  EXPECT_EQ(client.build_user_agent(), "QD/1.0.0 (Tab S9; Android 15; channel=play; lang=ko) B/1");
  EXPECT_EQ(client.get_server_now_ms(), 1'800'000'000'000);
  EXPECT_EQ(client.auth_file_path(), paths.file("quendrel_auth.json"));
  // Setting the Qt property by name must reach the same field that C++ code reads.
  client.setProperty("locale", QString("ja_JP"));
  EXPECT_EQ(client.locale, "ja_JP");
}

TEST_F(AuthTest, ConcurrentAnonymousSignInsSendOneRequest) {
  // Both calls start before the event loop runs again, so the second finds the first under way and
  // shares its reply. The two results are compared as text.
  auto a = watch(api->sign_in());
  auto b = watch(api->sign_in());
  EXPECT_TRUE(api->is_signing_in());
  ASSERT_TRUE(wait_done(a));
  ASSERT_TRUE(wait_done(b));
  EXPECT_EQ(server->count_calls("signIn"), 1u);
  EXPECT_TRUE((*a)->ok);
  EXPECT_EQ(dump_json((*a)->to_json()), dump_json((*b)->to_json()));
  EXPECT_FALSE(api->is_signing_in());
}

TEST_F(AuthTest, LinkedSignInsWaitAndSendOneAtATime) {
  // Three sign-ins are started back to back. Anonymous calls are merged, but linked ones are not,
  // even with the same credential: each waits its turn and sends its own request, which makes
  // three.
  auto anon = watch(api->sign_in());
  auto g1 = watch(api->sign_in(2, "tok-google", "", "code", "Ada", "ada@example.com"));
  auto g2 = watch(api->sign_in(2, "tok-google", "", "code", "Ada", "ada@example.com"));
  ASSERT_TRUE(wait_done(anon));
  ASSERT_TRUE(wait_done(g1));
  ASSERT_TRUE(wait_done(g2));
  ASSERT_EQ(server->count_calls("signIn"), 3u);
  const auto& reqs = server->requests();
  EXPECT_EQ(read_str(reqs[0].req["auth"], "idToken"), "");
  const ojson& linked = reqs[1].req["auth"];
  // A linked sign-in adds the four keys that the anonymous request leaves out, with confirmSwitch
  // false unless the caller asks for the switch.
  EXPECT_EQ(dump_json(linked),
            R"({"provider":2,"idToken":"tok-google","steamId":"","authorizationCode":"code","displayName":"Ada","email":"ada@example.com","confirmSwitch":false})");
  // The second linked call went out after the first came back, with its identity.
  EXPECT_EQ(read_int(reqs[2].req["userBase"], "userId", 0), 1000);
  EXPECT_TRUE((*g2)->ok);
  EXPECT_EQ(api->auth_provider, QuendrelApi::PROVIDER_GOOGLE);
  EXPECT_EQ(api->email, "ada@example.com");
  EXPECT_TRUE(api->can_manage_account());
}

TEST_F(AuthTest, ReplyFieldsAreTakenOnlyWhenSound) {
  // Known values are set by hand, so that a field kept can be told from a field replaced.
  api->guid = std::string(32, 'g');
  api->user_id = 7;
  api->email = "old@example.com";
  api->auth_provider = 2;
  const std::vector<std::string> before = api->gateway_urls;
  // Each field is judged by itself. The id 8 is taken, the guid one character short of 32 is not,
  // and the empty host list changes nothing. Provider 0 falls back to anonymous, and the email
  // ends up empty although the reply carries one.
  server->add_fault(answer(ojson::parse(R"({"base":{"code":0},"userBase":{"userId":8,"guid":")" +
                                        std::string(31, 'a') + R"("},"profile":{"provider":0,"email":"x@y"},
                                        "hostUrls":[],"serverTime":1700000005000})")));
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  EXPECT_EQ(api->user_id, 8);
  EXPECT_EQ(api->guid, std::string(32, 'g'));  // 31 characters: kept
  EXPECT_EQ(api->auth_provider, QuendrelApi::PROVIDER_ANONYMOUS);
  EXPECT_EQ(api->email, "");
  EXPECT_EQ(api->gateway_urls, before);
  // The offset is the server's time minus the host's clock: 1700000005000 - 1700000000000 = 5000.
  // Moving the host on by 1000 then gives 1700000006000, so server time runs on without another
  // request.
  EXPECT_EQ(api->server_time_offset_ms, 5000);
  host.now_ms += 1000;
  EXPECT_EQ(api->get_server_now_ms(), 1700000006000);

  server->add_fault(answer(ojson::parse(R"({"base":{"code":0},"userBase":{"guid":")" + std::string(32, 'b') +
                                        R"("},"hostUrls":["http://198.51.100.1/gw"]})")));
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  EXPECT_EQ(api->user_id, 8);  // missing: unchanged
  EXPECT_EQ(api->guid, std::string(32, 'b'));
  EXPECT_EQ(api->gateway_urls, before);  // plain http elsewhere than loopback: refused

  // Index 1 would point past the end of the one-entry list that follows, so taking a new list must
  // set it back to 0.
  api->active_gateway_index = 1;
  server->add_fault(answer(ojson::parse(R"({"base":{"code":0},"hostUrls":["https://a.example/gw"]})")));
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  EXPECT_EQ(api->gateway_urls, (std::vector<std::string>{"https://a.example/gw"}));
  EXPECT_EQ(api->active_gateway_index, 0);
}

TEST_F(AuthTest, HostileRepliesNeverBreakTheIdentity) {
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  const int64_t uid = api->user_id;
  const std::string guid = api->guid;
  const int64_t offset = api->server_time_offset_ms;
  // Values of the wrong kind or size in otherwise valid JSON. The lowest 64-bit serverTime would
  // overflow when the clock is subtracted, and 9.9e300 does not fit at all. A single entry that is
  // not text spoils a whole host list, and an address with a query is refused. Numbers sent as
  // text, such as the id "9", are not converted.
  const char* replies[] = {
      R"({"base":{"code":0},"userBase":[1,2],"profile":"x","settings":[1,"a",null,{"akey":5},{"akey":""}]})",
      R"({"base":{"code":0},"userBase":{"userId":"9","guid":12345},"profile":{"provider":"2","email":7}})",
      R"({"base":{"code":0},"serverTime":-9223372036854775808,"hostUrls":[1,"https://x.example"]})",
      R"({"base":{"code":0},"serverTime":9.9e300,"hostUrls":"https://x.example","settings":{"akey":"k"}})",
      R"({"base":{"code":0},"hostUrls":["https://a.example/gw?x=1"],"userBase":{"userId":1e300}})",
  };
  for (const char* rsp : replies) {
    SCOPED_TRACE(rsp);
    bool ok = false;
    server->add_fault(answer(parse_json(rsp, ok)));
    // Makes sure the reply text itself parses; otherwise the loop would not test what it is meant
    // to.
    ASSERT_TRUE(ok);
    EXPECT_TRUE(await_task(api->sign_in()).ok);
    EXPECT_EQ(api->guid, guid);
    EXPECT_EQ(api->auth_provider, QuendrelApi::PROVIDER_ANONYMOUS);
    // An unusable serverTime must leave the earlier offset alone, not reset it.
    EXPECT_EQ(api->server_time_offset_ms, offset);
    EXPECT_EQ(api->gateway_urls.size(), 2u);
    // None of the settings entries has a usable key: 5 is no text, and the empty one names
    // nothing.
    EXPECT_TRUE(api->remote_settings.empty());
  }
  // Only the last reply had a (saturated) number for the user id.
  EXPECT_NE(api->user_id, uid);
}

TEST_F(AuthTest, FailedSignInChangesNothingButIsSignalled) {
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  std::string guid = api->guid;
  // Attached after the first sign-in, so the count of 1 belongs to the failing one: listeners hear
  // of failures too.
  QSignalSpy completed(api.get(), &QuendrelApi::sign_in_completed);
  Fault f;
  f.status = 500;
  // One failure for each of the two gateways; with a single one, the retry on the other gateway
  // would succeed.
  f.count = 2;
  server->add_fault(f);
  GatewayResult r = await_task(api->sign_in());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.http_code, 500);
  EXPECT_EQ(api->guid, guid);
  EXPECT_EQ(api->user_id, 1000);
  EXPECT_EQ(completed.count(), 1);
}

TEST_F(AuthTest, ConflictAndSwitch) {
  // Account 1000 links the credential; a fresh anonymous account then meets it.
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  ASSERT_TRUE(await_task(api->sign_in(2, "tok-shared")).ok);
  // Drops the identity in memory as well as the file, so the next sign-in sends no known guid and
  // gets the new account 1001.
  api->clear_cached_auth();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(api->auth_file_path())));
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  ASSERT_EQ(api->user_id, 1001);
  GatewayResult r = await_task(api->sign_in(2, "tok-shared"));
  EXPECT_EQ(r.code, QuendrelApi::CODE_AUTH_CONFLICT);
  ojson other = QuendrelApi::conflict_profile_of(r);
  EXPECT_EQ(read_int(other, "userId", 0), 1000);
  // A conflict only reports the other account; the client stays on 1001 until the player confirms.
  EXPECT_EQ(api->user_id, 1001);
  // For any failure that is not a conflict the profile is empty, so callers can test for that.
  EXPECT_TRUE(QuendrelApi::conflict_profile_of(GatewayResult::failure("x")).empty());
  // The last argument is confirmSwitch. With it the same credential is accepted and the client
  // moves over to account 1000.
  r = await_task(api->sign_in(2, "tok-shared", "", "", "", "", true));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(api->user_id, 1000);
  EXPECT_EQ(await_task(api->sign_in(2, "invalid-token")).code, -401);
}

TEST_F(AuthTest, AccountCalls) {
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  size_t before = server->requests().size();
  EXPECT_EQ(await_task(api->delete_account()).error, "linked_account_required");
  EXPECT_EQ(await_task(api->update_profile("Bob")).error, "linked_account_required");
  // The count has not moved, so both refusals were made by the client itself without asking the
  // server.
  EXPECT_EQ(server->requests().size(), before);

  ASSERT_TRUE(await_task(api->sign_in(3, "tok-apple", "", "", "Ada", "ada@example.com")).ok);
  ASSERT_TRUE(api->can_manage_account());
  // An empty name means no change: it is sent as empty, and the client keeps the name it has while
  // the email is replaced in memory and in the file.
  EXPECT_TRUE(await_task(api->update_profile("", "new@example.com")).ok);
  EXPECT_EQ(api->display_name, "Ada");
  EXPECT_EQ(api->email, "new@example.com");
  EXPECT_EQ(read_str(read_auth_file(), "email"), "new@example.com");
  const ojson& req = server->requests().back().req;
  EXPECT_EQ(read_str(req, "displayName"), "");
  EXPECT_EQ(read_str(req, "email"), "new@example.com");
  // A name of 40 characters typed by the player is refused with a code, not cut to 20 as names
  // read from the server are.
  EXPECT_EQ(await_task(api->update_profile(std::string(40, 'n'))).code, QuendrelApi::CODE_INVALID_NAME);
  EXPECT_EQ(api->display_name, "Ada");

  int64_t linked_id = api->user_id;
  GatewayResult del = await_task(api->delete_account());
  EXPECT_TRUE(del.ok);
  // Ids are handed out in rising order, so a higher one shows that this is a fresh account and not
  // the deleted one.
  EXPECT_GT(api->user_id, linked_id);  // signed in anew, anonymously
  EXPECT_EQ(api->auth_provider, QuendrelApi::PROVIDER_ANONYMOUS);

  // Put in by hand, to show that signing out also forgets the settings of the old session.
  api->remote_settings["k"] = "v";
  GatewayResult out = await_task(api->sign_out_oauth());
  EXPECT_TRUE(out.ok);
  EXPECT_FALSE(api->has_remote_setting("k"));
}

TEST_F(AuthTest, UserAgentAndUserBaseFollowTheDevice) {
  struct Case {
    std::string os, version, model, channel, locale_code, field_locale;
    std::string ua, platform;
  };
  // An empty channel becomes play on Android and steam on Linux and macOS; a configured one is
  // trimmed and used. Only Android shows a model here: Linux gives its system name although a
  // model is set. An empty version leaves no trailing space, as in "iOS; iOS;". The language comes
  // from the provider, then from the locale field, and is en_US when both are blank.
  const Case cases[] = {
      {"Linux", "12", "GenericDevice", "", "", "zh_CN", "QD/2.3.4 (Linux; Linux 12; channel=steam; lang=zh_CN) B/77",
       "steam_win"},
      {"Android", "14", " Pixel 8 ", "", "ja", "zh_CN", "QD/2.3.4 (Pixel 8; Android 14; channel=play; lang=ja) B/77",
       "android"},
      {"iOS", "", "", " testflight ", "", "  ", "QD/2.3.4 (iOS; iOS; channel=testflight; lang=en_US) B/77", "ios"},
      {"macOS", "14.1", "", "", "", "de", "QD/2.3.4 (macOS; macOS 14.1; channel=steam; lang=de) B/77",
       "steam_mac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    // The device values are set before the client is made, so each case starts with a new client.
    host.os = c.os;
    host.os_version = c.version;
    host.model = c.model;
    host.settings["application/config/distribution_channel"] = c.channel;
    QuendrelApi client(host.make());
    client.start();
    client.locale = c.field_locale;
    std::string code = c.locale_code;
    client.locale_code_provider = [code] { return code; };
    EXPECT_EQ(client.build_user_agent(), c.ua);
    ojson ub = client.build_user_base();
    EXPECT_EQ(read_str(ub, "platform"), c.platform);
    EXPECT_EQ(read_str(ub, "ua"), c.ua);
    // userId has to come first, which matters because the object keeps its insertion order when
    // written out.
    EXPECT_EQ(ub.begin().key(), "userId");
  }
}

}  // namespace
}  // namespace qdr::test
