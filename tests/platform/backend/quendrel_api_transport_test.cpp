// The gateway client against the loopback fake backend: what goes on the wire,
// how replies are read, fail-over, deadlines, size bounds and closing.

#include <QElapsedTimer>

#include "backend_test_util.h"
#include "platform/backend/gzip_codec.h"

namespace qdr::test {
namespace {

using Fault = FakeBackendServer::Fault;

// Only the gateway is set here; the caller adds the kind of failure to the returned Fault. Faults
// built without a gateway are not tied to one of the two.
Fault fault_on(const std::string& gateway) {
  Fault f;
  f.gateway = gateway;
  return f;
}

class TransportTest : public BackendTest {};

TEST_F(TransportTest, SendsThePathBodyAndHeadersInOrder) {
  ojson req = ojson::object();
  // The keys go in as b, then a, so the body check further down would fail if the client sorted
  // them on the way out.
  req["b"] = 2;
  req["a"] = "x";
  GatewayResult r = call("ping", req);
  // An unknown function: the framework says so (tars_ret not 0), so the second gateway is tried.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.tars_ret, -3);
  // A hard stop, because the lines below index entries 0 and 1.
  ASSERT_EQ(server->requests().size(), 2u);
  EXPECT_EQ(server->requests()[1].gateway, "gw2");
  const auto& got = server->requests()[0];
  EXPECT_EQ(got.gateway, "gw1");
  EXPECT_EQ(got.servant, "QuendrelServer");
  EXPECT_EQ(got.function, "ping");
  EXPECT_EQ(got.body, R"({"req":{"b":2,"a":"x"}})");
  EXPECT_EQ(got.header("Content-Type"), "application/json");
  EXPECT_EQ(got.header("Accept"), "application/json");
  EXPECT_EQ(got.header("User-Agent"), "QD/2.3.4 (Linux; Linux 12; channel=steam; lang=zh_CN) B/77");
  EXPECT_EQ(got.header("X-R-ZIP"), "gzip");
  // The body is far below the 1024 byte limit, so it goes out plain and the header that marks a
  // packed body must not appear.
  EXPECT_EQ(got.header("X-S-ZIP"), "");
  // The network layer may add headers of its own. They are filtered out, so only the relative
  // order of these four is compared.
  std::vector<std::string> ours;
  for (const auto& [k, v] : got.headers)
    if (k == "Content-Type" || k == "Accept" || k == "User-Agent" || k == "X-R-ZIP") ours.push_back(k);
  EXPECT_EQ(ours, (std::vector<std::string>{"Content-Type", "Accept", "User-Agent", "X-R-ZIP"}));
}

TEST_F(TransportTest, BodiesOver1024BytesGoOutGzipped) {
  // The JSON around an empty string is 16 bytes, so 1024 - 16 = 1008 letters give a body of
  // exactly 1024 bytes, and 1009 letters give 1025. That puts one case on each side of the limit.
  const std::string shell = R"({"req":{"s":""}})";
  for (size_t size : {size_t{1024}, size_t{1025}}) {
    server->clear_requests();
    ojson req = ojson::object();
    req["s"] = std::string(size - shell.size(), 'q');
    call("reportEvent", req);
    ASSERT_EQ(server->requests().size(), 1u);
    const auto& got = server->requests()[0];
    // body is the text after unpacking, raw_body the bytes as they travelled, so this holds for
    // both sizes.
    EXPECT_EQ(got.body.size(), size);
    if (size == 1024) {
      EXPECT_EQ(got.header("X-S-ZIP"), "");
      EXPECT_EQ(got.raw_body.toStdString(), got.body);
    } else {
      EXPECT_EQ(got.header("X-S-ZIP"), "gzip");
      EXPECT_TRUE(looks_gzipped(got.raw_body));
      // Over a thousand equal letters pack down to very little, so a body that was only labelled
      // as gzip would fail here.
      EXPECT_LT(got.raw_body.size(), 200);
    }
  }
}

TEST_F(TransportTest, GzipAnswerWithoutHeadersIsInflated) {
  // No header announces the compression, so the client has to recognise it from the bytes of the
  // reply.
  server->gzip_answers = true;
  GatewayResult r = call("reportEvent", ojson{{"event", "x"}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.code, 0);
}

TEST_F(TransportTest, FailOverMovesTheSharedGatewayAndLaterCallsKeepIt) {
  Fault f = fault_on("gw1");
  f.status = 503;
  server->add_fault(f);
  GatewayResult r = call("reportEvent");
  EXPECT_TRUE(r.ok);
  // The index counts from 0, so 1 is the second gateway. It belongs to the client, not to the
  // call, which is why the next call starts at gw2 and the total is three requests, not four.
  EXPECT_EQ(api->active_gateway_index, 1);
  r = call("reportEvent");
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(server->requests().size(), 3u);
  EXPECT_EQ(server->requests()[0].gateway, "gw1");
  EXPECT_EQ(server->requests()[1].gateway, "gw2");
  EXPECT_EQ(server->requests()[2].gateway, "gw2");
}

TEST_F(TransportTest, RefusalIsFinalAndKeepsTheGateway) {
  Fault f;
  // A code inside a well-formed reply with tars_ret 0 is the server's own answer. Another gateway
  // is not asked, unlike the unknown function above, where tars_ret itself is not 0.
  f.code = -409;
  server->add_fault(f);
  GatewayResult r = call("signIn");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.tars_ret, 0);
  EXPECT_EQ(r.code, -409);
  EXPECT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(api->active_gateway_index, 0);
}

TEST_F(TransportTest, FailuresAndTheirAttempts) {
  struct Case {
    const char* name;
    Fault fault;
    size_t gateways;
    size_t attempts;
    // Empty for a bad HTTP status: that failure is told by http_code alone.
    std::string error;
    std::optional<int> http_code;
  };
  Fault not_json;
  not_json.raw_body = "<html>busy</html>";
  // Two uses, so that the second gateway fails in the same way and the call as a whole fails.
  not_json.count = 2;
  Fault status;
  status.status = 502;
  status.count = 2;
  Fault array;
  array.raw_body = "[1,2]";
  array.count = 2;
  std::vector<Case> cases = {
      {"not json, two gateways", not_json, 2, 2, "invalid_json", std::nullopt},
      {"not json, one gateway", not_json, 1, 1, "invalid_json", std::nullopt},
      {"array body", array, 2, 2, "invalid_json", std::nullopt},
      {"bad status", status, 2, 2, "", 502},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_requests();
    // The case with one gateway uses up only one of its two faults; the rest would leak into the
    // next case.
    server->clear_faults();
    server->add_fault(c.fault);
    api->gateway_urls = {server->gateway_url(1)};
    if (c.gateways == 2) api->gateway_urls.push_back(server->gateway_url(2));
    // A failed call can move the index, and an index of 1 would not fit the list of one gateway.
    api->active_gateway_index = 0;
    GatewayResult r = call("reportEvent");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(server->requests().size(), c.attempts);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.http_code, c.http_code);
    // This field is for failures of the connection itself. Here a complete answer came back each
    // time.
    EXPECT_FALSE(r.transport_result.has_value());
  }
}

TEST_F(TransportTest, StalledAndTricklingServersFailAtTheDeadline) {
  api->timeout_ms = 400;
  // With a single gateway there is no fail-over, so the time measured below is that of one
  // attempt.
  api->gateway_urls = {server->gateway_url(1)};
  Fault stall;
  stall.stall = true;
  Fault trickle;
  // Bytes keep arriving, so a limit on silence alone would never trip. In 400 ms only about 20 of
  // them get through, and the call must still end.
  trickle.raw_body = R"({"tars_ret":0,"rsp":{"base":{"code":0},"pad":")" + std::string(200, 'p') + "\"}}";
  trickle.trickle_ms = 20;  // about 4.5 s for the whole answer, a byte every 20 ms
  for (const Fault& f : {stall, trickle}) {
    server->add_fault(f);
    QElapsedTimer clock;
    clock.start();
    GatewayResult r = call("reportEvent");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.transport_result, TRANSPORT_TIMEOUT);
    // The lower bound leaves some slack below 400 ms for the timer; the upper one stays well under
    // the 4.5 s of the full answer, so waiting for the end would be noticed.
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_LT(clock.elapsed(), 2500);
  }
}

