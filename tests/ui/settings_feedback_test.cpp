// The feedback pane against the loopback fake backend: sending, drafts, the history with its
// paging, replies with the read marking, refusals, and the on-screen keyboard.

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "fake_backend_node.h"
#include "platform/backend/user_feedback_service.h"
#include "platform/locale_mgr.h"
#include "platform/text_format.h"
#include "player_input.h"
#include "screens_harness.h"
#include "ui/kit/virtual_keyboard.h"
#include "ui/menus/feedback_modal.h"
#include "ui_test_env.h"

namespace qdr::test {
namespace {

using Fault = FakeBackendServer::Fault;

// Fixture that gives each test a loopback fake backend, an API node talking to it, the feedback
// service and a 1280x720 harness window. A test calls build() to embed a pane, finds its widgets
// by object name, presses them, and then reads both the widgets and the server's request log.
// Signing in is left to the test, because some checks need the state without an account.
class SettingsFeedbackPane : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreensHarness::ensure_app();
    locale.emplace();
    locale->start();
    locale->set_locale("en", false);
    // A fatal failure here leaves SetUp at once; gtest then skips the test body but still runs
    // TearDown, so TearDown has to cope with members that were not created yet.
    ASSERT_TRUE(start_fake_backend(host, server, api));
    feedback.emplace();
    h = std::make_unique<ScreensHarness>(1280, 720);
    h->show();
    // Drafts live in static members of FeedbackModal and outlive pane and fixture. They are
    // cleared at both ends so that no text reaches the next test.
    FeedbackModal::clear_draft();
  }
  void TearDown() override {
    pane = nullptr;
    // Widgets go first, and the event run lets their deferred deletions finish while the service,
    // the API and the locale still exist. The nodes then go in the reverse order of SetUp.
    h.reset();
    ScreensHarness::process_events();
    feedback.reset();
    api.reset();
    server.reset();
    locale.reset();
    FeedbackModal::clear_draft();
  }
  // ASSERT returns only from this helper: a failed sign-in marks the test as failed, yet the
  // calling test runs on.
  void sign_in() { ASSERT_TRUE(await_task(api->sign_in()).ok); }
  void build() {
    // Deleted at once, not through deleteLater, so the old pane is gone before the new one is
    // embedded. On the first call the pointer is null and the delete does nothing. Tests call
    // build() again to play a close and reopen.
    delete pane.data();
    pane = FeedbackModal::embed(h->root(), [this] { ++closes; });
    pane->setGeometry(h->root()->rect());
    pane->show();
    h->frames(1);
  }
  template <class T = QWidget>
  T* find(const char* name) const {
    // Searches the whole subtree and gives null when no child has both the name and the type T.
    // With several matches, as for the history rows, it gives one of them; use texts() to see them
    // all.
    return pane->findChild<T*>(name);
  }
  QPushButton* send() const { return find<QPushButton>("FeedbackSend"); }
  QLabel* status() const { return find<QLabel>("FeedbackStatus"); }
  // Runs frames and events until `done` holds (the fake answers over loopback).
  bool until(const std::function<bool()>& done, int ms = 10000) {
    // Each check follows a frame, so a change that needs one to show is seen. The result is false
    // once `ms` has passed, which is why callers wrap it in ASSERT_TRUE.
    return QTest::qWaitFor([&] {
      h->frames(1);
      return done();
    }, ms);
  }
  // Collects the text of each label and button below the box, in child order, or just of those
  // named child_name. Text edits are neither type, so typed input never appears in the result.
  QStringList texts(const char* box_name, const char* child_name = nullptr) const {
    QStringList out;
    QWidget* box = find(box_name);
    for (QWidget* w : box->findChildren<QWidget*>()) {
      // Widgets marked as being removed can still be in the tree; counting them would mix old rows
      // with freshly loaded ones. The mark is read on the widget itself, not on its parents.
      if (w->property("qdr_removing").toBool() || (child_name && w->objectName() != child_name)) continue;
      if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
      if (auto* b = qobject_cast<QPushButton*>(w)) out << b->text();
    }
    return out;
  }
  // A content_id of 0 makes the comment the head of a thread; any other value is the id of the
  // head it replies to. It starts unread, which the unread counts below rely on.
  static ojson comment(int64_t id, int64_t content_id, int64_t author, const std::string& text, int64_t ts) {
    return ojson{{"id", id}, {"content", text}, {"timestamp", ts}, {"contentId", content_id}, {"authorId", author},
                 {"read", false}};
  }
  // Counts over the log since the last clear_requests(), so a test that wants the calls of a
  // single step has to clear the log first.
  int count(const std::string& fn) const {
    int n = 0;
    for (const auto& r : server->requests()) n += r.function == fn;
    return n;
  }

