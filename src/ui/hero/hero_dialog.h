#pragma once
// HeroDialog: the kit's modal frame as the four hero dialogs use it — a full-window veil that
// takes every press, one centred card painted in the dialog's own look with an optional accent
// stripe, Esc and a press outside the card routed to dismiss() unless an overlay the dialog
// opened is open (blocked()). The dialogs reach the frame only through here.

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>

#include "ui/kit/box_panel.h"
#include "ui/kit/modal_frame.h"
#include "ui/kit/picture_box.h"
#include "ui/kit/style_box.h"

class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qdr {

class HeroDialog : public ModalFrame {
  Q_OBJECT

 public:
  HeroDialog(const QString& node_name, const QColor& veil, QWidget* parent);

  QWidget* card() const { return _panel; }
  void set_card_look(const QColor& fill, const QColor& border, int border_w = 1);
  // The thin accent stripe across the top of the card; an invalid colour hides it.
  void set_stripe(const QColor& color);
  // The window the dialog measures itself against (its parent's size, else its own).
  QSize screen_size() const;
  static bool mobile();

 protected:
  // Shows the dialog over its parent, on top.
  void present();
  // Esc or a press outside the card: plays "ui_click" and hides, by default.
  virtual void dismiss();
  // True while an overlay keeps Esc and outside presses from closing this dialog.
  virtual bool blocked() const { return false; }
  // A close button (no keyboard focus, the kit's look) that plays "ui_click" and hides the dialog.
  QPushButton* make_close_button(const QString& name, QSize desktop, QSize phone);
  // A vertical, touch-scrolled area around `content`.
  QScrollArea* make_scroll(QWidget* content, int deadzone);
  // Empties a layout; its widgets go at the end of the frame (one of them may be running).
  static void clear_layout(QLayout* layout);
  // After a size change inside the card: nested layouts keep their cached sizes otherwise.
  void relayout();
  // The column inside the card.
  QVBoxLayout* column() const { return _column; }

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QColor _veil;
  BoxPanel* _panel = nullptr;
  BoxPanel* _stripe = nullptr;
  QVBoxLayout* _column = nullptr;
};

namespace hero_ui {

QLabel* label(QWidget* parent, const QString& text, int px, const QColor& color, bool bold = false,
              bool wrap = false);
// "assets/<folder>/<ID>.png" for ids of capitals, digits and underscores only; else "".
QString asset_path(const char* folder, const QString& id);
QImage tinted(const QImage& img, const QColor& color);
// A picture box of a fixed square size.
PictureBox* icon(QWidget* parent, int side, const QImage& img = QImage(), double opacity = 1.0);

}  // namespace hero_ui

}  // namespace qdr
