/*
 * Shows a card over the whole window, with a unit's picture, statistics, price and abilities, or
 * one portrait at full size. Both entry points go through _create, which allows one card per
 * window and connects it to the overlay stack and the input router. For units, _build makes the
 * widgets once and _refresh fills them again after each page or comparison change, from _ids,
 * _index and _comparing. _input sees presses before the card acts on them and leaves the press
 * point and swipe flag for the button callbacks. _back closes the full view first, then the card.
 */
#include "ui/cards/unit_details.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "data/data_loader.h"
#include "data/error_log.h"
#include "platform/locale_mgr.h"
#include "platform/text_format.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/cards/hero_portrait.h"
#include "ui/cards/unit_stage.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/canvas.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/input_router.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/style_box.h"
#include "ui/kit/touch_scroll_helper.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

using ui::tr_key;

QString entity_name(const std::string& id, const std::string& fallback) {
  const LocaleMgr* l = LocaleMgr::instance();
  // Without a locale manager the fallback name is shown as it is.
  return l ? l->t_entity(QString::fromStdString(id), QString::fromStdString(fallback)) : QString::fromStdString(fallback);
}

QColor colour(const char* hex, double alpha = 1.0) {
  QColor c(hex);
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "A_UPG" gives "A_BASE"; an id without that ending is returned unchanged.
std::string base_of(const std::string& id) {
  return ends_with(id, "_UPG") ? id.substr(0, id.size() - 4) + "_BASE" : id;
}

// An id without "_BASE" comes back unchanged, so equal input and output mean there is no upgraded
// form to look for.
std::string upgraded_of(const std::string& base) {
  return ends_with(base, "_BASE") ? base.substr(0, base.size() - 5) + "_UPG" : base;
}

bool is_neutral(const ojson& unit) { return read_str(unit, "faction_id") == "NEUTRAL"; }

QImage unit_picture(const std::string& id) {
  const QString path = AssetStore::id_path("assets/units/%1.png", QString::fromStdString(id));
  // An empty path means no picture; callers receive a null image, as for art that fails to load.
  if (path.isEmpty()) return {};
  return AssetStore::instance().image(path).image;
}

// The card's buttons: the kit's look, no keyboard focus, at least 46 x 44.
QPushButton* card_button(const QString& text, QWidget* parent, int font_px) {
  auto* b = new QPushButton(text, parent);
  // Clicking a button must not move the keyboard focus onto the card, which hands focus back to an
  // outside control when it closes.
  b->setFocusPolicy(Qt::NoFocus);
  b->setCursor(Qt::PointingHandCursor);
  QFont f = b->font();
  f.setPixelSize(font_px);
  b->setFont(f);
  b->setMinimumSize(46, 44);
  CyberTheme::style_button(b);
  return b;
}

// A label that cuts its text with an ellipsis when it is too long.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // A plain label would ask for the width of its whole text and push the buttons beside it out;
  // the small minimum lets the layout squeeze it.
  QSize minimumSizeHint() const override { return QSize(40, QLabel::minimumSizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
  }
};

// The framed picture area, its rim coloured by the shown unit.
class PictureFrame : public QWidget {
 public:
  using QWidget::QWidget;
  // _refresh writes this directly and then calls update(), as a change of the field alone does not
  // repaint.
  QColor rim = QColor(UnitDetails::BLUE);

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    StyleBox box = CyberTheme::glass_box(QColor(6, 14, 28, 220), rim, 12, 2, 0, 0, 0);
    box.paint(p, rect());
  }
};

// The "↗" corner badge of a hotspot: gold with a dark outline, letting clicks through.
class Badge : public QWidget {
 public:
  explicit Badge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = font();
    f.setPixelSize(15);
    f.setBold(true);
    setFont(f);
    resize(22, 22);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Canvas::draw_outlined_text_centered(p, QPointF(width() / 2.0, height() / 2.0), QString::fromUtf8("↗"), font(),
                                        QColor(UnitDetails::GOLD), QColor(4, 8, 16), 2);
  }
};

// Keeps a hotspot over its parent (or the parent's left part) as the parent resizes.
class HotspotButton : public QPushButton {
 public:
  // A width of 0 or less covers the whole parent; a positive one covers that much from the left,
  // for parents whose other part keeps its own clicks.
  HotspotButton(QWidget* parent, int width) : QPushButton(parent), _width(width) {
    setObjectName(UnitDetails::HOTSPOT_NAME);
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr_key("UNIT_VIEW"));
    _badge = new Badge(this);
    // The hotspot is in no layout, so it learns of the parent's size through this filter.
    parent->installEventFilter(this);
    _fit();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parentWidget() && e->type() == QEvent::Resize) _fit();
    // The event is only watched; returning true would keep the parent from handling its own
    // resize.
    return false;
  }
  void paintEvent(QPaintEvent*) override {}  // flat and see-through; the badge marks it
  void resizeEvent(QResizeEvent* e) override {
    QPushButton::resizeEvent(e);
    _badge->move(width() - _badge->width() - 2, height() - _badge->height() - 2);
  }

 private:
  void _fit() {
    const QWidget* p = parentWidget();
    // A width of 120 in a parent 80 wide gives 80, so the hotspot does not stick out.
    setGeometry(0, 0, _width > 0 ? std::min(_width, p->width()) : p->width(), p->height());
    // Raised each time, so that siblings added to the parent later do not cover it after a resize.
    raise();
  }
  int _width;
  Badge* _badge;
};

