#pragma once
// The battle's status line in the bottom bar: whose turn it is and what to do (with the online turn
// clock), in the look of the side to act; and a notice (a refused retreat, a desync) that stays on it
// until the battle moves on.

#include <cstdint>

#include <QString>

class QColor;
class QWidget;

namespace qdr {

class BoxLabel;

class BattleStatusLine {
 public:
  enum class Look { Player, Deployment, Opponent };

  // Built under the bottom bar `parent` (the caller seats it in the bar).
  BoxLabel* build(QWidget* parent, bool mobile);
  BoxLabel* label() const { return _label; }

  // The turn's text and look, kept for the next refresh.
  void set_turn(const QString& text, Look look);
  // The turn's text with the online clock (`secs_left` < 0: none), the label styled for its look.
  QString turn_line(int64_t secs_left);
  // Shows `text`, or the notice while the battle is still in the state `mark` it was shown in.
  void show(const QString& text, const QString& mark);
  // A notice that stays until the battle state moves on from `mark`.
  void show_notice(const QString& text, const QString& mark);
  const QString& notice() const { return _notice; }

 private:
  void _style(const QColor& text, const QColor& side);

  BoxLabel* _label = nullptr;
  QString _notice;
  QString _notice_mark;
  QString _turn_text;
  Look _look = Look::Player;
};

}  // namespace qdr
