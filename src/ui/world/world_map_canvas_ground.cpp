// The ground view from squares of the map's own pixels at the current zoom: the baked terrain
// scaled once per square with the roads over it, kept while the camera pans, baked again only
// where the fog changed.

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "sim/campaign/world_turn_sim.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

uint64_t run_hash(const std::vector<QPointF>& run) {
  uint64_t h = 1469598103934665603ull ^ run.size();
  for (const QPointF& q : run) {
    for (double v : {q.x(), q.y()}) {
      uint64_t bits = 0;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
    }
  }
  return h;
}

QRectF run_box(const std::vector<QPointF>& run) {
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const QPointF& q : run) {
    x0 = std::min(x0, q.x()), y0 = std::min(y0, q.y());
    x1 = std::max(x1, q.x()), y1 = std::max(y1, q.y());
  }
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

}  // namespace

void WorldMapCanvas::_release_ground() {
  _ground.tiles.clear();
  _ground.fog.clear();
  _ground.road_runs.clear();
  _ground.eff = -1.0;
  _roads.drop_geometry();
}

void WorldMapCanvas::_drop_ground_tiles(const QRectF& cells) {
  if (_ground.eff <= 0.0 || _ground.tiles.empty()) return;
  const double e = _ground.eff;
  const QRectF px(cells.x() * e, cells.y() * e, cells.width() * e, cells.height() * e);
  for (auto it = _ground.tiles.begin(); it != _ground.tiles.end();) {
    const QRectF sq(it->first.first * GROUND_TILE, it->first.second * GROUND_TILE, GROUND_TILE, GROUND_TILE);
    it = sq.intersects(px) ? _ground.tiles.erase(it) : std::next(it);
  }
}

void WorldMapCanvas::_follow_ground_fog() {
  const CellMask& fog = world_sim->fog_mask();
  if (fog == _ground.fog) return;
  const bool first = _ground.fog.size() != fog.size();
  const int w = std::max(1, world_sim->map_width);
  QRectF dirty;
  if (!first) {
    for (size_t i = 0; i < fog.size(); ++i)
      if (fog[i] != _ground.fog[i]) dirty |= QRectF(static_cast<double>(i % w), static_cast<double>(i / w), 1, 1);
  }
  if (_is_silicon_theme()) {
    // A run that grew or split changes its ribbon's texture along its whole length.
    std::vector<std::vector<QPointF>> runs = _roads.visible_runs();
    if (!first) {
      std::map<uint64_t, std::pair<int, QRectF>> seen;
      for (const auto& r : _ground.road_runs) {
        auto& e = seen[run_hash(r)];
        ++e.first, e.second = run_box(r);
      }
      for (const auto& r : runs) {
        auto& e = seen[run_hash(r)];
        --e.first, e.second = run_box(r);
      }
      for (const auto& [h, e] : seen)
        if (e.first != 0) dirty |= e.second;
    }
    _ground.road_runs = std::move(runs);
    _roads.invalidate_geometry();
  }
  _ground.fog = fog;
  if (first) _ground.tiles.clear();
  else if (!dirty.isEmpty()) _drop_ground_tiles(dirty.adjusted(-1, -1, 1, 1));
}

QImage WorldMapCanvas::_bake_ground_tile(int tx, int ty, double eff) {
  QImage tile(GROUND_TILE, GROUND_TILE, QImage::Format_RGB32);
  tile.fill(QColor("#070B14"));
  const QImage& ground = layers.storage(WorldLayer::Terrain);
  QPainter p(&tile);
  // Nearest texels: the ground is baked dense enough that a smooth scale is never needed.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRectF area(tx * GROUND_TILE, ty * GROUND_TILE, GROUND_TILE, GROUND_TILE);
  p.translate(-area.topLeft());
  const QRectF target(0, 0, _terrain_grid.width() * eff, _terrain_grid.height() * eff);
  const QRectF visible = target.intersected(area);
  if (!visible.isEmpty()) {
    const double sx = ground.width() / target.width();
    const double sy = ground.height() / target.height();
    p.drawImage(visible, ground, QRectF(visible.x() * sx, visible.y() * sy, visible.width() * sx, visible.height() * sy));
  }
  // The roads lie on the ground: they are drawn with it, not with every content pass.
  if (_is_silicon_theme()) _roads.draw(p, eff, area);
  p.end();
  ++_ground.baked;
  return tile;
}

void WorldMapCanvas::_paint_ground_view(QImage& view) {
  view.fill(QColor("#070B14"));
  _take_terrain_job();
  const QImage& ground = layers.storage(WorldLayer::Terrain);
  if (!_terrain_shown || ground.isNull() || !world_sim || _terrain_grid.isEmpty()) return;
  const double eff = _eff();
  if (eff != _ground.eff) {
    _ground.tiles.clear();
    _ground.eff = eff;
    _roads.invalidate_geometry();
  }
  _follow_ground_fog();
  // The squares lie on whole pixels of the view.
  const QPoint o(static_cast<int>(std::lround(cam_offset.x())), static_cast<int>(std::lround(cam_offset.y())));
  const double mw = _terrain_grid.width() * eff, mh = _terrain_grid.height() * eff;
  const int last_x = static_cast<int>(std::ceil(mw / GROUND_TILE)) - 1;
  const int last_y = static_cast<int>(std::ceil(mh / GROUND_TILE)) - 1;
  const int tx0 = std::max(0, static_cast<int>(std::floor(-o.x() / double(GROUND_TILE))));
  const int ty0 = std::max(0, static_cast<int>(std::floor(-o.y() / double(GROUND_TILE))));
  const int tx1 = std::min(last_x, static_cast<int>(std::floor((view.width() - 1 - o.x()) / double(GROUND_TILE))));
  const int ty1 = std::min(last_y, static_cast<int>(std::floor((view.height() - 1 - o.y()) / double(GROUND_TILE))));
  {
    QPainter p(&view);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int ty = ty0; ty <= ty1; ++ty) {
      for (int tx = tx0; tx <= tx1; ++tx) {
        auto it = _ground.tiles.find({tx, ty});
        if (it == _ground.tiles.end()) it = _ground.tiles.emplace(std::make_pair(tx, ty), _bake_ground_tile(tx, ty, eff)).first;
        p.drawImage(o + QPoint(tx * GROUND_TILE, ty * GROUND_TILE), it->second);
      }
    }
  }
  // Squares a step beyond the view stay for the pan back; farther ones go.
  for (auto it = _ground.tiles.begin(); it != _ground.tiles.end();) {
    const auto [tx, ty] = it->first;
    const bool near = tx >= tx0 - 1 && tx <= tx1 + 1 && ty >= ty0 - 1 && ty <= ty1 + 1;
    it = near ? std::next(it) : _ground.tiles.erase(it);
  }
}

}  // namespace qdr
