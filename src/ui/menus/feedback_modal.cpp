/*
 * Runs the feedback pane, either embedded in a host widget or as an overlay with its own veil.
 * `build` creates the compose, history and detail pages together, and `switch_page` only changes
 * which one is visible. Control runs from `load_history` through a row click to `open_detail`,
 * which starts `load_replies` and adds the composer that leads to `send_reply`. The network steps
 * are coroutines: they hold widgets through QPointers and check them again after a `co_await`
 * before touching them. Unsent text is kept in two static strings, so it outlives any single pane.
 */
#include "ui/menus/feedback_modal.h"

#include <algorithm>

#include <QApplication>
#include <QDateTime>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "platform/backend/user_feedback_service.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "platform/thermal_guard.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/kit/virtual_keyboard.h"
#include "ui/menus/settings_widgets.h"

namespace qdr {

using ui::tr_key;

// Static, so the embedded pane and the overlay share one draft, and a pane built later starts with
// the text of the one before.
QString FeedbackModal::_draft_content;
QString FeedbackModal::_draft_email;

namespace {

const QColor TITLE_YELLOW("#FDE047");
const QColor ERROR_RED("#FCA5A5");
const QColor SENT_GREEN("#6EE7B7");
const QColor REPLY_GREEN("#86EFAC");
const QColor NOTE_BLUE("#7DD3FC");
const QColor TIME_GREY("#94A3B8");
const QColor ROW_PLAIN("#E2E8F0");
const QColor MESSAGE("#CBD5E1");

UserFeedback* feedback_service() { return service_nodes::get<UserFeedback>(UserFeedback::NODE_NAME); }

// QLabel draws its text in the palette's WindowText colour; the other palette entries are left as
// they were.
void set_color(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  w->setPalette(p);
}

// Gives `w` its vertical layout. `state_box` and `load_replies` cast a parent's layout to
// QVBoxLayout without a check, so the boxes they fill must get theirs here.
QVBoxLayout* column(QWidget* w, int spacing) {
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  return col;
}

// `deleteLater` leaves a widget alive until the event loop runs, so a QPointer to it is not null
// yet. The property set by `remove_widget` closes that gap.
bool removing(const QWidget* w) { return !w || w->property("qdr_removing").toBool(); }

// One pane: the controls, and the state the actions share.
class FeedbackPane : public FeedbackKeyboardOverlay {
 public:
  explicit FeedbackPane(bool embedded) : _embedded(embedded) {}

  bool _embedded;
  bool start_in_history = false;
  bool phone = false;
  bool compact = false;
  // True while a message is being submitted; `refresh_pane_texts` then leaves the send button's
  // progress text alone.
  bool sending = false;
  // One of "compose", "history" or "detail"; `switch_page` is the place that changes it.
  QString page = "compose";
  std::function<void()> close_settings;

  QWidget* card = nullptr;
  QVBoxLayout* col = nullptr;
  // Stays null in an embedded pane, as does `close_btn`, so each use has to check.
  QWidget* stripe = nullptr;
  QWidget* header = nullptr;
  QPushButton* back_btn = nullptr;
  QLabel* title = nullptr;
  QPushButton* close_btn = nullptr;
  QScrollArea* scroll = nullptr;
  QWidget* pages = nullptr;
  QWidget* compose = nullptr;
  QWidget* history = nullptr;
  QWidget* detail = nullptr;
  QWidget* compose_footer = nullptr;
  QWidget* reply_footer = nullptr;
  QLabel* hint = nullptr;
  QPlainTextEdit* input = nullptr;
  QLineEdit* email = nullptr;
  QPushButton* history_btn = nullptr;
  QLabel* status = nullptr;
  QPushButton* send_btn = nullptr;

 protected:
  // The pane is built without a system background. Embedded, it paints nothing and lets the host
  // show through; as an overlay it darkens what lies behind.
  void paintEvent(QPaintEvent*) override {
    if (_embedded) return;
    QPainter p(this);
    p.fillRect(rect(), CyberTheme::rgba(0.015, 0.03, 0.07, 0.8));
  }
  void mousePressEvent(QMouseEvent* e) override;
};

void switch_page(FeedbackPane* pane, const QString& page);
void step_back(FeedbackPane* pane, bool from_escape);
void fit_body(FeedbackPane* pane);
QCoro::Task<> load_history(QPointer<FeedbackPane> pane, int64_t cursor);
void open_detail(FeedbackPane* pane, std::shared_ptr<FeedbackThread> thread, QPointer<QPushButton> row);
QCoro::Task<> load_replies(QPointer<FeedbackPane> pane, QPointer<QWidget> thread_box, std::shared_ptr<FeedbackThread> thread,
                           QPointer<QPushButton> row, int64_t cursor, bool show_latest);

// A left press beside the card counts as one step back, so it may only drop the keyboard or leave
// a page before it closes the overlay. Accepting the event keeps it from reaching the host.
void FeedbackPane::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (_embedded) return;
  if (e->button() == Qt::LeftButton && card && !card->geometry().contains(e->position().toPoint()))
    step_back(this, false);
}

QString page_title(const QString& page) {
  if (page == "detail") return tr_key("UI_FB_DETAIL");
  if (page == "history") return tr_key("UI_FB_HISTORY_HDR");
  return tr_key("UI_FB_TITLE");
}

QWidget* focused_text_input() {
  QWidget* f = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(f) || qobject_cast<QPlainTextEdit*>(f)) return f;
  return nullptr;
}

