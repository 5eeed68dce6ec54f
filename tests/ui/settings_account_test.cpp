// The settings dialog's account page against the loopback fake backend and a fake sign-in
// plugin, and its support, storage, diagnostics and licences pages.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "fake_backend_node.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_mgr.h"
#include "platform/campaign_diagnostics.h"
#include "platform/campaign_trace.h"
#include "platform/clock_timer.h"
#include "platform/fake_clock.h"
#include "platform/file_ops.h"
#include "platform/key_file.h"
#include "platform/saves/save_service.h"
#include "platform/thermal_guard.h"
#include "player_input.h"
#include "screens_harness.h"
#include "shell_test_util.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/system_shell.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/open_source_licenses_modal.h"
#include "ui/menus/settings_modal.h"
#include "ui/world/world_map_view.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr::test {
namespace {

// Connects the settings dialog to a loopback backend, a fake sign-in plugin and a fake system
// shell. Tests arrange the state of api, plugin and server, open the dialog with open(), then let
// until() run frames until the answer arrives.
class SettingsAccount : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    audio.emplace(std::make_unique<NullAudioBackend>());
    server = std::make_unique<FakeBackendServer>();
    // The server listens before its gateway addresses are read further down.
    ASSERT_TRUE(server->listen(0));
    // The settings are filled in before host.make() is called for the two nodes, and the footer
    // and debug line checks expect this version and build number.
    host.settings["application/config/version"] = "2.3.4";
    host.settings["application/config/build_number"] = "77";
    host.settings["quendrel_auth/google_server_client_id"] = "server-id";
    host.settings["quendrel_auth/google_ios_client_id"] = "ios-id";
    api.emplace(host.make());
    api->start();
    api->allow_loopback_http = true;
    // Two gateways are configured, so a request that fails on the first can still succeed on the
    // second; tests that want a failure have to break both.
    api->gateway_urls = {server->gateway_url(1), server->gateway_url(2)};
    auth.emplace(host.make());
    auth->start(&plugin);
    h = std::make_unique<ScreensHarness>(1280, 720);
    h->show();
  }
  void TearDown() override {
    // The harness goes first, taking the dialogs with it, because their callbacks and pages use
    // the nodes below. Deferred deletions run next, before those nodes disappear, and the server
    // outlives the api that talks to it.
    h.reset();
    ScreensHarness::process_events();
    app.reset();
    auth.reset();
    api.reset();
    server.reset();
    audio.reset();
    guard.reset();
    ShellFixture::TearDown();
  }
  SettingsModal* open(const QString& page = "HOME", QWidget* host_widget = nullptr) {
    // The callback counts the dialog's account notifications, which lets tests tell "the page
    // changed" from "the caller was told". The two frames let the page settle before a test clicks
    // on it.
    SettingsModal* dlg = SettingsModal::open_modal(host_widget ? host_widget : h->root(), page, {},
                                                   [this] { ++account_updates; });
    h->frames(2);
    return dlg;
  }
  // Runs frames and events until `done` (or fails after a few seconds).
  template <class F>
  bool until(F done, int ms = 5000) {
    // Each poll steps a frame before it asks done(), so frame-driven callbacks and network replies
    // progress together. A plain wait would run Qt's events but leave the hand-stepped driver
    // standing still.
    return QTest::qWaitFor([&] {
      h->frames(1);
      return done();
    }, ms);
  }
  // A linked Google account on this device (anonymous first, then the platform token).
  void link_account(const std::string& token = "tok-ada") {
    // The guest sign-in comes first so that the second call links that account. A failed ASSERT
    // here returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(await_task(api->sign_in()).ok);
    ASSERT_TRUE(await_task(api->sign_in(QuendrelApi::PROVIDER_GOOGLE, token, "", "", "Ada", "ada@example.com")).ok);
    ASSERT_TRUE(api->can_manage_account());
  }
  ConfirmOverlay* confirm() {
    // A closed overlay can remain a child until its deferred deletion runs, so closed and hidden
    // ones are skipped. Null means that no question is being asked.
    for (ConfirmOverlay* d : h->root()->window()->findChildren<ConfirmOverlay*>())
      if (!d->closed() && d->isVisible()) return d;
    return nullptr;
  }
  QString status(SettingsModal* dlg) const {
    // The label may still hold an old message while its panel is hidden, so a hidden panel reads
    // as empty text.
    return dlg->status_panel()->isVisible() ? dlg->status_label()->text() : QString();
  }
  QColor status_color(SettingsModal* dlg) const { return dlg->status_label()->palette().color(QPalette::WindowText); }
  // Counts since the harness was made or the last clear_sounds(), so a test that expects silence
  // clears the list first.
  int count(const QString& kind) const { return int(std::count(h->sounds().begin(), h->sounds().end(), kind)); }
  // The next sign-in fails on both gateways.
  void fail_next_sign_in() {
    FakeBackendServer::Fault down;
    down.function = "signIn";
    down.status = 503;
    // One attempt tries both gateways and uses up both faults. With a count of 1 the second
    // gateway would answer and the sign-in would succeed; with 2 this attempt fails and the
    // following one works again.
    down.count = 2;
    server->add_fault(down);
  }
  // Must be called before the click, since the plugin gives this prepared answer at once. The
  // "error" key is left out entirely when there is no error.
  void answer_plugin(const std::string& token, bool ok = true, const std::string& error = "") {
    ojson a = ojson::object();
    a["ok"] = ok;
    a["idToken"] = token;
    a["displayName"] = "Ada";
    a["email"] = "ada@example.com";
    if (!error.empty()) a["error"] = error;
    plugin.answer_at_once = a;
  }

  TestHost host;
  std::unique_ptr<FakeBackendServer> server;
  FakeAuthPlugin plugin;
  FakeSystemShell shell;
  // Declared after the shell it installs, so it is destroyed first and the seam does not outlast
  // the object it points to.
  ScopedSeam<SystemShell> use_shell{shell};
  // Deferred leaves the node empty until SetUp() has filled the host settings and calls emplace().
  // The guard below has no such tag and exists from the start.
  ui_test::ScopedNode<QuendrelApi> api{ui_test::ScopedNode<QuendrelApi>::Deferred{}};
  ui_test::ScopedNode<NativeAuth> auth{ui_test::ScopedNode<NativeAuth>::Deferred{}};
  ui_test::ScopedNode<ThermalGuard> guard;
  ui_test::ScopedNode<AudioMgr> audio{ui_test::ScopedNode<AudioMgr>::Deferred{}};
  std::unique_ptr<ScreensHarness> h;
  // How often the dialog has reported an account change to its opener, over every dialog opened in
  // the test.
  int account_updates = 0;
};

