// The home account pill, the background sign-in with the meta merge, and the start-up cover,
// against the loopback fake backend.

#include <QtTest/QTest>

#include "fake_backend_node.h"
#include "platform/file_ops.h"
#include "platform/saves/save_service.h"
#include "shell_test_util.h"
#include "ui/shell/home_screen.h"
#include "ui/kit/cyber_theme.h"
#include "ui/shell/home_account_button.h"

namespace qdr::test {

namespace {

// Checks how the home account button shows the api's identity, how the app signs in and merges the
// local meta record with the server's, and when the start-up cover appears. SetUp starts a
// loopback server and an api bound to it; tests then plant faults on the server and watch two
// counters, count_calls for requests that arrived and meta_writes() for records written. With a
// display the app signs in and syncs by itself once built, so whatever the first sync must see has
// to be in place before make_app.
class ShellAccount : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without its
    // backend.
    ASSERT_TRUE(start_fake_backend(host, server, api));
    // The write counter is static and may already stand above zero, so its start value is kept and
    // subtracted.
    meta_writes_before = SaveService::meta_write_count();
  }
  void TearDown() override {
    // Taken down from user to used: the app signs in through the api, and the api calls the
    // server.
    app.reset();
    api.reset();
    server.reset();
    ShellFixture::TearDown();
  }
  // Writes of the player's record file since the set-up (an applied merge is one).
  uint64_t meta_writes() const { return SaveService::meta_write_count() - meta_writes_before; }
  // Parses the file's own text instead of asking SaveService, so a test sees what really landed on
  // disk.
  ojson local_meta_file() {
    std::string text;
    FileOps::current().read_file(SaveService::meta_paths().path, text);
    bool ok = false;
    return parse_json(text, ok);
  }

  uint64_t meta_writes_before = 0;
  TestHost host;
  std::unique_ptr<FakeBackendServer> server;
  // Deferred leaves the node empty until start_fake_backend fills it in SetUp.
  ui_test::ScopedNode<QuendrelApi> api{ui_test::ScopedNode<QuendrelApi>::Deferred{}};
};

}  // namespace

TEST_F(ShellAccount, GuestLinkedNameEmailAndALongName) {
  MainApp& a = make_app();
  HomeAccountButton* b = a.home->btn_home_account;
  // An anonymous sign-in is still a guest.
  api->user_id = 42;
  api->auth_provider = QuendrelApi::PROVIDER_ANONYMOUS;
  api->display_name = "Anon";
  b->refresh();
  EXPECT_EQ(b->text(), t("UI_HOME_GUEST"));
  EXPECT_FALSE(b->_linked);
  EXPECT_EQ(b->_accent, QColor("#9CAFC5"));
  EXPECT_EQ(b->toolTip(), t("UI_SET_TAB_ACCOUNT"));
  api->auth_provider = QuendrelApi::PROVIDER_GOOGLE;
  // The trimmed name is an e-mail address, which must not appear on the home screen: the neutral
  // player word takes its place, while the accent still changes to the linked colour.
  api->display_name = "  ada@example.com ";
  b->refresh();
  EXPECT_EQ(b->text(), t("UI_MAP_LB_COL_PLAYER"));
  EXPECT_EQ(b->_accent, QColor("#8EDBFF"));
  api->display_name = " Ada ";
  b->refresh();
  EXPECT_EQ(b->text(), "Ada");
  // The second refresh shows that the width does not grow with each pass: 200 wide letters end at
  // 223 again.
  api->display_name = std::string(200, 'W');
  b->refresh();
  b->refresh();
  EXPECT_EQ(b->minimumWidth(), 223);
  // One portrait a process, however many buttons.
  const int builds = HomeAccountButton::portrait_builds();
  HomeAccountButton other(40, 14);
  EXPECT_EQ(HomeAccountButton::portrait_builds(), builds);
  EXPECT_LE(builds, 1);
}

