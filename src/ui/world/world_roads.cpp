/*
 * Turns the simulation's road network into curves, bollards and bridge cells, and paints them on
 * the ground. build() fills the network in cell units; draw() then scales it to a cell side of t
 * pixels and paints the part that touches the requested area. The scaled ribbons are cached in
 * _geometry, which is made anew when its valid flag is off or t differs. Since the fog is read
 * while that cache is made, newly revealed roads join the ribbons at the next rebuild. Where a
 * texture cannot be loaded, roads fall back to plain strokes and bridges to line drawings.
 */
#include "ui/world/world_roads.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/canvas.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

// A white strip whose alpha falls off towards both rims: the soft shadow under a ribbon.
const QImage& shadow_strip() {
  static const QImage strip = [] {
    QImage im(2, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < im.height(); ++y) {
      const double v = (y + 0.5) / im.height();
      const double e = std::min(v, 1.0 - v) * 2.0;  // 0 at the rims, 1 in the middle
      // The factor 2.2 makes the fade short: of 16 rows the outermost has alpha 35, the fourth
      // 245, and from the fifth inwards it is 255.
      const int a = static_cast<int>(std::lround(255.0 * std::min(1.0, e * 2.2)));
      // The format is premultiplied, so white at alpha a is stored as a in all four channels.
      // Being white, the strip takes its colour from the mesh's tint.
      for (int x = 0; x < im.width(); ++x) im.setPixel(x, y, qRgba(a, a, a, a));
    }
    return im;
  }();
  return strip;
}

void stroke_runs(QPainter& p, const std::vector<std::vector<QPointF>>& runs, const QColor& color, double width) {
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  for (const auto& run : runs) p.drawPolyline(run.data(), static_cast<int>(run.size()));
}

}  // namespace

// ---- the network ----

void WorldRoads::clear() {
  _curves.clear();
  _bollards.clear();
  _anchors.clear();
  _bridges.clear();
}

void WorldRoads::build() {
  // Clearing comes before the null check, so without a simulation the network ends up empty
  // instead of keeping old roads.
  clear();
  if (!_c.world_sim) return;
  const roads::RoadMap map = roads::RoadMap::of(*_c.world_sim);
  roads::RoadNetwork net = roads::build_road_network(map);
  _curves = std::move(net.curves);
  _bollards = std::move(net.bollards);
  _anchors = std::move(net.anchors);
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x)
      if (map.is_bridge(x, y)) _bridges.push_back(Cell{x, y});
}

// Gives a cell's point in cell units, moved onto the road if an anchor lies within half a cell.
// For cell (3,4) the centre is (3.5, 4.5): an anchor at (3.8, 4.7) is 0.36 away and used, one at
// (3.9, 4.9) is 0.57 away and ignored.
QPointF WorldRoads::visual_point(Cell cell) const {
  const QPointF centre(cell.c + 0.5, cell.r + 0.5);
  if (!_c._is_silicon_theme()) return centre;
  auto it = _anchors.find(cell);
  if (it == _anchors.end()) return centre;
  const QPointF d = it->second - centre;
  return std::hypot(d.x(), d.y()) <= 0.5 ? it->second : centre;
}

// ---- visible runs and the ribbon ----

std::vector<std::vector<QPointF>> WorldRoads::visible_runs() const {
  std::vector<std::vector<QPointF>> runs;
  if (!_c.world_sim || _c.world_sim->map_width <= 0 || _c.world_sim->map_height <= 0) return runs;
  const int w = _c.world_sim->map_width, h = _c.world_sim->map_height;
  const CellMask& fog = _c.world_sim->fog_mask();
  std::vector<QPointF> run;
  // A single point makes no line and is dropped, so callers can rely on two or more points in a
  // run. The clear after the move gives the vector a known empty state again.
  auto flush = [&] {
    if (run.size() >= 2) runs.push_back(std::move(run));
    run.clear();
  };
  for (const auto& curve : _curves) {
    for (const QPointF& q : curve) {
      // A point on the map's right or lower rim is counted to the last cell: with w 30, x 30.0
      // floors to 30 and is clamped to 29.
      const int x = std::clamp(static_cast<int>(std::floor(q.x())), 0, w - 1);
      const int y = std::clamp(static_cast<int>(std::floor(q.y())), 0, h - 1);
      const size_t i = static_cast<size_t>(y) * w + x;
      if (i < fog.size() && fog[i]) run.push_back(q);
      else flush();
    }
    // Ends the run with its curve; otherwise the next curve would be joined to it by a straight
    // line.
    flush();
  }
  return runs;
}

