#pragma once
// TownEffects: the life of the town panorama — each faction's ambient scene, growing with the
// hall and academy, a glow at the foot of every landmark, a patrolling unit from dwelling 3 and
// the short celebration over a landmark that was just built. It paints on two layers laid over
// the panorama: the ground layer under the landmark buttons and the foreground above them. All
// positions are fractions of the panorama's size, so the scene follows its cover scaling.
//
//   effects.attach(panorama, landmark_buttons);           // once
//   effects.sync(hub, faction, town_context, accent, lp);  // after every landmark refresh
//   effects.advance(dt, lp);                               // per frame, on the overview only

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

#include "data/json_util.h"
#include "ui/kit/bake_cache.h"

class QPainter;

namespace qdr {

class TownPicture;

class TownEffects {
 public:
  struct Patrol {
    const char* faction;
    const char* unit;
  };
  // The patrolling unit of each faction; its sprite is assets/units/<unit>.png.
  static constexpr std::array<Patrol, 5> PATROLS{{{"FRONTIER_SCALE", "FR_T3_BASE"},
                                                  {"OPEN_DIFFUSION", "OP_T2_BASE"},
                                                  {"SOVEREIGN_INFRA", "IN_T2_BASE"},
                                                  {"EMBODIED_WORLD", "EM_T3_BASE"},
                                                  {"SAFETY_GOVERNANCE", "SA_T1_BASE"}}};
  static constexpr double DURATION = 1.15;  // one celebration, in seconds
  static constexpr double TICK = 1.0 / 15.0;
  static constexpr int SNOW_MOTES = 32;
  static constexpr int STREAKS = 18;

  // The patrol unit of a faction, nullptr for a faction outside PATROLS.
  static const char* patrol_unit(const QString& faction_id);

  // What the last paint of a layer drew, counted as it drew (tests and the bench read it).
  struct Drawn {
    int spire_pairs = 0;
    int orbit_lights = 0;
    int conduits = 0;
    int core_glows = 0;
    int hive_glows = 0;
    int fireflies = 0;
    int vents = 0;
    int sparks = 0;  // all vents together
    int smoke_puffs = 0;
    int pulse_paths = 0;
    int runway_lights = 0;
    int welding_arms = 0;
    int arcs = 0;
    int domes = 0;
    int rays = 0;
    int units = 0;
    int foot_glows = 0;
    int snow_motes = 0;
    int rings = 0;
    int scans = 0;
    int streaks = 0;
  };

  TownEffects();
  ~TownEffects();
  TownEffects(const TownEffects&) = delete;
  TownEffects& operator=(const TownEffects&) = delete;

  void attach(QWidget* panorama, const std::vector<TownPicture*>& buttons);
  void reset();
  // `town_state`: the town's context record; its levels are read with their defaults.
  void sync(int town_id, const QString& faction_id, const ojson& town_state, const QColor& accent, bool quiet);
  // Repaints both layers, the ground under every landmark and the foreground above them.
  void redraw();
  void cancel_build();
  void celebrate(int landmark_index);
  void advance(double seconds, bool quiet);

  // The layers' paint passes, at the panorama's current size.
  void paint_ground(QPainter& p);
  void paint_foreground(QPainter& p);

  QWidget* ground() const { return _ground; }
  QWidget* foreground() const { return _foreground; }
  const Drawn& ground_drawn() const { return _ground_drawn; }
  const Drawn& foreground_drawn() const { return _foreground_drawn; }
  int celebrating() const { return _celebrating; }
  double celebration_elapsed() const { return _celebration_time; }
  double clock() const { return _clock; }
  bool quiet() const { return _quiet; }
  int town_id() const { return _town_id; }
  const QString& faction() const { return _faction; }
  int hall_level() const { return _hall; }
  int academy_level() const { return _academy; }
  bool has_patrol() const { return !_patrol.isNull(); }
  // Repaints asked of each layer so far (the cadence tests count them).
  int64_t ground_repaints() const { return _ground_repaints; }
  int64_t foreground_repaints() const { return _foreground_repaints; }

 private:
  QSizeF _size() const;
  QPointF _at(double x, double y) const;
  void _repaint_ground();
  void _repaint_foreground();
  QImage _glow(const QColor& tint, int w, int h);
  // The glow image stretched over the ellipse of `radii` (pixels) about `centre`, tinted; the
  // tint's alpha is the opacity.
  void _light(QPainter& p, QPointF centre, QSizeF radii, const QColor& tint);
  void _pulse(QPainter& p, const std::vector<QPointF>& path, double phase, const QColor& tint, double line_alpha);
  void _draw_unit(QPainter& p, QPointF centre, double width_fraction, bool flip);
  void _draw_frontier(QPainter& p, double t);
  void _draw_swarm(QPainter& p, double t);
  void _draw_foundry(QPainter& p, double t);
  void _draw_dock(QPainter& p, double t);
  void _draw_order(QPainter& p, double t);
  void _paint_pass(QPainter& p, Drawn& counts, void (TownEffects::*draw)(QPainter&));
  void _draw_ground(QPainter& p);
  void _draw_foreground(QPainter& p);
  void _draw_celebration(QPainter& p);
  double _scene_time() const { return _quiet ? 0.0 : _clock; }

  QPointer<QWidget> _panorama;
  QPointer<QWidget> _ground;
  QPointer<QWidget> _foreground;
  std::vector<QPointer<TownPicture>> _buttons;
  QImage _glow_image;
  QImage _patrol;
  QString _patrol_unit;
  QSize _baked_size;  // the panorama size the glows were baked for
  QColor _accent;
  QString _faction;
  int _hall = 1;
  int _academy = 1;
  int _town_id = -1;
  double _clock = 0.0;
  bool _quiet = false;
  int _celebrating = -1;
  double _celebration_time = 0.0;
  Drawn _ground_drawn;
  Drawn _foreground_drawn;
  Drawn* _drawn = nullptr;  // the counts of the pass being painted
  int64_t _ground_repaints = 0;
  int64_t _foreground_repaints = 0;
  BakeCache _bakes{24ll * 1024 * 1024};
};

}  // namespace qdr
