/*
 * Runs a confirmation card drawn over a dimmed window. ConfirmOverlay::open() creates the overlay,
 * lets _build() assemble the widgets, hands it to the OverlayStack under a name, then sizes it,
 * picks a focus target and starts the fade. Later resizes and layout requests lead back to
 * apply_size_rules(), which fits the buttons and the scrolling details area to the space at hand.
 * The buttons, a press beside the card and cancel() end in _close_then(), whose _closed flag lets
 * one outcome through. Deletion, focusing and layout re-checks are handed to FrameDriver::defer,
 * so they do not run inside the event that caused them.
 */
#include "ui/kit/confirm_overlay.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/locale_mgr.h"
#include "platform/platform_info.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/sprite_cache.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

using ui::tr_key;

// A widget that paints one style box behind its children; presses on it stay on it.
class BoxWidget : public QWidget {
 public:
  BoxWidget(const StyleBox& box, QWidget* parent) : QWidget(parent), _box(box) {
    setAttribute(Qt::WA_StyledBackground, false);
  }
  // Turns off only the drawing; the children and the mouse handling go on working. It requests no
  // repaint, so the new value counts from the next paint.
  void set_paint(bool on) { _paint = on; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!_paint) return;
    QPainter p(this);
    _box.paint(p, rect());
  }
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

 private:
  StyleBox _box;
  bool _paint = true;
};

// Word wrap matters for sizing too: a wrapping label makes its layout report height-for-width,
// which apply_size_rules() asks for to find the height of the text at the card's width.
QLabel* plain_label(const QString& text, const QColor& color, int px, bool bold, QWidget* parent) {
  QLabel* l = CyberTheme::plain_label(parent, text, px, color, bold);
  l->setWordWrap(true);
  return l;
}

// Swaps only the focus part of the skin a button already has and keeps the rest. Without a skin it
// does nothing, so call it after the style function, not before.
void focus_ring_10(QPushButton* b) {
  if (const ButtonSkin* s = CyberTheme::button_skin(b)) {
    ButtonSkin copy = *s;
    copy.focus = CyberTheme::focus_ring(10);
    CyberTheme::set_button_skin(b, std::move(copy));
  }
}

}  // namespace

