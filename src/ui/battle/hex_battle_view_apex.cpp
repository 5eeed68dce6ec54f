// The apex ultimate of a tier-7 unit: its cinematic (charge, release motif, fragments, beam, impact
// and recovery art by the acting side's hero faction) and the body's squash, lean and limb mesh.
// Meshes are quantised to 30 steps and built once per (unit, step); art is loaded once per faction.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPainter>

#include "platform/locale_mgr.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/paint_math.h"

namespace qdr {

namespace {

using namespace paint;

// Gives a half-sine pulse: 0 for x at or below 0, 1 at x = 0.5, and back to 0 from x = 1 on. The
// clamp confines a movement built on it to its own time window.
double sinclamp(double x) { return std::sin(PI * std::clamp(x, 0.0, 1.0)); }

// Draws a picture centred on `c`, `w` wide (height by aspect), turned by `angle`, at `opacity`.
// The picture is first taken down to a cached size near its drawn size, so no frame filters 256 px art.
void centred(QPainter& p, const QImage& img, QPointF c, double w, double h, double opacity, double angle, double zoom,
             QHash<QString, QImage>& mips, const QString& name) {
  if (opacity <= 0 || w <= 0 || h <= 0 || img.isNull()) return;
  // Doubles from 16 until the size covers the drawn width in zoomed pixels or reaches the
  // picture's own width. A width of 70 at zoom 1.5 needs 105, so 128 is used. Stepping by powers
  // of two means a smooth zoom reuses a few sizes instead of scaling anew each frame.
  int target = 16;
  while (target < w * zoom && target < img.width()) target *= 2;
  // The key holds the name and the size but nothing of the picture itself, so two different
  // pictures must never be passed under the same name. The callers keep them apart with prefixes
  // such as rec:, ch: and im:.
  const QString key = QString("%1@%2").arg(name).arg(target);
  auto it = mips.find(key);
  if (it == mips.end()) {
    QImage m = target >= img.width() ? img
                                     : img.scaledToWidth(target, Qt::SmoothTransformation)
                                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    it = mips.insert(key, m);
  }
  p.save();
  p.translate(c);
  if (angle != 0) p.rotate(angle * 180 / PI);
  // Multiplies into the opacity the painter already has, so a fade set by the caller still
  // applies. The surrounding save and restore keep the move, turn and opacity from leaking into
  // later drawing.
  p.setOpacity(p.opacity() * std::clamp(opacity, 0.0, 1.0));
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(-w / 2, -h / 2, w, h), *it);
  p.restore();
}

// One cache for the whole process, shared by all views and filled while drawing. QHash has no
// locking, so the drawing that uses it has to stay on one thread.
QHash<QString, QImage>& apex_mips() {
  static QHash<QString, QImage> m;
  return m;
}

}  // namespace

// Looked up by the first two characters of the unit id, so the base and upgraded forms of a unit
// share one row. A unit without a row gets zeros, which leaves the wind-up dip and the limb bends.
const std::map<std::string, HexBattleView::ApexProfile> HexBattleView::APEX_MESH_PROFILES = {
    {"FR", {0.13, 0.12, 0.03}}, {"OP", {0.08, 0.15, -0.05}}, {"IN", {0.07, 0.05, 0.12}},
    {"EM", {0.04, -0.1, 0.17}}, {"SA", {0.1, 0.13, 0.07}},
};