  // The Deferred nodes stay empty until SetUp emplaces them, which it does after ensure_app().
  ui_test::ScopedNode<LocaleMgr> locale{ui_test::ScopedNode<LocaleMgr>::Deferred{}};
  TestHost host;
  std::unique_ptr<FakeBackendServer> server;
  ui_test::ScopedNode<QuendrelApi> api{ui_test::ScopedNode<QuendrelApi>::Deferred{}};
  ui_test::ScopedNode<UserFeedback> feedback{ui_test::ScopedNode<UserFeedback>::Deferred{}};
  std::unique_ptr<ScreensHarness> h;
  // Turns null by itself when the pane is deleted, whether by build(), by a test or along with the
  // root, so build() cannot delete it twice.
  QPointer<FeedbackKeyboardOverlay> pane;
  int closes = 0;
};

TEST_F(SettingsFeedbackPane, SendingBlankOnceAndWithTheMailSuffix) {
  sign_in();
  build();
  // Signing in may have left requests in the log; without this the check for an empty log could
  // not show that blank text stays local.
  server->clear_requests();
  find<QPlainTextEdit>("FeedbackInput")->setPlainText("  \n\t ");
  h->click(send());
  EXPECT_EQ(status()->text(), locale->t("UI_FB_ERR_EMPTY"));
  EXPECT_TRUE(server->requests().empty());

  // A failing gateway: one attempt only, the texts and drafts stay.
  Fault down;
  down.status = 503;
  // More failures than one send needs: if the service tried again, the retry would fail too and
  // the count below would be above 1.
  down.count = 10;
  server->add_fault(down);
  find<QPlainTextEdit>("FeedbackInput")->setPlainText("  The map froze  ");
  find<QLineEdit>("FeedbackEmail")->setText(" ada@example.com ");
  h->click(send());
  // Looked at straight after the click, without until(): the button has to be locked before the
  // answer arrives, or a second press could send the text twice.
  EXPECT_FALSE(send()->isEnabled());
  EXPECT_EQ(send()->text(), locale->t("UI_FB_SUBMITTING"));
  ASSERT_TRUE(until([&] { return send()->isEnabled(); }));
  EXPECT_EQ(count("updateComment"), 1);
  EXPECT_EQ(status()->text(), locale->t("UI_FB_ERR_NET"));
  // The draft keeps the text as typed, outer spaces included; trimming happens only in what is
  // sent.
  EXPECT_EQ(FeedbackModal::_draft_content, "  The map froze  ");

  // The fault was set for ten requests and one has been used, so it would fail the next send as
  // well.
  server->clear_faults();
  server->clear_requests();
  // Nothing is typed again: this press sends what the failed attempt left in the fields.
  h->click(send());
  ASSERT_TRUE(until([&] { return send()->isEnabled(); }));
  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(read_str(server->requests().back().req, "content"), "The map froze (Email: ada@example.com)");
  EXPECT_EQ(status()->text(), locale->t("UI_FB_SENT"));
  EXPECT_TRUE(find<QPlainTextEdit>("FeedbackInput")->toPlainText().isEmpty());
  EXPECT_TRUE(FeedbackModal::_draft_content.isEmpty());
  EXPECT_TRUE(FeedbackModal::_draft_email.isEmpty());
}

