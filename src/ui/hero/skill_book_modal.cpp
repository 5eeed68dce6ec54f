#include "ui/hero/skill_book_modal.h"

#include <QPushButton>

#include "data/data_loader.h"
#include "sim/battle/battle_records.h"
#include "ui/kit/ui_text.h"

namespace qdr {

SkillBookModal::SkillBookModal(QWidget* parent)
    : ModalFrame("SkillBookModal", "HeroCard", "BtnHeroModalClose", parent) {}

void SkillBookModal::open_for_battle(const DataLoader& loader, const BattleHeroState& hero_state, bool cast_used,
                                     bool phase_locked, const QStringList& fav_ids) {
  (void)fav_ids;
  last_opened_for_combat = true;
  clear_rows();
  for (const auto& id : hero_state.protocols) {
    if (!id.is_string()) continue;
    QString pid = QString::fromStdString(id.get<std::string>());
    const ojson* def = loader.protocols.find(id.get<std::string>());
    auto* b = new QPushButton(ui::tr_entity(pid, def ? QString::fromStdString(read_str(*def, "name_zh")) : pid), _card);
    b->setEnabled(!phase_locked && !cast_used);
    connect(b, &QPushButton::clicked, this, [this, pid] {
      hide();
      emit combat_skill_selected(pid);
    });
    add_row(b);
  }
  open_card(ui::tr_key("UI_PROTOCOLS"));
}

void SkillBookModal::open_for_world(const DataLoader& loader, int64_t tokens, int64_t max_tokens, int64_t spell_power,
                                    const ojson& hero_skills, const ojson& hero_subs, CastBlock cast_block) {
  (void)tokens;
  (void)max_tokens;
  (void)spell_power;
  (void)hero_skills;
  (void)hero_subs;
  last_opened_for_combat = false;
  clear_rows();
  for (size_t i = 0; i < loader.protocols.size(); ++i) {
    const ojson& def = loader.protocols.records()[i];
    QString pid = QString::fromStdString(loader.protocols.ids()[i]);
    QString reason = cast_block ? cast_block(pid) : QString();
    QString label = ui::tr_entity(pid, QString::fromStdString(read_str(def, "name_zh")));
    auto* b = new QPushButton(reason.isEmpty() ? label : label + "  —  " + reason, _card);
    b->setObjectName("Proto_" + pid);
    b->setEnabled(reason.isEmpty());
    connect(b, &QPushButton::clicked, this, [this, pid] {
      hide();
      emit strategic_skill_selected(pid);
    });
    add_row(b);
  }
  open_card(ui::tr_key("UI_PROTOCOLS"));
}

void SkillBookModal::resume_combat_book() {
  if (last_opened_for_combat) open_card(ui::tr_key("UI_PROTOCOLS"));
}

}  // namespace qdr
