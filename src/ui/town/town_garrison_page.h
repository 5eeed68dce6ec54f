#pragma once
// TownGarrisonPage: the drawer's garrison page — the hero's army beside the town's garrison, with
// unit upgrades, transfers, swaps into a full army, garrison airdrops to a hero away and the
// waiting airdrops. It owns the two columns; it moves troops through the campaign's named actions.

#include <QString>
#include <functional>
#include <string>

#include "sim/campaign/campaign_records.h"

class QBoxLayout;
class QColor;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace qdr {

class TownView;
struct TownContext;

class TownGarrisonPage {
 public:
  explicit TownGarrisonPage(TownView& view) : _v(view) {}

  void make(QWidget* parent, QVBoxLayout* box);
  void refresh(const TownContext& ctx);
  QWidget* host() const { return _host; }
  QWidget* hero_column() const { return _hero_column; }
  QWidget* garrison_column() const { return _garrison_column; }
  // "<unit> ×<count>" of a stack a swap moves.
  QString swap_stack_text(const SwapStack& stack) const;

 private:
  void _add_upgrade_button(QBoxLayout* row, const ojson& stack, int index, int font_px, const QColor& fg,
                           const QColor& border, int garrison_town = -1);
  static QString _block_text(const std::string& reason);
  void _add_transfer_button(QBoxLayout* row, QLabel* row_label, int index, bool from_garrison, const QString& unit_name,
                            int font_px, const QColor& fg, const QColor& border);
  void _add_airdrop_button(QBoxLayout* row, QLabel* row_label, int town, int index, const QString& unit_name,
                           int font_px);
  QString _stack_text(const ojson& stack) const;
  void _add_waiting_airdrops(int font_px);
  void _confirm_swap(const ArmySwapQuote& quote, bool from_airdrop, std::function<bool()> accept);

  TownView& _v;
  QWidget* _host = nullptr;
  QBoxLayout* _box = nullptr;
  QWidget* _hero_column = nullptr;
  QWidget* _garrison_column = nullptr;
};

}  // namespace qdr
