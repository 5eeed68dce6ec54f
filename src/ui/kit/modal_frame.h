#pragma once
// ModalFrame: the dimmed full-window layer with one centred card that the menu and hero dialogs
// share. As a ConfirmOverlayEsc it takes the keyboard while shown (Escape closes it, Tab and the
// arrows walk its buttons); it fills its parent and follows its size.
//
//   class LawTreeModal : public ModalFrame { ... };      // rows below a title, a close button
//   LawTreeModal m(root);  m.clear_rows();  m.add_row(btn);  m.open_card(title);
//
// Dialogs that lay out a card of their own (campaign set-up, save slots, settings) take just the
// look: ModalFrame::build_card(this, ...) styles them and returns the card's column.

#include <QString>

#include "ui/kit/confirm_overlay_esc.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qdr {

class ModalFrame : public ConfirmOverlayEsc {
  Q_OBJECT

 public:
  struct Card {
    QWidget* card = nullptr;
    QLabel* title = nullptr;
    QVBoxLayout* column = nullptr;  // the title first
  };
  // Styles `modal` (its objectName set) as a dim backdrop of `dim_alpha` and adds a centred card
  // named `card_name`, at least `min_width` wide, with a title line of `title_px`.
  static Card build_card(QWidget* modal, const QString& card_name, int min_width, const QString& title,
                         int title_px = 22, const QString& text_selectors = "QLabel", int dim_alpha = 210);

  // A hidden frame named `node_name` over `parent`, with a card `card_name`, rows and a close
  // button named `close_name`.
  ModalFrame(const QString& node_name, const QString& card_name, const QString& close_name, QWidget* parent = nullptr);

  void open_card(const QString& title);
  void close_modal();

 protected:
  // A frame with no card of its own, for dialogs that lay out and paint their card themselves
  // (the hero dialogs): the layer, its keyboard and its size only.
  struct Bare {};
  ModalFrame(const QString& node_name, Bare, QWidget* parent);

  // Removes the card's content rows (kept: title and close button).
  void clear_rows();
  void add_row(QWidget* w);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

  QWidget* _card = nullptr;
  QLabel* _title = nullptr;
  QVBoxLayout* _rows = nullptr;
  QPushButton* _close = nullptr;
};

}  // namespace qdr