std::vector<std::vector<QPointF>> WorldRoads::visible_polylines(double t) const {
  std::vector<std::vector<QPointF>> runs = visible_runs();
  // These points include the camera offset, unlike the cached runs in _build_geometry, which are
  // only scaled.
  for (auto& run : runs)
    for (QPointF& q : run) q = _c._camera.offset() + q * t;
  return runs;
}

Mesh WorldRoads::ribbon_mesh(const std::vector<std::vector<QPointF>>& runs, QSize texture, double width,
                                  double v0, double v1, double repeat, const QColor& tint) {
  Mesh mesh;
  // Lengths are divided by repeat further down, so very small values are refused here. The caller
  // gets an empty mesh, which ribbon_pass turns into a pass without chunks.
  if (width <= 0.5 || repeat <= 1.0 || texture.isEmpty()) return mesh;
  const double hw = width / 2.0;
  const double tw = texture.width(), th = texture.height();
  std::vector<QPointF> pts, seg_n, vert_n;
  for (const auto& raw : runs) {
    // Segments shorter than a hundredth of a pixel carry no direction; points that leave the line
    // by less than a tenth of a pixel only add quads (the curves are dense for close zooms).
    pts.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      const QPointF q = raw[i];
      if (!pts.empty() && std::hypot(q.x() - pts.back().x(), q.y() - pts.back().y()) < 0.01) continue;
      if (pts.size() >= 1 && i + 1 < raw.size()) {
        const QPointF a = pts.back(), b = raw[i + 1];
        const QPointF ab = b - a;
        const double l = std::hypot(ab.x(), ab.y());
        // The cross product over l is q's distance from the line a to b. For a (0,0), q (5,0.05)
        // and b (10,0) it is 0.05, so q is dropped. The two dot products demand that q lies
        // between a and b, which keeps the tip of a road that doubles back. The last point is
        // never tested here, so the ribbon keeps its full length.
        if (l > 0.01 && std::abs(ab.x() * (q.y() - a.y()) - ab.y() * (q.x() - a.x())) / l < 0.1 &&
            QPointF::dotProduct(q - a, ab) > 0.0 && QPointF::dotProduct(b - q, ab) > 0.0)
          continue;
      }
      pts.push_back(q);
    }
    if (pts.size() < 2) continue;
    const size_t n = pts.size();
    seg_n.resize(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) {
      const QPointF d = pts[j + 1] - pts[j];
      const double l = std::hypot(d.x(), d.y());
      // The direction turned by a quarter and brought to length 1. The division holds because
      // points closer than 0.01 were dropped above.
      seg_n[j] = QPointF(-d.y() / l, d.x() / l);
    }
    vert_n.resize(n);
    vert_n[0] = seg_n[0];
    vert_n[n - 1] = seg_n[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) {
      const QPointF sum = seg_n[i - 1] + seg_n[i];
      const double l = std::hypot(sum.x(), sum.y());
      // The road turns straight back and the two normals cancel out, so there is no average to
      // normalise; the previous segment's normal serves instead.
      if (l < 0.01) {
        vert_n[i] = seg_n[i - 1];
        continue;
      }
      const QPointF avg = sum / l;
      // Widens the joint so the ribbon keeps its width round a bend: 1 on a straight, 1.41 at a
      // right angle. The cap of 1.45 stops sharp bends from growing long spikes.
      const double mitre = std::min(1.45, 1.0 / std::max(0.55, QPointF::dotProduct(avg, seg_n[i - 1])));
      vert_n[i] = avg * mitre;
    }
    double u = 0.0;
    for (size_t j = 0; j + 1 < n; ++j) {
      const QPointF a = pts[j], b = pts[j + 1];
      const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
      double s = 0.0;
      // Splits a segment wherever the texture starts again, so no quad reaches past u = 1. With
      // repeat 66 and a segment of 100 starting at u 0, the first quad ends at s 0.66 and the
      // second covers the rest, leaving u at 0.515 for the next segment.
      while (s < 1.0) {
        const double du_left = (1.0 - s) * len / repeat;
        const double du = std::min(1.0 - u, du_left);
        // Setting s1 to exactly 1.0 on the last piece ends the loop without a sliver left by
        // rounding.
        const double s1 = du >= du_left ? 1.0 : s + du * repeat / len;
        const QPointF p0 = a + (b - a) * s, p1 = a + (b - a) * s1;
        const QPointF n0 = vert_n[j] + (vert_n[j + 1] - vert_n[j]) * s;
        const QPointF n1 = vert_n[j] + (vert_n[j + 1] - vert_n[j]) * s1;
        // Quads share no vertices, because u jumps from 1 to 0 at a seam. ribbon_pass depends on
        // this layout of four vertices and six indices per quad, in order.
        const int base = static_cast<int>(mesh.vertices.size());
        mesh.vertices.push_back({p0 - n0 * hw, QPointF(u * tw, v0 * th), tint});
        mesh.vertices.push_back({p0 + n0 * hw, QPointF(u * tw, v1 * th), tint});
        mesh.vertices.push_back({p1 - n1 * hw, QPointF((u + du) * tw, v0 * th), tint});
        mesh.vertices.push_back({p1 + n1 * hw, QPointF((u + du) * tw, v1 * th), tint});
        for (int k : {0, 1, 2, 1, 3, 2}) mesh.indices.push_back(base + k);
        u += du;
        s = s1;
        // The limit lies just under 1 so that a rounding error does not leave a tiny quad before
        // the texture restarts.
        if (u >= 0.9999) u = 0.0;
      }
    }
  }
  return mesh;
}

