/*
 * Builds the looks of the interface and attaches them to widgets. The style functions fill a skin
 * struct and store it in a SkinHolder, a hidden child of the control, where CyberStyle finds it
 * through the lookup functions when it paints or measures. Themes are kept the same way, on a root
 * widget, and are found by walking up the parents. The functions that install a look first make
 * sure that CyberStyle is the application style, since nothing else reads the skins. Popup
 * placement, touch scrolling, sounds and fonts are handled here too.
 */
#include "ui/kit/cyber_theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QLabel>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_style.h"
#include "ui/kit/touch_scroll_helper.h"

namespace qdr {

namespace {

constexpr const char* SKIN_NODE = "_cyber_skin";
constexpr const char* WIDTH_BOUND = "_cyber_width_bound";
constexpr const char* MIN_POPUP_W = "_cyber_min_popup_w";

// Looks installed on one control, kept as a hidden child object of it.
class SkinHolder : public QObject {
 public:
  // As a child of the control, the holder is deleted with it, so no one has to unregister a look.
  explicit SkinHolder(QObject* owner) : QObject(owner) { setObjectName(SKIN_NODE); }
  std::optional<ButtonSkin> button;
  std::optional<InputSkin> input;
  std::optional<PopupSkin> popup;
  std::shared_ptr<const Theme> theme;
};

SkinHolder* holder_of(const QObject* w) {
  if (!w) return nullptr;
  for (QObject* c : w->children())
    if (c->objectName() == QLatin1String(SKIN_NODE))
      if (auto* h = dynamic_cast<SkinHolder*>(c)) return h;
  return nullptr;
}

// Keeps one holder per control, so a look set later joins or replaces the earlier ones in the same
// place.
SkinHolder* ensure_holder(QObject* w) {
  if (SkinHolder* h = holder_of(w)) return h;
  return new SkinHolder(w);
}

CyberTheme::SfxSink& sfx_sink() {
  // A local static is built on first use, so the sink can be set or read during start-up in any
  // order.
  static CyberTheme::SfxSink sink;
  return sink;
}

// Moves a drop-down's popup under its button once the popup has its geometry.
class PopupPlacer : public QObject {
 public:
  // The menu is the parent, so the raw _menu pointer stays valid for the placer's life. The button
  // may go earlier and is held by a QPointer.
  PopupPlacer(QMenu* menu, QPushButton* button) : QObject(menu), _menu(menu), _button(button) {
    setObjectName("_cyber_popup_rule");
    menu->installEventFilter(this);
  }
  QPointer<QPushButton> button() const { return _button; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == _menu && e->type() == QEvent::Show && _button) {
      const QWidget* win = _button->window();
      const QRect area(win->mapToGlobal(QPoint(0, 0)), win->size());
      // The position is worked out relative to the button's window, limited there by popup_left
      // and turned back to screen coordinates. Only x changes; y stays where Qt put the popup.
      const int left = _button->mapToGlobal(QPoint(0, 0)).x() - area.left();
      const int x = CyberTheme::popup_left(left, _menu->width(), area.width());
      _menu->move(area.left() + x, _menu->y());
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QMenu* _menu;
  QPointer<QPushButton> _button;
};

}  // namespace

// Clamps each channel first, so 1.2 becomes full strength instead of an extended or invalid
// colour.
QColor CyberTheme::rgba(double r, double g, double b, double a) {
  QColor c;
  c.setRgbF(static_cast<float>(std::clamp(r, 0.0, 1.0)), static_cast<float>(std::clamp(g, 0.0, 1.0)),
            static_cast<float>(std::clamp(b, 0.0, 1.0)), static_cast<float>(std::clamp(a, 0.0, 1.0)));
  return c;
}

QColor CyberTheme::lightened(const QColor& c, double a) {
  return rgba(c.redF() + (1.0 - c.redF()) * a, c.greenF() + (1.0 - c.greenF()) * a, c.blueF() + (1.0 - c.blueF()) * a,
              c.alphaF());
}

// Scales the channels towards black and keeps the alpha: 0.5 with a = 0.2 becomes 0.4.
QColor CyberTheme::darkened(const QColor& c, double a) {
  return rgba(c.redF() * (1.0 - a), c.greenF() * (1.0 - a), c.blueF() * (1.0 - a), c.alphaF());
}

// Replaces the alpha instead of multiplying it, so the colour's own transparency is lost.
QColor CyberTheme::with_alpha(const QColor& c, double alpha) { return rgba(c.redF(), c.greenF(), c.blueF(), alpha); }

StyleBox CyberTheme::glass_box(const QColor& bg, const QColor& border, int radius, int border_w, int pad_x, int pad_y,
                               int shadow_sz) {
  StyleBox b;
  b.bg = bg;
  b.border = border;
  b.set_border_width_all(border_w);
  b.set_radius_all(radius);
  // Bordered panels and buttons cut two corners on one diagonal.
  if (border_w > 0 && radius >= 7 && (pad_x > 0 || bg.alpha() == 0)) {
    // Radius 8 with a border and padding 10 gets the cut corners, while the same box with padding
    // 0 and a visible background stays round. A fully clear background passes without padding, so
    // that focus_ring follows the shape of the button it surrounds.
    b.chamfer = true;
    b.radius_tr = 2;
    b.radius_bl = 2;
  }
  b.set_margins(pad_x, pad_y);
  if (shadow_sz > 0) {
    b.shadow_size = shadow_sz;
    b.shadow_color = rgba(0, 0, 0, 0.45);
    b.shadow_offset = QPoint(0, 2);
  }
  return b;
}

StyleBox CyberTheme::focus_ring(int radius) {
  StyleBox b = glass_box(QColor(0, 0, 0, 0), QColor("#aff5ff"), radius, 2, 0, 0, 0);
  // The ring is painted over a finished button, so its centre must stay empty. CyberStyle insets
  // the rectangle by the same expand value before painting it.
  b.draw_center = false;
  b.expand = 2;
  return b;
}

// The pointer leads into the control's holder: it ends with the control, and its contents change
// when the control is styled again. Fetch it anew instead of keeping it.
const ButtonSkin* CyberTheme::button_skin(const QWidget* w) {
  const SkinHolder* h = holder_of(w);
  return h && h->button ? &*h->button : nullptr;
}

const InputSkin* CyberTheme::input_skin(const QWidget* w) {
  const SkinHolder* h = holder_of(w);
  return h && h->input ? &*h->input : nullptr;
}

const PopupSkin* CyberTheme::popup_skin(const QWidget* w) {
  const SkinHolder* h = holder_of(w);
  return h && h->popup ? &*h->popup : nullptr;
}

// The nearest themed ancestor wins, the widget itself included, so a nested root can carry its own
// theme. The result is null when no widget on the way up has one.
const Theme* CyberTheme::theme_of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const SkinHolder* h = holder_of(w); h && h->theme) return h->theme.get();
  }
  return nullptr;
}

