/*
 * Writes vertex positions, texture coordinates and indices into a mesh component that the caller
 * has already sized. Positions start at the object's top-left corner with y downwards, while v
 * grows from the picture's bottom to its top, so the larger y goes with v0. The plain quad is also
 * the first half of the reflected picture, and cropToCover only narrows the texture rectangle
 * passed to either. The slicer builds its own grid and returns the inner area. No state is kept
 * between calls.
 */
#include "pictures/picture_geometry.h"

#include <cmath>

#include "scene3d/records/mesh_component.h"

namespace quarix {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kWhiteWithoutAlpha = 0xFFFFFF00u;
// Corners run bottom-left, top-left, top-right, bottom-right. Both triangles turn the same way on
// screen, and the slicer's cells keep that winding.
constexpr uint16_t kQuadOrder[kQuadIndices] = {0, 2, 1, 0, 3, 2};

void setVertex(Vertex& vertex, float x, float y, float u, float v) {
  vertex.position = {x, y, 0.0f};
  vertex.texcoord0 = {u, v};
}

// With firstVertex 4 the indices become 4, 6, 5, 4, 7, 6.
void setQuadIndices(MeshComponent& component, int32_t firstIndex, uint16_t firstVertex) {
  for (int32_t i = 0; i < kQuadIndices; ++i) {
    component.indices[firstIndex + i] = static_cast<uint16_t>(firstVertex + kQuadOrder[i]);
  }
}

// Alpha sits in the lowest byte, so 128 gives 0xFFFFFF80. Only the low eight bits count: 256
// becomes 0 and -1 becomes 255.
uint32_t withAlpha(int32_t alpha, NativeColorOf nativeColor) {
  const uint32_t colour = kWhiteWithoutAlpha | (static_cast<uint32_t>(alpha) & 0xFFu);
  return nativeColor != nullptr ? nativeColor(colour) : colour;
}

float lerp(float from, float to, float fraction) { return from + (to - from) * fraction; }

}  // namespace

void buildPictureQuad(MeshComponent& component, Vec2 size, const PictureUv& uv) {
  Vertex* v = component.vertices;
  setVertex(v[0], 0.0f, size.y, uv.u0, uv.v0);
  setVertex(v[1], 0.0f, 0.0f, uv.u0, uv.v1);
  setVertex(v[2], size.x, 0.0f, uv.u1, uv.v1);
  setVertex(v[3], size.x, size.y, uv.u1, uv.v0);
  setQuadIndices(component, 0, 0);
}

void buildReflectedPicture(MeshComponent& component, Vec2 size, const PictureUv& uv,
                           const ReflectionSettings& reflection, NativeColorOf nativeColor) {
  buildPictureQuad(component, size, uv);
  // Truncation puts both edges on whole units. A height of 100, a gap of 2 and a scale of 0.5 give
  // a top of 102 and a bottom of 152.
  const float top = std::trunc(static_cast<float>(reflection.gap) + size.y);
  const float bottom = std::trunc(reflection.scale * size.y + top);
  Vertex* v = component.vertices;
  // The v values are swapped against the upper quad, which mirrors the picture: its bottom row,
  // v0, lies next to the gap.
  setVertex(v[4], 0.0f, bottom, uv.u0, uv.v1);
  setVertex(v[5], 0.0f, top, uv.u0, uv.v0);
  setVertex(v[6], size.x, top, uv.u1, uv.v0);
  setVertex(v[7], size.x, bottom, uv.u1, uv.v1);
  for (int32_t i = 0; i < 4; ++i) v[i].diffuse = kWhite;
  // The edge nearest the picture takes maxAlpha and the far edge minAlpha; interpolation between
  // them makes the fade.
  v[5].diffuse = v[6].diffuse = withAlpha(reflection.maxAlpha, nativeColor);
  v[4].diffuse = v[7].diffuse = withAlpha(reflection.minAlpha, nativeColor);
  setQuadIndices(component, kQuadIndices, 4);
}

