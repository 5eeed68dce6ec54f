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

#include "ui/kit/confirm_overlay_esc.h"

#include <QFrame>
class QLabel;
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
  QPushButton* clear_cache_row() const { return _clear_cache_row; }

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
  void _build_placeholder(const QString& key, const char* heading_key);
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
  QPushButton* _clear_cache_row = nullptr;
  std::map<QString, QLabel*> _placeholder_texts;
  std::map<QString, std::pair<QLabel*, const char*>> _placeholder_headings;
};

}  // namespace qdr
