/*
 * Builds a dimmed overlay that covers its parent and centres a card holding a title, a column of
 * rows and a close button. The widget starts hidden; _open_card sets the texts and shows it, and
 * closing only hides it, so one instance can be reopened. Rows persist between openings until
 * _clear_rows runs.
 */
#include "ui/hero/hero_modal_base.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/ui_text.h"

namespace qdr {

HeroModalBase::HeroModalBase(const QString& node_name, QWidget* parent) : QWidget(parent) {
  setObjectName(node_name);
  setAttribute(Qt::WA_StyledBackground, true);
  // The object name becomes an id selector, which keeps the dim background off child widgets.
  setStyleSheet(QString("#%1 { background: rgba(3, 6, 15, 200); }"
                        "#HeroCard { background: #0E1A2E; border: 1px solid #38BDF8; border-radius: 10px; }"
                        "QLabel { color: #E2E8F0; }")
                    .arg(node_name));
  auto* outer = new QVBoxLayout(this);
  _card = new QWidget(this);
  _card->setObjectName("HeroCard");
  _card->setAttribute(Qt::WA_StyledBackground, true);
  _card->setMinimumWidth(460);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(_card);
  row->addStretch(1);
  outer->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  auto* col = new QVBoxLayout(_card);
  _title = new QLabel(_card);
  _title->setTextFormat(Qt::PlainText);
  _title->setStyleSheet("font-size: 20px; font-weight: 600;");
  col->addWidget(_title);
  _rows = new QVBoxLayout;
  col->addLayout(_rows);
  _close = new QPushButton(_card);
  _close->setObjectName("BtnHeroModalClose");
  connect(_close, &QPushButton::clicked, this, &HeroModalBase::close_modal);
  col->addWidget(_close, 0, Qt::AlignRight);
  // The overlay is in no parent layout, so it must watch the parent's resizes itself.
  if (parent) parent->installEventFilter(this);
  hide();
}

void HeroModalBase::close_modal() { hide(); }

void HeroModalBase::_open_card(const QString& title) {
  _title->setText(title);
  _close->setText(ui::tr_key("UI_CLOSE"));
  if (parentWidget()) setGeometry(parentWidget()->rect());
  show();
  raise();
}

void HeroModalBase::_clear_rows() {
  // takeAt hands over the item but not its widget, so both need deleting; deleteLater postpones
  // the widget's end to the event loop.
  while (QLayoutItem* item = _rows->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

void HeroModalBase::_add_row(QWidget* w) { _rows->addWidget(w); }

bool HeroModalBase::eventFilter(QObject* watched, QEvent* event) {
  // Uses rect() because child coordinates start at the parent's corner: an 800x600 parent at (50,
  // 20) gives (0, 0, 800, 600).
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void HeroModalBase::showEvent(QShowEvent* event) {
  if (parentWidget()) setGeometry(parentWidget()->rect());
  QWidget::showEvent(event);
}

}  // namespace qdr
