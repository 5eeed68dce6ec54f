#pragma once
// The level-up dialog: the offers of one level as cards; it closes only by a confirmed choice.

#include <vector>

#include <QPushButton>

#include "data/json_util.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/hero/hero_dialog.h"

class QButtonGroup;
class QHBoxLayout;

namespace qdr {

class DataLoader;

// One offer: a toggle card with a yellow border while hovered or selected.
class LevelUpChoiceCard : public QPushButton {
  Q_OBJECT

 public:
  LevelUpChoiceCard(bool branch, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool event(QEvent* e) override;

 private:
  bool _branch;
};

class LevelUpModal : public HeroDialog {
  Q_OBJECT

 public:
  explicit LevelUpModal(QWidget* parent = nullptr);
  void open_level_up(const DataLoader& loader, int64_t hero_level, const std::vector<LevelUpChoice>& choices);
  // The same from choice records (`next_lv`, else `next_level`; an optional `desc`).
  void open_level_up(const DataLoader& loader, int64_t hero_level, const ojson& choices);

  // What each level of a talent gives, as the card tells it.
  static QString _talent_gain(const std::string& skill_id, int64_t level);

  // Test accessors: the offers, and a press on card `index` followed by the confirm button.
  const std::vector<LevelUpChoice>& offered() const { return _choices; }
  void choose(size_t index);
  const std::vector<LevelUpChoiceCard*>& cards() const { return _cards; }
  QPushButton* confirm_button() const { return _confirm; }
  QLabel* title_label() const { return _title; }
  QLabel* subtitle_label() const { return _subtitle; }
  QWidget* row() const { return _row; }

  // The selected choice (a copy); empty while nothing is selected.
  ojson _pending;

 signals:
  void choice_selected(const qdr::LevelUpChoice& choice);

 protected:
  void dismiss() override {}  // a choice must be taken

 private:
  void _select(const ojson& choice, const QString& confirm_text);
  void _confirm_pressed();

  std::vector<LevelUpChoice> _choices;
  std::vector<LevelUpChoiceCard*> _cards;
  QButtonGroup* _group = nullptr;
  QLabel* _title = nullptr;
  QLabel* _subtitle = nullptr;
  QPushButton* _confirm = nullptr;
  QWidget* _head = nullptr;
  QWidget* _row = nullptr;
  QHBoxLayout* _row_layout = nullptr;
};

}  // namespace qdr
