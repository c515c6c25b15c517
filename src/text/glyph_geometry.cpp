/*
 * Turns laid-out text lines into the vertices of a ModelBuilder. buildGlyphGeometry sets the
 * material, lets drawnLineCount decide how many lines count, outlines their spans when the
 * environment asks for it, then walks lines, spans and glyph records to add quads. The builder is
 * a running state: material, vertex colour, mode and snap apply to whatever vertices follow, so
 * each must be set before the vertices that need it. A change to the material takes
 * materialChanged with it.
 */
#include "text/glyph_geometry.h"

#include "renderers/atlas/texture_atlas.h"
#include "renderers/renderer.h"
#include "renderers/renderer_environment.h"
#include "support/service_registry.h"
#include "text/style_table.h"

namespace quarix {
namespace {

constexpr int32_t kOutlineGroup = 2;
constexpr int32_t kGlyphGroup = 3;
// The atlas keeps 8 pixels of border around a glyph; a quad one pixel wider
// than the bitmap on each side samples the empty border there.
constexpr float kSlotInset = static_cast<float>(kAtlasBorder - 1);

// Without a renderer the colour goes into the vertices unconverted.
uint32_t nativeColour(uint32_t colour) {
  Renderer* renderer = services().find<Renderer>();
  return renderer != nullptr ? renderer->toNativeColor(colour) : colour;
}

// Marks the material changed only when the texture differs, so consecutive glyphs on one atlas
// page cause no material change between them.
void setTexture(ModelBuilder& builder, Texture* texture) {
  if (builder.currentMaterial.texture[0].texture == texture) return;
  builder.currentMaterial.texture[0].texture = texture;
  builder.materialChanged = true;
}

void outlineSpans(ModelBuilder& builder, const TextLines& lines, size_t drawn) {
  builder.snap = 2;
  builder.setSmoothingGroup(kOutlineGroup);
  builder.currentMaterial.diffuse = rendererEnvironment().debugColor();
  setTexture(builder, nullptr);
  builder.materialChanged = true;
  for (size_t i = 0; i < drawn; ++i) {
    const TextLine& line = lines[i];
    for (const TextSpan& span : line.spans) {
      // Each span is a loop of its own: the one before must be closed first, or its corners would
      // join this one's.
      builder.closePrimitive();
      builder.mode = kBuildLineLoop;
      builder.materialChanged = true;
      // With line.x 5, span.x 10 and width 20, the box runs from x0 = 15 to x1 = 35.
      const float x0 = line.x + span.x, y0 = line.y + span.y;
      const float x1 = x0 + span.width, y1 = y0 + span.height;
      builder.vertex({x0, y0, 0.0f}, {0.0f, 0.0f});
      builder.vertex({x0, y1, 0.0f}, {0.0f, 0.0f});
      builder.vertex({x1, y1, 0.0f}, {0.0f, 0.0f});
      builder.vertex({x1, y0, 0.0f}, {0.0f, 0.0f});
    }
  }
  // Closes the last span's loop and puts snap back, so neither carries over into the glyph quads.
  builder.closePrimitive();
  builder.snap = 0;
}

// The record's glyph and the glyph's slot must not be null; the caller checks both.
void glyphQuad(ModelBuilder& builder, const TextLine& line, const TextGlyph& record) {
  const Glyph& glyph = *record.glyph;
  AtlasSlot* slot = glyph.slot;
  // A glyph made before any renderer existed is uploaded now.
  if (slot->dirty) slot->fill();
  const AtlasPage* page = slot->page;
  // A page without a texture or a size draws nothing, which also keeps the divisions by its width
  // and height below from dividing by zero.
  if (page == nullptr || page->texture == nullptr || page->width <= 0 || page->height <= 0) return;
  setTexture(builder, page->texture);
  const float px = line.x + record.x;
  // y grows downwards: glyphs stand on the bottom edge of the line's box, shifted by the record's
  // own y.
  const float baseline = line.y + record.y + line.height;
  // The bitmap's box around the pen position, one pixel wider on each side. With left 2, width 10,
  // top 9 and height 12, it runs from 1 to 13 across and from -10 to 4 down: 12 by 14 pixels.
  const float left = static_cast<float>(glyph.left - 1);
  const float right = static_cast<float>(glyph.left + glyph.width + 1);
  const float top = static_cast<float>(-(glyph.top + 1));
  const float bottom = static_cast<float>(glyph.height + 1 - glyph.top);
  const auto pageWidth = static_cast<float>(page->width), pageHeight = static_cast<float>(page->height);
  // The same one-pixel margin in the texture. A 10-pixel glyph with 8 pixels of border on both
  // sides has a slot 26 wide; 7 off each end leaves 12 texels for the 12-pixel quad, one to one at
  // scale 1.
  const float u0 = (static_cast<float>(slot->x) + kSlotInset) / pageWidth;
  const float u1 = (static_cast<float>(slot->x + slot->width) - kSlotInset) / pageWidth;
  const float vTop = (static_cast<float>(slot->y) + kSlotInset) / pageHeight;
  const float vBottom = (static_cast<float>(slot->y + slot->height) - kSlotInset) / pageHeight;
  const float sx = record.scaleX, sy = record.scaleY;
  // The scale applies to the offsets from the pen position, not to the position itself, so a
  // scaled glyph stays on its baseline.
  builder.vertex({px + left * sx, baseline + bottom * sy, 0.0f}, {u0, vBottom});
  builder.vertex({px + right * sx, baseline + bottom * sy, 0.0f}, {u1, vBottom});
  builder.vertex({px + right * sx, baseline + top * sy, 0.0f}, {u1, vTop});
  builder.vertex({px + left * sx, baseline + top * sy, 0.0f}, {u0, vTop});
}

}  // namespace

size_t drawnLineCount(const TextLines& lines, bool multiline) {
  size_t drawn = lines.size();
  // The test for an empty list comes first: back() needs a line, and the unsigned count must not
  // go below 0. Three lines with an overflowing last give 2, or 1 when not multi-line; a single
  // overflowing line gives 0.
  if (drawn > 0 && lines.back().overflow) --drawn;
  if (!multiline && drawn > 1) drawn = 1;
  return drawn;
}

ModelBuilder* buildGlyphGeometry(const TextLines& lines, bool multiline) {
  auto* builder = new ModelBuilder();
  Material& material = builder->currentMaterial;
  material.lighting = false;
  material.zbuffer = false;
  material.zwriteEnable = false;
  material.backfaceCulling = true;
  builder->currentVertex.normal = {0.0f, 0.0f, 0.0f};
  builder->materialChanged = true;
  const size_t drawn = drawnLineCount(lines, multiline);
  // The outlines come before the glyph settings because they change the diffuse colour, texture
  // and mode of the same builder.
  if (rendererEnvironment().showBoundingRectangle()) outlineSpans(*builder, lines, drawn);

  material.transparentAlphaChannel = true;
  material.diffuse = 0xFFFFFFFF;
  builder->setSmoothingGroup(kGlyphGroup);
  builder->materialChanged = true;
  builder->closePrimitive();
  builder->mode = kBuildQuads;
  for (size_t i = 0; i < drawn; ++i) {
    const TextLine& line = lines[i];
    for (const TextSpan& span : line.spans) {
      const StyleRecord* style = styleAt(span.style);
      // The colour travels in the vertices while the material stays white, so spans of different
      // colours need no material change.
      builder->currentVertex.diffuse = nativeColour(style != nullptr ? style->fontColor : 0x000000FFu);
      for (const TextGlyph& record : span.glyphs) {
        if (record.glyph != nullptr && record.glyph->slot != nullptr) glyphQuad(*builder, line, record);
      }
    }
  }
  return builder;
}

}  // namespace quarix