// Turns a small set of bracket tags into HTML for a rich text label. Whatever is not an accepted
// tag is escaped and shown as typed, so the source cannot bring in HTML of its own. "[b]5[/b] < 6"
// becomes "<b>5</b> &lt; 6".
QString ConfirmOverlay::cost_html(const QString& src) {
  // Group 1 is the slash of a closing tag, group 2 the name, group 3 the value. A value longer
  // than 32 characters, or one holding a bracket, does not match, so the tag stays plain text.
  static const QRegularExpression tag_re(
      QStringLiteral("\\[(/?)(color|b|i|font_size|img)(?:=([^\\]\\[]{0,32}))?\\]"));
  static const QRegularExpression color_re(QStringLiteral("^(#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?|[A-Za-z]{1,20})$"));
  static const QRegularExpression size_re(QStringLiteral("^(\\d{1,4})x(\\d{1,4})$"));
  static const QRegularExpression num_re(QStringLiteral("^\\d{1,3}$"));
  QString out;
  std::vector<QString> open;  // closing HTML of each open tag, innermost last
  // Runs parallel to the open list: both are pushed and popped together, and the name on top
  // decides which closing tag is accepted next.
  std::vector<QString> names;
  int pos = 0;
  auto lit = [&](const QString& s) { out += s.toHtmlEscaped(); };
  auto it = tag_re.globalMatch(src);
  while (it.hasNext()) {
    const auto m = it.next();
    const int start = static_cast<int>(m.capturedStart());
    // An img tag moves pos past its closing tag, so matches found inside the picture path have
    // already been used up and must not be handled again.
    if (start < pos) continue;
    const bool closing = !m.captured(1).isEmpty();
    const QString name = m.captured(2);
    const QString arg = m.captured(3);
    lit(src.mid(pos, start - pos));
    pos = static_cast<int>(m.capturedEnd());
    // Only the innermost open tag can be closed; any other closing tag is printed as text.
    // "[b][i]x[/b]" gives "<b><i>x[/b]</i></b>": the [/b] stays visible because i is on top, and
    // the loop at the end closes both.
    if (closing) {
      if (!names.empty() && names.back() == name) {
        out += open.back();
        open.pop_back();
        names.pop_back();
      } else {
        lit(m.captured(0));
      }
      continue;
    }
    if (name == "img") {
      // The picture path is the text between the tags, so a closing tag has to exist further on.
      // Without one the opening tag is printed literally and the text after it is handled as
      // usual.
      const int end = static_cast<int>(src.indexOf(QStringLiteral("[/img]"), pos));
      if (end < 0) {
        lit(m.captured(0));
        continue;
      }
      const QString path = src.mid(pos, end - pos).trimmed();
      // 6 is the length of "[/img]". The closing tag is consumed here, since img is never put on
      // the name stack and would otherwise come out as text.
      pos = end + 6;
      // A path that fails the relative path check is never resolved. It gives an empty name and is
      // dropped in the same way as a picture that cannot be found.
      const QString file = AssetStore::is_safe_relative_path(path) ? AssetStore::instance().resolve(path) : QString();
      if (file.isEmpty()) continue;  // a missing picture is left out
      QString size;
      // The size is optional: "[img=24x16]" sets width 24 and height 16, while a value of another
      // form is ignored and the picture keeps its own size.
      if (const auto sm = size_re.match(arg); sm.hasMatch())
        size = QStringLiteral(" width=\"%1\" height=\"%2\"").arg(sm.captured(1).toInt()).arg(sm.captured(2).toInt());
      out += QStringLiteral("<img src=\"%1\"%2 style=\"vertical-align: middle\">")
                 .arg(QUrl::fromLocalFile(file).toString().toHtmlEscaped(), size);
      continue;
    }
    if (name == "b" && arg.isEmpty()) {
      out += "<b>";
      open.push_back("</b>");
    } else if (name == "i" && arg.isEmpty()) {
      out += "<i>";
      open.push_back("</i>");
    } else if (name == "color" && color_re.match(arg).hasMatch()) {
      out += QStringLiteral("<span style=\"color:%1\">").arg(arg);
      open.push_back("</span>");
    } else if (name == "font_size" && num_re.match(arg).hasMatch()) {
      // Up to three digits get through the pattern, so the clamp sets the real limits: 200 becomes
      // 96px and 2 becomes 6px.
      out += QStringLiteral("<span style=\"font-size:%1px\">").arg(std::clamp(arg.toInt(), 6, 96));
      open.push_back("</span>");
    } else {
      lit(m.captured(0));
      continue;
    }
    names.push_back(name);
  }
  lit(src.mid(pos));
  // Tags left open are closed innermost first, which keeps the HTML properly nested for any input.
  while (!open.empty()) {
    out += open.back();
    open.pop_back();
  }
  return out;
}

// The default layer is written in two places; the build stops if they drift apart.
static_assert(ConfirmOverlay::Z_DEFAULT == OverlayStack::Z_CONFIRM);