TEST(SettingsAccountRules, EmailRule) {
  struct Case {
    const char* address;
    bool ok;
  };
  const Case cases[] = {
      {"a@b.c", true},        // the shortest: one character, "@", one, ".", one
      {"a@.bc", false},       // "." right after "@"
      {"a@bc.", false},       // trailing "."
      {"a@b@c", false},       // two "@"
      {"@ab.c", false},       // leading "@"
      {"a b@c.d", false},     // a space
      {"a@bcd", false},       // no "." after "@"
      {"a@b..c", true},       // only the first "." after "@" is tested
      {"ab@c.", false},
      {"a@b.", false},        // four characters
      {"ada@example.com", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsModal::_is_valid_email(QString::fromUtf8(c.address)), c.ok) << c.address;
  const QString at_dot = "@b.cd";
  // The limit is 128 characters in total: "@b.cd" has 5, so 123 letters before it make 128 and
  // pass, while 124 make 129 and fail.
  EXPECT_TRUE(SettingsModal::_is_valid_email(QString(128 - at_dot.size(), 'a') + at_dot));
  EXPECT_FALSE(SettingsModal::_is_valid_email(QString(129 - at_dot.size(), 'a') + at_dot));
}

TEST(SettingsAccountRules, NamesCountCharacters) {
  struct Case {
    QString name;
    bool ok;
  };
  const QString e = QString::fromUtf8("\xC3\xA9");            // two bytes
  const QString star = QString::fromUtf8("\xF0\x9F\x8C\x9F");  // outside the basic plane
  // A name has 2 to 20 characters, counted as code points and not as bytes or QString units.
  // Twenty stars have a QString size of 40 and still pass, while a single star has size 2 and
  // fails as one character. The accented letter does the same for UTF-8 bytes.
  const Case cases[] = {{"A", false},          {"Ab", true},        {QString(20, 'W'), true}, {QString(21, 'W'), false},
                        {e.repeated(20), true}, {star.repeated(20), true}, {star.repeated(21), false}, {star, false}};
  for (const Case& c : cases) EXPECT_EQ(SettingsModal::_is_valid_name(c.name), c.ok) << c.name.toStdString();
}

TEST(SettingsAccountRules, LicenseNoticeBuilder) {
  // Each odd entry tests one rule: the non-record and the blank name are dropped, and the
  // component that shares the engine's name is left out because the engine already heads the text.
  const ojson table = ojson::parse(R"({
    "engine": {"name": "Kit", "license": "LGPL-3", "license_text": "  the text \n"},
    "components": [
      "not a record",
      {"name": "  "},
      {"name": "Kit", "parts": [{"license": "LGPL-3", "copyright": ["x"]}]},
      {"name": "Alpha", "parts": [
        {"license": "MIT", "copyright": ["2020 Ann", "copyright 2021 Bo", " "]},
        {"license": " MIT ", "copyright": ["2020 Ann", "COPYRIGHT (C) Cy"]},
        {"license": "Zlib", "copyright": []}]},
      {"name": "Beta", "parts": [{"license": "", "copyright": ["Copyright Dee"]}]}
    ]})");
  const QString expected = QString::fromUtf8(
      "Kit (LGPL-3)\n----------------------------------------\nthe text\n\nThird-Party Components\n"
      "----------------------------------------\n"
      "\xE2\x80\xA2 Alpha (MIT, Zlib)\n  Copyright (c) 2020 Ann\n  copyright 2021 Bo\n  COPYRIGHT (C) Cy\n"
      "\xE2\x80\xA2 Beta\n  Copyright Dee");
  EXPECT_EQ(SettingsModal::_build_license_notice_text(table), expected);

  // This build's notice: the toolkit heads it, every linked library follows with its licence.
  const QString real = SettingsModal::_build_license_notice_text();
  // The toolkit's name, licence and line break must open the text exactly, and the last check of
  // this test makes sure that it is not listed again among the components.
  EXPECT_TRUE(real.startsWith("Qt 6 (GNU Lesser General Public License v3)\n")) << real.left(80).toStdString();
  EXPECT_TRUE(real.contains("GNU LESSER GENERAL PUBLIC LICENSE"));
  for (const char* line : {"\xE2\x80\xA2 QCoro (MIT)", "\xE2\x80\xA2 zlib (Zlib)", "\xE2\x80\xA2 nlohmann-json (Expat)",
                           "\xE2\x80\xA2 OpenSSL (Apache-2.0)", "  Copyright (c) 1995-2013 Jean-loup Gailly and Mark Adler"})
    EXPECT_TRUE(real.contains(QString::fromUtf8(line))) << line;
  EXPECT_FALSE(real.contains("MIT License")) << "no engine under MIT";
  EXPECT_FALSE(real.contains(QString::fromUtf8("\xE2\x80\xA2 Qt 6")));
}

