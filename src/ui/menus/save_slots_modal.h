#pragma once
// The save slot dialog (node `CyberSaveSlotsOverlay`). A plain list for now; the menus replace
// the body.

#include <functional>

#include <QString>
#include <QWidget>

namespace qdr {

class WorldTurnSim;

class SaveSlotsModal : public QWidget {
  Q_OBJECT

 public:
  using DoneFn = std::function<void(bool ok, const QString& slot_id)>;
  // mode "SAVE" or "LOAD".
  static SaveSlotsModal* open_slots(QWidget* host, const QString& mode, WorldTurnSim* sim, DoneFn on_done,
                                    bool confirm_load = true);
  // Saves into or loads from a slot, closes, then reports (what a press on the slot does).
  void choose_slot(const QString& slot_id);
  void close_without_choice();

 private:
  SaveSlotsModal(QWidget* root, const QString& mode, WorldTurnSim* sim, DoneFn on_done, bool confirm_load);
  void _run(const QString& slot_id);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QString _mode;
  WorldTurnSim* _sim = nullptr;
  DoneFn _on_done;
  bool _confirm_load = true;
};

}  // namespace qdr
