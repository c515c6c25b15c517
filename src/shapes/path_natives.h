#pragma once
// The natives of path_2d and path_3d: construction, the drawing methods,
// the change mark and the render callbacks that flatten the commands and
// show them as white lines. `shape` builds on the 2-D ones.

#include <cstdint>

#include "shapes/path_object_records.h"

namespace quarix {

// Constructors and destructors; the destructors drop the mesh components
// and the two lists.
void initPath2d(Path2dRecord* path);
void destroyPath2d(Path2dRecord* path);
void initPath3d(Path3dRecord* path);
void destroyPath3d(Path3dRecord* path);

// The commands flattened into POINTS with the path's tolerance and closed
// flag; the native size becomes the points' extent ((0, 0) without
// points) and the size follows it while it is zero. The bounds are
// returned, not stored: the object's bounds members are the render walk's
// window-space bounds.
PathBounds flattenPath2d(Path2dRecord* path);
PathBounds flattenPath3d(Path3dRecord* path);

// RENDER_CALLBACK: rebuilds the points and the line mesh when the object is
// marked changed, clearing the mark; always 0.
int32_t renderPath2d(VisobjRecord* object);
int32_t renderPath3d(VisobjRecord* object);

// The change callback of "stroke_color", "tolerance" and "closed".
void path2dMarkChanged(Path2dRecord* path);
void path3dMarkChanged(Path3dRecord* path);

// Methods of path_2d. Coordinates that are not finite numbers are refused
// with a log line naming the method.
void path2dDoMove(Path2dRecord* path, float x, float y);
void path2dDoLine(Path2dRecord* path, float x, float y);
void path2dDoShift(Path2dRecord* path, float dx, float dy);
void path2dDoSpline(Path2dRecord* path, float x, float y, float c1x, float c1y, float c2x, float c2y);
// x1, y1, x2, y2, ... as real64 values after the path.
void path2dDoLines(int32_t count, Path2dRecord* path, ...);
void path2dDoClose(Path2dRecord* path);
void path2dDoStrokeWidth(Path2dRecord* path, float width);
void path2dClear(Path2dRecord* path);

// Methods of path_3d.
void path3dDoMove(Path3dRecord* path, float x, float y, float z);
void path3dDoLine(Path3dRecord* path, float x, float y, float z);
void path3dDoShift(Path3dRecord* path, float dx, float dy, float dz);
void path3dDoSpline(Path3dRecord* path, float x, float y, float z, float c1x, float c1y, float c1z, float c2x,
                    float c2y, float c2z);
void path3dDoLines(int32_t count, Path3dRecord* path, ...);
void path3dDoClose(Path3dRecord* path);
void path3dClear(Path3dRecord* path);

}  // namespace quarix
