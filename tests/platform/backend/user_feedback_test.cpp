// The feedback channel: threads, replies, paging and its refusals.

#include "backend_test_util.h"
#include "platform/backend/user_feedback_service.h"

namespace qdr::test {
namespace {

using Fault = FakeBackendServer::Fault;

class FeedbackTest : public BackendTest {
 protected:
  // The service keeps a plain pointer to the client, so it is made after the base class has built
  // the client and dropped before the base class takes it down.
  void SetUp() override {
    BackendTest::SetUp();
    feedback = std::make_unique<UserFeedback>(api.get());
  }
  void TearDown() override {
    feedback.reset();
    BackendTest::TearDown();
  }
  void sign_in() { ASSERT_TRUE(await_task(api->sign_in()).ok); }
  // Builds a row as the fake server stores it. A content_id of 0 makes it the head of a thread,
  // any other value a reply to the head with that id. The timestamp grows with the id, so both
  // give the same order.
  static ojson comment(int64_t id, int64_t content_id, int64_t author, const std::string& text) {
    return ojson{{"id", id},           {"content", text}, {"timestamp", 1700000000 + id},
                 {"contentId", content_id}, {"authorId", author}, {"read", false}};
  }
  std::unique_ptr<UserFeedback> feedback;
};

TEST_F(FeedbackTest, RefusalsSendNothing) {
  // Nobody has signed in yet, which is enough to refuse the listing.
  ojson r = await_task(feedback->fetch_feedback_list());
  EXPECT_EQ(dump_json(r), R"({"ok":false,"error":"account_unavailable"})");
  EXPECT_EQ(read_str(await_task(feedback->submit_feedback("  \t ")), "error"), "empty_content");
  // 0 is the contentId of a thread head, so it cannot name a thread to reply to. A blank reply
  // gives this same error, not the empty_content of a new thread.
  EXPECT_EQ(read_str(await_task(feedback->submit_reply("hi", 0)), "error"), "invalid_reply");
  EXPECT_EQ(read_str(await_task(feedback->submit_reply("   ", 4)), "error"), "invalid_reply");
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(FeedbackTest, PostsTrimmedWithTheMailAndTheUtilityIdentity) {
  sign_in();
  // Text and mail are trimmed separately before the mail is appended in brackets.
  ojson r = await_task(feedback->submit_feedback("  The map froze  ", " ada@example.com "));
  EXPECT_TRUE(read_bool(r, "ok", false));
  const auto& got = server->requests().back();
  EXPECT_EQ(got.servant, "Utility");
  EXPECT_EQ(got.function, "updateComment");
  EXPECT_EQ(read_str(got.req, "content"), "The map froze (Email: ada@example.com)");
  EXPECT_EQ(read_int(got.req, "businessType", 0), 12);
  // Both ids are 0 for a new thread: there is no existing comment to change and no head to hang it
  // under.
  EXPECT_EQ(read_int(got.req, "commentId", -1), 0);
  EXPECT_EQ(read_int(got.req, "contentId", -1), 0);
  ojson ub = got.req["userBase"];
  // Checks the order of the keys too: userId has to come first.
  EXPECT_EQ(dump_json(ojson(ub.items().begin().key())), R"("userId")");
  EXPECT_EQ(read_str(ub, "username"), "Player1000");
  EXPECT_EQ(read_str(ub, "guid"), api->guid);
  EXPECT_EQ(read_str(ub, "ua"), api->build_user_agent());
  EXPECT_FALSE(ub.contains("platform"));
  // Without a client of its own the service uses the global node.
  UserFeedback via_node;
  EXPECT_EQ(dump_json(via_node.build_user_base()), dump_json(ub));
}

TEST_F(FeedbackTest, NewCommentsAreNeverPostedTwiceButListingsFailOver) {
  sign_in();
  Fault down;
  // gw2 stays healthy, so a second attempt would succeed. A post is still not repeated, since a
  // failed answer does not prove that the comment was not stored.
  down.gateway = "gw1";
  down.status = 503;
  down.count = 10;
  server->add_fault(down);
  server->clear_requests();
  EXPECT_FALSE(read_bool(await_task(feedback->submit_feedback("lost")), "ok", true));
  EXPECT_EQ(server->requests().size(), 1u);
  // Puts the next call back on the failing gateway, wherever the last one left the shared index.
  api->active_gateway_index = 0;
  EXPECT_FALSE(read_bool(await_task(feedback->submit_reply("also lost", 3)), "ok", true));
  EXPECT_EQ(server->requests().size(), 2u);
  api->active_gateway_index = 0;
  ojson list = await_task(feedback->fetch_feedback_list());
  EXPECT_TRUE(read_bool(list, "ok", false));
  // One request for each of the two posts, then two for the listing, which only reads and may be
  // repeated.
  EXPECT_EQ(server->requests().size(), 4u);
  EXPECT_EQ(server->requests().back().gateway, "gw2");
}

TEST_F(FeedbackTest, ListsOnlyOwnThreadHeadsPageByPage) {
  sign_in();
  // A reference into the server's own store, so the rows pushed below are what the next listing
  // serves.
  ojson& store = server->store()["comments"];
  store = ojson::array();
  for (int64_t id = 1; id <= 5; ++id) store.push_back(comment(id, 0, 1000, "mine " + std::to_string(id)));
  store.push_back(comment(6, 0, 4242, "someone else"));
  store.push_back(comment(7, 2, 1, "support reply"));
  ojson page = await_task(feedback->fetch_feedback_list(3));
  ASSERT_TRUE(read_bool(page, "ok", false)) << dump_json(page);
  std::vector<int64_t> ids;
  for (const auto& c : page["comments"]) ids.push_back(read_int(c, "id", 0));
  // The server's first page is 6, 5, 4: the stranger's thread is dropped.
  EXPECT_EQ(ids, (std::vector<int64_t>{5, 4}));
  // Two rows for a page of three do not mean the end. Whether there is more follows from the
  // server's page, not from the rows left after filtering.
  EXPECT_TRUE(read_bool(page, "hasMore", false));
  int64_t cursor = read_int(page, "nextLastSeenId", 0);
  EXPECT_EQ(cursor, 4);
  page = await_task(feedback->fetch_feedback_list(3, cursor));
  ids.clear();
  for (const auto& c : page["comments"]) ids.push_back(read_int(c, "id", 0));
  EXPECT_EQ(ids, (std::vector<int64_t>{3, 2, 1}));
  EXPECT_FALSE(read_bool(page, "hasMore", true));
  // 0 is the cursor of a finished listing.
  EXPECT_EQ(read_int(page, "nextLastSeenId", -1), 0);
  // Entry 1 is thread 2, the one that comment 7 replies to.
  EXPECT_EQ(read_int(page["comments"][1], "unreadReplyCount", 0), 1);
  EXPECT_EQ(read_int(server->requests().back().req, "lastSeenId", 0), 4);
}

TEST_F(FeedbackTest, RepliesComeOldestFirstAndReadMarksCount) {
  sign_in();
  ASSERT_TRUE(read_bool(await_task(feedback->submit_feedback("head")), "ok", false));
  ojson& store = server->store()["comments"];
  store.push_back(comment(10, 1, 1, "support one"));
  store.push_back(comment(11, 1, 1, "support two"));
  // The rows above were pushed by hand with ids 10 and 11. Moving the counter past them gives the
  // reply below id 12, so it is the newest.
  server->store()["next_comment_id"] = 12;
  ASSERT_TRUE(read_bool(await_task(feedback->submit_reply(" thanks ", 1)), "ok", false));
  EXPECT_EQ(read_int(server->requests().back().req, "contentId", 0), 1);

  ojson unread = await_task(feedback->get_unread_count());
  // Only the two support replies count; the user's own reply does not, and both belong to one
  // thread.
  EXPECT_EQ(dump_json(unread), R"({"ok":true,"totalUnread":2,"itemsWithUnread":1})");

  ojson replies = await_task(feedback->fetch_replies(1));
  ASSERT_TRUE(read_bool(replies, "ok", false));
  std::vector<std::string> texts;
  for (const auto& c : replies["comments"]) texts.push_back(read_str(c, "content"));
  EXPECT_EQ(texts, (std::vector<std::string>{"support one", "support two", "thanks"}));

  host.now_ms = 1700000123999;
  api->server_time_offset_ms = 1000;
  EXPECT_TRUE(read_bool(await_task(feedback->mark_comment_as_read(1)), "ok", false));
  // The host clock plus the offset is 1700000124999 ms, cut down to whole seconds: server time,
  // not local time and not rounded.
  EXPECT_EQ(read_int(server->requests().back().req, "readTime", 0), 1700000124);
  EXPECT_EQ(dump_json(await_task(feedback->get_unread_count())), R"({"ok":true,"totalUnread":0,"itemsWithUnread":0})");

  Fault down;
  down.status = 500;
  // One failure for each gateway. The counts are still present as 0, so a reader has to look at ok
  // to tell this from no unread replies.
  down.count = 2;
  server->add_fault(down);
  EXPECT_EQ(dump_json(await_task(feedback->get_unread_count())), R"({"ok":false,"totalUnread":0,"itemsWithUnread":0})");
}

TEST_F(FeedbackTest, AnAccountSwitchDuringTheListingGivesAnEmptyPage) {
  sign_in();
  server->store()["comments"] = ojson::array({comment(1, 0, 1000, "mine")});
  Fault slow;
  slow.function = "getComments";
  // A byte per millisecond keeps the listing under way while the account changes below.
  slow.trickle_ms = 1;
  slow.raw_body = R"({"tars_ret":0,"rsp":{"comments":[{"id":1,"contentId":0,"author":{"id":1000}}]}})";
  server->add_fault(slow);
  auto page = watch(feedback->fetch_feedback_list());
  // The listing was asked for by user 1000. Its rows must not appear under the new account, but
  // the call itself counts as a success.
  api->user_id = 2000;
  ASSERT_TRUE(wait_done(page));
  EXPECT_TRUE(read_bool(**page, "ok", false));
  EXPECT_TRUE((**page)["comments"].empty());
}

}  // namespace
}  // namespace qdr::test
