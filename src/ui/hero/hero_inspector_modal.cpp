#include "ui/hero/hero_inspector_modal.h"

#include <QLabel>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/ui_text.h"

namespace qdr {

HeroInspectorModal::HeroInspectorModal(QWidget* parent)
    : ModalFrame("HeroInspectorModal", "HeroCard", "BtnHeroModalClose", parent) {}

void HeroInspectorModal::open_hero(const DataLoader& loader, const WorldTurnSim& world_sim, int64_t player_id) {
  PlayerView p = world_sim.player_view(player_id);
  if (!p.exists()) return;
  clear_rows();
  std::string hero_id = p.hero_id();
  const ojson* def = loader.heroes.find(hero_id);
  auto* l = new QLabel(ui::tr_fmt("UI_HERO_LEVEL_FMT", {p.hero_level()}), _card);
  l->setTextFormat(Qt::PlainText);
  add_row(l);
  open_card(ui::tr_entity(QString::fromStdString(hero_id), def ? QString::fromStdString(read_str(*def, "name_zh")) : QString()));
}

void HeroInspectorModal::open_battle_hero(const DataLoader& loader, const HexCombatSim& sim, int side,
                                          int player_side) {
  (void)loader;
  (void)sim;
  (void)player_side;
  if (side != 0 && side != 1) return;
  clear_rows();
  open_card(ui::tr_key("UI_HERO"));
}

}  // namespace qdr
