// The town mode: into a town from the world map, back out, and the day ended from inside.

#include "ui/town/town_mode.h"

#include "ui/kit/screen_context.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_view.h"

namespace qdr {

TownMode::TownMode(ScreenContext& ctx, TownView* town_view, WorldMapView* world_view)
    : _ctx(ctx), _town_view(town_view), _world_view(world_view) {}

// The town lets go of its pictures as the root screen hides it (in the switch's own order).
void TownMode::leave(ShellMode) {}

void TownMode::enter(ShellMode) { _town_view->open_town(); }

void TownMode::retext() { _town_view->refresh_town(); }

void TownMode::_wire() {
  connect(_world_view, &WorldMapView::open_town_requested, this, [this](const QString& faction_id, int hub_id) {
    _town_view->city_art_faction = faction_id;
    _town_view->select_town(hub_id, faction_id);
    _ctx.show_mode(ShellMode::TOWN);
  });
  connect(_town_view, &TownView::skills_requested, _world_view, &WorldMapView::open_skills_requested);
  connect(_town_view, &TownView::back_requested, this, [this] {
    _world_view->save_checkpoint();
    _ctx.show_mode(ShellMode::WORLD);
  });
  connect(_town_view, &TownView::end_day_requested, this, [this] {
    _world_view->request_end_day(_town_view, [this] { _town_view->refresh_town(); });
  });
  connect(_town_view, &TownView::town_updated, _world_view, &WorldMapView::refresh_ui);
}

}  // namespace qdr
