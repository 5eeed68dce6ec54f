/*
 * Builds the shared modal in one pass: one stylesheet on the modal dims it, frames the card and
 * colours the text, and nested layouts centre the card. The caller appends its own content to the
 * returned column, below the title.
 */
#include "ui/menus/modal_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace qdr {

QVBoxLayout* build_modal_card(QWidget* modal, const QString& card_name, int min_width, const QString& title,
                              int title_px, const QString& text_selectors) {
  // A QWidget subclass leaves a stylesheet background unpainted without this attribute.
  modal->setAttribute(Qt::WA_StyledBackground, true);
  // The selectors use the object names as they are now, so a later rename loses the styling.
  modal->setStyleSheet(QString("#%1 { background: rgba(3, 6, 15, 210); }"
                               "#%2 { background: #0E1A2E; border: 1px solid #38BDF8; border-radius: 10px; }"
                               "%3 { color: #E2E8F0; }")
                           .arg(modal->objectName(), card_name, text_selectors));
  auto* outer = new QVBoxLayout(modal);
  auto* card = new QWidget(modal);
  card->setObjectName(card_name);
  card->setAttribute(Qt::WA_StyledBackground, true);
  card->setMinimumWidth(min_width);
  // Equal stretches on all four sides keep the card centred at any window size.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(card);
  row->addStretch(1);
  outer->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  auto* col = new QVBoxLayout(card);
  auto* label = new QLabel(title, card);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QString("font-size: %1px; font-weight: 600;").arg(title_px));
  col->addWidget(label);
  return col;
}

}  // namespace qdr
