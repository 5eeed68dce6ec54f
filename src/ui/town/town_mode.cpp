// The town mode: into a town from the world map, back out, and the day ended from inside.

#include "ui/town/town_mode.h"

#include "ui/kit/screen_context.h"
#include "ui/kit/screen_links.h"
#include "ui/town/town_view.h"

namespace qdr {

TownMode::TownMode(ScreenContext& ctx, TownView* town_view) : _ctx(ctx), _town_view(town_view) {}

// The town lets go of its pictures as the root screen hides it (in the switch's own order).
void TownMode::leave(ShellMode) {}

void TownMode::hide_view(ShellMode) {
  // The town releases its pictures when left.
  if (!_town_view->isHidden()) _town_view->close_town();
  _town_view->hide();
}

void TownMode::show_view(ShellMode) {
  _ctx.links->set_full_bleed(true);
  _town_view->show();
}

void TownMode::enter(ShellMode) {
  _ctx.links->set_backdrop(QString(), QColor(Qt::white), false);
  _town_view->open_town();
}

void TownMode::retext() { _town_view->refresh_town(); }

void TownMode::open(const QString& faction_id, int hub_id) {
  _town_view->city_art_faction = faction_id;
  _town_view->select_town(hub_id, faction_id);
  _ctx.show_mode(ShellMode::TOWN);
}

}  // namespace qdr
