#pragma once
// One line of text that fits its room: shown whole at the largest of a few font sizes that fits,
// cut with an ellipsis only at the smallest; a cut text is read whole from its tooltip.

#include <QFont>
#include <QString>

#include <vector>

class QPushButton;
class QWidget;

namespace qdr::ui {

struct FittedLine {
  int px = 0;        // the chosen pixel size (0: the base font's own)
  QString shown;     // the text as drawn
  bool cut = false;  // shown is the text cut with an ellipsis
};

// Sizes run largest first; an empty list means the base font's size only.
FittedLine fit_line(const QFont& base, const QString& text, int width, const std::vector<int>& sizes_px);

// The button shows `full` at the largest size that fits its width less `side_padding`, else cut
// at the smallest; while cut its tooltip is the whole text unless `keep_tooltip`. Returns true when cut.
bool fit_button_text(QPushButton* b, const QString& full, const std::vector<int>& sizes_px, int side_padding,
                     bool keep_tooltip = false);

}  // namespace qdr::ui