// What the page shows in each account state, on a desktop and on phones.
TEST_F(SettingsAccount, AccountStates) {
  // One account state and what the page must show for it. In these cases provider 0 is offline, 1
  // a guest, 2 Google and 3 Apple; a null tag_key expects the "linked via" text with the
  // provider's name instead of a fixed tag.
  struct Case {
    const char* os;
    int64_t uid;
    int provider;
    const char* tag_key;
    bool reconnect, apple, google, actions;
  };
  // The two inputs act separately. Having no user id brings up the reconnect button, whatever the
  // provider. The link buttons depend on the system and are shown while no provider is linked:
  // both on iOS, Google alone on Android, none on Linux. The last case is linked but offline, so
  // it offers reconnecting and neither linking nor account actions.
  const Case cases[] = {
      {"Linux", 0, 0, "UI_OFFLINE_GUEST", true, false, false, false},
      {"Linux", 42, 1, "UI_LOBBY_GUEST_TAG", false, false, false, false},
      {"Linux", 42, 3, nullptr, false, false, false, true},
      {"iOS", 0, 0, "UI_OFFLINE_GUEST", true, true, true, false},
      {"Android", 42, 1, "UI_LOBBY_GUEST_TAG", false, false, true, false},
      {"iOS", 42, 2, nullptr, false, false, false, true},
      {"iOS", 0, 3, nullptr, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.os) + " uid " + std::to_string(c.uid) + " provider " + std::to_string(c.provider));
    // System and account state are set before open(), because the page is checked as it was built,
    // with no refresh in between.
    host.os = c.os;
    info.os = c.os;
    api->user_id = c.uid;
    api->auth_provider = c.provider;
    api->display_name = c.uid > 0 ? "Ada" : "";
    SettingsModal* dlg = open();
    const QString tag = c.tag_key ? t(c.tag_key)
                                  : ui::tr_fmt("UI_LINKED_VIA_FMT",
                                               {t(c.provider == 3 ? "UI_PROVIDER_APPLE" : "UI_PROVIDER_GOOGLE")});
    EXPECT_EQ(dlg->_acc_name_lbl->text(), c.uid > 0 ? QString("Ada") : t("UI_OFFLINE_GUEST"));
    EXPECT_EQ(dlg->_acc_meta_lbl->text(), ui::tr_fmt("UI_META_XP_FMT", {int64_t{0}}) + QString::fromUtf8("  \xC2\xB7  ") + tag);
    EXPECT_EQ(dlg->_btn_reconnect->isVisible(), c.reconnect);
    EXPECT_EQ(dlg->_btn_apple->isVisible(), c.apple);
    EXPECT_EQ(dlg->_btn_google->isVisible(), c.google);
    // The caption above the link buttons is shown exactly when at least one of them is.
    EXPECT_EQ(dlg->_link_lbl->isVisible(), c.apple || c.google);
    EXPECT_EQ(dlg->_profile_actions->isVisible(), c.actions);
    EXPECT_EQ(dlg->_btn_sign_out->isVisible(), c.actions);
    // The footer prints the id without a sign-in as 0, so the expected text clamps it the same
    // way.
    EXPECT_EQ(dlg->footer_label()->text(),
              QString::fromUtf8("Quendrel v2.3.4\nBuild 77  \xC2\xB7  ID #%1").arg(std::max<int64_t>(c.uid, 0)));
  }
}

TEST_F(SettingsAccount, ReconnectEmitsEvenWhenItFails) {
  SettingsModal* dlg = open();
  fail_next_sign_in();
  h->click(dlg->_btn_reconnect);
  // Read straight after the click, before any frame or event has run, so the reply cannot have
  // replaced the message yet.
  EXPECT_EQ(status(dlg), t("UI_CONNECTING"));
  // The opener is told after a failed attempt too, so waiting on the counter works for both
  // outcomes.
  ASSERT_TRUE(until([&] { return account_updates == 1; }));
  EXPECT_EQ(status(dlg), t("UI_OFFLINE_NOTICE"));
  EXPECT_EQ(count("ui_error"), 1);
  // The faults are used up by now, so the same button succeeds and then hides itself.
  h->click(dlg->_btn_reconnect);
  ASSERT_TRUE(until([&] { return account_updates == 2; }));
  EXPECT_EQ(status(dlg), t("UI_SIGN_IN_OK"));
  EXPECT_GT(api->user_id, 0);
  EXPECT_FALSE(dlg->_btn_reconnect->isVisible());
}

