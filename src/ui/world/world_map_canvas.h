#pragma once
// The control the campaign is played on: the square-grid world of the one WorldTurnSim, its camera,
// its two art themes, the frame's layers and the map's atmosphere. Created unbound by the campaign
// screen, bound at every start and load; it reads the campaign through the rules' accessors and
// reports upward by its nine signals.
//
// Layers, back to front: terrain (baked per binding by the theme's Effect, moved and scaled by the
// camera), ambient (weather and lights, 15 Hz), the canvas's own draw pass, the route effect (15 Hz).
// All four are cached images composited in one paint; a 15 Hz tick re-renders its own layer only.
//
// The canvas is a facade: it keeps the binding, the frame tick, the layer cache and the art
// (textures and small bakes on one BakeCache), and hands the work to its parts, each with its own
// state:
//   WorldCamera           tile size, zoom, offset and HUD insets; cell <-> screen, clamp, centring
//   WorldTerrainRenderer  the map's ground queries, the baked terrain, its fog, the obstacle
//                         clusters and the squares of the ground view
//   WorldRoads            the road network, its ribbons per zoom and fog, and what they drew
//   WorldObjectsRenderer  sites, heroes, props, pennants and the pass's guard badges
//   WorldOverlayRenderer  what explains the map: guard zones, the route preview, threat, hover
//   WorldAtmosphere       weather anchors, lights and the ambient clock
//   WorldMinimap          the minimap's picture, whether it is open and where it stands
//   WorldInput            pointer, key and long-press input turned into taps, pans and zooms
//   WorldRouteController  taps, the route protocol, the route card's analysis and the hero's walk
//   WorldTownActions      the own-town tap and the enter-or-march panel beside the town

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/campaign/campaign_records.h"
#include "sim/cell.h"
#include "sim/world/world_grid.h"
#include "sim/world/map_object.h"
#include "ui/kit/effect.h"
#include "ui/kit/bake_cache.h"
#include "ui/kit/canvas.h"
#include "ui/world/road_network.h"
#include "ui/world/world_atmosphere.h"
#include "ui/world/world_camera.h"
#include "ui/world/world_input.h"
#include "ui/world/world_minimap.h"
#include "ui/world/world_objects_renderer.h"
#include "ui/world/world_overlay_renderer.h"
#include "ui/world/world_roads.h"
#include "ui/world/world_route_controller.h"
#include "ui/world/world_terrain_renderer.h"
#include "ui/world/world_town_actions.h"
#include "ui/world/world_bakes.h"
#include "ui/world/world_layer_cache.h"

class QPushButton;

namespace qdr {

class DataLoader;
class WorldSoundscape;
class WorldTurnSim;

class WorldMapCanvas : public QWidget {
  Q_OBJECT

