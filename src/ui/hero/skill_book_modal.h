#pragma once
// The protocol book, for the battle and for the campaign map: protocols to cast (two tabs), pins
// for the battle bar's favourites, and the hero's talents with their expert branches.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "data/json_util.h"
#include "sim/battle/battle_records.h"
#include "ui/hero/hero_dialog.h"

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace qdr {

class DataLoader;

class SkillBookModal : public HeroDialog {
  Q_OBJECT

 public:
  using CastBlock = std::function<QString(const QString&)>;
  static constexpr int MAX_PINS = 3;

  explicit SkillBookModal(QWidget* parent = nullptr);

  void open_for_battle(const DataLoader& loader, const BattleHeroState& hero_state, bool cast_used,
                       bool phase_locked = false, const QStringList& fav_ids = {});
  void open_for_world(const DataLoader& loader, int64_t tokens, int64_t max_tokens, int64_t spell_power,
                      const ojson& hero_skills = ojson::object(), const ojson& hero_subs = ojson::array(),
                      CastBlock cast_block = nullptr);
  void resume_combat_book();

  static QColor _school_color(const QString& school);
  static QString _school_label(const QString& school);

  // One listed protocol as the book shows it.
  struct Entry {
    QString id;
    QString name;
    QString school;
    int64_t level = 1;
    int64_t cost = 0;
    QString reason;  // empty: castable
    QString text;    // the card's two lines
  };
  // The protocols the active tab lists, in order (what the list shows).
  std::vector<Entry> _entries() const;
  void set_tab(const QString& tab);
  void set_school(const QString& school);
  void toggle_pin(const QString& id);

  // Test accessors.
  QWidget* filter_bar() const { return _filter_bar; }
  QWidget* list_widget() const { return _list; }
  QScrollArea* list_scroll() const { return _scroll; }
  QLabel* token_pill() const { return _pill_text; }

  const DataLoader* _loader = nullptr;
  QString _mode = "COMBAT";
  QString _active_tab = "COMBAT";
  QString _active_school = "ALL";
  QStringList _available_ids;
  CastBlock _world_cast_block;
  QStringList _favorite_ids;
  int64_t _hero_tokens = 0;
  int64_t _hero_max_tokens = 0;
  int64_t _hero_sp = 1;
  bool _cast_used = false;
  bool _phase_locked = false;
  BattleHeroState _battle_hero;
  ojson _hero_skills = ojson::object();
  ojson _hero_subs = ojson::array();
  bool last_opened_for_combat = false;

 signals:
  void combat_skill_selected(const QString& skill_id);
  void strategic_skill_selected(const QString& skill_id);
  void favorite_protocol_toggled(const QString& skill_id);

 private:
  void _rebuild_all();
  void _rebuild_filter_bar();
  void _rebuild_list();
  void _build_protocols();
  void _build_talents();
  void _pick(const QString& id);

  QLabel* _title = nullptr;
  QLabel* _pill_text = nullptr;
  QPushButton* _close = nullptr;
  std::vector<QPushButton*> _tabs;
  QWidget* _filter_bar = nullptr;
  QHBoxLayout* _filter_layout = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _list = nullptr;
  QGridLayout* _grid = nullptr;
};

}  // namespace qdr
