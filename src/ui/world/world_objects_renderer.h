#pragma once
// What stands on the map, drawn into the canvas's content layer: owner styles and emblems, the
// silicon theme's depth-sorted sites and heroes (with the terrain's clusters), the star theme's
// sprites, site props, landmark shadows, pennants and the guards' count badges. It owns the
// badges gathered during one pass; it reads the map, the camera and the art through the canvas.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/cell.h"
#include "sim/world/map_object.h"

class QPainter;

namespace qdr {

class WorldMapCanvas;

class WorldObjectsRenderer {
 public:
  explicit WorldObjectsRenderer(WorldMapCanvas& canvas) : _c(canvas) {}

  struct OwnerStyle {
    QColor color;
    QString shape;
    bool is_ally = false;
    QString faction_id;
    QString faction_name;
    QString relation;
  };
  struct HeroMetrics {
    QPointF rig_center;
    QPointF flag_anchor;
    QPointF badge_center;
    double badge_radius = 13.0;
  };
  struct GuardBadge {
    QPointF at;  // the sprite's centre x and bottom
    int64_t count = 0;
    int threat = 0;
    double eff = 0.0;
  };
  // Count badges are unreadable on smaller tiles.
  static constexpr double GUARD_BADGE_MIN_EFF = 34.0;
  OwnerStyle owner_badge_style(int64_t owner_id) const;
  void draw_owner_emblem(QPainter& p, QPointF centre, double radius, const QString& shape, const QColor& fill,
                          const QColor& stroke);
  QPointF hero_center_tiles(int64_t pid) const;
  HeroMetrics silicon_hero_visual_metrics(int64_t pid, double eff) const;
  static HeroMetrics hero_metrics_at(QPointF centre, double eff);
  // One entry of the silicon theme's depth-sorted list: a cluster, a site or a hero.
  struct PaintItem {
    double sort_y = 0.0;
    enum Kind { ClusterItem, ObjectItem, HeroItem } type = ClusterItem;
    const void* data = nullptr;  // the Cluster or the MapObject
    int64_t pid = -1;
    QPointF center;  // a hero's drawing centre, screen units
  };
  std::vector<PaintItem> silicon_paint_list(const std::string& link_exit_key) const;
  void draw_silicon_world(QPainter& p, double eff, int map_w, int map_h, const std::string& link_exit_key);
  void draw_silicon_object(QPainter& p, const MapObject& obj, double eff);
  void draw_silicon_hero(QPainter& p, int64_t pid, QPointF centre, double eff);
  void draw_pickup_grounded_shadow(QPainter& p, QPointF centre, double size);
  QColor silicon_pickup_tint(Cell cell) const;
  void draw_star_object(QPainter& p, const MapObject& obj, double eff);
  void draw_star_heroes(QPainter& p, double eff);
  void draw_sentry(QPainter& p, const MapObject& obj, QPointF centre, double k, double eff);
  // Drops the badges of the last pass; flush_guard_badges() draws this pass's over the sites.
  void begin_frame() { _guard_badges.clear(); }
  void flush_guard_badges(QPainter& p);
  void draw_tide_site(QPainter& p, QPointF centre, double eff);
  void draw_world_prop(QPainter& p, const QString& asset, QPointF centre, double width);
  void draw_ferry_dock(QPainter& p, QPointF centre, double eff);
  void draw_portal(QPainter& p, QPointF centre, double eff);
  void draw_sanctum_preview(QPainter& p);
  // Where the sanctum banner stands this pass; empty when it is not shown.
  QRectF sanctum_banner_rect();
  void draw_landmark_shadow(QPainter& p, QPointF centre, double width);
  void draw_landmark_cast_shadow(QPainter& p, QPointF centre, double width);
  void draw_space_prop(QPainter& p, const QString& asset, QPointF centre, double size, const QColor& tint);
  void draw_mine_flag(QPainter& p, QPointF base, double t, const QColor& color, const QString& shape, bool ally);

 private:
  WorldMapCanvas& _c;
  std::vector<GuardBadge> _guard_badges;
};

}  // namespace qdr
