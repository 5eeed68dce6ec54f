// Combat feedback: strikes, bolts, material impacts, shields, heals, casts, drone and tower shots,
// the defeat dissolve; the move preview route and ghost; the status badges above each stack.

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/paint_math.h"

namespace qdr {

namespace {

using namespace paint;


}  // namespace

// Paints the timed combat cues, the planned move and the status badges of the battle view.
// _draw_combat_feedback does one pass per call: with behind_units set it draws defeats and tier 7
// ULT cues, otherwise the rest, while MOVE and PUSH draw nothing in either pass. Front cues get a
// rounded age and go through _draw_baked to _draw_front_cue, but hits do their own baking in
// _draw_material_hit. The defeat, ghost and badge painters share the image cache _bakes, whose
// keys must name whatever changes the picture. The route and ghost painters depend on
// pending_move_cell and a stack.
void HexBattleView::_draw_combat_feedback(QPainter& p, bool behind_units) {
  _layer(behind_units ? "behind" : "front");
  const double r = hex_radius;
  for (const CombatCue& q : _feedback) {
    const double age = q.age();
    // An entry can sit in _feedback ahead of its start: while its age is below zero it is skipped
    // in both passes.
    if (age < 0.0) continue;
    if (q.type == "ULT" && q.tier == 7) {
      if (behind_units) _draw_apex_cue(p, q, age);
      continue;
    }
    if (behind_units) {
      if (q.type == "DEFEAT") _draw_defeat(p, q, age);
      continue;
    }
    if (q.type == "MOVE" || q.type == "PUSH" || q.type == "DEFEAT") continue;
    if (q.type == "HIT" || q.type == "OBS_HIT") {
      // Hits leave before the rounding below because _draw_material_hit rounds the age itself and
      // uses a key without cells, so equal impacts on different cells share one.
      _draw_material_hit(p, q, hex_to_pixel(HexGrid::is_valid(q.to) ? q.to : q.from), age);
      continue;
    }
    const bool melee = q.type == "COUNTER" || (q.type == "ATTACK" && !q.ranged);
    const bool ranged = q.type == "ATTACK" && q.ranged;
    if (melee && age < BattleMotion::CONTACT) continue;
    if (ranged && age >= 0.62) continue;
    // Strokes are costly and cues come in crowds: each look is baked per (cue cells, kind, age step)
    // and blitted. The cut-offs above and the muzzle flag keep the exact timing of the real age.
    constexpr int AGE_STEPS = 24;
    // Rounds to the nearest 1/24: an age of 0.30 gives 7.2, so step 7 and 0.2917. A cue older than
    // 1 stays on the last step.
    double aq = std::clamp(std::round(age * AGE_STEPS) / AGE_STEPS, 0.0, 1.0);
    // Rounding down could put a fresh melee cue just before CONTACT, where _draw_front_cue returns
    // without drawing, and that blank would be baked under the key.
    if (melee) aq = std::max(aq, BattleMotion::CONTACT);
    // An age of 0.61 rounds up to 15/24 = 0.625, past the 0.62 limit in _draw_front_cue, and the
    // bolt would vanish early. The cap keeps its last faint step.
    if (ranged) aq = std::min(aq, 0.619);
    // Taken from the real age because step 7 straddles the limit: 0.275 and 0.285 both round to
    // 0.2917, yet the muzzle flash belongs to the first alone. That is why the flag is also part
    // of the key.
    const bool muzzle = ranged && age < 0.28;
    QRectF bounds(hex_to_pixel(HexGrid::is_valid(q.to) ? q.to : q.from), QSizeF(0, 0));
    if (HexGrid::is_valid(q.from)) bounds = bounds.united(QRectF(hex_to_pixel(q.from), QSizeF(0, 0)));
    if (q.type == "DRONE_STRIKE") bounds = bounds.united(QRectF(hex_to_pixel({0, 0}), QSizeF(0, 0)));
    if (q.type == "TOWER_SHOT") {
      const Cell S = HexGrid::is_valid(q.from) ? q.from : Cell{HexGrid::COLS - 3, 0};
      bounds = bounds.united(QRectF(hex_to_pixel(S), QSizeF(0, 0)));
      if (_castle_siege()) bounds = bounds.united(QRectF(QPointF(hex_to_pixel(S).x(), _siege_wall_joint(0).y() - 1.6 * r), QSizeF(0, 0)));
    }
    bounds.adjust(-1.7 * r, -1.7 * r, 1.7 * r, 1.7 * r);
    // The key must name what the cue's look depends on, or a cue would be blitted with another
    // one's picture. The faction is added for tower shots because their colour comes from it, and
    // the age goes in as thousandths, 292 for step 7.
    const QString key = QString("cue:%1:%2,%3:%4,%5:%6:%7:%8:%9")
                            .arg(QString::fromStdString(q.type)).arg(q.from.c).arg(q.from.r).arg(q.to.c).arg(q.to.r)
                            .arg(QString::fromStdString(q.unit_id + "/" + q.school +
                                                        (q.type == "TOWER_SHOT" ? "/" + _siege_faction_id() : "")))
                            .arg(ranged)
                            .arg(muzzle)
                            .arg(int(std::lround(aq * 1000)));
    _draw_baked(p, key, bounds, [&](QPainter& g) { _draw_front_cue(g, q, aq, muzzle); });
  }
}

// Draws one cue in board coordinates at an already rounded age. A cue without a valid target cell
// is drawn at its source cell. The type tests run in order, so the ranged ATTACK test has to stay
// ahead of the general ATTACK one.
void HexBattleView::_draw_front_cue(QPainter& p, const CombatCue& q, double age, bool muzzle) {
  const double r = hex_radius;
  const QPointF T = hex_to_pixel(HexGrid::is_valid(q.to) ? q.to : q.from);
  const double a = std::clamp(1.0 - age, 0.0, 1.0);
  if (q.type == "DRONE_STRIKE") {
    const QPointF O = hex_to_pixel({0, 0}) + QPointF(0.4 * r, -0.65 * r);
    line(p, O, T, rgba(1, 0.55, 0.1, 0.45 * a), 9);
    line(p, O, T, rgba(1, 0.9, 0.45, a), 3.2);
    ring(p, T, r * (0.25 + 0.75 * age), 24, rgba(1, 0.65, 0.15, a), 2.5);
  } else if (q.type == "TOWER_SHOT") {
    const Cell S = HexGrid::is_valid(q.from) ? q.from : Cell{HexGrid::COLS - 3, 0};
    QPointF O = hex_to_pixel(S) + QPointF(0, -0.45 * r);
    // In a castle siege a shot from row 0 starts at the height of the wall joint instead of just
    // above the cell centre.
    if (_castle_siege() && S.r == 0)
      O = QPointF(hex_to_pixel(S).x() - 0.45 * r, _siege_wall_joint(0).y() - 1.45 * r);
    const QColor G = _siege_faction_glow();
    line(p, O, T, with_alpha(G, 0.48 * a), 8);
    // The bright core is the faction glow with 0.55 added to each channel and capped at 1, so 0.3
    // becomes 0.85 and 0.6 becomes 1.
    line(p, O, T, rgba(std::min(1.0, G.redF() + 0.55), std::min(1.0, G.greenF() + 0.55), std::min(1.0, G.blueF() + 0.55), a),
         2.8);
    ring(p, T, r * (0.22 + 0.65 * age), 24, with_alpha(G, a), 2.2);
  } else if (q.type == "ATTACK" && q.ranged) {
    const QColor P = _unit_vfx_color(q.unit_id);
    const QPointF F = hex_to_pixel(q.from) + QPointF(0, -0.28 * r);
    const QPointF A = T + QPointF(0, -0.2 * r);
    if (muzzle) {
      // A muzzle cue can arrive with a rounded age of 0.2917, where 1 - age / 0.28 is below zero.
      // The floor keeps the radius and the opacities from going negative.
      const double m = std::max(0.0, 1 - age / 0.28);
      disc(p, F, r * (0.16 + 0.45 * age), with_alpha(P, 0.42 * m));
      disc(p, F, 0.12 * r * m, rgba(1, 1, 1, 0.85 * m));
    }
    if (age < 0.62) {
      const double pp = std::clamp(age / BattleMotion::FLIGHT, 0.0, 1.0);
      // The tail follows the tip by 0.34 of the flight path. It stays at the source until the tip
      // has come that far, so the bolt grows out of the shooter.
      const QPointF tip = F + (A - F) * pp, tail = F + (A - F) * std::max(0.0, pp - 0.34);
      // Full strength until 0.46, then a linear fade that reaches zero at 0.62: an age of 0.54
      // gives 1 - 0.08 / 0.16 = 0.5.
      const double b = std::clamp(1 - std::max(0.0, age - 0.46) / 0.16, 0.0, 1.0);
      line(p, tail, tip, with_alpha(P, 0.36 * b), 9);
      line(p, tail, tip, with_alpha(P, 0.88 * b), 4);
      line(p, tail + (tip - tail) * 0.35, tip, rgba(1, 1, 1, b), 2);
      disc(p, tip, 0.11 * r, with_alpha(P, 0.55 * b));
      disc(p, tip, 0.06 * r, rgba(1, 1, 1, b));
    }
  } else if (q.type == "ATTACK" || q.type == "COUNTER") {
    if (age < BattleMotion::CONTACT) return;
    // Stretches the time from CONTACT to the end over 0 to 1, so the slash starts at full strength
    // on contact whatever value CONTACT has.
    const double s = (age - BattleMotion::CONTACT) / (1.0 - BattleMotion::CONTACT);
    const QPointF F = hex_to_pixel(q.from), A = T + QPointF(0, -0.16 * r);
    const double d = std::atan2(A.y() - F.y(), A.x() - F.x());
    const QColor C = q.type == "COUNTER" ? QColor("#FBBF24") : _unit_vfx_color(q.unit_id);
    const double m = std::clamp(1 - s, 0.0, 1.0);
    const double R = r * (0.48 + 0.28 * s);
    // The arc spans 2.1 radians centred on the line from attacker to target, and turns by 0.45
    // radians over its life so that it reads as a swing.
    const double a0 = d - 1.05 + 0.45 * s, a1 = d + 1.05 + 0.45 * s;
    arc(p, A, R, a0, a1, 18, with_alpha(C, 0.45 * m), 7.5);
    arc(p, A, R, a0 + 0.12, a1 - 0.05, 16, rgba(1, 0.98, 0.9, 0.95 * m), 2.8);
    if (s < 0.52) {
      const double c = 1 - s / 0.52, k = r * (0.16 + 0.42 * s);
      line(p, A + QPointF(-k, -k / 2), A + QPointF(k, k / 2), rgba(1, 0.96, 0.82, c), 2.2);
      line(p, A + QPointF(-k / 2, k), A + QPointF(k / 2, -k), with_alpha(C, c), 2);
    }
  } else if (q.type == "HIT" || q.type == "OBS_HIT") {
    _draw_material_hit(p, q, T, age);
  } else if (q.type == "SHIELD_BREAK") {
    for (int i = 0; i < 6; ++i) {
      // The shards start as the six sides of a broken ring: n is perpendicular to the outward
      // direction u, so each line lies across its path. They move from 0.54 r to 1.04 r while
      // shrinking to nothing.
      const QPointF u = unit_dir(2 * PI * i / 6), n(-u.y(), u.x());
      const QPointF c = T + u * r * (0.54 + 0.5 * age);
      const double h = 0.24 * r * (1 - age);
      line(p, c - n * h, c + n * h, rgba(0.6, 0.95, 1, 1 - age), 2.5);
    }
  } else if (q.type == "CAST" || q.type == "PROTOCOL_TARGET") {
    // An empty school becomes STRIKE, which _draw_skill_mark has no test for, so it gets that
    // method's final branch of four outward ticks.
    _draw_skill_mark(p, T, q.school.empty() ? std::string("STRIKE") : q.school, age);
  } else {
    QColor col("#FFAA77");
    if (q.type == "HEAL") col = QColor("#99FBC1");
    else if (q.type == "SHIELD_GAIN") col = QColor("#74DFFF");
    else if (q.type == "ULT") col = QColor("#FFD979");
    else if (q.type == "CONTROL") col = QColor("#E0ABFF");
    const double al = 0.88 * (1 - age);
    // A shield gain runs the ring backwards, closing in from 0.84 r to 0.26 r, while the other
    // types here expand over the same range.
    const double g = q.type == "SHIELD_GAIN" ? 1 - age : age;
    const double R = r * (0.26 + 0.58 * g);
    ring(p, T, R, 24, with_alpha(col, al), 2.4);
    if (q.type == "HEAL") {
      ring(p, T, 1.24 * R, 24, with_alpha(col, 0.45 * al), 1.4);
      for (int c = 0; c < 4; ++c)
        disc(p, T + unit_dir(2 * PI * c / 4 + 1.4 * age) * R, std::max(1.8, 0.07 * r * (1 - age)), rgba(1, 1, 1, al));
    }
  }
}

// Draws one impact at the given board point. Merged cues draw nothing, an empty material counts as
// shell, and a weight of zero or less counts as 1.
void HexBattleView::_draw_material_hit(QPainter& p, const CombatCue& q, QPointF at, double age) {
  if (q.merged) return;
  const double r = hex_radius;
  const std::string mat = q.material.empty() ? std::string("shell") : q.material;
  const bool crit = q.luck;
  QColor tint(mat == "metal" ? "#9FE3FF" : "#FFB16C");
  if (crit) tint = QColor("#FFE277");
  // Set after the critical tint on purpose of order: a critical hit on a shield keeps the shield
  // colour and differs just by its larger radius, since the shield branch returns before the
  // critical star.
  if (mat == "shield") tint = QColor("#67DFFF");
  const double weight = q.weight > 0 ? q.weight : 1.0;
  const double R = r * weight * (crit ? 1.22 : 1.0);
  // Sparks fly away from the source cell. With no source, or a source equal to the target, there
  // is no direction to normalise and they go to the right.
  QPointF D(1, 0);
  if (q.source_cell && *q.source_cell != q.to) {
    const QPointF v = at - hex_to_pixel(*q.source_cell);
    const double l = std::hypot(v.x(), v.y());
    if (l > 1e-9) D = v / l;
  }
  const bool compact = _compact_feedback();
  // Impacts are many at once: each look is baked per (material, size, direction, age step) and blitted.
  constexpr int AGE_STEPS = 24, DIR_STEPS = 32;
  const int ai = std::clamp(int(std::lround(age * AGE_STEPS)), 0, AGE_STEPS);
  // The angle becomes one of 32 steps: straight up on screen is -PI / 2, which gives step -8.
  // Negative steps are fine because Dq is computed from the same number that goes into the key.
  const int di = int(std::lround(std::atan2(D.y(), D.x()) / (2 * PI) * DIR_STEPS)) % DIR_STEPS;
  const double aq = double(ai) / AGE_STEPS;
  const QPointF Dq = unit_dir(2 * PI * di / DIR_STEPS);
  const QPointF M = at + QPointF(0, -0.22 * r);
  // Leaves room for the farthest spark. At the end of the life a ray pointing straight down
  // reaches at most 0.09 R + 0.98 R + 0.48 R = 1.55 R, inside the 1.75 R box.
  const double ext = 1.75 * R + 4;
  // compact belongs in the key because it removes two particles. The painter below must use aq and
  // Dq, not age and D, or the baked picture would depend on whichever hit was drawn first.
  const QString key = QString("mhit:%1:%2:%3:%4:%5:%6").arg(QString::fromStdString(mat)).arg(crit).arg(int(weight * 100))
                          .arg(di).arg(ai).arg(compact);
  _draw_baked(p, key, QRectF(M.x() - ext, M.y() - ext, 2 * ext, 2 * ext), [&](QPainter& g) {
    const double f = (1 - aq) * (1 - aq);
    const double half = R * (0.6 + 0.7 * aq);
    _stage_glow(g, M, QPointF(half, half), with_alpha(tint, 0.72 * f));
    if (mat == "shield") {
      _draw_hex(g, M, R * (0.72 + 0.32 * aq), with_alpha(tint, 0.16 * f), with_alpha(tint, f), 2.5);
      return;
    }
    const int n = (mat == "metal" ? 8 : 5) - (compact ? 2 : 0);
    // Sparks shoot out fast and then slow down: halfway through the life v is already about 0.81.
    const double v = 1 - std::pow(1 - aq, 2.4);
    for (int i = 0; i < n; ++i) {
      // Spreads the particles evenly over 2.64 radians centred on the hit direction, so the first
      // and the last lie 1.32 radians to either side.
      const QPointF ray = turned(Dq, -1.32 + 2.64 * i / std::max(1, n - 1));
      // The sine gives uneven lengths that depend on the index alone. Age steps are baked
      // separately, so a true random number here would make the sparks jump from step to step.
      const double L = (0.57 + 0.41 * std::abs(std::sin(4.7 * i))) * R;
      // The last term is a fall that grows with the square of the age, since y points down.
      const QPointF tip = M + ray * (0.09 * R + v * L) + QPointF(0, 0.48 * R * aq * aq);
      if (mat == "metal") {
        const QPointF tail = tip - ray * 0.24 * R * (1 - aq);
        line(g, tail, tip, with_alpha(tint, 0.68 * f), 3.4);
        line(g, tail, tip, rgba(1, 1, 1, f), 1.25);
      } else {
        disc(g, tip, std::max(1.0, 0.08 * R * f), with_alpha(tint, f));
      }
    }
    if (crit) {
      const double reach = R * (0.5 + 0.64 * v);
      for (QPointF axis : {QPointF(1, 0.26), QPointF(-0.26, 0.7)})
        line(g, M - axis * reach, M + axis * reach, with_alpha(tint, f), 2.2);
    }
  });
}

// Draws the cast symbol for a school, fading linearly to nothing at age 1. An unknown school is
// not an error: it takes the last branch.
void HexBattleView::_draw_skill_mark(QPainter& p, QPointF at, const std::string& school, double age) {
  const double r = hex_radius;
  const double fade = 1 - age;
  const double R = r * (0.52 + 0.41 * age);
  if (school == "SUPPORT" || school == "STRATEGIC") {
    for (int i = 0; i < 5; ++i) {
      // Ticks rise from 0.4 r below the centre, and the sine of the index gives them different
      // speeds: the third climbs about 1.41 r over its life, the fifth about 0.66 r.
      const QPointF Q = at + QPointF((i - 2) * 0.26, 0.4 - age * (1 + 0.45 * std::sin(double(i)))) * r;
      line(p, Q, Q - QPointF(0, 0.25 * R), rgba(0.54, 1, 0.8, fade), 2.2);
    }
    _draw_hex(p, at, R, rgba(0.1, 0.88, 0.61, 0.12 * fade), rgba(0.5, 1, 0.84, fade));
  } else if (school == "DISRUPT") {
    for (int i = 0; i < 3; ++i) {
      const double a0 = 2 * PI * i / 3 + 2.5 * age;
      arc(p, at, r * (1 - 0.64 * age), a0, a0 + 1.47, 12, rgba(0.87, 0.54, 1, fade), 2.6);
    }
  } else if (school == "MANEUVER") {
    for (int i = 0; i < 3; ++i) {
      // Chevrons sit 0.24 r apart and climb by one radius in all; the lowest goes from 0.55 r
      // below the centre to 0.45 r above it.
      const QPointF tip = at + QPointF(0, -r * (age + 0.24 * i - 0.55));
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(rgba(0.54, 0.88, 1, fade), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({tip + QPointF(-0.44 * R, 0.24 * R), tip, tip + QPointF(0.44 * R, 0.24 * R)}));
    }
  } else {
    for (int j = 0; j < 4; ++j) {
      const QPointF u = unit_dir(PI / 2 * j + 0.65);
      line(p, at + u * 0.52 * R, at + u * R, rgba(1, 0.65, 0.28, fade), 2.6);
    }
  }
}

// Dissolves the unit art in horizontal bands from the top down while it tips over, then scatters
// motes in the unit colour. Without a texture nothing is drawn, motes included.
void HexBattleView::_draw_defeat(QPainter& p, const CombatCue& q, double age) {
  const QImage* tex = _get_unit_texture(q.unit_id);
  if (!tex) return;
  const double r = hex_radius, ys = hex_y_scale;
  const QPointF C = hex_to_pixel(q.to);
  const int phi = _unit_facing(q.side < 0 ? 0 : q.side);
  int64_t tier = 1;
  if (sim && sim->data)
    if (const ojson* u = sim->data->units.find(q.unit_id)) tier = read_int(*u, "tier", 1);
  const bool compact_board = r < 23 || (window() && window()->width() < 1000);
  const double E = r * _tier_sprite_scale(int(tier), compact_board);
  const QPointF foot = C + QPointF(0, 0.24 * r * ys);
  const QColor K = _unit_vfx_color(q.unit_id);
  const double fade = smoothstep(0.06, 1, age), drift = std::sin(PI * age);
  const int B = _compact_feedback() ? 8 : 14;
  // The art at its drawn size, plain and tinted toward the unit colour; bands blend the two.
  const int ez = std::max(4, int(std::lround(E * cam_zoom)));
  const QImage plain = _bakes.get(battle_bakes::DefeatArt{q.unit_id, ez, 0, false}, [&] {
    return tex->scaled(ez, ez, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  });
  // Starts from a copy of plain, so both images have the same size and one src rectangle serves
  // both. SourceAtop keeps the alpha of the art, so the colour stays inside its outline.
  const QImage tinted = _bakes.get(battle_bakes::DefeatArt{q.unit_id, ez, K.rgb(), true}, [&] {
    QImage im = plain;
    QPainter g(&im);
    g.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    g.fillRect(im.rect(), K);
    return im;
  });
  p.save();
  p.translate(foot - QPointF(0.14 * r * phi * drift, 0));
  p.rotate(-0.22 * phi * fade * 180 / PI);
  // From here on the art is a unit square standing on the foot point, and a negative phi mirrors
  // it. save and restore also bring back the opacity changed in the loop.
  p.scale(phi * E, E);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const double bh = double(plain.height()) / B;
  for (int i = 0; i < B; ++i) {
    const double s = double(i) / B;
    // Upper bands go first: the top one is gone when fade reaches 0.45, while with 8 bands the
    // last starts at about 0.48 and ends at about 0.93.
    const double cut = smoothstep(0.55 * s, 0.55 * s + 0.45, fade);
    if (cut >= 1) continue;
    // 0.90625 is the 232 / 256 used by _draw_move_ghost, so the same row of the art rests on the
    // foot point in both.
    const QPointF o = QPointF(-0.5, s - 0.90625) + QPointF(0.22 * std::sin(4.7 * i), -0.16) * cut;
    const QRectF dst(o.x(), o.y(), 1.0, 1.0 / B);
    const QRectF src(0, i * bh, plain.width(), bh);
    p.setOpacity((1 - cut) * (1 - cut));
    p.drawImage(dst, plain, src);
    if (cut > 0.01) {
      // With the plain copy at (1 - cut) squared, the two opacities add up to 1 - cut: at a cut of
      // 0.5 they are 0.25 each. The band thus shifts toward the unit colour while it fades.
      p.setOpacity((1 - cut) * cut);
      p.drawImage(dst, tinted, src);
    }
  }
  p.restore();
  if (age > 0) {
    const QColor sc = with_alpha(lightened(K, 0.36), 1 - fade);
    for (int i = 0; i < 8; ++i) {
      const QPointF u = unit_dir(2 * PI * i / 8 + 0.37);
      const QPointF a = C + (u * (0.12 + 0.76 * fade) + QPointF(0, -0.52 * age)) * r;
      line(p, a, a + u * 0.16 * r * drift, sc, 1.8);
    }
  }
}

// Draws the way from the stack to pending_move_cell. It draws nothing without a stack, a valid
// cell or a path of at least two cells. sim must be set once a stack is given.
void HexBattleView::_draw_move_preview_route(QPainter& p, const BattleStack* st) {
  _layer("route");
  if (!st || !HexGrid::is_valid(pending_move_cell)) return;
  const bool leap = st->flying || st->has_tag(Tag::LEAP_OBSTACLES_2HEX);
  const bool unblockable = st->has_tag(Tag::UNBLOCKABLE_MOVE);
  std::vector<Cell> route = HexGrid::trace_path(st->pos, pending_move_cell, leap, unblockable,
                                                sim->get_occupied_map().set, sim->obstacle_cells());
  // A leaping stack passes over the cells between, so just the two ends are kept and the preview
  // becomes one stroke.
  if (leap && route.size() > 2) route = {route.front(), route.back()};
  if (route.size() < 2) return;
  const double r = hex_radius;
  const QColor col = rgba(0.49, 0.83, 0.99, 0.85);
  std::vector<QPointF> pts;
  for (Cell c : route) pts.push_back(hex_to_pixel(c) + QPointF(0, 0.22 * r * hex_y_scale));
  p.setBrush(Qt::NoBrush);
  if (st->flying) {
    p.setPen(QPen(col, 2.4, Qt::SolidLine, Qt::RoundCap));
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
      // The control point lies 1.1 r above the middle, and a quadratic curve rises half as far, so
      // the arc peaks 0.55 r above the straight line.
      const QPointF a = pts[k], b = pts[k + 1], ctl = (a + b) / 2 - QPointF(0, 1.1 * r);
      QPointF s[17];
      for (int i = 0; i <= 16; ++i) {
        const double t = i / 16.0;
        s[i] = (1 - t) * (1 - t) * a + 2 * (1 - t) * t * ctl + t * t * b;
      }
      // Drawing every second of the 16 segments makes 8 dashes. A stack that leaps without flying
      // skips this part and gets a solid straight line.
      for (int i = 0; i < 16; i += 2) p.drawLine(s[i], s[i + 1]);
    }
    return;
  }
  p.setPen(QPen(col, 2.6, Qt::SolidLine, Qt::RoundCap));
  for (size_t k = 0; k + 1 < pts.size(); ++k) p.drawLine(pts[k], pts[k + 1]);
  for (size_t k = 1; k + 1 < pts.size(); ++k) disc(p, pts[k], 3.2, col);
}

void HexBattleView::_draw_route_preview(QPainter& p) { _draw_move_preview_route(p, sim->get_active_stack()); }

void HexBattleView::_draw_move_ghost(QPainter& p) { _draw_move_ghost(p, sim->get_active_stack(), _compact_board()); }

// Shows a pale copy of the stack at the planned cell, using the same foot offset as _draw_defeat.
void HexBattleView::_draw_move_ghost(QPainter& p, const BattleStack* st, bool compact) {
  _layer("ghost");
  if (!st || !HexGrid::is_valid(pending_move_cell)) return;
  const QImage* tex = _get_unit_texture(st->unit_id);
  if (!tex) return;
  const double r = hex_radius;
  const double Z = r * _tier_sprite_scale(int(std::clamp<int64_t>(st->tier, 1, 7)), compact);
  const int facing = _unit_facing(st->side);
  const QPointF foot = hex_to_pixel(pending_move_cell) + QPointF(0, 0.24 * r * hex_y_scale);
  const int zi = std::max(4, int(std::lround(Z * cam_zoom)));
  const QImage img = _bakes.get(battle_bakes::Ghost{st->unit_id, zi, facing}, [&] {
    QImage im = tex->scaled(zi, zi, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (facing < 0) im = im.mirrored(true, false);
    // Modulated by (0.75, 0.9, 1.0, 0.45).
    for (int y = 0; y < im.height(); ++y) {
      auto* l = reinterpret_cast<QRgb*>(im.scanLine(y));
      for (int x = 0; x < im.width(); ++x)
        l[x] = qRgba(int(qRed(l[x]) * 0.75 * 0.45), int(qGreen(l[x]) * 0.9 * 0.45), int(qBlue(l[x]) * 0.45),
                     int(qAlpha(l[x]) * 0.45));
    }
    return im;
  });
  // The corner is mapped through the camera first, then the image is drawn without a transform at
  // whole coordinates. It already has its zoomed size, so leaving the transform on would scale it
  // twice.
  const QPointF tl = _cam_xform().map(foot + QPointF(-Z / 2, -Z * 232.0 / 256.0));
  const QTransform keep = p.transform();
  p.resetTransform();
  p.drawImage(QPointF(std::round(tl.x()), std::round(tl.y())), img);
  p.setTransform(keep);
}

int HexBattleView::_status_category(const std::string& id) {
  static const std::map<std::string, int> KINDS = {
      {"BLIND", 0},       {"KILLSWITCH_STUN", 0}, {"TECH_LOCKED", 0}, {"SLOW", 1},       {"CURSE", 1},
      {"VIOLATION", 1},   {"FORGETFULNESS", 1},   {"ATK_STEAL", 1},   {"HASTE", 2},      {"BLESS", 2},
      {"PRAYER", 2},      {"SHIELD", 3},          {"AIR_SHIELD", 3},  {"STONE_SKIN", 3}, {"LAW_VEIL", 3},
  };
  auto it = KINDS.find(id);
  // Unlisted statuses fall into category 4. Results must stay within 0 to 4, as they index seen in
  // _badge_kinds and COLORS in the badge painter.
  return it == KINDS.end() ? 4 : it->second;
}

// Gives one badge per category, in the order in which the categories first appear: BLIND, SLOW,
// CURSE yields 0 and 1, because the last two share a category.
std::vector<int> HexBattleView::_badge_kinds(const StatusMap& statuses) {
  std::vector<int> kinds;
  bool seen[5] = {false, false, false, false, false};
  for (const auto& item : statuses.items()) {
    const int kind = _status_category(item.first);
    if (seen[kind] || kinds.size() >= 5) continue;
    seen[kind] = true;
    kinds.push_back(kind);
  }
  return kinds;
}

void HexBattleView::_draw_status_badges(QPainter& p, const BattleStack& s, QPointF center) {
  _layer("badges");
  int k = 0;
  const double r = hex_radius;
  const QPointF anchor = _cam_xform().map(center + QPointF(-0.59 * r, -0.8 * r));
  for (const int kind : _badge_kinds(s.statuses)) {
    // The picture is cached by kind alone, so the painter captures nothing else. Anything
    // depending on the stack or the zoom would stick from its first use.
    const QImage img = _bakes.get(battle_bakes::Badge{kind}, [kind] {
      QImage im(14, 14, QImage::Format_ARGB32_Premultiplied);
      im.fill(Qt::transparent);
      QPainter g(&im);
      g.setRenderHint(QPainter::Antialiasing);
      g.translate(7, 7);
      disc(g, QPointF(0, 0), 4.7, QColor("#102033"));
      static const char* COLORS[5] = {"#FF908C", "#FFBC78", "#9FEFC1", "#82DFFF", "#E2E8F0"};
      const QColor c(COLORS[kind]);
      g.setBrush(Qt::NoBrush);
      switch (kind) {
        case 0:
          line(g, QPointF(-2, -2), QPointF(2, 2), c, 1.6);
          line(g, QPointF(-2, 2), QPointF(2, -2), c, 1.6);
          break;
        case 1:
          g.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
          g.drawPolyline(QPolygonF({QPointF(-2.7, -1.5), QPointF(0, 2), QPointF(2.7, -1.5)}));
          break;
        case 2:
          g.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
          g.drawPolyline(QPolygonF({QPointF(-2.7, 1.5), QPointF(0, -2), QPointF(2.7, 1.5)}));
          break;
        case 3:
          ring(g, QPointF(0, 0), 2.5, 10, c, 1.4);
          break;
        default:
          disc(g, QPointF(0, 0), 2, c);
      }
      return im;
    });
    const QTransform keep = p.transform();
    p.resetTransform();
    // Badges keep their pixel size at any zoom; the camera moves just the anchor. Centres are 10
    // apart for discs 9.4 wide, and the 7 is half the image, so the badge is centred on its place.
    p.drawImage(QPointF(std::round(anchor.x() + 10 * k - 7), std::round(anchor.y() - 7)), img);
    p.setTransform(keep);
    ++k;
  }
}

}  // namespace qdr