void CyberTheme::set_button_skin(QAbstractButton* button, ButtonSkin skin) {
  if (!button) return;
  install_app_style();
  ensure_holder(button)->button = std::move(skin);
  button->setAttribute(Qt::WA_Hover, true);
  // The padding is part of the size CyberStyle reports, so layouts have to ask again after a
  // change of skin.
  button->updateGeometry();
  button->update();
}

// Derives the other states from the two normal colours: hover lightens both, pressed takes
// active_bg with a 2 px border, disabled dims. The whole skin is replaced, text colours included,
// so callers adjust single fields afterwards.
void CyberTheme::style_button(QAbstractButton* button, const QColor& bg, const QColor& border, const QColor& active_bg,
                              int radius, int pad_x, int pad_y) {
  if (!button) return;
  ButtonSkin s;
  s.normal = glass_box(bg, border, radius, 1, pad_x, pad_y, 2);
  s.hover = glass_box(lightened(bg, 0.08), with_alpha(lightened(border, 0.28), 0.88), radius, 1, pad_x, pad_y, 4);
  s.pressed = glass_box(active_bg, with_alpha(lightened(border, 0.38), 0.96), radius, 2, pad_x, pad_y, 0);
  // Cuts the colour to 60 percent and sets the alpha to 0.45, whatever alpha bg came with.
  s.disabled = glass_box(rgba(bg.redF() * 0.6, bg.greenF() * 0.6, bg.blueF() * 0.6, 0.45), with_alpha(border, 0.2),
                         radius, 1, pad_x, pad_y, 0);
  s.focus = focus_ring(radius);
  set_button_skin(button, std::move(s));
}

