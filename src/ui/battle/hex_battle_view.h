#pragma once
// HexBattleView: the battle screen's board. Shows one running battle on the 11x7 hex board, turns
// taps and clicks into battle commands, animates what each command did and plays the computer side.
// The root screen reuses one view for every battle through bind_sim.
//
// Files by topic: _geometry (metrics, projection, camera), _input, _stage (backdrop, art),
// _control (commands, targeting), _cues (cue timeline, pacing, auto play), _draw (the drawing pass).

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTransform>
#include <QVariantMap>
#include <QWidget>

#include "sim/battle/hex_combat_sim.h"
#include "ui/battle/battle_effects.h"
#include "ui/battle/battle_bakes.h"
#include "ui/battle/battle_motion.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/online_board.h"

class QPainter;
class QTouchEvent;
class QMouseEvent;
class QWheelEvent;
class QNativeGestureEvent;

namespace qdr {


class HexBattleView : public QWidget, public OnlineBoard {
  Q_OBJECT

 public:
  // (command, args) -> applied; set by the root for an online arena battle.
  using OnlineAction = std::function<bool(const std::string& command, const ojson& args)>;
  // Test and tool seam: every effect the view plays (kind, trim in dB, pitch).
  using SfxSink = std::function<void(const QString& kind, double trim_db, double pitch)>;

  struct Popup {
    Cell cell{-1, -1};
    QString text;
    QColor color;
    double life = 0.0;
    double duration = 0.0;
    bool crit = false;
  };

  static constexpr double CAM_ZOOM_MIN = 1.0;
  static constexpr double CAM_ZOOM_MAX = 1.8;
  static constexpr double FEEDBACK_TIME = 0.34;
  static constexpr double APEX_TIME = 0.72;
  static constexpr double APEX_IMPACT_DELAY = 0.24;
  static constexpr double TAP_SLOP = 18.0;
  static constexpr double TAP_SLOP_ZOOMED = 12.0;
  static constexpr double PICK_RADIUS = 1.15;
  static constexpr int INSTANT_FINISH_TURNS = 400;
  static constexpr int HEADLESS_REPLY_TURNS = 30;
  static constexpr const char* DEFAULT_FLOOR = "assets/battlefields/desert_compute_floor.jpg";
  static constexpr const char* DEFAULT_COVER = "assets/battlefields/server_cooling_cover.png";
  // Rings, plates and glows with the poses: a full cache drops the least recently drawn first.
  static constexpr int64_t BAKE_BUDGET_BYTES = 224LL * 1024 * 1024;
  // What a mesh of 11 x 11 points counts against the budget.
  static constexpr int64_t JOINT_MESH_BYTES = 8 * 1024;

  // Horizon fraction and row squash of a floor file.
  struct Horizon {
    double h;
    double s;
  };
  static Horizon battlefield_horizon(const QString& floor_file);
  static QColor floor_light(const QString& floor_file);
  static QColor unit_vfx_color(const std::string& unit_id) { return _unit_vfx_color(unit_id); }

  explicit HexBattleView(QWidget* parent = nullptr);
  ~HexBattleView() override;

  // ---- State the root screen reads and writes ----
  std::shared_ptr<HexCombatSim> sim;
  int player_side = 0;
  OnlineAction online_action;
  bool online_input_locked = false;

  // The online room's view of the board (the fields above).
  int board_side() const override { return player_side; }
  void set_board_side(int side) override { player_side = side; }
  bool board_locked() const override { return online_input_locked; }
  void set_board_locked(bool locked) override { online_input_locked = locked; }
  void set_online_sender(Sender sender) override { online_action = std::move(sender); }
  void board_action_applied() override { _post_action(); }
  void board_refresh() override { refresh_network_battle(); }
  bool board_perform(const std::string& command, const ojson& args) override { return perform_action(command, args); }

