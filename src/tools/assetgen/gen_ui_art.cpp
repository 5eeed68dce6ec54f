// The interface's big pictures: the home backdrop (a server city at night over a glowing hex
// plain), the word marks, the app icon, the start-up splash and the battle result emblems.

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

#include "asset_gen.h"
#include "gen_ui_paint.h"
#include "sim/rng.h"

namespace qdr::assetgen {
namespace {

using namespace ui;

// Paints the interface's large pictures with QPainter and hands each finished image to an
// AssetWriter under a fixed path. Every picture is built back to front, so the order of statements
// decides what hides what. The splash reuses the backdrop and lays the Latin word mark over it,
// while the word marks and the app icon share one emblem drawn at different radii. The backdrop's
// scatter comes from a single seeded generator, so the sequence of random draws is part of the
// picture.
QFont display_font(qreal px, int weight = QFont::Black) {
  QFont f;
  f.setFamilies({"Noto Sans", "Noto Sans CJK SC", "DejaVu Sans"});
  f.setPixelSize(static_cast<int>(px));
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setLetterSpacing(QFont::PercentageSpacing, 108);
  return f;
}

// The home backdrop.
QImage home_backdrop(int W, int H) {
  QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
  // The fills below leave the antialiased right column partly uncovered: start from a known
  // colour, or whatever the allocator hands back shows through.
  img.fill(QColor("#050814"));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Stars, towers and streaks all draw from this one generator in turn. Adding, dropping or moving
  // a randf() call changes everything painted after it.
  Rng rng(20261207);
  // Sky: deep navy to a teal haze at the horizon.
  const qreal horizon = H * 0.58;
  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0, QColor("#050814"));
  sky.setColorAt(0.6, QColor("#0A1630"));
  sky.setColorAt(1, QColor("#12365A"));
  // The two extra pixels run under the ground. At H = 1080 the horizon is 626.4, and a fill ending
  // there would leave that pixel row partly uncovered.
  p.fillRect(QRectF(0, 0, W, horizon + 2), sky);
  // Stars.
  for (int i = 0; i < 260; ++i) {
    const qreal x = rng.randf() * W, y = rng.randf() * horizon * 0.8;
    const int a = 60 + static_cast<int>(rng.randf() * 150);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 225, 255, a));
    const qreal r = 0.6 + rng.randf() * 1.3;
    p.drawEllipse(QPointF(x, y), r, r);
  }
  // The core: a large soft light behind the city.
  glow(p, QPointF(W * 0.5, horizon - H * 0.05), H * 0.55, QColor("#38BDF8"), 0.9);
  glow(p, QPointF(W * 0.5, horizon - H * 0.05), H * 0.22, QColor("#F7D58B"), 0.8);
  // Two rows of skyline: server towers with lit windows.
  for (int layer = 0; layer < 2; ++layer) {
    // Layer 0 is the far row, paler and narrower. Layer 1 is painted over it, darker and 6 px
    // lower, which gives the depth.
    const QColor body = layer == 0 ? QColor("#0C1A30") : QColor("#070F1E");
    const qreal base = horizon + (layer == 0 ? 0 : 6);
    // Towers start left of the canvas and go on past its right edge, so neither side shows a gap.
    qreal x = -20;
    while (x < W + 20) {
      const qreal bw = (layer == 0 ? 30 : 44) + rng.randf() * (layer == 0 ? 50 : 80);
      // The boost is 1 at mid-width and 0.4 at either edge, so the random part of the height is
      // multiplied by 1.5 in the middle and 0.9 at the sides.
      const qreal center_boost = 1.0 - std::abs((x + bw / 2) / W - 0.5) * 1.2;
      const qreal bh = (layer == 0 ? 60 : 40) + rng.randf() * (layer == 0 ? 170 : 130) * (0.5 + center_boost);
      QRectF r(x, base - bh, bw, bh + 4);
      p.fillRect(r, body);
      // Antenna and rim light.
      if (rng.randf() < 0.35) {
        p.setPen(QPen(body.lighter(160), 2));
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() - 14 - rng.randf() * 20));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(239, 68, 68, 200));
        p.drawEllipse(QPointF(r.center().x(), r.top() - 16), 2, 2);
      }
      p.fillRect(QRectF(r.left(), r.top(), bw, 2), QColor(125, 211, 252, layer == 0 ? 70 : 110));
      // Windows in columns.
      const QColor lit = rng.randf() < 0.25 ? QColor(247, 213, 139, 170) : QColor(125, 211, 252, 150);
      // Windows sit on an 8 by 9 px grid inside the walls. A tower 30 wide and 40 high gets
      // columns at 5, 13 and 21 and three rows. Each cell uses one random draw whether lit or not,
      // so tower size also shifts the later sequence.
      for (qreal wy = r.top() + 8; wy < base - 6; wy += 9) {
        for (qreal wx = r.left() + 5; wx < r.right() - 5; wx += 8) {
          if (rng.randf() < 0.38) p.fillRect(QRectF(wx, wy, 4, 3), lit);
        }
      }
      x += bw + rng.randf() * 6;
    }
  }
  // The plain: a perspective hex grid glowing toward the city.
  QLinearGradient ground(0, horizon, 0, H);
  ground.setColorAt(0, QColor("#0C2340"));
  ground.setColorAt(1, QColor("#03060D"));
  // Must come after the skyline: it covers the tower feet, which reach up to 10 px below the
  // horizon.
  p.fillRect(QRectF(0, horizon, W, H - horizon), ground);
  p.save();
  // Near rows run far past the sides and the strokes at the top would spill into the sky, so the
  // grid is clipped to the ground.
  p.setClipRect(QRectF(0, horizon, W, H - horizon));
  const qreal vx = W * 0.5;
  for (int row = 0; row < 26; ++row) {
    const qreal t0 = row / 26.0, t1 = (row + 1) / 26.0;
    // Squaring t crowds the rows toward the horizon. At H = 1080 the first row is about 0.7 px
    // high and the last about 34 px.
    const qreal y0 = horizon + (H - horizon) * t0 * t0, y1 = horizon + (H - horizon) * t1 * t1;
    const int alpha = static_cast<int>(30 + 120 * t0);
    QPen pen(QColor(56, 189, 248, alpha), 1.0 + t0 * 1.2);
    p.setPen(pen);
    for (int col = -30; col <= 30; ++col) {
      const qreal off = (row & 1) ? 0.5 : 0.0;
      // Column width grows with nearness, from 3.3 px in row 0 to about 131 px in row 25. Odd rows
      // shift by half a column, so their peaks fall between those of the even rows.
      const qreal xa = vx + (col + off) * (40 + 1600 * t0) / 12.0;
      const qreal xb = vx + (col + off + 1) * (40 + 1600 * t0) / 12.0;
      const qreal xm = (xa + xb) / 2;
      p.drawLine(QPointF(xa, y1), QPointF(xm, y0));
      p.drawLine(QPointF(xm, y0), QPointF(xb, y1));
    }
  }
  // Lifts the clip. The band starts 10 px above the horizon and the streaks lie above it, so both
  // would be cut off otherwise.
  p.restore();
  // A bright band where city meets plain, then data streaks rising.
  QLinearGradient band(0, horizon - 10, 0, horizon + 24);
  band.setColorAt(0, QColor(56, 189, 248, 0));
  band.setColorAt(0.5, QColor(125, 211, 252, 120));
  band.setColorAt(1, QColor(56, 189, 248, 0));
  p.fillRect(QRectF(0, horizon - 10, W, 34), band);
  for (int i = 0; i < 70; ++i) {
    const qreal x = rng.randf() * W, y = horizon - rng.randf() * H * 0.4;
    const qreal len = 20 + rng.randf() * 60;
    QLinearGradient s(x, y, x, y - len);
    const QColor c = rng.randf() < 0.2 ? QColor(247, 213, 139) : QColor(125, 211, 252);
    // Both ends keep the same hue and differ in alpha alone, so a streak fades out upward without
    // changing colour.
    QColor c0 = c, c1 = c;
    c0.setAlpha(140);
    c1.setAlpha(0);
    s.setColorAt(0, c0);
    s.setColorAt(1, c1);
    p.setPen(QPen(QBrush(s), 1.6));
    p.drawLine(QPointF(x, y), QPointF(x, y - len));
  }
  // Vignette keeps the edges quiet for the menu column.
  QRadialGradient vig(QPointF(W / 2.0, H * 0.45), W * 0.75);
  // Nothing darkens inside 55% of the radius, which is 792 px at W = 1920. The lower corners lie
  // about 1129 px out and get roughly alpha 104 of the 200.
  vig.setColorAt(0.55, QColor(0, 0, 0, 0));
  vig.setColorAt(1, QColor(2, 4, 10, 200));
  p.fillRect(img.rect(), vig);
  p.end();
  return img;
}

