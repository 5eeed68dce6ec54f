// Canvas::render_mesh onto a painter: textured triangles drawn straight into the picture.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

#include "ui/kit/canvas.h"

namespace qdr {
namespace {

Mesh quad(QRectF r, QSize tex, QColor tint = Qt::white) {
  Mesh m;
  m.vertices = {{r.topLeft(), QPointF(0, 0), tint},
                {r.topRight(), QPointF(tex.width(), 0), tint},
                {r.bottomLeft(), QPointF(0, tex.height()), tint},
                {r.bottomRight(), QPointF(tex.width(), tex.height()), tint}};
  m.indices = {0, 1, 2, 1, 3, 2};
  return m;
}

TEST(KitMesh, TrianglesFillOnceAndBlendOver) {
  QImage tex(4, 4, QImage::Format_ARGB32_Premultiplied);
  tex.fill(QColor(255, 0, 0, 128));  // half-transparent red
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    Canvas::render_mesh(p, tex, quad(QRectF(10, 10, 20, 10), tex.size()));
  }
  const QRgb inside = img.pixel(20, 15);
  EXPECT_NEAR(qRed(inside), 128, 2);
  EXPECT_EQ(qGreen(inside), 0);
  EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 0));
  // The two triangles share their diagonal: no pixel there is blended twice or left out.
  for (int x = 10; x < 30; ++x) {
    for (int y = 10; y < 20; ++y) EXPECT_EQ(img.pixel(x, y), inside) << x << "," << y;
  }
  // A tint multiplies the texels; a translated painter moves the mesh.
  img.fill(Qt::black);
  {
    QPainter p(&img);
    p.translate(5, 0);
    Canvas::render_mesh(p, tex, quad(QRectF(0, 0, 10, 10), tex.size(), QColor(255, 255, 255, 0)));
    Canvas::render_mesh(p, tex, quad(QRectF(10, 10, 10, 10), tex.size(), QColor(0, 0, 255)));
  }
  EXPECT_EQ(img.pixel(7, 5), qRgb(0, 0, 0)) << "a clear tint draws nothing";
  EXPECT_EQ(qRed(img.pixel(18, 15)), 0);
  EXPECT_EQ(img.pixel(12, 15), qRgb(0, 0, 0));
}

TEST(KitMesh, BrokenMeshesDrawNothing) {
  QImage tex(4, 4, QImage::Format_ARGB32_Premultiplied);
  tex.fill(Qt::white);
  QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  Mesh m = quad(QRectF(2, 2, 10, 10), tex.size());
  m.vertices[1].pos = QPointF(std::numeric_limits<double>::quiet_NaN(), 3);
  m.vertices[2].pos = QPointF(-1e300, 1e300);
  m.indices.push_back(99);  // a broken index
  {
    QPainter p(&img);
    Canvas::render_mesh(p, tex, m);
    Canvas::render_mesh(p, QImage(), quad(QRectF(2, 2, 10, 10), tex.size()));
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(qAlpha(img.pixel(x, y)), 0);
  // On a picture that is not plain (a scaled painter), the bake is drawn instead.
  {
    QPainter p(&img);
    p.scale(0.5, 0.5);
    Canvas::render_mesh(p, tex, quad(QRectF(4, 4, 20, 20), tex.size()));
  }
  EXPECT_GT(qAlpha(img.pixel(6, 6)), 200);
}

TEST(KitMesh, UnitSquareGridScalesAndDrawsClipped) {
  EXPECT_TRUE(Mesh::grid(0, 4, nullptr).vertices.empty());
  const Mesh g = Mesh::grid(2, 1, [](QPointF uv) { return uv + QPointF(0.25 * uv.y(), 0); });
  ASSERT_EQ(g.vertices.size(), 6u);
  EXPECT_EQ(g.indices, (std::vector<int>{0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}));
  EXPECT_EQ(g.vertices[4].uv, QPointF(0.5, 1.0));
  EXPECT_EQ(g.vertices[4].pos, QPointF(0.75, 1.0));  // placed, texture point kept
  const Mesh px = g.scaled(QSizeF(40, 20), QSizeF(8, 4));
  EXPECT_EQ(px.vertices[4].pos, QPointF(30, 20));
  EXPECT_EQ(px.vertices[4].uv, QPointF(4, 4));
  EXPECT_EQ(px.indices, g.indices);

  // Clipped drawing over a rect: an undeformed grid covers it, a broken index is skipped.
  QImage tex(8, 8, QImage::Format_ARGB32_Premultiplied);
  tex.fill(Qt::white);
  Mesh flat = Mesh::grid(4, 4, nullptr);
  flat.indices.insert(flat.indices.end(), {0, 1, 999});
  QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    Canvas::draw_mesh_clipped(p, tex, QRectF(10, 10, 20, 20), &flat);
  }
  EXPECT_EQ(qAlpha(img.pixel(20, 20)), 255);
  EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);
  EXPECT_EQ(qAlpha(img.pixel(35, 20)), 0);
}

}  // namespace
}  // namespace qdr
