#pragma once
// ConfirmOverlay: the game's one modal dialog form (CyberTheme::show_confirm): a dimmed
// full-window overlay named "CyberConfirmOverlay" (z 300) with a centred glass card — emblem or
// picture, title, subtitle, body (text and/or a control the caller built), cost and status lines
// — and up to three buttons (cancel, extra, confirm) plus an optional close button. It decides
// nothing: it closes and runs the callback of what was used. Escape, the close button, cancel
// and a press outside the card run on_cancel once; a dialog replaced by the next show_confirm
// under the same root, or freed by its caller, runs none.
//
//   ConfirmOptions o;
//   o.title = title; o.body = body; o.danger = true;   // texts already translated
//   o.on_confirm = [this] { retreat(); };
//   CyberTheme::show_confirm(this, o);

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "ui/kit/confirm_overlay_esc.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QHBoxLayout;

namespace qdr {

// Every key is optional; the defaults are the dialog's. Keys given as std::optional count as
// present when they hold a value (an empty extra_text still widens the card).
struct ConfirmOptions {
  QString title;
  QString subtitle;
  QString body;
  QWidget* body_content = nullptr;  // the dialog takes ownership
  std::optional<QColor> accent;     // "#F59E0B"; "#EF4444" with danger
  bool danger = false;
  QImage icon;                      // header picture; else the emblem
  std::optional<QString> emblem;    // "alert" with danger, else "info"
  QString cost_bbcode;              // our own markup, literal text escaped; wins over cost_text
  QString cost_text;
  QString status_text;
  QColor status_color = QColor("#FCA5A5");
  bool show_close = false;
  bool show_cancel = true;
  std::optional<QString> cancel_text;  // UI_CANCEL
  std::function<void()> on_cancel;
  std::optional<QString> extra_text;
  std::function<void()> on_extra;
  bool extra_disabled = false;
  bool show_confirm = true;
  std::optional<QString> confirm_text;  // UI_CONFIRM
  bool confirm_disabled = false;
  std::function<void()> on_confirm;
  QString sfx = QStringLiteral("ui_click");
  std::optional<int> card_width;  // the card's width before the window's limit; else by device
};

class ConfirmOverlay : public ConfirmOverlayEsc {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "CyberConfirmOverlay";
  static constexpr double FADE_SEC = 0.12;

  static constexpr int Z_DEFAULT = 300;
  // `name` and `z`: a dialog of another kind built on this form (it replaces only its own name).
  static ConfirmOverlay* open(QWidget* host, const ConfirmOptions& options, const QString& name = NODE_NAME,
                              int z = Z_DEFAULT);
  ~ConfirmOverlay() override;

  // The cost markup as HTML: [color=#hex|name], [b], [i], [font_size=N], [img]path[/img] and
  // [img=WxH]path[/img] (asset paths only); everything else is literal text, escaped.
  static QString cost_html(const QString& bbcode);

  // Size rules: applied at opening and whenever the overlay or its content changes size.
  void apply_size_rules();

  // Cancel as Escape, the cancel or close button and a press outside the card do.
  void cancel();
  bool closed() const { return _closed; }

  QWidget* card() const { return _card; }
  QScrollArea* details() const { return _details; }
  QPushButton* cancel_button() const { return _cancel; }
  QPushButton* extra_button() const { return _extra; }
  QPushButton* confirm_button() const { return _confirm; }
  QPushButton* close_button() const { return _close; }
  QLabel* title_label() const { return _title; }
  QLabel* cost_label() const { return _cost; }
  bool narrow() const { return _narrow; }
  bool mobile() const { return _mobile; }
  int card_width() const { return _card_w; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  ConfirmOverlay(const ConfirmOptions& o, QSize window, bool mobile);
  void _build();
  void _close_then(const std::function<void()>& cb);
  void _focus_default();
  void _fade_step(double dt);

  ConfirmOptions _o;
  QColor _accent;
  bool _mobile = false;
  bool _narrow = false;
  QSize _window;
  int _card_w = 480;
  int _btn_h = 38;
  bool _closed = false;
  bool _in_rules = false;
  bool _rules_queued = false;
  bool _has_body_content = false;
  int _last_natural = -1;
  double _fade = 1.0;
  QImage _dim;
  QWidget* _card = nullptr;
  QScrollArea* _details = nullptr;
  QWidget* _content = nullptr;
  QWidget* _row = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _extra = nullptr;
  QPushButton* _confirm = nullptr;
  QPushButton* _close = nullptr;
  QLabel* _title = nullptr;
  QLabel* _cost = nullptr;
  std::vector<std::pair<QPushButton*, int>> _row_buttons;  // visible at opening, with base widths
};

}  // namespace qdr