// The focus is dropped first because the focused field may sit on the page about to be hidden. All
// pages keep their widgets, so the compose text is still there on return.
void switch_page(FeedbackPane* pane, const QString& page) {
  if (QWidget* f = focused_text_input()) pane->dismiss_keyboard(f);
  pane->page = page;
  pane->compose->setVisible(page == "compose");
  pane->compose_footer->setVisible(page == "compose");
  pane->history->setVisible(page == "history");
  pane->detail->setVisible(page == "detail");
  pane->reply_footer->setVisible(page == "detail");
  pane->title->setText(page_title(page));
  // While the keyboard is up the button stays hidden whatever the page; the inset handler in
  // `build` restores it once the keyboard has gone.
  pane->back_btn->setVisible(page != "compose" && pane->keyboard_inset() <= 0.0);
  QPointer<FeedbackPane> self(pane);
  FrameDriver::defer(pane, [self] {
    if (self) self->scroll->verticalScrollBar()->setValue(0);
  });
  fit_body(pane);
}

// Goes from detail to history and from history to compose. A pane that was opened in history has
// no compose page to return to, so there the same press closes it.
void press_back(FeedbackPane* pane) {
  CyberTheme::play_sfx(pane, "ui_click");
  if (pane->page == "detail") {
    switch_page(pane, "history");
  } else if (pane->start_in_history) {
    pane->hide();
    pane->deleteLater();
  } else {
    switch_page(pane, "compose");
  }
}

void store_drafts(FeedbackPane* pane) {
  FeedbackModal::_draft_content = pane->input->toPlainText();
  FeedbackModal::_draft_email = pane->email->text();
}

// Does one thing per call: leave a focused field, else go back a page, else close. In an overlay
// opened on compose, with the reply field of a thread focused, four calls drop the focus, show
// history, show compose and close the pane.
void step_back(FeedbackPane* pane, bool from_escape) {
  store_drafts(pane);
  QWidget* f = QApplication::focusWidget();
  if (f && (f == pane->input || f == pane->email || pane->reply_footer->isAncestorOf(f) ||
            (pane->isAncestorOf(f) && focused_text_input() == f))) {
    pane->dismiss_keyboard(f);
    return;
  }
  // `isHidden` reads the button's own flag, whereas `isVisible` would also be false whenever the
  // header around it is hidden.
  if (!pane->back_btn->isHidden()) {
    press_back(pane);
    return;
  }
  if (!pane->_embedded) {
    CyberTheme::play_sfx(pane, "ui_click");
    pane->hide();
    pane->deleteLater();
    return;
  }
  if (from_escape && pane->close_settings) {
    // Called through a copy because closing the dialog can destroy this pane, and with it the
    // member function object that would still be running.
    auto close = pane->close_settings;  // closes the dialog that holds this pane
    close();
  }
}

// Sets the scroll area's minimum height so that the card fits between the safe margins or above
// the keyboard. An embedded pane is sized by its host and is skipped.
void fit_body(FeedbackPane* pane) {
  if (pane->_embedded) return;
  QPointer<FeedbackPane> self(pane);
  FrameDriver::defer(pane, [self] {
    if (!self) return;
    const SafeMargins sm = ThermalGuard::get_safe_margins();
    const int top = int(sm.top) + 6;
    // The larger value is taken, not the sum, because the keyboard covers the safe margin too: a
    // margin of 20 and an inset of 300 give 306.
    const int bottom = int(std::max<double>(sm.bottom, self->keyboard_inset())) + 6;
    if (auto* outer = qobject_cast<QVBoxLayout*>(self->layout())) outer->setContentsMargins(0, top, 0, bottom);
    const int room = self->height() - top - bottom;
    const QMargins m = self->card->contentsMargins();
    int chrome = m.top() + m.bottom() + 28;  // the glass box's own padding
    // Only rows that are showing count. The 9 is the spacing of the card's column and must change
    // along with it.
    for (QWidget* row : {self->stripe, self->header, self->compose_footer, self->reply_footer})
      if (row && !row->isHidden()) chrome += row->minimumSizeHint().height() + 9;
    const int pages_h = self->pages->minimumSizeHint().height();
    // With room 700 and chrome 180 the limit is min(460, 520) = 460, so pages 380 high get 380; if
    // the keyboard cuts the room to 350, they get 170. The inner `max` keeps the upper bound from
    // going below 0, which `std::clamp` does not allow.
    self->scroll->setMinimumHeight(std::clamp(pages_h, 0, std::max(0, std::min(460, room - chrome))));
    self->card->adjustSize();
  });
}

// `_message` has already put the label into the box's layout, so only the font is changed here.
QLabel* add_label(QWidget* box, const QString& text, const QColor& color, int px) {
  QLabel* l = FeedbackModal::_message(box, text, color);
  l->setFont(CyberTheme::ui_font(px));
  return l;
}

// An empty text hides the label, so it takes no space in the footer.
void show_status(QLabel* status, const QString& text, const QColor& color) {
  status->setText(text);
  set_color(status, color);
  status->setVisible(!text.isEmpty());
}

