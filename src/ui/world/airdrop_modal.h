#pragma once
// AirdropModal: the campaign screen's airdrop order. It lists every unit some owned town can
// supply (the catalogue, taken once at opening), lets the player set a count per unit, shows the
// campaign's quote for the whole order and launches exactly the quote it shows. It carries the
// confirm dialog's node name, so every check for an open dialog sees it.
//
//   auto* m = new AirdropModal;
//   OverlayStack::of(root)->add(m, AirdropModal::NODE_NAME, OverlayStack::Z_CONFIRM);
//   connect(m, &AirdropModal::launched, ...);
//   m->open(sim);

#include <QPointer>

#include <map>
#include <string>

#include "sim/campaign/campaign_records.h"
#include "ui/kit/confirm_overlay_esc.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qdr {

class WorldTurnSim;

class AirdropModal : public ConfirmOverlayEsc {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "CyberConfirmOverlay";

  explicit AirdropModal(QWidget* parent = nullptr);

  void open(WorldTurnSim& world);
  // Cancel, Escape and a press outside the panel.
  void close_modal();

  // The count of one unit in the order (0 when absent).
  int64_t count_of(const std::string& uid) const;
  void _change(const std::string& uid, int64_t delta);
  // The most of `uid` that `base` (the current order by default) can take and still be paid.
  int64_t _affordable(const std::string& uid) const { return _affordable(uid, counts); }
  int64_t _affordable(const std::string& uid, const AirdropCounts& base) const;
  void _max(const std::string& uid);
  void _refill();
  void _refresh();
  void _send();

  WorldTurnSim* sim = nullptr;
  AirdropCatalog catalog;
  AirdropCounts counts;
  MapAirdropQuote quote;
  std::map<std::string, QLabel*> quantities;
  std::map<std::string, QPushButton*> max_buttons;
  QLabel* summary = nullptr;
  QLabel* notice = nullptr;
  QPushButton* submit = nullptr;
  QPushButton* cancel_button = nullptr;
  QPushButton* refill_button = nullptr;
  QWidget* panel = nullptr;
  bool small = false;
  bool closing() const { return _closing; }

 signals:
  void launched(int days);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void _build_row(QVBoxLayout* list, const AirdropCatalogEntry& entry, const std::vector<std::string>& roster);
  void _set_count(AirdropCounts& order, const std::string& uid, int64_t n) const;
  void _show_shortfall();
  void _place_panel();
  void _finish();

  QScrollArea* _scroll = nullptr;
  bool _closing = false;
  bool _mobile = false;
};

}  // namespace qdr