  std::string selected_protocol_id;
  std::string targeting_mode = "NONE";
  Cell pending_move_cell{-1, -1};
  std::map<Cell, int> reachable_cells;
  Cell hovered_cell{-1, -1};
  int queue_highlighted_stack_idx = -1;
  Cell tactics_selected_cell{-1, -1};
  bool _deployment_selection_explicit = false;
  Cell _touch_enemy{-1, -1};
  Cell _touch_target_cell{-1, -1};
  std::vector<Cell> _placement_obstacles;
  std::map<Cell, bool> _blocked_placements;
  std::map<int, QPointF> _touches;
  QPointF _touch_start;
  bool _touch_tracking = false;
  bool _touch_moved = false;
  bool _touch_panning = false;  // the pan has taken its first step from the start point
  QPointF _touch_pan_last;
  double cam_zoom = 1.0;
  QPointF cam_pan{0.0, 0.0};
  double hex_radius = 30.0;
  double hex_y_scale = 0.78;
  QPointF board_origin{60.0, 44.0};
  double _floor_top_y = 0.0;
  double _floor_profile_x = 0.36;
  QString _bg_file = "desert_compute_floor.jpg";
  QImage _bg_tex;
  QImage _obstacle_tex;
  double _stage_time = 0.0;
  bool _stage_motion = false;
  Cell _focus_cell{-1, -1};
  Cell _aim_cell{-1, -1};
  std::vector<CombatCue> _feedback;
  std::vector<Popup> _popups;
  std::map<int, StackHealth> _last_health;
  double _shake_life = 0.0;
  double _shake_duration = 0.16;
  double _shake_mag = 0.0;
  double _idle_clock = 0.0;
  int _idle_draw_tick = 0;
  bool _ai_running = false;
  double _ai_timer = 0.0;
  double ai_step_delay = 0.22;
  bool auto_play = false;
  double auto_speed = 1.0;
  SfxSink sfx_sink;

  // ---- Geometry and camera (hex_battle_view_geometry.cpp) ----
  QPointF hex_to_pixel(Cell cell) const;
  QPointF hex_to_screen(Cell cell) const;
  Cell pixel_to_hex(QPointF point) const;
  void _recompute_hex_metrics();
  void _clamp_cam();
  void _zoom_at(QPointF old_pivot, QPointF new_pivot, double factor);
  QTransform _cam_xform() const;
  // The camera combined with a local placement (position, rotation in radians, scale); plain camera by default.
  void _set_board_transform(QPainter& p, QPointF pos = QPointF(0, 0), double rotation = 0.0,
                            QPointF scale = QPointF(1, 1)) const;
  QPointF _screen_to_board(QPointF point) const;
  bool _compact_feedback() const;
  bool _compact_board() const;
  bool _castle_siege() const;
  bool _mirror_board() const;
  bool _is_mobile() const;

  // ---- Art and stage (hex_battle_view_stage.cpp) ----
  void set_battlefield_art(const QString& path, const QString& obstacle_path = DEFAULT_COVER);
  const QImage* _get_unit_texture(const std::string& unit_id);
  static QImage _load_unit_png(const QString& path);
  void _advance_stage(double dt, bool eco);
  void _draw_stage(QPainter& p);
  // `on_board`: the painter draws in board coordinates, so rows off the board may be left out.
  void _stage_glow(QPainter& p, QPointF center, QPointF radius, const QColor& tint, bool on_board = false);
  void _range_edges(Cell cell, QPointF center, std::vector<QLineF>& segments) const;
  void _draw_base_ring(QPainter& p, QPointF center, const QColor& color, bool focused);