// Long press on a button: opens the card after 0.48 s held, cancelling the button's own press.
class LongPress : public QObject {
 public:
  // The button is the parent, so this object is deleted with it and needs no other owner.
  LongPress(QAbstractButton* button, std::function<void()> fire) : QObject(button), _button(button), _fire(std::move(fire)) {
    connect(button, &QAbstractButton::pressed, this, [this] { _start(); });
    connect(button, &QAbstractButton::released, this, [this] { _stop(); });
  }

 private:
  void _start() {
    _held = 0.0;
    // Dropping an earlier connection first keeps one timer per press; two would count the held
    // time twice.
    _stop();
    if (FrameDriver* fd = FrameDriver::instance()) {
      _conn = connect(fd, &FrameDriver::frame, this, [this](double dt) {
        _held += dt;
        // The tiny allowance makes up for rounding in the summed frame times, which could
        // otherwise end just under the limit.
        if (_held + 1e-9 >= UnitDetails::LONG_PRESS_SEC) _run_out();
      });
    }
  }
  void _stop() { disconnect(_conn); }
  void _run_out() {
    // Stopping before anything else makes the callback run at most once per press.
    _stop();
    // The button may have been hidden, released or deleted while the time ran.
    if (!_button || !_button->isDown() || !_button->isVisible()) return;
    // Disabling while down drops the press, so the button's own action does not fire.
    _button->setEnabled(false);
    _button->setEnabled(true);
    // Comes after the button is enabled again, so the callback finds it in its normal state.
    _fire();
  }
  QPointer<QAbstractButton> _button;
  std::function<void()> _fire;
  QMetaObject::Connection _conn;
  double _held = 0.0;
};

void clear_layout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater leaves the widget alive until the event loop runs, so it is hidden at once and
      // neither shows nor counts in body_lines.
      w->hide();
      w->deleteLater();
    }
    if (QLayout* l = item->layout()) {
      // Widgets in a nested layout are not reached by the loop above, so they are cleared by
      // recursion before the layout itself is deleted as an item.
      clear_layout(l);
    }
    delete item;
  }
}

}  // namespace

// ------------------------------------------------------------------ entry points

UnitDetails* UnitDetails::find_open(const QWidget* any) {
  if (!any) return nullptr;
  const QWidget* root = any->window();
  if (!root) return nullptr;
  // A card is a direct child of its window, so a deeper widget with the same name is not taken for
  // one.
  return root->findChild<UnitDetails*>(NODE_NAME, Qt::FindDirectChildrenOnly);
}

UnitDetails* UnitDetails::_create(QWidget* host) {
  if (!host || !host->window()) return nullptr;
  QWidget* root = host->window();
  // One card per window: a second request gets nullptr and leaves the open card as it is. _back
  // detaches its card at once, so a new one can open before the old is deleted.
  if (root->findChild<QWidget*>(NODE_NAME, Qt::FindDirectChildrenOnly)) return nullptr;
  auto* card = new UnitDetails(root);
  QWidget* focus = QApplication::focusWidget();
  if (!focus) focus = root->focusWidget();  // a window not yet active keeps its focus child
  // Has to be remembered before clearFocus() below, after which the old focus widget could no
  // longer be found.
  card->_focus_before = focus;
  if (focus) focus->clearFocus();
  OverlayStack::of(root)->add(card, NODE_NAME, OverlayStack::Z_UNIT_CARD, true);
  // The card goes with the control it was opened from.
  QPointer<UnitDetails> guard(card);
  // The card is the context object, so this connection ends with the card. If the host goes first,
  // the card gives the focus back, detaches and deletes itself.
  connect(host, &QObject::destroyed, card, [guard] {
    if (!guard) return;
    guard->_restore_focus();
    guard->hide();
    guard->setParent(nullptr);
    guard->deleteLater();
  });
  InputRouter::of(root)->add_handler(card, InputRouter::Layer::UnitCard, [guard](QEvent* e) {
    // A handler left after the card is gone reports the event as not handled.
    return guard ? guard->_input(e) : false;
  });
  return card;
}

UnitDetails* UnitDetails::show_unit(QWidget* host, const DataLoader* loader, const std::string& uid,
                                    const std::vector<std::string>& roster, const ojson& context) {
  // Checked before _create, so an unknown unit leaves no empty overlay behind.
  if (!loader || !loader->units.has(uid)) return nullptr;
  UnitDetails* card = _create(host);
  if (!card) return nullptr;
  card->_data = loader;
  // Unknown and repeated ids are dropped in order. With the known units A, B and C, a roster A, B,
  // A and uid C gives A, B, C and index 2.
  for (const std::string& id : roster) {
    if (loader->units.has(id) && std::find(card->_ids.begin(), card->_ids.end(), id) == card->_ids.end())
      card->_ids.push_back(id);
  }
  auto at = std::find(card->_ids.begin(), card->_ids.end(), uid);
  // The requested unit is shown even when the roster lacks it; it then becomes the last page.
  if (at == card->_ids.end()) {
    card->_ids.push_back(uid);
    at = card->_ids.end() - 1;
  }
  card->_index = static_cast<int>(at - card->_ids.begin());
  // The context counts as a town only when it holds a dwelling level; otherwise the card shows
  // neither pool nor dwelling lines.
  card->_town = (context.is_object() && context.contains("dwelling_lv")) ? context : ojson();
  // _refresh writes into the widgets _build makes, so the two cannot be swapped.
  card->_build();
  card->_refresh();
  card->show();
  card->raise();
  return card;
}