// Settles the measures that depend on the window at opening time. Later resizes do not recompute
// _narrow, _card_w or _btn_h; apply_size_rules() only limits the card further.
ConfirmOverlay::ConfirmOverlay(const ConfirmOptions& o, QSize window, bool mobile)
    : _o(o), _mobile(mobile), _window(window) {
  // Remembered because the pointer in the copied options is cleared next, and _build() still has
  // to know that a body panel is needed.
  _has_body_content = o.body_content != nullptr;
  _o.body_content = nullptr;  // taken by open()
  // Keeps mouse events that the overlay does not accept from travelling on to the parent widget
  // behind it.
  setAttribute(Qt::WA_NoMousePropagation, true);
  setFocusPolicy(Qt::NoFocus);
  _accent = o.accent ? *o.accent : (o.danger ? QColor("#EF4444") : QColor("#F59E0B"));
  _narrow = _mobile || _window.width() < 920;
  // Later rules override earlier ones: base width, then at least 640 when an extra text is set,
  // then an explicit card_width, then the window limit. In a 400 px wide desktop window the base
  // is 440 and the limit 400 - 36 = 364, so 364 wins.
  _card_w = _mobile ? 620 : (_narrow ? 440 : 480);
  if (o.extra_text.has_value()) _card_w = std::max(_card_w, 640);
  if (o.card_width) _card_w = *o.card_width;
  _card_w = std::min(_card_w, _window.width() - 36);
  _btn_h = _mobile ? 76 : (_narrow ? 42 : 38);
}

ConfirmOverlay::~ConfirmOverlay() = default;

// Takes ownership of options.body_content, also when there is no host, where it is deleted and
// null returned. The dialog deletes itself after closing, so a caller that keeps the pointer
// should hold it in a QPointer.
ConfirmOverlay* ConfirmOverlay::open(QWidget* host, const ConfirmOptions& options, const QString& name, int z) {
  if (!host) {
    delete options.body_content;
    return nullptr;
  }
  QWidget* root = host->window();
  const bool in_tree = root->isVisible();
  // A window that is not on screen may have no useful size yet, so a fixed 1280 by 720 stands in
  // for it.
  const QSize window = in_tree ? root->size() : QSize(1280, 720);
  const bool mobile = PlatformInfo::current().is_mobile();
  // Focus before opening, to give back on close.
  QWidget* before = QApplication::focusWidget();
  // Focus held by a widget outside this window is not remembered, so closing does not pull it back
  // to another window.
  if (before && before != root && !root->isAncestorOf(before)) before = nullptr;

  auto* dlg = new ConfirmOverlay(options, window, mobile);
  dlg->prev_focus = before;
  // Must come before the body content is placed, because _build() creates the slot that is looked
  // up by name below.
  dlg->_build();
  if (options.body_content) {
    // Re-parented into the body panel by _build's placeholder.
    if (auto* slot = dlg->findChild<QWidget*>("BodyContentSlot")) {
      options.body_content->setParent(slot);
      // The cast relies on _build() giving the slot a QVBoxLayout. Index 0 puts the supplied
      // widget above the body text. setParent() hides a widget, hence the explicit show().
      static_cast<QVBoxLayout*>(slot->layout())->insertWidget(0, options.body_content);
      options.body_content->show();
    }
  }
  OverlayStack* stack = OverlayStack::of(root);
  // An open dialog of the same name is detached now, without callbacks, and freed after the frame.
  if (QWidget* old = stack->add(dlg, name, z)) {
    // The QPointer turns null if the old dialog is destroyed before the deferred call runs, and
    // deleting null does nothing, so it cannot be freed twice.
    QPointer<QWidget> gone(old);
    FrameDriver::defer(nullptr, [gone] { delete gone.data(); });
  }
  dlg->apply_size_rules();
  dlg->_focus_default();
  CyberTheme::play_sfx(host, options.sfx);
  // Fade in over the first frames.
  dlg->_fade = 0.0;
  auto* fx = new QGraphicsOpacityEffect(dlg);
  fx->setOpacity(0.0);
  dlg->setGraphicsEffect(fx);
  if (FrameDriver* fd = FrameDriver::instance()) {
    connect(fd, &FrameDriver::frame, dlg, &ConfirmOverlay::_fade_step);
  } else {
    // With no driver there are no frames to count, so one step of the full duration ends the fade
    // at once and the dialog does not stay invisible.
    dlg->_fade_step(FADE_SEC);
  }
  return dlg;
}