  // ---- Control (hex_battle_view_control.cpp) ----
  void bind_sim(std::shared_ptr<HexCombatSim> battle);
  bool perform_action(const std::string& command, const ojson& args = ojson::array());
  void set_selected_protocol(const std::string& pid);
  bool start_ult_targeting();
  bool start_drone_targeting();
  bool confirm_pending_target();
  void cancel_targeting();
  void inspect_stack_by_index(int idx);
  void set_queue_highlight(int idx);
  void refresh_network_battle();
  void _handle_touch_cell(Cell cell);
  void _handle_cell_click(Cell cell);
  // Valid flag and hint key ("" when none).
  std::pair<bool, QString> _validate_targeting_cell(Cell cell);
  bool _is_placeable(Cell cell);
  Cell _pick_melee_approach_cell(Cell target) const;
  void _ensure_deployment_selection();
  void _refresh_reachable();
  bool _is_beneficial_protocol(const std::string& pid) const;
  bool _is_barrier_target() const;
  int _reach_steps(Cell cell) const;

  // ---- Cues, pacing, auto play (hex_battle_view_cues.cpp) ----
  void _process(double dt);
  void _consume_combat_events();
  void _start_cue(CombatCue& cue);
  void _trigger_shake(double magnitude, double duration = 0.14);
  void _capture_health();
  void _post_action();
  void resume_ai_if_needed();
  void start_auto_play();
  void stop_auto_play();
  void finish_auto_play_instantly();
  // The living stacks as the board shows them (health from before a blow still waiting to land).
  std::vector<const BattleStack*> _visible_stacks();
  double _hit_flash_weight(int stack_idx) const;
  static QColor _unit_vfx_color(const std::string& unit_id);
  void _play_sfx(const QString& kind, double trim_db = 0.0, double pitch = 1.0);

  // ---- Drawing (hex_battle_view_draw.cpp) ----
  void _draw_hex(QPainter& p, QPointF center, double radius, const QColor& fill, const QColor& border,
                 double width = 1.5) const;
  static double _tier_sprite_scale(int tier, bool is_compact);
  int _unit_facing(int side) const;
  QPointF _ground_center(const BattleStack& s) const;
  BattleMotion _body_pose(const BattleStack& s) const;
  MeshPtr _joint_mesh(const std::string& unit_id, double swing);
  static QString _format_preview_range(int64_t lo, int64_t hi);
  struct PreviewInfo {
    bool valid = false;
    Cell cell{-1, -1};
    int attacker = -1;
    int defender = -1;
    int steps = 0;
  };
  PreviewInfo _get_attack_preview_info() const;
  // Box rectangle of the current preview (for tests), empty when none.
  QRectF _attack_preview_rect() const { return _last_preview_rect; }
  QRectF _last_plate_rect(int stack_idx) const;
  // The next pass bakes the static layer's base afresh, as after a bind or a resize.
  void rebake_static() { _static_key.clear(); }
  // Where the last pass drew the hover tag, on screen (empty when it drew none).
  QRectF last_hover_tag_rect() const { return _hover_tag_rect; }
  const std::map<int, QRectF>& last_plate_rects() const { return _plate_rects; }
  // Last painted preview lines (for tests).
  QStringList _last_preview_lines() const { return _preview_lines; }
  // Number of board repaints so far (the bench counts idle repaints).
  int64_t paint_count() const { return _paint_count; }
  int64_t redraw_requests() const { return _redraw_requests; }
  // Paints one frame into `target` (the screenshot mode and the bench draw without a window).
  void render_frame(QImage& target);

  // The frame callback runs off this clock (tests without one step _process by hand).
  void attach_frame_driver(FrameDriver* driver);

 signals:
  void battle_updated();
  void battle_finished(int winner_side);
  void stack_inspected(int stack_idx);
  void obstacle_inspected(QPoint cell, QVariantMap obstacle);
  void targeting_feedback(const QString& message, bool has_pending_target);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 public:
  // The input callback; true when the event was handled (touch, drag and magnify).
  bool _gui_input(QEvent* event);