TEST_F(SettingsFeedbackPane, DraftsComeBackAndASendLandingAfterTheCloseKeepsThem) {
  build();
  find<QPlainTextEdit>("FeedbackInput")->setPlainText("half a thought");
  // The rebuild destroys the first pane, so the text can only come back from the static draft.
  build();
  EXPECT_EQ(find<QPlainTextEdit>("FeedbackInput")->toPlainText(), "half a thought");
  EXPECT_TRUE(status()->isVisible());
  EXPECT_EQ(status()->text(), locale->t("UI_FEEDBACK_DRAFT_RESTORED"));
  // A draft of spaces alone does not count as one, so the next pane shows no restored message.
  find<QPlainTextEdit>("FeedbackInput")->setPlainText("   ");
  build();
  EXPECT_FALSE(status()->isVisible());

  sign_in();
  find<QPlainTextEdit>("FeedbackInput")->setPlainText("sent late");
  Fault slow;
  slow.function = "updateComment";
  // Slows the answer down so that the pane is deleted while the request is still under way.
  slow.trickle_ms = 2;
  server->add_fault(slow);
  auto* network = api->findChild<QNetworkAccessManager*>();
  ASSERT_NE(network, nullptr);
  // With the pane gone no widget can show that the answer came, so the test watches the API node's
  // own network manager, which outlives the pane.
  QSignalSpy answered(network, &QNetworkAccessManager::finished);
  h->click(send());
  delete pane.data();
  // The success lands with no pane: the drafts still hold the sent text, and the next pane offers it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered.count() >= 1; }));
  // The reply being finished does not mean its handlers have run. These frames and events give a
  // late success the chance to clear the draft; without them the check below could pass too early.
  h->frames(2);
  ScreensHarness::process_events();
  EXPECT_EQ(count("updateComment"), 1);
  EXPECT_EQ(FeedbackModal::_draft_content, "sent late");
  build();
  EXPECT_EQ(find<QPlainTextEdit>("FeedbackInput")->toPlainText(), "sent late");
  EXPECT_TRUE(status()->isVisible());
  EXPECT_EQ(status()->text(), locale->t("UI_FEEDBACK_DRAFT_RESTORED"));
}