TEST_F(ShellAccount, ThePillWearsTheKitsButtonLooks) {
  MainApp& a = make_app();
  a.show();
  HomeAccountButton* b = a.home->btn_home_account;
  const ButtonSkin* skin = CyberTheme::button_skin(b);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->normal.bg, QColor(0x08, 0x14, 0x28, 204));
  EXPECT_EQ(skin->normal.border, CyberTheme::with_alpha(QColor("#9CAFC5"), 0.46));
  EXPECT_EQ(skin->pressed.bg, QColor("#173450"));
  EXPECT_TRUE(skin->normal.chamfer);
  EXPECT_NE(skin->hover.bg, skin->normal.bg);
  EXPECT_FALSE(skin->focus.is_empty());
  // The four states share their margins, so the text does not jump when the button is hovered,
  // pressed or disabled.
  for (const StyleBox* box : {&skin->normal, &skin->hover, &skin->pressed, &skin->disabled}) {
    EXPECT_EQ(box->content_margins(), QMargins(b->content_left(), 4, 14, 4));
  }
  EXPECT_EQ(b->text_color(), QColor("#9CAFC5"));
  api->user_id = 7;
  api->auth_provider = QuendrelApi::PROVIDER_GOOGLE;
  api->display_name = "Ada";
  b->refresh();
  // Fetched again, because the refresh for a linked account changes the skin.
  skin = CyberTheme::button_skin(b);
  EXPECT_EQ(skin->normal.border, CyberTheme::with_alpha(QColor("#8EDBFF"), 0.46));
  EXPECT_EQ(b->text_color(), QColor("#ECF7FF"));

  // Drawn: the top-left corner is cut, the top-right nearly square; pressed and disabled differ.
  auto draw = [b] {
    // The image starts transparent and the render flags leave out the window background, so a
    // pixel the button does not paint keeps alpha 0.
    QImage img(b->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    b->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
  };
  const QImage normal = draw();
  EXPECT_EQ(qAlpha(normal.pixel(2, 2)), 0);
  EXPECT_GT(qAlpha(normal.pixel(normal.width() - 2, 2)), 0);
  // setDown shows the pressed look without emitting a click, so no dialog is opened by the
  // drawing.
  b->setDown(true);
  const QImage pressed = draw();
  b->setDown(false);
  b->setEnabled(false);
  const QImage disabled = draw();
  EXPECT_EQ(b->text_color(), skin->font_disabled_color);
  b->setEnabled(true);
  const QPoint mid(normal.width() - 20, normal.height() / 2);
  EXPECT_NE(pressed.pixel(mid), normal.pixel(mid));
  EXPECT_NE(disabled.pixel(mid), normal.pixel(mid));
}

TEST_F(ShellAccount, NoDisplayNoSignIn) {
  info.display = false;
  make_app();
  // There is no event to wait for when nothing should happen, so the loop runs for 100 ms to give
  // an unwanted request the chance to arrive.
  QTest::qWait(100);
  EXPECT_EQ(server->count_calls("signIn"), 0u);
  EXPECT_EQ(server->count_calls("syncMetaProgress"), 0u);
}

TEST_F(ShellAccount, SignInThenTheMergedRecordReplacesTheFileWhole) {
  info.display = true;
  ojson meta = SaveService::load_meta();
  meta["metaXp"] = 70;
  meta["localOnly"] = true;
  SaveService::save_meta(meta);
  // The test's own save is already counted, so the first merge shows as a write beyond this
  // number.
  const uint64_t local_writes = meta_writes();
  MainApp& a = make_app();
  ASSERT_TRUE(QTest::qWaitFor([&] { return meta_writes() > local_writes; }, 5000));
  EXPECT_EQ(server->count_calls("signIn"), 1u);
  EXPECT_EQ(server->count_calls("syncMetaProgress"), 1u);
  const auto& reqs = server->requests();
  auto it = std::find_if(reqs.begin(), reqs.end(), [](const auto& r) { return r.function == "syncMetaProgress"; });
  ASSERT_NE(it, reqs.end());
  EXPECT_EQ(read_int(it->req["snapshot"], "metaXp", 0), 70);
  // The fake's merge keeps the larger experience and drops nothing: make it answer a record
  // without the local-only key, which must then be gone.
  server->store()["meta"][std::to_string(api->user_id)] = ojson{{"metaXp", 900}};
  FakeBackendServer::Fault f;
  f.function = "syncMetaProgress";
  f.raw_body = R"({"tars_ret":0,"rsp":{"base":{"code":0},"merged":{"metaXp":900,"schemaVersion":1}}})";
  server->add_fault(f);
  a._sync_meta_in_background();
  // The first merge added one write, so the second is known by passing local_writes + 1: from 1
  // local write the count goes to 2, then 3.
  ASSERT_TRUE(QTest::qWaitFor([&] { return meta_writes() > local_writes + 1; }, 5000));
  ojson file = local_meta_file();
  EXPECT_EQ(read_int(file, "metaXp", 0), 900);
  EXPECT_FALSE(file.contains("localOnly"));
}

