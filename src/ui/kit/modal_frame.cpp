/*
 * Builds a dimmed layer with a centred card and keeps it the size of its parent. The full
 * constructor puts a rows layout between the title and the close button; a dialog fills it with
 * clear_rows() and add_row(), then calls open_card(), which collects the buttons for keyboard
 * focus and shows the layer. Closing only hides the frame, so it can be opened again.
 */
#include "ui/kit/modal_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/ui_text.h"

namespace qdr {

ModalFrame::Card ModalFrame::build_card(QWidget* modal, const QString& card_name, int min_width, const QString& title,
                                        int title_px, const QString& text_selectors, int dim_alpha) {
  modal->setAttribute(Qt::WA_StyledBackground, true);
  // The backdrop rule selects by object name, so the modal's name must be set before this call; a
  // later rename would lose the background.
  modal->setStyleSheet(QString("#%1 { background: rgba(3, 6, 15, %4); }"
                               "#%2 { background: #0E1A2E; border: 1px solid #38BDF8; border-radius: 10px; }"
                               "%3 { color: #E2E8F0; }")
                           .arg(modal->objectName(), card_name, text_selectors)
                           .arg(dim_alpha));
  auto* outer = new QVBoxLayout(modal);
  Card out;
  out.card = new QWidget(modal);
  out.card->setObjectName(card_name);
  out.card->setAttribute(Qt::WA_StyledBackground, true);
  out.card->setMinimumWidth(min_width);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(out.card);
  row->addStretch(1);
  outer->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  out.column = new QVBoxLayout(out.card);
  out.title = new QLabel(title, out.card);
  out.title->setTextFormat(Qt::PlainText);
  out.title->setStyleSheet(QString("font-size: %1px; font-weight: 600;").arg(title_px));
  out.column->addWidget(out.title);
  return out;
}

ModalFrame::ModalFrame(const QString& node_name, const QString& card_name, const QString& close_name, QWidget* parent)
    : ConfirmOverlayEsc(parent) {
  setObjectName(node_name);
  const Card c = build_card(this, card_name, 460, QString(), 20, "QLabel", 200);
  _card = c.card;
  _title = c.title;
  // Rows have a layout of their own, so clearing them cannot touch the title or the close button.
  _rows = new QVBoxLayout;
  c.column->addLayout(_rows);
  _close = new QPushButton(_card);
  _close->setObjectName(close_name);
  connect(_close, &QPushButton::clicked, this, &ModalFrame::close_modal);
  c.column->addWidget(_close, 0, Qt::AlignRight);
  cancel_cb = [this] { close_modal(); };
  focus_buttons = {_close};
  // The filter on the parent is what lets the layer follow its resizes.
  if (parent) parent->installEventFilter(this);
  hide();
}

// _card, _rows, _title and _close stay null here, so open_card(), clear_rows() and add_row() do
// nothing on such a frame, and it has to be shown directly.
ModalFrame::ModalFrame(const QString& node_name, Bare, QWidget* parent) : ConfirmOverlayEsc(parent) {
  setObjectName(node_name);
  cancel_cb = [this] { close_modal(); };
  if (parent) parent->installEventFilter(this);
  hide();
}

void ModalFrame::close_modal() { hide(); }

void ModalFrame::open_card(const QString& title) {
  if (!_card) return;
  _title->setText(title);
  _close->setText(ui::tr_key("UI_CLOSE"));
  // The rows' buttons first, the close button last.
  focus_buttons.clear();
  // The list is rebuilt at each opening, so rows must be added before open_card(): a button added
  // later is not in it.
  for (QAbstractButton* b : _card->findChildren<QAbstractButton*>())
    if (b != _close) focus_buttons.emplace_back(b);
  focus_buttons.emplace_back(_close);
  if (parentWidget()) setGeometry(parentWidget()->rect());
  show();
  raise();
}

void ModalFrame::clear_rows() {
  if (!_rows) return;
  while (QLayoutItem* item = _rows->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();  // out of the focus ring until it goes
      // Deferred deletion lets a row's own button clear the rows from its click handler without
      // being destroyed in the middle of its signal.
      w->deleteLater();
    }
    // takeAt() hands over the item, and deleting it does not delete its widget, hence the separate
    // step above.
    delete item;
  }
}

void ModalFrame::add_row(QWidget* w) {
  if (_rows) _rows->addWidget(w);
}

bool ModalFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return ConfirmOverlayEsc::eventFilter(watched, event);
}

// Covers a frame shown with show() rather than open_card().
void ModalFrame::showEvent(QShowEvent* event) {
  if (parentWidget()) setGeometry(parentWidget()->rect());
  ConfirmOverlayEsc::showEvent(event);
}

}  // namespace qdr