TEST_F(SettingsAccount, PlatformSignInOutcomes) {
  host.os = "Android";
  // The guest sign-in puts the page into the state that offers linking; the steps below share this
  // one dialog and build on each other.
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  SettingsModal* dlg = open();
  ASSERT_TRUE(dlg->_btn_google->isVisible());

  // The player closed the sheet: the status clears, silently.
  answer_plugin("", false, NativeAuth::ERROR_CANCELLED);
  h->clear_sounds();
  h->click(dlg->_btn_google);
  // A cancelled sheet changes neither the counter nor the status, so the end of the busy flag is
  // the one thing to wait for.
  ASSERT_TRUE(until([&] { return !dlg->_auth_busy; }));
  EXPECT_EQ(status(dlg), "");
  EXPECT_EQ(count("ui_error"), 0);
  EXPECT_EQ(account_updates, 0);

  // A token the backend refuses.
  answer_plugin("invalid-token");
  h->click(dlg->_btn_google);
  ASSERT_TRUE(until([&] { return !dlg->_auth_busy; }));
  EXPECT_EQ(status(dlg), t("UI_AUTH_FAILED"));
  EXPECT_EQ(account_updates, 0);

  // -409 without a profile is an ordinary failure.
  FakeBackendServer::Fault conflict;
  // The fault sets the code alone, with no profile of another account to switch to, so no question
  // can be asked and the usual notice appears.
  conflict.function = "signIn";
  conflict.code = -409;
  server->add_fault(conflict);
  answer_plugin("tok-x");
  h->click(dlg->_btn_google);
  ASSERT_TRUE(until([&] { return !dlg->_auth_busy; }));
  EXPECT_EQ(status(dlg), t("UI_OFFLINE_NOTICE"));

  // Linking works; the linked page shows its account actions.
  answer_plugin("tok-ada");
  h->click(dlg->_btn_google);
  ASSERT_TRUE(until([&] { return account_updates == 1; }));
  EXPECT_EQ(status(dlg), t("UI_SIGN_IN_OK"));
  EXPECT_TRUE(dlg->_profile_actions->isVisible());
  EXPECT_FALSE(dlg->_btn_google->isVisible());
  const int64_t ada = api->user_id;

  // Another device's guest meets Ada's token: the switch is asked, then made.
  api->clear_cached_auth();
  ASSERT_TRUE(await_task(api->sign_in()).ok);
  const int64_t guest = api->user_id;
  ASSERT_NE(guest, ada);
  // The api was changed behind the dialog's back, so the page is refreshed by hand to show its
  // Google button again.
  dlg->_refresh_account_ui();
  h->click(dlg->_btn_google);
  ASSERT_TRUE(until([&] { return confirm() != nullptr; }));
  // While the question is open nothing has been switched: the guest is still signed in and the
  // opener has not been told.
  EXPECT_EQ(api->user_id, guest);
  EXPECT_EQ(account_updates, 1);
  // Emptied here so that the count below covers just the sign-in sent after the player agreed.
  server->clear_requests();
  ASSERT_TRUE(ui_test::pressed(confirm()->confirm_button()));
  ASSERT_TRUE(until([&] { return account_updates == 2; }));
  EXPECT_EQ(api->user_id, ada);
  ASSERT_EQ(server->count_calls("signIn"), 1u);
  // The flag is what tells the backend that the player accepted the switch; without it the same
  // token would lead to the conflict again.
  EXPECT_TRUE(read_bool(*read_obj(server->requests().back().req, "auth"), "confirmSwitch", false));
}