// Submits the compose page. Blank text is refused before anything is locked, and the disabled send
// button prevents a second submission while one is running. Without a service `ok` stays false and
// the network error is shown.
QCoro::Task<> send_feedback(QPointer<FeedbackPane> pane) {
  CyberTheme::play_sfx(pane, "ui_click");
  const QString text = pane->input->toPlainText().trimmed();
  if (text.isEmpty()) {
    show_status(pane->status, tr_key("UI_FB_ERR_EMPTY"), ERROR_RED);
    co_return;
  }
  const QString email = pane->email->text();
  if (QWidget* f = focused_text_input()) pane->dismiss_keyboard(f);
  QPointer<QPushButton> send = pane->send_btn;
  pane->sending = true;
  send->setEnabled(false);
  send->setText(tr_key("UI_FB_SUBMITTING"));
  pane->status->hide();
  bool ok = false;
  if (UserFeedback* svc = feedback_service()) {
    const ojson r = co_await svc->submit_feedback(text.toStdString(), email.toStdString());
    ok = read_bool(r, "ok", false);
  }
  // An answer that lands after its pane closed is dropped whole: the drafts keep the text, and the
  // next pane offers it again.
  if (!pane || !send) co_return;
  pane->sending = false;
  send->setEnabled(true);
  send->setText(tr_key("UI_FB_SUBMIT"));
  if (ok) {
    show_status(pane->status, tr_key("UI_FB_SENT"), SENT_GREEN);
    // Clearing happens only on success; after an error both fields keep their text for another
    // try.
    pane->input->clear();
    pane->email->clear();
    FeedbackModal::clear_draft();
  } else {
    show_status(pane->status, tr_key("UI_FB_ERR_NET"), ERROR_RED);
  }
}

// Inserts a box with the loading text at `index`; a negative or too large index appends it. The
// box later marks the request as current: once it is removed, the answer is ignored.
QWidget* state_box(QWidget* parent, int index, bool phone) {
  auto* box = new QWidget(parent);
  column(box, 6);
  auto* lay = static_cast<QVBoxLayout*>(parent->layout());
  if (index < 0 || index > lay->count()) index = lay->count();
  lay->insertWidget(index, box);
  add_label(box, tr_key("UI_FB_LOADING"), MESSAGE, phone ? 17 : 14);
  return box;
}

// Hides the widget and takes it out of the layout at once but leaves deletion to the event loop,
// because callers often run inside a click on this widget or on one of its children.
void remove_widget(QWidget* w) {
  if (!w) return;
  w->setProperty("qdr_removing", true);
  w->hide();
  if (w->parentWidget() && w->parentWidget()->layout()) w->parentWidget()->layout()->removeWidget(w);
  w->deleteLater();
}

// Cursor 0 starts the list over, and any other cursor appends the next page below the rows already
// there. Errors are shown inside the page's own box, so earlier rows stay.
QCoro::Task<> load_history(QPointer<FeedbackPane> pane, int64_t cursor) {
  if (!pane) co_return;
  QWidget* hist = pane->history;
  if (cursor == 0) {
    FeedbackModal::_clear_page(hist);
    hist->setProperty("has_feedback_rows", false);
  }
  QPointer<QWidget> box = state_box(hist, -1, pane->phone);
  // With no service this stays an empty object, which has no "ok" and so takes the error path with
  // its retry button.
  ojson r = ojson::object();
  if (UserFeedback* svc = feedback_service())
    r = co_await svc->fetch_feedback_list(FeedbackModal::HISTORY_PAGE_SIZE, cursor);
  // A box marked as removed means the history was reloaded during the wait, so this answer would
  // add its rows to the wrong list.
  if (!pane || removing(box)) co_return;
  if (!read_bool(r, "ok", false)) {
    FeedbackModal::_clear_page(box);
    add_label(box, FeedbackModal::_load_error_message(r), ERROR_RED, pane->phone ? 17 : 14);
    QPushButton* retry = FeedbackModal::_page_button(box, tr_key("UI_FB_RETRY"), pane->phone);
    box->layout()->addWidget(retry);
    // The retry button lives inside `box`. Since `remove_widget` defers deletion, the lambda and
    // its captures are still valid when `load_history` is called with the same cursor.
    QObject::connect(retry, &QPushButton::clicked, pane, [pane, box, cursor] {
      CyberTheme::play_sfx(pane, "ui_click");
      remove_widget(box);
      load_history(pane, cursor);
    });
    fit_body(pane);
    co_return;
  }
  remove_widget(box);
  const ojson comments = r.contains("comments") && r["comments"].is_array() ? r["comments"] : ojson::array();
  for (const ojson& c : comments) {
    // Replies are fetched by thread id, so an entry without a positive id could not be opened and
    // gets no row.
    if (read_int(c, "id", 0) <= 0) continue;
    // Row and detail page share this one object, so a count that `load_replies` resets is also the
    // one the row shows when it is redrawn.
    auto thread = std::make_shared<FeedbackThread>(FeedbackThread::from(c));
    QPushButton* row = FeedbackModal::_page_button(hist, QString(), pane->phone);
    row->setFixedHeight(pane->phone ? 64 : 58);
    row->setObjectName("FeedbackThreadRow");
    FeedbackModal::_update_history_row(row, *thread);
    hist->layout()->addWidget(row);
    QPointer<QPushButton> row_ptr(row);
    QObject::connect(row, &QPushButton::clicked, pane, [pane, thread, row_ptr] {
      CyberTheme::play_sfx(pane, "ui_click");
      open_detail(pane, thread, row_ptr);
    });
    // Kept on the page widget because it has to last across page loads: an empty later page must
    // not announce an empty history below existing rows.
    hist->setProperty("has_feedback_rows", true);
  }
  const int64_t next = read_int(r, "nextLastSeenId", 0);
  // Requiring a cursor different from the current one keeps the button from loading the same page
  // again and again.
  if (read_bool(r, "hasMore", false) && next > 0 && next != cursor) {
    QPushButton* more = FeedbackModal::_page_button(hist, tr_key("UI_FB_MORE"), pane->phone);
    more->setObjectName("FeedbackMore");
    hist->layout()->addWidget(more);
    QObject::connect(more, &QPushButton::clicked, pane, [pane, more, next] {
      CyberTheme::play_sfx(pane, "ui_click");
      more->setEnabled(false);
      remove_widget(more);
      load_history(pane, next);
    });
  } else if (!hist->property("has_feedback_rows").toBool()) {
    add_label(hist, tr_key("UI_FB_EMPTY"), MESSAGE, pane->phone ? 17 : 14);
  }
  fit_body(pane);
}

