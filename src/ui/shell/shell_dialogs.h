#pragma once
// The root screen's dialog service: opens the dialogs the root screen owns (the hero modals, the
// tutorial overlay, the save slots and the settings dialog) for the screens that ask by name. Holds
// nothing of its own: the dialogs stay the root screen's fields, so they are found by name as before.

#include "ui/kit/dialog_service.h"

namespace qdr {

class MainApp;

class ShellDialogs : public DialogService {
 public:
  explicit ShellDialogs(MainApp& app);

  void open_hero(const DataLoader& data, WorldTurnSim& world, int64_t player_id) override;
  void open_battle_hero(const DataLoader& data, const HexCombatSim& battle, int side, int viewer_side) override;

  void open_world_skill_book(const DataLoader& data, int64_t tokens, int64_t max_tokens, int64_t spell_power,
                             const ojson& hero_skills, const ojson& hero_subs, CastBlock cast_block) override;
  void open_battle_skill_book(const DataLoader& data, const BattleHeroState& hero, bool cast_used, bool phase_locked,
                              const QStringList& favourites) override;
  bool skill_book_open() const override;
  bool skill_book_opened_for_battle() const override;
  void resume_battle_skill_book() override;
  void on_world_skill_chosen(QObject* context, SkillChosen fn) override;
  void on_battle_skill_chosen(QObject* context, SkillChosen fn) override;
  void on_favourite_skill_toggled(QObject* context, SkillChosen fn) override;

  void open_level_up(const DataLoader& data, int64_t hero_level, const std::vector<LevelUpChoice>& choices) override;
  void on_level_up_chosen(QObject* context, LevelUpChosen fn) override;

  void open_laws(const DataLoader& data, WorldTurnSim& world) override;
  void on_law_enacted(QObject* context, std::function<void()> fn) override;

  void show_world_tutorial(Targets targets) override;
  void show_battle_tutorial() override;
  void close_tutorial() override;

  void open_save_slots(QWidget* host, const QString& mode, WorldTurnSim* world, SlotsDone done,
                       bool confirm_load) override;

  void open_settings(const QString& initial_page) override;

 private:
  MainApp& app;
};

}  // namespace qdr