// Advances _fade, the finished share from 0 to 1, by the time of one frame. A frame of a quarter
// of FADE_SEC adds 0.25, and a long stall is capped at 1. Clearing the effect also deletes it,
// since the widget owns it.
void ConfirmOverlay::_fade_step(double dt) {
  if (_fade >= 1.0) return;
  _fade = std::min(1.0, _fade + dt / FADE_SEC);
  if (_fade >= 1.0) {
    setGraphicsEffect(nullptr);  // painting without the effect is cheaper
    if (FrameDriver* fd = FrameDriver::instance()) disconnect(fd, &FrameDriver::frame, this, &ConfirmOverlay::_fade_step);
    update();
    return;
  }
  if (auto* fx = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) fx->setOpacity(_fade);
}

// Creates the widget tree once: the card holds a scroll area with the details and, below it, the
// button row, so the buttons stay in view while long text scrolls. Sizes are left to
// apply_size_rules().
void ConfirmOverlay::_build() {
  const bool mob = _mobile;
  const int title_px = mob ? 26 : (_narrow ? 17 : 18);
  const int small_px = mob ? 19 : 13;
  const int body_px = mob ? 21 : (_narrow ? 13 : 14);

  _card = new BoxWidget(CyberTheme::glass_box(QColor("#0b1626"), CyberTheme::with_alpha(_accent, 0.64), 14, 1, 20, 18, 18),
                        this);
  _card->setObjectName("ConfirmCard");
  // The overlay paints the card (its shadow reaches outside the card's own area).
  static_cast<BoxWidget*>(_card)->set_paint(false);
  auto* card_lay = new QVBoxLayout(_card);
  // These margins and the spacing of 12 reappear as plain numbers in apply_size_rules() (40
  // across, 36 and 12 down), so change them together.
  card_lay->setContentsMargins(20, 18, 20, 18);
  card_lay->setSpacing(12);

  _details = new QScrollArea(_card);
  _details->setObjectName("ConfirmDetails");
  _details->setFrameShape(QFrame::NoFrame);
  _details->setWidgetResizable(true);
  _details->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _details->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _details->viewport()->setAutoFillBackground(false);
  _details->setAutoFillBackground(false);
  _content = new QWidget;
  _content->setAutoFillBackground(false);
  auto* col = new QVBoxLayout(_content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);

  // Header: picture frame, title column, close button.
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  QImage pic;
  int pic_size = 56;
  QPixmap pm;
  // A supplied picture wins and is scaled to 56 by 56. Otherwise a named emblem is tinted with the
  // accent colour, with "alert" or "info" as the default. If no image results, the frame is left
  // out and the title takes its place.
  if (!_o.icon.isNull()) {
    pm = SpriteCache::instance().scaled_image(QStringLiteral("confirm_icon:%1").arg(_o.icon.cacheKey()), _o.icon,
                                              QSize(56, 56));
  } else {
    const QString kind = _o.emblem ? *_o.emblem : (_o.danger ? QStringLiteral("alert") : QStringLiteral("info"));
    const QImage em = CyberTheme::InterfaceArt::icon(kind);
    pic_size = mob ? 56 : 32;
    if (!em.isNull())
      pm = SpriteCache::instance().tinted_image(QStringLiteral("emblem:") + kind, em, _accent, QSize(pic_size, pic_size));
  }
  if (!pm.isNull()) {
    auto* frame = new BoxWidget(
        CyberTheme::glass_box(CyberTheme::rgba(0.06, 0.11, 0.22, 0.92), CyberTheme::with_alpha(_accent, 0.45), 10, 1, 6, 6, 0),
        _content);
    frame->setObjectName("ConfirmPictureFrame");
    auto* fl = new QVBoxLayout(frame);
    fl->setContentsMargins(6, 6, 6, 6);
    auto* icon = new QLabel(frame);
    icon->setPixmap(pm);
    icon->setFixedSize(pm.size());
    fl->addWidget(icon);
    header->addWidget(frame, 0, Qt::AlignTop);
  }
  auto* title_col = new QVBoxLayout;
  title_col->setSpacing(3);
  // The stretches above and below centre the title lines vertically beside a taller picture or
  // close button.
  title_col->addStretch(1);
  _title = plain_label(_o.title, _o.danger ? QColor("#FECACA") : QColor("#FFF2D6"), title_px, true, _content);
  _title->setObjectName("ConfirmTitle");
  title_col->addWidget(_title);
  if (!_o.subtitle.isEmpty()) {
    auto* sub = plain_label(_o.subtitle, QColor("#7DD3FC"), small_px, false, _content);
    sub->setObjectName("ConfirmSubtitle");
    title_col->addWidget(sub);
  }
  title_col->addStretch(1);
  header->addLayout(title_col, 1);
  if (_o.show_close) {
    _close = new QPushButton(_content);
    _close->setObjectName("ConfirmClose");
    const int cs = mob ? 56 : 36;
    const int is = mob ? 22 : 16;
    _close->setFixedSize(cs, cs);
    _close->setIcon(QIcon(QPixmap::fromImage(CyberTheme::InterfaceArt::icon("close"))));
    _close->setIconSize(QSize(is, is));
    _close->setToolTip(tr_key("UI_CLOSE"));
    CyberTheme::style_button(_close, CyberTheme::rgba(0.07, 0.13, 0.24, 0.92), CyberTheme::with_alpha(_accent, 0.45),
                             CyberTheme::rgba(0.08, 0.34, 0.56, 0.96), 9, 4, 4);
    focus_ring_10(_close);
    if (mob) _close->setFocusPolicy(Qt::NoFocus);
    connect(_close, &QPushButton::clicked, this, [this] {
      CyberTheme::play_sfx(this, "ui_click");
      cancel();
    });
    header->addWidget(_close, 0, Qt::AlignTop);
  }
  col->addLayout(header);

  // The panel is also made without body text when a widget was supplied, because open() needs the
  // slot to put it in.
  const bool has_body = !_o.body.isEmpty() || _has_body_content;
  if (has_body) {
    auto* panel = new BoxWidget(CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.095, 0.18, 0.85),
                                                      CyberTheme::rgba(0.32, 0.46, 0.66, 0.28), 10, 1, 14, 12, 0),
                                _content);
    panel->setObjectName("BodyContentSlot");
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(14, 12, 14, 12);
    pl->setSpacing(8);
    if (!_o.body.isEmpty()) {
      auto* body = plain_label(_o.body, QColor("#E2E8F0"), body_px, false, panel);
      body->setObjectName("ConfirmBody");
      pl->addWidget(body);
    }
    col->addWidget(panel);
  }
  // The tagged form wins over the plain cost text when both are given; only one cost label is ever
  // made.
  if (!_o.cost_bbcode.isEmpty()) {
    _cost = new QLabel(_content);
    _cost->setTextFormat(Qt::RichText);
    _cost->setText(cost_html(_o.cost_bbcode));
    _cost->setWordWrap(true);
    _cost->setTextInteractionFlags(Qt::NoTextInteraction);
    _cost->setOpenExternalLinks(false);
    _cost->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    _cost->setFont(CyberTheme::ui_font(small_px));
    QPalette pal = _cost->palette();
    pal.setColor(QPalette::WindowText, QColor("#CBD5E1"));
    _cost->setPalette(pal);
    _cost->setObjectName("ConfirmCost");
    col->addWidget(_cost);
  } else if (!_o.cost_text.isEmpty()) {
    _cost = plain_label(_o.cost_text, QColor("#FCD34D"), small_px, false, _content);
    _cost->setObjectName("ConfirmCost");
    col->addWidget(_cost);
  }
  if (!_o.status_text.isEmpty()) {
    auto* st = plain_label(_o.status_text, _o.status_color, small_px, false, _content);
    st->setObjectName("ConfirmStatus");
    col->addWidget(st);
  }
  _details->setWidget(_content);
  _content->setAutoFillBackground(false);  // setWidget turns it on
  card_lay->addWidget(_details);
  CyberTheme::enable_touch_scroll(_details);

  // Button row, right-aligned.
  _row = new QWidget(_card);
  auto* row = new QHBoxLayout(_row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addStretch(1);
  const int btn_px = mob ? 22 : 15;
  // Buttons join the row in the order of the calls, so cancel comes first, then extra, then
  // confirm. On mobile they take no focus.
  auto make_button = [&](const QString& text, const char* name) {
    auto* b = new QPushButton(text, _row);
    b->setObjectName(name);
    b->setFont(CyberTheme::ui_font(btn_px));
    b->setFixedHeight(_btn_h);
    if (mob) b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    return b;
  };
  _cancel = make_button(_o.cancel_text ? *_o.cancel_text : tr_key("UI_CANCEL"), "ConfirmCancel");
  CyberTheme::style_button(_cancel, CyberTheme::rgba(0.08, 0.13, 0.22, 0.92), CyberTheme::rgba(0.45, 0.56, 0.72, 0.45));
  focus_ring_10(_cancel);
  // Hidden rather than left out, so _cancel stays a valid pointer for the focus list and for
  // _focus_default(). The confirm button is treated the same way.
  _cancel->setVisible(_o.show_cancel);
  connect(_cancel, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    cancel();
  });
  // Needs both a text and a callback; otherwise _extra stays unset, which is why later uses test
  // it first.
  if (_o.extra_text && !_o.extra_text->isEmpty() && _o.on_extra) {
    _extra = make_button(*_o.extra_text, "ConfirmExtra");
    CyberTheme::style_button(_extra, CyberTheme::rgba(0.07, 0.13, 0.24, 0.92), CyberTheme::with_alpha(_accent, 0.55));
    focus_ring_10(_extra);
    _extra->setEnabled(!_o.extra_disabled);
    connect(_extra, &QPushButton::clicked, this, [this] {
      CyberTheme::play_sfx(this, "ui_click");
      _close_then(_o.on_extra);
    });
  }
  _confirm = make_button(_o.confirm_text ? *_o.confirm_text : tr_key("UI_CONFIRM"), "ConfirmConfirm");
  if (mob) _confirm->setFont(CyberTheme::ui_font(23));
  if (_o.danger) CyberTheme::style_danger_button(_confirm, 10, 16, 8);
  else CyberTheme::style_primary_cta(_confirm, 10, 16, 8);
  focus_ring_10(_confirm);
  _confirm->setEnabled(!_o.confirm_disabled);
  _confirm->setVisible(_o.show_confirm);
  connect(_confirm, &QPushButton::clicked, this, [this] { _close_then(_o.on_confirm); });
  card_lay->addWidget(_row);

  const int cancel_w = mob ? 160 : 104, extra_w = mob ? 172 : 112, confirm_w = mob ? 200 : 132;
  // Holds only the buttons to be shown, each with its least width, so hidden ones take no share of
  // the row when it is measured or squeezed.
  if (_o.show_cancel) _row_buttons.emplace_back(_cancel, cancel_w);
  if (_extra) _row_buttons.emplace_back(_extra, extra_w);
  if (_o.show_confirm) _row_buttons.emplace_back(_confirm, confirm_w);
  _row->setVisible(!_row_buttons.empty());

  focus_buttons.clear();
  focus_buttons.emplace_back(_cancel);
  if (_extra) focus_buttons.emplace_back(_extra);
  focus_buttons.emplace_back(_confirm);
  cancel_cb = [this] {
    CyberTheme::play_sfx(this, "ui_click");
    cancel();
  };
  // Layout requests from these two widgets tell eventFilter() that a text or button may have
  // changed size.
  _content->installEventFilter(this);
  _row->installEventFilter(this);
}