// Sends the reply field's text to the thread. It is started straight from the button's click, so
// the pointers are used unchecked up to the first `co_await`.
QCoro::Task<> send_reply(QPointer<FeedbackPane> pane, QPointer<QWidget> thread_box, std::shared_ptr<FeedbackThread> thread,
                         QPointer<QPushButton> row, QPointer<QPlainTextEdit> input, QPointer<QPushButton> send,
                         QPointer<QLabel> status, QPointer<QWidget> composer) {
  const QString text = input->toPlainText().trimmed();
  // The read-only state doubles as the mark of a reply in flight, so a second click does nothing.
  if (text.isEmpty() || input->isReadOnly()) co_return;
  if (input->hasFocus()) pane->dismiss_keyboard(input);
  input->setReadOnly(true);
  send->setEnabled(false);
  show_status(status, tr_key("UI_FB_SUBMITTING"), TIME_GREY);
  bool ok = false;
  if (UserFeedback* svc = feedback_service()) {
    const ojson r = co_await svc->submit_reply(text.toStdString(), thread->id);
    ok = read_bool(r, "ok", false);
  }
  // Opening another thread clears the footer, which marks this composer as removed; the answer
  // then no longer has a place to appear.
  if (!pane || !input || !thread_box || !send || !status || removing(composer)) co_return;
  input->setReadOnly(false);
  if (!ok) {
    show_status(status, tr_key("UI_FB_REPLY_FAILED"), ERROR_RED);
    // Lifting the read-only state emits no `textChanged`, so the button has to be enabled by hand.
    // The text is still in the field for another try.
    send->setEnabled(true);
    if (pane->reply_footer->isVisible()) load_replies(pane, thread_box, thread, row, 0, false);
    co_return;
  }
  input->clear();
  input->clearFocus();
  send->setEnabled(false);
  show_status(status, tr_key("UI_FB_REPLY_SENT"), REPLY_GREEN);
  // Reloads from the start so that the new reply is listed, and asks for a scroll to the last one.
  // Skipped if the user has left the detail page.
  if (pane->reply_footer->isVisible()) load_replies(pane, thread_box, thread, row, 0, true);
}

// Puts the reply field into the footer, outside the scroll area, so it stays in reach however long
// the thread is.
void add_reply_composer(FeedbackPane* pane, QWidget* thread_box, std::shared_ptr<FeedbackThread> thread,
                        QPointer<QPushButton> row) {
  auto* composer = new QWidget(pane->reply_footer);
  composer->setObjectName("FeedbackReplyComposer");
  auto* ccol = column(composer, 5);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  auto* input = new QPlainTextEdit(composer);
  input->setObjectName("FeedbackReplyInput");
  input->setPlaceholderText(tr_key("UI_FB_REPLY_PLACEHOLDER"));
  input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  input->setFixedHeight(pane->phone ? 58 : 52);
  CyberTheme::style_text_edit(input);
  QPushButton* send = FeedbackModal::_page_button(composer, tr_key("UI_FB_SEND_REPLY"), pane->phone);
  send->setObjectName("FeedbackReplySend");
  CyberTheme::style_primary_cta(send);
  send->setEnabled(false);
  line->addWidget(input, 1);
  line->addWidget(send);
  ccol->addLayout(line);
  auto* status = new QLabel(composer);
  status->setObjectName("FeedbackReplyStatus");
  status->setTextFormat(Qt::PlainText);
  status->setWordWrap(true);
  status->hide();
  ccol->addWidget(status);
  pane->reply_footer->layout()->addWidget(composer);
  // Keeps the button disabled for blank text, and also while a reply is being sent, when the field
  // is read-only.
  QObject::connect(input, &QPlainTextEdit::textChanged, send, [input, send] {
    send->setEnabled(!input->toPlainText().trimmed().isEmpty() && !input->isReadOnly());
  });
  QPointer<FeedbackPane> p(pane);
  QPointer<QWidget> box(thread_box);
  // The raw widget pointers become QPointers as they are passed to `send_reply`, which is what
  // lets it notice their deletion after the wait.
  QObject::connect(send, &QPushButton::clicked, pane, [p, box, thread, row, input, send, status, composer] {
    send_reply(p, box, thread, row, input, send, status, composer);
  });
}

// Clearing both containers marks the previous thread's widgets as removed, so its pending answers
// are dropped. `row` is held weakly because a history reload may delete it while the thread is
// open.
void open_detail(FeedbackPane* pane, std::shared_ptr<FeedbackThread> thread, QPointer<QPushButton> row) {
  FeedbackModal::_clear_page(pane->detail);
  FeedbackModal::_clear_page(pane->reply_footer);
  switch_page(pane, "detail");
  const int px = pane->phone ? 17 : 14;
  add_label(pane->detail, thread->content, ROW_PLAIN, px);
  const QString when = FeedbackModal::_timestamp(thread->timestamp);
  if (!when.isEmpty()) add_label(pane->detail, when, TIME_GREY, px - 2);
  auto* box = new QWidget(pane->detail);
  box->setObjectName("FeedbackThreadBox");
  column(box, 8);
  // Counts the full loads of this box; `load_replies` raises it and compares it when an answer
  // arrives.
  box->setProperty("request", 0);
  pane->detail->layout()->addWidget(box);
  if (feedback_service()) add_reply_composer(pane, box, thread, row);
  load_replies(pane, box, thread, row, 0, false);
}