// The radius shapes only the focus ring and the disabled box; the gold pictures for the other
// states do not receive it.
void CyberTheme::style_primary_cta(QAbstractButton* button, int radius, int pad_x, int pad_y) {
  if (!button) return;
  ButtonSkin s;
  s.normal = InterfaceArt::gold("normal", pad_x, pad_y);
  s.hover = InterfaceArt::gold("hover", pad_x, pad_y);
  s.pressed = InterfaceArt::gold("pressed", pad_x, pad_y);
  s.focus = focus_ring(radius);
  s.disabled = glass_box(QColor("#172333"), QColor("#405268"), radius, 1, pad_x, pad_y, 0);
  const QColor brown("#211909");
  // One dark text colour for all enabled states, because they all have the gold background. The
  // disabled box is dark and needs the light grey instead.
  s.font_color = s.font_hover_color = s.font_pressed_color = s.font_hover_pressed_color = s.font_focus_color = brown;
  s.font_disabled_color = QColor("#94A5BC");
  set_button_skin(button, std::move(s));
}

void CyberTheme::style_danger_button(QAbstractButton* button, int radius, int pad_x, int pad_y) {
  if (!button) return;
  style_button(button, rgba(0.28, 0.07, 0.09, 0.88), rgba(0.95, 0.35, 0.38, 0.55), rgba(0.45, 0.10, 0.12, 0.96), radius,
               pad_x, pad_y);
  // Has to come after style_button, which stores a new skin and so guarantees that the optional
  // holds a value. The hover and pressed text colours keep their defaults.
  ensure_holder(button)->button->font_color = QColor("#FECACA");
}

void CyberTheme::style_selection(QAbstractButton* button, int pad_x, int pad_y) {
  if (!button) return;
  style_button(button, QColor("#113850"), QColor("#68dcff"), QColor("#145775"), 9, pad_x, pad_y);
  ButtonSkin& s = *ensure_holder(button)->button;
  // The wide left edge is set on three boxes so that it does not jump on hover or press; the
  // disabled box keeps its 1 px.
  s.normal.border_left = s.hover.border_left = s.pressed.border_left = 4;
  s.font_color = QColor("#c3f5ff");
}

void CyberTheme::apply_menu_button(QAbstractButton* button, bool primary) {
  if (!button) return;
  // These buttons take no keyboard focus, neither by Tab nor by click, so the focus look of their
  // skin does not appear.
  button->setFocusPolicy(Qt::NoFocus);
  if (primary) {
    style_primary_cta(button, 10, 18, 8);
  } else {
    style_button(button, rgba(0.06, 0.12, 0.22, 0.92), rgba(0.28, 0.74, 0.98, 0.52), rgba(0.10, 0.32, 0.54, 0.98), 10,
                 18, 8);
  }
}

namespace {
// Both states share radius and padding. Focus is shown by a stronger border of 2 px instead of 1
// and by a shadow.
InputSkin input_looks(const QColor& accent, int pad_y) {
  InputSkin s;
  s.normal = CyberTheme::glass_box(CyberTheme::rgba(0.03, 0.06, 0.12, 0.88), CyberTheme::with_alpha(accent, 0.35), 8, 1,
                                   10, pad_y, 0);
  s.focus = CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.10, 0.18, 0.95), CyberTheme::with_alpha(accent, 0.85), 8, 2,
                                  10, pad_y, 4);
  return s;
}

