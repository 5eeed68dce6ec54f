#pragma once
// TownEffects: the town's ambient layers and the build celebration. For now it only keeps the
// state its callers set (what it is attached to, the town it shows, a running celebration) and
// draws nothing; the drawing layers come with the town's ambient life.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace qdr {

class TownPicture;

class TownEffects {
 public:
  void attach(QWidget* panorama, const std::vector<TownPicture*>& buttons);
  // The town shown now; a new hub drops a running celebration.
  void sync(int hub_id, const QString& faction_id, const QColor& accent, bool low_power);
  void reset();
  void advance(double dt, bool low_power);
  void cancel_build();
  // Starts the celebration of the landmark at `index` (nothing in low-power mode).
  void celebrate(int index, bool low_power);

  QWidget* ground_layer() const { return _ground; }
  int celebrating() const { return _celebrating; }
  int hub_id() const { return _hub_id; }

 private:
  QPointer<QWidget> _panorama;
  QPointer<QWidget> _ground;
  std::vector<TownPicture*> _buttons;
  int _hub_id = -1;
  QString _faction;
  QColor _accent;
  int _celebrating = -1;
  double _celebration_time = 0.0;
};

}  // namespace qdr
