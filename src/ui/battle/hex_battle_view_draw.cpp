// The drawing pass: board cells with their highlights, units on their rings, popups, plates and the
// attack preview. The floor, the glows behind the board and the cells are baked into one view-sized
// image whenever size, camera or cell states change; everything small is a cached picture.

#include <cmath>
#include <functional>
#include <cstring>
#include <optional>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QResizeEvent>

#include "platform/locale_mgr.h"
#include "platform/thermal_guard.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/canvas.h"
#include "ui/kit/ui_text.h"
#include "ui/kit/paint_math.h"

namespace qdr {

namespace {

using namespace paint;

QFont pixel_font(int px, bool bold = false) {
  QFont f;
  // Qt refuses a pixel size of 0 or less, which a very small board could otherwise ask for.
  f.setPixelSize(std::max(1, px));
  f.setBold(bold);
  return f;
}


}  // namespace

// Draws a picture baked at board scale, with board_tl in board coordinates. At zoom 1 it goes out
// unscaled through the painter's own transform; at another zoom the painter's transform is set
// aside because the copy is already at screen size.
void HexBattleView::_blit(QPainter& p, QPointF board_tl, const QImage& img) {
  if (std::abs(cam_zoom - 1.0) < 1e-9) {
    p.drawImage(QPointF(std::round(board_tl.x()), std::round(board_tl.y())), img);
    return;
  }
  // Zoomed in: a copy scaled once per zoom step, blitted on whole screen pixels.
  const int zq = int(std::lround(cam_zoom * 50.0));
  const QImage z = _bakes.get(battle_bakes::Zoomed{img.cacheKey(), zq}, [&] {
    const QSize sz(std::max(1, int(std::lround(img.width() * zq / 50.0))),
                   std::max(1, int(std::lround(img.height() * zq / 50.0))));
    return img.scaled(sz, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  });
  const QPointF at = _cam_xform().map(board_tl);
  const QTransform keep = p.transform();
  p.resetTransform();
  p.drawImage(QPointF(std::round(at.x()), std::round(at.y())), z);
  p.setTransform(keep);
}

void HexBattleView::_draw_hex(QPainter& p, QPointF center, double radius, const QColor& fill, const QColor& border,
                              double width) const {
  const QPolygonF poly = hex_polygon(center, radius, hex_y_scale);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPolygon(poly);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(border, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolygon(poly);
}

// Gives the sprite size as a multiple of the hex radius. Tiers outside 1 to 7 take the nearest
// end: tier 9 on a normal board uses 2.36, so a radius of 40 gives a sprite of about 94.
double HexBattleView::_tier_sprite_scale(int tier, bool is_compact) {
  static constexpr double COMPACT[7] = {1.24, 1.32, 1.46, 1.56, 1.66, 1.82, 2.08};
  static constexpr double NORMAL[7] = {1.32, 1.41, 1.58, 1.68, 1.86, 2.04, 2.36};
  const int t = std::clamp(tier, 1, 7) - 1;
  return is_compact ? COMPACT[t] : NORMAL[t];
}

// Side 0 gets 1 and side 1 gets -1, and a mirrored board swaps the two. _pose_image uses the sign
// to flip the art, and the knockback and the count plate take their direction from it.
int HexBattleView::_unit_facing(int side) const { return ((side == 0) != _mirror_board()) ? 1 : -1; }

// Finds where the stack stands on screen, which during a MOVE or PUSH cue differs from s.pos. The
// newest such cue wins. Clamping the age holds a cue that is still waiting at its start, so the
// unit does not flash at its new cell before it sets off.
QPointF HexBattleView::_ground_center(const BattleStack& s) const {
  for (size_t k = _feedback.size(); k-- > 0;) {
    const CombatCue& q = _feedback[k];
    if (q.idx != s.idx || (q.type != "MOVE" && q.type != "PUSH")) continue;
    return BattleMotion::ground_point(q, std::clamp(q.age(), 0.0, 1.0), [this](Cell c) { return hex_to_pixel(c); });
  }
  return hex_to_pixel(s.pos);
}

// Returns null when the swing rounds to step 0 or the unit has no rig, and the sprite is then
// drawn without bending. Rounding to steps keeps the number of cached meshes small.
MeshPtr HexBattleView::_joint_mesh(const std::string& unit_id, double swing) {
  const int step = BattleMotion::joint_step(swing);
  if (step == 0 || !BattleMotion::has_rig(unit_id)) return nullptr;
  // Units of one rig share their meshes (the rig is the id's first six letters).
  const std::string rig = BattleMotion::joint_rig(unit_id);
  return _bakes.object<Mesh>(battle_bakes::JointMeshKey{rig, step},
                                  [&] { return BattleMotion::build_joint_mesh(unit_id, step); }, JOINT_MESH_BYTES);
}

// A range of equal ends shows one number, so 7 and 7 give "7" while 7 and 9 give "7–9".
QString HexBattleView::_format_preview_range(int64_t lo, int64_t hi) {
  if (lo == hi) return QString::number(lo);
  return QString("%1\u2013%2").arg(lo).arg(hi);
}

// Sums the idle motion and the stack's running cues into one pose. Up to the final scaling the
// offset is measured in hex radii, with negative y pointing up, so the motion keeps its
// proportions on any board size.
BattleMotion HexBattleView::_body_pose(const BattleStack& s) const {
  BattleMotion pose;
  // Weight runs from 0 at tier 1 to 1 at tier 7 and damps the reactions below, so big units lean
  // and recoil less.
  const double m = (std::clamp<int64_t>(s.tier, 1, 7) - 1) / 6.0;
  // The phase shifts with the stack index, so neighbouring stacks do not sway in step.
  const double phi = 2.4 * s.idx;
  QPointF off(0, 0);
  if (_stage_motion) {
    const double b = std::sin(_idle_clock * 2 * PI / 3.0 + phi);
    if (s.flying) {
      // A flyer hovers between 0.005 and 0.135 radii above its ground point, so it does not dip
      // below it.
      off.ry() -= 0.07 + 0.065 * b;
      pose.swing = std::sin(_idle_clock * 2 * PI * 1.5 + phi);
    } else if (s.mechanical) {
      pose.tilt = 0.012 * b;
    } else {
      pose.rise = 0.017 * b;
    }
  }
  const double facing = _unit_facing(s.side);
  for (const CombatCue& q : _feedback) {
    if (q.idx != s.idx) continue;
    const double a = q.age();
    // A negative age means the cue is still in its delay; it must not move the body yet.
    if (a < 0.0) continue;
    QPointF d = hex_to_pixel(q.to) - hex_to_pixel(q.from);
    const double len = std::hypot(d.x(), d.y());
    // A cue that starts and ends in one cell has no direction. The zero vector avoids a division
    // by zero and leaves just the vertical part of the motion.
    d = len > 1e-9 ? d / len : QPointF(0, 0);
    // An arc from 0 up to 1 at half age and back to 0. The cap at 1 keeps it from turning negative
    // if the age runs past the end.
    const double l = std::sin(PI * std::min(a, 1.0));
    if (q.type == "PUSH") {
      pose.tilt -= d.x() * l * 0.2;
      off.ry() -= 0.1 * l;
    } else if (q.type == "MOVE" && q.leap) {
      off.ry() -= l * (s.flying ? 0.45 : 0.28);
      pose.tilt += d.x() * 0.13 * l;
      pose.swing = std::sin(2 * PI * a * 1.5);
    } else if (q.type == "MOVE") {
      const double w = std::sin(2 * PI * a * 1.5);
      pose.swing = w;
      pose.tilt += d.x() * (0.06 * l + 0.035 * w);
      off.ry() -= std::abs(w) * (s.mechanical ? 0.035 : 0.095);
    } else if (q.type == "ATTACK" || q.type == "COUNTER") {
      const double k = std::sin(PI * std::clamp(a / 0.24, 0.0, 1.0));
      const double C = BattleMotion::CONTACT;
      // k is the wind-up over the first 0.24 of the cue, and g the lunge that grows from 0.18 to
      // its peak at CONTACT and then fades. A melee body leans back by up to 0.1 radius and
      // strikes forward by up to 0.36; a ranged one recoils by up to 0.13.
      const double g = BattleMotion::smoothstep(0.18, C, a) * (1.0 - BattleMotion::smoothstep(C, 1.0, a));
      const double push = q.ranged ? -0.13 * std::sin(PI * a) : 0.36 * g - 0.1 * k;
      off += d * push;
      pose.tilt += d.x() * push * (0.55 - 0.18 * m);
      pose.rise -= 0.055 * k;
      pose.swing = k - g;
    } else if (q.type == "HIT") {
      // Without a source cell, or with the source in the target's own cell, the stack is thrown
      // backwards from the way it faces.
      QPointF away(-facing, 0);
      if (q.source_cell && *q.source_cell != q.to) {
        QPointF v = hex_to_pixel(q.to) - hex_to_pixel(*q.source_cell);
        const double vl = std::hypot(v.x(), v.y());
        if (vl > 1e-9) away = v / vl;
      }
      // The knock fades out by age 0.54. Its strength is 1 at tier 1 and 0.48 at tier 7, so a
      // heavy unit moves less than half as far.
      const double shock = std::sin(PI * std::clamp(a / 0.54, 0.0, 1.0)) * (1.0 - 0.52 * m);
      off += (0.21 * away + 0.08 * QPointF(0, -1)) * shock;
      pose.tilt += away.x() * shock * 0.16;
    } else if (q.type == "ULT" && q.tier == 7) {
      const double spring = std::sin(PI * BattleMotion::smoothstep(0.18, 0.8, a));
      off.ry() -= spring * (s.flying ? 0.24 : 0.1);
      pose.swing = 0;
    }
  }
  const double ol = std::hypot(off.x(), off.y());
  // Several cues can add up, so the sum is capped at 0.7 radius with its direction kept: an offset
  // of length 1.0 is scaled by 0.7. The cap must come before the change to board units on the next
  // step.
  if (ol > 0.7) off *= 0.7 / ol;
  off *= hex_radius;
  pose.tilt = std::clamp(pose.tilt, -0.3, 0.3);
  // The shake is added after the cap and in board units, so it does not grow with the hex radius.
  // It weakens with the life left: magnitude 5 with 0.09 of 0.18 s to go moves the body by at most
  // 2.5 sideways.
  if (_shake_life > 0.0 && !_compact_feedback()) {
    const double L = _shake_life;
    off += QPointF(std::sin(L * 86), 0.55 * std::cos(L * 104)) * _shake_mag *
           std::clamp(L / std::max(0.01, _shake_duration), 0.0, 1.0);
  }
  pose.offset = off;
  return pose;
}

// Decides whether an attack can be previewed and with which stacks. The result stays invalid
// outside the player's own turn, in a targeting mode, while the computer plays, or when the cell
// holds no enemy.
HexBattleView::PreviewInfo HexBattleView::_get_attack_preview_info() const {
  PreviewInfo info;
  if (targeting_mode != "NONE" || !sim || sim->finished || _ai_running) return info;
  const BattleStack* a = sim->get_active_stack();
  if (!a || a->side != player_side) return info;
  // A tapped enemy takes precedence over the hovered cell.
  const Cell target = HexGrid::is_valid(_touch_enemy) ? _touch_enemy : hovered_cell;
  const int at = sim->get_occupied_map().at(target);
  if (at < 0 || sim->stacks[static_cast<size_t>(at)].side == player_side) return info;
  int steps = 0;
  // Only a melee attacker that is not yet adjacent has to walk. Its steps go into the forecast,
  // and if no approach cell can be found there is no preview at all.
  if (!sim->uses_ranged_attack(*a) && HexGrid::hex_distance(a->pos, target) > 1) {
    const Cell approach = _pick_melee_approach_cell(target);
    if (!HexGrid::is_valid(approach)) return info;
    steps = _reach_steps(approach);
  }
  info.valid = true;
  info.cell = target;
  info.attacker = a->idx;
  info.defender = at;
  info.steps = steps;
  return info;
}

// Returns the plate in screen coordinates as drawn in the latest pass, or a null rectangle if the
// stack had none. _draw_pass empties the map at its start.
QRectF HexBattleView::_last_plate_rect(int stack_idx) const {
  auto it = _plate_rects.find(stack_idx);
  return it == _plate_rects.end() ? QRectF() : it->second;
}

void HexBattleView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  _draw_pass(p);
  ++_paint_count;
}

// Runs the same pass as paintEvent into a given image and counts it as a paint too.
void HexBattleView::render_frame(QImage& target) {
  QPainter p(&target);
  _draw_pass(p);
  ++_paint_count;
}

void HexBattleView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Metrics come first, because the camera limits and the floor are worked out from the layout.
  // Emptying _static_key forces a full bake in the next pass, and the cache is invalidated before
  // _prepare_floor so that the new floor is not thrown out with the old pictures.
  _recompute_hex_metrics();
  _clamp_cam();
  _static_key.clear();
  _bakes.invalidate(BakeCache::ON_SIZE);
  _prepare_floor();
}

// Finds the smallest scale at which the art covers the width, the part above the floor line and
// the part below it. With art of 1000x500, a line at 0.4, a view of 800x600 and top 200, the needs
// are 0.8, 1.33 and 1.0. So 1.33 wins, giving 1334x667 placed at x -267 and y -66.8.
QRectF HexBattleView::_floor_anchored_bg_rect() const {
  const double p_h = std::clamp(_floor_profile_x, 0.05, 0.9);
  const double iw = std::max(1, _bg_tex.width()), ih = std::max(1, _bg_tex.height());
  const double vw = width(), vh = height(), top = _floor_top_y;
  const double scale = std::max({vw / iw, (vh - top) / ((1.0 - p_h) * ih), top / (p_h * ih)});
  const double w = std::ceil(iw * scale), h = std::ceil(ih * scale);
  return QRectF((vw - w) / 2.0, top - p_h * h, w, h);
}

// Can be called freely: the scaled floor is cached by path and size, so repeated calls with the
// same layout just fetch it. No art or an empty view leaves _floor_scaled as it was.
void HexBattleView::_prepare_floor() {
  if (_bg_tex.isNull() || width() <= 0 || height() <= 0) return;
  const QSize scaled = _floor_anchored_bg_rect().size().toSize().boundedTo(QSize(8192, 8192));
  _floor_scaled = _bakes.get(battle_bakes::Floor{_floor_path, scaled.width(), scaled.height()}, [&] {
    QImage img = _bg_tex.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Modulated by (0.78, 0.81, 0.88) once, not per frame.
    QPainter m(&img);
    m.setCompositionMode(QPainter::CompositionMode_Multiply);
    m.fillRect(img.rect(), rgba(0.78, 0.81, 0.88, 1.0));
    return img;
  });
}

void HexBattleView::_bake_base(const std::array<CellStyle, HexGrid::CELL_COUNT>* plain) {
  // Baked at the current zoom over the whole zoomed board, so a pan only moves the blit.
  const double z = cam_zoom;
  // A view of 800x600 at zoom 1.5 gets a layer of 1200x900. Painting goes through a matching
  // scale, so the code below keeps using board coordinates.
  const QSize vs(std::max(1, int(std::ceil(width() * z))), std::max(1, int(std::ceil(height() * z))));
  if (_base_layer.size() != vs) _base_layer = QImage(vs, QImage::Format_ARGB32_Premultiplied);
  _base_layer.fill(QColor("#090E1A"));
  _static_zoom = z;
  QPainter p(&_base_layer);
  p.setTransform(QTransform::fromScale(z, z));
  if (!_bg_tex.isNull()) {
    // The floor was scaled when the size or the art changed; the bake only blits it.
    _prepare_floor();
    const double p_h = std::clamp(_floor_profile_x, 0.05, 0.9);
    const double vw = width(), vh = height(), top = _floor_top_y;
    const QSize scaled = _floor_scaled.size();
    // The position is worked out again from the real size of the picture, which was rounded and
    // limited to 8192 a side, so the floor line still meets _floor_top_y.
    const QPointF at(std::round((vw - scaled.width()) / 2.0), std::round(top - p_h * scaled.height()));
    p.drawImage(at, _floor_scaled);
    const double W = vw;
    _stage_glow(p, QPointF(0, 0.65 * vh), QPointF(0.38 * W, 1.15 * vh), rgba(0.012, 0.026, 0.07, 0.33), true);
    _stage_glow(p, QPointF(W, 0.65 * vh), QPointF(0.38 * W, 1.15 * vh), rgba(0.012, 0.026, 0.07, 0.33), true);
  }
  // Without a battle, the floor and its glows are the whole layer.
  if (!sim || !plain) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (_castle_siege()) {
    _draw_siege_courtyard(p);
    _draw_castle_north_perimeter(p);
  }
  _layer("cells");
  for (int i = 0; i < HexGrid::CELL_COUNT; ++i) {
    const CellStyle& st = (*plain)[static_cast<size_t>(i)];
    _draw_hex(p, hex_to_pixel(HexGrid::cell_at(i)), hex_radius - 1.2, st.fill, st.border, st.width);
  }
}

namespace {
// What a cell shows beyond its fill and border.
constexpr int MARK_PLACEABLE = 1, MARK_AIM = 2, MARK_PULSE = 4, MARK_PULSE_CENTRE = 8;
}  // namespace

QPoint HexBattleView::_cell_origin(int i) const {
  // The cell's box with room for the widest pen, in layer pixels, on whole pixels.
  const QPointF c = hex_to_pixel(HexGrid::cell_at(i));
  const double pad = 4.0;
  // The extra 0.6 radius at the top leaves room for the exclamation mark, which stands above the
  // cell's centre. Rounding down gives a whole-pixel origin, and _cell_box_picture adds 2 px to
  // its box to make up for it.
  return QPoint(int(std::floor((c.x() - hex_radius - pad) * cam_zoom)),
                int(std::floor((c.y() - hex_radius * hex_y_scale - pad - 0.6 * hex_radius) * cam_zoom)));
}

// Returns a cached picture of one cell's surroundings and sets at to where it belongs in the
// layer, also on a cache hit. The paint callback runs just on a miss, so whatever its drawing
// depends on must be in the key through the colours, a or the geometry.
QImage HexBattleView::_cell_box_picture(int kind, int i, QRgb c1, QRgb c2, int a, QPoint& at,
                                        const std::function<void(QPainter&, QPointF)>& paint) {
  const double z = cam_zoom, r = hex_radius;
  at = _cell_origin(i);
  // The geometry enters as rounded integers, so tiny float differences do not cause new bakes. The
  // board origin counts in 1/64 px steps because a shift below a pixel changes the smoothed edges.
  const battle_bakes::CellPic key{kind,
                                  i,
                                  c1,
                                  c2,
                                  a,
                                  int(std::lround(z * 1000)),
                                  int(std::lround(r * 1000)),
                                  int(std::lround(hex_y_scale * 1000)),
                                  int(std::lround(board_origin.x() * 64)),
                                  int(std::lround(board_origin.y() * 64)),
                                  _mirror_board()};
  return _bakes.get(key, [&] {
    const double pad = 4.0;
    const QSize sz(int(std::ceil((2 * r + 2 * pad) * z)) + 2,
                   int(std::ceil((2 * r * hex_y_scale + 2 * pad + 0.6 * r) * z)) + 2);
    QImage im(sz, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::transparent);
    QPainter g(&im);
    g.setRenderHint(QPainter::Antialiasing);
    // Maps board coordinates into the small picture, so the callback can draw at the cell's normal
    // board position.
    g.setTransform(QTransform(z, 0, 0, z, -at.x(), -at.y()));
    paint(g, hex_to_pixel(HexGrid::cell_at(i)));
    return im;
  });
}

QImage HexBattleView::_cell_picture(int i, const CellStyle& st, int extras, QPoint& at) {
  const double r = hex_radius;
  // Packs the border width above the mark bits so both fit in one key field. A width of 1.9 with
  // marks 3 gives 190 * 256 + 3 = 48643; the marks need just the low four bits.
  const int marks = extras | (int(std::lround(st.width * 100)) << 8);
  return _cell_box_picture(0, i, st.fill.rgba(), st.border.rgba(), marks, at, [&](QPainter& g, QPointF c) {
    _draw_hex(g, c, r - 1.2, st.fill, st.border, st.width);
    if (extras & MARK_PLACEABLE) {
      g.setPen(Qt::NoPen);
      g.setBrush(QColor("#B8FBFF"));
      g.drawEllipse(c, 1.7, 1.7);
      if (extras & MARK_AIM) _draw_hex(g, c, 0.82 * r, rgba(0.1, 0.89, 1.0, 0.22), QColor("#D4FFFF"), 2.0);
    }
    if (extras & MARK_PULSE) {
      _draw_hex(g, c, 0.92 * r, rgba(0.92, 0.10, 0.33, 0.35), QColor("#ff4269"), 3.0);
      if (extras & MARK_PULSE_CENTRE) {
        const int cf = std::clamp(int(r * (_compact_board() ? 0.45 : 0.36)), 10, 15);
        g.setFont(pixel_font(cf + 6, true));
        g.setPen(QColor("#ffdf79"));
        g.drawText(c + QPointF(-4, -0.52 * r), "!");
      }
    }
  });
}

// Bakes one cell's part of the range outline, as the wide dark stroke or the narrow bright one.
// The mask serves only as the key; the lines come from _range_edges, so the mask must describe the
// same reach that function reads.
QImage HexBattleView::_edge_picture(int i, int mask, bool rim_pass, const QColor& rim, QPoint& at) {
  const QColor color = rim_pass ? rim : rgba(0.015, 0.055, 0.09, 0.68);
  return _cell_box_picture(rim_pass ? 2 : 1, i, color.rgba(), 0, mask, at, [&](QPainter& g, QPointF c) {
    std::vector<QLineF> segs;
    _range_edges(HexGrid::cell_at(i), c, segs);
    g.setPen(QPen(color, rim_pass ? 1.45 : 3.0, Qt::SolidLine, Qt::RoundCap));
    g.drawLines(segs.data(), int(segs.size()));
  });
}

void HexBattleView::_compose_cells(const std::array<CellStyle, HexGrid::CELL_COUNT>& plain,
                                   const std::array<CellStyle, HexGrid::CELL_COUNT>& styles,
                                   const std::array<int, HexGrid::CELL_COUNT>& extras,
                                   const std::array<int, HexGrid::CELL_COUNT>& edges, const QColor& rim) {
  // The copy below moves raw bytes, so both layers must agree in size and format. bits() also
  // detaches the image, so a _static_layer still sharing its data with _base_layer gets its own
  // before being written.
  if (_static_layer.size() != _base_layer.size() || _static_layer.format() != _base_layer.format())
    _static_layer = QImage(_base_layer.size(), _base_layer.format());
  std::memcpy(_static_layer.bits(), _base_layer.constBits(), static_cast<size_t>(_base_layer.sizeInBytes()));
  QPainter p(&_static_layer);
  QPoint at;
  for (int i = 0; i < HexGrid::CELL_COUNT; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The base already shows this cell in its plain look, so just the cells that differ are drawn
    // over it.
    if (styles[k] == plain[k] && extras[k] == 0) continue;
    const QImage img = _cell_picture(i, styles[k], extras[k], at);
    p.drawImage(at, img);
  }
  // The dark pass of the whole outline under its bright pass, as one stroke would lie.
  _layer("range_outline");
  for (bool rim_pass : {false, true})
    for (int i = 0; i < HexGrid::CELL_COUNT; ++i) {
      if (edges[static_cast<size_t>(i)] == 0) continue;
      const QImage img = _edge_picture(i, edges[static_cast<size_t>(i)], rim_pass, rim, at);
      p.drawImage(at, img);
    }
}

// Works out the look of each cell, compares it with the last frame and redoes as little as
// possible: a new base, a new composition or just the blit. In the colour chain the first match
// wins, while rubble, the active stack and the hover border are laid over it afterwards.
void HexBattleView::_draw_cells(QPainter& p, std::vector<QLineF>& segments) {
  std::array<CellStyle, HexGrid::CELL_COUNT> styles, plain;
  std::array<int, HexGrid::CELL_COUNT> extras{}, edges{};
  const bool have_floor = !_bg_tex.isNull();
  const bool castle = _castle_siege();
  const BattleStack* active = sim->get_active_stack();
  const bool players_turn = active && active->side == player_side;
  const bool my_deploy = sim->tactics_phase && sim->tactics_side == player_side;
  const bool placing = targeting_mode == "ULT_CELL" || _is_barrier_target();
  const bool no_mode = targeting_mode == "NONE";
  for (int i = 0; i < HexGrid::CELL_COUNT; ++i) {
    const Cell cell = HexGrid::cell_at(i);
    bool light = _bg_file == "frontier_floor.jpg";
    if (castle && cell.c >= 8) light = _siege_faction_palette().light_courtyard;
    CellStyle st;
    if (!have_floor) {
      st.fill = QColor("#111B30");
      st.border = QColor("#1B2938");
    } else if (light) {
      st.fill = rgba(0.06, 0.12, 0.22, 0.06);
      st.border = rgba(0.28, 0.34, 0.40, 0.075);
    } else {
      st.fill = rgba(0.04, 0.07, 0.12, 0.04);
      st.border = rgba(0.40, 0.46, 0.52, 0.075);
    }
    // The plain look is saved before any state colours it. It goes into the base layer, and
    // _compose_cells uses it to find the cells that need more.
    plain[static_cast<size_t>(i)] = st;
    const BattleObstacle* o = sim->obstacles.find(cell);
    const int steps = _reach_steps(cell);
    bool outline = false;
    if (my_deploy && sim->is_deployment_cell_for_side(cell, player_side) && !o) {
      const bool sel = cell == tactics_selected_cell;
      st.fill = rgba(0.95, 0.78, 0.15, sel ? 0.38 : 0.10);
      st.border = sel ? QColor("#FDE047") : rgba(0.95, 0.80, 0.25, 0.55);
    } else if (o && o->siege_art && *o->siege_art == "sanctum_barrier") {
      st.fill = rgba(0.38, 0.12, 0.62, 0.34);
      st.border = QColor("#C084FC");
    } else if (o && !(sim->siege_mode && o->siege_art &&
                      (*o->siege_art == "wall" || *o->siege_art == "gate" || *o->siege_art == "tower"))) {
      if (o->destructible) {
        st.fill = rgba(0.06, 0.32, 0.52, 0.28);
        st.border = rgba(0.22, 0.78, 0.98, 0.72);
      } else {
        st.fill = rgba(0.02, 0.05, 0.10, 0.14);
        st.border = rgba(0.30, 0.44, 0.62, 0.22);
      }
    } else if (o) {
      // A wall, gate or tower keeps the base colours: its structure art stands for it.
    } else if (placing && _is_placeable(cell)) {
      st.fill = rgba(0.02, 0.56, 0.67, 0.14);
      st.border = rgba(0.24, 0.87, 0.99, 0.48);
    } else if (cell == pending_move_cell) {
      st.fill = rgba(0.01, 0.52, 0.78, 0.38);
      st.border = QColor("#A5FAFF");
      // A chosen destination gets an outline only if it can be reached and no targeting mode is
      // on, as with the reachable cells below.
      outline = steps >= 0 && no_mode;
    } else if (steps >= 0 && no_mode) {
      if (players_turn) {
        st.fill = rgba(0.01, 0.41, 0.54, light ? 0.11 : 0.13);
        st.border = light ? rgba(0.025, 0.26, 0.36, 0.32) : rgba(0.45, 0.89, 0.98, 0.24);
      } else {
        st.fill = rgba(0.76, 0.09, 0.11, 0.11);
        st.border = light ? rgba(0.62, 0.09, 0.08, 0.32) : rgba(1.0, 0.45, 0.34, 0.28);
      }
      outline = true;
    }
    if (castle && no_mode) {
      const std::string* rub = sim->siege_rubble.find(cell);
      if (rub && *rub == "rubble") {
        st.fill = rgba(0.10, 0.46, 0.78, 0.22);
        st.border = QColor("#7DD3FC");
      }
    }
    // Replaces both colours set so far, so the acting stack's cell stands out even on rubble or
    // within the reach. The hover line after it changes the border but keeps this fill.
    if (active && cell == active->pos) {
      const QColor side = active->side == player_side ? QColor("#38BDF8") : QColor("#EF4444");
      st.fill = with_alpha(side, 0.22);
      st.border = lightened(side, 0.24);
    }
    if (cell == hovered_cell) st.border = QColor("#F8FAFC");
    const bool focused = cell == hovered_cell || cell == pending_move_cell || cell == _touch_target_cell;
    st.width = focused ? 1.9 : 1.0;
    styles[static_cast<size_t>(i)] = st;
    int marks = 0;
    if (placing && _is_placeable(cell)) marks |= MARK_PLACEABLE | (focused ? MARK_AIM : 0);
    if (sim->in_pulse(cell)) marks |= MARK_PULSE | (cell == sim->pulse_center ? MARK_PULSE_CENTRE : 0);
    extras[static_cast<size_t>(i)] = marks;
    if (outline) {
      // The sides whose neighbour lies outside the reach (the board's edge included).
      const auto& dirs = (cell.r & 1) ? HexGrid::ODD_ROW_DIRS : HexGrid::EVEN_ROW_DIRS;
      // Each bit stands for one side that needs a line. If only the neighbours in directions 0 and
      // 3 are out of reach, the mask is 1 + 8 = 9; a cell surrounded by reachable ones has mask 0
      // and no lines.
      int mask = 0;
      for (int d = 0; d < 6; ++d) {
        const Cell n{cell.c + dirs[static_cast<size_t>(d)].c, cell.r + dirs[static_cast<size_t>(d)].r};
        if (_reach_steps(n) < 0) mask |= 1 << d;
      }
      edges[static_cast<size_t>(i)] = mask;
      if (mask) _range_edges(cell, hex_to_pixel(cell), segments);
    }
  }
  const QColor rim = players_turn ? QColor("#77ECFE") : QColor("#FF856D");
  // The base is rebaked only for another size, zoom, art or castle; cell states only recompose.
  QString key = QString("%1x%2|%3|%4|%5|%6|%7|%8,%9")
                    .arg(width())
                    .arg(height())
                    .arg(cam_zoom, 0, 'g', 6)
                    .arg(_floor_path)
                    .arg(hex_radius, 0, 'g', 6)
                    .arg(hex_y_scale, 0, 'g', 6)
                    .arg(_mirror_board())
                    .arg(board_origin.x(), 0, 'g', 8)
                    .arg(board_origin.y(), 0, 'g', 8);
  // The castle's far wall and courtyard are baked too: they change with the faction and the tower.
  if (castle)
    key += QString("|%1:%2,%3:%4").arg(QString::fromStdString(_siege_faction_id())).arg(sim->siege_tower_cell.c)
               .arg(sim->siege_tower_cell.r).arg(sim->obstacles.has(sim->siege_tower_cell));
  // Compares everything but the zoom, which is field 1 of the key: field 0 is the size and the
  // rest starts at field 2. In "800x600|1.25|..." a change of 1.25 alone still counts as the same
  // cells.
  const bool same_cells = styles == _static_styles && extras == _static_extras && edges == _static_edges &&
                          rim.rgb() == _static_rim && key.section('|', 2) == _static_key.section('|', 2) &&
                          key.section('|', 0, 0) == _static_key.section('|', 0, 0);
  // The layers are already in screen pixels, so the camera must not scale them a second time.
  p.resetTransform();
  if (same_cells && _cam_moving_frames > 0 && _static_zoom != cam_zoom && !_static_layer.isNull()) {
    // While a pinch runs the last bake is stretched; the crisp one follows when the camera rests.
    const double f = cam_zoom / _static_zoom;
    p.save();
    p.translate(cam_pan);
    p.scale(f, f);
    p.drawImage(0, 0, _static_layer);
    p.restore();
    return;
  }
  // A cleared key (bind, new art, resize) asks for a fresh bake of everything.
  const bool new_base = _static_key.isEmpty() || key != _base_key || plain != _base_plain;
  if (new_base) {
    _bake_base(&plain);
    _base_key = key;
    _base_plain = plain;
  }
  // A new base always leads to a new composition, since the old one was copied from the old base.
  // The values stored here are what the next frame is compared with.
  if (new_base || key != _static_key || styles != _static_styles || extras != _static_extras ||
      edges != _static_edges || rim.rgb() != _static_rim) {
    _compose_cells(plain, styles, extras, edges, rim);
    _static_key = key;
    _static_styles = styles;
    _static_extras = extras;
    _static_edges = edges;
    _static_rim = rim.rgb();
  }
  p.drawImage(QPointF(std::round(cam_pan.x()), std::round(cam_pan.y())), _static_layer);
}

// Draws a whole frame from back to front. The metrics and camera limits are refreshed first, and
// the rectangles of the last frame are emptied because the plates, the hover tag and the preview
// fill them again as they are drawn.
void HexBattleView::_draw_pass(QPainter& p) {
  _recompute_hex_metrics();
  _clamp_cam();
  if (_cam_moving_frames == 0 && _rest_zoom != cam_zoom) {
    // The camera came to rest at a new zoom: what was baked for the last one is garbage.
    _rest_zoom = cam_zoom;
    _bakes.invalidate(BakeCache::ON_ZOOM);
  }
  _plate_rects.clear();
  _hover_tag_rect = QRectF();
  _last_preview_rect = QRectF();
  _preview_lines.clear();
  _focus_cell = _aim_cell = Cell{-1, -1};
  if (!sim) {
    std::vector<QLineF> none;
    // The key "none" marks a layer without a battle. Clearing _base_key with it makes the first
    // frame of a battle bake a fresh base.
    if (_static_key != "none" || _static_zoom != cam_zoom) {
      _bake_base(nullptr);
      _static_layer = _base_layer;
      _static_key = "none";
      _base_key.clear();
    }
    p.drawImage(QPointF(std::round(cam_pan.x()), std::round(cam_pan.y())), _static_layer);
    _draw_stage(p);
    return;
  }
  const BattleStack* active = sim->get_active_stack();
  if (active && active->side == player_side) _focus_cell = active->pos;
  // The glow cells are known before the stage draws: a focused placement, a target stack, the preview.
  const PreviewInfo preview = _get_attack_preview_info();
  {
    const bool placing = targeting_mode == "ULT_CELL" || _is_barrier_target();
    // The order sets the priority: the last cell that fits wins, so the touch target beats the
    // pending move, which beats the hovered cell. A valid preview below overrides them all.
    const Cell focus_cells[] = {hovered_cell, pending_move_cell, _touch_target_cell};
    if (placing)
      for (Cell c : focus_cells)
        if (_is_placeable(c)) _aim_cell = c;
    const bool rim_mode = targeting_mode == "ULT_UNIT" || (targeting_mode == "PROTOCOL" && !_is_barrier_target());
    if (rim_mode)
      for (Cell c : {hovered_cell, _touch_target_cell})
        if (_validate_targeting_cell(c).first) _aim_cell = c;
    if (preview.valid) _aim_cell = preview.cell;
  }

  std::vector<QLineF> segments;
  _draw_cells(p, segments);
  _draw_stage(p);
  p.setTransform(_cam_xform());
  p.setRenderHint(QPainter::Antialiasing);
  _draw_route_preview(p);

  std::vector<const BattleStack*> vis = _visible_stacks();
  // Rows further down are drawn later and so cover those behind them. Depth follows s.pos even
  // while a MOVE cue shows the body elsewhere.
  std::stable_sort(vis.begin(), vis.end(), [](const BattleStack* a, const BattleStack* b) {
    return a->pos.r != b->pos.r ? a->pos.r < b->pos.r : a->pos.c < b->pos.c;
  });
  _draw_feedback_back(p);
  const bool castle = _castle_siege();
  if (castle)
    _draw_castle_top_left_bastion(p);
  else
    _draw_sanctum_barrier_network(p, true);
  // k walks the sorted stacks once over all rows, which works because they are in row order.
  // Within a row, obstacles come first, then the pillar and the move ghost, and the units on top.
  size_t k = 0;
  for (int row = 0; row < HexGrid::ROWS; ++row) {
    for (int col = 0; col < HexGrid::COLS; ++col)
      if (sim->obstacles.has({col, row}) || sim->siege_rubble.has({col, row})) _draw_obstacle_art(p, {col, row});
    if (castle && row <= 5) _draw_castle_joint_pillar(p, row + 1);
    if (HexGrid::is_valid(pending_move_cell) && pending_move_cell.r == row && active) _draw_move_ghost(p);
    while (k < vis.size() && vis[k]->pos.r == row) {
      _layer("stack");
      _draw_unit(p, *vis[k++]);
    }
  }
  if (castle)
    _draw_castle_south_perimeter(p);
  else
    _draw_sanctum_barrier_network(p, false);
  _draw_feedback_front(p);
  _layer("popups");
  _draw_popups(p);
  const BattleStack* hovered = nullptr;
  for (const BattleStack* s : vis) {
    _draw_status_badges(p, *s, _ground_center(*s));
    _layer("plates");
    _draw_plates(p, *s);
    if (s->pos == hovered_cell) hovered = s;
  }
  // The hover tag goes over the plates once all of them are placed, so it can keep clear of them.
  if (hovered && !_compact_board() && preview.cell != hovered->pos)
    _draw_hover_tag(p, *hovered, _ground_center(*hovered), hovered->side == player_side);
  if (preview.valid) {
    _layer("preview");
    const int cell_font = std::clamp(int(hex_radius * (_compact_board() ? 0.45 : 0.36)), 10, 15);
    _draw_attack_preview(p, cell_font);
  }
  if (sim->siege_mode) _draw_siege_drone(p);
}

// Stands in for missing art with a hex token in the side's colour. It is drawn at the ground
// point, without the pose, base ring or contact shadow of a textured unit.
void HexBattleView::_draw_fallback_unit(QPainter& p, const BattleStack& s, QPointF c, bool ally, bool active) {
  const QColor main = ally ? QColor("#38BDF8") : QColor("#EF4444");
  const QColor border = active ? (ally ? QColor("#FACC15") : QColor("#FF4D5A")) : lightened(main, 0.25);
  const double rad = 0.72 * hex_radius;
  // The radius goes into the key in quarter units, so very small changes of board size reuse the
  // same token.
  const battle_bakes::Token key{main.rgb(), border.rgb(), int(rad * 4), int(std::lround(hex_y_scale * 1000))};
  const int pad = 4;
  const QImage img = _bakes.get(key, [&] {
    const int w = int(std::ceil(2 * rad)) + 2 * pad, h = int(std::ceil(2 * rad * hex_y_scale)) + 2 * pad + 2;
    QImage im(w, h, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::transparent);
    QPainter q(&im);
    q.setRenderHint(QPainter::Antialiasing);
    const QPointF o(w / 2.0, h / 2.0);
    const QPolygonF poly = hex_polygon(o, rad, hex_y_scale);
    // A soft drop under the token, then the side colour lit from above.
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(2, 6, 16, 120));
    q.drawPolygon(poly.translated(0, 2));
    QLinearGradient g(o.x(), o.y() - rad * hex_y_scale, o.x(), o.y() + rad * hex_y_scale);
    g.setColorAt(0.0, lightened(main, 0.18));
    g.setColorAt(0.55, main);
    g.setColorAt(1.0, main.darker(150));
    q.setBrush(g);
    q.drawPolygon(poly);
    q.setBrush(Qt::NoBrush);
    q.setPen(QPen(QColor(255, 255, 255, 60), 1.0));
    q.drawPolygon(hex_polygon(o, rad - 3.0, hex_y_scale));
    q.setPen(QPen(border, active ? 2.2 : 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    q.drawPolygon(poly);
    return im;
  });
  _blit(p, QPointF(c.x() - img.width() / 2.0, c.y() - img.height() / 2.0), img);
}

// Draws the sprite, bent by the mesh if there is one, and brightens it for a flash. The painter's
// opacity is restored at the end; the square root lifts half-faded sprites, so 0.25 is drawn at
// 0.5.
void HexBattleView::_draw_apex_sprite(QPainter& p, const QImage& tex, const QRectF& rect, const MeshPtr& mesh,
                                      double opacity, double flash) {
  if (opacity <= 0.0 || tex.isNull()) return;
  const double old = p.opacity();
  p.setOpacity(old * std::sqrt(std::min(1.0, opacity)));
  auto blit = [&](QPainter& q, const QImage& art) { Canvas::draw_mesh_clipped(q, art, rect, mesh.get()); };
  blit(p, tex);
  if (flash > 0.0) {
    // Brightens beyond the art's own colours: the sprite times (b, b (1 - 0.08 f), b (1 - 0.12 f)),
    // b = 1 + 1.55 f, is the sprite plus a warm-cast copy of it added on top.
    const double fl = std::clamp(flash, 0.0, 1.0);
    const double beta = 1.0 + 1.55 * fl;
    // The amounts to add per channel. At full flash they are 1.55 red, 1.35 green and 1.24 blue,
    // so green and blue of the copy are scaled by 221 and 205 of 255. Both factors stay at or
    // below 255, which keeps the premultiplied colours within their alpha.
    const double kr = beta - 1.0, kg = std::max(0.0, beta * (1 - 0.08 * fl) - 1.0),
                 kb = std::max(0.0, beta * (1 - 0.12 * fl) - 1.0);
    QImage warm = tex.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int mg = int(std::lround(255 * kg / kr)), mb = int(std::lround(255 * kb / kr));
    for (int y = 0; y < warm.height(); ++y) {
      auto* l = reinterpret_cast<QRgb*>(warm.scanLine(y));
      for (int x = 0; x < warm.width(); ++x)
        l[x] = qRgba(qRed(l[x]), qGreen(l[x]) * mg / 255, qBlue(l[x]) * mb / 255, qAlpha(l[x]));
    }
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setOpacity(old * std::min(1.0, kr));
    blit(p, warm);
    // A painter's opacity ends at 1, so the part above it needs a second pass: 1.55 is added as
    // 1.0 and then 0.55.
    if (kr > 1.0) {
      p.setOpacity(old * (kr - 1.0));
      blit(p, warm);
    }
    p.restore();
  }
  p.setOpacity(old);
}

// Splits the unit into a part that stays on the ground and one that moves. Shadow, glow and ring
// use c, while the body uses c plus the pose offset, so a leaping or hovering unit visibly leaves
// its shadow.
void HexBattleView::_draw_unit(QPainter& p, const BattleStack& s) {
  const QPointF c = _ground_center(s);
  const bool ally = s.side == player_side;
  const BattleStack* active = sim->get_active_stack();
  const bool is_active = active && s.pos == active->pos;
  const bool hovered = s.pos == hovered_cell;
  const bool queued = s.idx == queue_highlighted_stack_idx;
  const double r = hex_radius, ys = hex_y_scale;
  const QColor main = ally ? QColor("#38BDF8") : QColor("#EF4444");

  std::optional<QColor> rim;
  const bool rim_mode = targeting_mode == "ULT_UNIT" || (targeting_mode == "PROTOCOL" && !_is_barrier_target());
  if (rim_mode) {
    // A beneficial protocol marks the player's own stacks, another protocol or a unit ultimate
    // marks the enemy's. The rim colour then overrides the gold or red ring of the active stack.
    const bool allies_are_targets = targeting_mode == "PROTOCOL" && _is_beneficial_protocol(selected_protocol_id);
    if (ally == allies_are_targets) rim = ally ? QColor("#22C55E") : QColor("#F97316");
  }
  const QImage* tex = _get_unit_texture(s.unit_id);
  if (!tex) {
    _draw_fallback_unit(p, s, c, ally, is_active);
    return;
  }
  const int t = static_cast<int>(std::clamp<int64_t>(s.tier, 1, 7));
  const BattleMotion pose = _body_pose(s);
  const QPointF sc = c + pose.offset;

  // Contact shadow.
  const double a = r * (0.78 + 0.035 * (t - 1));
  _stage_glow(p, c + QPointF(0, 0.22 * r * ys), QPointF(a, a * ys * 0.49),
              rgba(0.01, 0.02, 0.065, s.flying ? 0.48 : 0.70));
  QColor ring = main;
  if (is_active) ring = ally ? QColor("#FFDD66") : QColor("#FF665D");
  if (rim) ring = *rim;
  const bool focused = is_active || queued || rim || hovered;
  if (queued || hovered) _draw_hex(p, c, 0.9 * r, with_alpha(main, 0.14), QColor("#E6F8FF"), 1.5);
  if (focused) _stage_glow(p, c, QPointF(1.08 * r, 0.87 * r * ys), with_alpha(ring, 0.34));
  _draw_base_ring(p, c, ring, focused);

  // The pose is baked into a picture per (size, facing, tilt, rise, flash, swing step) and blitted.
  const double z = r * _tier_sprite_scale(t, _compact_board());
  const int facing = _unit_facing(s.side);
  // The tier-7 ultimate squashes, leans and bends the body and lights it up while it plays.
  const ApexPose apex = _apex_pose(s.idx);
  const double apex_p = _apex_progress(s);
  // -1 means no ultimate mesh applies. With a step of 0 or more the rig's swing is switched off,
  // so just one kind of mesh bends the body.
  const int apex_step = _apex_mesh(s.unit_id, apex_p) ? int(std::lround(APEX_MESH_STEPS * apex_p)) : -1;
  double flash = std::clamp(_hit_flash_weight(s.idx), 0.0, 1.0);
  if (apex_p > 0 && apex_p < 1)
    flash = std::clamp(std::max(flash, 0.42 * std::sin(PI * std::clamp(apex_p / 0.65, 0.0, 1.0))), 0.0, 1.0);
  const bool rig = BattleMotion::has_rig(s.unit_id) && apex_step < 0;
  // Steps fine enough to look continuous at the board's sizes, coarse enough to stay few.
  const int tilt_q = int(std::lround((pose.tilt + apex.rot * facing) * 60.0));
  const int rise_q = int(std::lround((pose.rise + apex.sy - 1.0) * 120.0));
  const int sx_q = int(std::lround(apex.sx * 100.0));
  const int flash_q = int(std::lround(flash * 6.0));
  const int swing_q = rig ? int(std::lround(std::clamp(pose.swing, -1.0, 1.0) * 6.0)) : 0;
  // Baked at screen size for the camera at rest; while a pinch runs the rest bake is stretched.
  const int zi = int(std::lround(z * _rest_zoom));
  const QImage& baked = _pose_image(s.unit_id, *tex, zi, facing, tilt_q, rise_q, flash_q, swing_q, sx_q, apex_step);
  const double stretch = cam_zoom / _rest_zoom;
  // The feet stand a little below the cell's centre, and this point is laid on the pivot at 0.72
  // of the baked box height.
  const QPointF pivot = _cam_xform().map(sc + QPointF(0, 0.24 * r * ys));
  const QTransform keep = p.transform();
  p.resetTransform();
  const double bw = baked.width() * stretch, bh = baked.height() * stretch;
  // At rest the picture is placed on whole pixels and copied as it is, which keeps it sharp; while
  // the zoom changes it is scaled at its exact position.
  if (std::abs(stretch - 1.0) < 1e-9)
    p.drawImage(QPointF(std::round(pivot.x() - bw / 2.0), std::round(pivot.y() - bh * 0.72)), baked);
  else
    p.drawImage(QRectF(pivot.x() - bw / 2.0, pivot.y() - bh * 0.72, bw, bh), baked);
  p.setTransform(keep);
}

// Bakes one pose at screen size from the rounded steps alone. The exact pose values must not be
// used here, or two poses with the same key would share whichever picture was baked first.
QImage HexBattleView::_pose_image(const std::string& unit_id, const QImage& tex, int zi, int facing,
                                         int tilt_q, int rise_q, int flash_q, int swing_q, int sx_q, int apex_step) {
  const battle_bakes::Pose key{unit_id, zi, facing, tilt_q, rise_q, flash_q, swing_q, sx_q, apex_step};
  return _bakes.get(key, [&] {
    // The art pre-scaled once per size, so a pose bake only turns a small picture.
    const QImage scaled_tex = _bakes.get(battle_bakes::ScaledArt{unit_id, zi}, [&] {
      return tex.scaled(QSize(std::max(1, zi), std::max(1, zi)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
    // The ultimate's mesh comes before the swing. Step 0 and swing 0 both give no mesh, and the
    // flat art is drawn.
    const MeshPtr mesh = apex_step > 0   ? _apex_mesh(unit_id, double(apex_step) / APEX_MESH_STEPS)
                              : swing_q != 0 ? _joint_mesh(unit_id, swing_q / 6.0)
                                             : nullptr;
    // The box is wider than the art so that a tilted or stretched body is not cut off: a sprite of
    // 94 px gets a box of 141 + 8 = 149 px.
    const int box = int(std::ceil(zi * 1.5)) + 8;
    QImage im(box, box, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::transparent);
    QPainter q(&im);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    q.setRenderHint(QPainter::Antialiasing);
    // The art stands on a pivot at 0.72 of the box.
    q.translate(QPointF(box / 2.0, box * 0.72));
    // The painter applies the later call to the art first, so the art is flipped and stretched and
    // then turned. The tilt therefore keeps its screen direction whichever way the unit faces.
    q.rotate((tilt_q / 60.0) * 180.0 / PI);
    q.scale(facing * sx_q / 100.0, 1.0 + rise_q / 120.0);
    // Puts the point at 232/256 of the art's height on the pivot. For a size of 256 the art
    // reaches from y -232 to 24, so rise and tilt work around the feet rather than the middle.
    const QRectF rect(-zi / 2.0, -zi * 232.0 / 256.0, zi, zi);
    _draw_apex_sprite(q, scaled_tex, rect, mesh, 1.0, flash_q / 6.0);
    return im;
  });
}

// Fills the pose cache and drops the returned pictures. Size and facing are computed as in
// _draw_unit; a different rounding would bake keys that the drawing never asks for.
void HexBattleView::_warm_caches() {
  if (!sim) return;
  _recompute_hex_metrics();
  const bool compact = _compact_board();
  // The idle breath, the wing and leg swing and the hit flash of every unit: baked before the
  // first frame needs them.
  for (const BattleStack& s : sim->stacks) {
    if (!s.alive) continue;
    const QImage* tex = _get_unit_texture(s.unit_id);
    if (!tex) continue;
    const int t = static_cast<int>(std::clamp<int64_t>(s.tier, 1, 7));
    const int zi = int(std::lround(hex_radius * _tier_sprite_scale(t, compact) * _rest_zoom));
    const int facing = _unit_facing(s.side);
    const bool rig = BattleMotion::has_rig(s.unit_id);
    for (int f = 0; f <= 6; ++f) _pose_image(s.unit_id, *tex, zi, facing, 0, 0, f, 0);
    if (s.flying) {
      // A flyer's hover is just an offset and needs no bake, but its swing runs from -1 to 1,
      // which is steps -6 to 6.
      if (rig)
        for (int w = -6; w <= 6; ++w) _pose_image(s.unit_id, *tex, zi, facing, 0, 0, 0, w);
    } else if (s.mechanical) {
      // The idle tilt of 0.012 is at most 0.72 of a step, so it rounds to -1, 0 or 1.
      for (int k = -1; k <= 1; ++k) _pose_image(s.unit_id, *tex, zi, facing, k, 0, 0, 0);
    } else {
      // The idle rise of 0.017 is about 2.04 steps at its peak, which gives the five steps from -2
      // to 2.
      for (int k = -2; k <= 2; ++k) _pose_image(s.unit_id, *tex, zi, facing, 0, k, 0, 0);
    }
  }
}

void HexBattleView::_draw_popups(QPainter& p) {
  const double r = hex_radius;
  const int cell_font = std::clamp(int(r * (_compact_board() ? 0.45 : 0.36)), 10, 15);
  const bool mobile = _is_mobile();
  // Popups of one cell that show at once are set one above the other, oldest lowest.
  std::vector<std::pair<Cell, QRectF>> placed;
  for (const Popup& pu : _popups) {
    // A life above the duration means the popup is still in its delay. A hit with delay 0.2 starts
    // at 1.02 with duration 0.82, so it stays hidden for the first 0.2.
    if (pu.life > pu.duration) continue;
    const double q = std::clamp(1.0 - pu.life / std::max(0.01, pu.duration), 0.0, 1.0);
    // Fully visible until 0.625 is left, then fading in a straight line to 0.
    const double alpha = std::clamp(pu.life * 1.6, 0.0, 1.0);
    const int px = cell_font + (pu.crit ? 6 : 3) + (mobile ? 3 : 1);
    const QImage img = _bakes.get(battle_bakes::Popup{pu.text, px, pu.color.rgb(), pu.crit}, [&] {
      const QFont f = pixel_font(px, true);
      const QFontMetricsF fm(f);
      const int ow = pu.crit ? 5 : 4;
      const int w = int(std::ceil(fm.horizontalAdvance(pu.text))) + 2 * ow + 4;
      const int h = int(std::ceil(fm.height())) + 2 * ow + 2;
      QImage im(w, h, QImage::Format_ARGB32_Premultiplied);
      im.fill(Qt::transparent);
      QPainter g(&im);
      g.setRenderHint(QPainter::Antialiasing);
      QPainterPath path;
      path.addText(QPointF(ow + 2, ow + fm.ascent()), f, pu.text);
      // The outline is stroked first and the fill laid over it, so only the outer half of the
      // stroke shows and the digits keep their shape.
      g.setPen(QPen(rgba(0.03, 0.05, 0.10, 1.0), ow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      g.setBrush(Qt::NoBrush);
      g.drawPath(path);
      g.setPen(Qt::NoPen);
      g.setBrush(pu.color);
      g.drawPath(path);
      return im;
    });
    const QPointF c = hex_to_pixel(pu.cell);
    const double rise = 0.55 * r + q * (pu.crit ? 38.0 : 30.0);
    const int ow = pu.crit ? 5 : 4;
    const double ascent = QFontMetricsF(pixel_font(px, true)).ascent();
    // The text's baseline lies ow plus the ascent below the top of the picture, so subtracting
    // both puts the baseline at the wanted height above the cell.
    QPointF at(c.x() - img.width() / 2.0, c.y() - rise - ascent - ow);
    // A popup that overlaps an earlier one of its cell moves up above it, and it is not moved down
    // again. The pictures may overlap by twice the outline width, which closes the gap left by
    // their margins.
    for (const auto& [cell, r] : placed)
      if (cell == pu.cell && r.intersects(QRectF(at, img.size())) && r.top() - img.height() < at.y())
        at.setY(r.top() - img.height() + 2 * ow);
    placed.emplace_back(pu.cell, QRectF(at, img.size()));
    p.setOpacity(alpha);
    _blit(p, at, img);
    p.setOpacity(1.0);
  }
}

// Shows the count and health of a stack, as a bar with a label for a token and as a small plate
// for a textured unit. Both record their screen rectangle in _plate_rects, which the hover tag
// reads afterwards.
void HexBattleView::_draw_plates(QPainter& p, const BattleStack& s) {
  const QPointF c = _ground_center(s);
  const double r = hex_radius, ys = hex_y_scale;
  const bool ally = s.side == player_side;
  const QColor main = ally ? QColor("#38BDF8") : QColor("#EF4444");
  // Health left as a share of the starting total: 320 of 10 units at 50 each is 0.64. The lower
  // bound of 1 avoids a division by zero.
  const double h = std::clamp(double(HexCombatSim::_stack_total_hp(s)) /
                                  double(std::max<int64_t>(1, s.initial_count * s.max_hp)),
                              0.0, 1.0);
  const bool compact = _compact_board();
  const int cell_font = std::clamp(int(r * (compact ? 0.45 : 0.36)), 10, 15);
  const int tier = static_cast<int>(std::clamp<int64_t>(s.tier, 1, 7));
  const QImage* tex = _get_unit_texture(s.unit_id);
  const QTransform cam = _cam_xform();
  if (!tex) {
    const QRectF bar(c.x() - 0.54 * r, c.y() + 0.72 * r * ys, 1.08 * r, 4);
    // Smoothing is off for the bar so its thin edges stay crisp, and is turned on again for what
    // follows.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(bar, QColor("#0F172A"));
    p.fillRect(QRectF(bar.x(), bar.y(), bar.width() * h, bar.height()), main);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QString label = QString("T%1\u00D7%2").arg(tier).arg(s.count);
    const QImage img = _bakes.get(battle_bakes::Label{label, cell_font}, [&] {
      const QFont f = pixel_font(cell_font, true);
      const QFontMetricsF fm(f);
      QImage im(int(std::ceil(fm.horizontalAdvance(label))) + 4, int(std::ceil(fm.height())) + 2,
                QImage::Format_ARGB32_Premultiplied);
      im.fill(Qt::transparent);
      QPainter g(&im);
      g.setRenderHint(QPainter::Antialiasing);
      QPainterPath path;
      path.addText(QPointF(2, 1 + fm.ascent()), f, label);
      // A thin dark edge keeps white text readable on the bright token.
      g.setPen(QPen(QColor(4, 10, 24, 170), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      g.drawPath(path);
      g.setPen(Qt::NoPen);
      g.setBrush(Qt::white);
      g.drawPath(path);
      return im;
    });
    const double ascent = QFontMetricsF(pixel_font(cell_font, true)).ascent();
    const QPointF at(c.x() - 0.58 * r + (1.2 * r - img.width()) / 2.0, c.y() + 4 - ascent - 1);
    _blit(p, at, img);
    _plate_rects[s.idx] = cam.mapRect(bar);
  } else {
    const bool mobile = _is_mobile();
    const int pf = mobile ? std::clamp(int(r * 0.5), 19, 22) : std::clamp(int(r * (compact ? 0.44 : 0.38)), 12, 15);
    const QString text = QString::number(s.count);
    const QFont f = pixel_font(pf, true);
    const QFontMetricsF fm(f);
    const double strip = 2.5;
    const double ph = pf + 2 + strip;
    // The minimum width keeps a one-digit count from becoming a narrow sliver.
    const double pw = std::max(fm.horizontalAdvance(text) + 8, pf * 1.45);
    const int facing = _unit_facing(s.side);
    // The plate sits behind the unit: to the left of one that faces right, and to the right of one
    // that faces left.
    double cx = c.x() + (facing > 0 ? -0.32 * r : 0.32 * r);
    double top = c.y() + 0.3 * r * ys;
    // Kept 2 px inside the view, measured on screen.
    const QTransform inv = cam.inverted();
    const QRectF scr = cam.mapRect(QRectF(cx - pw / 2, top, pw, ph));
    // std::clamp needs its lower bound not to exceed the upper one, so the upper is held at 2 or
    // more even when the plate is larger than the view. The result is mapped back because _blit
    // expects board coordinates.
    double sx = std::clamp(scr.x(), 2.0, std::max(2.0, width() - scr.width() - 2.0));
    double sy = std::clamp(scr.y(), 2.0, std::max(2.0, height() - scr.height() - 2.0));
    const QPointF board_tl = inv.map(QPointF(sx, sy));
    const QRectF plate(board_tl.x(), board_tl.y(), pw, ph);
    _plate_rects[s.idx] = cam.mapRect(plate);
    // Health is drawn in 40 steps, so small losses reuse the plate: 0.64 becomes step 26 and is
    // shown as 0.65. The colours change at 0.5 and 0.25 of this rounded value.
    const int hq = int(std::lround(h * 40));
    const bool shield = s.shield_hp > 0;
    // The length is tested first because size() - 4 is unsigned and would wrap round for a shorter
    // id.
    const bool upg = s.unit_id.size() > 4 && s.unit_id.compare(s.unit_id.size() - 4, 4, "_UPG") == 0;
    const QImage img = _bakes.get(battle_bakes::Plate{text, pf, ally, hq, shield, upg}, [&] {
      QImage im(int(std::ceil(pw)) + 4, int(std::ceil(ph)) + 4, QImage::Format_ARGB32_Premultiplied);
      im.fill(Qt::transparent);
      QPainter g(&im);
      g.setRenderHint(QPainter::Antialiasing);
      const QRectF pr(2, 2, pw, ph);
      g.fillRect(pr, ally ? rgba(0.04, 0.12, 0.23, 0.9) : rgba(0.22, 0.06, 0.09, 0.9));
      const double hv = hq / 40.0;
      const QRectF st(pr.x(), pr.bottom() - strip, pr.width(), strip);
      g.fillRect(st, rgba(0.02, 0.04, 0.08, 0.95));
      QColor hc = ally ? (hv > 0.5 ? QColor("#34D399") : hv > 0.25 ? QColor("#FACC15") : QColor("#FB923C"))
                       : (hv > 0.5 ? QColor("#EF4444") : hv > 0.25 ? QColor("#F87171") : QColor("#FCA5A5"));
      g.fillRect(QRectF(st.x(), st.y(), st.width() * hv, strip), hc);
      // A shield shows as a pale line right above the health strip, whatever its size.
      if (shield) g.fillRect(QRectF(pr.x(), st.y() - 1.5, pr.width(), 1.5), QColor("#E2E8F0"));
      g.setFont(f);
      g.setPen(QColor("#F8FAFC"));
      g.drawText(QRectF(pr.x(), pr.y(), pr.width(), pr.height() - strip), Qt::AlignCenter, text);
      g.setPen(QPen(main, 1.1));
      g.setBrush(Qt::NoBrush);
      g.drawRect(pr);
      if (upg) {
        g.setPen(QPen(rgba(0.98, 0.82, 0.24, 0.85), 1.4));
        g.drawLine(QPointF(pr.x() + 1, pr.y()), QPointF(pr.right() - 1, pr.y()));
      }
      return im;
    });
    // The picture has a 2 px margin around the plate for the border, so it starts that much
    // further up and left.
    _blit(p, QPointF(plate.x() - 2, plate.y() - 2), img);
  }
}

// Draws the name tag in screen space, so its text keeps its size at any zoom. It needs the plates
// of this frame, which is why _draw_pass calls it after the loop that draws them.
void HexBattleView::_draw_hover_tag(QPainter& p, const BattleStack& s, QPointF c, bool ally) {
  QString name = QString::fromStdString(s.name_zh);
  if (LocaleMgr* lm = LocaleMgr::instance())
    name = lm->t_entity(QString::fromStdString(s.unit_id), QString::fromStdString(s.name_zh));
  QString text = QString("T%1 \u00B7 %2").arg(std::clamp<int64_t>(s.tier, 1, 7)).arg(name);
  // A ranged unit that also flies is tagged as ranged only.
  if (s.ranged)
    text += " \u00B7 " + ui::tr_key("UI_UNIT_TAG_RANGED");
  else if (s.flying)
    text += " \u00B7 " + ui::tr_key("UI_UNIT_TAG_FLYING");
  const QFont f = pixel_font(12);
  const QFontMetricsF fm(f);
  const double bw = fm.horizontalAdvance(text) + 12, bh = 19;
  const QTransform cam = _cam_xform();
  const QPointF sc = cam.map(c);
  const double left = std::clamp(sc.x() - bw / 2.0, 4.0, std::max(4.0, width() - bw - 4.0));
  double top = std::max(4.0, sc.y() - 1.65 * hex_radius * cam_zoom);
  // Over another stack's count plate it rises above that plate, or, with no room above, drops
  // below its own.
  auto blocker = [&](double t) -> QRectF {
    const QRectF box(left, t, bw, bh);
    for (const auto& [idx, r] : _plate_rects)
      if (idx != s.idx && r.intersects(box)) return r;
    return QRectF();
  };
  // Jumps past one plate after another until the tag is free. With t 100 and a plate from 110 to
  // 128, the 19 px tag moves up to 110 - 19 - 2 = 89. Leaving the view or eight tries end the
  // search without a result.
  auto first_clear = [&](double t, bool up) -> std::optional<double> {
    for (int tries = 0; tries < 8; ++tries) {
      if (t < 4.0 || t > height() - bh - 4.0) return std::nullopt;
      const QRectF hit = blocker(t);
      if (hit.isNull()) return t;
      t = up ? hit.top() - bh - 2.0 : hit.bottom() + 2.0;
    }
    return std::nullopt;
  };
  // If neither direction has room, top keeps its first value and the tag covers the plate.
  if (!blocker(top).isNull()) {
    const QRectF own = _last_plate_rect(s.idx);
    if (auto t = first_clear(top, true))
      top = *t;
    else if (auto below = first_clear((own.isNull() ? sc.y() : own.bottom()) + 2.0, false))
      top = *below;
  }
  p.save();
  p.resetTransform();
  const QRectF box(left, top, bw, bh);
  _hover_tag_rect = box;
  p.setPen(QPen(ally ? QColor("#334A61") : QColor("#71343D"), 1.1));
  p.setBrush(rgba(0.03, 0.06, 0.13, 0.92));
  p.drawRect(box);
  p.setFont(f);
  p.setPen(QColor("#F8FAFC"));
  p.drawText(QPointF(left + (bw - fm.horizontalAdvance(text)) / 2.0, top + 14), text);
  p.restore();
}

// Draws brackets around the target and a box with the forecast. The pair of stacks is worked out
// again here, from the same state that _draw_pass used to set the aim cell.
void HexBattleView::_draw_attack_preview(QPainter& p, int cell_font) {
  const PreviewInfo info = _get_attack_preview_info();
  if (!info.valid) return;
  const BattleStack& atk = sim->stacks[static_cast<size_t>(info.attacker)];
  const BattleStack& def = sim->stacks[static_cast<size_t>(info.defender)];
  const AttackPreview pv = sim->preview_attack_outcome(atk, def, info.steps);
  QString main = ui::tr_key(pv.lethal ? "UI_ATK_PREVIEW_WIPE" : "UI_ATK_PREVIEW_KILL");
  main.replace("{kills}", _format_preview_range(pv.kills_min, pv.kills_max));
  main.replace("{dmg}", _format_preview_range(pv.dmg_min, pv.dmg_max));
  QString second;
  if (pv.will_retaliate) {
    // A counterblow is told in losses if it can kill at all, otherwise in damage, so the line does
    // not report zero losses.
    if (pv.ret_kills_max > 0) {
      second = ui::tr_key("UI_ATK_PREVIEW_RETAL");
      second.replace("{kills}", _format_preview_range(pv.ret_kills_min, pv.ret_kills_max));
    } else {
      second = ui::tr_key("UI_ATK_PREVIEW_RETAL_DMG");
      second.replace("{dmg}", _format_preview_range(pv.ret_dmg_min, pv.ret_dmg_max));
    }
  }
  // The lines and the box are also kept as members; _draw_pass empties them at the start of each
  // frame, so they are blank when no preview shows.
  _preview_lines = QStringList{main};
  if (!second.isEmpty()) _preview_lines << second;

  const double r = hex_radius;
  const QPointF c = hex_to_pixel(info.cell);
  // Target brackets.
  const QRectF arc(c.x() - 0.84 * r, c.y() - 0.84 * r, 1.68 * r, 1.68 * r);
  // Qt measures arcs in sixteenths of a degree: 1.06 rad is about 60.7 degrees, or 971 units. Half
  // of it lies on either side of 0 and of 180 degrees, which makes a bracket to the right and one
  // to the left.
  const int span = int(1.06 * 180.0 / PI * 16);
  // The wide dark arcs go first and the narrow light ones on top, leaving a dark edge that shows
  // on any ground.
  for (int pass = 0; pass < 2; ++pass) {
    p.setPen(QPen(pass == 0 ? QColor("#441B16") : QColor("#FFE1B0"), pass == 0 ? 4.0 : 2.0, Qt::SolidLine,
                  Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(arc, -span / 2, span);
    p.drawArc(arc, 180 * 16 - span / 2, span);
  }
  const int main_px = _is_mobile() ? std::clamp(int(0.48 * r), 17, 20) : std::clamp(cell_font, 13, 15);
  const int sec_px = std::max(11, main_px - 2);
  const QFont fm_main = pixel_font(main_px, true), fm_sec = pixel_font(sec_px);
  const QFontMetricsF m1(fm_main), m2(fm_sec);
  const double w = std::max(m1.horizontalAdvance(main), second.isEmpty() ? 0.0 : m2.horizontalAdvance(second)) + 18;
  // With 14 px for the main line and 12 for the second the box is 10 + 14 + 15 + 2 = 41 high;
  // without a second line it is 26.
  const double h = 10 + main_px + (second.isEmpty() ? 0 : sec_px + 3) + 2;
  // Placed in screen space so the box stays 6 px inside the view at any zoom.
  const QPointF sc = _cam_xform().map(c);
  const double left = std::clamp(sc.x() - w / 2.0, 6.0, std::max(6.0, width() - w - 6.0));
  // The box stands above the target, further away as the zoom grows. Near the top edge it is
  // pushed down to 6 px and may then cover the target.
  const double top =
      std::clamp(sc.y() - 1.48 * r * cam_zoom - h + main_px + 6, 6.0, std::max(6.0, height() - h - 6.0));
  const QRectF box(left, top, w, h);
  _last_preview_rect = box;
  const QColor accent = pv.lethal ? QColor("#F87171") : QColor("#F59E0B");
  p.save();
  p.resetTransform();
  // The fills are drawn without smoothing to keep their edges sharp; the border and the text get
  // it back.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(box, rgba(0.035, 0.07, 0.14, 0.94));
  p.fillRect(QRectF(box.x(), box.y(), box.width(), 2), accent);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(accent, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(box);
  p.setFont(fm_main);
  p.setPen(pv.lethal ? QColor("#FECACA") : QColor("#FEF3C7"));
  p.drawText(QPointF(left + 9, top + 5 + main_px - 1), main);
  if (!second.isEmpty()) {
    p.setFont(fm_sec);
    p.setPen(QColor("#FCA5A5"));
    p.drawText(QPointF(left + 9, top + 5 + main_px + 3 + sec_px - 1), second);
  }
  p.restore();
}

}  // namespace qdr
