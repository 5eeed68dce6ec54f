// The canvas's own draw pass in its fixed order; each layer's renderer draws its part.

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

void WorldMapCanvas::_draw_frame(QPainter& p) {
  // Reset the per-frame collections; the layers that read them repaint.
  _atmosphere.begin_frame();
  layers.invalidate(WorldLayer::Ambient);
  _route_dots.clear();
  _route_flash.reset();
  layers.invalidate(WorldLayer::RouteFx);
  _minimap.begin_frame();
  _objects.begin_frame();
  // Without the terrain layer the background is the night (the ground view is filled with it).
  // Nothing more without a campaign or tiles, or for a map too large to draw.
  if (!world_sim || world_sim->map_tiles.empty() || !_map_drawable()) return;
  const double eff = _eff();
  // The fog image follows the revealed cells; the ground view is placed at cam_offset.
  if (_terrain.shown()) _terrain.update_fog();
  // The exit of the link under the hero is drawn even while fogged.
  const std::string kind = world_sim->travel_link_type(0);
  const Cell exit = kind.empty() ? Cell{-1, -1} : world_sim->travel_destination(0, kind);
  const std::string exit_key = world_sim->in_map(exit) ? cell_key(exit) : std::string();
  // Theme content.
  // Gate guards' zones mark the ground, beneath every sprite.
  if (_is_silicon_theme()) {
    if (eff >= 38.0) _atmosphere.cache_weather(eff);
    _overlays.draw_guard_zones(p, eff);
    _objects.draw_silicon_world(p, eff, world_sim->map_width, world_sim->map_height, exit_key);
  } else {
    _overlays.draw_star_tiles(p, eff);
    _overlays.draw_guard_zones(p, eff);
    for (const auto& e : world_sim->map_objects) {
      if (!e.obj.pos) continue;
      if (!world_sim->is_revealed(*e.obj.pos) && e.key != exit_key) continue;
      _objects.draw_star_object(p, e.obj, eff);
    }
  }
  // Guard count badges lie above every sprite.
  _objects.flush_guard_badges(p);
  // Obstacle edges along the route and the inspected cell.
  if (_is_silicon_theme()) _overlays.draw_obstacle_edges(p);
  // Route preview.
  if (world_sim->has_living_hero(0) && (!preview_path.empty() || _preview_via_link)) _overlays.draw_route_preview(p, eff);
  // Star heroes lie above the route line.
  if (!_is_silicon_theme()) _objects.draw_star_heroes(p, eff);
  // A previewed ferry or portal crossing.
  if (_travel_preview && world_sim->in_map(exit) && *_travel_preview == exit) _overlays.draw_travel_route(p);
  // Collapse, or the sanctum of BLACK_BOX.
  if (world_sim->collapse_active) _overlays.draw_collapse_overlay(p, eff);
  else if (world_sim->game_mode == "BLACK_BOX" && _has_players()) _overlays.draw_sanctum_beacon(p, eff);
  // Threat display.
  _overlays.draw_threat_display(p);
  // Hover, target label, minimap, sanctum banner.
  _overlays.draw_hover_and_target(p);
  _minimap.draw(p);
  _objects.draw_sanctum_preview(p);
}

}  // namespace qdr