TEST_F(SettingsAccount, NameAndEmailEditors) {
  link_account();
  SettingsModal* dlg = open();
  h->click(dlg->_btn_edit_name);
  ASSERT_TRUE(dlg->_editing_name);
  EXPECT_EQ(dlg->_name_input->text(), "Ada");
  struct Case {
    QString typed;
    bool sent;
  };
  const QString star = QString::fromUtf8("\xF0\x9F\x8C\x9F");
  // The order matters. " B " trims to one character and 21 letters are too many, and both leave
  // the editor open for the next case. "Bo" is saved and closes it, so the loop reopens it for the
  // twenty stars.
  const Case cases[] = {{" B ", false}, {QString(21, 'W'), false}, {"Bo", true}, {star.repeated(20), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    if (!dlg->_editing_name) h->click(dlg->_btn_edit_name);
    // Both counts are taken before the attempt, so each case checks its own request and
    // notification: a refused name must cause neither.
    const size_t before = server->count_calls("updateProfile");
    const int updates = account_updates;
    dlg->_name_input->setText(c.typed);
    dlg->_on_update_profile();
    ASSERT_TRUE(until([&] { return !dlg->_auth_busy; }));
    EXPECT_EQ(server->count_calls("updateProfile"), before + (c.sent ? 1 : 0));
    if (c.sent) {
      EXPECT_EQ(status(dlg), t("UI_SAVE_OK"));
      EXPECT_EQ(account_updates, updates + 1);
      EXPECT_EQ(QString::fromStdString(api->display_name), c.typed.trimmed());
      EXPECT_EQ(dlg->_name_value_lbl->text(), c.typed.trimmed());
      EXPECT_FALSE(dlg->_editing_name);
    } else {
      EXPECT_EQ(status(dlg), t("UI_NAME_INVALID"));
      EXPECT_EQ(account_updates, updates);
      EXPECT_TRUE(dlg->_editing_name);
    }
  }
  // The backend counts the same way: 21 characters are refused there too.
  ojson req = ojson::object();
  req["userBase"] = api->build_user_base();
  // Sent directly to the backend, past the dialog's own check, to prove that both sides agree on
  // 21 characters being too many.
  req["displayName"] = star.repeated(21).toStdString();
  EXPECT_EQ(await_task(api->call_tars("updateProfile", req)).code_or(0), -400);

  // Opening the e-mail editor closes the name editor.
  h->click(dlg->_btn_edit_name);
  h->click(dlg->_btn_edit_email);
  EXPECT_FALSE(dlg->_editing_name);
  EXPECT_TRUE(dlg->_editing_email);
  EXPECT_EQ(dlg->_email_input->text(), "ada@example.com");
  dlg->_email_input->setText("a@.bc");
  // The address is refused locally, so the status can be read at once with no waiting.
  dlg->_on_update_email();
  EXPECT_EQ(status(dlg), t("UI_EMAIL_INVALID"));
  // The outer spaces are trimmed before the check and before sending, so the stored address comes
  // back without them.
  dlg->_email_input->setText("  bo@example.org ");
  dlg->_on_update_email();
  ASSERT_TRUE(until([&] { return !dlg->_auth_busy; }));
  EXPECT_EQ(api->email, "bo@example.org");
  EXPECT_EQ(dlg->_email_value_lbl->text(), "bo@example.org");
}

TEST_F(SettingsAccount, AFailedSignOutStillForgetsAndEmits) {
  link_account();
  SettingsModal* dlg = open();
  // Signing out ends with a new guest sign-in, and that is the call made to fail here. The linked
  // account must be forgotten all the same, and the opener told.
  fail_next_sign_in();
  h->click(dlg->_btn_sign_out);
  ASSERT_NE(confirm(), nullptr);
  ASSERT_TRUE(ui_test::pressed(confirm()->confirm_button()));
  ASSERT_TRUE(until([&] { return account_updates == 1; }));
  EXPECT_EQ(status(dlg), t("UI_OFFLINE_NOTICE"));
  EXPECT_FALSE(api->is_linked());
  EXPECT_FALSE(dlg->_profile_actions->isVisible());
}

TEST_F(SettingsAccount, DeletionChecksTheUserAgainAndKeepsNoOldProgress) {
  info.display = true;
  plugin.offers_sign_out = true;
  // The root screen merges meta progress after every sign-in; the dialog sits in the harness.
  make_app();
  // The root screen signs in by itself, so the test waits for that to end before it changes
  // progress or links an account.
  ASSERT_TRUE(until([&] { return api->user_id > 0 && !api->is_signing_in(); }));
  ojson meta = SaveService::load_meta();
  // Recognisable progress saved while still a guest; linking then merges it into the account, and
  // the deletion has to get rid of it on both sides.
  meta["metaXp"] = 777;
  ASSERT_TRUE(SaveService::save_meta(meta));
  link_account();
  // The linked account's own merge has run (the backend keeps its 777).
  const std::string ada_key = std::to_string(api->user_id);
  // Waiting until the backend's store holds 777 makes the later zeros meaningful: there is real
  // progress that a stale copy could bring back.
  ASSERT_TRUE(until([&] {
    const ojson* m = read_obj(server->store()["meta"], ada_key);
    return m && read_int(*m, "metaXp", 0) == 777 && !api->is_signing_in();
  }));
  QTest::qWait(100);
  SettingsModal* dlg = open();

  // Confirmed after the user changed: nothing happens.
  h->click(dlg->_btn_delete);
  ASSERT_NE(confirm(), nullptr);
  const int64_t ada = api->user_id;
  // Simulates a user change between the question and the answer. The confirmation belongs to the
  // earlier user, so no deletion may be sent, and the id is put back for the real attempt.
  api->user_id = ada + 1;
  ASSERT_TRUE(ui_test::pressed(confirm()->confirm_button()));
  h->frames(2);
  EXPECT_EQ(server->count_calls("deleteAccount"), 0u);
  api->user_id = ada;

  // From here on the request list covers the real deletion and what follows it, which the loop at
  // the end relies on.
  server->clear_requests();
  h->click(dlg->_btn_delete);
  ASSERT_TRUE(ui_test::pressed(confirm()->confirm_button()));
  ASSERT_TRUE(until([&] { return account_updates == 1; }));
  EXPECT_EQ(status(dlg), t("UI_DELETE_OK"));
  EXPECT_EQ(read_int(SaveService::load_meta(), "metaXp", 0), 0);
  // A deleted account is followed by a new guest with another id, not by an empty session.
  EXPECT_NE(api->user_id, ada);
  ASSERT_FALSE(plugin.calls.empty());
  EXPECT_EQ(plugin.calls.back(), "sign_out");
  // Let the root's background merge run: it never carries the deleted progress.
  QTest::qWait(300);
  h->frames(5);
  for (const auto& r : server->requests()) {
    // Only the merge requests carry a progress snapshot, so the others are passed over.
    if (r.function != "syncMetaProgress") continue;
    EXPECT_EQ(read_int(*read_obj(r.req, "snapshot"), "metaXp", 0), 0);
  }
  EXPECT_EQ(read_int(SaveService::load_meta(), "metaXp", 0), 0);
}

TEST_F(SettingsAccount, TheDialogClosedMidRequestIsLeftAlone) {
  link_account();
  // QPointer becomes null when the dialog is destroyed, which is how the test sees that it is
  // really gone and not just hidden.
  QPointer<SettingsModal> dlg = open();
  h->click(dlg->_btn_edit_name);
  dlg->_name_input->setText("Bo");
  dlg->_on_update_profile();
  // Proves that the request is still in flight when the dialog closes; otherwise the test would
  // not reach the case it is about.
  ASSERT_TRUE(dlg->_auth_busy);
  dlg->_close_self();
  ScreensHarness::process_events();
  ASSERT_FALSE(dlg);
  // The request is not cancelled: its reply still updates the api, while the counter below shows
  // that the closed dialog's callback does not run.
  ASSERT_TRUE(QTest::qWaitFor([&] { return api->display_name == "Bo"; }, 5000));
  h->frames(3);
  EXPECT_EQ(account_updates, 0);
  // A new dialog starts clear.
  SettingsModal* again = open();
  EXPECT_FALSE(again->_auth_busy);
  EXPECT_FALSE(again->_editing_name);
}

// ---------------------------------------------------------------- support and storage

TEST_F(SettingsAccount, ClearCacheRemovesOnlyTheTemporaryFiles) {
  FileOps& fs = FileOps::current();
  // Everything that clearing must leave alone: these five files plus a save and a backup for each
  // of the 11 slots, 27 in all. The slots' temporary files are the ones to go.
  std::vector<std::string> kept = {SaveService::meta_paths().path, SaveService::index_paths().path,
                                   paths->file(QuendrelApi::AUTH_FILE), paths->file("quendrel_audio.json"),
                                   paths->file(CampaignTrace::SETTINGS_FILE)};
  std::vector<std::string> temps;
  for (const std::string& slot : SaveService::all_slot_ids()) {
    const SlotPaths p = SaveService::slot_paths(slot);
    kept.push_back(p.path);
    kept.push_back(p.bak);
    temps.push_back(p.tmp);
  }
  ASSERT_EQ(temps.size(), 11u);
  // The files are all created first, so that "gone" and "still there" afterwards are results of
  // the clearing and not of files that did not exist.
  for (const std::string& f : kept) ASSERT_TRUE(fs.write_file(f, "{}"));
  for (const std::string& f : temps) ASSERT_TRUE(fs.write_file(f, "x"));
  // A cached remote setting that differs from the default; after the clearing the lookup has to
  // fall back to the default season.
  api->remote_settings["arena_season_id"] = "2027-S9";
  SettingsModal* dlg = open("GENERAL");
  // The storage row sits below the fold at this size: the player wheels down to it first.
  ASSERT_TRUE(ui_test::wheel_into_view(dlg->clear_cache_row(), [&] { h->frames(1); }));
  ASSERT_TRUE(ui_test::pressed(dlg->clear_cache_row()));
  ASSERT_NE(confirm(), nullptr);
  ASSERT_TRUE(ui_test::pressed(confirm()->confirm_button()));
  h->frames(1);
  for (const std::string& f : temps) EXPECT_FALSE(fs.exists(f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(fs.exists(f)) << f;
  EXPECT_EQ(api->get_remote_setting("arena_season_id", QuendrelApi::DEFAULT_ARENA_SEASON), "2026-S1");
  EXPECT_EQ(status(dlg), t("UI_SET_CLEAR_CACHE_OK"));

  // A temporary path that cannot go (a folder with a file in it) is not reported as cleared.
  const std::string stuck = temps[3];
  // A file removal cannot delete a folder that has something in it. The first temporary file is
  // written again because the earlier pass removed it, and it shows that one failure does not stop
  // the others.
  ASSERT_TRUE(fs.make_dirs(stuck));
  ASSERT_TRUE(fs.write_file(join_path(stuck, "inner"), "y"));
  ASSERT_TRUE(fs.write_file(temps[0], "x"));
  ASSERT_TRUE(ui_test::pressed(dlg->clear_cache_row()));
  ASSERT_TRUE(ui_test::pressed(confirm()->confirm_button()));
  h->frames(1);
  EXPECT_FALSE(fs.exists(temps[0])) << "the rest still clears";
  EXPECT_EQ(status(dlg), t("UI_SAVE_FAIL"));
  EXPECT_EQ(status_color(dlg), QColor("#FECACA"));
}

TEST_F(SettingsAccount, DebugLineReportAndTheFailingSwitch) {
  // Set away from the usual value so that the speed in the copied line shows where it was read
  // from.
  guard->set_battle_speed(2.0);
  SettingsModal* dlg = open("DIAGNOSTICS");
  h->click(dlg->_btn_debug);
  EXPECT_EQ(shell.clipboard, "Quendrel v2.3.4 (B/77) | OS=Linux | Lang=en | View=1280x720 | UID=0 | Speed=2.0x");
  EXPECT_EQ(status(dlg), t("UI_SET_DEBUG_COPIED"));

  // No report yet: a message, the clipboard untouched.
  CampaignDiagnostics::_last_written = {};
  // Counting writes also catches the same text being copied again, which comparing the clipboard's
  // content would miss.
  const int writes = shell.clipboard_writes;
  h->click(dlg->_btn_copy_campaign_report);
  EXPECT_EQ(status(dlg), t("UI_SET_NO_CAMPAIGN_REPORT"));
  EXPECT_EQ(shell.clipboard_writes, writes);

  // The settings file cannot be replaced: the switch flips back, calmly.
  const bool before = CampaignDiagnostics::is_enabled();
  // A folder with a file in it takes the settings path's ".tmp" name, so the new settings cannot
  // be written there and saving fails while the old file stays as it was.
  ASSERT_TRUE(FileOps::current().make_dirs(paths->file(std::string(CampaignDiagnostics::SETTINGS_PATH) + ".tmp")));
  ASSERT_TRUE(FileOps::current().write_file(
      join_path(paths->file(std::string(CampaignDiagnostics::SETTINGS_PATH) + ".tmp"), "x"), "x"));
  h->clear_sounds();
  h->click(dlg->_diagnostics_toggle);
  // The button and the stored switch must agree after the failed save, both back at their former
  // value.
  EXPECT_EQ(dlg->_diagnostics_toggle->isChecked(), before);
  EXPECT_EQ(CampaignDiagnostics::is_enabled(), before);
  EXPECT_EQ(status(dlg), t("UI_SAVE_FAIL"));
  // This failure uses the calm colour and no sound, unlike the failed cache clearing, which shows
  // #FECACA.
  EXPECT_EQ(status_color(dlg), QColor("#A7F3D0"));
  EXPECT_TRUE(h->sounds().empty());

  // Privacy and terms go to the browser as https pages.
  h->click(dlg->_diagnostics_back);
  EXPECT_EQ(dlg->active_page(), "SUPPORT");
  h->click(dlg->_btn_privacy);
  h->click(dlg->_btn_terms);
  ASSERT_EQ(shell.opened.size(), 2);
  EXPECT_TRUE(shell.opened[0].startsWith("https://"));
  EXPECT_EQ(shell.opened[1], SettingsModal::terms_url());
  EXPECT_NE(status(dlg), t("UI_SET_LINK_OPEN_FAILED"));

  // No browser comes up: the player is told, with the address.
  struct NoBrowser : FakeSystemShell {
    bool open_url(const QString&) override { return false; }
  } none;
  // Replaces the fixture's shell until the end of the test. It is declared after the object it
  // installs, so it is undone before that object is destroyed.
  ScopedSeam<SystemShell> use_none(none);
  for (QPushButton* row : {dlg->_btn_privacy, dlg->_btn_terms}) {
    // Emptied before each click, so the message checked belongs to this row and is not left over
    // from the previous one.
    dlg->_set_status("");
    h->click(row);
    EXPECT_TRUE(status(dlg).startsWith(t("UI_SET_LINK_OPEN_FAILED"))) << status(dlg).toStdString();
    EXPECT_TRUE(status(dlg).endsWith(row == dlg->_btn_terms ? SettingsModal::terms_url() : SettingsModal::privacy_url()));
    EXPECT_EQ(status_color(dlg), QColor("#FECACA"));
  }
}

TEST_F(SettingsAccount, LicencesCloseBeforeTheDialog) {
  QPointer<SettingsModal> dlg = open("SUPPORT");
  h->click(dlg->_btn_licenses);
  auto* lic = dlg->findChild<OpenSourceLicensesModal*>(SettingsModal::LICENSES_NODE);
  ASSERT_NE(lic, nullptr);
  EXPECT_TRUE(lic->isVisible());
  EXPECT_EQ(lic->card()->width(), 700);
  EXPECT_EQ(lic->card()->height(), 540);
  EXPECT_TRUE(lic->notice_label()->text().startsWith("Qt 6"));
  // Escape goes to the layer on top: the first closes the licences and leaves the dialog on its
  // page, and a later one, with the licences gone, closes the dialog itself.
  h->key(Qt::Key_Escape);
  // Closing defers the deletion, so events have to run before the search below can find nothing.
  ScreensHarness::process_events();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->findChild<OpenSourceLicensesModal*>(SettingsModal::LICENSES_NODE), nullptr);
  EXPECT_EQ(dlg->active_page(), "SUPPORT");
  // A press outside its card closes it too.
  h->click(dlg->_btn_licenses);
  // A point by the window's corner, off the 700x540 card but still within the licences layer, so
  // the press must not reach the dialog beneath and close that too.
  h->click(QPoint(4, 4));
  ScreensHarness::process_events();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->findChild<OpenSourceLicensesModal*>(SettingsModal::LICENSES_NODE), nullptr);
  h->key(Qt::Key_Escape);
  ScreensHarness::process_events();
  EXPECT_FALSE(dlg);
}

TEST_F(SettingsAccount, Pictures) {
  // One picture to compare. Size, system and account are set before the dialog opens, so that it
  // is laid out for them from the start.
  struct Shot {
    const char* name;
    QSize size;
    const char* page;
    const char* os;
    bool linked;
    bool licenses;
  };
  const Shot shots[] = {
      {"settings_account_1280", {1280, 720}, "HOME", "Linux", true, false},
      {"settings_account_1920", {1920, 1080}, "HOME", "Linux", true, false},
      {"settings_account_phone", {1560, 720}, "HOME", "iOS", false, false},
      {"settings_support_1280", {1280, 720}, "SUPPORT", "Linux", false, false},
      {"settings_diagnostics_1920", {1920, 1080}, "DIAGNOSTICS", "Linux", false, false},
      {"settings_diagnostics_phone", {1560, 720}, "DIAGNOSTICS", "Android", false, false},
      {"settings_licenses_1280", {1280, 720}, "SUPPORT", "Linux", false, true},
      {"settings_licenses_phone", {1560, 720}, "SUPPORT", "iOS", false, true},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    info.os = host.os = s.os;
    // Fixed account values keep the pictures the same from run to run; a real sign-in could give a
    // different id in the footer.
    api->user_id = s.linked ? 1042 : 0;
    api->auth_provider = s.linked ? QuendrelApi::PROVIDER_GOOGLE : 0;
    api->display_name = s.linked ? "Ada Lovelace" : "";
    api->email = s.linked ? "ada@example.com" : "";
    h->resize(s.size.width(), s.size.height());
    SettingsModal* dlg = open(s.page);
    // Opened by a direct call instead of a click, so the picture does not depend on where the row
    // lies at this size.
    if (s.licenses) dlg->_on_open_licenses();
    // Twelve frames of 1/60 s make 0.2 s, time for opening effects to move on before the grab.
    h->frames(12);
    // save_png() returns an empty path when the picture cannot be saved or does not match its
    // recorded hash, so this line is the comparison itself.
    EXPECT_FALSE(h->save_png(s.name).isEmpty());
  }
}

}  // namespace
}  // namespace qdr::test