 private:
  void _redraw() {
    ++_redraw_requests;
    update();
  }
  void _draw_pass(QPainter& p);
  void _draw_cells(QPainter& p, std::vector<QLineF>& segments);
  void _draw_unit(QPainter& p, const BattleStack& s);
  void _draw_fallback_unit(QPainter& p, const BattleStack& s, QPointF c, bool ally, bool active);
  void _draw_popups(QPainter& p);
  void _draw_plates(QPainter& p, const BattleStack& s);
  void _draw_hover_tag(QPainter& p, const BattleStack& s, QPointF c, bool ally);
  void _draw_attack_preview(QPainter& p, int cell_font);
  void _draw_apex_sprite(QPainter& p, const QImage& tex, const QRectF& rect, const MeshPtr& mesh,
                         double opacity, double flash = 0.0);
  // Call sites of the siege, sanctum and feedback layers (drawn in the _siege, _feedback and _apex files).
  void _draw_route_preview(QPainter& p);
  void _draw_feedback_back(QPainter& p) { _draw_combat_feedback(p, true); }
  void _draw_feedback_front(QPainter& p) { _draw_combat_feedback(p, false); }
  void _draw_move_ghost(QPainter& p);
  void _draw_obstacle_art(QPainter& p, Cell cell);
  void _draw_status_badges(QPainter& p, const BattleStack& s, QPointF center);
  void _draw_siege_drone(QPainter& p);

  void _touch_event(QTouchEvent* e);
  void _mouse_event(QMouseEvent* e);
  bool _battle_live() const { return sim && !sim->finished; }
  bool _is_player_turn() const;
  int _ai_turn_batch(int max_turns, bool stop_at_player);
  void _finish_if_done();
  double _combat_step(double dt) const;

  // Cached pictures: floor scaled to the view, light glows, plates, popups, rings, fallback units.
  struct CellStyle {
    QColor fill, border;
    double width = 1.0;
    bool operator==(const CellStyle&) const = default;
  };
  QImage _pose_image(const std::string& unit_id, const QImage& tex, int zi, int facing, int tilt_q, int rise_q,
                            int flash_q, int swing_q, int sx_q = 100, int apex_step = -1);
  // Bakes the pictures the first frames need (on bind and on a size change), not inside a paint.
  void _warm_caches();
  // The floor picture's rectangle: centred, its horizon on the horizon line, covering the view.
  QRectF _floor_anchored_bg_rect() const;
  // Scales the floor for the current size (on resize, new art and bind; never inside a paint).
  void _prepare_floor();
  // Draws a baked picture whose top-left lies at `board_tl`, sharp at any zoom.
  void _blit(QPainter& p, QPointF board_tl, const QImage& img);
  QImage _tinted_light(const QColor& tint, QSize size, int row0, int row1);
  // The static layer in two steps: the base (floor, glows, castle back, every cell in its plain
  // style), baked once per size, zoom and art; then cell states, the hover and the range outline
  // as cached per-cell pictures over a copy of it.
  void _bake_base(const std::array<CellStyle, HexGrid::CELL_COUNT>* plain);
  void _compose_cells(const std::array<CellStyle, HexGrid::CELL_COUNT>& plain,
                      const std::array<CellStyle, HexGrid::CELL_COUNT>& styles,
                      const std::array<int, HexGrid::CELL_COUNT>& extras,
                      const std::array<int, HexGrid::CELL_COUNT>& edges, const QColor& rim);
  // A picture over cell i's box at the layer's scale (kind 0 its state, 1 and 2 the outline's dark
  // and bright passes), cached by what it shows, and its top-left in layer pixels.
  QImage _cell_box_picture(int kind, int i, QRgb c1, QRgb c2, int a, QPoint& at,
                           const std::function<void(QPainter&, QPointF)>& paint);
  QImage _cell_picture(int i, const CellStyle& st, int extras, QPoint& at);
  QImage _edge_picture(int i, int mask, bool rim_pass, const QColor& rim, QPoint& at);
  QPoint _cell_origin(int i) const;