void input_palette(QWidget* w, const InputSkin& s) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Text, s.text);
  pal.setColor(QPalette::PlaceholderText, s.placeholder);
  // The field's own background must be clear, or it would cover the box that CyberStyle paints.
  pal.setColor(QPalette::Base, QColor(0, 0, 0, 0));
  pal.setColor(QPalette::Highlight, QColor("#1D4ED8"));
  pal.setColor(QPalette::HighlightedText, QColor("#FFFFFF"));
  w->setPalette(pal);
}
}  // namespace

void CyberTheme::style_input(QLineEdit* edit, const QColor& accent) {
  if (!edit) return;
  install_app_style();
  InputSkin s = input_looks(accent, 6);
  input_palette(edit, s);
  // Repeats the padding of 10 and 6 given to the box. CyberStyle reports no frame for a line edit,
  // so without these margins the text would touch the border.
  edit->setTextMargins(10, 6, 10, 6);
  edit->setAttribute(Qt::WA_Hover, true);
  ensure_holder(edit)->input = std::move(s);
  edit->update();
}

void CyberTheme::style_text_edit(QWidget* edit, const QColor& accent) {
  auto* area = qobject_cast<QAbstractScrollArea*>(edit);
  // Takes any QWidget but acts only on scroll areas; anything else, null included, is left
  // unchanged.
  if (!area) return;
  install_app_style();
  InputSkin s = input_looks(accent, 8);
  s.caret = QColor("#7DD3FC");
  input_palette(area, s);
  // With this shape the area asks the style for CE_ShapedFrame, which is where the input box gets
  // painted.
  area->setFrameShape(QFrame::StyledPanel);
  // The viewport lies on top of the frame; filling it would hide the box.
  area->viewport()->setAutoFillBackground(false);
  if (auto* te = qobject_cast<QTextEdit*>(area)) te->document()->setDocumentMargin(8);
  if (auto* pe = qobject_cast<QPlainTextEdit*>(area)) pe->document()->setDocumentMargin(8);
  ensure_holder(area)->input = std::move(s);
  area->update();
}

// Each call builds a new theme. It is returned as const, so several roots can share one without
// changing it for each other.
std::shared_ptr<const Theme> CyberTheme::build_theme() {
  auto t = std::make_shared<Theme>();
  ButtonSkin& b = t->button;
  b.normal = glass_box(rgba(0.07, 0.13, 0.24, 0.90), rgba(0.22, 0.74, 0.97, 0.45), 8, 1, 10, 6, 2);
  b.hover = glass_box(rgba(0.11, 0.21, 0.36, 0.95), rgba(0.49, 0.83, 0.99, 0.78), 8, 1, 10, 6, 4);
  b.pressed = glass_box(rgba(0.06, 0.38, 0.62, 0.98), QColor("#7DD3FC"), 8, 1, 10, 6, 4);
  b.disabled = glass_box(rgba(0.06, 0.09, 0.16, 0.50), rgba(0.30, 0.40, 0.55, 0.22), 8, 1, 10, 6, 0);
  b.focus = focus_ring(8);
  const QColor text("#F8FAFC");
  b.font_color = b.font_hover_color = b.font_pressed_color = b.font_hover_pressed_color = b.font_focus_color = text;
  b.font_disabled_color = QColor("#94A5BC");
  t->panel = glass_box(rgba(0.04, 0.08, 0.16, 0.90), rgba(0.22, 0.74, 0.97, 0.32), 12, 1, 12, 10, 10);
  t->label = QColor("#E2E8F0");
  return t;
}

void CyberTheme::install_theme(QWidget* root, std::shared_ptr<const Theme> theme) {
  if (!root || !theme) return;
  install_app_style();
  QPalette pal = root->palette();
  pal.setColor(QPalette::WindowText, theme->label);
  pal.setColor(QPalette::Text, theme->label);
  pal.setColor(QPalette::ButtonText, theme->button.font_color);
  pal.setColor(QPalette::Window, theme->background);
  pal.setColor(QPalette::Base, QColor("#0B1626"));
  pal.setColor(QPalette::ToolTipBase, QColor("#0D182B"));
  pal.setColor(QPalette::ToolTipText, theme->label);
  pal.setColor(QPalette::PlaceholderText, QColor("#94A5BC"));
  // Child widgets inherit these colours through Qt's palette, while skins reach them through
  // theme_of. Both parts are needed for a themed subtree.
  root->setPalette(pal);
  // Comes after the palette code because the move empties the pointer that code reads.
  ensure_holder(root)->theme = std::move(theme);
  root->update();
}