// Fits the card to the overlay and centres it: width first, then buttons, then height, since the
// wrapped text height depends on the width. _in_rules blocks re-entry, because the size changes
// made here can trigger resize and layout events.
void ConfirmOverlay::apply_size_rules() {
  if (_in_rules || !_card) return;
  _in_rules = true;
  const int ow = width() > 0 ? width() : _window.width();
  const int oh = height() > 0 ? height() : _window.height();
  const int target = std::max(0, std::min(_card_w, ow - 24));
  _card->setFixedWidth(target);
  // Buttons: back to their base width on one line; shrink and wrap when they do not fit.
  const int n = static_cast<int>(_row_buttons.size());
  if (n > 0) {
    // Room for buttons inside the side margins and the gaps of 10. A 364 px card with three
    // buttons has 364 - 40 - 20 = 304; desktop base widths 104 + 112 + 132 = 348 do not fit, so
    // each gets 304 / 3 = 101.
    const int budget = target - 40 - 10 * (n - 1);
    int sum = 0;
    std::vector<int> natural;
    for (auto& [b, base] : _row_buttons) {
      // Undoes an earlier squeeze before measuring; otherwise the buttons would stay wrapped and
      // narrow after the window has grown again.
      if (const ButtonSkin* s = CyberTheme::button_skin(b); s && s->wrap) {
        ButtonSkin c = *s;
        c.wrap = false;
        CyberTheme::set_button_skin(b, std::move(c));
      }
      b->setMinimumWidth(0);
      b->setMaximumWidth(QWIDGETSIZE_MAX);
      const int w = std::max(base, b->sizeHint().width());
      natural.push_back(w);
      sum += w;
    }
    const bool squeeze = sum > budget;
    for (int i = 0; i < n; ++i) {
      QPushButton* b = _row_buttons[static_cast<size_t>(i)].first;
      if (squeeze) {
        b->setFixedWidth(std::max(0, budget / n));
        // The skin is read without a null test, so a button put in _row_buttons must have been
        // styled before this runs.
        ButtonSkin c = *CyberTheme::button_skin(b);
        c.wrap = true;
        CyberTheme::set_button_skin(b, std::move(c));
      } else {
        b->setFixedWidth(natural[static_cast<size_t>(i)]);
      }
    }
  }
  // Height: the details area shows its content up to what the window leaves.
  const int row_h = _row->isVisible() ? _btn_h : 0;
  // What remains after the card margins, the gap above the row, the row and 24 px of free space. A
  // 720 px high window with a 38 px row leaves 720 - 36 - 12 - 38 - 24 = 610.
  const int available = oh - 36 - 12 - row_h - 24;
  const int inner_w = std::max(1, target - 40);
  _content->setFixedWidth(inner_w);
  int natural_h = _content->layout()->hasHeightForWidth() ? _content->layout()->heightForWidth(inner_w)
                                                           : _content->sizeHint().height();
  natural_h = std::max(natural_h, _content->minimumSizeHint().height());
  _last_natural = natural_h;
  // Short content gets exactly its height; longer content is cut to the free space and scrolls.
  // The floor of 48 keeps some text readable in a very low window, even if the card then exceeds
  // the free space.
  const int h = std::min(natural_h, std::max(48, available));
  _details->setFixedHeight(h);
  if (natural_h > h) {
    // The vertical bar takes its width from the viewport. As horizontal scrolling is off, content
    // at full width would lose its right edge.
    _content->setFixedWidth(std::max(1, inner_w - _details->verticalScrollBar()->sizeHint().width()));
  }
  // Makes the layout take in the new fixed sizes before its size hint is read for the card height.
  _card->layout()->activate();
  const QSize cs(target, _card->layout()->sizeHint().height());
  _card->setFixedHeight(cs.height());
  _card->move((ow - cs.width()) / 2, (oh - cs.height()) / 2);
  _in_rules = false;
  // The overlay itself paints the card's box, so it has to repaint whenever the card moves or
  // changes size.
  update();
}

