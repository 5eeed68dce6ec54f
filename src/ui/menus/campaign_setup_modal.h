#pragma once
// The campaign set-up dialog (node `CampaignSetupModal`, layer 90): a curated map or a generated
// one (template, size, seed), the faction and its hero, players, mode and difficulty. Launching
// hands one `CampaignLaunchConfig` to the caller and closes the dialog. The curated map list, the
// preview card, the pack's background update and the hero picker live in
// campaign_setup_modal_maps.cpp.

#include <array>
#include <functional>
#include <map>
#include <memory>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "data/json_util.h"
#include "platform/backend/gateway_result.h"  // the JSON record type in signals
#include "ui/menus/menu_widgets.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qdr {

class DataLoader;
class CuratedLeaderboardModal;
class BoxPanel;
class TrimLabel;

// What the root screen hands the dialog; keys left out take the dialog's defaults.
struct CampaignSetupChoices {
  const DataLoader* loader = nullptr;
  QString faction = "FRONTIER_SCALE";
  QString mode = "BLACK_BOX";
  QString difficulty = "NORMAL";
  QString map_template = "STANDARD_RING";
  QString size = "STANDARD";
  int players = 5;
};

// The launch record (`CampaignLaunchConfig`), always with its nine keys: faction, hero_id, mode,
// difficulty, seed, curated_map, template, size, players; readers apply defaults to missing keys.
using CampaignLaunchConfig = ojson;

class CampaignSetupModal : public QWidget {
  Q_OBJECT

 public:
  static constexpr int LAYER = 90;
  static constexpr std::array<const char*, 5> FACTION_IDS{"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA",
                                                          "EMBODIED_WORLD", "SAFETY_GOVERNANCE"};
  using LaunchFn = std::function<void(const CampaignLaunchConfig&)>;

  static CampaignSetupModal* open_modal(QWidget* parent, const CampaignSetupChoices& choices, LaunchFn on_launch);
  ~CampaignSetupModal() override;

  const CampaignSetupChoices& choices() const { return _choices; }
  // The record a launch would send now (the seed drawn afresh); empty when a curated launch
  // would do nothing.
  CampaignLaunchConfig launch_config() const;
  // The launch button's press.
  void launch() { _on_launch_pressed(); }
  // The selected curated map's leaderboard panel; nullptr when the map is not in the pack.
  CuratedLeaderboardModal* open_selected_map_leaderboard(bool auto_fetch = true);

  // State readers for tests and the screenshot scene.
  const QString& tab_mode() const { return _tab_mode; }
  const QString& selected_curated_id() const { return _selected_curated_id; }
  int selected_players() const { return _selected_players; }
  const QString& selected_hero() const { return _selected_hero; }
  const QString& selected_faction() const { return _selected_faction; }
  QWidget* card() const { return _card; }

 signals:
  void launch_requested(const qdr::CampaignLaunchConfig& config);
  void closed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  CampaignSetupModal(QWidget* parent, const CampaignSetupChoices& choices);
  void _enter();
  void _build();
  void _layout_card();
  QWidget* _build_custom_panel(QWidget* parent);
  QWidget* _section(QWidget* parent, QVBoxLayout* col, const char* key);
  void _release();
  void _on_launch_pressed();
  CampaignLaunchConfig _make_config(bool read_seed_field) const;
  void _refresh_all();
  void _set_tab(const QString& tab);
  int _player_limit() const;
  QPushButton* _toggle(QWidget* parent, const QString& text, const QString& name);

  // campaign_setup_modal_maps.cpp
  void _rebuild_curated_cards();
  void _highlight_curated_cards();
  void _select_curated(const QString& map_id);
  QWidget* _build_preview_card(QWidget* parent);
  void _fill_preview();
  void _build_hero_picker(QWidget* parent, QVBoxLayout* col);
  void _refresh_heroes();
  void _pick_hero(int slot);
  void _trigger_background_sync();
  QString _map_name(const ojson& map) const;
  QString _map_desc(const ojson& map) const;

  CampaignSetupChoices _choices;
  std::unique_ptr<DataLoader> _own_loader;
  const DataLoader* _loader = nullptr;
  bool _mobile = false;
  bool _done = false;

  QString _tab_mode = "CURATED";
  QString _selected_curated_id;
  QString _selected_template;
  QString _selected_size;
  int _selected_players = 5;
  QString _selected_faction;
  QString _selected_game_mode;
  QString _selected_difficulty;
  QString _selected_hero;
  std::map<QString, int> _hero_choices;

  BoxPanel* _card = nullptr;
  QLabel* _pack_ver = nullptr;
  QPushButton* _tab_curated = nullptr;
  QPushButton* _tab_custom = nullptr;
  QLabel* _hint = nullptr;
  QScrollArea* _curated_area = nullptr;
  QScrollArea* _custom_area = nullptr;
  QScrollArea* _right_area = nullptr;
  QVBoxLayout* _curated_list = nullptr;
  std::map<QString, QPushButton*> _curated_cards;
  std::map<QString, QPushButton*> _template_btns, _size_btns, _mode_btns, _diff_btns;
  std::array<QPushButton*, 4> _player_btns{};
  QLabel* _tpl_desc = nullptr;
  QLineEdit* _seed_edit = nullptr;
  QPushButton* _faction_box = nullptr;
  QLabel* _diff_desc = nullptr;
  QPushButton* _launch_btn = nullptr;

  // Preview card.
  BoxPanel* _preview = nullptr;
  QLabel* _preview_thumb = nullptr;
  QLabel* _preview_title = nullptr;
  QLabel* _preview_sub = nullptr;
  QLabel* _preview_metrics = nullptr;
  QWidget* _record_row = nullptr;
  QLabel* _record_text = nullptr;
  QPushButton* _lb_btn = nullptr;

  // Hero picker.
  TrimLabel* _hero_name = nullptr;
  std::array<QPushButton*, 5> _hero_slots{};
  QLabel* _hero_details = nullptr;
};

}  // namespace qdr