namespace {

// A ribbon cut into pieces of a few dozen quads, each with its box, so a square of the ground
// walks only the pieces that reach it.
WorldRoads::RibbonPass ribbon_pass(const QImage& texture, const Mesh& mesh) {
  WorldRoads::RibbonPass pass;
  pass.texture = texture.format() == QImage::Format_ARGB32_Premultiplied
                     ? texture
                     : texture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  constexpr size_t QUADS = 48;
  const size_t quads = mesh.indices.size() / 6;
  // 100 quads give chunks of 48, 48 and 4. Indices are shifted to count from the chunk's own first
  // vertex: the second chunk starts at vertex 192, so index 195 becomes 3.
  for (size_t q0 = 0; q0 < quads; q0 += QUADS) {
    WorldRoads::RibbonPass::Chunk c;
    const size_t q1 = std::min(quads, q0 + QUADS);
    const int base = static_cast<int>(q0 * 4);
    c.mesh.vertices.assign(mesh.vertices.begin() + base, mesh.vertices.begin() + static_cast<long>(q1 * 4));
    c.mesh.indices.reserve((q1 - q0) * 6);
    for (size_t k = q0 * 6; k < q1 * 6; ++k) c.mesh.indices.push_back(mesh.indices[k] - base);
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const MeshVertex& v : c.mesh.vertices) {
      x0 = std::min(x0, v.pos.x()), y0 = std::min(y0, v.pos.y());
      x1 = std::max(x1, v.pos.x()), y1 = std::max(y1, v.pos.y());
    }
    c.box = QRectF(QPointF(x0, y0), QPointF(x1, y1)).adjusted(-2, -2, 2, 2);
    pass.chunks.push_back(std::move(c));
  }
  return pass;
}

void draw_pass(QPainter& p, const WorldRoads::RibbonPass& pass, const QRectF& area) {
  // A chunk that touches the area is drawn whole, so it can paint beyond the area's edge; this
  // code sets no clip itself.
  for (const auto& c : pass.chunks)
    if (c.box.intersects(area)) Canvas::render_mesh(p, pass.texture, c.mesh);
}

}  // namespace

// ---- roads, bollards, bridges ----