// Pivots are fractions of the picture, from 0 to 1 on both axes, one on each side of the middle.
// The two sweep angles of a row have opposite signs, so the limbs turn in opposite directions. A
// unit id missing here gets no mesh at all.
const std::map<std::string, HexBattleView::ApexJoints> HexBattleView::APEX_JOINT_PIVOTS = {
    {"FR_T7_BASE", {{0.36, 0.42}, {0.65, 0.42}, 0.3, -0.3}},
    {"FR_T7_UPG", {{0.33, 0.46}, {0.67, 0.45}, 0.35, -0.35}},
    {"OP_T7_BASE", {{0.3, 0.49}, {0.7, 0.48}, 0.22, -0.28}},
    {"OP_T7_UPG", {{0.34, 0.42}, {0.72, 0.45}, 0.2, -0.34}},
    {"IN_T7_BASE", {{0.32, 0.47}, {0.67, 0.46}, -0.15, 0.18}},
    {"IN_T7_UPG", {{0.35, 0.38}, {0.63, 0.39}, -0.11, 0.13}},
    {"EM_T7_BASE", {{0.28, 0.45}, {0.73, 0.45}, -0.24, 0.33}},
    {"EM_T7_UPG", {{0.27, 0.4}, {0.72, 0.42}, -0.16, 0.24}},
    {"SA_T7_BASE", {{0.34, 0.37}, {0.67, 0.42}, -0.26, 0.18}},
    {"SA_T7_UPG", {{0.3, 0.39}, {0.69, 0.39}, -0.33, 0.13}},
};

const std::map<std::string, QColor> HexBattleView::APEX_TINTS = {
    {"FRONTIER_SCALE", QColor("#89DFFF")},  {"OPEN_DIFFUSION", QColor("#86F6AE")},
    {"SOVEREIGN_INFRA", QColor("#FFC078")}, {"EMBODIED_WORLD", QColor("#FF9F79")},
    {"SAFETY_GOVERNANCE", QColor("#DDD0FF")},
};

// FRONTIER_SCALE has no entry, which is what makes the generic charge and impact painters decline
// it. Its own three-part art is loaded by _frontier_vfx_texture, and its recovery picture is named
// in _apex_texture.
const std::map<std::string, QString> HexBattleView::APEX_TEXTURE_NAMES = {
    {"OPEN_DIFFUSION", "open"}, {"SOVEREIGN_INFRA", "infra"},
    {"EMBODIED_WORLD", "embodied"}, {"SAFETY_GOVERNANCE", "safety"},
};

// Returns the age of the last matching ultimate cue in the list, or -1 when there is none or the
// stack is not tier 7. _apex_mesh answers -1 with no mesh, so the result can be passed on
// unchecked.
double HexBattleView::_apex_progress(const BattleStack& s) const {
  if (s.tier != 7) return -1.0;
  for (size_t k = _feedback.size(); k-- > 0;) {
    const CombatCue& q = _feedback[k];
    if (q.type == "ULT" && q.idx == s.idx) return q.age();
  }
  return -1.0;
}

// Turns the age of the stack's last tier-7 ultimate cue into a squash, a stretch and a lean.
// Without such a cue the default pose is returned.
HexBattleView::ApexPose HexBattleView::_apex_pose(int stack_idx) const {
  ApexPose pose;
  for (size_t k = _feedback.size(); k-- > 0;) {
    const CombatCue& q = _feedback[k];
    if (q.type != "ULT" || q.tier != 7 || q.idx != stack_idx) continue;
    const double a = q.age();
    // w is the wind-up and e the release, overlapping between ages 0.24 and 0.35. At 0.175 w is 1
    // and e is 0, giving a wide, low body (1.06 by 0.9) leaning -0.11. At 0.52 the roles are
    // swapped, giving 0.96 by 1.08 and a lean of 0.13. From 0.8 on the body is back at rest.
    const double w = sinclamp(a / 0.35), e = sinclamp((a - 0.24) / 0.56);
    pose.sx = 1 + 0.06 * w - 0.04 * e;
    pose.sy = 1 - 0.1 * w + 0.08 * e;
    pose.rot = 0.13 * e - 0.11 * w;
    break;
  }
  return pose;
}

// Returns a displacement, not a position, so the caller can add both limbs to the body's movement.
// The limb is a two-joint chain: alpha turns it at the root, beta at an elbow 0.13 further out.
// side is -1 for the left limb and 1 for the right, which makes outward distances positive for
// both.
QPointF HexBattleView::_apex_limb_offset(QPointF uv, QPointF root, double side, double alpha, double beta) {
  const QPointF a = uv - root;
  // Points on the body's side of the root get weight 0 and stay put. The weight rises to 1 over
  // the next 0.15, so the picture bends at the joint instead of tearing.
  const double ws = smoothstep(0, 0.15, side * a.x());
  const QPointF elbow(0.13 * side, 0);
  const QPointF b = a - elbow;
  const double wb = smoothstep(0, 0.1, side * b.x());
  const QPointF flex = (turned(b, beta) - b) * wb;
  // The elbow bend is applied before the turn at the root, so the forearm is carried along by the
  // upper arm. Subtracting a leaves the movement alone.
  return (turned(a + flex, alpha) - a) * ws;
}

