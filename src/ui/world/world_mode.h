#pragma once
// The world mode's controller: the campaign's launch and loads, the order in which a loaded or resumed
// campaign raises what it left pending, the level-up chain, the world game menu, the adventure casts
// from the skill book and the world's tutorial targets. The root screen builds the views and hands
// them over; the dialogs open through the screen context's service; the battles the resume order
// raises go back to the root screen through the links.

#include <functional>
#include <string>

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include "data/json_util.h"
#include "ui/kit/mode_controller.h"

class QMenu;
class QPushButton;
class QWidget;

namespace qdr {

class WorldMapView;
struct LevelUpChoice;
struct ScreenContext;

// Ids of the world game menu items.
enum class MapCommand { SAVE = 10, LOAD = 11, SETTINGS = 12, RESTART = 13, HOME = 14 };

class WorldMode : public QObject, public ShellController {
  Q_OBJECT

 public:
  // What the world asks of the root screen and the screens beside it.
  struct Links {
    // The window dialogs are laid over and sounds come from.
    QWidget* host = nullptr;
    WorldMapView* world_view = nullptr;
    // Shows a world skill's result in the town when the town is open; false when it is not.
    std::function<bool(const QString& message, bool ok)> town_skill_result;
    // The battles the resume order raises (the encounter road's).
    std::function<void()> ai_assault;
    std::function<void(int attacker_pid)> sanctum_challenge;
  };

  explicit WorldMode(ScreenContext& ctx);
  void bind(Links links) { _links = std::move(links); }

  void leave(ShellMode next) override;
  void hide_view(ShellMode next) override;
  void show_view(ShellMode previous) override;
  void enter(ShellMode previous) override;
  void retext() override;

  // The world game menu's button (first in the world header) and its popup, made under `parent`.
  void _build_map_menu(QWidget* parent, bool mobile);
  // The world view's, the menu's and the hero dialogs' signals.
  void _wire();

  // Campaign launch and resume order.
  void _on_campaign_setup_launch(const ojson& config);
  void _resume_loaded_world_state();
  // Raises the battle the human fights next, at the end of the frame; false when none waits.
  bool _raise_pending_human_battle();
  void _maybe_open_level_up();
  void _on_level_up_choice(const LevelUpChoice& choice);
  QList<QRect> _tutorial_targets(int step) const;

  // A campaign from the home screen: the continue button's slot, the save slots, and what follows a load.
  void _load_slot(const QString& slot_id);
  void _open_load_slots();
  void _after_home_load(bool ok);

  // The world game menu.
  void _populate_map_menu();
  void _on_map_command(int id);

  // Adventure casts from the world's skill book.
  int64_t _strategic_cast_home_hub() const;
  QString _strategic_cast_block_text(const QString& pid) const;
  void _on_strategic_skill_selected(const QString& pid);
  void _open_world_skill_book();

  QPushButton* map_menu = nullptr;
  QMenu* map_menu_popup = nullptr;

 private:
  void _show_message_dialog(const QString& text);
  // Decodes the campaign's factions' unit and battlefield art off the UI thread (at launch and load).
  void _warm_campaign_art();

  ScreenContext& _ctx;
  Links _links;
};

}  // namespace qdr
