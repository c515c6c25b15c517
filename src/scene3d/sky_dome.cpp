/*
 * Turns a dome shape into vertex grids and triangle lists. skyDomePieces splits the columns first;
 * each piece then gives the counts its component's arrays must have, and fillSkyDomePiece writes
 * exactly that many entries. Vertices are stored column by column, and the indices rely on that
 * order.
 */
#include "scene3d/sky_dome.h"

#include <algorithm>
#include <cmath>

#include "scene3d/model.h"

namespace quarix {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

int32_t SkyDomePiece::vertexCount(const SkyDomeShape& shape) const { return (columns + 1) * (shape.down + 1); }

// A column has one cap triangle and two for each of the other down - 1 rows: down = 3 gives 5
// triangles, 15 indices.
int32_t SkyDomePiece::indexCount(const SkyDomeShape& shape) const { return columns * (2 * shape.down - 1) * 3; }

std::vector<SkyDomePiece> skyDomePieces(const SkyDomeShape& shape) {
  std::vector<SkyDomePiece> pieces;
  const int32_t rows = shape.down + 1;
  // Each piece repeats its neighbour's last column as its first.
  const int32_t perPiece = static_cast<int32_t>(kMaxComponentVertices) / rows - 1;
  // With a limit of 65,536 vertices and down = 512, rows is 513 and perPiece 127 - 1 = 126; around
  // = 1024 then makes eight pieces of 126 columns and a last one of 16.
  for (int32_t first = 0; first < shape.around; first += perPiece) {
    pieces.push_back({first, std::min(perPiece, shape.around - first)});
  }
  return pieces;
}

void fillSkyDomePiece(MeshComponent& component, const SkyDomeShape& shape, const SkyDomePiece& piece) {
  const int32_t rows = shape.down + 1;
  const double around = 2.0 * kPi / shape.around;
  const double down = shape.sphereAmount * (kPi / 2.0) / shape.down;
  Vertex* vertex = component.vertices;
  for (int32_t c = 0; c <= piece.columns; ++c) {
    const int32_t column = piece.firstColumn + c;
    const double a = column * around;
    for (int32_t j = 0; j < rows; ++j, ++vertex) {
      const double e = kPi / 2.0 - j * down;
      vertex->position = {static_cast<float>(shape.radius * std::cos(e) * std::sin(a)),
                          static_cast<float>(shape.radius * std::sin(e)),
                          static_cast<float>(shape.radius * std::cos(e) * std::cos(a))};
      // Uses the column number within the whole dome, so the column two pieces share gets the same
      // coordinates in both.
      vertex->texcoord0 = {static_cast<float>(column) / static_cast<float>(shape.around),
                           static_cast<float>(shape.down - j) / static_cast<float>(shape.down) * shape.textureAmount};
    }
  }
  uint16_t* index = component.indices;
  auto triangle = [&index](int32_t a, int32_t b, int32_t c) {
    *index++ = static_cast<uint16_t>(a);
    *index++ = static_cast<uint16_t>(b);
    *index++ = static_cast<uint16_t>(c);
  };
  for (int32_t c = 0; c < piece.columns; ++c) {
    const int32_t p = c * rows;
    const int32_t q = (c + 1) * rows;
    // The row-0 vertices of every column coincide at the zenith: one
    // triangle closes the cap.
    triangle(q + 1, p + 1, p);
    for (int32_t j = 1; j < shape.down; ++j) {
      // For down = 2 and c = 0, p is 0 and q is 3: the cap is (4, 1, 0), then j = 1 gives (5, 2,
      // 1) and (4, 5, 1).
      triangle(q + j + 1, p + j + 1, p + j);
      triangle(q + j, q + j + 1, p + j);
    }
  }
}

}  // namespace quarix
