#include "ui/hero/law_tree_modal.h"

#include <QPushButton>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/ui_text.h"

namespace qdr {

LawTreeModal::LawTreeModal(QWidget* parent)
    : ModalFrame("LawTreeModal", "HeroCard", "BtnHeroModalClose", parent) {}

void LawTreeModal::open_laws(const DataLoader& loader, WorldTurnSim& world_sim) {
  clear_rows();
  WorldTurnSim* world = &world_sim;
  for (size_t i = 0; i < loader.laws.size() && i < 12; ++i) {
    QString id = QString::fromStdString(loader.laws.ids()[i]);
    auto* b = new QPushButton(ui::tr_entity(id, QString::fromStdString(read_str(loader.laws.records()[i], "name_zh"))), _card);
    connect(b, &QPushButton::clicked, this, [this, world, id] {
      if (world->enact_law(0, id.toStdString())) {
        hide();
        emit law_enacted(id);
      }
    });
    add_row(b);
  }
  open_card(ui::tr_key("UI_LAWS"));
}

}  // namespace qdr