void WorldRoads::_build_geometry(double t) {
  Geometry& g = _geometry;
  g = Geometry{};
  g.t = t;
  // Set before the early returns below, so a result without bridges or textures also counts as
  // finished and is not worked out again at each draw.
  g.valid = true;
  g.runs = visible_runs();
  for (auto& run : g.runs)
    for (QPointF& q : run) q *= t;
  const QImage road_tex = _c._load_tex(QString(WorldMapCanvas::SILICON_DIR) + "roads/road_ribbon_v4.png");
  g.textured = !road_tex.isNull();
  if (g.textured && !g.runs.empty()) {
    const double w = std::max(6.5, 0.255 * t);
    const double repeat = std::max(24.0, 1.65 * t);
    // Three layers, bottom to top: a shadow 1.24 times as wide, the whole road texture, and its
    // middle half once more at half width. Because 0.25 to 0.75 of the texture is laid over half
    // of w, the third layer falls on the same part of the second. The shadow's repeat of 1e6
    // avoids splits at seams; its image is the same along its whole length.
    g.roads.push_back(ribbon_pass(shadow_strip(), ribbon_mesh(g.runs, shadow_strip().size(), 1.24 * w, 0.0, 1.0, 1e6,
                                                               QColor(3, 7, 14, 110))));
    g.roads.push_back(ribbon_pass(road_tex, ribbon_mesh(g.runs, road_tex.size(), w, 0.0, 1.0, repeat, Qt::white)));
    g.roads.push_back(
        ribbon_pass(road_tex, ribbon_mesh(g.runs, road_tex.size(), w / 2.0, 0.25, 0.75, repeat, Qt::white)));
    ++_draws.ribbons;
  } else if (!g.runs.empty()) {
    // Matches the five stroke_runs calls in draw(), but is added once per rebuild, not per draw.
    _draws.strokes += 5;
  }
  const QImage bridge_tex = _c._load_tex(QString(WorldMapCanvas::SILICON_DIR) + "roads/bridge_ribbon_v4.png");
  // Leaves decks empty, which is how draw() knows to paint bridges with _draw_bridge.
  if (bridge_tex.isNull() || !_c.world_sim) return;
  std::vector<std::vector<QPointF>> decks;
  for (Cell c : _bridges) {
    if (!_c.world_sim->is_revealed(c)) continue;
    for (auto& arm : bridge_arms(c, QPointF(c.c + 0.5, c.r + 0.5) * t, t)) decks.push_back(std::move(arm));
  }
  if (decks.empty()) return;
  const double w = std::max(7.5, 0.285 * t);
  g.decks.push_back(ribbon_pass(shadow_strip(), ribbon_mesh(decks, shadow_strip().size(), 1.24 * w, 0.0, 1.0, 1e6,
                                                             QColor(3, 7, 14, 120))));
  g.decks.push_back(
      ribbon_pass(bridge_tex, ribbon_mesh(decks, bridge_tex.size(), w, 0.0, 1.0, std::max(24.0, 1.4 * t), Qt::white)));
}

