#pragma once
// CyberTheme: the shared look of every screen, as static functions that install fresh looks on
// the one control they are given. The glass box is the one panel shape; the gold look marks the
// one call to action of a screen, red marks danger, a thick left edge the selected entry.
// Controls paint through CyberStyle (installed for the whole application by install_app_style);
// a control without looks of its own takes them from the theme its root installed
// (install_theme(root, build_theme())). No style sheets anywhere. Button looks are painted for
// QPushButton (the drop-down button is a QPushButton with a QMenu); text fields are QLineEdit,
// QTextEdit or QPlainTextEdit; panels are plain QFrames with the StyledPanel shape.
//
//   CyberTheme::style_primary_cta(start_btn);
//   CyberTheme::style_button(back_btn);
//   CyberTheme::enable_touch_scroll(list);                 // drag-scroll with finger or mouse
//   CyberTheme::play_sfx(this, "ui_click");
//   ConfirmOptions o; o.title = ...; o.on_confirm = [this] { ... };
//   CyberTheme::show_confirm(this, o);                     // the one modal dialog form
//   QImage icon = CyberTheme::InterfaceArt::icon("alert");

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "ui/kit/interface_art.h"
#include "ui/kit/style_box.h"

class QAbstractButton;
class QAbstractScrollArea;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;
class QPlainTextEdit;
class QWidget;

namespace qdr {

struct ConfirmOptions;
class ConfirmOverlay;
class TouchScrollHelper;

// The looks of one button: five boxes and six text colours.
struct ButtonSkin {
  StyleBox normal, hover, pressed, disabled, focus;
  QColor font_color = QColor("#F8FAFC");
  QColor font_hover_color = QColor("#FFFFFF");
  QColor font_pressed_color = QColor("#FFFFFF");
  QColor font_hover_pressed_color = QColor("#FFFFFF");
  QColor font_focus_color = QColor("#F8FAFC");
  QColor font_disabled_color = QColor("#94A5BC");
  bool wrap = false;  // text wraps at word boundaries inside a fixed width
  int font_px = 0;    // 0: the control's own font size
};

struct InputSkin {
  StyleBox normal, focus;
  QColor text = QColor("#F8FAFC");
  QColor placeholder = QColor("#94A5BC");
  QColor caret = QColor("#F8FAFC");
};

struct PopupSkin {
  StyleBox panel, hover;
  QColor text = QColor("#E2E8F0");
  QColor hover_text = QColor("#FFFFFF");
  QColor disabled_text = QColor("#94A5BC");
  QColor separator;
  int separator_inset = 6;
  int font_px = 15;
  int v_gap = 12;
  int h_gap = 10;
  int pad_before = 14;
  int pad_after = 14;
};

// The application theme: the looks of controls that have none of their own.
struct Theme {
  ButtonSkin button;
  StyleBox panel;
  QColor label = QColor("#E2E8F0");
  QColor background = QColor("#090E1A");
};

class CyberTheme {
 public:
  CyberTheme() = delete;
  using InterfaceArt = ::qdr::InterfaceArt;

  // Colours: components 0..1.
  static QColor rgba(double r, double g, double b, double a = 1.0);
  static QColor lightened(const QColor& c, double amount);
  static QColor darkened(const QColor& c, double amount);
  static QColor with_alpha(const QColor& c, double alpha);

  static StyleBox glass_box(const QColor& bg, const QColor& border, int radius = 12, int border_w = 1, int pad_x = 12,
                            int pad_y = 8, int shadow_sz = 8);
  static StyleBox focus_ring(int radius);

  static void style_button(QAbstractButton* button, const QColor& bg = rgba(0.07, 0.13, 0.24, 0.92),
                           const QColor& border = rgba(0.22, 0.74, 0.97, 0.45),
                           const QColor& active_bg = rgba(0.08, 0.34, 0.56, 0.96), int radius = 9, int pad_x = 12,
                           int pad_y = 6);
  static void style_primary_cta(QAbstractButton* button, int radius = 10, int pad_x = 18, int pad_y = 8);
  static void style_danger_button(QAbstractButton* button, int radius = 9, int pad_x = 12, int pad_y = 6);
  static void style_selection(QAbstractButton* button, int pad_x = 10, int pad_y = 6);
  static void apply_menu_button(QAbstractButton* button, bool primary);
  static void style_input(QLineEdit* edit, const QColor& accent = QColor("#38BDF8"));
  static void style_text_edit(QWidget* edit, const QColor& accent = QColor("#38BDF8"));

  static std::shared_ptr<const Theme> build_theme();
  // The root screen installs the theme on itself once; its descendants inherit it.
  static void install_theme(QWidget* root, std::shared_ptr<const Theme> theme);
  static const Theme* theme_of(const QWidget* widget);

  static void style_popup_menu(QMenu* menu, bool compact = false);
  // A push button with a menu (setMenu) is the drop-down button.
  static void style_option_button(QPushButton* button, bool compact = false, int min_popup_w = 0);
  // The left edge of a popup `popup_w` wide under a button at `button_left`, in a visible area
  // `visible_w` wide.
  static int popup_left(int button_left, int popup_w, int visible_w);
  // The 18 x 18 radio marks of popup rows, made once.
  static QImage radio_mark(bool checked);

  // A strip that scrolls sideways passes Qt::Horizontal.
  static TouchScrollHelper* enable_touch_scroll(QAbstractScrollArea* container, int deadzone = 16,
                                                Qt::Orientation orientation = Qt::Vertical);

  // Interface sounds go to the sink (the audio service binds it); silent when `host` is gone or
  // not in a shown window, or when no sink is bound.
  static void play_sfx(const QWidget* host, const QString& kind);
  using SfxSink = std::function<void(const QString& kind)>;
  static void set_sfx_sink(SfxSink sink);

  static ConfirmOverlay* show_confirm(QWidget* host, const ConfirmOptions& options);

  // The looks installed on a control, nullptr when none.
  static const ButtonSkin* button_skin(const QWidget* w);
  static const InputSkin* input_skin(const QWidget* w);
  static const PopupSkin* popup_skin(const QWidget* w);
  static void set_button_skin(QAbstractButton* button, ButtonSkin skin);

  // CyberStyle for the whole application, and the interface fonts (CJK and symbols included).
  static void install_app_style();
  static QFont ui_font(int px, bool bold = false);
  // A label of plain text (never markup) in the interface font, size and colour.
  static QLabel* plain_label(QWidget* parent, const QString& text, int px, const QColor& color, bool bold = false);
};

}  // namespace qdr
