/*
 * Shows the licence notice on a card over a dimmed layer and asks its owner to close it. The
 * constructor builds the card and sets the notice once, while refresh_texts() fills the translated
 * texts and can run again. Touch goes through event() and the mouse through mousePressEvent();
 * both compare the position with the card's geometry, which _fit() sets on each resize. Nothing
 * here hides or deletes the layer: the owner has to act on close_requested.
 */
#include "ui/menus/open_source_licenses_modal.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTouchEvent>
#include <QVBoxLayout>

#include "ui/kit/cyber_theme.h"
#include "ui/kit/input_router.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/settings_widgets.h"

namespace qdr {

using ui::tr_key;

namespace {

// Starts empty; the constructor or refresh_texts() supplies the text.
QLabel* text_label(QWidget* parent, int px, const QColor& color, bool bold) {
  return CyberTheme::plain_label(parent, QString(), px, color, bold);
}

}  // namespace

OpenSourceLicensesModal::OpenSourceLicensesModal(QWidget* parent, bool mobile, const QString& notice)
    : QWidget(parent), _mobile(mobile) {
  // Without this Qt does not deliver touch events to event().
  setAttribute(Qt::WA_AcceptTouchEvents, true);
  setAttribute(Qt::WA_NoSystemBackground, true);
  const bool m = mobile;
  auto* card = new settings_ui::BoxPanel(
      CyberTheme::glass_box(CyberTheme::rgba(0.035, 0.065, 0.13, 0.98), CyberTheme::rgba(0.22, 0.74, 0.97, 0.55), 14,
                            1, 0, 0, 16),
      this);
  card->setObjectName("LicensesCard");
  _card = card;
  auto* col = new QVBoxLayout(card);
  col->setContentsMargins(18, 14, 12, 14);
  col->setSpacing(10);

  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  _title = text_label(card, m ? 22 : 19, QColor("#FDE047"), true);
  _subtitle = text_label(card, m ? 15 : 13, QColor("#A5B4C7"), false);
  _subtitle->setWordWrap(true);
  titles->addWidget(_title);
  titles->addWidget(_subtitle);
  head->addLayout(titles, 1);
  _close = new QPushButton(card);
  _close->setObjectName("LicensesClose");
  _close->setFixedSize(m ? QSize(108, 42) : QSize(88, 34));
  _close->setFont(CyberTheme::ui_font(m ? 18 : 15));
  // The button and the scroll area refuse focus, so using them leaves keyboard focus where it was.
  _close->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(_close);
  connect(_close, &QPushButton::clicked, this, &OpenSourceLicensesModal::close_requested);
  head->addWidget(_close, 0, Qt::AlignTop);
  col->addLayout(head);

  _scroll = new QScrollArea(card);
  _scroll->setObjectName("LicensesScroll");
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setFocusPolicy(Qt::NoFocus);
  // The body follows the viewport's width, which lets the notice wrap instead of running off the
  // side.
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBar(new settings_ui::ThinScrollBar(_scroll));
  _scroll->viewport()->setAutoFillBackground(false);
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* body_col = new QVBoxLayout(body);
  body_col->setContentsMargins(0, 0, 10, 0);
  _notice = text_label(body, m ? 16 : 13, QColor("#CBD5E1"), false);
  _notice->setObjectName("LicensesNotice");
  _notice->setWordWrap(true);
  _notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  _notice->setText(notice);
  body_col->addWidget(_notice);
  // Takes up the spare height, so a short notice stays at the top.
  body_col->addStretch(1);
  _scroll->setWidget(body);
  col->addWidget(_scroll, 1);
  CyberTheme::enable_touch_scroll(_scroll, m ? 16 : 10);
  refresh_texts();
}

void OpenSourceLicensesModal::refresh_texts() {
  _title->setText(QString::fromUtf8("\xE2\x97\x88 ") + tr_key("UI_OPEN_SOURCE_LICENSES"));
  _subtitle->setText(tr_key("UI_LICENSES_SUB"));
  _close->setText(QString::fromUtf8("\xE2\x9C\x95 ") + tr_key("UI_CLOSE"));
}

// Keeps at least 28 px free on each side up to a maximum size. A 1280x720 desktop layer gives
// 700x540 at (290, 90); an 800x400 mobile one gives 744x344 at (28, 28). The outer max stops a
// tiny layer from yielding a negative size.
void OpenSourceLicensesModal::_fit() {
  const int w = std::max(0, std::min(width() - 56, _mobile ? 820 : 700));
  const int h = std::max(0, std::min(height() - 56, _mobile ? 580 : 540));
  _card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void OpenSourceLicensesModal::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _fit();
}

bool OpenSourceLicensesModal::event(QEvent* e) {
  if (e->type() == QEvent::TouchBegin) {
    // A touch outside the card closes; the layer keeps every touch either way.
    const auto* t = static_cast<QTouchEvent*>(e);
    // An event without points counts as inside, so it closes nothing.
    const bool outside = !t->points().isEmpty() && !_card->geometry().contains(t->points().first().position().toPoint());
    e->accept();
    if (outside) emit close_requested();
    return true;
  }
  if (e->type() == QEvent::TouchUpdate || e->type() == QEvent::TouchEnd || e->type() == QEvent::TouchCancel) {
    e->accept();
    return true;
  }
  return QWidget::event(e);
}

void OpenSourceLicensesModal::mousePressEvent(QMouseEvent* e) {
  // Accepted before the checks, so even an ignored press does not travel on to the parent.
  e->accept();
  // event() has already handled the touch behind a synthesized press; acting on it too could ask
  // to close twice.
  if (InputRouter::is_synthesized(e) || e->button() != Qt::LeftButton) return;
  if (!_card->geometry().contains(e->position().toPoint())) emit close_requested();
}

void OpenSourceLicensesModal::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), CyberTheme::rgba(0.01, 0.02, 0.06, 0.84));
}

}  // namespace qdr