UnitDetails* UnitDetails::show_art(QWidget* host, const Picture& texture) {
  if (texture.isNull()) return nullptr;
  UnitDetails* card = _create(host);
  if (!card) return nullptr;
  // A portrait card has no panel and no unit list. _back therefore closes it in one step, where a
  // unit card would return to its panel.
  card->_build_art(true);
  card->_portrait->set_art(texture);
  card->_art_view->show();
  // Lets a tap anywhere on the picture close the card through _input.
  card->_full_open = true;
  card->show();
  card->raise();
  return card;
}

QPushButton* UnitDetails::hotspot(QWidget* parent, std::function<void()> callback, int width) {
  if (!parent) return nullptr;
  // A parent that lets clicks through (a PictureBox) would blind its hotspot too.
  parent->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* b = new HotspotButton(parent, width);
  connect(b, &QPushButton::clicked, b, [callback = std::move(callback)] {
    // An empty callback is allowed and makes the hotspot do nothing.
    if (callback) callback();
  });
  b->show();
  return b;
}

QPushButton* UnitDetails::bind_icon(QWidget* icon, const DataLoader* loader, const std::string& uid,
                                    const std::vector<std::string>& roster) {
  if (!icon) return nullptr;
  // The control is held weakly, but the loader is kept as a plain pointer and has to outlive the
  // hotspot.
  QPointer<QWidget> host(icon);
  return hotspot(icon, [host, loader, uid, roster] {
    if (host) show_unit(host, loader, uid, roster);
  });
}

QPushButton* UnitDetails::bind_card(QAbstractButton* button, const DataLoader* loader, const std::string& uid,
                                    const std::vector<std::string>& roster, int width, const ojson& context) {
  if (!button) return nullptr;
  QPointer<QAbstractButton> host(button);
  auto open = [host, loader, uid, roster, context] {
    if (host) show_unit(host, loader, uid, roster, context);
  };
  // The long press and the hotspot share one action, so both open the same card with the same
  // roster and context.
  new LongPress(button, open);
  return hotspot(button, open, width);
}

// "unit_id" wins over "id", and the order of first appearance is kept: unit_id A, id B, unit_id A
// gives A, B. Entries that are not objects or have no id are skipped, and input that is not an
// array gives an empty list.
std::vector<std::string> UnitDetails::ids_from(const ojson& stacks) {
  std::vector<std::string> out;
  if (!stacks.is_array()) return out;
  for (const ojson& s : stacks) {
    if (!s.is_object()) continue;
    std::string id = read_str(s, "unit_id");
    if (id.empty()) id = read_str(s, "id");
    if (id.empty() || std::find(out.begin(), out.end(), id) != out.end()) continue;
    out.push_back(id);
  }
  return out;
}

// ------------------------------------------------------------------ the overlay

UnitDetails::UnitDetails(QWidget* root) : QWidget(root) {
  setObjectName(NODE_NAME);
  // Mouse events the card does not accept stop here and do not reach the window below.
  setAttribute(Qt::WA_NoMousePropagation);
  setFocusPolicy(Qt::NoFocus);
  const QSize vp = root->size();
  // Decided once from the window's size when the card opens; a later resize moves the panel but
  // keeps these fonts and margins.
  _small = vp.height() < 500 || vp.width() < 950;
}

UnitDetails::~UnitDetails() {
  // The drag-scroll helper goes before the list it watches, so it never sees a half-destroyed one.
  delete _touch.data();
  // Does nothing when _back or the host's removal has already given the focus back.
  _restore_focus();
}

void UnitDetails::_restore_focus() {
  // Focus goes back to where it was, at the end of the frame, if that control is still shown.
  QPointer<QWidget> before = _focus_before;
  // Cleared before the deferred call, so that a second request, such as the one from the
  // destructor, finds nothing to restore.
  _focus_before = nullptr;
  if (!before) return;
  FrameDriver::defer(before, [before] {
    // Tested again at this point, since the control may have been hidden or deleted in the
    // meantime.
    if (before && before->isVisible()) before->setFocus(Qt::OtherFocusReason);
  });
}

void UnitDetails::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgbF(0.008f, 0.018f, 0.045f, 0.91f));
}

void UnitDetails::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _layout_panel();
}

