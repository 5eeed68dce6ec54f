#pragma once
// Mesh: the one textured, coloured triangle mesh every deformed picture is drawn from — the unit
// stage's idle poses, the battle's joint swings and the ultimate's bend, the world map's road
// ribbons. Art deformations are built over the unit square (positions and texture coordinates in
// 0..1) so one mesh serves every size; scaled() or the renderer maps it to pixels.
//
//   Mesh m = Mesh::grid(10, 10, [](QPointF uv) { return uv + sway(uv); });
//   Canvas::bake_mesh(key, step, art, [&] { return m.scaled(QSizeF(size), QSizeF(art.size())); });

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

namespace qdr {

struct MeshVertex {
  QPointF pos;  // where the vertex lands (unit square for art deformations, else pixels, any origin)
  QPointF uv;   // texture coordinates (unit square for art deformations, else pixels of the source)
  QColor color = Qt::white;  // multiplies the texture
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<int> indices;  // three per triangle

  size_t triangle_count() const { return indices.size() / 3; }
  // The same mesh with positions times `pos` and texture coordinates times `uv`.
  Mesh scaled(QSizeF pos, QSizeF uv) const;
  // (cols + 1) x (rows + 1) points over the unit square, row by row, each at `place(uv)`; two
  // triangles a cell, (a, a+1, b+1) and (a, b+1, b) with b the point below a.
  static Mesh grid(int cols, int rows, const std::function<QPointF(QPointF uv)>& place);
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace qdr