namespace qdr::test {
namespace {

// The two opt-in switches on a running root screen with a launched campaign.
class SettingsAccountSwitches : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // The diagnostics state is static and survives from test to test, so it is reset both here,
    // before anything reads it, and in TearDown(), for the tests that follow.
    fresh_diagnostics();
    ASSERT_TRUE(start_fake_backend(host, server, api));
    ASSERT_TRUE(await_task(api->sign_in()).ok);
  }
  void TearDown() override {
    // The root screen is destroyed before the api it uses, and the api before the server it talks
    // to.
    app.reset();
    api.reset();
    server.reset();
    fresh_diagnostics();
    ShellFixture::TearDown();
  }
  // As a new process finds it: the switch not yet read, no hook on the autosave.
  static void fresh_diagnostics() {
    // Clearing the loaded flag makes the next use read the settings file again, which the test
    // with a switch left on depends on.
    CampaignDiagnostics::_settings_loaded = false;
    CampaignDiagnostics::_enabled = false;
    CampaignDiagnostics::_last_written = {};
    SaveService::set_diagnostics_capture(nullptr);
  }
  void launch() {
    ojson c = ojson::object();
    c["faction"] = "OPEN_DIFFUSION";
    c["difficulty"] = "NORMAL";
    // A fixed seed starts the same campaign in each run.
    c["seed"] = 20261207;
    app->_on_campaign_setup_launch(c);
    ASSERT_EQ(app->mode(), ShellMode::WORLD);
  }
  // Ends exactly one day. It asks for the end of the day, then steps up to 120 frames and accepts
  // the confirmations that come up, stopping as soon as the day number changes; without those
  // presses the day would stay where it is.
  void end_day() {
    WorldTurnSim& sim = app->world_view->world_sim;
    const int64_t day = sim.game_day;
    app->world_view->request_end_day(app->world_view, nullptr);
    for (int i = 0; i < 120 && sim.game_day == day; ++i) {
      frames(1);
      for (ConfirmOverlay* d : app->findChildren<ConfirmOverlay*>())
        if (!d->closed() && d->confirm_button() && d->isVisible()) {
          ASSERT_TRUE(ui_test::pressed(d->confirm_button()));
        }
    }
    // Fails both when the day did not end within the frames allowed and when more than one day
    // went by.
    ASSERT_EQ(sim.game_day, day + 1);
    frames(2);
    // The day's autosave, and the captures made once it is written.
    wait_for_saves();
  }
  SettingsModal* open_diagnostics() {
    SettingsModal* dlg = SettingsModal::open_modal(app.get(), "DIAGNOSTICS");
    frames(2);
    return dlg;
  }
  std::string file_text(const std::string& name) {
    std::string out;
    FileOps::current().read_file(paths->file(name), out);
    return out;
  }
  size_t trace_batches() const {
    size_t n = 0;
    for (const auto& r : server->requests())
      if (r.function == "reportEvent" && read_str(r.req, "event") == "campaign_trace_batch") ++n;
    return n;
  }