void UnitDetails::_layout_panel() {
  if (_art_view) _art_view->setGeometry(rect());
  if (_art_close) _art_close->move(width() - 20 - _art_close->width(), 12);
  // Portrait cards stop here. _build also gets here through _build_art, when the panel exists but
  // its contents may still be growing.
  if (!_panel) return;
  // A 1280 x 720 window gives 936 x 566; a 900 x 480 window gives 860 x 456.
  const QSize min(std::min(width() - 40, 936), std::min(height() - 24, 566));
  _panel->setMinimumSize(std::max(0, min.width()), std::max(0, min.height()));
  // The panel grows with its contents but never past the card, and the body scrolls for what does
  // not fit.
  const QSize s = _panel->minimumSize().expandedTo(_panel->sizeHint()).boundedTo(size());
  _panel->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

QLabel* UnitDetails::_label(const QString& text, const QColor& color, bool wrap, int size) {
  auto* l = new QLabel(text);
  // Names and texts come from data, so characters such as angle brackets are shown and not read as
  // markup.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(wrap);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  QFont f = l->font();
  // A size of 0 or less takes the card's usual font size.
  f.setPixelSize(size > 0 ? size : (_small ? 16 : 19));
  l->setFont(f);
  return l;
}

void UnitDetails::_build() {
  const int font_px = _small ? 16 : 19;
  _panel = new QWidget(this);
  _panel->setObjectName("UnitDetailsPanel");
  _panel->setAutoFillBackground(false);
  // The glass box behind the panel's contents.
  class Glass : public QWidget {
   public:
    using QWidget::QWidget;

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      const StyleBox box = CyberTheme::glass_box(QColor(11, 22, 38, 238), QColor(147, 213, 255, 110), 16, 1, 20, 16, 18);
      box.paint(p, rect());
    }
  };
  auto* glass = new Glass(_panel);
  // The glass is in no layout and must stay lowest, or it would paint over the panel's contents.
  glass->lower();
  auto* outer = new QVBoxLayout(_panel);
  outer->setContentsMargins(_small ? 12 : 20, _small ? 10 : 16, _small ? 12 : 20, _small ? 10 : 16);
  outer->setSpacing(_small ? 6 : 10);

  // Top row: heading, comparison toggle, close.
  auto* top = new QHBoxLayout();
  _heading = new ElidedLabel();
  _heading->setTextFormat(Qt::PlainText);
  QFont hf = _heading->font();
  hf.setPixelSize(_small ? 21 : 26);
  hf.setBold(true);
  _heading->setFont(hf);
  QPalette hp = _heading->palette();
  hp.setColor(QPalette::WindowText, QColor(GOLD));
  _heading->setPalette(hp);
  // The stretch gives the heading the spare width, and it shortens its text when the buttons leave
  // too little.
  top->addWidget(_heading, 1);
  auto* cmp = card_button(tr_key("UNIT_COMPARE"), nullptr, font_px);
  _compare = cmp;
  connect(cmp, &QAbstractButton::clicked, this, [this] { _toggle_compare(); });
  top->addWidget(cmp);
  auto* close = card_button(QString::fromUtf8("✕"), nullptr, font_px);
  _close = close;
  connect(close, &QAbstractButton::clicked, this, [this] { _back(); });
  top->addWidget(close);
  outer->addLayout(top);

  // Left column: the picture area and the page row; right column: the scrolling body.
  auto* columns = new QHBoxLayout();
  columns->setSpacing(_small ? 10 : 16);
  const int panel_min_w = std::min(width() - 40, 936);
  // 37 percent of the panel's width, at most 330: 936 gives 346 and so 330, while 800 gives 296.
  const int left_w = std::min(static_cast<int>(0.37 * panel_min_w), 330);
  auto* left = new QVBoxLayout();
  auto* frame = new PictureFrame();
  _pic_frame = frame;
  frame->setFixedWidth(left_w);
  frame->setMinimumHeight(_small ? 120 : 200);
  _stage = new UnitStage(frame);
  auto* fl = new QVBoxLayout(frame);
  fl->setContentsMargins(4, 4, 4, 4);
  fl->addWidget(_stage);
  hotspot(frame, [this] {
    if (_preview_ids.empty()) return;
    std::string id = _preview_ids.front();
    if (_preview_ids.size() > 1) {
      // A click carries no position, so the press point stored by _input is used. With two
      // pictures side by side, a press in the right half opens the second.
      const QPoint at = _pic_frame->mapFrom(window(), _start);
      if (at.x() > _pic_frame->width() / 2) id = _preview_ids[1];
    }
    _open_full(id);
  });
  left->addWidget(frame, 1);
  _page_row = new QWidget();
  auto* pr = new QHBoxLayout(_page_row);
  pr->setContentsMargins(0, 0, 0, 0);
  auto* prev = card_button(QString::fromUtf8("◀"), nullptr, font_px);
  auto* next = card_button(QString::fromUtf8("▶"), nullptr, font_px);
  _prev = prev;
  _next = next;
  connect(prev, &QAbstractButton::clicked, this, [this] { _move(-1); });
  connect(next, &QAbstractButton::clicked, this, [this] { _move(1); });
  _counter = _label(QString(), QColor(BLUE));
  _counter->setAlignment(Qt::AlignCenter);
  pr->addWidget(prev);
  pr->addWidget(_counter, 1);
  pr->addWidget(next);
  left->addWidget(_page_row);
  columns->addLayout(left);

  _scroll = new QScrollArea();
  _scroll->setFrameShape(QFrame::NoFrame);
  // The body takes the width of the view, so wrapped labels break their lines there and no
  // sideways scrolling is needed.
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _scroll->viewport()->setAutoFillBackground(false);
  _body = new QWidget();
  _body->setAutoFillBackground(false);
  _rows = new QVBoxLayout(_body);
  // The right margin keeps the text clear of the scroll bar.
  _rows->setContentsMargins(0, 0, 8, 0);
  _rows->setSpacing(7);
  _scroll->setWidget(_body);
  QPalette sp = _scroll->palette();
  sp.setColor(QPalette::Window, Qt::transparent);
  _scroll->setPalette(sp);
  // A dark, thin bar in the panel's colours rather than the platform's light one.
  QScrollBar* bar = _scroll->verticalScrollBar();
  QPalette bp = bar->palette();
  for (const auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) bp.setColor(role, QColor(9, 18, 32));
  bp.setColor(QPalette::Button, QColor(38, 58, 88));
  bp.setColor(QPalette::Light, QColor(70, 100, 140));
  bp.setColor(QPalette::Midlight, QColor(52, 78, 112));
  bp.setColor(QPalette::Mid, QColor(30, 46, 70));
  bp.setColor(QPalette::Dark, QColor(14, 24, 40));
  bp.setColor(QPalette::Shadow, QColor(4, 8, 16));
  bp.setColor(QPalette::ButtonText, QColor(BLUE));
  bar->setPalette(bp);
  // Kept so that the destructor can delete the helper before the scroll area.
  _touch = CyberTheme::enable_touch_scroll(_scroll);
  columns->addWidget(_scroll, 1);
  outer->addLayout(columns, 1);

  _build_art(false);
  _layout_panel();
  // The filter that follows resizes is installed only below, so the first size has to be set by
  // hand.
  glass->setGeometry(_panel->rect());
  // Keep the glass under the contents as the panel resizes.
  class Follow : public QObject {
   public:
    // Owned by the panel it watches, so the filter goes away with it.
    Follow(QWidget* panel, QWidget* glass) : QObject(panel), _glass(glass) { panel->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Resize) _glass->setGeometry(static_cast<QWidget*>(o)->rect());
      return false;
    }

   private:
    QWidget* _glass;
  };
  new Follow(_panel, glass);
  _panel->show();
}