// Computes the mesh from the unit id and the step alone, which is what allows the result to be
// cached under those two values. Vertex positions are in the same picture fractions as the uv and
// may fall outside 0 to 1.
MeshPtr HexBattleView::_build_apex_mesh(const std::string& unit_id, int step) {
  auto jt = APEX_JOINT_PIVOTS.find(unit_id);
  if (jt == APEX_JOINT_PIVOTS.end()) return nullptr;
  const ApexJoints& J = jt->second;
  auto pt = APEX_MESH_PROFILES.find(unit_id.substr(0, 2));
  const ApexProfile prof = pt != APEX_MESH_PROFILES.end() ? pt->second : ApexProfile{0, 0, 0};
  const double ph = double(step) / APEX_MESH_STEPS;
  const double c = sinclamp((ph - 0.26) / 0.6), w = sinclamp(ph / 0.3);
  // The limb first swings backwards, then sweeps. With a sweep of 0.3, the angle is about -0.138
  // at phase 0.15, where w is 1 and c is 0, and 0.3 at phase 0.56, where c is 1 and w is 0.
  const double al = J.sweep_left * (c - 0.46 * w);
  // The right limb starts at 0.3 where the left starts at 0.26, so the two do not move in
  // lockstep.
  const double fr = sinclamp((ph - 0.3) / 0.6);
  const double ar = J.sweep_right * (fr - 0.36 * w);
  // The elbows lag behind the roots, and fx later takes the bend out again. These windows, like
  // the earlier ones, close by phase 1, so the mesh ends in the undeformed shape.
  const double fd = sinclamp((ph - 0.36) / 0.59), fx = sinclamp((ph - 0.62) / 0.38);
  const double bl = J.sweep_left * (0.72 * fd - 0.42 * fx), br = J.sweep_right * (0.8 * fd - 0.5 * fx);
  auto deform = [&](QPointF uv) {
    const double xh = 2 * uv.x() - 1;
    // Full movement down to 0.64 of the height, none from 0.91 on, so the foot of the picture
    // stays planted while the rest moves.
    const double k = 1 - smoothstep(0.64, 0.91, uv.y());
    // A signed square of the distance from the middle: 0 on the centre line, -1 and 1 at the
    // edges. Positive sway therefore spreads the sides outward, and the slope of 0 at the centre
    // avoids a visible crease there.
    const double e = xh * std::abs(xh);
    const QPointF body(e * prof.sway * (c - 0.42 * w) + prof.lean * c * (1 - uv.y()),
                       -std::abs(e) * prof.lift * c + 0.052 * w);
    return uv + (body + _apex_limb_offset(uv, J.left, -1, al, bl) + _apex_limb_offset(uv, J.right, 1, ar, br)) * k;
  };
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices.reserve(APEX_UV_COLS * APEX_UV_ROWS * 6);
  mesh->indices.reserve(APEX_UV_COLS * APEX_UV_ROWS * 6);
  for (int gy = 0; gy < APEX_UV_ROWS; ++gy)
    for (int gx = 0; gx < APEX_UV_COLS; ++gx) {
      auto corner = [&](int dx, int dy) {
        return QPointF(double(gx + dx) / APEX_UV_COLS, double(gy + dy) / APEX_UV_ROWS);
      };
      // Two triangles per grid cell with no shared vertices, hence the factor 6 in the reserves.
      // Neighbouring cells compute a common corner from the same uv, so deform gives equal
      // positions and no gap opens between them.
      const QPointF tri[6] = {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 0), corner(1, 1), corner(0, 1)};
      for (const QPointF& uv : tri) {
        mesh->indices.push_back(int(mesh->vertices.size()));
        mesh->vertices.push_back({deform(uv), uv, Qt::white});
      }
    }
  return mesh;
}

