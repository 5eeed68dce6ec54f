#include "ui/hero/level_up_modal.h"

#include <QPushButton>

#include "data/data_loader.h"
#include "ui/kit/ui_text.h"

namespace qdr {

LevelUpModal::LevelUpModal(QWidget* parent)
    : ModalFrame("LevelUpModal", "HeroCard", "BtnHeroModalClose", parent) {}

void LevelUpModal::open_level_up(const DataLoader& loader, int64_t hero_level,
                                 const std::vector<LevelUpChoice>& choices) {
  _choices = choices;
  clear_rows();
  _close->hide();
  for (size_t i = 0; i < choices.size(); ++i) {
    const LevelUpChoice& c = choices[i];
    std::string id = c.kind == "SUB" ? c.sub_id : c.skill_id;
    const ojson* def = loader.skills.find(id);
    QString label = ui::tr_entity(QString::fromStdString(id), def ? QString::fromStdString(read_str(*def, "name_zh")) : QString());
    if (c.kind == "SKILL" && c.next_lv > 0) label += QString("  Lv %1").arg(c.next_lv);
    auto* b = new QPushButton(label, _card);
    b->setObjectName(QString("LevelUpChoice%1").arg(i));
    connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
    add_row(b);
  }
  open_card(ui::tr_fmt("UI_LEVEL_UP_FMT", {hero_level}));
}

void LevelUpModal::choose(size_t index) {
  if (index >= _choices.size()) return;
  LevelUpChoice c = _choices[index];
  hide();
  emit choice_selected(c);
}

}  // namespace qdr