// Cursor 0 reloads the whole thread; another cursor adds one more page to it. A full load also
// ends by marking the thread as read when its conditions hold.
QCoro::Task<> load_replies(QPointer<FeedbackPane> pane, QPointer<QWidget> thread_box, std::shared_ptr<FeedbackThread> thread,
                           QPointer<QPushButton> row, int64_t cursor, bool show_latest) {
  if (!pane || !thread_box) co_return;
  const bool fresh = cursor == 0;
  if (fresh) {
    // If two full loads overlap, the first holds number 1 and the second 2, so the first answer no
    // longer matches and is dropped. Loading a further page leaves the number unchanged and does
    // not invalidate anything.
    thread_box->setProperty("request", thread_box->property("request").toInt() + 1);
    FeedbackModal::_clear_page(thread_box);
  }
  const int request = thread_box->property("request").toInt();
  // Index 1 is just below the heading, so each further page goes above those already shown:
  // heading, page 2, page 1. On a full load the heading does not exist yet; it is inserted at 0
  // afterwards and moves the box down.
  QPointer<QWidget> box = state_box(thread_box, fresh ? 0 : 1, pane->phone);
  const int64_t id = thread->id;
  ojson r = ojson::object();
  if (UserFeedback* svc = feedback_service()) {
    if (fresh)
      r = co_await svc->fetch_replies(id);
    else
      r = co_await svc->fetch_replies(id, 50, cursor);
  }
  if (!pane || !thread_box || removing(box) || thread_box->property("request").toInt() != request) co_return;
  FeedbackModal::_clear_page(box);
  const int px = pane->phone ? 17 : 14;
  if (!read_bool(r, "ok", false)) {
    add_label(box, FeedbackModal::_load_error_message(r), ERROR_RED, px);
    QPushButton* retry = FeedbackModal::_page_button(box, tr_key("UI_FB_RETRY"), pane->phone);
    box->layout()->addWidget(retry);
    // Repeats the call with the same cursor and scroll request, so a failed further page can be
    // retried without losing the replies already listed.
    QObject::connect(retry, &QPushButton::clicked, pane, [pane, thread_box, thread, row, cursor, show_latest, box] {
      CyberTheme::play_sfx(pane, "ui_click");
      remove_widget(box);
      load_replies(pane, thread_box, thread, row, cursor, show_latest);
    });
    co_return;
  }
  const ojson replies = r.contains("comments") && r["comments"].is_array() ? r["comments"] : ojson::array();
  if (fresh) {
    QLabel* head = FeedbackModal::_message(thread_box, tr_key("UI_FB_REPLIES_HDR"), NOTE_BLUE);
    head->setObjectName("FeedbackRepliesHeading");
    // `_message` appends at the end, so the heading is taken out and put back at the top.
    static_cast<QVBoxLayout*>(thread_box->layout())->removeWidget(head);
    static_cast<QVBoxLayout*>(thread_box->layout())->insertWidget(0, head);
    if (replies.empty()) add_label(box, tr_key("UI_FB_NO_REPLIES"), MESSAGE, px);
  }
  // Ends up as the lowest label, which is the final reply's time or, without a timestamp, its
  // text. It stays null when there are no replies, and then no scrolling is asked for.
  QWidget* last = nullptr;
  for (const ojson& reply : replies) {
    auto* sep = new settings_ui::BoxPanel(CyberTheme::glass_box(QColor("#1E293B"), Qt::transparent, 0, 0, 0, 0, 0), box);
    sep->setFixedHeight(1);
    box->layout()->addWidget(sep);
    last = add_label(box, QString::fromStdString(read_str(reply, "content")), ROW_PLAIN, px);
    last->setObjectName("FeedbackReply");
    const QString when = FeedbackModal::_timestamp(read_int(reply, "timestamp", 0));
    if (!when.isEmpty()) last = add_label(box, when, TIME_GREY, px - 2);
  }
  const int64_t next = read_int(r, "nextLastSeenId", 0);
  if (read_bool(r, "hasMore", false) && next > 0 && next != cursor) {
    QPushButton* more = FeedbackModal::_page_button(box, tr_key("UI_FB_MORE"), pane->phone);
    more->setObjectName("FeedbackMore");
    // Placed at the top of its page, because that is where the next page will appear.
    static_cast<QVBoxLayout*>(box->layout())->insertWidget(0, more);
    QObject::connect(more, &QPushButton::clicked, pane, [pane, thread_box, thread, row, more, next] {
      CyberTheme::play_sfx(pane, "ui_click");
      more->setEnabled(false);
      remove_widget(more);
      load_replies(pane, thread_box, thread, row, next, false);
    });
  }
  // Visibility is checked so that a user who has already left the thread does not get another page
  // scrolled.
  if (show_latest && last && thread_box->isVisible()) {
    QPointer<QWidget> target(last);
    FrameDriver::defer(pane, [pane, target] {
      if (pane && target) pane->scroll->ensureWidgetVisible(target);
    });
  }
  // Reading is reported only if replies arrived, are on screen and some were unread, so merely
  // opening a read thread sends no extra request.
  if (fresh && !replies.empty() && thread_box->isVisible() && thread->unread_reply_count > 0) {
    UserFeedback* svc = feedback_service();
    if (!svc) co_return;
    const ojson marked = co_await svc->mark_comment_as_read(id);
    // The count drops only after the backend confirms, so a failed call leaves the row marked. The
    // pane needs no check here because only `row` and the shared thread are used.
    if (!read_bool(marked, "ok", false) || !row) co_return;
    thread->unread_reply_count = 0;
    FeedbackModal::_update_history_row(row, *thread);
  }
}