// Null means there is nothing to deform, and it covers more than the ends of the range. With 30
// steps, a progress of 0.01 rounds to step 0 and 0.985 rounds to step 30; both are rest shapes, so
// neither is built.
MeshPtr HexBattleView::_apex_mesh(const std::string& unit_id, double progress) {
  if (progress <= 0 || progress >= 1 || !APEX_JOINT_PIVOTS.count(unit_id)) return nullptr;
  const int step = int(std::lround(APEX_MESH_STEPS * progress));
  if (step <= 0 || step >= APEX_MESH_STEPS) return nullptr;
  return _bakes.object<Mesh>(battle_bakes::ApexMeshKey{unit_id, step},
                                  [&] {
                                    ++_apex_mesh_count;
                                    return _build_apex_mesh(unit_id, step);
                                  },
                                  JOINT_MESH_BYTES);
}

// A null result means no art, and the painters then return false so that their caller can fall
// back to drawn shapes. The folder and faction together form the cache key.
const QImage* HexBattleView::_apex_texture(const std::string& faction, const char* folder) {
  return _bakes.pinned(battle_bakes::ApexTexture{folder, faction}, [&] {
    QString name;
    if (auto nt = APEX_TEXTURE_NAMES.find(faction); nt != APEX_TEXTURE_NAMES.end()) name = nt->second;
    else if (faction == "FRONTIER_SCALE" && QString(folder) == "t7_recovery") name = "frontier";
    // A faction without a picture gets an empty image before any file is requested or counted.
    if (name.isEmpty()) return QImage();
    ++_apex_file_requests;
    return _load_unit_png(QString("assets/vfx/%1/%2.png").arg(folder, name));
  });
}

const QImage* HexBattleView::_frontier_vfx_texture(const char* part) {
  // The three parts play together: one missing file turns the whole effect off.
  bool all = true;
  const QImage* wanted = nullptr;
  // Asking for one part requests all three, since the answer depends on whether the other two are
  // there.
  for (const char* name : {"charge", "beam", "impact"}) {
    const QImage* img = _bakes.pinned(battle_bakes::FrontierVfx{name}, [&] {
      ++_apex_file_requests;
      return _load_unit_png(QString(FRONTIER_VFX_DIR) + name + ".png");
    });
    all = all && img;
    // Compares the text, because equal string literals need not share an address. A part name
    // outside the three leaves wanted null.
    if (std::strcmp(name, part) == 0) wanted = img;
  }
  return all ? wanted : nullptr;
}

namespace {
// The result is never empty: a cue without recipients yields its target cell, so callers draw at
// least one effect.
std::vector<QPointF> recipient_points(const CombatCue& q, const std::function<QPointF(Cell)>& pt) {
  std::vector<QPointF> out;
  for (Cell c : q.recipients) out.push_back(pt(c));
  if (out.empty()) out.push_back(pt(q.to));
  return out;
}
}  // namespace

// Returns true once it has painted, and _draw_apex_cue then draws nothing else for that frame.
// Without art it returns false and the earlier effects run on to the end.
bool HexBattleView::_draw_apex_recovery(QPainter& p, const CombatCue& q, double age) {
  if (age < APEX_RECOVERY_START) return false;
  const QImage* tex = _apex_texture(q.faction, "t7_recovery");
  if (!tex) return false;
  const double r = hex_radius;
  const bool compact = _compact_feedback();
  // The picture grows while it fades. At age 0.85 qq is 0.5, so it is 1.6 hex radii wide at an
  // opacity of 0.425 (0.345 in compact mode), and at age 1 it is gone.
  const double qq = smoothstep(0.7, 1, age);
  const double w = r * lerp(1.35, 1.85, qq), h = w * tex->height() / std::max(1, tex->width());
  const double op = (1 - qq) * (compact ? 0.69 : 0.85);
  const QPointF O = hex_to_pixel(q.from), L = hex_to_pixel(q.to);
  const bool emb = q.faction == "EMBODIED_WORLD";
  const double ang = emb ? std::atan2(L.y() - O.y(), L.x() - O.x()) : 0.0;
  const QString name = "rec:" + QString::fromStdString(q.faction);
  // Art of EMBODIED_WORLD is turned along the line from caster to target, so it is drawn once at
  // the target. Compact mode also draws once, whatever the number of recipients.
  if (compact || emb) {
    centred(p, *tex, L, w, h, op, ang, cam_zoom, apex_mips(), name);
  } else {
    for (QPointF c : recipient_points(q, [this](Cell c) { return hex_to_pixel(c); }))
      centred(p, *tex, c, w, h, op, ang, cam_zoom, apex_mips(), name);
  }
  return true;
}