  BattleEffects _effects;
  // Every baked picture, source picture and mesh of the board (ui/battle/battle_bakes.h lists them).
  BakeCache _bakes{BAKE_BUDGET_BYTES};
  QString _floor_path;
  std::array<int, HexGrid::CELL_COUNT> _reach_lookup{};
  std::deque<BattleStack> _display_copies;
  QPointer<FrameDriver> _frame_driver;
  int64_t _paint_count = 0;
  QRectF _last_preview_rect;
  QStringList _preview_lines;
  std::map<int, QRectF> _plate_rects;
  QRectF _hover_tag_rect;
  bool _finished_emitted = false;

  // Static layer: the floor, side glows, cells and the range outline, baked per state.
  QImage _static_layer;
  QString _static_key;
  double _static_zoom = 1.0;
  int _cam_moving_frames = 0;
  double _rest_zoom = 1.0;  // the zoom unit poses are baked for  // frames since the last zoom step; a pinch reuses the last bake
  int64_t _redraw_requests = 0;
  std::array<CellStyle, HexGrid::CELL_COUNT> _static_styles{};
  std::array<int, HexGrid::CELL_COUNT> _static_extras{};
  std::array<int, HexGrid::CELL_COUNT> _static_edges{};
  QRgb _static_rim = 0;
  QImage _base_layer;
  QString _base_key;
  std::array<CellStyle, HexGrid::CELL_COUNT> _base_plain{};
  QImage _floor_scaled;  // the floor at the view's size, from _bakes
  int _last_stage_tick = -1;

  // ======== Board fidelity: siege art, combat feedback, apex effects, badges ========
  // (hex_battle_view_siege.cpp, hex_battle_view_feedback.cpp, hex_battle_view_apex.cpp)
 public:
  struct SiegePalette {
    QColor body_dark, body_mid, body_light;
    double gamma = 1.0;
    QColor trim_dark, trim_light, glow;
    QColor courtyard, slab, trim_line;
    bool light_courtyard = false;
  };
  static const std::map<std::string, SiegePalette> SIEGE_FACTION_PALETTES;
  static const std::map<std::string, QColor> SIEGE_FACTION_GLOW;
  static constexpr std::array<double, 8> CASTLE_JOINT_X_OFFSETS = {1.05, 0.48, -0.08, -0.46, 0.36, 0.68, 0.98, 1.28};
  static constexpr int APEX_MESH_STEPS = 30;
  static constexpr int APEX_UV_COLS = 8;
  static constexpr int APEX_UV_ROWS = 7;
  static constexpr double APEX_RECOVERY_START = 0.7;
  static constexpr const char* FRONTIER_VFX_DIR = "assets/vfx/frontier_t7/";
  struct ApexProfile {
    double sway, lift, lean;
  };
  struct ApexJoints {
    QPointF left, right;
    double sweep_left, sweep_right;
  };
  static const std::map<std::string, ApexProfile> APEX_MESH_PROFILES;
  static const std::map<std::string, ApexJoints> APEX_JOINT_PIVOTS;
  static const std::map<std::string, QColor> APEX_TINTS;
  static const std::map<std::string, QString> APEX_TEXTURE_NAMES;
  struct ApexPose {
    double sx = 1.0, sy = 1.0, rot = 0.0;
  };

  // Recolours siege art for a palette (pixels at alpha 18 or less are left alone).
  static QImage _recolour_siege(const QImage& src, const SiegePalette& pal);
  std::string _siege_faction_id() const;
  const SiegePalette& _siege_faction_palette() const;
  QColor _siege_faction_glow() const;
  const QImage* _get_siege_texture(const QString& art, bool apply_faction_glow = true);
  const QImage* _frontier_siege_texture(const QString& asset);
  QPointF _siege_wall_joint(int index) const;
  double _castle_right_edge() const;
  // Asks for every siege picture the bound battle can show, so the first frame decodes nothing.
  void _warm_siege_art();
  int64_t siege_file_requests() const { return _siege_file_requests; }
  int64_t apex_file_requests() const { return _apex_file_requests; }
  size_t apex_mesh_count() const { return _apex_mesh_count; }
  // Test seam: every board layer reports its name as it draws.
  std::function<void(const char*)> layer_probe;