 public:
  static constexpr double MIN_ZOOM = 0.65;
  static constexpr double DESKTOP_MAX_ZOOM = 3.0;
  static constexpr double MOBILE_MAX_ZOOM = 3.5;
  static constexpr int HERO_DOUBLE_TAP_MS = 300;
  static constexpr double LONG_PRESS_SEC = 0.5;
  static constexpr double HERO_WALK_STEP_SEC = 0.08;
  static constexpr double ROAD_SHIFT_LIMIT = 0.1;
  static constexpr QPointF DOCK_OFFSET{0.45, 0.41};
  static constexpr QPointF SILICON_DOCK_OFFSET{0.62, 0.68};
  static constexpr std::array<Cell, 4> CARDINAL_STEPS{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  static constexpr const char* STAR_DIR = "assets/star_map/";
  static constexpr const char* SILICON_DIR = "assets/silicon_map/";
  static constexpr const char* SANCTUM_LANDMARK = "assets/star_map/core.png";
  static constexpr const char* SANCTUM_LANDMARK_V4 = "assets/landmarks/sanctum/black_box_sanctum.png";
  static constexpr const char* SANCTUM_BANNER = "assets/landmarks/sanctum/black_box_sanctum_banner.jpg";
  static constexpr std::array<const char*, 6> REEFS{"ice_reef", "fiber_reef", "iron_reef",
                                                    "wreck_reef", "ring_reef", "iron_reef"};
  static constexpr std::array<const char*, 6> SECTOR_COLORS{"#82BDF2", "#37C796", "#CCA557",
                                                            "#D97752", "#B29ADC", "#9B6EB5"};
  static constexpr std::array<const char*, 6> WEATHER_TINTS{"#f5fbff", "#adffb4", "#ffb26b",
                                                            "#ffda99", "#d1e7ff", "#c799ff"};
  static constexpr std::array<const char*, 5> THREAT_COLORS{"#22C55E", "#38BDF8", "#FACC15", "#FB923C", "#EF4444"};
  // Faction -> owner colour and emblem shape.
  struct OwnerStyleRow {
    const char* faction;
    const char* color;
    const char* shape;
  };
  static constexpr std::array<OwnerStyleRow, 5> FACTION_OWNER_STYLES{{{"FRONTIER_SCALE", "#38BDF8", "diamond"},
                                                                     {"OPEN_DIFFUSION", "#22C55E", "circle"},
                                                                     {"SOVEREIGN_INFRA", "#F59E0B", "square"},
                                                                     {"EMBODIED_WORLD", "#FB7185", "triangle"},
                                                                     {"SAFETY_GOVERNANCE", "#C084FC", "hex"}}};
  // A side longer than this (a save far beyond any generated or curated map) is not drawn.
  static constexpr int MAX_DRAWN_SIDE = 512;
  // No baked picture holds more pixels than this.
  static constexpr int64_t MAX_BAKE_PIXELS = 64ll * 1000 * 1000;
  // Cleared and spent sites: their sprite in grey tones, then this tint.
  static constexpr const char* SPENT_GREY = "#8C93A0";
  // Ground texels per cell of the baked terrain (fewer on very large maps).
  static constexpr int TERRAIN_TEXELS = 32;

  explicit WorldMapCanvas(QWidget* parent = nullptr);
  ~WorldMapCanvas() override;

  // ---- offered to the campaign screen and the root screen ----
  void bind_world(const DataLoader& loader, WorldTurnSim& world_sim);
  void set_hud_bounds(double top, double right, double bottom, double left);
  void center_on_hero();
  bool is_hero_centered(double tolerance_px = 48.0) const;
  void center_on_cell(Cell cell);
  void set_zoom_delta(double delta);
  bool toggle_mobile_minimap();
  // Screen rectangles the world tutorial points at, in global coordinates.
  QList<QRect> tutorial_targets(int step) const;
  bool is_hero_walking() const { return _walking; }
  void clear_route_preview();
  void confirm_route_preview();
  // Taps, routes and the hero walk (the route controller).
  void select_tile_direct(Cell cell);
  void select_travel_destination();
  bool has_queued_route();
  void continue_queued_route();
  QString get_route_action() const;
  // Pointer input and every move it would start; the campaign screen switches it off while the
  // rivals take their turns.
  void set_input_enabled(bool on);
  bool input_enabled() const { return _input_on; }
  // The player's own towns (world_map_canvas_town.cpp).
  MapObject get_selected_own_town() const;
  void manage_selected_town();
  bool uses_touch_town_actions() const;
  QString get_town_march_action();
  void refresh_town_actions();
  // The cell the open inspect card is about ((-1, -1) = none).
  void set_inspected_land_cell(Cell cell);

  // The theme chosen by the game's user arguments: the last "--theme=..." wins, none keeps `current`.
  static QString theme_from_args(const QStringList& args, const QString& current);

  // ---- state (the fields the view and the tests read) ----
  const DataLoader* loader = nullptr;
  WorldTurnSim* world_sim = nullptr;
  bool _mobile_zoom = false;
  QString overworld_theme = "silicon_v4";
  bool _needs_opening_frame = true;
  int inspected_enemy_pid = -1;
  Cell _inspected_land_cell{-1, -1};
  int64_t _hero_tap_until = 0;
  QPointF _fling_velocity{0.0, 0.0};
  bool _long_press_fired = false;
  // Keys held for panning (W A S D and the arrows).
  std::set<int> _held_keys;

  // Route preview, filled by the route protocol.
  std::vector<Cell> preview_path;
  std::optional<Cell> pending_goal;
  bool _preview_via_link = false;
  Cell _preview_link_exit{-1, -1};
  std::optional<Cell> _travel_preview;
  // Route-effect layer input (the dots along a payable route, the flash at its guard) and clock.
  const std::vector<std::pair<QPointF, QPointF>>& route_dots() const { return _route_dots; }
  const std::optional<QPointF>& route_flash() const { return _route_flash; }
  // Sets the 15 Hz clock of the route effect (and its last tick, if given).
  void set_route_fx_clock(double time, std::optional<int> tick = std::nullopt) {
    _route_fx_time = time;
    if (tick) _route_fx_tick = *tick;
  }

  // ---- theme and geometry ----
  bool _is_silicon_theme() const { return overworld_theme != "star_v3"; }
  QPointF _dock_offset() const { return _is_silicon_theme() ? SILICON_DOCK_OFFSET : DOCK_OFFSET; }
  double _max_zoom() const { return _mobile_zoom ? MOBILE_MAX_ZOOM : DESKTOP_MAX_ZOOM; }
  double _eff() const { return _camera.eff(); }
  Cell _pixel_to_cell(QPointF p) const;
  QPointF _cell_center(Cell c) const;
  // The map cells whose squares touch the canvas at tile size `eff` (empty when none do).
  QRect _visible_cells(double eff) const;
  bool _has_players() const;
  // The map is too large to draw (or empty): the frame is the flat background.
  bool _map_drawable() const;

  // ---- camera (world_camera.cpp; the face in world_map_canvas_camera.cpp) ----
  WorldCamera& camera() { return _camera; }
  const WorldCamera& camera() const { return _camera; }
  QSize _map_size() const;
  void _frame_opening();
  void _clamp_cam();
  QPointF _clamped(QPointF cam, double z) const;
  void _pan_camera_from_minimap(QPointF pos);
  void _apply_zoom(double target, QPointF about);
  QPointF _center_cam_on(Cell cell) const;

  // ---- per-frame update ----
  void _on_frame(double dt);

  // ---- textures ----
  // Every texture the canvas loads, misses cached too.
  QImage _load_tex(const QString& path);
  // The hero portrait as a 96 x 96 disc with a soft rim; cached by path.
  QImage _load_circular_portrait(const QString& path);
  // `path` ready to blit at `size` (pre-scaled once, kept by the sprite cache).
  QPixmap _sprite(const QString& path, QSize size, const QColor* tint = nullptr);
  // An asset path built from a data id: only ids of capitals, digits and underscores, lower-cased
  // unless `keep_case` (unit sprites are named by the unit id itself).
  static QString _data_id_path(const QString& pattern, const std::string& id, bool keep_case = false);
  // A portrait path from data: relative, plain parts, no "..".
  static QString _portrait_asset_path(const std::string& portrait);

  // ---- the ground: terrain, fog and the squares of the ground view (world_terrain_renderer.cpp) ----
  WorldTerrainRenderer& terrain() { return _terrain; }
  const WorldTerrainRenderer& terrain() const { return _terrain; }

  // ---- pointer and key input, the long press (world_input.cpp, world_inspect.cpp) ----
  WorldInput& input() { return _input; }
  const WorldInput& input() const { return _input; }

  // ---- sites, heroes and their props (world_objects_renderer.cpp) ----
  WorldObjectsRenderer& objects() { return _objects; }

  // ---- roads of "silicon_v4" (world_roads.cpp) ----
  // Where the hero and the route stand on a cell, in cell units: the road's anchor there, if near.
  QPointF road_visual_point(Cell cell) const { return _roads.visual_point(cell); }
  WorldRoads& roads() { return _roads; }

  // ---- frame draw, in its fixed order (world_map_canvas_draw.cpp) ----
  void _draw_frame(QPainter& p);
  // Redraws the canvas's own pass (and the view of the ground after a camera move).
  void _redraw(bool camera_moved = false);

  // ---- small bakes the layers share (world_map_canvas_atmosphere.cpp) ----
  // Blits a small picture made once by `paint` (origin at its centre) and kept under `key`.
  void _blit_baked(QPainter& p, QPointF centre, const world_bakes::ShadowKey& key, int side,
                   const std::function<void(QPainter&)>& paint);
  // The soft disc (kind 0) or the mountain shadow disc (kind 1) multiplied by a colour, made once.
  QImage _tinted_disc(const QColor& c, int kind = 0) const;
  // A 96 x 96 white radial disc: opaque at the centre, the given alphas at two radii, clear at the rim.
  static QImage _radial_disc(double t1, double a1, double t2, double a2);
  // Weather and lights (world_atmosphere.cpp).
  WorldAtmosphere& atmosphere() { return _atmosphere; }

  // ---- layers ----
  WorldLayerCache layers;
  // Counts of layer renders, for the tests of what a tick repaints.
  struct LayerRenders {
    int64_t terrain = 0;
    int64_t terrain_view = 0;
    int64_t content = 0;
    int64_t ambient = 0;
    int64_t route_fx = 0;
  };
  const LayerRenders& renders() const { return _renders; }
  // Renders every stale layer into the cache (what a paint does before compositing).
  void _render_layers();
  void _composite(QPainter& p);

  // ---- routes (world_route_controller.cpp, world_route_card.cpp; the face in _routes.cpp) ----
  // What the analysis of a previewed route tells: the status line, the confirm label, the card.
  using RouteCard = WorldRouteCard;
  WorldRouteController& routes() { return _routes; }
  const WorldRouteController& routes() const { return _routes; }
  std::optional<RouteCard> route_card(const QString& message) const;
  bool _route_preview_exists() const { return pending_goal && (!preview_path.empty() || _preview_via_link); }

  void _status(const QString& text) { emit tile_previewed(text); }
  void _sfx(const char* kind) const;

  std::vector<QPointF> _walk_points;
  double _walk_progress = -1.0;

  // ---- minimap (world_minimap.cpp) ----
  static constexpr std::array<const char*, 6> SILICON_MINIMAP_COLORS{"#B8DCFA", "#2E6F52", "#8F7347",
                                                                     "#A65B3F", "#8D7FA8", "#271D38"};
  WorldMinimap& minimap() { return _minimap; }
  const WorldMinimap& minimap() const { return _minimap; }

  // ---- own-town actions (world_town_actions.cpp; the face in world_map_canvas_town.cpp) ----
  WorldTownActions& town_actions() { return _town; }


 signals:
  void inspect_hero_requested();
  void map_updated();
  void open_town_requested(const QString& faction_id, int hub_id);
  void map_encounter_requested(const QString& obj_key);
  void enemy_hero_encounter_requested(int enemy_pid);
  void chest_requested(const QString& obj_key);
  void tile_previewed(const QString& info_text);
  void tile_long_pressed(QPoint cell, const qdr::TileInspectInfo& inspect_info);
  void castle_tap_ambiguity(QPoint castle_cell, QPoint adjacent_cell, const QString& castle_faction,
                            bool is_own_castle, int hub_id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The collaborators are the canvas's own parts: they share its context (map, camera, art).
  friend class WorldAtmosphere;
  friend class WorldInput;
  friend class WorldMinimap;
  friend class WorldObjectsRenderer;
  friend class WorldOverlayRenderer;
  friend class WorldRoads;
  friend class WorldRouteController;
  friend class WorldTerrainRenderer;
  friend class WorldTownActions;
  QElapsedTimer _clock;

  // The parts (see the top of this file).
  WorldCamera _camera;
  LayerRenders _renders;
  std::vector<std::pair<QPointF, QPointF>> _route_dots;
  std::optional<QPointF> _route_flash;
  double _route_fx_time = 0.0;
  int _route_fx_tick = -1;
  WorldTerrainRenderer _terrain{*this};
  WorldInput _input{*this};
  WorldOverlayRenderer _overlays{*this};
  WorldObjectsRenderer _objects{*this};
  WorldRoads _roads{*this};
  WorldAtmosphere _atmosphere{*this};
  WorldRouteController _routes{*this};
  WorldMinimap _minimap{*this};
  WorldTownActions _town{*this};

  // Gestures under way, the preview's link details, the walk and the town actions' controls.
  bool _mouse_dragging = false;
  int _touches_down = 0;
  bool _long_press_armed = false;
  double _long_press_elapsed = 0.0;
  QPointF _long_press_pos;
  bool _alt_held = false;
  Cell _preview_link_entry{-1, -1};
  QString _preview_link_kind;
  std::vector<Cell> _preview_post_path;
  // Walk of the human hero; `_walking` while the animation runs (world_map_canvas_routes.cpp).
  bool _walking = false;
  // Every small bake of the canvas: typed keys, a byte budget, dropped on bind and zoom.
  mutable BakeCache bakes{world_bakes::BUDGET_BYTES};
  double _bakes_zoom = -1.0;
  double _walk_elapsed = 0.0;
  std::function<void()> _walk_done;
  std::map<int, QPointF> _touches;
  QPointF _touch_start;
  bool _touch_moved = false;
  int64_t _last_drag_time_ms = 0;
  bool _minimap_dragging = false;
  bool _dragging = false;
  bool _drag_moved = false;
  bool _double_click = false;
  QPointF _drag_start_pos;
  QPointF _drag_start_cam;
  Cell _hover_cell{-1, -1};
  int _input_handler = 0;
  bool _input_on = true;
  bool _touch_town_route = false;
  QWidget* _town_actions = nullptr;
  QPushButton* _town_manage = nullptr;
  QPushButton* _town_march = nullptr;
  QPointer<QObject> _frame_driver;

 public:
  // The beds of ambient sound that follow the camera (world_soundscape.cpp).
  WorldSoundscape& soundscape() { return *_soundscape; }
  void _silence_soundscape();

 private:
  std::unique_ptr<WorldSoundscape> _soundscape;
};

}  // namespace qdr

Q_DECLARE_METATYPE(qdr::TileInspectInfo)
