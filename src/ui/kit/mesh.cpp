/*
 * Builds regular triangle grids over the unit square and scales meshes into new copies, leaving
 * the source untouched.
 */
#include "ui/kit/mesh.h"

namespace qdr {

Mesh Mesh::scaled(QSizeF pos, QSizeF uv) const {
  Mesh m;
  m.vertices.reserve(vertices.size());
  for (const MeshVertex& v : vertices) {
    m.vertices.push_back({QPointF(v.pos.x() * pos.width(), v.pos.y() * pos.height()),
                          QPointF(v.uv.x() * uv.width(), v.uv.y() * uv.height()), v.color});
  }
  m.indices = indices;
  return m;
}

Mesh Mesh::grid(int cols, int rows, const std::function<QPointF(QPointF uv)>& place) {
  Mesh m;
  // An empty mesh here also keeps the divisions below away from zero.
  if (cols <= 0 || rows <= 0) return m;
  const int n = cols + 1;
  m.vertices.reserve(static_cast<size_t>(n * (rows + 1)));
  m.indices.reserve(static_cast<size_t>(cols * rows * 6));
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x <= cols; ++x) {
      const QPointF uv(x / double(cols), y / double(rows));
      m.vertices.push_back({place ? place(uv) : uv, uv, Qt::white});
    }
  }
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      // With cols = 2, n is 3: cell (1, 1) has a = 4 and b = 7, giving triangles 4, 5, 8 and 4, 8,
      // 7.
      const int a = y * n + x, b = a + n;
      m.indices.insert(m.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
  }
  return m;
}

}  // namespace qdr
