// The settings dialog's account page: who the player is to the backend, reconnect, linking
// with Apple or Google on phones, the display name and e-mail editors, sign-out and deletion.
// Every wait ends with a test that the dialog still exists; nothing of the page outlives it.

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/backend/native_auth_service.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/settings_modal.h"
#include "ui/menus/settings_widgets.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

const QColor ACCOUNT_ACCENT("#577596");
// Shown in a view row when the account has no name or no e-mail address, so the row keeps a
// visible value beside its edit button.
const QString DASH = QString::fromUtf8("\xE2\x80\x94");

// Both lookups can give null, and the code below tests for that at each use. The node is looked up
// again in each method instead of being kept in the dialog.
QuendrelApi* api_node() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }
NativeAuth* auth_node() { return service_nodes::get<NativeAuth>(NativeAuth::NODE_NAME); }

// The colour goes in through a copy of the label's palette, so the other palette roles keep their
// values.
QLabel* text_label(QWidget* parent, int px, const QColor& color, bool bold = false) {
  auto* l = new settings_ui::ElidedLabel(parent);
  l->setFont(CyberTheme::ui_font(px, bold));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, color);
  l->setPalette(p);
  return l;
}

// Creates the button without a caption; _refresh_account_texts fills it in. With Qt::NoFocus a
// click does not take the keyboard focus away from a line edit that is being typed in.
QPushButton* small_button(QWidget* parent, const char* name, int h, int px) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  b->setFixedHeight(h);
  b->setFont(CyberTheme::ui_font(px));
  CyberTheme::style_button(b);
  return b;
}

// Counts Unicode code points, not UTF-16 units: an emoji outside the basic plane counts as 1 here,
// while QString::size() would give 2. The name limits therefore mean the same for every script.
int code_points(const QString& s) { return int(s.toUcs4().size()); }

}  // namespace

// Both limits are inclusive. The caller has to trim first, as _submit_editor does, because spaces
// at the ends would be counted here.
bool SettingsModal::_is_valid_name(const QString& trimmed_name) {
  const int n = code_points(trimmed_name);
  return n >= NAME_MIN_CHARS && n <= NAME_MAX_CHARS;
}

bool SettingsModal::_is_valid_email(const QString& address) {
  const QList<uint> cp = address.toUcs4();
  const int n = int(cp.size());
  if (n < 5 || n > 128) return false;
  int at = -1;
  for (int i = 0; i < n; ++i) {
    // White space is refused anywhere in the address, so untrimmed input fails as well.
    if (QChar::isSpace(char32_t(cp[i]))) return false;
    if (cp[i] == '@') {
      // A second @ ends the test at once, so after the loop `at` is the position of the sole @, or
      // -1.
      if (at >= 0) return false;
      at = i;
    }
  }
  // Covers two cases: -1 means there is no @, and 0 means nothing stands before it.
  if (at <= 0) return false;
  // The shortest domain accepted is three characters long, such as "b.c".
  if (n - at - 1 < 3) return false;
  int dot = -1;
  for (int i = at + 1; i < n && dot < 0; ++i)
    if (cp[i] == '.') dot = i;
  // Also refuses a domain without a dot: dot is then -1, which cannot exceed at + 1.
  return dot > at + 1 && dot < n - 1;
}

StyleBox SettingsModal::_oauth_button_box(const QColor& fill, const QColor& border) {
  return CyberTheme::glass_box(fill, border, 8, 1, 14, 6, 0);
}