TEST_F(TransportTest, OversizedAndBombAnswersAreCut) {
  api->gateway_urls = {server->gateway_url(1)};
  Fault big;
  // Two separate limits are passed by 1024 bytes each: this one counts the bytes received, the one
  // for the bomb counts what they unpack to.
  big.oversize = QuendrelApi::MAX_REPLY_BYTES + 1024;
  Fault bomb;
  bomb.gzip_bomb = QuendrelApi::MAX_INFLATED_BYTES + 1024;
  for (const Fault& f : {big, bomb}) {
    server->add_fault(f);
    GatewayResult r = call("reportEvent", ojson::object(), "QuendrelServer", 20000);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.transport_result, TRANSPORT_BODY_TOO_LARGE);
  }
}

TEST_F(TransportTest, ClosingWakesEveryOpenCallAndSendsNothingMore) {
  Fault stall;
  stall.stall = true;
  stall.count = 3;
  server->add_fault(stall);
  std::vector<std::shared_ptr<std::optional<GatewayResult>>> open;
  for (int i = 0; i < 3; ++i) open.push_back(watch(api->call_tars("reportEvent", ojson::object())));
  // Waits until all three requests have reached the server, so that close() meets calls that are
  // really under way and not some that have yet to start.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests().size() == 3; }, 5000));
  api->close();
  for (auto& slot : open) {
    // No event loop runs between close() and this check, so the results must be in place when
    // close() returns.
    ASSERT_TRUE(slot->has_value());  // woken at once, not at the deadline
    EXPECT_EQ((*slot)->error, "shutdown");
  }
  EXPECT_EQ(call("reportEvent").error, "shutdown");
  // Gives a stray retry time to show up. A call ended by closing must not fail over to gw2, and
  // the call made after closing must not go out at all.
  QTest::qWait(100);
  EXPECT_EQ(server->requests().size(), 3u);
}