// Picks the button that Enter or Space should reach first. Cancel is preferred when it is shown
// and the action is dangerous, or confirm is disabled or hidden. Mobile gets no initial focus.
void ConfirmOverlay::_focus_default() {
  if (_mobile) return;
  const bool cancel_first = _o.show_cancel && (_o.danger || _o.confirm_disabled || !_o.show_confirm);
  QPointer<QPushButton> target = cancel_first ? _cancel : _confirm;
  FrameDriver::defer(this, [this, target] {
    // The state is tested again because the dialog may have closed, or the button been hidden or
    // disabled, before the deferred call runs.
    if (_closed || !target || !target->isVisible() || !target->isEnabled()) return;
    target->setFocus(Qt::OtherFocusReason);
  });
}

// The common exit. _closed is set first, so a second click or a cancel during closing runs no
// further callback. The callback comes last, when the dialog is hidden and on_exit() is done, so
// it can open another dialog. An empty callback just closes.
void ConfirmOverlay::_close_then(const std::function<void()>& cb) {
  if (_closed) return;
  _closed = true;
  auto keep = cb;  // this dialog may be replaced by what the callback opens
  hide();
  on_exit();
  QPointer<ConfirmOverlay> self(this);
  // Deletion waits because this usually runs inside a click handler of one of the dialog's own
  // buttons, which must outlive its signal.
  FrameDriver::defer(nullptr, [self] { delete self.data(); });
  if (keep) keep();
}

