// Hero portraits: assets/concepts/hero_<key>.jpg for every portrait lighting profile and the
// stargate. 512 x 512 lit busts on a faction backdrop; the lit shoulder piece, the light trail
// and the eyes sit where the portrait effect's profile puts them.

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <string>

#include "tools/assetgen/asset_gen.h"
#include "tools/assetgen/gen_units_paint.h"
#include "art/hero_portrait_profiles.h"

namespace qdr::assetgen {
namespace {

using namespace paint;

// Side length of every picture here. Profile coordinates for eyes, shoulder and trail are used
// directly as pixels in this square.
constexpr int kArt = 512;

struct Look {
  QColor sky_top, sky_low, glow;
  Palette armour;
  QColor skin;
};

// Picks colours by the start of the key, so "frontier" and "frontier_stargate" look alike. A key
// that matches none of the four prefixes takes the last set, which is also how "safety" keys get
// theirs.
Look look_of(std::string_view key) {
  Look l;
  // The first three colours run from light to dark and the fourth is the accent. The last two,
  // trim and ink, are the same for every faction.
  auto pal = [](const char* a, const char* b, const char* c, const char* acc) {
    return Palette{hexc(a), hexc(b), hexc(c), hexc(acc), hexc("ffd36b"), hexc("05070c")};
  };
  if (key.starts_with("frontier")) {
    l.sky_top = hexc("0b1630"), l.sky_low = hexc("1c3a6a"), l.glow = hexc("5aa8ff");
    l.armour = pal("eef3fb", "8ea3c6", "1f2a44", "8bcaff");
  } else if (key.starts_with("open")) {
    l.sky_top = hexc("06171a"), l.sky_low = hexc("0f3d36"), l.glow = hexc("38e0b0");
    l.armour = pal("9fe6c8", "2f7f6a", "0c2523", "47ffcd");
  } else if (key.starts_with("infra")) {
    l.sky_top = hexc("1a0d08"), l.sky_low = hexc("5a2a12"), l.glow = hexc("ff9a3c");
    l.armour = pal("f0cf9f", "a06a3c", "2e1a12", "ff9839");
  } else if (key.starts_with("embodied")) {
    l.sky_top = hexc("081319"), l.sky_low = hexc("17394a"), l.glow = hexc("4fd8f0");
    l.armour = pal("cfd8de", "5f707e", "182028", "61eafa");
  } else {
    l.sky_top = hexc("140b22"), l.sky_low = hexc("3a2456"), l.glow = hexc("d68cff");
    l.armour = pal("f7f0fb", "a793c4", "30264a", "ea97ff");
  }
  l.skin = hexc("d9b8a0");
  return l;
}

// Paints sky, skyline, halo, motif and motes in that order, drawing random values from the shared
// rng as it goes. An extra draw anywhere shifts all the later ones, so it changes the rest of the
// backdrop.
void backdrop(QPainter& p, const Look& l, Rng& rng, std::string_view key) {
  QLinearGradient sky(0, 0, 0, kArt);
  sky.setColorAt(0, l.sky_top);
  sky.setColorAt(1, l.sky_low);
  p.fillRect(0, 0, kArt, kArt, sky);
  // Distant structures: a skyline of the faction's world.
  p.setPen(Qt::NoPen);
  // Each later layer sits 50 px lower and is scaled down, with factors 1, 0.75 and 0.5 on the
  // height, and it covers the one before.
  for (int layer = 0; layer < 3; ++layer) {
    const QColor c = mix(l.sky_low, l.sky_top, 0.35 + layer * 0.2);
    double x = -20;
    while (x < kArt) {
      const double w = rng.range(24, 70);
      const double h = rng.range(60, 220) * (1.0 - layer * 0.25);
      // The extra 200 px carry each block past the bottom of the picture, to row 592 or lower, so
      // no lower edge is seen.
      p.fillRect(QRectF(x, kArt - 120 - h + layer * 50, w, h + 200), c);
      for (int i = 0; i < 6; ++i) {
        // A skipped window also skips its two position draws, so the number of values used varies
        // from block to block.
        if (rng.next() < 0.5) continue;
        p.fillRect(QRectF(x + rng.range(4, w - 6), kArt - 110 - h + layer * 50 + rng.range(0, h), 3, 2),
                   with_alpha(l.glow, 0.5 - layer * 0.12));
      }
      x += w + rng.range(2, 18);
    }
  }
  // Halo of light behind the head
  QRadialGradient g(QPointF(260, 170), 260);
  g.setColorAt(0, with_alpha(l.glow, 0.55));
  g.setColorAt(0.45, with_alpha(l.glow, 0.14));
  g.setColorAt(1, with_alpha(l.glow, 0));
  p.fillRect(0, 0, kArt, kArt, g);
  // Faction motif: rings, hexes or rays
  p.setBrush(Qt::NoBrush);
  if (key.starts_with("safety")) {
    for (int i = 0; i < 18; ++i) {
      // Subtracting 8.5 centres the 18 rays on straight up, from about -58 to +58 degrees. Their
      // length of 700 takes them out of the frame in any direction.
      const double a = -M_PI / 2 + (i - 8.5) * 0.12;
      p.setPen(QPen(with_alpha(l.glow, 0.09), 10));
      p.drawLine(QPointF(260, 170), QPointF(260 + std::cos(a) * 700, 170 + std::sin(a) * 700));
    }
  } else if (key.starts_with("open")) {
    p.setPen(QPen(with_alpha(l.glow, 0.14), 1.4));
    for (int r = 0; r < 12; ++r)
      for (int q = 0; q < 14; ++q) {
        // Odd rows move by half a column to form a honeycomb. A hex of radius 22 is about 38 px
        // wide on a 40 px pitch, which leaves a gap of roughly 2 px between neighbours.
        const QPointF c(q * 40 + (r % 2 ? 20 : 0), r * 35);
        QPolygonF hex;
        for (int e = 0; e < 6; ++e) hex << c + QPointF(std::cos(M_PI / 3 * e + M_PI / 6), std::sin(M_PI / 3 * e + M_PI / 6)) * 22;
        // Keeps the pattern within 300 px of the halo's centre, so the far corners stay plain.
        if (std::hypot(c.x() - 260, c.y() - 170) < 300) p.drawPolygon(hex);
      }
  } else {
    for (int i = 0; i < 4; ++i) {
      p.setPen(QPen(with_alpha(l.glow, 0.16 - i * 0.03), 2));
      p.drawEllipse(QPointF(260, 170), 130.0 + i * 46, 130.0 + i * 46);
    }
  }
  // Dust motes
  for (int i = 0; i < 60; ++i) {
    // Motes stay in the upper 80 percent of the picture, above row 410.
    const QPointF at(rng.range(0, kArt), rng.range(0, kArt * 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(with_alpha(l.glow, rng.range(0.1, 0.5)));
    const double r = rng.range(0.8, 2.2);
    p.drawEllipse(at, r, r);
  }
}

// Builds the figure from the profile: eyes fix the size, place and tilt of the head, and the
// shoulder rectangle fixes the torso. Parts are painted from back to front, so moving a block
// changes what covers what.
void draw_bust(QPainter& p, const PortraitProfile& prof, const Look& l, Rng& rng) {
  const QColor light = hexc(prof.light_color);
  const Palette& a = l.armour;
  const std::string_view key = prof.key;
  // Head placement from the eyes, else a centred head.
  QPointF eyeL(232, 150), eyeR(290, 150);
  // Without eyes in the profile the defaults give a level head with a span of 58 and a half width
  // of 72.5.
  if (prof.has_eyes) eyeL = QPointF(prof.eyes[0], prof.eyes[1]), eyeR = QPointF(prof.eyes[2], prof.eyes[3]);
  const QPointF eyes_mid = (eyeL + eyeR) * 0.5;
  // The floor of 40 keeps the head at least 50 px in half width when the eyes are very close
  // together.
  const double span = std::max(40.0, std::hypot(eyeR.x() - eyeL.x(), eyeR.y() - eyeL.y()));
  const double hw = span * 1.25;  // half width of the head
  const QPointF head(eyes_mid.x(), eyes_mid.y() + span * 0.12);
  // Angle of the line from the left eye to the right. The first pair must be the one further left
  // in the picture, or the head would be turned upside down.
  const double tilt = std::atan2(eyeR.y() - eyeL.y(), eyeR.x() - eyeL.x());

  // The lit shoulder and its mirror about the head.
  const QRectF sh(prof.shoulder[0], prof.shoulder[1], prof.shoulder[2], prof.shoulder[3]);
  const QPointF shc = sh.center();
  // Reflects the shoulder's centre about the head: with the head at x = 261 and the shoulder at
  // 380, the other lies at 142. The mirrored rectangle is a tenth wider and sits 6 px lower, so
  // the pair is not an exact copy.
  const double mirror_x = 2 * head.x() - shc.x();
  const QRectF sh2(mirror_x - sh.width() * 0.55, sh.top() + 6, sh.width() * 1.1, sh.height());

  // Torso: slopes from the neck down to the shoulder tops, then the arms out of the frame.
  const bool lit_left = sh.center().x() < sh2.center().x();
  const QRectF lpad = lit_left ? sh : sh2;
  const QRectF rpad = lit_left ? sh2 : sh;
  const double neck_y = head.y() + hw * 1.05;
  const QPointF neck_l(head.x() - hw * 0.5, neck_y), neck_r(head.x() + hw * 0.5, neck_y);
  const QPointF top_l(lpad.center().x() + lpad.width() * 0.15, lpad.top() + lpad.height() * 0.12);
  const QPointF top_r(rpad.center().x() - rpad.width() * 0.15, rpad.top() + rpad.height() * 0.12);
  QPainterPath torso;
  torso.moveTo(neck_l);
  torso.cubicTo(neck_l + QPointF(-hw * 0.2, 26), top_l + QPointF(30, -12), top_l);
  torso.quadTo(QPointF(lpad.left() - 4, lpad.top() + lpad.height() * 0.2), QPointF(lpad.left() - 8, lpad.center().y()));
  // Both sides run 10 px below the frame, so the lower outline of the torso is never visible.
  torso.lineTo(lpad.left() - 16, kArt + 10);
  torso.lineTo(rpad.right() + 16, kArt + 10);
  torso.lineTo(rpad.right() + 8, rpad.center().y());
  torso.quadTo(QPointF(rpad.right() + 4, rpad.top() + rpad.height() * 0.2), top_r);
  torso.cubicTo(top_r + QPointF(-30, -12), neck_r + QPointF(hw * 0.2, 26), neck_r);
  torso.closeSubpath();
  part(p, torso, a, -0.3, false, 0.5);
  // Upper arms under the shoulder plates, and plate seams across the body.
  for (const QRectF& r : {lpad, rpad}) {
    // The arm leans 4 px away from the head and ends 30 px below the frame, which hides its lower
    // end.
    part(p, limb(QPointF(r.center().x(), r.center().y()), QPointF(r.center().x() + (r.center().x() < head.x() ? -4 : 4), kArt + 30),
                 r.width() * 0.78, r.width() * 0.7),
         a, -0.2, true, 0.6);
  }
  std::vector<QLineF> bands;
  for (int i = 0; i < 4; ++i) bands.emplace_back(0, neck_y + 150 + i * 34, kArt, neck_y + 142 + i * 34);
  seams(p, torso, bands, with_alpha(a.ink, 0.35), 1.6);
  // Neck and a high gorget
  part(p, rrect(QRectF(head.x() - hw * 0.4, head.y() + hw * 0.5, hw * 0.8, neck_y - head.y() - hw * 0.3 + 20), 10), a,
       -0.45, false, 0.3);
  part(p,
       smooth({{head.x() - hw * 1.0, neck_y + 6}, {head.x(), neck_y - 16}, {head.x() + hw * 1.0, neck_y + 6},
               {head.x() + hw * 0.85, neck_y + 36}, {head.x(), neck_y + 28}, {head.x() - hw * 0.85, neck_y + 36}}),
       a, 0.1, true, 0.9);
  // Chest plate with the faction's core light
  const double cy0 = neck_y + 30;
  // Half the gap between the shoulders plus 24, so the plate tucks under both. Shoulder edges at
  // 190 and 330 give 94; overlapping shoulders make the gap negative and fall back to 46.
  const double half = std::clamp((rpad.left() - lpad.right()) / 2 + 24, 46.0, 110.0);
  const QPainterPath plate = smooth({{head.x(), cy0}, {head.x() + half, cy0 + 10}, {head.x() + half * 0.9, cy0 + 120},
                                     {head.x(), cy0 + 175}, {head.x() - half * 0.9, cy0 + 120}, {head.x() - half, cy0 + 10}});
  part(p, plate, a, 0.05, true, 0.8);
  seams(p, plate, {QLineF(head.x(), cy0, head.x(), cy0 + 175), QLineF(head.x() - half, cy0 + 70, head.x() + half, cy0 + 70)},
        with_alpha(a.ink, 0.45), 1.4);
  emissive(p, {head.x(), cy0 + 48}, 7, a.accent, 1.0);
  // Pauldrons of three overlapping lames; the lit one is the profile's.
  for (int i = 0; i < 2; ++i) {
    const QRectF r = i == 0 ? sh2 : sh;
    // Counts down so that the lowest lame is painted first and each upper one overlaps it. Lames
    // start 0.24 of the height apart and are 0.56 tall, and the inset of 0.06 per step on each
    // side keeps them centred.
    for (int j = 2; j >= 0; --j) {
      const QRectF lr(r.left() + j * r.width() * 0.06, r.top() + j * r.height() * 0.24, r.width() * (1 - j * 0.12),
                      r.height() * 0.56);
      const QPainterPath lame = smooth({{lr.left(), lr.bottom()}, {lr.left(), lr.top() + lr.height() * 0.35},
                                        {lr.center().x(), lr.top()}, {lr.right(), lr.top() + lr.height() * 0.35},
                                        {lr.right(), lr.bottom()}, {lr.center().x(), lr.bottom() - lr.height() * 0.2}});
      part(p, lame, a, (i == 0 ? -0.12 : 0.15) - j * 0.08, true, 1.2);
    }
  }
  // Head: helmet or hood by faction, a face with lit eyes or a closed visor.
  p.save();
  // From here until the matching restore, coordinates are relative to the head's centre and turned
  // with it, and sizes are multiples of hw.
  p.translate(head);
  p.rotate(tilt * 180 / M_PI);
  const QPointF o(0, 0);
  // The hood goes down before the face, which covers its middle. These keys get no crown further
  // on.
  if (key.starts_with("safety")) {
    QPainterPath hood = smooth({{0, -hw * 1.55}, {hw * 1.3, -hw * 0.6}, {hw * 1.35, hw * 0.9}, {hw * 0.9, hw * 1.45},
                                {-hw * 0.9, hw * 1.45}, {-hw * 1.35, hw * 0.9}, {-hw * 1.3, -hw * 0.6}});
    part(p, hood, a, 0.0, true, 0.7);
  }
  QPainterPath face = smooth({{0, -hw * 1.05}, {hw * 0.92, -hw * 0.6}, {hw * 0.95, hw * 0.25}, {hw * 0.55, hw * 0.95},
                              {0, hw * 1.12}, {-hw * 0.55, hw * 0.95}, {-hw * 0.95, hw * 0.25}, {-hw * 0.92, -hw * 0.6}});
  // An "embodied" key with eyes still gets an armoured face; it only shares the lit eyes drawn
  // below.
  const bool human = prof.has_eyes && !key.starts_with("embodied");
  part(p, face, human ? Palette{toned(l.skin, 0.2), l.skin, toned(l.skin, -0.6), a.accent, a.trim, a.ink} : a,
       human ? 0 : 0.05, false, 0.9);
  if (human) {  // brows, nose and mouth in soft shade
    p.setPen(QPen(with_alpha(toned(l.skin, -0.65), 0.7), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-hw * 0.62, -hw * 0.32), QPointF(-hw * 0.16, -hw * 0.28));
    p.drawLine(QPointF(hw * 0.16, -hw * 0.28), QPointF(hw * 0.62, -hw * 0.32));
    p.setPen(QPen(with_alpha(toned(l.skin, -0.5), 0.6), 2));
    p.drawLine(QPointF(0, -hw * 0.05), QPointF(-hw * 0.08, hw * 0.35));
    p.drawLine(QPointF(-hw * 0.24, hw * 0.66), QPointF(hw * 0.24, hw * 0.66));
  }
  // Helmet / crown / hair band over the brow
  QPainterPath crown = smooth({{0, -hw * 1.35}, {hw * 1.05, -hw * 0.9}, {hw * 1.05, -hw * 0.3}, {hw * 0.7, -hw * 0.45},
                               {0, -hw * 0.55}, {-hw * 0.7, -hw * 0.45}, {-hw * 1.05, -hw * 0.3}, {-hw * 1.05, -hw * 0.9}});
  if (!key.starts_with("safety")) part(p, crown, a, 0.2, true, 1.1);
  if (key.starts_with("infra")) {
    for (int i = -2; i <= 2; ++i) {
      // Five spikes that get shorter away from the middle by 14 px a step. With hw at 72.5 the
      // middle tip is 127 px above the head's centre and the outer two are 99 px above it.
      part(p, poly({{i * hw * 0.32 - 10, -hw * 1.2}, {i * hw * 0.32 + 10, -hw * 1.2}, {i * hw * 0.3, -hw * 1.75 + std::abs(i) * 14}}),
           Palette{hexc("fff0b0"), hexc("e0a640"), hexc("6a4010"), a.accent, a.trim, a.ink}, 0, false, 1);
    }
  }
  if (key.starts_with("embodied")) {
    part(p, limb({hw * 0.8, -hw * 0.9}, {hw * 1.2, -hw * 1.8}, 8, 5), a, 0, false, 0.5);
    // Uses the same end point as the limb, so the light stays on the tip of the antenna if both
    // are moved together.
    emissive(p, {hw * 1.2, -hw * 1.8}, 4, a.accent, 1);
  }
  if (prof.has_eyes) {
    // The eye positions are picture coordinates, so the head's transform has to be undone before
    // they are drawn. The other branch restores after the visor instead; each path must restore
    // exactly once to match the save.
    p.restore();
    for (const QPointF& e : {eyeL, eyeR}) {
      p.setPen(Qt::NoPen);
      p.setBrush(with_alpha(a.ink, 0.8));
      p.drawEllipse(e, 9, 5.5);
      emissive(p, e, 3.6, light, 0.9);
    }
  } else {
    // A closed visor across the eye line: the effect adds no eyes here.
    QPainterPath visor = smooth({{-hw * 0.95, -hw * 0.28}, {hw * 0.95, -hw * 0.28}, {hw * 0.85, hw * 0.12}, {-hw * 0.85, hw * 0.12}});
    part(p, visor, Palette{hexc("3a4658"), hexc("141a24"), hexc("05070c"), a.accent, a.trim, a.ink}, 0, true, 1.6);
    p.restore();
  }
  // The trail: a holographic blade of light with metal caps; the effect's light runs along it.
  const QPointF t1(prof.trail[0], prof.trail[1]), t2(prof.trail[2], prof.trail[3]);
  p.save();
  // Three strokes over the same line, wide and faint first, then narrower and stronger, build a
  // glow around a bright core. The reverse order would veil the core.
  p.setPen(QPen(with_alpha(light, 0.18), 16, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(t1, t2);
  p.setPen(QPen(with_alpha(light, 0.45), 7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(t1, t2);
  p.setPen(QPen(with_alpha(toned(light, 0.6), 0.95), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(t1, t2);
  p.restore();
  for (const QPointF& e : {t1, t2}) {
    part(p, ellipse(e, 6, 6), a, 0.2, true, 1.0);
    emissive(p, e, 2.4, light, 0.8);
  }
  // Rim light on the right edge of the figure
  (void)rng;
}

// Seeds the generator from the key, so each portrait has its own skyline and motes that do not
// change when other profiles are added or reordered. The bust must follow the backdrop, and the
// vignette comes last to darken both.
QImage paint_portrait(const PortraitProfile& prof) {
  QImage img(kArt, kArt, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Rng rng(fnv1a(prof.key));
  const Look l = look_of(prof.key);
  backdrop(p, l, rng, prof.key);
  draw_bust(p, prof, l, rng);
  // Vignette
  QRadialGradient v(QPointF(256, 220), 380);
  // Nothing is darkened within 0.55 * 380 = 209 px of the centre, which keeps the face clear.
  v.setColorAt(0.55, QColor(0, 0, 0, 0));
  v.setColorAt(1, QColor(0, 0, 0, 170));
  p.fillRect(img.rect(), v);
  // Ends painting before the image is returned, so no painter is still active on it.
  p.end();
  return img;
}

QImage paint_stargate() {
  QImage img(kArt, kArt, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Rng rng(fnv1a("frontier_stargate"));
  const Look l = look_of("frontier");
  // This key starts with neither "safety" nor "open", so the backdrop draws its ring motif, which
  // suits the round gate.
  backdrop(p, l, rng, "frontier_stargate");
  const QPointF c(256, 230);
  // Event horizon
  QRadialGradient hz(c, 170);
  hz.setColorAt(0, QColor(255, 255, 255, 255));
  hz.setColorAt(0.25, hexc("9fd8ff"));
  hz.setColorAt(0.7, hexc("2a6fd0"));
  hz.setColorAt(1, hexc("0a1c40"));
  p.setPen(Qt::NoPen);
  p.setBrush(hz);
  // The disc's radius equals the inner radius of the ring painted later, so the two meet without a
  // gap.
  p.drawEllipse(c, 170, 170);
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 9; ++i) {
    p.setPen(QPen(with_alpha(hexc("d8efff"), 0.28), 3));
    const double r = 30 + i * 16;
    // Qt counts arc angles in sixteenths of a degree, hence the factor 16. Each arc covers 200
    // degrees and starts 40 degrees after the last, and radii from 30 to 158 stay inside the disc.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), i * 40 * 16, 200 * 16);
  }
  // The ring and its chevrons
  QPainterPath ring;
  ring.addEllipse(c, 205, 205);
  // Under the path's default odd-even rule the second circle becomes a hole, leaving a band 35 px
  // wide with the disc visible through it.
  ring.addEllipse(c, 170, 170);
  part(p, ring, l.armour, 0.0, true, 1.2);
  for (int i = 0; i < 9; ++i) {
    // Nine chevrons, 40 degrees apart, starting at the top. d points outwards and n runs along the
    // ring.
    const double a = -M_PI / 2 + i * 2 * M_PI / 9;
    const QPointF d(std::cos(a), std::sin(a));
    const QPointF n(-d.y(), d.x());
    const QPointF at = c + d * 198;
    // The triangle's base is at radius 212, slightly beyond the ring's edge, and its point faces
    // the centre at 184. The light at 188 sits just inside that point.
    part(p, poly({at - n * 16 + d * 14, at + n * 16 + d * 14, at + d * -14}), l.armour, 0.2, true, 1);
    emissive(p, c + d * 188, 4.5, hexc("ffb35a"), 1.0);
  }
  // A lone figure before the gate
  QPainterPath fig = smooth({{256, 330}, {282, 346}, {290, 400}, {330, 440}, {350, 520}, {162, 520}, {182, 440},
                             {222, 400}, {230, 346}});
  p.fillPath(fig, hexc("070b16"));
  p.fillPath(ellipse({256, 318}, 22, 26), hexc("070b16"));
  QRadialGradient v(QPointF(256, 230), 380);
  v.setColorAt(0.6, QColor(0, 0, 0, 0));
  v.setColorAt(1, QColor(0, 0, 0, 170));
  p.fillRect(img.rect(), v);
  p.end();
  return img;
}

void generate_portraits(AssetWriter& w) {
  for (const PortraitProfile& prof : kPortraitProfiles) {
    // Passes the key's length explicitly, so the conversion does not rely on a terminating zero.
    w.write_image(QString::fromLatin1("concepts/hero_") + QString::fromLatin1(prof.key.data(), static_cast<int>(prof.key.size())) + ".jpg",
                  paint_portrait(prof), 90);
  }
  // The gate has no profile and is written separately. A profile with the key "frontier_stargate"
  // would be given this same path.
  w.write_image("concepts/hero_frontier_stargate.jpg", paint_stargate(), 90);
}

}  // namespace

QDR_ASSET_GENERATOR("portraits", generate_portraits);

}  // namespace qdr::assetgen