TEST_F(TransportTest, DestroyingTheClientWakesOpenCalls) {
  Fault stall;
  stall.stall = true;
  server->add_fault(stall);
  auto slot = watch(api->call_tars("reportEvent", ojson::object()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests().size() == 1; }, 5000));
  // The slot is shared with the watcher and not owned by the client, so it can still be read after
  // the client is gone.
  api.reset();
  ASSERT_TRUE(slot->has_value());
  EXPECT_EQ((*slot)->error, "shutdown");
}

TEST_F(TransportTest, GatewayListEdges) {
  // The trailing slash is dropped, so joining the path does not produce a double one.
  api->gateway_urls = {server->gateway_url(1) + "/"};
  EXPECT_EQ(api->get_active_base_url(), server->gateway_url(1));
  EXPECT_TRUE(call("reportEvent").ok);

  // With an empty list calls are refused, yet the base URL still falls back to the first default
  // gateway.
  api->gateway_urls.clear();
  EXPECT_EQ(call("reportEvent").error, "no_gateway");
  EXPECT_EQ(api->get_active_base_url(), QuendrelApi::default_gateway_urls()[0]);

  api->gateway_urls = {"ftp://127.0.0.1/x"};
  EXPECT_EQ(call("reportEvent").error, "request_failed_301");

  // Nothing listens on port 1.
  api->gateway_urls = {"http://127.0.0.1:1/gw"};
  GatewayResult r = call("reportEvent");
  EXPECT_EQ(r.transport_result, TRANSPORT_CANT_CONNECT);
  EXPECT_EQ(r.http_code, 0);
}