TEST_F(SettingsFeedbackPane, HistoryPagesRowsAndRefusals) {
  // Without an account the history fails and offers a retry.
  build();
  h->click(find<QPushButton>("FeedbackHistoryButton"));
  ASSERT_TRUE(until([&] { return texts("FeedbackHistory").contains(locale->t("UI_FB_RETRY")); }));
  EXPECT_TRUE(texts("FeedbackHistory").contains(locale->t("UI_FB_LOAD_FAILED")));

  sign_in();
  // A reference into the server's own data, not a copy: what is assigned and pushed here is what
  // the backend answers with.
  ojson& store = server->store()["comments"];
  store = ojson::array();
  // 23 heads against a page of 20 rows give one full page and a second one of 3. The line break
  // and doubled spaces in the text test how a row joins its lines.
  for (int64_t id = 1; id <= 23; ++id) store.push_back(comment(id, 0, 1000, "line one\n\n  line two " + std::to_string(id), 0));
  // The only reply, from another author and unread, belongs to thread 23, so just the first row
  // shows a count of 1.
  store.push_back(comment(30, 23, 1, "a reply", 0));
  server->store()["next_comment_id"] = 31;
  // Leaving the history and opening it again starts a fresh load, now with an account.
  h->click(find<QPushButton>("FeedbackBack"));
  h->click(find<QPushButton>("FeedbackHistoryButton"));
  ASSERT_TRUE(until([&] { return texts("FeedbackHistory", "FeedbackThreadRow").size() == 20; }));
  const QStringList rows = texts("FeedbackHistory", "FeedbackThreadRow");
  // The highest id comes first. "line one\n\n  line two 23" is folded into one line, and the
  // timestamp of 0 leaves the second line with the unread count alone.
  EXPECT_EQ(rows[0], "line one line two 23\n" + format_text(locale->t("UI_FB_UNREAD_FMT"), {TextArg(1)}));
  EXPECT_EQ(rows[1], "line one line two 22\n" + format_text(locale->t("UI_FB_UNREAD_FMT"), {TextArg(0)}));
  auto* more = find<QPushButton>("FeedbackMore");
  ASSERT_TRUE(more);
  // Its queued show runs, as the event loop runs it before any press; the player wheels down to it.
  ScreensHarness::process_events();
  ASSERT_TRUE(ui_test::wheel_into_view(more, [&] { h->frames(1); }));
  ASSERT_TRUE(ui_test::pressed(more));
  ASSERT_TRUE(until([&] { return texts("FeedbackHistory", "FeedbackThreadRow").size() == 23; }));
  // The button may still exist for a moment while it waits for removal, so either state counts as
  // gone.
  EXPECT_FALSE(find<QPushButton>("FeedbackMore") && !find<QPushButton>("FeedbackMore")->property("qdr_removing").toBool());

  // Threads without an id add no rows; a repeated cursor ends the paging.
  Fault odd;
  odd.function = "getComments";
  // Ids 0 and -4 are both unusable. The answer also claims more pages but gives 0 as the next
  // cursor, which does not move on; following it would ask for the same page again.
  odd.raw_body =
      R"({"tars_ret":0,"rsp":{"comments":[{"id":0,"contentId":0,"author":{"id":1000}},{"id":-4,"contentId":0,"author":{"id":1000}}],"hasMore":true,"nextLastSeenId":0}})";
  server->add_fault(odd);
  h->click(find<QPushButton>("FeedbackBack"));
  h->click(find<QPushButton>("FeedbackHistoryButton"));
  ASSERT_TRUE(until([&] { return texts("FeedbackHistory").contains(locale->t("UI_FB_EMPTY")); }));
  EXPECT_TRUE(texts("FeedbackHistory", "FeedbackThreadRow").isEmpty());
  EXPECT_FALSE(texts("FeedbackHistory").contains(locale->t("UI_FB_MORE")));
}

