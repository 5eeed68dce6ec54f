/*
 * Turns feedback threads, replies, read marks and unread counts into requests to the Utility
 * servant and its answers into JSON for the caller. Each operation finds the API client, checks
 * its input, builds a request on the shared identity record and awaits call_tars(). After the wait
 * it tests _life before it goes on, since the service may have been destroyed meanwhile. Threads
 * and replies share the same backend functions: contentId 0 means a thread, any other value the
 * thread a reply belongs to. The two listing calls return their results through one common page
 * shape.
 */
#include "platform/backend/user_feedback_service.h"

#include <algorithm>

#include "platform/backend/backend_text.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/service_nodes.h"

namespace qdr {

namespace {

// Local refusals get the same JSON form as a failed backend result, so callers need one error
// path.
ojson failure(const std::string& error) { return GatewayResult::failure(error).to_json(); }

}  // namespace

UserFeedback::UserFeedback(QuendrelApi* api, QObject* parent) : QObject(parent), _own_api(api) {
  service_nodes::add(NODE_NAME, this);
}

UserFeedback::~UserFeedback() {
  service_nodes::remove(NODE_NAME, this);
  // Dropped explicitly, before the members and the QObject base are torn down, so that a coroutine
  // resumed from here on already sees the token expired.
  _life.reset();
}

QuendrelApi* UserFeedback::_client() const {
  // The pointer clears itself when its client is destroyed; from then on the global node is used,
  // as if no client had been given.
  if (_own_api) return _own_api.data();
  return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME);
}

// The four fields are present even without a client, with 0 and empty strings as their values.
ojson UserFeedback::build_user_base() const {
  QuendrelApi* api = _client();
  ojson ub = ojson::object();
  ub["userId"] = api ? api->user_id : 0;
  ub["username"] = api ? api->display_name : "";
  ub["guid"] = api ? api->guid : "";
  ub["ua"] = api ? api->build_user_agent() : "";
  return ub;
}

ojson UserFeedback::_request() const {
  ojson req = ojson::object();
  req["userBase"] = build_user_base();
  req["businessType"] = BUSINESS_TYPE_QUENDREL;
  return req;
}

// Wraps comments in the page form. A reply without paging fields reads as no more pages and cursor
// 0.
ojson UserFeedback::_page(const ojson& rsp, ojson comments) {
  ojson out = ojson::object();
  out["ok"] = true;
  out["comments"] = std::move(comments);
  out["hasMore"] = read_bool(rsp, "hasMore", false);
  out["nextLastSeenId"] = read_int(rsp, "nextLastSeenId", 0);
  return out;
}

// Lists the threads the signed-in player started. The reply is filtered here by author, so a page
// can hold fewer comments than the server sent, or none.
QCoro::Task<ojson> UserFeedback::fetch_feedback_list(int64_t page_size, int64_t last_seen_id) {
  QPointer<QuendrelApi> api = _client();
  if (!api) co_return failure("shutdown");
  // Remembered before the wait, to be compared with the account that is signed in afterwards.
  const int64_t viewer = api->user_id;
  if (viewer <= 0) co_return failure("account_unavailable");
  std::weak_ptr<char> life = _life;
  ojson req = _request();
  req["contentId"] = 0;
  req["pageSize"] = page_size;
  req["lastSeenId"] = last_seen_id;
  req["sortDesc"] = true;
  GatewayResult r = co_await api->call_tars("getComments", std::move(req), QuendrelApi::UTILITY_SERVANT);
  // The client is tested as well, because its user_id is read below; operations that don't use it
  // after the wait test _life alone.
  if (life.expired() || !api) co_return failure("shutdown");
  if (!r.ok) co_return r.to_json();
  ojson heads = ojson::array();
  // A sign-in that switched accounts meanwhile must not show the other account's threads.
  if (api->user_id == viewer) {
    if (const ojson* list = read_arr(r.rsp, "comments")) {
      for (const ojson& c : *list) {
        if (heads.size() >= MAX_PAGE_COMMENTS) break;
        // A missing contentId reads as -1 and is therefore dropped, not taken for a thread.
        if (!c.is_object() || read_int(c, "contentId", -1) != 0) continue;
        const ojson* author = read_obj(c, "author");
        // A missing author id reads as 0, which can't match, since viewer is above 0 here.
        if (!author || read_int(*author, "id", 0) != viewer) continue;
        heads.push_back(c);
      }
    }
  }
  // The cursor comes from the server's page, so paging can go on even if the filter left nothing.
  co_return _page(r.rsp, std::move(heads));
}

