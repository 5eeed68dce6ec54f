#pragma once
// InterfaceArt: the interface's line icons, drawn from vector paths built into the program
// (white on transparent, 48 x 48, tint them yourself), and the gold skin of the call-to-action
// buttons as nine-slice style boxes. Everything is made once and kept for the process.
//
//   QImage alert = InterfaceArt::icon("alert");            // null for an unknown kind
//   StyleBox gold = InterfaceArt::gold("hover", 18, 8);    // the one shared picture inside

#include <QImage>
#include <QPainterPath>
#include <QString>

#include <map>

#include "ui/kit/style_box.h"

namespace qdr {

class InterfaceArt {
 public:
  InterfaceArt() = delete;

  static constexpr int ICON_SIZE = 48;
  static constexpr int GOLD_SLICE = 11;

  // Kind -> path in a 24 x 24 square (M, L, H, V, Z; bare pairs continue the line).
  static const std::map<QString, QString>& PATHS();

  static QImage icon(const QString& kind);
  // "normal", "hover" or "pressed"; any other state gives an empty box.
  static StyleBox gold(const QString& state, int pad_x, int pad_y);
  // The 64 x 48 picture behind gold(); null for an unknown state.
  static QImage gold_image(const QString& state);

  // Parses the path syntax above; `ok` false on anything else.
  static QPainterPath parse_path(const QString& text, bool* ok = nullptr);
};

}  // namespace qdr