TEST_F(SettingsFeedbackPane, RepliesOldestFirstAndTheReadMarkRewritesTheRow) {
  sign_in();
  ojson& store = server->store()["comments"];
  // Thread 1 has two unread replies from author 1, hence the unread value of 2 on its row.
  store = ojson::array({comment(1, 0, 1000, "the head <b>bold</b>", 0), comment(10, 1, 1, "support one", 0),
                        comment(11, 1, 1, "support two", 0)});
  server->store()["next_comment_id"] = 12;
  build();
  h->click(find<QPushButton>("FeedbackHistoryButton"));
  // The row is added to a shown list: it shows once the event loop lays it out.
  ASSERT_TRUE(until([&] {
    auto* r = find<QPushButton>("FeedbackThreadRow");
    return texts("FeedbackHistory", "FeedbackThreadRow").size() == 1 && r && r->isVisible();
  }));
  // The same pointer is read again after the thread has been opened and marked, so the row must be
  // updated in place; rebuilding the list would destroy it.
  QPushButton* row = find<QPushButton>("FeedbackThreadRow");
  EXPECT_EQ(row->property("unread").toLongLong(), 2);
  ASSERT_TRUE(ui_test::pressed(row));
  // Waits for both the request and the row, as the row changes only after the backend has been
  // told.
  ASSERT_TRUE(until([&] { return count("markCommentAsRead") == 1 && row->property("unread").toLongLong() == 0; }));
  EXPECT_EQ(texts("FeedbackDetail", "FeedbackReply"), (QStringList{"support one", "support two"}));
  auto* heading = find<QLabel>("FeedbackRepliesHeading");
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->text(), locale->t("UI_FB_REPLIES_HDR"));
  // Outside text stays plain.
  bool plain = false;
  // A QLabel left on its default format would detect the tags and draw bold text. The label must
  // hold the tags literally and be set to plain text.
  for (QLabel* l : find("FeedbackDetail")->findChildren<QLabel*>())
    if (l->text() == "the head <b>bold</b>") plain = l->textFormat() == Qt::PlainText;
  EXPECT_TRUE(plain);
  EXPECT_TRUE(row->text().endsWith(format_text(locale->t("UI_FB_UNREAD_FMT"), {TextArg(0)})));

  // A reply: sent once, the thread reloads with it last.
  auto* input = find<QPlainTextEdit>("FeedbackReplyInput");
  auto* reply_send = find<QPushButton>("FeedbackReplySend");
  EXPECT_FALSE(reply_send->isEnabled());
  input->setPlainText("  thanks ");
  EXPECT_TRUE(reply_send->isEnabled());
  ASSERT_TRUE(ui_test::pressed(reply_send));
  // Two replies from support plus the new one. The count reaches 3 only after the reload.
  ASSERT_TRUE(until([&] { return texts("FeedbackDetail", "FeedbackReply").size() == 3; }));
  EXPECT_EQ(texts("FeedbackDetail", "FeedbackReply").last(), "thanks");
  EXPECT_EQ(find<QLabel>("FeedbackReplyStatus")->text(), locale->t("UI_FB_REPLY_SENT"));
  EXPECT_TRUE(input->toPlainText().isEmpty());
  // Esc steps back: thread, history, compose, then the close action.
  h->key(Qt::Key_Escape);
  EXPECT_TRUE(find("FeedbackHistory")->isVisible());
  h->key(Qt::Key_Escape);
  EXPECT_TRUE(find("FeedbackCompose")->isVisible());
  h->key(Qt::Key_Escape);
  EXPECT_EQ(closes, 1);
}

TEST_F(SettingsFeedbackPane, RowRuleAndTimes) {
  // Zero and negative times mean no time and give an empty text.
  EXPECT_EQ(FeedbackModal::_timestamp(0), "");
  EXPECT_EQ(FeedbackModal::_timestamp(-5), "");
  const int off = QDateTime::currentDateTime().offsetFromUtc();
  // 1700000000 is 2023-11-14 22:13:20 UTC and the seconds are dropped. The text is in local time,
  // so the offset is taken off first.
  EXPECT_EQ(FeedbackModal::_timestamp(1700000000 - off), "2023-11-14 22:13");
  QPushButton row;
  // A count of -3 is shown as 0, and without a time the separator goes as well.
  FeedbackModal::_update_history_row(&row, FeedbackThread::from(ojson{{"content", " a \n\n b "}, {"unreadReplyCount", -3}, {"timestamp", 0}}));
  EXPECT_EQ(row.text(), "a b\n" + format_text(locale->t("UI_FB_UNREAD_FMT"), {TextArg(0)}));
  // With a time, the second line is the time, a middle dot and the unread count.
  FeedbackModal::_update_history_row(&row, FeedbackThread::from(ojson{{"content", "x"}, {"unreadReplyCount", 2}, {"timestamp", 1700000000 - off}}));
  EXPECT_EQ(row.text(), "x\n2023-11-14 22:13 \xC2\xB7 " + format_text(locale->t("UI_FB_UNREAD_FMT"), {TextArg(2)}));
  // A non-zero transport_result selects the offline text; a failure without that field gets the
  // general one.
  EXPECT_EQ(FeedbackModal::_load_error_message(ojson{{"ok", false}, {"transport_result", 1}}), locale->t("UI_FB_OFFLINE"));
  EXPECT_EQ(FeedbackModal::_load_error_message(ojson{{"ok", false}}), locale->t("UI_FB_LOAD_FAILED"));
}

