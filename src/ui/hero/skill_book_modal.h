#pragma once
// The protocol book, for the battle and for the map. A plain list for now; the hero screens
// replace the bodies.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "data/json_util.h"
#include "ui/kit/modal_frame.h"

namespace qdr {

class DataLoader;
struct BattleHeroState;

class SkillBookModal : public ModalFrame {
  Q_OBJECT

 public:
  using CastBlock = std::function<QString(const QString&)>;
  explicit SkillBookModal(QWidget* parent = nullptr);

  void open_for_battle(const DataLoader& loader, const BattleHeroState& hero_state, bool cast_used,
                       bool phase_locked = false, const QStringList& fav_ids = {});
  void open_for_world(const DataLoader& loader, int64_t tokens, int64_t max_tokens, int64_t spell_power,
                      const ojson& hero_skills = ojson::object(), const ojson& hero_subs = ojson::array(),
                      CastBlock cast_block = nullptr);
  void resume_combat_book();

  bool last_opened_for_combat = false;

 signals:
  void combat_skill_selected(const QString& skill_id);
  void strategic_skill_selected(const QString& skill_id);
  void favorite_protocol_toggled(const QString& skill_id);
};

}  // namespace qdr