void ConfirmOverlay::cancel() { _close_then(_o.on_cancel); }

void ConfirmOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The dim as a plain blit: a translucent fill of the whole window goes through Qt's threaded
  // span path, which stalls the frame on a busy machine.
  if (_dim.size() != size()) {
    _dim = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    _dim.fill(CyberTheme::rgba(0.015, 0.03, 0.07, 0.74));
  }
  p.drawImage(QPoint(0, 0), _dim);
  if (_card) {
    // Uses the same values as the card's own box in _build(), where painting is switched off; this
    // is the one that appears on screen.
    const StyleBox box =
        CyberTheme::glass_box(QColor("#0b1626"), CyberTheme::with_alpha(_accent, 0.64), 14, 1, 20, 18, 18);
    box.paint(p, _card->geometry());
  }
}

void ConfirmOverlay::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  apply_size_rules();
}

// Accepts each press, so nothing behind the dialog reacts. Only a left press outside the card
// cancels, and it does so even when the cancel button is hidden.
void ConfirmOverlay::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() != Qt::LeftButton || _closed) return;
  if (_card && _card->geometry().contains(e->position().toPoint())) return;
  CyberTheme::play_sfx(this, "ui_click");
  cancel();
}

bool ConfirmOverlay::eventFilter(QObject* watched, QEvent* e) {
  // Several layout requests may arrive before the deferred check runs; _rules_queued folds them
  // into one. Requests sent while apply_size_rules() is at work are ignored, as they come from its
  // own changes.
  if ((watched == _content || watched == _row) && e->type() == QEvent::LayoutRequest && !_in_rules && !_rules_queued) {
    // Re-run only when the content's natural height really changed.
    _rules_queued = true;
    QPointer<ConfirmOverlay> self(this);
    FrameDriver::defer(this, [self] {
      // The overlay can be deleted between queuing and running, so the pointer is tested before
      // any member is touched.
      if (!self) return;
      self->_rules_queued = false;
      const int w = self->_content->width();
      QLayout* l = self->_content->layout();
      const int h = l->hasHeightForWidth() ? l->heightForWidth(w) : self->_content->sizeHint().height();
      if (h != self->_last_natural) self->apply_size_rules();
    });
  }
  return ConfirmOverlayEsc::eventFilter(watched, e);
}

}  // namespace qdr