// The hexagonal emblem of the game: a cut hex with a stylised Q of circuit lines.
void emblem(QPainter& p, QPointF c, qreal r) {
  // Saved and restored so that the caller's pen, brush and hints survive. All sizes are fractions
  // of r, so the emblem scales as a whole.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  glow(p, c, r * 1.5, CYAN, 0.8);
  // The gradient is fixed in canvas coordinates over the full hex height. The Q shares it and,
  // being smaller, shows mostly the middle tones.
  QLinearGradient gold(c.x(), c.y() - r, c.x(), c.y() + r);
  gold.setColorAt(0, QColor("#FFF0B7"));
  gold.setColorAt(0.52, QColor("#E1AC53"));
  gold.setColorAt(1, QColor("#9A6424"));
  p.fillPath(hex_path(c, r), QColor("#0B1626"));
  p.strokePath(hex_path(c, r), QPen(QBrush(gold), r * 0.12, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  p.strokePath(hex_path(c, r * 0.78), QPen(QColor(125, 211, 252, 150), r * 0.03));
  // The Q: a ring with a tail, drawn in gold over a cyan core.
  glow(p, c, r * 0.5, CYAN_LIGHT, 0.9);
  QPen ring(QBrush(gold), r * 0.14, Qt::SolidLine, Qt::RoundCap);
  p.setPen(ring);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r * 0.38, r * 0.38);
  // The tail starts inside the ring, crosses it at 45 degrees and ends beyond it.
  p.drawLine(QPointF(c.x() + r * 0.16, c.y() + r * 0.16), QPointF(c.x() + r * 0.5, c.y() + r * 0.5));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#E0F2FE"));
  p.drawEllipse(c, r * 0.09, r * 0.09);
  p.restore();
}

QImage word_mark(bool zh) {
  // The extra 80 px hold the Chinese line, whose baseline at 340 lies below the 320 px canvas of
  // the Latin mark.
  const int W = 1200, H = zh ? 400 : 320;
  QImage img = blank(W, H);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  emblem(p, QPointF(150, 160), 110);
  const QFont f = display_font(150);
  QPainterPath text;
  text.addText(290, 215, f, "QUENDREL");
  // Outline and glow, then a gold gradient fill.
  p.strokePath(text, QPen(QColor(56, 189, 248, 70), 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Strokes are centred on the outline, so 9 px of glow and then 4 px of dark edge stay visible
  // outside the letters. The fill has to come last to cover the inner halves.
  p.strokePath(text, QPen(QColor("#1A1206"), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QLinearGradient g(0, 90, 0, 220);
  g.setColorAt(0, QColor("#FFF4C8"));
  g.setColorAt(0.5, QColor("#F2C56C"));
  g.setColorAt(1, QColor("#BF802F"));
  p.fillPath(text, g);
  // A thin cyan rule under the letters.
  p.fillRect(QRectF(296, 240, 860, 3), QColor(125, 211, 252, 180));
  if (zh) {
    QPainterPath sub;
    QFont cf = display_font(74, QFont::Bold);
    // Replaces the 108 percent spacing set by display_font.
    cf.setLetterSpacing(QFont::PercentageSpacing, 140);
    sub.addText(300, 340, cf, QString::fromUtf8("昆德瑞尔"));
    p.strokePath(sub, QPen(QColor("#06101F"), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(sub, QColor("#E0F2FE"));
  }
  p.end();
  return img;
}

QImage app_icon() {
  QImage img = blank(512, 512);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(16, 16, 480, 480), 96, 96);
  QLinearGradient bg(0, 16, 0, 496);
  bg.setColorAt(0, QColor("#12365A"));
  bg.setColorAt(1, QColor("#050814"));
  p.fillPath(tile, bg);
  p.setClipPath(tile);
  // A faint grid inside the tile.
  p.setPen(QPen(QColor(56, 189, 248, 40), 2));
  // Rows are 52 px apart for columns 60 apart (60 x 0.866), with odd rows moved by half a column,
  // which gives a honeycomb.
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) p.drawPath(hex_path(QPointF(16 + c * 60 + (r & 1) * 30, 16 + r * 52), 34));
  // The border is stroked along the tile's own edge, so with the clip still on its outer half
  // would vanish.
  p.setClipping(false);
  emblem(p, QPointF(256, 256), 170);
  p.strokePath(tile, QPen(QColor(125, 211, 252, 120), 4));
  p.end();
  return img;
}

QImage splash() {
  QImage img = home_backdrop(1920, 1080);
  QPainter p(&img);
  p.fillRect(img.rect(), QColor(5, 8, 20, 150));
  const QImage mark = word_mark(false);
  // Centred: (1920 - 1200) / 2 = 360 and (1080 - 320) / 2 = 380. The target equals the Latin
  // mark's size, so a change in word_mark's canvas would stretch it here.
  p.drawImage(QRectF(360, 380, 1200, 320), mark);
  p.end();
  return img;
}

// Any kind other than "win" or "loss" gets the draw emblem.
QImage result_emblem(const QString& kind) {
  QImage img = blank(256, 256);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPointF c(128, 128);
  if (kind == "win") {
    glow(p, c, 126, QColor("#FDE047"), 0.9);
    hex_badge(p, c, 96, QColor("#F2C56C"));
    // Laurel leaves on both sides and a star.
    for (int side = -1; side <= 1; side += 2) {
      for (int i = 0; i < 5; ++i) {
        // The angles run 200, 172, 144, 116, 88 degrees. On the right side the first leaf lands
        // near (194, 162) and the last near (126, 68), so the leaves climb from low outside to the
        // top; side mirrors them.
        const qreal a = (200 - i * 28) * M_PI / 180.0;
        const QPointF leaf(c.x() + side * 70 * std::cos(a) * -1, c.y() + 70 * std::sin(a) * -1 + 10);
        p.save();
        // Moving before turning makes each leaf rotate about its own centre, and the save and
        // restore keep the moves from adding up.
        p.translate(leaf);
        p.rotate(side * (60 - i * 28));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#E1AC53"));
        p.drawEllipse(QPointF(0, 0), 7, 15);
        p.restore();
      }
    }
    QPainterPath star = glyph("M12 2 14.5 9H22L16 13.5 18.5 21 12 16.5 5.5 21 8 13.5 2 9H9.5Z", 5.0, QPointF(68, 66));
    QLinearGradient g(0, 66, 0, 186);
    g.setColorAt(0, QColor("#FFF4C8"));
    g.setColorAt(1, QColor("#D9922F"));
    p.fillPath(star, g);
    p.strokePath(star, QPen(QColor("#5A3A12"), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  } else if (kind == "loss") {
    glow(p, c, 120, RED, 0.7);
    hex_badge(p, c, 96, QColor("#F87171"));
    // A cracked shield.
    QPainterPath shield = glyph("M12 3 19 6V12L12 21 5 12V6Z", 6.0, QPointF(56, 50));
    p.fillPath(shield, QColor("#3B0D12"));
    p.strokePath(shield, QPen(QColor("#FCA5A5"), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The crack uses the shield's scale and offset, so both share one coordinate system.
    stroke_glyph(p, glyph("M12 5 10 10 13 13 11 18", 6.0, QPointF(56, 50)), QColor("#FECACA"), 4);
  } else {
    glow(p, c, 120, CYAN, 0.7);
    hex_badge(p, c, 96, CYAN_LIGHT);
    // Two crossed blades over a balance bar.
    stroke_glyph(p, glyph("M5 19 19 5 M19 19 5 5 M3 12H21", 6.0, QPointF(56, 56)), QColor("#E0F2FE"), 6);
  }
  p.end();
  return img;
}

void generate_ui_art(AssetWriter& w) {
  w.write_image("ui/home_bg.jpg", home_backdrop(1920, 1080), 90);
  w.write_image("ui/logo_en.png", word_mark(false));
  w.write_image("ui/logo_zh.png", word_mark(true));
  w.write_image("ui/app_icon.png", app_icon());
  w.write_image("ui/boot_splash_android.png", splash());
  // The kind is also the file name.
  for (const char* kind : {"win", "loss", "draw"}) w.write_image(QString("ui/results/%1.png").arg(kind), result_emblem(kind));
}

}  // namespace
}  // namespace qdr::assetgen

QDR_ASSET_GENERATOR("ui_art", qdr::assetgen::generate_ui_art);