void CyberTheme::style_popup_menu(QMenu* menu, bool compact) {
  if (!menu) return;
  install_app_style();
  PopupSkin s;
  s.panel = glass_box(QColor("#0D182B"), QColor("#3B82B6"), 10, 1, 10, 10, 10);
  s.hover = glass_box(QColor("#1D436B"), QColor("#38BDF8"), 7, 1, 10, 6, 0);
  s.separator = rgba(0.28, 0.48, 0.72, 0.38);
  s.font_px = compact ? 21 : 15;
  s.v_gap = compact ? 22 : 12;
  s.h_gap = compact ? 12 : 10;
  s.pad_before = compact ? 16 : 14;
  s.pad_after = compact ? 20 : 14;
  // Only the styled panel shows: the popup's own window is see-through.
  menu->setAttribute(Qt::WA_TranslucentBackground, true);
  // Qt hides a widget whose window flags change, so style a menu before it is opened.
  menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  QFont f = menu->font();
  f.setPixelSize(s.font_px);
  // Qt hands this font to the style with each entry, where it serves for both drawing and
  // measuring.
  menu->setFont(f);
  ensure_holder(menu)->popup = std::move(s);
  menu->update();
}

int CyberTheme::popup_left(int button_left, int popup_w, int visible_w) {
  // Keeps 10 px free on the right: button at 700, popup 240 wide, window 800 gives max_x = 550, so
  // the popup opens at 550. For a popup wider than the window max_x becomes 8, which keeps the
  // bounds of clamp in order.
  const int max_x = std::max(8, visible_w - popup_w - 10);
  return std::clamp(button_left, 8, max_x);
}

void CyberTheme::style_option_button(QPushButton* button, bool compact, int min_popup_w) {
  if (!button) return;
  button->setFocusPolicy(Qt::NoFocus);
  QMenu* menu = button->menu();
  if (!menu) return;
  style_popup_menu(menu, compact);
  // Stored on every call, ahead of the check below, so a repeated call can change the minimum
  // width without adding a second placer.
  menu->setProperty(MIN_POPUP_W, min_popup_w);
  if (menu->property(WIDTH_BOUND).toBool()) return;
  menu->setProperty(WIDTH_BOUND, true);
  auto* placer = new PopupPlacer(menu, button);
  // Runs before the popup is shown, so the placer later works with the final width. The button's
  // width is read at each opening and follows any resize; placer as context ends the connection
  // with it.
  QObject::connect(menu, &QMenu::aboutToShow, placer, [menu, placer] {
    const QPointer<QPushButton> btn = placer->button();
    if (!btn) return;
    menu->setMinimumWidth(std::max(menu->property(MIN_POPUP_W).toInt(), btn->width()));
  });
}

QImage CyberTheme::radio_mark(bool checked) {
  // Both marks are drawn on the first call and then reused. The centre of pixels 0 to 17 is 8.5,
  // so pixel (15, 8) lies about 6.52 away and falls in the ring from 5.8 to 7.4.
  static const QImage marks[2] = {[] {
                                    QImage img(18, 18, QImage::Format_ARGB32);
                                    img.fill(Qt::transparent);
                                    const QColor ring = rgba(0.42, 0.54, 0.70, 0.58);
                                    for (int y = 0; y < 18; ++y)
                                      for (int x = 0; x < 18; ++x) {
                                        const double d = std::hypot(x - 8.5, y - 8.5);
                                        if (d >= 5.8 && d <= 7.4) img.setPixelColor(x, y, ring);
                                      }
                                    return img;
                                  }(),
                                  [] {
                                    QImage img(18, 18, QImage::Format_ARGB32);
                                    img.fill(Qt::transparent);
                                    for (int y = 0; y < 18; ++y)
                                      for (int x = 0; x < 18; ++x) {
                                        const double d = std::hypot(x - 8.5, y - 8.5);
                                        // A dot of radius 3.6, an empty gap, then a ring from 5.6
                                        // to 7.6.
                                        if (d <= 3.6) img.setPixelColor(x, y, QColor("#38BDF8"));
                                        else if (d >= 5.6 && d <= 7.6) img.setPixelColor(x, y, QColor("#7DD3FC"));
                                      }
                                    return img;
                                  }()};
  return marks[checked ? 1 : 0];
}