// Sets every fixed text again without touching what the user typed. The embedded pane offers it to
// its host through `refresh_texts`.
void refresh_pane_texts(FeedbackPane* pane) {
  pane->history_btn->setText(tr_key("UI_FB_HISTORY_HDR") + QString::fromUtf8(" \xE2\x80\xBA"));
  pane->title->setText(page_title(pane->page));
  pane->back_btn->setText(QString::fromUtf8("\xE2\x80\xB9 ") + tr_key("UI_FB_BACK"));
  pane->hint->setText(tr_key("UI_FB_HINT"));
  pane->input->setPlaceholderText(tr_key("UI_FB_PLACEHOLDER"));
  pane->email->setPlaceholderText(tr_key("UI_FB_EMAIL_HINT"));
  if (!pane->sending) pane->send_btn->setText(tr_key("UI_FB_SUBMIT"));
  if (pane->close_btn) pane->close_btn->setText(QString::fromUtf8("\xE2\x9C\x95 ") + tr_key("UI_CLOSE"));
}

// Creates the whole pane without a parent. An embedded pane is attached to the host near the end,
// while an overlay is attached, sized and shown by `open`.
FeedbackPane* build(QWidget* host, bool embedded, bool start_in_history, std::function<void()> close_settings) {
  auto* pane = new FeedbackPane(embedded);
  pane->setObjectName(embedded ? FeedbackModal::EMBED_NAME : FeedbackModal::OVERLAY_NAME);
  pane->close_settings = std::move(close_settings);
  pane->start_in_history = start_in_history;
  pane->phone = PlatformInfo::current().is_mobile();
  QWidget* view = host->window();
  pane->compact = view && view->height() < 520;
  const bool phone = pane->phone;
  pane->setAttribute(Qt::WA_NoSystemBackground, true);

  auto* outer = new QVBoxLayout(pane);
  outer->setContentsMargins(0, 0, 0, 0);
  if (embedded) {
    pane->card = new QWidget(pane);
    outer->addWidget(pane->card);
  } else {
    auto* card = new settings_ui::BoxPanel(
        CyberTheme::glass_box(CyberTheme::rgba(0.035, 0.072, 0.145, 0.98), CyberTheme::rgba(0.22, 0.74, 0.97, 0.75), 14,
                              2, 18, 14, 18),
        pane);
    const int vw = view ? view->width() : 800;
    // The minimum width leaves 36 in total free beside the card: on desktop a window 500 wide
    // gives min(464, 560) = 464.
    card->setMinimumWidth(std::min(vw - 36, phone ? 640 : 560));
    card->setContentsMargins(18, 14, 18, 14);
    pane->card = card;
    outer->addWidget(card, 0, Qt::AlignCenter);
  }
  pane->card->setObjectName("FeedbackCard");
  pane->col = column(pane->card, 9);
  if (!embedded) pane->col->setContentsMargins(18, 14, 18, 14);

  if (!embedded) {
    pane->stripe = new settings_ui::BoxPanel(CyberTheme::glass_box(QColor("#38BDF8"), Qt::transparent, 1, 0, 0, 0, 0),
                                             pane->card);
    pane->stripe->setFixedHeight(3);
    pane->col->addWidget(pane->stripe);
  }
  pane->header = new QWidget(pane->card);
  auto* head = new QHBoxLayout(pane->header);
  head->setContentsMargins(0, 0, 0, 0);
  pane->back_btn = FeedbackModal::_page_button(pane->header, QString(), phone);
  pane->back_btn->setObjectName("FeedbackBack");
  pane->back_btn->hide();
  head->addWidget(pane->back_btn);
  pane->title = new QLabel(pane->header);
  pane->title->setObjectName("FeedbackTitle");
  pane->title->setTextFormat(Qt::PlainText);
  pane->title->setFont(CyberTheme::ui_font(phone ? 23 : 19, true));
  set_color(pane->title, TITLE_YELLOW);
  head->addWidget(pane->title, 1);
  if (!embedded) {
    pane->close_btn = new QPushButton(pane->header);
    pane->close_btn->setObjectName("FeedbackClose");
    pane->close_btn->setFixedSize(phone ? QSize(96, 40) : QSize(82, 32));
    pane->close_btn->setFocusPolicy(Qt::NoFocus);
    CyberTheme::style_button(pane->close_btn);
    head->addWidget(pane->close_btn);
  }
  pane->col->addWidget(pane->header);

  pane->scroll = new QScrollArea(pane->card);
  pane->scroll->setObjectName("FeedbackScroll");
  pane->scroll->setFrameShape(QFrame::NoFrame);
  pane->scroll->setFocusPolicy(Qt::NoFocus);  // a tap on the list must not take the input's focus
  pane->scroll->setWidgetResizable(true);
  pane->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pane->scroll->viewport()->setAutoFillBackground(false);
  pane->pages = new QWidget;
  pane->pages->setAutoFillBackground(false);
  auto* pages_col = column(pane->pages, 9);
  pages_col->setContentsMargins(0, 0, 6, 0);
  pane->compose = new QWidget(pane->pages);
  pane->history = new QWidget(pane->pages);
  pane->detail = new QWidget(pane->pages);
  pane->compose->setObjectName("FeedbackCompose");
  pane->history->setObjectName("FeedbackHistory");
  pane->detail->setObjectName("FeedbackDetail");
  for (QWidget* p : {pane->compose, pane->history, pane->detail}) {
    column(p, 9);
    pages_col->addWidget(p);
  }
  // The stretch holds the visible page at the top when the scroll area is taller than it.
  pages_col->addStretch(1);
  pane->history->hide();
  pane->detail->hide();
  pane->scroll->setWidget(pane->pages);
  CyberTheme::enable_touch_scroll(pane->scroll, phone ? 16 : (pane->compact ? 16 : 10));
  pane->col->addWidget(pane->scroll, 1);

  // Compose page.
  const int px = phone ? 17 : 14;
  pane->hint = add_label(pane->compose, QString(), MESSAGE, px);
  pane->input = new QPlainTextEdit(pane->compose);
  pane->input->setObjectName("FeedbackInput");
  pane->input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  pane->input->setFixedHeight(phone ? 112 : (pane->compact ? 74 : 98));
  pane->input->setPlainText(FeedbackModal::_draft_content);
  CyberTheme::style_text_edit(pane->input);
  pane->compose->layout()->addWidget(pane->input);
  pane->email = new QLineEdit(pane->compose);
  pane->email->setObjectName("FeedbackEmail");
  pane->email->setFixedHeight(phone ? 44 : 36);
  pane->email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  pane->email->setText(FeedbackModal::_draft_email);
  CyberTheme::style_input(pane->email);
  pane->compose->layout()->addWidget(pane->email);
  pane->history_btn = FeedbackModal::_page_button(pane->compose, QString(), phone);
  pane->history_btn->setObjectName("FeedbackHistoryButton");
  pane->compose->layout()->addWidget(pane->history_btn);

  pane->compose_footer = new QWidget(pane->card);
  column(pane->compose_footer, 6);
  pane->status = add_label(pane->compose_footer, QString(), MESSAGE, px);
  pane->status->setObjectName("FeedbackStatus");
  // The note appears only for message text; a kept e-mail address alone does not trigger it.
  if (!FeedbackModal::_draft_content.trimmed().isEmpty())
    show_status(pane->status, tr_key("UI_FEEDBACK_DRAFT_RESTORED"), NOTE_BLUE);
  else
    pane->status->hide();
  pane->send_btn = new QPushButton(pane->compose_footer);
  pane->send_btn->setObjectName("FeedbackSend");
  pane->send_btn->setFixedHeight(phone ? 46 : 38);
  pane->send_btn->setFont(CyberTheme::ui_font(phone ? 18 : 15, true));
  pane->send_btn->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_primary_cta(pane->send_btn);
  pane->compose_footer->layout()->addWidget(pane->send_btn);
  pane->col->addWidget(pane->compose_footer);
  pane->reply_footer = new QWidget(pane->card);
  pane->reply_footer->setObjectName("FeedbackReplyFooter");
  column(pane->reply_footer, 5);
  pane->reply_footer->hide();
  pane->col->addWidget(pane->reply_footer);

  // Wiring.
  QObject::connect(pane->input, &QPlainTextEdit::textChanged, pane,
                   [pane] { FeedbackModal::_draft_content = pane->input->toPlainText(); });
  // Edits reach the draft as they are made, so it is current even if the pane is destroyed without
  // going through `step_back`.
  QObject::connect(pane->email, &QLineEdit::textChanged, pane, [](const QString& t) { FeedbackModal::_draft_email = t; });
  QObject::connect(pane->back_btn, &QPushButton::clicked, pane, [pane] { press_back(pane); });
  QObject::connect(pane->history_btn, &QPushButton::clicked, pane, [pane] {
    CyberTheme::play_sfx(pane, "ui_click");
    // The page is switched first so that the loading text added by `load_history` is seen at once.
    switch_page(pane, "history");
    load_history(pane, 0);
  });
  QObject::connect(pane->send_btn, &QPushButton::clicked, pane, [pane] { send_feedback(pane); });
  if (pane->close_btn)
    QObject::connect(pane->close_btn, &QPushButton::clicked, pane, [pane] {
      CyberTheme::play_sfx(pane, "ui_click");
      pane->hide();
      pane->deleteLater();
    });
  // With the keyboard up, stripe, header and history button give their height to the text fields;
  // they return when the inset is back at 0.
  QObject::connect(pane, &FeedbackKeyboardOverlay::keyboard_inset_changed, pane, [pane](double inset) {
    const bool up = inset > 0.0;
    if (pane->stripe) pane->stripe->setVisible(!up);
    pane->header->setVisible(!up);
    pane->history_btn->setVisible(!up);
    // `switch_page` hides this button during typing, so the right state for the page has to be
    // worked out again here.
    if (!up) pane->back_btn->setVisible(pane->page != "compose");
    fit_body(pane);
    QPointer<FeedbackPane> self(pane);
    // Scrolls the focused field into view in the shrunken area. The reply field lies in the
    // footer, outside `pages`, and needs no scrolling.
    FrameDriver::defer(pane, [self] {
      if (!self || self->keyboard_inset() <= 0.0) return;
      QWidget* f = QApplication::focusWidget();
      if (f && self->pages->isAncestorOf(f)) self->scroll->ensureWidgetVisible(f);
    });
  });
  pane->cancel_cb = [pane] { step_back(pane, true); };

  refresh_pane_texts(pane);
  // Must follow `refresh_pane_texts`, which sets the title as well and would overwrite this one.
  pane->title->setText(QString::fromUtf8("\xE2\x9C\xA6 ") + tr_key("UI_FB_TITLE"));
  if (embedded) {
    // Nothing here shows the pane: if the host is already visible, the caller has to do so.
    pane->setParent(host);
    pane->refresh_texts = [pane] { refresh_pane_texts(pane); };
  }
  if (start_in_history) {
    switch_page(pane, "history");
    load_history(pane, 0);
  }
  return pane;
}

}  // namespace