bool HexBattleView::_draw_frontier_vfx(QPainter& p, const CombatCue& q, double age) {
  if (q.faction != "FRONTIER_SCALE") return false;
  const QImage* charge = _frontier_vfx_texture("charge");
  const QImage* beam = _frontier_vfx_texture("beam");
  const QImage* impact = _frontier_vfx_texture("impact");
  // Returning false lets _draw_apex_cue go on to its line-drawn version of this faction.
  if (!charge || !beam || !impact) return false;
  const double r = hex_radius;
  const QPointF O = hex_to_pixel(q.from), L = hex_to_pixel(q.to);
  if (age < 0.28) {
    const double w = age / 0.28, k = lerp(1, 0.61, w);
    centred(p, *charge, O, 2.1 * r * k, 1.45 * r * k, lerp(0.45, 0.95, w), 0, cam_zoom, apex_mips(), "fr:charge");
    return true;
  }
  // Rescales the ages from 0.28 to 1 into 0 to 1 for the release phase; the other release painters
  // use the same split.
  const double qq = (age - 0.28) / 0.72;
  const QPointF d = L - O;
  const double dist = std::hypot(d.x(), d.y());
  if (qq < 0.48 && dist > 1) {
    // The beam starts at 36% of the distance and reaches the target at qq = 0.16. For a distance
    // of 200 it is 72 long at first and 152 at qq = 0.1.
    const double len = dist * std::min(1.0, 0.36 + 4 * qq);
    const double th = (_compact_feedback() ? 0.26 : 0.34) * r;
    p.save();
    p.translate(O);
    // After the turn the x axis points at the target, so the beam is a plain rectangle from the
    // caster, centred on that axis.
    p.rotate(std::atan2(d.y(), d.x()) * 180 / PI);
    p.setOpacity(p.opacity() * std::clamp(1 - qq, 0.0, 1.0));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, -th / 2, len, th), *beam);
    p.restore();
  }
  // The impact opens while the beam is still growing, at about 66% of its length.
  if (age >= 1.0 / 3.0) {
    const double Z = r * lerp(0.72, 1.9, qq);
    centred(p, *impact, L, Z, 0.82 * Z, 1 - qq * qq, 0, cam_zoom, apex_mips(), "fr:impact");
  }
  return true;
}

// Expects an age below 0.28, which _draw_apex_cue ensures; w then runs from 0 to 1 as the picture
// shrinks and grows more opaque.
bool HexBattleView::_draw_faction_charge(QPainter& p, const CombatCue& q, double age) {
  if (!APEX_TEXTURE_NAMES.count(q.faction)) return false;
  const QImage* tex = _apex_texture(q.faction, "t7_charges");
  if (!tex) return false;
  const double r = hex_radius, w = age / 0.28;
  const QPointF O = hex_to_pixel(q.from), L = hex_to_pixel(q.to);
  const double W = r * lerp(2.05, 1.38, w), H = W * tex->height() / std::max(1, tex->width());
  const double ang = q.faction == "EMBODIED_WORLD" ? std::atan2(L.y() - O.y(), L.x() - O.x()) : 0.0;
  centred(p, *tex, O, W, H, lerp(0.52, 0.96, w), ang, cam_zoom, apex_mips(), "ch:" + QString::fromStdString(q.faction));
  return true;
}

