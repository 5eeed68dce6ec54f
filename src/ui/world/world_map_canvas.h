#pragma once
// The drawn world map of the campaign: terrain, fog and heroes, the camera and the route.
// For now a plain overview of the map; the full canvas replaces this body.

#include <QList>
#include <QRect>
#include <QWidget>

namespace qdr {

class DataLoader;
class WorldTurnSim;

class WorldMapCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit WorldMapCanvas(QWidget* parent = nullptr);

  // Binds the canvas to a campaign, clears the route preview and frames the opening view.
  void bind_world(const DataLoader& loader, const WorldTurnSim& world_sim);
  void center_on_hero();
  // Screen rectangles the world tutorial points at.
  QList<QRect> tutorial_targets(int step) const;
  bool is_hero_walking() const { return _walking; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect _cell_rect(int col, int row) const;
  void _rebake();

  const DataLoader* _loader = nullptr;
  const WorldTurnSim* _world = nullptr;
  bool _walking = false;
  QImage _baked;
};

}  // namespace qdr