// Makes either _portrait or _art_stage, never both; _open_full checks for the stage before it
// shows a unit.
void UnitDetails::_build_art(bool portrait) {
  _art_view = new QWidget(this);
  _art_view->setObjectName("UnitDetailsFullView");
  _art_view->hide();
  if (portrait) {
    _portrait = new HeroPortrait(_art_view);
    auto* l = new QVBoxLayout(_art_view);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(_portrait);
  } else {
    _art_stage = new UnitStage(_art_view);
    auto* l = new QVBoxLayout(_art_view);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(_art_stage);
  }
  auto* close = card_button(QString::fromUtf8("✕"), _art_view, _small ? 16 : 19);
  close->setFixedSize(48, 46);
  _art_close = close;
  connect(close, &QAbstractButton::clicked, this, [this] { _back(); });
  _layout_panel();
  // The button belongs to no layout: _layout_panel places it at the top right, and raising it
  // keeps it clickable above the picture.
  close->raise();
}

// ------------------------------------------------------------------ refresh

bool UnitDetails::_offered(std::string* base_id, std::string* upg_id) const {
  if (!_data || _ids.empty()) return false;
  // Starts from the base id, so the comparison is offered from either version: A_BASE and A_UPG
  // both lead to the same pair.
  const std::string base = base_of(_ids[static_cast<size_t>(_index)]);
  const std::string upg = upgraded_of(base);
  // The ids are written even when the answer is false, and either pointer may be null.
  if (base_id) *base_id = base;
  if (upg_id) *upg_id = upg;
  // The ending is tested too, because an id without it gives the same name for both versions and
  // would be compared with itself.
  return ends_with(base, "_BASE") && _data->units.has(base) && _data->units.has(upg);
}

int64_t UnitDetails::_stat(const ojson& unit, const char* key) const {
  const auto it = unit.find(key);
  if (it == unit.end() || !it->is_number()) {
    // A missing number is logged and shown as 0, so one faulty entry does not stop the rest of the
    // card from being filled.
    log_error("unit card: unit '" + read_str(unit, "id") + "' has no number '" + key + "'");
    return 0;
  }
  return read_int(unit, key, 0);
}

QString UnitDetails::_price(const ojson& unit) const {
  const ojson& ctx = _town.is_object() ? _town : ojson::object();
  QStringList parts;
  // The amount comes from the simulation, with the town's context when there is one, so the card
  // does not repeat the price rule.
  parts << format_text("%d %s", {WorldTurnSim::recruit_cap_per_unit(ctx.is_object() ? ctx : ojson::object(), unit),
                                 tr_key("RES_CAP")});
  if (const ojson* rare = read_obj(unit, "rare_cost")) {
    // One part for each rare resource: an amount of 300 with a rare cost of 2 X reads as 300, its
    // unit, a plus sign, then 2 and the name of X.
    for (const auto& [code, v] : rare->items()) {
      parts << format_text("%d %s", {to_int64(v, 0), tr_key(QString::fromStdString("RES_" + code))});
    }
  }
  return parts.join(" + ");
}

