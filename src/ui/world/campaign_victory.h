#pragma once
// The victory crest: gold wings that open and fade under the campaign result dialog.

#include <QWidget>

namespace qdr {

class CampaignVictoryCrest : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "VictoryCrest";
  static constexpr double DURATION = 1.9;

  // Fills `parent` and follows its size; takes no pointer input.
  explicit CampaignVictoryCrest(QWidget* parent);
  double age() const { return _age; }
  // One frame: ages the crest and removes it at the end of its life (or at once in low-power mode).
  void advance(double dt);
  // Opacity and wing opening at an age (0..1 each).
  static double opacity_at(double age);
  static double opening_at(double age);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double _age = 0.0;
  bool _done = false;
};

}  // namespace qdr
