// The root screen's dialog service over the dialogs it owns.

#include "ui/shell/shell_dialogs.h"

#include <QObject>

#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/hero/law_tree_modal.h"
#include "ui/hero/level_up_modal.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/menus/save_slots_modal.h"
#include "ui/menus/tutorial_overlay.h"
#include "ui/shell/main_app.h"

namespace qdr {

// Passes each request on to a dialog that MainApp holds by pointer, read afresh at every call. For
// the hero, skill, level-up, law and tutorial dialogs a null pointer means that nothing opens, the
// skill-book queries answer false and the on_ methods connect nothing. Answers come back as Qt
// signals: an on_ method ties the caller's function to a dialog's signal, so the dialog has to
// exist by then, and the connection ends with the context object. Save slots open on the host the
// caller gives, and settings go through MainApp.
ShellDialogs::ShellDialogs(MainApp& app) : app(app) {}

void ShellDialogs::open_hero(const DataLoader& data, WorldTurnSim& world, int64_t player_id) {
  if (app.hero_modal) app.hero_modal->open_hero(data, world, player_id);
}

void ShellDialogs::open_battle_hero(const DataLoader& data, const HexCombatSim& battle, int side, int viewer_side) {
  if (app.hero_modal) app.hero_modal->open_battle_hero(data, battle, side, viewer_side);
}

void ShellDialogs::open_world_skill_book(const DataLoader& data, int64_t tokens, int64_t max_tokens,
                                         int64_t spell_power, const ojson& hero_skills, const ojson& hero_subs,
                                         CastBlock cast_block) {
  if (app.skill_modal)
    app.skill_modal->open_for_world(data, tokens, max_tokens, spell_power, hero_skills, hero_subs,
                                    std::move(cast_block));
}

void ShellDialogs::open_battle_skill_book(const DataLoader& data, const BattleHeroState& hero, bool cast_used,
                                          bool phase_locked, const QStringList& favourites) {
  if (app.skill_modal) app.skill_modal->open_for_battle(data, hero, cast_used, phase_locked, favourites);
}

// Tests isHidden() and not isVisible(), so a book that was shown counts as open even while one of
// its parents is hidden.
bool ShellDialogs::skill_book_open() const { return app.skill_modal && !app.skill_modal->isHidden(); }

// Reads the flag left by the last opening, whether or not the book is still shown; ask
// skill_book_open() as well to learn that a battle book is up now.
bool ShellDialogs::skill_book_opened_for_battle() const {
  return app.skill_modal && app.skill_modal->last_opened_for_combat;
}

void ShellDialogs::resume_battle_skill_book() {
  if (app.skill_modal) app.skill_modal->resume_combat_book();
}

// Each call adds a connection: a caller that subscribes twice with the same function gets it run
// twice for one choice.
void ShellDialogs::on_world_skill_chosen(QObject* context, SkillChosen fn) {
  if (app.skill_modal)
    QObject::connect(app.skill_modal, &SkillBookModal::strategic_skill_selected, context, std::move(fn));
}

void ShellDialogs::on_battle_skill_chosen(QObject* context, SkillChosen fn) {
  if (app.skill_modal)
    QObject::connect(app.skill_modal, &SkillBookModal::combat_skill_selected, context, std::move(fn));
}

void ShellDialogs::on_favourite_skill_toggled(QObject* context, SkillChosen fn) {
  if (app.skill_modal)
    QObject::connect(app.skill_modal, &SkillBookModal::favorite_protocol_toggled, context, std::move(fn));
}

void ShellDialogs::open_level_up(const DataLoader& data, int64_t hero_level,
                                 const std::vector<LevelUpChoice>& choices) {
  if (app.level_up_modal) app.level_up_modal->open_level_up(data, hero_level, choices);
}

void ShellDialogs::on_level_up_chosen(QObject* context, LevelUpChosen fn) {
  if (app.level_up_modal)
    QObject::connect(app.level_up_modal, &LevelUpModal::choice_selected, context, std::move(fn));
}

void ShellDialogs::open_laws(const DataLoader& data, WorldTurnSim& world) {
  if (app.law_tree_modal) app.law_tree_modal->open_laws(data, world);
}

void ShellDialogs::on_law_enacted(QObject* context, std::function<void()> fn) {
  if (app.law_tree_modal)
    QObject::connect(app.law_tree_modal, &LawTreeModal::law_enacted, context, [fn = std::move(fn)] { fn(); });
}

// The callback captures the MainApp pointer and not this object, so it depends only on the root
// screen being alive when the overlay asks.
void ShellDialogs::show_world_tutorial(Targets targets) {
  MainApp* a = &app;
  if (a->tutorial_overlay)
    a->tutorial_overlay->maybe_show("WORLD", std::move(targets), [a] { return a->_has_any_modal_open(); });
}

// Unlike the world tutorial, the targets are worked out here, by the root screen and per step, so
// the rectangles follow the battle as it stands when a step is asked for.
void ShellDialogs::show_battle_tutorial() {
  MainApp* a = &app;
  if (a->tutorial_overlay)
    a->tutorial_overlay->maybe_show(
        "BATTLE", [a](int step) { return a->_tutorial_targets(step, "BATTLE"); },
        [a] { return a->_has_any_modal_open(); });
}

void ShellDialogs::close_tutorial() {
  if (app.tutorial_overlay) app.tutorial_overlay->dismiss();
}

void ShellDialogs::open_save_slots(QWidget* host, const QString& mode, WorldTurnSim* world, SlotsDone done,
                                   bool confirm_load) {
  SaveSlotsModal::open_slots(host, mode, world, std::move(done), confirm_load);
}

void ShellDialogs::open_settings(const QString& initial_page) { app._open_game_settings(initial_page); }

}  // namespace qdr