PictureUv cropToCover(Vec2 size, Vec2 native, const PictureUv& uv, int32_t align, int32_t valign) {
  PictureUv cropped = uv;
  // An empty picture or object keeps the whole rectangle, which also avoids dividing by zero
  // below.
  if (native.x <= 0.0f || native.y <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) return cropped;
  const float pictureAspect = native.x / native.y;
  const float objectAspect = size.x / size.y;
  // The object is relatively wider, so the picture fills its width and loses height. A 100 x 100
  // picture in 200 x 100 scales to a height of 200, leaving half of v visible: 0 to 0.5 for
  // bottom, 0.5 to 1 for top, 0.25 to 0.75 for centre.
  if (objectAspect > pictureAspect) {
    const float scaledHeight = size.x / native.x * native.y;
    const float visible = size.y / scaledHeight * (uv.v1 - uv.v0);
    if (valign == kValignBottom) {
      cropped.v1 = uv.v0 + visible;
    } else if (valign == kValignTop) {
      cropped.v0 = uv.v1 - visible;
    } else {
      const float inset = (uv.v1 - uv.v0 - visible) / 2.0f;
      cropped.v0 = uv.v0 + inset;
      cropped.v1 = uv.v1 - inset;
    }
  } else {
    // Equal aspects also come here; visible is then the full u range and nothing is cropped.
    const float scaledWidth = size.y / native.y * native.x;
    const float visible = size.x / scaledWidth * (uv.u1 - uv.u0);
    if (align == kAlignLeft) {
      cropped.u1 = uv.u0 + visible;
    } else if (align == kAlignRight) {
      cropped.u0 = uv.u1 - visible;
    } else {
      const float inset = (uv.u1 - uv.u0 - visible) / 2.0f;
      cropped.u0 = uv.u0 + inset;
      cropped.u1 = uv.u1 - inset;
    }
  }
  return cropped;
}

SlicerContents buildSlicer(MeshComponent& component, Vec2 size, Vec2 native, const PictureUv& uv,
                           const SliceSettings& slices) {
  const float width = size.x;
  const float height = size.y;
  const auto left = static_cast<float>(slices.left);
  const auto right = static_cast<float>(slices.right);
  const auto top = static_cast<float>(slices.top);
  const auto bottom = static_cast<float>(slices.bottom);
  float columns[4] = {0.0f, left, width - right, width};
  // Borders that do not fit meet in the middle: width 30 with borders of 20 and 20 puts both inner
  // columns at 15, leaving the centre cells empty.
  if (width < left + right) columns[1] = columns[2] = width / 2.0f;
  // Rows from the bottom edge up.
  float rows[4] = {height, height - bottom, top, 0.0f};
  if (height < top + bottom) rows[1] = rows[2] = height / 2.0f;

  const float nativeWidth = native.x > 0.0f ? native.x : 1.0f;
  const float nativeHeight = native.y > 0.0f ? native.y : 1.0f;
  // Borders are measured in picture pixels: 10 left and 20 right of 100 give 0, 0.1, 0.8, 1. Only
  // the space between them stretches with the object.
  const float uFractions[4] = {0.0f, left / nativeWidth, (nativeWidth - right) / nativeWidth, 1.0f};
  const float vFractions[4] = {0.0f, bottom / nativeHeight, (nativeHeight - top) / nativeHeight, 1.0f};

  Vertex* v = component.vertices;
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 4; ++column) {
      setVertex(v[row * 4 + column], columns[column], rows[row], lerp(uv.u0, uv.u1, uFractions[column]),
                lerp(uv.v0, uv.v1, vFractions[row]));
    }
  }
  int32_t index = 0;
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 3; ++column) {
      // k is the cell's bottom-left vertex, k + 1 lies to its right and k + 4 above it. The centre
      // cell has k = 5 and gives 5, 6, 9, 6, 10, 9.
      const auto k = static_cast<uint16_t>(row * 4 + column);
      const uint16_t cell[6] = {k, static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k + 4),
                                static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k + 5),
                                static_cast<uint16_t>(k + 4)};
      for (uint16_t corner : cell) component.indices[index++] = corner;
    }
  }
  SlicerContents contents;
  contents.position = {columns[1], rows[1]};
  // Height 100 with top 10 and bottom 20 gives rows 80 and 10, hence a height of -70.
  contents.size = {columns[2] - columns[1], rows[2] - rows[1]};
  return contents;
}

}  // namespace quarix