// Painted beneath the line motif rather than in place of it, as _draw_apex_cue ignores the result.
// Half way through the release it is 1.625 hex radii wide at an opacity of 0.675, or 0.585 in
// compact mode.
bool HexBattleView::_draw_faction_impact(QPainter& p, const CombatCue& q, double age) {
  if (!APEX_TEXTURE_NAMES.count(q.faction)) return false;
  const QImage* tex = _apex_texture(q.faction, "t7_impacts");
  if (!tex) return false;
  const double r = hex_radius, qq = (age - 0.28) / 0.72;
  const double W = r * lerp(1.25, 2.0, qq), H = W * tex->height() / std::max(1, tex->width());
  const double op = (1 - qq * qq) * (_compact_feedback() ? 0.78 : 0.9);
  const QString name = "im:" + QString::fromStdString(q.faction);
  const QPointF O = hex_to_pixel(q.from), L = hex_to_pixel(q.to);
  if (q.faction == "EMBODIED_WORLD") {
    centred(p, *tex, L, W, H, op, std::atan2(L.y() - O.y(), L.x() - O.x()), cam_zoom, apex_mips(), name);
  } else {
    for (QPointF c : recipient_points(q, [this](Cell c) { return hex_to_pixel(c); }))
      centred(p, *tex, c, W, H, op, 0, cam_zoom, apex_mips(), name);
  }
  return true;
}

// q is the release phase, not the age. The tip starts a fifth of the way along, arrives at q =
// 0.2, and the beam vanishes after 0.56. The wide pale line goes down before the core so that it
// reads as a glow.
void HexBattleView::_draw_apex_beam(QPainter& p, QPointF from, QPointF to, double q, const QColor& tint, bool thin) {
  if ((from - to).manhattanLength() < 1e-6 || q > 0.56) return;
  const QPointF tip = from + (to - from) * std::min(1.0, 4 * q + 0.2);
  if (!thin) line(p, from, tip, with_alpha(tint, 0.25 * tint.alphaF()), 7);
  line(p, from, tip, tint, 3);
}

void HexBattleView::_draw_apex_fragments(QPainter& p, const std::string& faction, QPointF at, double q,
                                         const QColor& tint) {
  const double r = hex_radius;
  const int n = _compact_feedback() ? 4 : 8;
  const double rho = r * (0.36 + 1.06 * q);
  const QColor col = with_alpha(tint, tint.alphaF() * (1 - 0.72 * q));
  for (int i = 0; i < n; ++i) {
    // Directions and the three-step stagger come from the index alone, with no random numbers, so
    // each fragment keeps its path from frame to frame.
    const QPointF u = unit_dir(2 * PI * i / n + 0.31);
    const QPointF P = at + u * rho * (0.78 + 0.11 * (i % 3));
    const double z = r * (0.1 - 0.053 * q);
    if (faction == "FRONTIER_SCALE") {
      line(p, P, P + 1.6 * z * u, col, 1.5);
    } else if (faction == "OPEN_DIFFUSION") {
      p.setPen(Qt::NoPen);
      p.setBrush(col);
      p.drawEllipse(P, std::max(1.0, 0.58 * z), std::max(1.0, 0.58 * z));
    } else if (faction == "SOVEREIGN_INFRA") {
      line(p, P - QPointF(z, 0), P + QPointF(z, 0), col, 1.8);
    } else if (faction == "EMBODIED_WORLD") {
      line(p, P, P + 1.8 * z * u + QPointF(0, z), col, 2);
    } else if (faction == "SAFETY_GOVERNANCE") {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(col, 1.2));
      p.drawRect(QRectF(P.x() - z / 2, P.y() - z / 2, z, z));
    }
  }
}