TEST(ParseTarsResponse, ReadsEveryForm) {
  struct Case {
    const char* text;
    // When set, a reply counts as good without any code, as long as tars_ret is 0 and rsp is an
    // object. The same comments reply is ok with it and fails with code -1 without it.
    bool return_only;
    bool ok;
    int64_t tars_ret;
    int64_t code;
  };
  // Otherwise both numbers must be 0. The code comes from rsp.base or from rsp itself, and a
  // missing one reads as -1. An empty key stands in for tars_ret. A number in quotes is not
  // accepted and gives -1, while 2.9 is cut to 2.
  const Case cases[] = {
      {R"({"tars_ret":0,"rsp":{"base":{"code":-409}}})", false, false, 0, -409},
      {R"({"tars_ret":0,"rsp":{"base":{"code":0},"x":1}})", false, true, 0, 0},
      {R"({"tars_ret":0,"rsp":{"base":{}}})", false, false, 0, -1},
      {R"({"tars_ret":0,"rsp":{"code":7}})", false, false, 0, 7},
      {R"({"":0,"rsp":{"code":0}})", false, true, 0, 0},
      {R"({"rsp":{"code":0}})", false, false, -1, 0},
      {R"({"tars_ret":0,"rsp":{"comments":[]}})", true, true, 0, 0},
      {R"({"tars_ret":0,"rsp":{"comments":[]}})", false, false, 0, -1},
      {R"({"tars_ret":0})", true, false, 0, -1},
      {R"({"tars_ret":0,"rsp":[1]})", true, false, 0, -1},
      {R"({"tars_ret":"0","rsp":{"code":0}})", false, false, -1, 0},
      {R"({"tars_ret":2.9,"rsp":{"code":0}})", false, false, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GatewayResult r = QuendrelApi::parse_tars_response(c.text, c.return_only);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.tars_ret, c.tars_ret);
    EXPECT_EQ(r.code, c.code);
    // Holds even when the reply has no rsp or an array there, so callers can look up keys without
    // checking the type first.
    EXPECT_TRUE(r.rsp.is_object());
  }
  // Valid JSON that is not an object is refused with the same error as text that does not parse.
  for (const char* bad : {"", "nope", "[1]", "\"s\"", "{\"tars_ret\":0,"}) {
    GatewayResult r = QuendrelApi::parse_tars_response(bad);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "invalid_json");
  }
  // The printed forms carry only the keys of their kind.
  EXPECT_EQ(dump_json(GatewayResult::transport(TRANSPORT_TIMEOUT, 0).to_json()),
            R"({"ok":false,"transport_result":3,"http_code":0})");
  EXPECT_EQ(dump_json(GatewayResult::status(503).to_json()), R"({"ok":false,"http_code":503})");
  EXPECT_EQ(dump_json(GatewayResult::failure("shutdown").to_json()), R"({"ok":false,"error":"shutdown"})");
}

TEST(GzipCodec, RoundTripAndBounds) {
  QByteArray plain(100000, 'z');
  QByteArray packed = gzip_compress(plain);
  ASSERT_TRUE(looks_gzipped(packed));
  QByteArray out;
  // The limit is inclusive: 100000 bytes fit a limit of 100000, and one less is too large.
  EXPECT_EQ(gzip_inflate(packed, plain.size(), out), InflateStatus::OK);
  EXPECT_EQ(out, plain);
  EXPECT_EQ(gzip_inflate(packed, plain.size() - 1, out), InflateStatus::TOO_LARGE);
  // out still held the full text from the call before, so a failed call clears it and leaves no
  // partial data.
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(gzip_inflate(packed.left(packed.size() / 2), plain.size(), out), InflateStatus::CORRUPT);
  // Starts with the two gzip marker bytes, so the failure has to come from the inflating and not
  // from a look at the start.
  EXPECT_EQ(gzip_inflate(QByteArray("\x1f\x8bjunk", 6), 1000, out), InflateStatus::CORRUPT);
}

}  // namespace
}  // namespace qdr::test