  FakeClock clock;
  // The trace's send delay is measured on this clock, so time passes when a test advances it and
  // no test has to sleep.
  ScopedSeam<Clock> use_clock{clock};
  FakeSystemShell shell;
  ScopedSeam<SystemShell> use_shell{shell};
  TestHost host;
  std::unique_ptr<FakeBackendServer> server;
  ui_test::ScopedNode<QuendrelApi> api{ui_test::ScopedNode<QuendrelApi>::Deferred{}};
};

TEST_F(SettingsAccountSwitches, DiagnosticsAndTraceCaptureOnlyWhileOn) {
  make_app();
  app->show();
  launch();
  // The dialog stays open over all three days, so its switches are used while the campaign is
  // running beneath it.
  SettingsModal* dlg = open_diagnostics();
  ASSERT_TRUE(dlg && dlg->_diagnostics_toggle);
  ASSERT_FALSE(dlg->_diagnostics_toggle->isChecked());

  // Off: neither captures.
  end_day();
  EXPECT_EQ(CampaignDiagnostics::latest_report_text(), "");
  EXPECT_TRUE(api->campaign_trace->_outbox.empty());

  ASSERT_TRUE(ui_test::pressed(dlg->_diagnostics_toggle));
  // The choice is in the file right after the press, with no need to close the dialog first.
  EXPECT_NE(file_text(CampaignDiagnostics::SETTINGS_PATH).find("diagnostics_enabled=true"), std::string::npos);
  ASSERT_TRUE(ui_test::pressed(dlg->_campaign_trace_toggle));
  EXPECT_NE(file_text(CampaignTrace::SETTINGS_FILE).find("share_progress=true"), std::string::npos);
  end_day();
  const std::string report = CampaignDiagnostics::latest_report_text();
  EXPECT_NE(report.find("\"progress\""), std::string::npos) << report.substr(0, 400);
  ASSERT_TRUE(ui_test::pressed(dlg->_btn_copy_campaign_report));
  EXPECT_EQ(shell.clipboard.toStdString(), report);
  EXPECT_EQ(dlg->status_label()->text(), t("UI_SET_CAMPAIGN_REPORT_COPIED"));
  ASSERT_FALSE(api->campaign_trace->_outbox.empty());
  // The newest queued entry must be the checkpoint of the day that has just ended.
  EXPECT_EQ(read_str(api->campaign_trace->_outbox.back()["checkpoint"], "kind"), "day")
      << dump_json(api->campaign_trace->_outbox.back());

  // The send delay passes on the test clock: the batch reaches the backend.
  EXPECT_EQ(trace_batches(), 0u);
  // SEND_DELAY is in seconds, so it is multiplied by 1000 for the clock, and 100 ms more put the
  // time clearly past the limit. For a delay of 5 this would advance 5100 ms.
  clock.advance_ms(static_cast<int64_t>(CampaignTrace::SEND_DELAY * 1000) + 100);
  // Advancing the fake clock does not wake the timer by itself, so it is polled by hand. The
  // request then travels over the real loopback connection, which is why the next line waits in
  // real time.
  api->campaign_trace->_timer->poll();
  ASSERT_TRUE(QTest::qWaitFor([&] { return trace_batches() == 1; }, 5000));

  // Off again: nothing more is kept or queued.
  ASSERT_TRUE(ui_test::pressed(dlg->_diagnostics_toggle));
  ASSERT_TRUE(ui_test::pressed(dlg->_campaign_trace_toggle));
  // Switching off keeps the last report, so the check compares with this text instead of expecting
  // an empty one.
  const std::string before = CampaignDiagnostics::latest_report_text();
  end_day();
  EXPECT_EQ(CampaignDiagnostics::latest_report_text(), before);
  EXPECT_TRUE(api->campaign_trace->_outbox.empty());
}

TEST_F(SettingsAccountSwitches, ASwitchLeftOnCapturesFromTheFirstLaunch) {
  // Written before make_app(), since the root screen has to find the switch already on, as it
  // would after a restart.
  ASSERT_TRUE(FileOps::current().write_file(paths->file(CampaignDiagnostics::SETTINGS_PATH),
                                            KeyFile::bool_text(CampaignDiagnostics::SECTION, CampaignDiagnostics::KEY,
                                                               true)));
  make_app();
  launch();
  // The launch itself is captured as "start", with no day ended and no switch pressed in this
  // process.
  EXPECT_NE(CampaignDiagnostics::latest_report_text().find("\"start\""), std::string::npos);
}

}  // namespace
}  // namespace qdr::test