void WorldRoads::draw(QPainter& p, double t, const QRectF& area) {
  if (!_c.world_sim || t <= 0.0) return;
  const int map_w = _c.world_sim->map_width, map_h = _c.world_sim->map_height;
  if (!_geometry.valid || _geometry.t != t) _build_geometry(t);
  const Geometry& g = _geometry;
  p.setRenderHint(QPainter::Antialiasing, true);
  ++_draws.frames;
  // Only what starts inside the area is counted, so the squares of one view count each once.
  auto counted = [&](QPointF at) {
    return at.x() >= area.left() && at.x() < area.right() && at.y() >= area.top() && at.y() < area.bottom();
  };
  if (g.textured) {
    for (const RibbonPass& pass : g.roads) draw_pass(p, pass, area);
  } else if (!g.runs.empty()) {
    // Five strokes from wide to narrow, each leaving a rim of the one below visible. At t 40 the
    // widths are 7.4, 5.68, 4.16, 2.08 and 1.1.
    stroke_runs(p, g.runs, QColor(8, 22, 48, 56), std::max(3.0, 0.185 * t));
    stroke_runs(p, g.runs, QColor("#E4F1FA"), std::max(2.4, 0.142 * t));
    stroke_runs(p, g.runs, QColor("#415C70"), std::max(1.8, 0.104 * t));
    stroke_runs(p, g.runs, QColor(34, 211, 238, 71), std::max(1.3, 0.052 * t));
    stroke_runs(p, g.runs, QColor("#C6FBFF"), std::max(1.1, 0.019 * t));
  }
  const CellMask& fog = _c.world_sim->fog_mask();
  auto revealed = [&](Cell c) {
    const size_t i = static_cast<size_t>(c.r) * map_w + c.c;
    // The index is worked out before the range tests and may be meaningless for a cell off the
    // map, but the tests come first in the chain, so fog is not read with it.
    return c.c >= 0 && c.r >= 0 && c.c < map_w && c.r < map_h && i < fog.size() && fog[i];
  };
  if (t >= 34.0) {
    // Posts centred up to 12 pixels outside still reach into the area and must be drawn, though
    // counted() leaves them to the neighbouring square.
    const QRectF near = area.adjusted(-12, -12, 12, 12);
    const int side = static_cast<int>(std::ceil(0.2 * t)) * 2 + 4;
    const world_bakes::ShadowKey key{world_bakes::ShadowKey::Bollard, static_cast<int>(std::lround(t)), true};
    for (const roads::Bollard& b : _bollards) {
      if (!revealed(b.cell)) continue;
      const QPointF at = b.pos * t;
      if (!near.contains(at)) continue;
      if (counted(at)) ++_draws.bollards;
      // The sprite is painted round the post's foot at (0, 0), with the lamp above it at negative
      // y. At t 40 the side is 20, so there are 10 pixels each way, and the glow needs about 4.7.
      _c._blit_baked(p, at, key, side, [t](QPainter& bp) {
        const double post_h = 0.068 * t;
        const double post_w = std::max(1.6, 0.026 * t);
        bp.setPen(Qt::NoPen);
        bp.setBrush(QColor(3, 6, 12, 96));
        bp.drawEllipse(QPointF(0.012 * t, 0.004 * t), 0.048 * t, 0.02 * t);
        bp.setBrush(QColor("#7F8C99"));
        bp.drawRoundedRect(QRectF(-post_w / 2, -post_h, post_w, post_h), post_w / 3, post_w / 3);
        bp.setBrush(QColor("#C3CCD6"));
        bp.drawRect(QRectF(-post_w / 2, -post_h, post_w / 2.6, post_h));
        const QPointF top(0, -post_h);
        bp.setBrush(QColor(34, 211, 238, 70));
        bp.drawEllipse(top, 0.05 * t, 0.05 * t);
        bp.setBrush(QColor("#A5F3FC"));
        const double r = std::max(1.2, 0.017 * t);
        bp.drawEllipse(top, r, r);
      });
    }
  }
  // Bridges lie over the roads that reach them.
  const QRectF reach = area.adjusted(-t, -t, t, t);
  // Bridges are collected first so that their posts can be painted after the decks; drawn inside
  // the loop, they would be covered.
  std::vector<std::pair<Cell, QPointF>> shown;
  for (Cell c : _bridges) {
    if (!revealed(c)) continue;
    const QPointF centre = QPointF(c.c + 0.5, c.r + 0.5) * t;
    if (!reach.contains(centre)) continue;
    shown.emplace_back(c, centre);
    if (g.decks.empty()) _draw_bridge(p, c, centre, t, counted(centre));
  }
  if (!g.decks.empty()) {
    for (const RibbonPass& pass : g.decks) draw_pass(p, pass, area);
    for (const auto& [c, centre] : shown) _draw_bridge_abutments(p, c, centre, t, counted(centre));
  }
}

std::vector<std::vector<QPointF>> WorldRoads::bridge_arms(Cell cell, QPointF centre,
                                                                               double t) const {
  auto road = [&](int dx, int dy) { return _c._terrain.tile_at(cell.c + dx, cell.r + dy) == WorldMapGen::TILE_ROAD; };
  const bool across = road(-1, 0) || road(1, 0);
  const bool along = road(0, -1) || road(0, 1);
  const double half = 0.54 * t;
  std::vector<std::vector<QPointF>> arms;
  // A bridge with road on both axes gets two crossing decks, and one with no road beside it gets a
  // level deck. The half length of 0.54 makes the deck reach slightly into the next cells: at t 40
  // it is 43.2 long.
  if (across || !along) arms.push_back({centre - QPointF(half, 0), centre + QPointF(half, 0)});
  if (along) arms.push_back({centre - QPointF(0, half), centre + QPointF(0, half)});
  return arms;
}