  static int _status_category(const std::string& status_id);
  // Badge kinds of a status map in order, one per kind, at most five.
  static std::vector<int> _badge_kinds(const StatusMap& statuses);
  // The structure art a cell shows ("" for a plain prop or nothing).
  QString _obstacle_art_name(Cell cell) const;
  double _apex_progress(const BattleStack& s) const;
  ApexPose _apex_pose(int stack_idx) const;
  MeshPtr _apex_mesh(const std::string& unit_id, double progress);
  static QPointF _apex_limb_offset(QPointF uv, QPointF root, double side, double alpha, double beta);
  static MeshPtr _build_apex_mesh(const std::string& unit_id, int step);
  void _draw_move_preview_route(QPainter& p, const BattleStack* active_st);

 private:
  void _layer(const char* name) {
    if (layer_probe) layer_probe(name);
  }
  // Draws `draw` (board coordinates) once into a picture at the current zoom and blits it after.
  void _draw_baked(QPainter& p, const QString& key, const QRectF& board_bounds, const std::function<void(QPainter&)>& draw);
  void _draw_siege_courtyard(QPainter& p);
  void _draw_castle_north_perimeter(QPainter& p);
  void _draw_castle_top_left_bastion(QPainter& p);
  void _draw_castle_joint_pillar(QPainter& p, int joint);
  void _draw_castle_south_perimeter(QPainter& p);
  void _draw_castle_curtain_cell(QPainter& p, Cell cell, const QString& art, const QColor& tint);
  void _draw_sanctum_barrier_network(QPainter& p, bool back_pass);
  void _draw_standing_picture(QPainter& p, const QString& key, const QImage& img, QPointF foot, double w, double h,
                              double ax, double ay, const QColor& tint, bool mirror,
                              const std::function<void(QPainter&)>& under = nullptr);
  void _draw_combat_feedback(QPainter& p, bool behind_units);
  void _draw_front_cue(QPainter& p, const CombatCue& q, double age, bool muzzle);
  void _draw_material_hit(QPainter& p, const CombatCue& q, QPointF at, double age);
  void _draw_skill_mark(QPainter& p, QPointF at, const std::string& school, double age);
  void _draw_defeat(QPainter& p, const CombatCue& q, double age);
  void _draw_apex_cue(QPainter& p, const CombatCue& q, double age);
  bool _draw_apex_recovery(QPainter& p, const CombatCue& q, double age);
  bool _draw_frontier_vfx(QPainter& p, const CombatCue& q, double age);
  bool _draw_faction_charge(QPainter& p, const CombatCue& q, double age);
  bool _draw_faction_impact(QPainter& p, const CombatCue& q, double age);
  void _draw_apex_fragments(QPainter& p, const std::string& faction, QPointF at, double q, const QColor& tint);
  void _draw_apex_beam(QPainter& p, QPointF from, QPointF to, double q, const QColor& tint, bool thin);
  void _draw_move_ghost(QPainter& p, const BattleStack* active_st, bool compact);
  const QImage* _apex_texture(const std::string& faction, const char* folder);
  const QImage* _frontier_vfx_texture(const char* part);
  const QImage* _siege_drone_texture();

  int64_t _siege_file_requests = 0;
  std::vector<std::pair<QRectF, QRectF>> _castle_bars;  // wall and gate bars of this frame: back, fill
  int64_t _apex_file_requests = 0;
  size_t _apex_mesh_count = 0;  // apex meshes built
  // ======== end of board fidelity ========
};

}  // namespace qdr
