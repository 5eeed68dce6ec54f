#pragma once
// The encounter road: world encounters (guarded objects, rival heroes, the sanctum, sieges, rival
// assaults and sanctum challenges) become battles on the board or the quick-combat preview, and a
// finished campaign battle is settled into the campaign. It holds what the battle in progress was
// started for (the pending_* fields). The battle HUD and the root screen are reached through Links.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "data/json_util.h"
#include "sim/battle/battle_records.h"
#include "sim/campaign/campaign_records.h"
#include "sim/cell.h"

class QWidget;

namespace qdr {

class HexBattleView;
class HexCombatSim;
class WorldMapView;
struct BattleHeroState;
struct ScreenContext;

class EncounterRoad : public QObject {
  Q_OBJECT

 public:
  // What the road asks of the root screen and the battle HUD.
  struct Links {
    QWidget* host = nullptr;  // dialogs and sounds
    WorldMapView* world_view = nullptr;
    HexBattleView* battle_view = nullptr;
    // Shows a set-up battle in the battle mode (art by faction, the sanctum's art, the track).
    std::function<void(std::shared_ptr<HexCombatSim>, const QString&, bool, const QString&)> start_battle;
    // The battle record for telemetry: its mode tag, started now, no auto combat yet.
    std::function<void(const std::string& mode_tag)> begin_record;
    std::function<void()> mark_auto;
    // The battle's end on the result overlay.
    std::function<void(int winner_side, bool surrender, int surrender_to)> finish_battle;
    std::function<QString(const BattleHeroState&)> side_name;
    std::function<void()> refresh_hud;
    // The campaign's resume order (the next held battle, or the day's close).
    std::function<void()> resume;
    // A line on the battle HUD's status bar.
    std::function<void(const QString&)> show_status;
  };

  explicit EncounterRoad(ScreenContext& ctx);
  void bind(Links links);

  void _wire_encounters();
  void _on_map_object_encounter(const QString& obj_key);
  void _on_enemy_hero_encounter(int enemy_pid);
  void _on_ai_assault_requested();
  void _start_ai_assault_battle();
  void _on_sanctum_defense_challenge(int attacker_pid);
  void _on_world_encounter(int hub_id, int neutral_node_id, const QString& enemy_faction);
  static int64_t _checkpoint_army_count(const ojson& army);
  // The guard battle's inputs, kept by the manual start and the preview alike.
  struct GuardBattle {
    int64_t seed = 0;
    ojson hero_a, army_a, hero_b, army_b;
    std::vector<Cell> obstacles;
    bool tide = false;
    bool sanctum = false;
    QString art_faction;
  };
  void _start_guard_battle(const GuardBattle& g);
  std::shared_ptr<HexCombatSim> _run_quick_combat_sim(int64_t seed, const ojson& hero_a, const ojson& army_a,
                                                      const ojson& hero_b, const ojson& army_b,
                                                      const std::vector<Cell>& obstacles, bool tide, bool sanctum);
  void _offer_quick_combat_preview(int64_t seed, const ojson& hero_a, const ojson& army_a, const ojson& hero_b,
                                   const ojson& army_b, const std::vector<Cell>& obstacles, bool tide,
                                   std::function<void()> manual_start, bool sanctum,
                                   std::function<void()> prebattle_save);
  QWidget* _quick_combat_losses(const UnitLossSummary& losses, const QStringList& enemy_ids);
  void _watch_quick_combat(std::function<void()> manual_start);
  // The first step of the battle's end: true when a watched preview took it (the watch-done prompt).
  bool _quick_combat_watch_done(int winner_side);
  // The end of a campaign battle reported by the road (the result overlay's settlement).
  void _campaign_battle_end(int winner_side, bool surrender = false, int surrender_to = -1);
  // The campaign branch of the settlement, in its order; returns the reward summary for the overlay and
  // adds its body lines. `primary_text` gets the primary button's label.
  ojson _settle_campaign_battle(int winner_side, bool won, bool surrender, int surrender_to, QStringList& body,
                                QString& primary_text);
  void _settle_ai_assault(bool won);
  // An assault or challenge with nobody to fight for the rival: the held day goes on.
  void _end_empty_rival_battle();
  // Withdrawal: the line shown when even a flight cannot be paid; the flight-or-surrender dialog; the
  // chosen withdrawal at a price checked again against today's quote.
  QString _withdrawal_funds_hint(const WithdrawalQuote& quote) const;
  void _confirm_campaign_retreat();
  void _settle_campaign_withdrawal(std::weak_ptr<HexCombatSim> battle, bool surrender, const WithdrawalQuote& quote);

  // The battle on the board is the campaign's (else the arena's).
  bool is_world_battle = false;
  int pending_world_hub_id = -1;
  int pending_neutral_node_id = -1;
  QString pending_map_obj_key;
  int pending_enemy_hero_pid = -1;
  int pending_sanctum_attacker_pid = -1;
  QString _pending_post_battle_chest_key;
  ojson pending_castle_defense = ojson::object();
  ojson pending_assault = ojson::object();
  ojson pending_assault_defense = ojson::object();
  bool _assault_starting = false;
  // Typed copies of the defence records above (kept with them).
  std::optional<CastleDefenseInfo> _castle_defense_info;
  std::optional<CastleDefenseInfo> _assault_defense_info;
  // The last campaign settlement, as the result overlay shows it.
  ojson last_campaign_summary = ojson::object();
  QStringList last_campaign_body;
  QString last_campaign_primary;
  QString last_campaign_title;
  std::weak_ptr<HexCombatSim> _settled_battle;
  std::function<void()> _watch_manual_start;

 private:
  ScreenContext& _ctx;
  Links _links;
};

}  // namespace qdr
