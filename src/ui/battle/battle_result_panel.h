#pragma once
// The battle's result overlay: the dim layer over the window and its card (emblem, title, mode pill,
// the rounds-and-record line, the matchup, the losses and rewards, the faint town behind a siege, and
// the two buttons). It owns these widgets and how they are filled; the battle HUD decides what a
// finished battle says and where its buttons lead.

#include <array>
#include <memory>
#include <string>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "data/json_util.h"

class QBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qdr {

class BoxPanel;
class DataLoader;
class HexCombatSim;
class PictureBox;

// The result overlay's full-window dim layer: catches every pointer event.
class BattleResultOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit BattleResultOverlay(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  QImage _dim;
};

class BattleResultPanel : public QObject {
 public:
  // The pill under the title: the battle's mode and its colours.
  struct Badge {
    QString text;
    QColor accent, bg, fg;
  };
  // One commander in the matchup row.
  struct Side {
    QString name;
    QImage portrait;
    std::string faction_id;
  };

  // Built hidden over `host` (the root screen).
  BattleResultPanel(QWidget* host, bool mobile);

  // The emblem, accent, card and title of a win, a draw or a loss; `room` is the host's width.
  void set_outcome(bool won, bool draw, int room);
  void set_badge(const Badge& badge);
  void set_body(const QStringList& lines);
  void fill_matchup(const DataLoader& data, const std::array<Side, 2>& sides, int winner_side, int player_side);
  // The losses of both sides (a campaign side that fled lost everyone) and the rewards in `summary`.
  void fill_visuals(const DataLoader& data, const HexCombatSim& battle, const ojson& summary, int player_side,
                    bool campaign);
  // Laid over the host with `town` faintly behind the card; the card fits its content a frame later.
  void show_over(const QImage& town);
  // Its pictures go (the overlay hides).
  void release();
  // Tab and the arrows move between the shown buttons; Return presses the focused one (the primary
  // without focus), Space the focused one. Every key stops here.
  void key(QKeyEvent* event);

  QWidget* modal() const { return _modal; }
  BoxPanel* card() const { return _card; }
  QLabel* title_label() const { return _title; }
  QLabel* body_label() const { return _body; }
  QWidget* matchup_row() const { return _matchup_row; }
  QScrollArea* scroll() const { return _scroll; }
  QWidget* visual_box() const { return _visual_box; }
  PictureBox* town_art() const { return _town_art; }
  QPushButton* primary_button() const { return _primary; }
  QPushButton* secondary_button() const { return _secondary; }
  // Emblem id and accent of the last result shown ("win", "loss", "draw").
  const QString& emblem_id() const { return _emblem_id; }
  const QColor& accent() const { return _accent; }

 private:
  void _show_emblem(const QString& emblem_id);
  void _add_chip(QBoxLayout* row, const QString& text, const QString& icon_path, const QColor& tint,
                 const QString& hint);
  void _fit();

  QWidget* _host;
  bool _mobile;
  QWidget* _modal = nullptr;
  BoxPanel* _card = nullptr;
  BoxPanel* _stripe = nullptr;
  PictureBox* _emblem = nullptr;
  QLabel* _title = nullptr;
  BoxPanel* _mode_pill = nullptr;
  QLabel* _mode_label = nullptr;
  QLabel* _body = nullptr;
  QWidget* _matchup_row = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _visual_box = nullptr;
  PictureBox* _town_art = nullptr;
  QPushButton* _primary = nullptr;
  QPushButton* _secondary = nullptr;
  QString _emblem_id;
  QColor _accent;
};

}  // namespace qdr