TEST_F(ShellAccount, AnEmptyMergedRecordKeepsTheFile) {
  info.display = true;
  ojson meta = SaveService::load_meta();
  meta["metaXp"] = 5;
  SaveService::save_meta(meta);
  FakeBackendServer::Fault f;
  f.function = "syncMetaProgress";
  // The call succeeds with code 0 but carries an empty record; writing that would wipe the
  // player's progress.
  f.raw_body = R"({"tars_ret":0,"rsp":{"base":{"code":0},"merged":{}}})";
  server->add_fault(f);
  const std::string before = [&] {
    std::string s;
    FileOps::current().read_file(SaveService::meta_paths().path, s);
    return s;
  }();
  const uint64_t local_writes = meta_writes();
  make_app();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->count_calls("syncMetaProgress") == 1; }, 5000));
  // The call count rises when the request reaches the server, before the app has handled the
  // answer, hence the extra wait.
  QTest::qWait(100);
  EXPECT_EQ(meta_writes(), local_writes);
  std::string after;
  FileOps::current().read_file(SaveService::meta_paths().path, after);
  EXPECT_EQ(after, before);
}

TEST_F(ShellAccount, ALocalChangeDuringTheMergeSurvives) {
  info.display = true;
  MainApp& a = make_app();
  // Lets the start-up merge finish first, so the writes counted below start from a known 1.
  ASSERT_TRUE(QTest::qWaitFor([&] { return meta_writes() == 1; }, 5000));
  // The next answer trickles in; meanwhile the arena gives experience.
  FakeBackendServer::Fault slow;
  slow.function = "syncMetaProgress";
  slow.trickle_ms = 5;
  server->add_fault(slow);
  const size_t syncs = server->count_calls("syncMetaProgress");
  a._sync_meta_in_background();
  // Once the server has the request, the snapshot has been sent without the 150 added next, and
  // the slow answer leaves time to add it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->count_calls("syncMetaProgress") == syncs + 1; }, 5000));
  SaveService::add_meta_xp(150);
  ASSERT_EQ(meta_writes(), 2u);
  // Only the resent record's answer is written.
  ASSERT_TRUE(QTest::qWaitFor([&] { return meta_writes() == 3; }, 8000));
  // The raced answer was dropped and one new sync sent the changed record.
  EXPECT_EQ(server->count_calls("syncMetaProgress"), syncs + 2);
  EXPECT_EQ(read_int(local_meta_file(), "metaXp", 0), 150);
}

TEST_F(ShellAccount, CoverOnlyOnPhonesAndAPressRemovesIt) {
  MainApp& desk = make_app();
  EXPECT_EQ(desk._startup_overlay, nullptr);
  // The cover is decided while the app is built, so the system name is changed between two apps.
  app.reset();
  info.os = "Android";
  MainApp& phone = make_app();
  ASSERT_NE(phone._startup_overlay, nullptr);
  phone.show();
  // A press without a release is enough, and it is sent to the home view, not to the cover itself.
  QTest::mousePress(phone.home->home_view, Qt::LeftButton, {}, QPoint(600, 300));
  QCoreApplication::processEvents();
  EXPECT_EQ(phone._startup_overlay, nullptr);
}

}  // namespace qdr::test
