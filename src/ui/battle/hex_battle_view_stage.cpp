// The stage behind the board (floor, glows, the floor's particles), battlefield and unit art, rings.

#include <cmath>

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "ui/kit/asset_store.h"
#include "ui/kit/canvas.h"
#include "platform/thermal_guard.h"
#include "ui/battle/hex_battle_view.h"

namespace qdr {

namespace {
constexpr double PI = 3.14159265358979323846;
// Subtracting the floor keeps the result in 0 up to 1 for negative input as well: frac(-0.25) is
// 0.75.
double frac(double x) { return x - std::floor(x); }
}  // namespace

// Each failure comes back as a null image, so callers test isNull() and nothing else. Images that
// load are converted to premultiplied ARGB, whatever their source format.
QImage HexBattleView::_load_unit_png(const QString& path) {
  if (path.isEmpty()) return QImage();
  // An asset of the data directory first, else a file on disk.
  QImage asset = AssetStore::instance().image(path).image;
  if (!asset.isNull()) return asset.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A relative path the store does not know ends here, so it is never looked up in the working
  // directory.
  if (!QFileInfo(path).isAbsolute()) return QImage();
  QImageReader reader(path);
  // Outside art is bounded: nothing larger than a 4096 px square is decoded.
  const QSize sz = reader.size();
  // The size is asked for before read() decodes the pixels. A format that cannot report its size
  // gives an invalid one and is refused too.
  if (!sz.isValid() || sz.width() > 4096 || sz.height() > 4096) return QImage();
  QImage img = reader.read();
  if (img.isNull()) return QImage();
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void HexBattleView::set_battlefield_art(const QString& path, const QString& obstacle_path) {
  // Only the bare name is kept, because _draw_stage compares it with bare file names and picks the
  // floor's tint by it.
  _bg_file = QFileInfo(path).fileName();
  // The floor scaled for the last art is no use any more.
  if (path != _floor_path) _bakes.invalidate(BakeCache::ON_BIND);
  // Stored after the comparison above; earlier, a change of floor would go unnoticed and the old
  // bakes would stay.
  _floor_path = path;
  // An opaque floor is only ever scaled: the store's own copy serves, with no second one.
  const QImage stored = AssetStore::instance().image(path).image;
  _bg_tex = stored.format() == QImage::Format_RGB32 ? stored : _load_unit_png(path);
  if (_bg_tex.isNull()) qWarning("battle: floor art %s not found", qPrintable(path));
  // An empty obstacle path leaves the previous obstacle art in place.
  if (!obstacle_path.isEmpty()) _obstacle_tex = _load_unit_png(obstacle_path);
  _static_key.clear();
  _recompute_hex_metrics();
  _prepare_floor();
  _redraw();
}

const QImage* HexBattleView::_get_unit_texture(const std::string& unit_id) {
  return _bakes.pinned(battle_bakes::UnitTexture{unit_id}, [&] {
    const QString id = QString::fromStdString(unit_id);
    QImage img = _load_unit_png(AssetStore::id_path("assets/units/%1.png", id));
    // An upgraded unit without art of its own borrows its base form's: "A_UPG" loses four
    // characters and becomes "A_BASE".
    if (img.isNull() && id.endsWith("_UPG"))
      img = _load_unit_png(AssetStore::id_path("assets/units/%1.png", id.chopped(4) + "_BASE"));
    return img;
  });
}

// Stage time grows only while the stage moves, so a pause resumes where it stopped. The change of
// state itself asks for one redraw, which lets _draw_stage paint the still picture.
void HexBattleView::_advance_stage(double dt, bool eco) {
  const bool moving = !eco && sim && !sim->finished && isVisible();
  if (moving != _stage_motion) {
    _stage_motion = moving;
    _redraw();
  }
  if (!moving) return;
  _stage_time += dt;
  const int tick = static_cast<int>(std::floor(_stage_time * 15.0));
  // Redraws are held to 15 a second: at 60 frames a second about every fourth call passes. A long
  // dt that skips several ticks still asks for one redraw.
  if (tick != _last_stage_tick) {
    _last_stage_tick = tick;
    _redraw();
  }
}

QImage HexBattleView::_tinted_light(const QColor& tint, QSize size, int row0, int row1) {
  // rgb() leaves out the alpha, so every fade level of a tint shares one picture; _stage_glow
  // applies the alpha as painter opacity.
  return _bakes.get(battle_bakes::Light{tint.rgb(), size.width(), size.height(), row0, row1}, [&] {
    const QImage full = Canvas::light_image(tint, size);
    return row0 == 0 && row1 == full.height() ? full : full.copy(0, row0, full.width(), row1 - row0);
  });
}

void HexBattleView::_stage_glow(QPainter& p, QPointF center, QPointF radius, const QColor& tint, bool on_board) {
  // Diameters are rounded to whole pixels from 1 to 4096, which also limits the number of
  // different cached sizes: a radius of 1.7 gives 3.
  const QSize sz = QSize(std::max(1, int(std::lround(2 * radius.x()))), std::max(1, int(std::lround(2 * radius.y()))))
                       .boundedTo(QSize(4096, 4096));
  const QPointF at(std::round(center.x() - radius.x()), std::round(center.y() - radius.y()));
  int row0 = 0, row1 = sz.height();
  if (on_board) {
    // The camera never looks past the board's top or bottom, so those rows of a tall light are
    // not kept; two spare rows keep a zoomed blit's filtering at the edge as it was.
    row0 = std::clamp(int(-at.y()) - 2, 0, sz.height());
    // With the light's top at -50, its height 400 and the view 300 high, rows 48 to 352 are kept.
    row1 = std::clamp(int(std::ceil(height() - at.y())) + 2, row0, sz.height());
    // A light wholly above or below the view ends with equal bounds and draws nothing.
    if (row1 <= row0) return;
  }
  const QImage img = _tinted_light(tint, sz, row0, row1);
  const double old = p.opacity();
  p.setOpacity(old * tint.alphaF());
  p.drawImage(at + QPointF(0, row0), img);
  p.setOpacity(old);
}

void HexBattleView::_draw_stage(QPainter& p) {
  // The floor and the side glows are baked into the static layer; this draws what moves.
  if (_bg_tex.isNull() || width() <= 0 || height() <= 0) return;
  const double W = width(), H = _floor_top_y;
  const double t = _stage_motion ? _stage_time : 0.0;
  const QColor tint = floor_light(_bg_file);
  QColor hz = tint;
  hz.setAlphaF(0.18);
  p.setTransform(_cam_xform());
  _stage_glow(p, QPointF(W * (0.38 + 0.12 * std::sin(0.25 * t)), 0.86 * H), QPointF(0.53 * W, 0.57 * H), hz, true);
  // At rest only the wide glow above is drawn, at its time 0 position; particles and the pulsing
  // cell lights need motion.
  if (!_stage_motion) return;
  const int n = _compact_feedback() ? 26 : 46;
  const bool snow = _bg_file == "frontier_floor.jpg";
  const bool dust = _bg_file == "desert_compute_floor.jpg";
  for (int i = 0; i < n; ++i) {
    // Particles have no stored state: each is worked out from its index and the time. This
    // multiplier scatters the seeds evenly: 0, 0.618, 0.236, 0.854.
    const double seed = frac(0.61803 * i);
    // A pass takes from about 9.5 s down to 4.7 s depending on the seed, and the index term
    // staggers the starts.
    const double phase = frac(t * (0.105 + 0.11 * seed) + 0.373 * i);
    // Zero at both ends of the phase, so the jump back from 1 to 0 is not seen.
    const double fade = std::sin(PI * phase);
    const double dot_r = 0.7 + 1.1 * seed;
    QColor c = tint;
    if (snow) {
      c.setAlphaF(std::clamp(0.82 * fade, 0.0, 1.0));
      const QPointF at(W * (seed + 0.02 * std::sin(i + 3 * phase)), H * phase);
      _stage_glow(p, at, QPointF(dot_r * 1.4, dot_r * 1.4), c);
    } else if (dust) {
      c.setAlphaF(std::clamp(0.32 * fade, 0.0, 1.0));
      // Dust keeps its height, between 0.30 and 0.94 of H, and drifts sideways by 0.14 of the
      // width.
      const QPointF at(W * (seed + 0.14 * phase - 0.07), H * (0.62 + 0.32 * std::sin(1.4 * i)));
      _stage_glow(p, at, QPointF(0.85 * hex_radius, 1.7), c);
    } else {
      // Here the phase is reversed, so these particles rise where snow falls.
      const QPointF at(W * (seed + 0.02 * std::sin(i + 3 * phase)), H * (1.0 - phase));
      c.setAlphaF(std::clamp(0.46 * fade, 0.0, 1.0));
      const double gr = 3.8 * dot_r;
      _stage_glow(p, at, QPointF(gr, gr), c);
      c.setAlphaF(std::clamp(0.82 * fade, 0.0, 1.0));
      _stage_glow(p, at, QPointF(dot_r * 1.4, dot_r * 1.4), c);
    }
  }
  if (HexGrid::is_valid(_focus_cell)) {
    const double q = 0.5 + 0.5 * std::sin(3.2 * t);
    _stage_glow(p, hex_to_pixel(_focus_cell), QPointF(1.42, 1.2 * hex_y_scale) * hex_radius,
                QColor::fromRgbF(1.0f, 0.82f, 0.36f, float(0.22 + 0.28 * q)));
  }
  if (HexGrid::is_valid(_aim_cell)) {
    const double q = 0.5 + 0.5 * std::sin(4.2 * t);
    _stage_glow(p, hex_to_pixel(_aim_cell), QPointF(1.52, 1.36 * hex_y_scale) * hex_radius,
                QColor::fromRgbF(0.82f, 1.0f, 1.0f, float(0.25 + 0.35 * q)));
  }
}

void HexBattleView::_range_edges(Cell cell, QPointF center, std::vector<QLineF>& segments) const {
  const auto& dirs = (cell.r & 1) ? HexGrid::ODD_ROW_DIRS : HexGrid::EVEN_ROW_DIRS;
  const bool mirror = _mirror_board();
  for (int i = 0; i < 6; ++i) {
    const Cell n{cell.c + dirs[static_cast<size_t>(i)].c, cell.r + dirs[static_cast<size_t>(i)].r};
    // An edge shared with a reachable neighbour is left out, so the segments of all reachable
    // cells together form an outline.
    if (_reach_steps(n) >= 0) continue;
    auto corner = [&](double deg) {
      const double a = deg * PI / 180.0;
      double x = hex_radius * std::cos(a);
      const double y = hex_radius * std::sin(a) * hex_y_scale;
      if (mirror) x = -x;
      return center + QPointF(x, y);
    };
    // Edge i must face direction i: with y down, edge 0 spans -30 to 30 degrees on the right and
    // edge 1 spans -90 to -30 at the upper right. Reordering the direction tables would break this
    // pairing.
    segments.emplace_back(corner((-i - 0.5) * 60.0), corner((-i + 0.5) * 60.0));
  }
}

void HexBattleView::_draw_base_ring(QPainter& p, QPointF center, const QColor& color, bool focused) {
  const double r = hex_radius * (focused ? 0.85 : 0.7);
  const double ry = r * 0.56 * hex_y_scale;
  const QPointF c = center + QPointF(0, 0.22 * hex_radius * hex_y_scale);
  // One cached picture per colour, size and focus: rings are the most repeated shape on the board.
  const int pad = 6;
  const double ax = focused ? r * 1.14 : r, ay = focused ? ry * 1.14 : ry;
  // Sizes are keyed in quarter pixels, so radii 20.3 and 20.4 both give 81 and share a picture.
  const QImage img = _bakes.get(battle_bakes::Ring{color.rgb(), int(r * 4), int(ry * 4), focused}, [&] {
    QImage im(int(std::ceil(2 * ax)) + 2 * pad, int(std::ceil(2 * ay)) + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::transparent);
    QPainter q(&im);
    q.setRenderHint(QPainter::Antialiasing);
    const QPointF o(im.width() / 2.0, im.height() / 2.0);
    q.setBrush(Qt::NoBrush);
    // The dark stroke goes first and is wider, leaving a thin outline on both sides of the
    // coloured one.
    q.setPen(QPen(QColor::fromRgbF(0.02f, 0.04f, 0.08f, 0.7f), focused ? 3.5 : 2.2));
    q.drawEllipse(o, r, ry);
    QColor rc = color;
    rc.setAlphaF(focused ? 1.0 : 0.83);
    q.setPen(QPen(rc, focused ? 2.2 : 1.2));
    q.drawEllipse(o, r, ry);
    if (focused) {
      q.setPen(QPen(rc, 2.3, Qt::SolidLine, Qt::RoundCap));
      const QRectF arc(o.x() - ax, o.y() - ay, 2 * ax, 2 * ay);
      // drawArc counts in sixteenths of a degree: 0.96 radians is about 55 degrees, or 880. The
      // two arcs are centred on the right and left ends.
      const int span = int(0.96 * 180.0 / PI * 16);
      q.drawArc(arc, int(-0.48 * 180.0 / PI * 16), span);
      q.drawArc(arc, int((180.0 - 0.48 * 180.0 / PI) * 16), span);
    }
    return im;
  });
  _blit(p, QPointF(c.x() - img.width() / 2.0, c.y() - img.height() / 2.0), img);
}

}  // namespace qdr
