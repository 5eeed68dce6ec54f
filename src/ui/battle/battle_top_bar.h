#pragma once
// The battle column's top bar: the game-menu button, the two commander cards with their lit portraits,
// the round pill and the turn strip (its pooled entries and round dividers), and the fitting of that
// row to the window (the strip takes a second row when the row cannot hold it all).

#include <functional>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>

class QBoxLayout;
class QMenu;
class QPushButton;
class QScrollArea;
class QWidget;

namespace qdr {

class BoxLabel;
class CommanderCard;
class HeroPortrait;
class HexBattleView;
class QueueEntry;
struct BattleHeroState;
struct ScreenContext;

class BattleTopBar : public QObject {
 public:
  // What a strip entry does to the board: highlight its stack (-1 none) and inspect it.
  struct Hooks {
    std::function<void(int)> highlight;
    std::function<void(int)> inspect;
  };

  BattleTopBar(ScreenContext& ctx, QObject* parent);
  // Built under the battle column `column` (not yet added to its layout); returns the bar's margin.
  QWidget* build(QWidget* column, bool mobile, Hooks hooks);
  void set_view(HexBattleView* view) { _view = view; }
  // Cards, round pill and strip for the battle now, fitted to a `win_w` × `win_h` window.
  void refresh(int win_w, int win_h, bool narrow, bool mobile);

  // The card's battle side for a visual side (0 left, 1 right).
  int card_side(int visual_side) const;
  QString side_name(const BattleHeroState& hero) const;
  QImage side_portrait(const BattleHeroState& hero) const;
  static void style_card(CommanderCard* card, bool is_ally, bool is_active);

  QWidget* margin() const { return _margin; }
  QPushButton* menu_button() const { return _menu; }
  QMenu* menu_popup() const { return _menu_popup; }
  CommanderCard* atk_card() const { return _atk_card; }
  CommanderCard* def_card() const { return _def_card; }
  QScrollArea* queue_scroll() const { return _queue_scroll; }
  QWidget* queue_entries() const { return _queue_entries; }
  const std::vector<QueueEntry*>& queue_pool() const { return _queue_pool; }

 private:
  // Lays the top row out for the width: the menu never clips, the strip never slides under a card.
  void _fit(int card_w, int strip_w, int card_cap, int win_w, int win_h, bool mobile);
  int _row_room(int win_w) const;

  ScreenContext& _ctx;
  HexBattleView* _view = nullptr;
  Hooks _hooks;
  QWidget* _margin = nullptr;
  QPushButton* _menu = nullptr;
  QMenu* _menu_popup = nullptr;
  CommanderCard* _atk_card = nullptr;
  CommanderCard* _def_card = nullptr;
  HeroPortrait* _atk_portrait = nullptr;
  HeroPortrait* _def_portrait = nullptr;
  BoxLabel* _round = nullptr;
  QScrollArea* _queue_scroll = nullptr;
  QWidget* _queue_entries = nullptr;
  std::vector<QueueEntry*> _queue_pool;
  std::vector<BoxLabel*> _queue_dividers;
  // The top row, and the second row that takes the round pill and the turn strip when the row
  // cannot hold the menu, both cards and the strip at their least widths.
  QBoxLayout* _top_row = nullptr;
  QBoxLayout* _top_wrap_row = nullptr;
  QWidget* _top_middle = nullptr;
  bool _top_wrapped = false;
};

}  // namespace qdr
