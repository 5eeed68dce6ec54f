#pragma once
// The routes of the human hero: taps on the map and the two-tap route protocol, the analysis a
// route card shows (cost, days, guards, what waits at the end), the move through the campaign,
// the walk along the drawn roads and the report of what the move ran into. The preview it works
// on is the canvas's (the draw pass and the route card read it); it reads the map through the
// canvas and reports through the canvas's signals.

#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/json_util.h"
#include "sim/campaign/campaign_records.h"
#include "sim/cell.h"
#include "sim/world/map_object.h"
#include "sim/world/world_grid.h"

namespace qdr {

class WorldMapCanvas;

// What the analysis of a previewed route tells: the status line, the confirm label, the card.
struct WorldRouteCard {
  QString summary;
  QString action;
  std::optional<QString> title;
  std::optional<QString> cost_label;
  std::optional<int> threat;
};

class WorldRouteController {
 public:
  explicit WorldRouteController(WorldMapCanvas& canvas) : _c(canvas) {}

  WorldRouteCard analyze_route_preview(const std::vector<Cell>& path, Cell goal) const;
  WorldRouteCard guard_intercept_preview(const MapObject& guard, Cell goal, Cell display, double remaining,
                                     bool affordable) const;
  int64_t object_guard_count(const MapObject& obj) const;
  int guard_threat(const MapObject& obj) const;
  QString threat_tag(const MapObject& obj) const;
  static QString stat_label(const std::string& stat);
  static QString gate_guard_label(const MapObject& guard);
  double total_preview_cost(const std::vector<Cell>& path) const;
  QString format_route_cost(const std::vector<Cell>& path) const;
  QString format_eta_tag(const std::vector<Cell>& path) const;
  std::string route_guard_key(Cell from, Cell step, const ZocMap& zoc) const;
  Cell find_nearest_water_crossing(Cell near) const;
  QString format_army_localized(const ojson& army) const;
  QString travel_block_message(const std::string& kind, const std::string& reason) const;
  void tap_map(QPointF pos, bool touch = false, bool double_click = false);
  void tap_hero(bool again);
  bool is_hero_tap(QPointF pos, Cell tapped) const;
  bool rival_hero_on(Cell cell) const;
  void handle_tile_tap(Cell cell, bool touch = false, bool double_click = false);
  void first_tap_preview(Cell cell);
  void direct_crossing(Cell cell, const std::string& kind);
  void set_route_plan(Cell goal, const RoutePlan& plan);
  void execute_pending_route();
  void finalize_after_move(Cell from, const std::vector<Cell>& walked, const MoveResult& result, Cell goal);
  void finish_hero_move(const MoveResult& result);
  void start_hero_walk(Cell from, const std::vector<Cell>& cells, std::function<void()> done);
  void end_hero_walk();
  void skip_hero_walk();
  void advance_hero_walk(double dt);
  QPointF walk_tile_pos() const;

 private:
  WorldMapCanvas& _c;
};

}  // namespace qdr