void HexBattleView::_draw_apex_cue(QPainter& p, const CombatCue& q, double age) {
  const double r = hex_radius;
  const bool compact = _compact_feedback();
  const QPointF O = hex_to_pixel(q.from), L = hex_to_pixel(q.to);
  auto tt = APEX_TINTS.find(q.faction);
  const QColor base = tt != APEX_TINTS.end() ? tt->second : QColor("#FFD979");
  // Order matters: recovery art replaces everything once it is due, then the complete frontier
  // set, then charge art. The line drawing below serves what those leave unpainted.
  if (_draw_apex_recovery(p, q, age)) return;
  if (_draw_frontier_vfx(p, q, age)) return;
  if (age < 0.28) {
    if (_draw_faction_charge(p, q, age)) return;
    const double w = age / 0.28;
    const QColor tint = with_alpha(base, lerp(0.34, 0.86, w));
    const double rho = r * lerp(0.91, 0.32, w);
    // The open ring and its three spokes turn with age, about 101 degrees by the end of the
    // charge, while the radius closes in on the caster.
    const double a0 = 2 * PI * age;
    arc(p, O, rho, a0, a0 + 0.78 * 2 * PI, 20, tint, 2);
    for (int i = 0; i < 3; ++i) {
      const QPointF u = unit_dir(2 * PI * i / 3 + 2 * PI * age);
      line(p, O + u * rho, O + u * (rho + 0.22 * r), tint, 2);
    }
    return;
  }
  const double qq = (age - 0.28) / 0.72;
  const QColor tint = with_alpha(base, 0.93 * (1 - qq * qq));
  const double S = r * (0.32 + 0.75 * qq);
  if (age >= 1.0 / 3.0) _draw_faction_impact(p, q, age);
  const std::vector<QPointF> rec = recipient_points(q, [this](Cell c) { return hex_to_pixel(c); });
  const std::string& f = q.faction;
  if (f == "FRONTIER_SCALE") {
    _draw_apex_beam(p, O, L, qq, tint, compact);
    for (int i = 0; i < 3; ++i) {
      const QPointF u = unit_dir(2 * PI * i / 3 - PI / 2);
      line(p, L + u * 0.5 * S, L + u * S, tint, 2);
    }
  } else if (f == "OPEN_DIFFUSION") {
    for (QPointF N : rec) {
      _draw_apex_beam(p, O, N, qq, tint, true);
      _draw_hex(p, N, 0.68 * S, with_alpha(tint, 0.12 * tint.alphaF()), tint);
    }
  } else if (f == "SOVEREIGN_INFRA") {
    for (int k = 0; k < (compact ? 1 : 3); ++k) ring(p, L, S * (0.83 + 0.24 * k), 26, tint, 2);
    for (QPointF N : rec)
      if ((N - L).manhattanLength() > 1e-6) ring(p, N, 0.48 * S, 16, tint, 1.8);
    for (QPointF u : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
      line(p, L + u * 0.56 * S, L + u * 1.22 * S, tint, 2);
  } else if (f == "EMBODIED_WORLD") {
    _draw_apex_beam(p, O, L, qq, tint, compact);
    QPointF u = L - O;
    const double l = std::hypot(u.x(), u.y());
    // With caster and target in one place there is no direction to normalise, so the chevrons
    // point right instead of dividing by zero.
    u = l > 1e-9 ? u / l : QPointF(1, 0);
    const QPointF n(-u.y(), u.x());
    for (int k = 0; k < 2; ++k) {
      const QPointF tip = L + 0.48 * S * k * u, rear = tip - 0.43 * S * u;
      polyline(p, {rear - 0.48 * S * n, tip, rear + 0.48 * S * n}, tint, 2.2);
    }
  } else if (f == "SAFETY_GOVERNANCE") {
    for (QPointF c : {QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1)}) {
      // The factor falls from 1 to 0.64 while S grows, so the corner brackets still move outward,
      // from 0.32 to about 0.68 hex radii, but more slowly than the closing ring.
      const QPointF K = L + c * S * (1 - 0.36 * qq);
      polyline(p, {K - QPointF(c.x(), 0) * 0.23 * r, K, K - QPointF(0, c.y()) * 0.23 * r}, tint, 2.4);
    }
    line(p, L - QPointF(0.8 * S, 0), L + QPointF(0.8 * S, 0), tint, 1.8);
  }
  _draw_apex_fragments(p, f, L, qq, tint);
  if (qq >= 0.62) ring(p, L, S, 22, tint, 1.2);
}

}  // namespace qdr