// Returns null without a host. The host owns the pane from then on; `close_settings` is what Esc
// runs once no field has the focus and no page is left to go back to.
FeedbackKeyboardOverlay* FeedbackModal::embed(QWidget* host, std::function<void()> close_settings) {
  if (!host) return nullptr;
  return build(host, true, false, std::move(close_settings));
}

// Only one overlay per host: one that is already open is closed first. Its text is not lost,
// because the new pane starts from the shared draft.
FeedbackKeyboardOverlay* FeedbackModal::open(QWidget* host, bool start_in_history) {
  if (!host) return nullptr;
  if (auto* old = host->findChild<QWidget*>(OVERLAY_NAME, Qt::FindDirectChildrenOnly)) {
    old->hide();
    // The old pane remains a child of the host until the event loop deletes it, so without its
    // name a search no longer finds it.
    old->setObjectName(QString());
    old->deleteLater();
  }
  FeedbackPane* pane = build(host, false, start_in_history, {});
  pane->setParent(host);
  pane->setGeometry(host->rect());
  pane->setProperty("qdr_layer", OVERLAY_LAYER);
  pane->show();
  pane->raise();
  // Called after the geometry is set because the fitting reads the pane's height.
  fit_body(pane);
  CyberTheme::play_sfx(pane, "ui_click");
  return pane;
}

