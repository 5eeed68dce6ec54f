#pragma once

#include <QLabel>

#include <vector>

namespace qdr::ui {

// A plain-text label that, while `one line` is on, shows its text whole at its own font size or a
// few pixel sizes smaller, and cut with an ellipsis only at the smallest; a cut text is read whole
// from its tooltip (a tooltip of its own wins). Off, it is an ordinary label.
class FitLabel : public QLabel {
  Q_OBJECT

 public:
  explicit FitLabel(QWidget* parent = nullptr);
  // min_px: the smallest pixel size tried (the label's own size when larger than it).
  void set_one_line(bool on, int min_px = 0);
  bool one_line() const { return _one_line; }
  // A shorter form shown (fitted the same way) when the whole text does not fit at the smallest size.
  void set_short_text(const QString& text);
  // The line as drawn now, its pixel size, and whether it is cut.
  QString shown_text() const;
  int shown_px() const;
  bool cut() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool event(QEvent* e) override;

 private:
  std::vector<int> _sizes() const;
  struct Fit {
    QString shown;
    int px = 0;
    bool whole = true;  // the whole text is shown
  };
  Fit _fit() const;
  QString _short;
  bool _one_line = false;
  int _min_px = 0;
};

}  // namespace qdr::ui
