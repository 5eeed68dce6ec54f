#pragma once
// The feedback pane: write to the team (with an optional contact address), browse the threads
// sent, read their replies and answer. Embedded as the settings dialog's FEEDBACK page, or as an
// overlay of its own (`open`). The drafts outlive every pane for the run of the program.

#include <functional>

#include <QString>

#include "data/json_util.h"
#include "ui/menus/feedback_keyboard_overlay.h"

class QLabel;
class QVBoxLayout;
class QWidget;
class QPushButton;

namespace qdr {

// One thread head as the pane keeps it (the backend's FeedbackComment fields it reads).
struct FeedbackThread {
  int64_t id = 0;
  QString content;
  int64_t timestamp = 0;
  int64_t unread_reply_count = 0;
  static FeedbackThread from(const ojson& comment);
};

class FeedbackModal {
 public:
  FeedbackModal() = delete;
  static constexpr int HISTORY_PAGE_SIZE = 20;
  static constexpr const char* EMBED_NAME = "FeedbackPane";
  static constexpr const char* OVERLAY_NAME = "PlayerFeedbackOverlay";
  static constexpr int OVERLAY_LAYER = 95;

  // The embedded pane, added to `host`; `close_settings` runs when Esc leaves the compose page.
  static FeedbackKeyboardOverlay* embed(QWidget* host, std::function<void()> close_settings);
  // The standalone pane above `host`; nullptr without a host.
  static FeedbackKeyboardOverlay* open(QWidget* host, bool start_in_history = false);
  static void clear_draft();

  static QString _draft_content;
  static QString _draft_email;

  // "%04d-%02d-%02d %02d:%02d" in local time; "" for 0 or less.
  static QString _timestamp(int64_t unix_seconds);
  static QString _load_error_message(const ojson& answer);
  // The thread row's two lines and colour.
  static void _update_history_row(QPushButton* row, const FeedbackThread& thread);
  static QPushButton* _page_button(QWidget* parent, const QString& text, bool phone);
  static void _clear_page(QWidget* box);
  static QLabel* _message(QWidget* box, const QString& text, const QColor& color);
};

}  // namespace qdr
