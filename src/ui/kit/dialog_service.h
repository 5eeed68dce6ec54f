#pragma once
// The dialogs several screens open: the hero inspector, the skill book, the level-up choice, the law
// tree, the tutorials, the save slots and the settings. The root screen owns the dialogs and hands
// this service out in the screen context, so a screen opens one by name without knowing who draws it
// (and a test puts a fake in its place). What a dialog reports back reaches a screen through the
// `on_*` listeners, registered once when the screen wires itself; each lasts as long as `context`.

#include <cstdint>
#include <functional>
#include <vector>

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "data/json_util.h"

class QObject;
class QWidget;

namespace qdr {

class DataLoader;
class HexCombatSim;
class WorldTurnSim;
struct BattleHeroState;
struct LevelUpChoice;

class DialogService {
 public:
  // Where the tutorial points at `step`, in global coordinates.
  using Targets = std::function<QList<QRect>(int step)>;
  // Why a world skill cannot be cast now; empty when it can.
  using CastBlock = std::function<QString(const QString& skill_id)>;
  using SkillChosen = std::function<void(const QString& skill_id)>;
  using LevelUpChosen = std::function<void(const LevelUpChoice& choice)>;
  using SlotsDone = std::function<void(bool ok, const QString& slot_id)>;

  virtual ~DialogService() = default;

  // The hero inspector: a campaign player's hero, or one side's hero of a battle as `viewer_side` sees it.
  virtual void open_hero(const DataLoader& data, WorldTurnSim& world, int64_t player_id) = 0;
  virtual void open_battle_hero(const DataLoader& data, const HexCombatSim& battle, int side, int viewer_side) = 0;

  // The skill book, with the world's adventure skills or a battle hero's combat skills.
  virtual void open_world_skill_book(const DataLoader& data, int64_t tokens, int64_t max_tokens, int64_t spell_power,
                                     const ojson& hero_skills, const ojson& hero_subs, CastBlock cast_block) = 0;
  virtual void open_battle_skill_book(const DataLoader& data, const BattleHeroState& hero, bool cast_used,
                                      bool phase_locked, const QStringList& favourites) = 0;
  virtual bool skill_book_open() const = 0;
  // The book was last opened in a battle: a cancelled target reopens it where it was.
  virtual bool skill_book_opened_for_battle() const = 0;
  virtual void resume_battle_skill_book() = 0;
  virtual void on_world_skill_chosen(QObject* context, SkillChosen fn) = 0;
  virtual void on_battle_skill_chosen(QObject* context, SkillChosen fn) = 0;
  virtual void on_favourite_skill_toggled(QObject* context, SkillChosen fn) = 0;

  // The level-up choice (it closes only by a choice).
  virtual void open_level_up(const DataLoader& data, int64_t hero_level, const std::vector<LevelUpChoice>& choices) = 0;
  virtual void on_level_up_chosen(QObject* context, LevelUpChosen fn) = 0;

  // The law tree.
  virtual void open_laws(const DataLoader& data, WorldTurnSim& world) = 0;
  virtual void on_law_enacted(QObject* context, std::function<void()> fn) = 0;

  // The tutorials, each shown once unless replayed; the card waits while another dialog is open.
  virtual void show_world_tutorial(Targets targets) = 0;
  virtual void show_battle_tutorial() = 0;
  // Closes the tutorial showing (a battle's ends with its result).
  virtual void close_tutorial() = 0;

  // The save slots over `host`, `mode` "SAVE" or "LOAD"; `confirm_load` asks before a load replaces the campaign.
  virtual void open_save_slots(QWidget* host, const QString& mode, WorldTurnSim* world, SlotsDone done,
                               bool confirm_load) = 0;

  // The settings dialog at `initial_page` ("HOME", "GENERAL", ...), replacing one already open.
  virtual void open_settings(const QString& initial_page) = 0;
};

}  // namespace qdr