TEST_F(SettingsFeedbackPane, TheKeyboardInsetHidesTheHeaderAndTheHistoryButton) {
  FakeVirtualKeyboard kb;
  // Declared after kb, so the seam is undone before the fake keyboard is destroyed.
  ScopedSeam<VirtualKeyboard> use_kb(kb);
  build();
  QList<double> insets;
  QObject::connect(pane, &FeedbackKeyboardOverlay::keyboard_inset_changed, [&](double v) { insets << v; });
  auto* input = find<QPlainTextEdit>("FeedbackInput");
  input->setFocus();
  kb.height = 300;
  // Two frames but one expected signal: the inset is reported when it changes, not on each frame.
  h->frames(2);
  ASSERT_EQ(insets.size(), 1);
  EXPECT_GT(insets[0], 0.0);
  EXPECT_FALSE(find<QPushButton>("FeedbackHistoryButton")->isVisible());
  EXPECT_FALSE(find<QLabel>("FeedbackTitle")->isVisible());
  // A tap inside the input keeps the keyboard; one elsewhere hides it.
  h->click(h->center_of(input));
  h->frames(1);
  EXPECT_EQ(kb.hides, 0);
  ASSERT_EQ(QApplication::focusWidget(), input);
  // 60 pixels above the middle of the send button lies outside the input, so this tap takes the
  // focus away and hides the keyboard.
  h->click(h->center_of(find<QPushButton>("FeedbackSend")) + QPoint(0, -60));
  h->frames(2);
  EXPECT_EQ(kb.hides, 1);
  EXPECT_FALSE(input->hasFocus());
  h->frames(1);
  EXPECT_TRUE(find<QPushButton>("FeedbackHistoryButton")->isVisible());
  // With a text input focused Esc only hides the keyboard.
  input->setFocus();
  // The first Esc is used up by the focused input, so the close action must not run.
  h->key(Qt::Key_Escape);
  EXPECT_FALSE(input->hasFocus());
  EXPECT_EQ(closes, 0);
}

// The standalone pane fits its card into the view: 6 pixels from the top and from the bottom
// (or the keyboard), the message list at most 460 high, on tall and short views.
TEST_F(SettingsFeedbackPane, TheStandaloneBodyFitsTheView) {
  FakeVirtualKeyboard kb;
  ScopedSeam<VirtualKeyboard> use_kb(kb);
  struct Case {
    QSize view;
    double keyboard;
  };
  const Case cases[] = {{{1280, 720}, 0}, {{1280, 420}, 0}, {{900, 360}, 0}, {{1280, 720}, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.view.width()) + "x" + std::to_string(c.view.height()) + " keyboard " +
                 std::to_string(int(c.keyboard)));
    // The view gets its size before the pane opens, so each case is a first layout and not a later
    // resize.
    h->resize(c.view.width(), c.view.height());
    pane = FeedbackModal::open(h->root());
    ASSERT_TRUE(pane);
    h->frames(2);
    if (c.keyboard > 0) {
      find<QPlainTextEdit>("FeedbackInput")->setFocus();
      kb.height = c.keyboard;
      h->frames(3);
    }
    auto* card = find("FeedbackCard");
    auto* scroll = find("FeedbackScroll");
    ASSERT_TRUE(card && scroll);
    const QRect r = card->geometry();
    // For 1280x720 with a keyboard of 300 the limit is 720 - 6 - 300 = 414; for 900x360 without
    // one it is 354. QRect::bottom() is the last row inside the card, hence the + 1 in the
    // comparison.
    const int floor = c.view.height() - 6 - int(c.keyboard);
    EXPECT_GE(r.top(), 6);
    EXPECT_LE(r.bottom() + 1, floor) << r.bottom();
    EXPECT_LE(scroll->minimumHeight(), 460);
    EXPECT_GT(scroll->height(), 0);
    // The keyboard goes down and the pane is really deleted before the next turn; otherwise the
    // next case would open over an old pane and with an old inset.
    kb.height = 0;
    pane->hide();
    pane->deleteLater();
    ScreensHarness::process_events();
  }
}

}  // namespace
}  // namespace qdr::test