QCoro::Task<ojson> UserFeedback::submit_feedback(std::string content, std::string email) {
  QPointer<QuendrelApi> api = _client();
  if (!api) co_return failure("shutdown");
  std::string text = trimmed(content);
  // Tested after trimming, so a message of blanks is refused without a request.
  if (text.empty()) co_return failure("empty_content");
  std::string mail = trimmed(email);
  // The address has no field of its own and is joined to the text: "Hello" with address X is sent
  // as "Hello (Email: X)".
  if (!mail.empty()) text += " (Email: " + mail + ")";
  std::weak_ptr<char> life = _life;
  ojson req = _request();
  req["commentId"] = 0;
  req["contentId"] = 0;
  req["content"] = text;
  GatewayResult r = co_await api->call_tars("updateComment", std::move(req), QuendrelApi::UTILITY_SERVANT);
  if (life.expired()) co_return failure("shutdown");
  co_return r.to_json();
}

QCoro::Task<ojson> UserFeedback::fetch_replies(int64_t feedback_id, int64_t page_size, int64_t before_id) {
  QPointer<QuendrelApi> api = _client();
  if (!api) co_return failure("shutdown");
  std::weak_ptr<char> life = _life;
  ojson req = _request();
  req["contentId"] = feedback_id;
  req["pageSize"] = page_size;
  req["lastSeenId"] = before_id;
  req["sortDesc"] = true;
  GatewayResult r = co_await api->call_tars("getComments", std::move(req), QuendrelApi::UTILITY_SERVANT);
  if (life.expired()) co_return failure("shutdown");
  if (!r.ok) co_return r.to_json();
  ojson replies = ojson::array();
  if (const ojson* list = read_arr(r.rsp, "comments")) {
    // The cap is applied from the newest end, so an overlong page loses its oldest entries. Ids 9,
    // 8, 7 on the wire come out as 7, 8, 9.
    size_t n = std::min(list->size(), MAX_PAGE_COMMENTS);
    // Newest first on the wire, oldest first on the page.
    for (size_t i = n; i-- > 0;) replies.push_back((*list)[i]);
  }
  co_return _page(r.rsp, std::move(replies));
}

QCoro::Task<ojson> UserFeedback::submit_reply(std::string content, int64_t parent_id) {
  QPointer<QuendrelApi> api = _client();
  if (!api) co_return failure("shutdown");
  std::string text = trimmed(content);
  // A parent of 0 must be refused, since contentId 0 would post the reply as a new thread.
  if (text.empty() || parent_id <= 0) co_return failure("invalid_reply");
  std::weak_ptr<char> life = _life;
  ojson req = _request();
  req["commentId"] = 0;
  req["contentId"] = parent_id;
  req["content"] = text;
  GatewayResult r = co_await api->call_tars("updateComment", std::move(req), QuendrelApi::UTILITY_SERVANT);
  if (life.expired()) co_return failure("shutdown");
  co_return r.to_json();
}

QCoro::Task<ojson> UserFeedback::mark_comment_as_read(int64_t comment_id) {
  QPointer<QuendrelApi> api = _client();
  if (!api) co_return failure("shutdown");
  std::weak_ptr<char> life = _life;
  ojson req = _request();
  req["commentId"] = comment_id;
  // Server time in milliseconds cut to whole seconds: 1700000000999 is sent as 1700000000.
  req["readTime"] = api->get_server_now_ms() / 1000;
  GatewayResult r = co_await api->call_tars("markCommentAsRead", std::move(req), QuendrelApi::UTILITY_SERVANT);
  if (life.expired()) co_return failure("shutdown");
  co_return r.to_json();
}

// The three fields are filled in beforehand, so a caller can read the counts even after a failure;
// they are then 0 with ok false and no error text.
QCoro::Task<ojson> UserFeedback::get_unread_count() {
  ojson out = ojson::object();
  out["ok"] = false;
  out["totalUnread"] = 0;
  out["itemsWithUnread"] = 0;
  QPointer<QuendrelApi> api = _client();
  if (!api) co_return out;
  std::weak_ptr<char> life = _life;
  GatewayResult r = co_await api->call_tars("getUnreadCount", _request(), QuendrelApi::UTILITY_SERVANT);
  if (life.expired() || !r.ok) co_return out;
  out["ok"] = true;
  out["totalUnread"] = read_int(r.rsp, "totalUnread", 0);
  out["itemsWithUnread"] = read_int(r.rsp, "itemsWithUnread", 0);
  co_return out;
}

}  // namespace qdr