// Creates the widgets once and stores them in members. Captions come later from
// _refresh_account_texts, and visibility and enabled state from _refresh_link_state, so a new
// control usually needs an entry in those two methods as well.
void SettingsModal::_build_account(QWidget*) {
  const bool m = _mobile;
  QWidget* page = _new_page("HOME");
  _account_heading = _account_section_heading(page);
  auto [card, col] = _make_sub_card(ACCOUNT_ACCENT);
  card->setParent(page);
  card->setObjectName("AccountCard");
  page->layout()->addWidget(card);

  // Header: name and meta lines, reconnect on the right.
  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  auto* names = new QVBoxLayout;
  names->setSpacing(4);
  _acc_name_lbl = text_label(card, m ? 21 : 17, QColor("#F4F7FF"), true);
  _acc_name_lbl->setObjectName("AccountName");
  _acc_meta_lbl = text_label(card, m ? 16 : 13, QColor("#A5B4C7"));
  _acc_meta_lbl->setObjectName("AccountMeta");
  names->addWidget(_acc_name_lbl);
  names->addWidget(_acc_meta_lbl);
  // The stretch factor of 1 gives the names the spare width, which keeps the reconnect button at
  // the right edge even when the name is short.
  head->addLayout(names, 1);
  _btn_reconnect = small_button(card, "BtnAccountReconnect", m ? 44 : 36, m ? 17 : 14);
  connect(_btn_reconnect, &QPushButton::clicked, this, [this] { _on_reconnect(); });
  head->addWidget(_btn_reconnect, 0, Qt::AlignVCenter);
  col->addLayout(head);

  // Link prompt and the two sign-in buttons.
  _link_lbl = new QLabel(card);
  _link_lbl->setObjectName("AccountLinkPrompt");
  // Plain text keeps Qt from guessing at rich text, so markup characters in a translation appear
  // as they are.
  _link_lbl->setTextFormat(Qt::PlainText);
  _link_lbl->setWordWrap(true);
  _link_lbl->setFont(CyberTheme::ui_font(m ? 16 : 13));
  {
    QPalette p = _link_lbl->palette();
    p.setColor(QPalette::WindowText, QColor("#CBD5E1"));
    _link_lbl->setPalette(p);
  }
  col->addWidget(_link_lbl);
  _link_row = new QWidget(card);
  _link_row->setObjectName("AccountLinkRow");
  auto* link = new QHBoxLayout(_link_row);
  link->setContentsMargins(0, 0, 0, 0);
  link->setSpacing(10);
  const int gap = m ? 12 : 8;
  const int extra = m ? 34 : 24;
  // The helper captures the local sizes by reference, which holds because it is called within this
  // function alone. The click handler it connects lives longer and so copies `provider`.
  auto make_oauth = [&](const char* name, const QImage& mark, int mark_px, const QColor& title, const QColor& border_n,
                        const QColor& border_h, const QColor& border_p, int provider) {
    auto* b = new settings_ui::OAuthButton(mark, mark_px, gap, extra, title, _link_row);
    b->setObjectName(name);
    b->setFixedHeight(m ? 56 : 38);
    b->setFont(CyberTheme::ui_font(m ? 19 : 15));
    ButtonSkin s;
    s.normal = _oauth_button_box(QColor("#FFFFFF"), border_n);
    s.hover = _oauth_button_box(QColor("#F1F5F9"), border_h);
    s.pressed = _oauth_button_box(QColor("#E2E8F0"), border_p);
    s.disabled = _oauth_button_box(CyberTheme::rgba(0.14, 0.17, 0.24, 0.72), CyberTheme::rgba(0.35, 0.42, 0.56, 0.3));
    // A focused sign-in button looks the same as an idle one; the delete button further down gets
    // a focus ring instead.
    s.focus = s.normal;
    s.font_color = s.font_hover_color = s.font_pressed_color = s.font_hover_pressed_color = s.font_focus_color = title;
    CyberTheme::set_button_skin(b, s);
    connect(b, &QPushButton::clicked, this, [this, provider] { _on_oauth_sign_in(provider); });
    link->addWidget(b, 1);
    return b;
  };
  const QImage apple =
      settings_ui::crop_to_opaque(ArtTexture::load_image("assets/ui/icon_apple_black.png"));
  const QImage google = ArtTexture::load_image("assets/ui/icon_google_color.png");
  _btn_apple = make_oauth("BtnSignInApple", apple, m ? 26 : 19, QColor("#000000"), QColor("#FFFFFF"),
                          QColor("#FFFFFF"), QColor("#E2E8F0"), QuendrelApi::PROVIDER_APPLE);
  _btn_google = make_oauth("BtnSignInGoogle", google, m ? 24 : 18, QColor("#1F1F1F"), QColor("#747775"),
                           QColor("#747775"), QColor("#747775"), QuendrelApi::PROVIDER_GOOGLE);
  col->addWidget(_link_row);

  // The account actions of a linked account.
  _profile_actions = new QWidget(card);
  _profile_actions->setObjectName("AccountActions");
  auto* acts = new QVBoxLayout(_profile_actions);
  acts->setContentsMargins(0, 4, 0, 0);
  acts->setSpacing(8);
  const int eh = m ? 44 : 36;
  const int epx = m ? 17 : 14;
  // The references are to the dialog's member pointers, so one helper fills the members of both
  // the name row and the e-mail row. `open` is a member function pointer, copied into the click
  // handler because the handler outlives this call.
  auto view_row = [&](QWidget*& row, QLabel*& title, QLabel*& value, QPushButton*& edit, const char* edit_name,
                      void (SettingsModal::*open)()) {
    row = new QWidget(_profile_actions);
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(10);
    title = text_label(row, epx, QColor("#A5B4C7"));
    title->setMinimumWidth(m ? 170 : 120);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    value = text_label(row, epx, QColor("#F4F7FF"));
    edit = small_button(row, edit_name, eh, epx);
    connect(edit, &QPushButton::clicked, this, [this, open] { (this->*open)(); });
    r->addWidget(title);
    r->addWidget(value, 1);
    r->addWidget(edit);
    acts->addWidget(row);
  };
  // The counterpart of view_row for editing. A view row and its edit row sit next to each other in
  // the same column, and _refresh_link_state shows one of the two according to _editing_name or
  // _editing_email.
  auto edit_row = [&](QWidget*& row, QLineEdit*& input, const char* input_name, QPushButton*& submit,
                      const char* submit_name, QPushButton*& cancel, const char* cancel_name,
                      void (SettingsModal::*on_submit)(), void (SettingsModal::*on_cancel)()) {
    row = new QWidget(_profile_actions);
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(8);
    input = new QLineEdit(row);
    input->setObjectName(input_name);
    input->setFixedHeight(eh);
    input->setFont(CyberTheme::ui_font(epx));
    CyberTheme::style_input(input);
    // Enter and the submit button run the same method, so the checks on busy state and input
    // belong in that method and not in the button.
    connect(input, &QLineEdit::returnPressed, this, [this, on_submit] { (this->*on_submit)(); });
    submit = small_button(row, submit_name, eh, epx);
    connect(submit, &QPushButton::clicked, this, [this, on_submit] { (this->*on_submit)(); });
    cancel = small_button(row, cancel_name, eh, epx);
    connect(cancel, &QPushButton::clicked, this, [this, on_cancel] { (this->*on_cancel)(); });
    r->addWidget(input, 1);
    r->addWidget(submit);
    r->addWidget(cancel);
    // Hidden from the start, so the editor does not show before the first _refresh_link_state.
    row->hide();
    acts->addWidget(row);
  };
  view_row(_name_view_row, _name_title_lbl, _name_value_lbl, _btn_edit_name, "BtnEditName",
           &SettingsModal::_on_begin_edit_name);
  edit_row(_name_edit_row, _name_input, "AccountNameInput", _btn_rename, "BtnRename", _btn_cancel_rename,
           "BtnCancelRename", &SettingsModal::_on_update_profile, &SettingsModal::_on_cancel_edit_name);
  acts->addWidget(settings_ui::rule_line(_profile_actions));
  view_row(_email_view_row, _email_title_lbl, _email_value_lbl, _btn_edit_email, "BtnEditEmail",
           &SettingsModal::_on_begin_edit_email);
  edit_row(_email_edit_row, _email_input, "AccountEmailInput", _btn_save_email, "BtnSaveEmail", _btn_cancel_email,
           "BtnCancelEmail", &SettingsModal::_on_update_email, &SettingsModal::_on_cancel_edit_email);
  // These hints steer on-screen keyboards and do not restrict what can be entered or pasted;
  // _is_valid_email still has to check the text on submit.
  _email_input->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  acts->addWidget(settings_ui::rule_line(_profile_actions));
  auto* last = new QHBoxLayout;
  last->setSpacing(10);
  _btn_sign_out = small_button(_profile_actions, "BtnSignOut", eh, epx);
  connect(_btn_sign_out, &QPushButton::clicked, this, [this] { _on_sign_out(); });
  _btn_delete = small_button(_profile_actions, "BtnDeleteAccount", eh, epx);
  {
    ButtonSkin s;
    s.normal = CyberTheme::glass_box(CyberTheme::rgba(0.14, 0.045, 0.06, 0.72), CyberTheme::rgba(0.86, 0.34, 0.38, 0.44),
                                     9, 1, 12, 6, 0);
    s.hover = CyberTheme::glass_box(CyberTheme::rgba(0.2, 0.06, 0.08, 0.82), CyberTheme::rgba(0.86, 0.34, 0.38, 0.6), 9,
                                    1, 12, 6, 0);
    s.pressed = CyberTheme::glass_box(CyberTheme::rgba(0.28, 0.07, 0.1, 0.94), CyberTheme::rgba(0.86, 0.34, 0.38, 0.6),
                                      9, 1, 12, 6, 0);
    s.disabled = CyberTheme::glass_box(CyberTheme::rgba(0.1, 0.05, 0.06, 0.5), CyberTheme::rgba(0.5, 0.3, 0.32, 0.3),
                                       9, 1, 12, 6, 0);
    s.focus = CyberTheme::focus_ring(9);
    s.font_color = s.font_hover_color = s.font_pressed_color = s.font_hover_pressed_color = s.font_focus_color =
        QColor("#FCA5A5");
    CyberTheme::set_button_skin(_btn_delete, s);
  }
  connect(_btn_delete, &QPushButton::clicked, this, [this] { _on_delete_account(); });
  last->addWidget(_btn_sign_out);
  // Pushes sign-out and deletion to opposite ends of the row.
  last->addStretch(1);
  last->addWidget(_btn_delete);
  acts->addLayout(last);
  col->addWidget(_profile_actions);
  // The stretch takes the height left over and keeps the card at the top of the page. The cast
  // relies on _new_page having given the page a QVBoxLayout.
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

// Can be called before the page is built, when it does nothing, and again at any time after that
// to set the captions anew. The heading is the one pointer tested, since _build_account creates it
// together with the others.
void SettingsModal::_refresh_account_texts() {
  if (!_account_heading) return;
  _account_heading->setText(tr_key("UI_SET_ACCOUNT_SECTION"));
  _btn_reconnect->setText(tr_key("UI_LOBBY_RECONNECT"));
  _btn_apple->setText(tr_key("UI_SIGN_IN_APPLE"));
  _btn_apple->setToolTip(_btn_apple->text());
  _btn_google->setText(tr_key("UI_SIGN_IN_GOOGLE"));
  _btn_google->setToolTip(_btn_google->text());
  // Makes the link row ask both buttons for their size hints again, as a new caption can need a
  // different width.
  _btn_apple->updateGeometry();
  _btn_google->updateGeometry();
  _name_title_lbl->setText(tr_key("UI_DISPLAY_NAME"));
  _btn_edit_name->setText(tr_key("UI_EDIT_NAME"));
  _name_input->setPlaceholderText(tr_key("UI_DISPLAY_NAME"));
  _btn_rename->setText(tr_key("UI_UPDATE_NAME"));
  _btn_cancel_rename->setText(tr_key("UI_CANCEL"));
  _email_title_lbl->setText(tr_key("UI_EMAIL_ADDRESS"));
  // Uses the same key as the name row's edit button, so a change to that text shows on both.
  _btn_edit_email->setText(tr_key("UI_EDIT_NAME"));
  _email_input->setPlaceholderText(tr_key("UI_EMAIL_ADDRESS"));
  _btn_save_email->setText(tr_key("UI_SAVE_EMAIL"));
  _btn_cancel_email->setText(tr_key("UI_CANCEL"));
  _btn_sign_out->setText(tr_key("UI_SIGN_OUT"));
  _btn_delete->setText(tr_key("UI_DELETE_ACCOUNT"));
}

// Fills in the header and the footer from the backend node, then passes on to _refresh_link_state
// for the controls. It needs the footer as well as the account page and returns quietly until both
// exist. Without a node it shows an offline guest with id 0.
void SettingsModal::_refresh_account_ui() {
  if (!_footer || !_acc_name_lbl) return;
  QuendrelApi* api = api_node();
  const int64_t uid = api ? api->user_id : 0;
  const bool linked = api && api->is_linked();
  const QString name = api ? QString::fromStdString(api->display_name) : QString();
  // The experience comes from the save data on the device, not from the backend node, so it is
  // shown offline too.
  const int64_t xp = read_int(SaveService::load_meta(), "metaXp", 0);
  _acc_name_lbl->setText(name.isEmpty() ? tr_key("UI_OFFLINE_GUEST") : name);
  QString tag;
  // The order of the tests matters: a linked account comes first, then an id of 0 or less counts
  // as offline, and what remains is a signed-in guest. An unlinked account with id 42 thus gets
  // UI_LOBBY_GUEST_TAG. Any linked provider other than Apple is labelled as Google.
  if (linked)
    tag = tr_fmt("UI_LINKED_VIA_FMT", {tr_key(api->auth_provider == QuendrelApi::PROVIDER_APPLE ? "UI_PROVIDER_APPLE"
                                                                                                : "UI_PROVIDER_GOOGLE")});
  else if (uid <= 0)
    tag = tr_key("UI_OFFLINE_GUEST");
  else
    tag = tr_key("UI_LOBBY_GUEST_TAG");
  // Passing both strings to one arg() call replaces the markers in a single pass, so a percent
  // sign with a digit inside the first text is not taken for the second marker.
  _acc_meta_lbl->setText(QString::fromUtf8("%1  \xC2\xB7  %2").arg(tr_fmt("UI_META_XP_FMT", {xp}), tag));
  // Reconnecting is offered exactly when there is no positive user id, the same condition that
  // makes an unlinked player an offline guest above.
  _btn_reconnect->setVisible(uid <= 0);
  const QString version = api ? QString::fromStdString(api->app_version) : QStringLiteral("1.0.0");
  const QString build = api ? QString::fromStdString(api->build_number) : QStringLiteral("1");
  // A negative id is shown as 0.
  _footer->setText(QString::fromUtf8("Quendrel v%1\nBuild %2  \xC2\xB7  ID #%3")
                       .arg(version, build, QString::number(std::max<int64_t>(0, uid))));
  _refresh_link_state();
  _fit_later();
}

// The one place that turns _auth_busy, _editing_name, _editing_email and the account state into
// visible and enabled controls. Code that changes one of those flags has to call this afterwards,
// directly or through _refresh_account_ui, or the page keeps showing the old state.
void SettingsModal::_refresh_link_state() {
  if (!_profile_actions) return;
  QuendrelApi* api = api_node();
  NativeAuth* auth = auth_node();
  const bool linked = api && api->is_linked();
  const bool manage = api && api->can_manage_account();
  const bool apple = auth && auth->is_apple_available();
  const bool google = auth && auth->is_google_available();
  _profile_actions->setVisible(manage);
  // When the account can no longer be managed, for instance after the node reports a different
  // state, open editors are closed and their drafts dropped. Otherwise a draft typed for one
  // account could reappear under the next.
  if (!manage) {
    _editing_name = _editing_email = false;
    _name_input->clear();
    _email_input->clear();
  }
  const QString name = api ? QString::fromStdString(api->display_name) : QString();
  const QString mail = api ? QString::fromStdString(api->email) : QString();
  _name_value_lbl->setText(name.isEmpty() ? DASH : name);
  _email_value_lbl->setText(mail.isEmpty() ? DASH : mail);
  _name_view_row->setVisible(!_editing_name);
  _name_edit_row->setVisible(_editing_name);
  _email_view_row->setVisible(!_editing_email);
  _email_edit_row->setVisible(_editing_email);
  // While a request runs the controls below are locked, so a second account action cannot be
  // started from them until the task clears _auth_busy and refreshes.
  const bool free = !_auth_busy;
  for (QPushButton* b : {_btn_edit_name, _btn_edit_email, _btn_rename, _btn_save_email, _btn_cancel_rename,
                         _btn_cancel_email, _btn_delete, _btn_apple, _btn_google})
    b->setEnabled(free);
  // Read-only instead of disabled leaves the typed text readable during the request. Submission
  // itself is stopped by the _auth_busy test in _submit_editor.
  _name_input->setReadOnly(!free);
  _email_input->setReadOnly(!free);
  _btn_apple->setVisible(!linked && apple);
  _btn_google->setVisible(!linked && google);
  _btn_sign_out->setVisible(linked);
  _btn_sign_out->setEnabled(free && manage);
  // The prompt and the row appear if at least one provider can be used. With Google available and
  // Apple not, the row holds the Google button alone; with neither, or once linked, prompt and row
  // both vanish.
  const bool offer = !linked && (apple || google);
  _link_row->setVisible(offer);
  _link_lbl->setVisible(offer);
  _link_lbl->setText(tr_key("UI_LINK_PROMPT"));
}

// ---------------------------------------------------------------- reconnect and linking

void SettingsModal::_on_reconnect() { _reconnect_task(QPointer<SettingsModal>(this)); }

// Works through `self` and not through `this`, because the dialog can be destroyed while the
// request is pending and a QPointer then turns null. Up to the first co_await the pointer is still
// valid: a QCoro task starts running at once, inside the click handler that created it.
QCoro::Task<> SettingsModal::_reconnect_task(QPointer<SettingsModal> self) {
  CyberTheme::play_sfx(self, "ui_click");
  self->_set_status(tr_key("UI_CONNECTING"), "info");
  QuendrelApi* api = api_node();
  // Starting out as a failure sends a missing backend node down the same branch as a refused
  // request.
  GatewayResult r = GatewayResult::failure("no_backend");
  // (GCC 12 miscompiles co_await inside a conditional expression.)
  if (api) r = co_await api->sign_in(QuendrelApi::PROVIDER_ANONYMOUS);
  if (!self) co_return;
  if (r.ok) {
    CyberTheme::play_sfx(self, "build_done");
    self->_set_status(tr_key("UI_SIGN_IN_OK"), "ok");
  } else {
    CyberTheme::play_sfx(self, "ui_error");
    self->_set_status(tr_key("UI_OFFLINE_NOTICE"), "error");
  }
  self->_refresh_account_ui();
  // Sent after a failed attempt too, so a receiver must read the account state and not take the
  // signal as a sign of success.
  emit self->account_updated();
}

void SettingsModal::_on_oauth_sign_in(int provider) {
  if (_auth_busy) return;
  _oauth_task(QPointer<SettingsModal>(this), provider);
}

// First half of linking: the platform's sign-in yields a credential, which _submit_oauth_task then
// takes to the backend. _auth_busy stays set across the handover, so the controls do not unlock
// between the two steps; each early exit has to clear it here.
QCoro::Task<> SettingsModal::_oauth_task(QPointer<SettingsModal> self, int provider) {
  CyberTheme::play_sfx(self, "ui_click");
  self->_auth_busy = true;
  self->_refresh_link_state();
  self->_fit_later();
  self->_set_status(tr_key("UI_CONNECTING"), "info");
  SignInCredential cred;
  cred.provider = provider;
  cred.error = "unavailable";
  if (NativeAuth* auth = auth_node()) cred = co_await auth->sign_in(provider);
  if (!self) co_return;
  if (!cred.ok) {
    self->_auth_busy = false;
    self->_refresh_link_state();
    // Backing out of the platform's sign-in is a choice, not an error, so the "connecting" status
    // is removed without a sound or message.
    if (cred.error == NativeAuth::ERROR_CANCELLED) {
      self->_set_status(QString());
    } else {
      CyberTheme::play_sfx(self, "ui_error");
      self->_set_status(tr_key("UI_AUTH_FAILED"), "error");
    }
    co_return;
  }
  co_await _submit_oauth_task(self, std::move(cred), false);
}

// Way back in for the conflict question's confirm handler, which passes true for confirm_switch.
void SettingsModal::_submit_oauth(const SignInCredential& cred, bool confirm_switch) {
  _submit_oauth_task(QPointer<SettingsModal>(this), cred, confirm_switch);
}

// Takes the credential by value: it must survive the wait, and a reference to the caller's object
// could dangle by then. _auth_busy is set again here because the call that follows a confirmed
// conflict arrives with the flag cleared.
QCoro::Task<> SettingsModal::_submit_oauth_task(QPointer<SettingsModal> self, SignInCredential cred,
                                                bool confirm_switch) {
  if (!self) co_return;
  self->_auth_busy = true;
  self->_refresh_link_state();
  QuendrelApi* api = api_node();
  GatewayResult r = GatewayResult::failure("no_backend");
  if (api)
    r = co_await api->sign_in(cred.provider, cred.idToken, "", cred.authorizationCode, cred.displayName, cred.email,
                              confirm_switch);
  if (!self) co_return;
  self->_auth_busy = false;
  if (r.ok) {
    CyberTheme::play_sfx(self, "build_done");
    self->_set_status(tr_key("UI_SIGN_IN_OK"), "ok");
    self->_refresh_account_ui();
    emit self->account_updated();
    co_return;
  }
  // A failed reply that carries a profile is treated as a conflict with another account: the
  // player is asked whether to switch, and no error is shown. An empty profile falls through to
  // the ordinary error below.
  const ojson profile = QuendrelApi::conflict_profile_of(r);
  if (!profile.empty()) {
    const ojson* name = read_any(profile, "displayName");
    // A missing name or one that is not a string becomes an empty string, so a sparse reply still
    // produces the question.
    const QString other = name && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
    ConfirmOptions spec;
    spec.title = tr_key("UI_AUTH_CONFLICT_TITLE");
    spec.body = tr_fmt("UI_AUTH_CONFLICT_BODY_FMT", {other, read_int(profile, "userId", 0)});
    spec.confirm_text = tr_key("UI_AUTH_SWITCH");
    spec.cancel_text = tr_key("UI_CANCEL");
    QPointer<SettingsModal> dlg = self;
    // Copies the credential, since this coroutine has ended by the time the player answers. The
    // guarded pointer makes a late answer do nothing once the dialog is gone.
    spec.on_confirm = [dlg, cred] {
      if (dlg) dlg->_submit_oauth(cred, true);
    };
    CyberTheme::show_confirm(self, spec);
    self->_refresh_account_ui();
    co_return;
  }
  CyberTheme::play_sfx(self, "ui_error");
  // Code -401 is reported as a failed sign-in; any other failure, including a missing backend
  // node, gets the offline notice.
  self->_set_status(tr_key(r.code_or(0) == -401 ? "UI_AUTH_FAILED" : "UI_OFFLINE_NOTICE"), "error");
  self->_refresh_account_ui();
}

// ---------------------------------------------------------------- sign-out

void SettingsModal::_on_sign_out() {
  ConfirmOptions spec;
  spec.title = tr_key("UI_SIGN_OUT");
  spec.body = tr_key("UI_SIGN_OUT_CONFIRM");
  spec.confirm_text = tr_key("UI_SIGN_OUT");
  spec.cancel_text = tr_key("UI_CANCEL");
  // The question can be answered after this method has returned, so the handler holds a guarded
  // pointer and not `this`.
  QPointer<SettingsModal> self(this);
  spec.on_confirm = [self] {
    if (self) _sign_out_task(self);
  };
  CyberTheme::show_confirm(this, spec);
}

QCoro::Task<> SettingsModal::_sign_out_task(QPointer<SettingsModal> self) {
  self->_auth_busy = true;
  self->_refresh_link_state();
  // The platform's sign-out runs before the backend request and does not depend on its result.
  if (NativeAuth* auth = auth_node()) auth->sign_out();
  QuendrelApi* api = api_node();
  GatewayResult r = GatewayResult::failure("no_backend");
  if (api) r = co_await api->sign_out_oauth();
  if (!self) co_return;
  self->_auth_busy = false;
  if (r.ok) {
    CyberTheme::play_sfx(self, "ui_click");
    self->_set_status(tr_key("UI_SIGN_OUT_OK"), "ok");
  } else {
    CyberTheme::play_sfx(self, "ui_error");
    self->_set_status(tr_key("UI_OFFLINE_NOTICE"), "error");
  }
  self->_refresh_account_ui();
  emit self->account_updated();
}

// ---------------------------------------------------------------- name and e-mail

// The two editors share their steps; `email` picks the e-mail editor, else the name editor.
void SettingsModal::_open_editor(bool email) {
  QuendrelApi* api = api_node();
  if (_auth_busy || !api || !api->can_manage_account()) return;
  CyberTheme::play_sfx(this, "ui_click");
  // At most one editor is open: choosing one closes the other. The closed one may keep its old
  // text, but the next opening overwrites it with the stored value.
  _editing_name = !email;
  _editing_email = email;
  QLineEdit* input = email ? _email_input : _name_input;
  input->setText(QString::fromStdString(email ? api->email : api->display_name));
  // Swaps the view row for the edit row before the field gets the focus. Selecting the text then
  // lets the first key typed replace the old value.
  _refresh_link_state();
  input->setFocus();
  input->selectAll();
  _fit_later();
}

// Discards the draft, as the next _open_editor fills the field from the account again. Cancelling
// is refused during a request, whose outcome decides whether the editor closes.
void SettingsModal::_close_editor(bool email) {
  if (_auth_busy) return;
  CyberTheme::play_sfx(this, "ui_click");
  (email ? _editing_email : _editing_name) = false;
  (email ? _email_input : _name_input)->clear();
  _refresh_link_state();
  _fit_later();
}

void SettingsModal::_submit_editor(bool email) {
  QuendrelApi* api = api_node();
  if (_auth_busy || !api || !api->can_manage_account()) return;
  const QString value = (email ? _email_input : _name_input)->text().trimmed();
  // Invalid input is turned down before any request is made, and the editor stays open with the
  // text so it can be corrected.
  if (email ? !_is_valid_email(value) : !_is_valid_name(value)) {
    CyberTheme::play_sfx(this, "ui_error");
    _set_status(tr_key(email ? "UI_EMAIL_INVALID" : "UI_NAME_INVALID"), "error");
    return;
  }
  CyberTheme::play_sfx(this, "ui_click");
  // Exactly one of the two strings carries the value. _profile_task tells the cases apart by
  // whether the name is empty, so an empty name must not get this far.
  _profile_task(QPointer<SettingsModal>(this), email ? QString() : value, email ? value : QString());
}

void SettingsModal::_on_begin_edit_name() { _open_editor(false); }
void SettingsModal::_on_cancel_edit_name() { _close_editor(false); }
void SettingsModal::_on_update_profile() { _submit_editor(false); }
void SettingsModal::_on_begin_edit_email() { _open_editor(true); }
void SettingsModal::_on_cancel_edit_email() { _close_editor(true); }
void SettingsModal::_on_update_email() { _submit_editor(true); }

// One request for either editor: a name, or an e-mail address (the other left empty).
QCoro::Task<> SettingsModal::_profile_task(QPointer<SettingsModal> self, QString name, QString email) {
  const bool is_name = !name.isEmpty();
  self->_auth_busy = true;
  self->_refresh_link_state();
  QuendrelApi* api = api_node();
  GatewayResult r = GatewayResult::failure("no_backend");
  if (api) r = co_await api->update_profile(name.toStdString(), email.toStdString());
  if (!self) co_return;
  // Clearing the flag alone unlocks nothing; _refresh_account_ui at the end applies it, on success
  // and on failure.
  self->_auth_busy = false;
  if (r.ok) {
    CyberTheme::play_sfx(self, "build_done");
    // Only a successful save closes the editor. After a failure the draft stays for another
    // attempt, as long as the account can still be managed.
    if (is_name) {
      self->_editing_name = false;
      self->_name_input->clear();
    } else {
      self->_editing_email = false;
      self->_email_input->clear();
    }
    self->_set_status(tr_key("UI_SAVE_OK"), "ok");
  } else {
    CyberTheme::play_sfx(self, "ui_error");
    // The backend's one code for a refused value serves both editors, so the message is picked by
    // which of them sent the request.
    const char* refused = is_name ? "UI_NAME_INVALID" : "UI_EMAIL_INVALID";
    self->_set_status(tr_key(r.code_or(0) == QuendrelApi::CODE_INVALID_NAME ? refused : "UI_OFFLINE_NOTICE"), "error");
  }
  self->_refresh_account_ui();
  emit self->account_updated();
}

// ---------------------------------------------------------------- deletion

void SettingsModal::_on_delete_account() {
  QuendrelApi* api = api_node();
  if (_auth_busy || !api || !api->can_manage_account()) return;
  // Ties the question to the account it was asked about. If it opens for id 42 and the player has
  // become id 57 by the time of the answer, the handler does nothing.
  const int64_t remembered = api->user_id;
  ConfirmOptions spec;
  spec.title = tr_key("UI_DELETE_ACCOUNT");
  spec.subtitle = tr_key("UI_LOBBY_DEL_SUB");
  spec.body = QStringList{tr_key("UI_DELETE_CONFIRM"), tr_key("UI_LOBBY_DEL_WARN"), tr_key("UI_DELETE_LOCAL_NOTE")}.join(
      "\n\n");
  spec.danger = true;
  spec.confirm_text = tr_key("UI_LOBBY_DEL_OK_BTN");
  spec.cancel_text = tr_key("UI_CANCEL");
  QPointer<SettingsModal> self(this);
  spec.on_confirm = [self, remembered] {
    // The account may have changed while the question was open.
    QuendrelApi* now = api_node();
    // Repeats the tests made when the question opened, because a request may have started or the
    // account may have lost its rights since then.
    if (!self || self->_auth_busy || !now || now->user_id != remembered || !now->can_manage_account()) return;
    _delete_task(self);
  };
  CyberTheme::show_confirm(this, spec);
}

QCoro::Task<> SettingsModal::_delete_task(QPointer<SettingsModal> self) {
  self->_auth_busy = true;
  self->_refresh_link_state();
  QuendrelApi* api = api_node();
  // Once the backend has forgotten the account, and before the anonymous sign-in that follows
  // (whose meta merge would carry the old progress to the new account), the device forgets it
  // too, even when the dialog has closed meanwhile.
  auto forget_locally = [] {
    if (NativeAuth* auth = auth_node()) auth->sign_out();
    SaveService::reset_meta();
  };
  GatewayResult r = GatewayResult::failure("no_backend");
  // The clean-up is handed to the request and not placed after the wait, where the test on `self`
  // would skip it if the dialog had closed. It captures nothing from the dialog, so it can run
  // without it.
  if (api) r = co_await api->delete_account(forget_locally);
  if (!self) co_return;
  self->_auth_busy = false;
  if (r.ok) {
    CyberTheme::play_sfx(self, "ui_click");
    self->_set_status(tr_key("UI_DELETE_OK"), "ok");
    // Reads the local save data again, so the experience shown follows the reset made by the
    // clean-up.
    self->_refresh_account_ui();
    emit self->account_updated();
  } else {
    // After a failure the controls are just unlocked; the header is not rebuilt and
    // account_updated is not sent.
    self->_refresh_link_state();
    CyberTheme::play_sfx(self, "ui_error");
    self->_set_status(tr_key("UI_OFFLINE_NOTICE"), "error");
  }
}

}  // namespace qdr