void UnitDetails::_abilities(QVBoxLayout* rows, const ojson& unit) {
  QStringList traits;
  std::vector<std::string> tags;
  if (const ojson* t = read_arr(unit, "tags")) {
    for (const ojson& v : *t)
      if (v.is_string()) tags.push_back(v.get<std::string>());
  }
  // Flight may be given by the flag or by a tag. The loop below skips that tag, so the trait is
  // listed once.
  const bool flying_tag = std::find(tags.begin(), tags.end(), "FLYING") != tags.end();
  if (read_bool(unit, "ranged", false)) traits << tr_key("UI_UNIT_TAG_RANGED");
  if (read_bool(unit, "flying", false) || flying_tag) traits << tr_key("UI_UNIT_TAG_FLYING");
  if (read_bool(unit, "mechanical", false)) traits << tr_key("UI_UNIT_TAG_MECHANICAL");
  for (const std::string& tag : tags) {
    if (tag != "FLYING") traits << tr_key(QString::fromStdString("TRAIT_" + tag));
  }
  if (!traits.isEmpty()) rows->addWidget(_label(traits.join(QString::fromUtf8("  ·  ")), QColor(BLUE), true));
  if (const ojson* skill = read_obj(unit, "concentration_skill")) {
    // Limited to 0 to 12, so a wild value cannot produce an endless row of diamonds; 3 gives three
    // of them.
    const int64_t bars = std::clamp<int64_t>(read_int(*skill, "bars", 1), 0, 12);
    QString diamonds;
    for (int64_t i = 0; i < bars; ++i) diamonds += QString::fromUtf8("◆");
    const QString uses = format_text(tr_key("UNIT_USES"), {read_int(*skill, "uses_per_battle", 1)});
    rows->addWidget(_label(format_text(QString::fromUtf8("%s   %s   ·   %s"), {tr_key("UI_ULT"), diamonds, uses}),
                           QColor(GOLD), true));
    rows->addWidget(_label(tr_key(QString::fromStdString("ULT_" + read_str(*skill, "id"))), QColor(Qt::white), true));
  }
}

void UnitDetails::_grid(QVBoxLayout* rows, const std::vector<const ojson*>& versions, bool with_week) {
  auto* holder = new QWidget();
  auto* g = new QGridLayout(holder);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(10);
  g->setVerticalSpacing(_small ? 2 : 5);
  // With two versions the first column is the base, in a muted colour, and the second shows how it
  // differs.
  const bool two = versions.size() > 1;
  int r = 0;
  if (two) {
    g->addWidget(_label(tr_key("UNIT_BASE"), QColor(MUTED)), r, 1);
    g->addWidget(_label(tr_key("UNIT_UPG"), QColor(GOLD)), r, 2);
    ++r;
  }
  struct Row {
    const char* label;
    const char* key;
  };
  // The empty key marks the damage row, which reads two fields and shows a range; the other rows
  // read the field named here.
  std::vector<Row> stat_rows = {{"UNIT_HP", "hp"},     {"UI_STAT_ATK", "atk"},   {"UI_STAT_DEF", "def"},
                                {"UNIT_DAMAGE", ""},   {"UNIT_SPEED", "speed"},  {"UNIT_INIT", "initiative"}};
  if (with_week) stat_rows.push_back({"UNIT_WEEK", "growth"});
  for (const Row& row : stat_rows) {
    g->addWidget(_label(tr_key(row.label), QColor(MUTED)), r, 0);
    const bool damage = row.key[0] == '\0';
    int64_t base_v = 0, base_lo = 0, base_hi = 0;
    for (size_t i = 0; i < versions.size() && i < 2; ++i) {
      const ojson& u = *versions[i];
      QString text;
      QColor c = two && i == 0 ? QColor(MUTED) : QColor(Qt::white);
      if (damage) {
        const int64_t lo = _stat(u, "dmg_min"), hi = _stat(u, "dmg_max");
        text = format_text(QString::fromUtf8("%d–%d"), {lo, hi});
        // The first version sets the values that the second is measured against, so the base has
        // to come first in the list.
        if (i == 0) base_lo = lo, base_hi = hi;
        else if (lo != base_lo || hi != base_hi) c = QColor(GOLD);
      } else {
        const int64_t v = _stat(u, row.key);
        text = format_text("%d", {v});
        if (i == 0) {
          base_v = v;
        } else if (v != base_v) {
          // A base of 10 against 12 shows 12 (+2) in the rising colour; against 9 it shows 9 (-1)
          // in the falling one. Equal values get no note.
          text += format_text("  (%+d)", {v - base_v});
          c = QColor(v > base_v ? RISE : FALL);
        }
      }
      g->addWidget(_label(text, c), r, static_cast<int>(i) + 1);
    }
    ++r;
  }
  // An empty fourth column takes up the spare width, which keeps the values close to their labels.
  g->setColumnStretch(3, 1);
  rows->addWidget(holder);
}

