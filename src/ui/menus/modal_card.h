#pragma once
// The dimmed full-window modal with one centred card that the menu dialogs share.

#include <QString>

class QVBoxLayout;
class QWidget;

namespace qdr {

// Styles `modal` (whose objectName is already set) as a dim backdrop, adds a centred card named
// `card_name` at least `min_width` wide with a title line, and returns the card's column.
QVBoxLayout* build_modal_card(QWidget* modal, const QString& card_name, int min_width, const QString& title,
                              int title_px = 22, const QString& text_selectors = "QLabel");

}  // namespace qdr
