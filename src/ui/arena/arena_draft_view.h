#pragma once
// The arena draft screen. A plain panel for now: it offers the two factions' first heroes; the
// arena draft replaces the bodies.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace qdr {

class DataLoader;

class ArenaDraftView : public QWidget {
  Q_OBJECT

 public:
  explicit ArenaDraftView(QWidget* parent = nullptr);

  void init_draft(const DataLoader& loader);
  void configure_online_room(const QString& room_id);
  void _refresh_town_preview();
  void refresh_texts();

  QString online_room_id;
  int64_t draft_seed = 0;
  // Whether the town preview picture is held (only while the draft is visible).
  bool has_town_preview() const { return _preview_held; }

 signals:
  void draft_confirmed(const QString& faction_atk, const QString& hero_atk, const QString& faction_def,
                       const QString& hero_def, const QString& picked_skill);
  void back_requested();

 private:
  void _confirm();

  const DataLoader* _loader = nullptr;
  bool _preview_held = false;
  QLabel* _title = nullptr;
  QLabel* _matchup = nullptr;
  QLabel* _record = nullptr;
  QPushButton* _back = nullptr;
  QPushButton* _start = nullptr;
};

}  // namespace qdr
