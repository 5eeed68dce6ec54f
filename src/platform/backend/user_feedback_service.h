#pragma once
// UserFeedback: the player's feedback threads on the backend's shared Utility servant.
// It keeps no state: every request is built from QuendrelApi's signed-in identity.

#include <memory>
#include <string>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "data/json_util.h"

namespace qdr {

class QuendrelApi;

class UserFeedback : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "UserFeedback";
  static constexpr int BUSINESS_TYPE_QUENDREL = 12;
  // At most this many comments are taken from one page, whatever the server sends.
  static constexpr size_t MAX_PAGE_COMMENTS = 200;

  // Without a client of its own it uses the global "QuendrelApi" node of the moment.
  explicit UserFeedback(QuendrelApi* api = nullptr, QObject* parent = nullptr);
  ~UserFeedback() override;

  QCoro::Task<ojson> fetch_feedback_list(int64_t page_size = 20, int64_t last_seen_id = 0);
  QCoro::Task<ojson> submit_feedback(std::string content, std::string email = "");
  QCoro::Task<ojson> fetch_replies(int64_t feedback_id, int64_t page_size = 50, int64_t before_id = 0);
  QCoro::Task<ojson> submit_reply(std::string content, int64_t parent_id);
  QCoro::Task<ojson> mark_comment_as_read(int64_t comment_id);
  QCoro::Task<ojson> get_unread_count();

  // The Utility servant's identity record: userId, username, guid, ua.
  ojson build_user_base() const;

 private:
  QuendrelApi* _client() const;
  ojson _request() const;
  static ojson _page(const ojson& rsp, ojson comments);

  QPointer<QuendrelApi> _own_api;
  std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace qdr