void UnitDetails::_refresh() {
  if (!_data || _ids.empty()) return;
  // The body is rebuilt from nothing each time, so no row has to be kept in step with an earlier
  // unit.
  clear_layout(_rows);
  _scroll->verticalScrollBar()->setValue(0);
  const std::string id = _ids[static_cast<size_t>(_index)];
  const ojson* unit = _data->units.find(id);
  if (!unit) return;
  std::string base_id, upg_id;
  const bool offered = _offered(&base_id, &upg_id);
  QAbstractButton* cmp = _compare;
  // The button is hidden for a unit without a pair, but _comparing stays as it was, so paging on
  // to a unit with a pair shows the comparison again.
  cmp->setVisible(offered);
  cmp->setText(tr_key(_comparing ? "UNIT_DETAIL" : "UNIT_COMPARE"));
  if (_comparing) {
    CyberTheme::style_selection(cmp);
  } else {
    CyberTheme::style_button(cmp);
  }
  cmp->updateGeometry();
  const int64_t tier = read_int(*unit, "tier", 0);
  _heading->setText(format_text(QString::fromUtf8("T%d  ·  %s"),
                                {tier, entity_name(id, read_str(*unit, "name_zh"))}));
  _counter->setText(format_text("%d  /  %d", {_index + 1, static_cast<int64_t>(_ids.size())}));
  _page_row->setVisible(_ids.size() > 1);

  std::vector<const ojson*> versions;
  // Both conditions are needed: _offered has checked that the two ids exist, so neither find can
  // come back empty here.
  if (_comparing && offered) {
    versions = {_data->units.find(base_id), _data->units.find(upg_id)};
  } else {
    versions = {unit};
  }
  _preview_ids.clear();
  std::vector<ojson> shown;
  std::vector<QImage> pictures;
  for (const ojson* v : versions) {
    // Same order as the pictures on the stage; the hotspot callback picks the left or right id by
    // it.
    _preview_ids.push_back(read_str(*v, "id"));
    shown.push_back(*v);
    pictures.push_back(unit_picture(_preview_ids.back()));
  }
  _stage->present(shown, pictures);
  // Paging also works while the full view is open, so its picture has to follow.
  if (_full_open && _art_stage) _art_stage->present({*unit}, {unit_picture(id)}, true);

  const bool upgraded = read_bool(*unit, "upgraded", false);
  // Upgraded comes before tier: an upgraded tier 7 unit gets the gold rim, a plain one the
  // high-tier rim, and a plain tier 5 one the blue.
  _rim = colour(upgraded ? GOLD : (tier >= 6 ? RIM_HIGH_TIER : BLUE), 0.74);
  static_cast<PictureFrame*>(_pic_frame)->rim = _rim;
  _pic_frame->update();

  // a. faction line
  const bool neutral = is_neutral(*unit);
  const QString faction =
      neutral ? tr_key("UI_NEUTRAL_GUARD") : tr_key(QString::fromStdString("FAC_" + read_str(*unit, "faction_id")));
  _rows->addWidget(_label(faction + QString::fromUtf8("   ·   ") + tr_key("UNIT_BASE_STATS"), QColor(MUTED), true));
  // b. the town's dwelling and pool
  const bool in_town = _town.is_object() && _town.contains("dwelling_lv");
  if (in_town) {
    const int64_t dwelling = read_int(_town, "dwelling_lv", 0);
    // The dwelling level must reach the unit's tier. Tier 4 with level 2 shows the requirement;
    // with level 4 the pool is shown, or 0 when the unit has no entry.
    if (tier > dwelling) {
      _rows->addWidget(_label(format_text(tr_key("UI_TOWN_DWELLING_REQ_FMT"), {tr_key("BLD_DWELLING"), tier, dwelling}),
                              QColor(GOLD), true));
    } else {
      int64_t pool = 0;
      if (const ojson* p = read_obj(_town, "recruit_pool")) pool = read_int(*p, id, 0);
      _rows->addWidget(_label(format_text("%s  %d", {tr_key("UI_POOL"), pool}), QColor(BLUE)));
    }
  }
  // c. statistics
  _grid(_rows, versions, !(neutral && !in_town));
  // d. each version's price, traits and ultimate
  for (const ojson* v : versions) {
    auto* sep = new QFrame();
    sep->setFrameShape(QFrame::HLine);
    sep->setFixedHeight(1);
    QPalette sp = sep->palette();
    sp.setColor(QPalette::WindowText, QColor(49, 66, 92));
    sep->setPalette(sp);
    _rows->addWidget(sep);
    const std::string vid = read_str(*v, "id");
    if (versions.size() > 1) {
      auto* row = new QWidget();
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 0, 0, 0);
      auto* pic = new QLabel();
      pic->setFixedSize(54, 54);
      const QImage img = unit_picture(vid);
      if (!img.isNull()) pic->setPixmap(QPixmap::fromImage(img.scaled(54, 54, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
      rl->addWidget(pic);
      rl->addWidget(_label(entity_name(vid, read_str(*v, "name_zh")), QColor(GOLD), true), 1);
      // The id is captured by value, as vid ends with this pass of the loop while the hotspot
      // lives on.
      hotspot(pic, [this, vid] { _open_full(vid); });
      _rows->addWidget(row);
    }
    // A neutral unit has a price only when the card was opened from a town; elsewhere the line is
    // left out.
    if (!(is_neutral(*v) && !in_town)) {
      _rows->addWidget(_label(tr_key("UNIT_PRICE") + "  " + _price(*v), QColor(GOLD), true));
    }
    _abilities(_rows, *v);
  }
  // Takes up the space left below, so that a short list stays at the top.
  _rows->addStretch(1);
  // The contents changed, so the size the panel asks for may have changed too.
  _layout_panel();
}

std::vector<UnitDetails::Line> UnitDetails::body_lines() const {
  std::vector<Line> out;
  if (!_body) return out;
  for (QLabel* l : _body->findChildren<QLabel*>()) {
    // Labels from an earlier _refresh may still await deletion; clear_layout has hidden them or
    // their holder, so this test drops them.
    if (l->text().isEmpty() || !l->isVisibleTo(_body)) continue;
    out.push_back({l->text(), l->palette().color(QPalette::WindowText)});
  }
  return out;
}

// ------------------------------------------------------------------ actions

void UnitDetails::_toggle_compare() {
  // Guards the state itself, since the method could be reached for a unit whose button is hidden.
  if (!_offered(nullptr, nullptr)) return;
  _comparing = !_comparing;
  _refresh();
}

void UnitDetails::_move(int step) {
  if (_ids.size() < 2) return;
  const int n = static_cast<int>(_ids.size());
  // Wraps at both ends. The added n is needed because % keeps the sign: with 3 units, stepping
  // back from 0 gives -1, then 2.
  _index = ((_index + step) % n + n) % n;
  _refresh();
}

void UnitDetails::_open_full(const std::string& id) {
  // A swipe that ends over a hotspot also clicks it; the flag set by _input keeps that click from
  // opening the full view after the page has changed.
  if (_swiped || !_data || !_art_stage) return;
  const ojson* unit = _data->units.find(id);
  if (!unit) return;
  _art_stage->present({*unit}, {unit_picture(id)}, true);
  _full_open = true;
  _art_view->setGeometry(rect());
  _art_view->show();
  _art_view->raise();
  // The panel is hidden, not removed, so _back can show it again with its contents and scroll
  // position.
  if (_panel) _panel->hide();
}

void UnitDetails::_back() {
  // With a panel behind it, closing the full view only returns to that panel, and a second call
  // closes the card.
  if (_full_open && _panel) {
    _full_open = false;
    _art_view->hide();
    _panel->show();
    return;
  }
  _restore_focus();
  hide();
  // Detaching takes the card out of the window's children now, so find_open and _create no longer
  // see it while deletion is pending.
  setParent(nullptr);
  deleteLater();
}

// Accepts touch and mouse events only, since any other type would be cast wrongly; _input has
// sorted those out before it calls. A touch event without points gives the origin.
QPoint UnitDetails::_window_pos(QEvent* e) const {
  if (e->type() == QEvent::TouchBegin || e->type() == QEvent::TouchEnd || e->type() == QEvent::TouchUpdate) {
    const auto* t = static_cast<QTouchEvent*>(e);
    if (!t->points().isEmpty()) return t->points().first().position().toPoint();
    return {};
  }
  return static_cast<QMouseEvent*>(e)->position().toPoint();
}

// Returning true ends the event here; false lets it go on to the widgets. Presses therefore pass
// through, and swipes and taps are judged on release.
bool UnitDetails::_input(QEvent* e) {
  if (!isVisible()) return false;
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      // Repeats of a held key are swallowed without acting, so holding Escape does not close the
      // full view and then the card.
      if (!k->isAutoRepeat()) {
        if (k->key() == Qt::Key_Escape) {
          _back();
        } else if (k->key() == Qt::Key_Left) {
          _move(-1);
        } else if (k->key() == Qt::Key_Right) {
          _move(1);
        }
      }
      // Every key is consumed while the card is visible, including those it has no use for, so
      // nothing behind it reacts.
      return true;
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      // Other buttons, and mouse events made from a touch, are left alone; otherwise one tap would
      // be handled twice.
      if (m->button() != Qt::LeftButton || InputRouter::is_synthesized(m)) return false;
      break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchEnd: {
      // A touch the platform made from a mouse counts once, as the mouse.
      const auto* t = static_cast<QTouchEvent*>(e);
      if (t->device() && t->device()->type() == QInputDevice::DeviceType::Mouse) return false;
      break;
    }
    case QEvent::TouchCancel:
      // A cancelled touch must not count as a swipe or tap when a later release arrives.
      _tracking = false;
      return false;
    default:
      return false;
  }
  const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::TouchBegin;
  const QPoint at = _window_pos(e);
  if (press) {
    _start = at;
    _tracking = true;
    _swiped = false;
    _press_on_close = false;
    if (_art_close && _art_close->isVisible()) {
      const QRect r(_art_close->mapTo(window(), QPoint(0, 0)), _art_close->size());
      // The close button calls _back itself. Without this note, a tap on it would also count as a
      // tap on the picture and go back two levels.
      _press_on_close = r.contains(at);
    }
    return false;
  }
  // A release whose press was not seen is ignored, such as that of the press that opened the card.
  if (!_tracking) return false;
  _tracking = false;
  const QPoint d = at - _start;
  // The movement must be long enough and clearly sideways, so that scrolling the body does not
  // turn pages. Moving left gives the next unit, moving right the previous one.
  if (std::abs(d.x()) > SWIPE_MIN_PX && std::abs(d.x()) > SWIPE_RATIO * std::abs(d.y()) && _ids.size() > 1) {
    // Set before the release goes on to the buttons, since _open_full reads it when a hotspot is
    // clicked.
    _swiped = true;
    _move(d.x() < 0 ? 1 : -1);
    return false;
  }
  // In the full view a short press and release goes back and is consumed, so the widget under the
  // finger does not act on it as well.
  if (_full_open && std::hypot(d.x(), d.y()) < TAP_MAX_PX && !_press_on_close) {
    _back();
    return true;
  }
  return false;
}

}  // namespace qdr