void FeedbackModal::clear_draft() {
  _draft_content.clear();
  _draft_email.clear();
}

// Adds the current offset from UTC and formats the sum as if it were UTC, which gives local clock
// time. At two hours ahead, 1700000000 becomes "2023-11-15 00:13". Zero and negative values give
// an empty string, and callers then leave the time out.
QString FeedbackModal::_timestamp(int64_t unix_seconds) {
  if (unix_seconds <= 0) return {};
  const int offset = QDateTime::currentDateTime().offsetFromUtc();
  const QDateTime t = QDateTime::fromSecsSinceEpoch(unix_seconds + offset, Qt::UTC);
  const QDate d = t.date();
  const QTime tm = t.time();
  return QString::asprintf("%04d-%02d-%02d %02d:%02d", d.year(), d.month(), d.day(), tm.hour(), tm.minute());
}

// The presence of the key decides, not its value. An empty answer, as when there is no service,
// counts as a failed load and not as offline.
QString FeedbackModal::_load_error_message(const ojson& answer) {
  return tr_key(answer.contains("transport_result") ? "UI_FB_OFFLINE" : "UI_FB_LOAD_FAILED");
}

// Missing fields become 0 or empty text. The id is not checked here; `load_history` skips bad ones
// beforehand.
FeedbackThread FeedbackThread::from(const ojson& comment) {
  FeedbackThread t;
  t.id = read_int(comment, "id", 0);
  t.content = QString::fromStdString(read_str(comment, "content"));
  t.timestamp = read_int(comment, "timestamp", 0);
  t.unread_reply_count = read_int(comment, "unreadReplyCount", 0);
  return t;
}

// Rewrites the row as a summary line above time and unread count. Line breaks in the message are
// folded, so "Hi", a blank line and " there " become "Hi there".
void FeedbackModal::_update_history_row(QPushButton* row, const FeedbackThread& thread) {
  if (!row) return;
  QStringList parts;
  for (const QString& line : thread.content.split('\n')) {
    const QString t = line.trimmed();
    if (!t.isEmpty()) parts << t;
  }
  const QString summary = parts.join(' ').trimmed();
  // A negative count is shown as 0 and does not highlight the row.
  const int64_t unread = std::max<int64_t>(0, thread.unread_reply_count);
  const QString status = format_text(tr_key("UI_FB_UNREAD_FMT"), {TextArg(unread)});
  const QString when = _timestamp(thread.timestamp);
  row->setText(summary + "\n" + (when.isEmpty() ? status : when + QString::fromUtf8(" \xC2\xB7 ") + status));
  row->setProperty("unread", qlonglong(unread));
  const QColor color = unread > 0 ? NOTE_BLUE : ROW_PLAIN;
  if (const ButtonSkin* skin = CyberTheme::button_skin(row)) {
    ButtonSkin s = *skin;
    // All pointer and focus states get the same colour, so the unread mark does not vanish on
    // hover. The skin is copied first because the one returned is const.
    s.font_color = s.font_hover_color = s.font_pressed_color = s.font_hover_pressed_color = s.font_focus_color = color;
    CyberTheme::set_button_skin(row, s);
  }
  row->update();
}

// Without a focus policy a tap on the button leaves the focus, and thus the keyboard, with the
// text field.
QPushButton* FeedbackModal::_page_button(QWidget* parent, const QString& text, bool phone) {
  auto* b = new settings_ui::ElidedButton(parent);
  b->setText(text);
  b->setFixedHeight(phone ? 44 : 38);
  b->setFont(CyberTheme::ui_font(phone ? 18 : 15));
  b->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(b);
  return b;
}

// Only direct children are removed; their own children go with them. `findChildren` returns a
// separate list, so changing the layout during the loop does no harm, and the box keeps its layout
// for new content.
void FeedbackModal::_clear_page(QWidget* box) {
  if (!box) return;
  const auto kids = box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* w : kids) remove_widget(w);
}

// Adds the label at the end of the box's layout if there is one; callers that need another
// position move it afterwards.
QLabel* FeedbackModal::_message(QWidget* box, const QString& text, const QColor& color) {
  auto* l = new QLabel(box);
  l->setTextFormat(Qt::PlainText);  // thread texts come from other players and the backend
  l->setWordWrap(true);
  l->setText(text);
  l->setFont(CyberTheme::ui_font(14));
  set_color(l, color);
  if (box->layout()) box->layout()->addWidget(l);
  return l;
}

}  // namespace qdr
