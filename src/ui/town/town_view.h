#pragma once
// The town screen: panorama, buildings, recruitment, garrison. A plain panel for now; the town
// screen replaces the bodies.

#include <string>

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace qdr {

class DataLoader;
class WorldTurnSim;

class TownView : public QWidget {
  Q_OBJECT

 public:
  explicit TownView(QWidget* parent = nullptr);

  void init_town(const DataLoader& loader, WorldTurnSim& world_sim);
  void select_town(int hub_id, const QString& faction_id = QString());
  void open_town();
  void close_town();
  void refresh_town();
  void show_skill_result(const QString& message, bool ok);
  // The faction's town backdrop ("" for a faction without town art).
  static QString backdrop_path(const QString& faction_id);
  // The faction's art name ("frontier", "open", ...; "" without town art).
  static QString art_prefix(const QString& faction_id);

  QString city_art_faction;

 signals:
  void skills_requested();
  void back_requested();
  void end_day_requested();
  void town_updated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _load_backdrop();

  const DataLoader* _loader = nullptr;
  WorldTurnSim* _world = nullptr;
  int _hub_id = -1;
  QImage _backdrop;
  QImage _scaled;
  QLabel* _title = nullptr;
  QLabel* _status = nullptr;
  QPushButton* _back = nullptr;
  QPushButton* _skills = nullptr;
  QPushButton* _end_day = nullptr;
};

}  // namespace qdr
