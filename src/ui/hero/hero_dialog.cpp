/*
 * Builds a dialog out of a painted veil, a centred card and a column that derived dialogs fill.
 * Esc and presses on the veil both end in the virtual dismiss() after asking blocked(), so a
 * derived dialog can change either in one place. The helpers create buttons and scroll areas
 * inside the card, and clear_layout() with relayout() supports rebuilding its content while the
 * dialog is open.
 */
#include "ui/hero/hero_dialog.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "platform/platform_info.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/sprite_cache.h"

namespace qdr {

HeroDialog::HeroDialog(const QString& node_name, const QColor& veil, QWidget* parent)
    : ModalFrame(node_name, Bare{}, parent), _veil(veil) {
  // The veil is translucent, so Qt must not fill the background before paintEvent() runs.
  setAttribute(Qt::WA_NoSystemBackground, true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _panel = new BoxPanel(this);
  _panel->setObjectName("HeroCard");
  _panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);  // never taller than its content
  auto* card_col = new QVBoxLayout(_panel);
  card_col->setContentsMargins(0, 0, 0, 0);
  card_col->setSpacing(0);
  _stripe = new BoxPanel(_panel);
  _stripe->setFixedHeight(3);
  _stripe->hide();
  card_col->addWidget(_stripe);
  _column = new QVBoxLayout;
  _column->setContentsMargins(16, 12, 16, 14);
  _column->setSpacing(10);
  card_col->addLayout(_column);
  outer->addStretch(1);
  outer->addWidget(_panel, 0, Qt::AlignHCenter);
  outer->addStretch(1);
  set_card_look(QColor("#0E1A2E"), QColor("#38BDF8"));
  // Runs later, on Esc, so the virtual calls reach the derived dialog's versions even though the
  // callback is set in this constructor.
  cancel_cb = [this] {
    if (!isVisible() || blocked()) return;
    dismiss();
  };
}

void HeroDialog::set_card_look(const QColor& fill, const QColor& border, int border_w) {
  StyleBox b = CyberTheme::glass_box(fill, border, 12, border_w, 0, 0, 8);
  _panel->set_box(b);
}

void HeroDialog::set_stripe(const QColor& color) {
  StyleBox b;
  b.bg = color;
  b.radius_tl = b.radius_tr = 10;
  _stripe->set_box(b);
  _stripe->setVisible(color.isValid());
}

QSize HeroDialog::screen_size() const { return parentWidget() ? parentWidget()->size() : size(); }

bool HeroDialog::mobile() { return PlatformInfo::current().is_mobile(); }

void HeroDialog::present() {
  // Taken anew on each showing, since the parent may have been resized in the meantime.
  if (parentWidget()) setGeometry(parentWidget()->rect());
  show();
  raise();
}

QPushButton* HeroDialog::make_close_button(const QString& name, QSize desktop, QSize phone) {
  auto* b = new QPushButton(_panel);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  // An invalid desktop size leaves the button free to size itself, on phones too.
  if (desktop.isValid()) b->setFixedSize(mobile() ? phone : desktop);
  CyberTheme::style_button(b);
  connect(b, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    // Hides directly, so neither blocked() nor an overridden dismiss() has a say here.
    hide();
  });
  return b;
}

QScrollArea* HeroDialog::make_scroll(QWidget* content, int deadzone) {
  auto* s = new QScrollArea(_panel);
  s->setWidgetResizable(true);
  s->setFrameShape(QFrame::NoFrame);
  s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  s->viewport()->setAutoFillBackground(false);
  s->setWidget(content);
  CyberTheme::enable_touch_scroll(s, deadzone);
  return s;
}

void HeroDialog::clear_layout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater() waits for the event loop, so the old widget is hidden now to keep it from
      // showing among the new ones.
      w->hide();
      w->deleteLater();
    }
    // Deleting an item that is itself a layout does not delete the widgets inside it, so callers
    // should put widgets directly into layouts they clear this way.
    delete item;
  }
}

void HeroDialog::relayout() {
  std::function<void(QLayout*)> walk = [&walk](QLayout* l) {
    if (!l) return;
    // Goes down through nested layouts before invalidating the outer one. Items that hold widgets
    // report no layout, so the layouts inside child widgets are not visited.
    for (int i = 0; i < l->count(); ++i)
      if (QLayoutItem* it = l->itemAt(i); it && it->layout()) walk(it->layout());
    l->invalidate();
  };
  walk(_panel->layout());
  if (layout()) layout()->invalidate();
}

void HeroDialog::dismiss() {
  CyberTheme::play_sfx(this, "ui_click");
  hide();
}

void HeroDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), _veil);
}

void HeroDialog::mousePressEvent(QMouseEvent* e) {
  e->accept();  // the veil takes every press
  if (e->button() != Qt::LeftButton || blocked()) return;
  // Presses on bare parts of the card can bubble up to here, so the position decides whether the
  // press was really outside.
  if (!_panel->geometry().contains(e->position().toPoint())) dismiss();
}

namespace hero_ui {

QLabel* label(QWidget* parent, const QString& text, int px, const QColor& color, bool bold, bool wrap) {
  QLabel* l = CyberTheme::plain_label(parent, text, px, color, bold);
  l->setWordWrap(wrap);
  return l;
}

QString asset_path(const char* folder, const QString& id) {
  static const QRegularExpression re("^[A-Z0-9_]+$");
  if (!re.match(id).hasMatch()) return QString();
  return QString("assets/%1/%2.png").arg(QString::fromLatin1(folder), id);
}

PictureBox* icon(QWidget* parent, int side, const QImage& img, double opacity) {
  auto* p = new PictureBox(parent);
  p->setFixedSize(side, side);
  p->set_opacity(opacity);
  p->set_image(img);
  return p;
}

// A null image is returned as it is, without asking the sprite cache.
QImage tinted(const QImage& img, const QColor& color) { return img.isNull() ? img : SpriteCache::tint(img, color); }

}  // namespace hero_ui

}  // namespace qdr
