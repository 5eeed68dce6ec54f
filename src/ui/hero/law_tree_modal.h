/*
 * Declares the dialog through which player 0 enacts laws; open_laws has to come first, because
 * _rebuild does nothing until both the loader and the sim are set.
 */
#pragma once
// The law tree: the player's faction laws in three branch columns, each enacted after a confirm.

#include <QString>

#include "ui/hero/hero_dialog.h"

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace qdr {

class DataLoader;
class WorldTurnSim;

class LawTreeModal : public HeroDialog {
  Q_OBJECT

 public:
  explicit LawTreeModal(QWidget* parent = nullptr);
  void open_laws(const DataLoader& loader, WorldTurnSim& world_sim);
  void _rebuild();

  // Borrowed, not owned: set by open_laws and read again at later rebuilds and enactments.
  const DataLoader* _loader = nullptr;
  WorldTurnSim* _world_sim = nullptr;

  QLabel* title_label() const { return _title; }
  QLabel* points_label() const { return _pts_text; }
  QWidget* columns() const { return _columns; }

 signals:
  // Emitted after the sim has accepted the law and before the cards are rebuilt.
  void law_enacted(const QString& law_id);

 protected:
  // True while a confirm overlay is visible under the same parent.
  bool blocked() const override;

 private:
  void _confirm_enact(const QString& law_id, const QString& name, const QString& effect, int branch, int64_t cost,
                      int64_t points);
  void _enact(const QString& law_id);

  QLabel* _title = nullptr;
  BoxPanel* _pts_pill = nullptr;
  QLabel* _pts_text = nullptr;
  QPushButton* _close = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _columns = nullptr;
  QHBoxLayout* _columns_row = nullptr;
};

}  // namespace qdr
