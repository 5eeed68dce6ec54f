#pragma once
// The pinned protocols in the battle bar: up to two of the player's favourites the hero knows (the
// first two known otherwise), each with its token cost, enabled while the hero may cast it. Owns the
// row and what it shows now, so the row is rebuilt only when a pin, a cost or a state changes.

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

class QWidget;

namespace qdr {

class DataLoader;
class HexCombatSim;

class BattlePins : public QObject {
 public:
  // A pin pressed: its protocol id and shown name.
  using Picked = std::function<void(const QString& id, const QString& name)>;

  // The row is made under `parent` (the battle bar), which owns it.
  BattlePins(QWidget* parent, Picked picked);

  QWidget* bar() const { return _bar; }
  // The pins for `player_side` of `battle`; none without a battle of two heroes or on a phone.
  void rebuild(const DataLoader& data, const HexCombatSim* battle, int player_side,
               const std::vector<std::string>& favourites, bool mobile);
  // The next rebuild makes the row again (the language changed).
  void forget() { _key.clear(); }

 private:
  void _clear();

  QWidget* _bar;
  Picked _picked;
  QString _key;
};

}  // namespace qdr
