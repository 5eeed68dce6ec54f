#pragma once
// Puts a battle on the board: the battlefield art by faction, the music, the bind and the switch to the
// battle mode, for the arena's kept match and for a campaign battle. The root screen owns the board
// pointer (a battle may start before the screen is built) and says whether its modes are built.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QString>

class QWidget;

namespace qdr {

class BattleHud;
class HexBattleView;
class HexCombatSim;
struct ScreenContext;

class BattleStart {
 public:
  BattleStart(ScreenContext& ctx, BattleHud& hud, QWidget* host, HexBattleView*& battle_view, std::function<bool()> built);

  // [floor picture, cover prop] under assets/battlefields/.
  static std::array<QString, 2> _battlefield_art_for_faction(const std::string& fid, bool is_sanctum);
  // The arena's kept match (asked of the screen links) shown in the battle mode (over the whole window before the modes
  // are built).
  void _start_battle_from_params();
  // A battle set up and shown in the battle mode; the campaign start of every kind but the guard's.
  void _start_campaign_battle(std::shared_ptr<HexCombatSim> battle, const QString& art_faction, bool sanctum_art,
                              const QString& bgm);

 private:
  ScreenContext& _ctx;
  BattleHud& _hud;
  QWidget* _host;
  HexBattleView*& _battle_view;
  std::function<bool()> _built;
};

}  // namespace qdr