TouchScrollHelper* CyberTheme::enable_touch_scroll(QAbstractScrollArea* container, int deadzone,
                                                Qt::Orientation orientation) {
  if (!container) return nullptr;
  container->setProperty("scroll_deadzone", std::max(8, deadzone));
  container->setProperty("follow_focus", false);
  // The two lower limits differ: a deadzone of 5 is stored as 8 in the property and passed as 10
  // to the helper.
  TouchScrollHelper* helper = TouchScrollHelper::attach(container, std::max(10, deadzone), orientation);
  // Drags that start on buttons and panels inside reach the driver; text fields and sliders keep
  // their own pointer input.
  std::function<void(QWidget*)> visit = [&](QWidget* w) {
    for (QObject* o : w->children()) {
      auto* c = qobject_cast<QWidget*>(o);
      if (!c) continue;
      if (qobject_cast<QScrollBar*>(c)) continue;
      // Skips this button together with its children, so nothing below it is marked.
      if (qobject_cast<QAbstractButton*>(c) && c->objectName() == "InspectPortrait") continue;
      const bool keeps = qobject_cast<QLineEdit*>(c) || qobject_cast<QTextEdit*>(c) ||
                         qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QAbstractSlider*>(c);
      if (!keeps) c->setProperty(TouchScrollHelper::PASS_PROPERTY, true);
      visit(c);
    }
  };
  // Starts at the viewport, which leaves out the container and its own scroll bars. Only widgets
  // that exist now are marked, so content added later needs another call.
  visit(container->viewport());
  return helper;
}

void CyberTheme::set_sfx_sink(SfxSink sink) { sfx_sink() = std::move(sink); }

void CyberTheme::play_sfx(const QWidget* host, const QString& kind) {
  if (!host || kind.isEmpty()) return;
  // Keeps controls quiet while their window is not on screen.
  if (!host->window()->isVisible()) return;
  // An empty sink counts as false, so before set_sfx_sink, or after it was given an empty
  // function, no sound is asked for.
  if (const SfxSink& sink = sfx_sink()) sink(kind);
}

ConfirmOverlay* CyberTheme::show_confirm(QWidget* host, const ConfirmOptions& options) {
  return ConfirmOverlay::open(host, options);
}

void CyberTheme::install_app_style() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  // Makes repeated calls cheap: style and font are set once and later calls change nothing.
  // QApplication takes ownership of the style object.
  if (!qobject_cast<CyberStyle*>(QApplication::style())) {
    QApplication::setStyle(new CyberStyle);
    QApplication::setFont(ui_font(15));
  }
}

QLabel* CyberTheme::plain_label(QWidget* parent, const QString& text, int px, const QColor& color, bool bold) {
  auto* l = new QLabel(text, parent);
  // Turns off Qt's rich text detection, so a text with angle brackets appears as written.
  l->setTextFormat(Qt::PlainText);
  l->setFont(ui_font(px, bold));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

QFont CyberTheme::ui_font(int px, bool bold) {
  QFont f;
  f.setFamilies({"Noto Sans", "Noto Sans CJK SC", "DejaVu Sans"});
  // Qt accepts only pixel sizes above 0, so smaller values become 1.
  f.setPixelSize(std::max(1, px));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

}  // namespace qdr