void WorldRoads::_draw_bridge_abutments(QPainter& p, Cell cell, QPointF centre, double t, bool count) {
  const double offset = 1.05 * std::max(3.0, 0.115 * t);
  const double outer = std::max(2.0, 0.04 * t);
  const double inner = std::max(1.2, 0.022 * t);
  p.setPen(Qt::NoPen);
  for (Cell d : WorldMapCanvas::CARDINAL_STEPS) {
    const Cell n{cell.c + d.c, cell.r + d.r};
    if (_c._terrain.tile_at(n.c, n.r) != WorldMapGen::TILE_ROAD) continue;
    // A road cell on water is skipped, so a row of bridge cells has posts where it meets land and
    // none between its own cells.
    if (_c._terrain.is_water(static_cast<size_t>(n.r) * _c.world_sim->map_width + n.c)) continue;
    const QPointF dir(d.c, d.r);
    const QPointF side(-dir.y(), dir.x());
    for (double s : {-1.0, 1.0}) {
      const QPointF at = centre + dir * (0.52 * t) + side * (s * offset);
      p.setBrush(QColor("#0B1420"));
      p.drawEllipse(at, outer, outer);
      p.setBrush(QColor("#A5F3FC"));
      p.drawEllipse(at, inner, inner);
      if (count) ++_draws.posts;
    }
  }
}

void WorldRoads::_draw_bridge(QPainter& p, Cell cell, QPointF centre, double t, bool count) {
  std::vector<Cell> arms;
  for (Cell d : WorldMapCanvas::CARDINAL_STEPS) {
    if (_c._terrain.tile_at(cell.c + d.c, cell.r + d.r) == WorldMapGen::TILE_ROAD) arms.push_back(d);
  }
  // With no road beside it the bridge still gets arms to the left and right, the same choice as in
  // bridge_arms.
  if (arms.empty()) arms = {Cell{1, 0}, Cell{-1, 0}};
  const double rail = std::max(3.0, 0.115 * t);
  for (Cell d : arms) {
    const QPointF dir(d.c, d.r);
    const QPointF side(-dir.y(), dir.x());
    const QPointF end = centre + dir * (0.52 * t);
    const QPointF down(0, 0.05 * t);
    p.setPen(QPen(QColor(34, 211, 238, 46), 2.6 * rail, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre + down, end + down);
    // The deck is two rails wide and so ends where the rail lines are drawn: at t 40 rail is 4.6
    // and the deck 9.2. The glow below it, 2.6 rails wide, shows past both sides.
    p.setPen(QPen(QColor("#16222F"), 2.0 * rail, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre, end);
    p.setPen(QPen(QColor(34, 211, 238, 150), std::max(1.2, 0.03 * t), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre, end);
    p.setPen(QPen(QColor("#E0FBFF"), std::max(0.8, 0.01 * t), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre, end);
    p.setPen(QPen(QColor("#CFE7F5"), std::max(1.0, 0.016 * t), Qt::SolidLine, Qt::FlatCap));
    for (double s : {-1.0, 1.0}) p.drawLine(centre + side * (s * rail), end + side * (s * rail));
    const Cell n{cell.c + d.c, cell.r + d.r};
    // The map test must come first, since a cell outside the map would give a wrong index for
    // is_water.
    if (_c.world_sim->in_map(n) && !_c._terrain.is_water(static_cast<size_t>(n.r) * _c.world_sim->map_width + n.c)) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor("#E0F2FE"));
      const double r = std::max(1.4, 0.026 * t);
      for (double s : {-1.0, 1.0}) {
        p.drawEllipse(end + side * (s * rail * 1.12), r, r);
        if (count) ++_draws.posts;
      }
    }
  }
}

}  // namespace qdr
