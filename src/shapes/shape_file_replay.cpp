/*
 * Decides what each draw of a file shows and in which order, leaving the geometry to the canvas.
 * One bounds value runs through the whole replay: flattening widens it, fills read it, and its
 * final extent becomes the returned size.
 */
#include "shapes/shape_file_replay.h"

namespace quarix {
namespace {

// The outline closes every draw, with butt caps, round joins and the default
// miter limit.
ShapeFileStroke outlineOf(const ShapeFileStyle& style) {
  ShapeFileStroke outline;
  outline.closed = true;
  outline.width = style.outlineWidth;
  outline.colour = style.outlineColour;
  return outline;
}

ShapeFileStroke strokeOf(const ShapeFileDraw& draw) {
  ShapeFileStroke stroke;
  stroke.closed = draw.closed;
  stroke.width = draw.strokeWidth;
  stroke.cap = draw.cap;
  stroke.join = draw.join;
  stroke.miterLimit = draw.miterLimit;
  stroke.colour = draw.strokeColour;
  return stroke;
}

// A range from 2 to 7 gives 5; a maximum below the minimum gives 0, not a negative size.
float extent(float minimum, float maximum) { return maximum >= minimum ? maximum - minimum : 0.0f; }

}  // namespace

Vec3 replayShapeFile(const ShapeFileDrawing& drawing, const ShapeFileStyle& style, ShapeFileCanvas& canvas) {
  PathBounds bounds;
  for (const ShapeFileDraw& draw : drawing.draws) {
    canvas.flatten(draw.commands, style.tolerance, draw.closed, bounds);
    if (draw.fill) {
      // With draws covering x 0 to 10 and then 20 to 30, the second fill gets minX 0 and width 30.
      canvas.fill(draw.fillRule, draw.fillColour, bounds.minX, bounds.minY, bounds.maxX - bounds.minX,
                  bounds.maxY - bounds.minY);
    }
    if (style.outlineWidth > 0.0f && style.outlineColour != 0) canvas.stroke(outlineOf(style));
    if (draw.strokeWidth > 0.0f && draw.strokeColour != 0) canvas.stroke(strokeOf(draw));
  }
  return {extent(bounds.minX, bounds.maxX), extent(bounds.minY, bounds.maxY), extent(bounds.minZ, bounds.maxZ)};
}

}  // namespace quarix
