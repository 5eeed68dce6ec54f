#pragma once
// The account pill of the home top bar: a hexagonal portrait cut from the app icon, then the
// player's name, or the guest wording when not signed in with a linked account. The box and
// its states are the kit's button looks; the text and the portrait are drawn over them.

#include <QColor>
#include <QImage>
#include <QPushButton>

namespace qdr {

class HomeAccountButton : public QPushButton {
  Q_OBJECT

 public:
  HomeAccountButton(int height, int font_size, QWidget* parent = nullptr);

  // Re-reads the account state and restyles the button.
  void refresh();
  // The text's colour in the current state.
  QColor text_color() const;

  bool _linked = false;
  QColor _accent{"#9CAFC5"};

  // The shared portrait, made once a process; null when the icon is missing.
  static const QImage& portrait();
  static int portrait_builds();
  // Left content margin left for the portrait.
  int content_left() const { return _min_height + 7; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _apply_looks();

  int _min_height;
  int _font_size;
};

}  // namespace qdr
