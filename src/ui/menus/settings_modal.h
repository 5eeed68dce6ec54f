#pragma once
// The one settings dialog (node `UnifiedSettingsModal`, layer 105): a rail of four tabs beside a
// page scroll (general, account, support and diagnostics pages) and the embedded feedback pane.
// Preferences have no save button: each control calls its service, which applies and stores it.
// The dialog is created at each opening and releases itself when it closes.

#include <functional>
#include <map>
#include <vector>
#include <utility>

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "data/json_util.h"
#include "platform/backend/native_auth_service.h"
#include "ui/kit/confirm_overlay_esc.h"
#include "ui/kit/style_box.h"

#include <QFrame>
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace qdr {

class FeedbackKeyboardOverlay;

class SettingsModal : public ConfirmOverlayEsc {
  Q_OBJECT

 public:
  using Callback = std::function<void()>;
  static constexpr const char* NODE_NAME = "UnifiedSettingsModal";
  static constexpr int LAYER = 105;
  static constexpr double STATUS_SECONDS = 4.0;
  static constexpr double FADE_SEC = 0.12;
  // Page key to tab label key, in rail order.
  static const std::vector<std::pair<QString, const char*>>& TAB_LABELS();

  // initial_page: "GENERAL", "SUPPORT", "DIAGNOSTICS", else "HOME". Without a host, nothing.
  static SettingsModal* open_modal(QWidget* host, const QString& initial_page = "HOME", Callback on_locale_changed = {},
                                   Callback on_account_updated = {}, Callback on_tutorial_replay = {});

  // The account footer and rows; the root calls it after a background merge.
  void _refresh_account_ui();
  void _show_page(const QString& page);
  void _refresh_tabs();
  void _refresh_texts();
  void _fit_modal_height();
  void _set_status(const QString& msg, const QString& tone = "ok");
  void _close_self();
  // Page builders' helpers.
  std::pair<QFrame*, QVBoxLayout*> _make_sub_card(const QColor& accent);
  QLabel* _account_section_heading(QWidget* parent);
  QLabel* _add_section_heading(QWidget* parent, const char* key);
  QPushButton* _settings_row(std::function<void()> action);

  const QString& active_page() const { return _active_page; }
  QWidget* card() const { return _card; }
  QWidget* page(const QString& key) const;
  QPushButton* tab(const QString& key) const;
  bool tab_active(const QString& key) const;
  QLabel* status_label() const { return _status_text; }
  QWidget* status_panel() const { return _status; }
  QWidget* header_row() const { return _header; }
  QWidget* stripe() const { return _stripe; }
  QLabel* title_label() const { return _title; }
  QPushButton* close_button() const { return _close; }
  QLabel* footer_label() const { return _footer; }
  FeedbackKeyboardOverlay* feedback() const { return _feedback; }
  QScrollArea* page_scroll() const { return _page_scroll; }
  int status_seq() const { return _status_seq; }
  double feedback_keyboard_inset() const { return _feedback_keyboard_inset; }

  // General page controls, keyed by their text key.
  QSlider* slider(const char* key) const;
  QLabel* slider_value(const char* key) const;
  QPushButton* switch_button(const char* key) const;
  QPushButton* language_button() const { return _lang_btn; }
  QMenu* language_menu() const { return _lang_menu; }
  // The row of get_enabled_locales shown as selected, -1 when none.
  int selected_language_row() const { return _lang_selected; }
  void _on_language_picked(int index);
  QPushButton* battle_speed_button() const { return _speed_btn; }
  QPushButton* tutorial_button() const { return _tutorial_btn; }
  QPushButton* clear_cache_row() const { return _btn_cache; }

  // --- support, storage, diagnostics and licences (settings_support.cpp) ---
  static constexpr int LICENSES_LAYER = 120;
  static constexpr const char* LICENSES_NODE = "OpenSourceLicensesModal";
  // The build's legal pages (https only).
  static QString privacy_url();
  static QString terms_url();
  void _on_clear_cache();
  // Deletes the eleven slots' temporary files and empties the remote settings in memory; false
  // when an existing temporary file stayed.
  static bool _clear_cache_files();
  void _on_copy_debug();
  QString _debug_line() const;
  void _on_toggle_campaign_diagnostics(bool enabled);
  void _on_toggle_campaign_trace(bool enabled);
  void _on_copy_campaign_report();
  void _on_open_licenses();
  // Hands a legal page to the browser; a browser that does not open is told on the status line.
  void _open_legal_page(const QString& url);
  // The notice from this build's component list (the resource), and from any such record.
  static QString _build_license_notice_text();
  static QString _build_license_notice_text(const ojson& notices);
  static const ojson& _license_notices();
  QPushButton* _btn_privacy = nullptr;
  QPushButton* _btn_terms = nullptr;
  QPushButton* _btn_licenses = nullptr;
  QPushButton* _diagnostics_link = nullptr;
  QPushButton* _diagnostics_back = nullptr;
  QPushButton* _btn_debug = nullptr;
  QPushButton* _diagnostics_toggle = nullptr;
  QLabel* _diagnostics_help = nullptr;
  QPushButton* _btn_copy_campaign_report = nullptr;
  QPushButton* _campaign_trace_toggle = nullptr;
  QLabel* _campaign_trace_help = nullptr;
  QPushButton* _btn_cache = nullptr;

  // --- account page (settings_account.cpp) ---
  void _refresh_link_state();
  void _on_reconnect();
  void _on_oauth_sign_in(int provider);
  void _submit_oauth(const SignInCredential& cred, bool confirm_switch);
  void _on_sign_out();
  void _on_begin_edit_name();
  void _on_cancel_edit_name();
  void _on_update_profile();
  void _on_begin_edit_email();
  void _on_cancel_edit_email();
  void _on_update_email();
  void _on_delete_account();
  static bool _is_valid_email(const QString& address);
  static StyleBox _oauth_button_box(const QColor& fill, const QColor& border);
  // Display names are counted in characters (code points).
  static constexpr int NAME_MIN_CHARS = 2;
  static constexpr int NAME_MAX_CHARS = 20;
  static bool _is_valid_name(const QString& trimmed_name);

  bool _auth_busy = false;
  bool _editing_name = false;
  bool _editing_email = false;
  QLabel* _account_heading = nullptr;
  QLabel* _acc_name_lbl = nullptr;
  QLabel* _acc_meta_lbl = nullptr;
  QPushButton* _btn_reconnect = nullptr;
  QLabel* _link_lbl = nullptr;
  QWidget* _link_row = nullptr;
  QPushButton* _btn_apple = nullptr;
  QPushButton* _btn_google = nullptr;
  QWidget* _profile_actions = nullptr;
  QWidget* _name_view_row = nullptr;
  QLabel* _name_title_lbl = nullptr;
  QLabel* _name_value_lbl = nullptr;
  QPushButton* _btn_edit_name = nullptr;
  QWidget* _name_edit_row = nullptr;
  QLineEdit* _name_input = nullptr;
  QPushButton* _btn_rename = nullptr;
  QPushButton* _btn_cancel_rename = nullptr;
  QWidget* _email_view_row = nullptr;
  QLabel* _email_title_lbl = nullptr;
  QLabel* _email_value_lbl = nullptr;
  QPushButton* _btn_edit_email = nullptr;
  QWidget* _email_edit_row = nullptr;
  QLineEdit* _email_input = nullptr;
  QPushButton* _btn_save_email = nullptr;
  QPushButton* _btn_cancel_email = nullptr;
  QPushButton* _btn_sign_out = nullptr;
  QPushButton* _btn_delete = nullptr;

 signals:
  void locale_changed();
  void account_updated();
  void tutorial_replay_requested();

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  explicit SettingsModal(const QString& page);
  void _start();
  void _build_card();
  void _build_general();
  void _build_account(QWidget* parent);
  void _build_support(QWidget* parent);
  void _refresh_account_texts();
  void _refresh_support_texts();
  void _close_licenses();
  void _open_editor(bool email);
  void _close_editor(bool email);
  void _submit_editor(bool email);
  void _show_toggle_failure(QPushButton* toggle, bool stored);
  static QCoro::Task<> _reconnect_task(QPointer<SettingsModal> self);
  static QCoro::Task<> _oauth_task(QPointer<SettingsModal> self, int provider);
  static QCoro::Task<> _submit_oauth_task(QPointer<SettingsModal> self, SignInCredential cred, bool confirm_switch);
  static QCoro::Task<> _sign_out_task(QPointer<SettingsModal> self);
  static QCoro::Task<> _profile_task(QPointer<SettingsModal> self, QString name, QString email);
  static QCoro::Task<> _delete_task(QPointer<SettingsModal> self);
  void _on_tab_pressed(const QString& key);
  void _on_escape();
  void _fit_later();
  void _fade_step(double dt);
  void _refresh_general_texts();
  void _refresh_speed_text();
  QWidget* _new_page(const QString& key);

  bool _mobile = false;
  bool _started = false;
  bool _fit_queued = false;
  double _fade = 1.0;
  QString _active_page = "HOME";
  std::map<QString, QWidget*> _pages;
  std::map<QString, QPushButton*> _tabs;
  std::map<QString, QLabel*> _section_labels;
  std::map<QString, QLabel*> _slider_lbls;
  std::map<QString, QSlider*> _sliders;
  std::map<QString, QLabel*> _slider_values;
  std::map<QString, QPushButton*> _switches;
  FeedbackKeyboardOverlay* _feedback = nullptr;
  double _feedback_keyboard_inset = 0.0;
  int _status_seq = 0;

  QWidget* _card = nullptr;
  QVBoxLayout* _card_col = nullptr;
  QWidget* _stripe = nullptr;
  QWidget* _header = nullptr;
  QLabel* _title = nullptr;
  QPushButton* _close = nullptr;
  QFrame* _status = nullptr;
  QLabel* _status_text = nullptr;
  QWidget* _body = nullptr;
  QScrollArea* _rail_scroll = nullptr;
  QLabel* _footer = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _content_col = nullptr;
  QScrollArea* _page_scroll = nullptr;
  QVBoxLayout* _pages_col = nullptr;

  QPushButton* _lang_btn = nullptr;
  QMenu* _lang_menu = nullptr;
  int _lang_selected = -1;
  QLabel* _lang_caption = nullptr;
  QPushButton* _speed_btn = nullptr;
  QPushButton* _tutorial_btn = nullptr;
};

}  // namespace qdr
