/*
 * Records the drawing calls of path_2d and path_3d and turns them into visible lines on demand. A
 * drawing call adds to or shifts the command list and marks the object dirty; the render callback
 * later sees the mark, flattens the commands into points and builds the line mesh from those.
 * Templates carry the logic both records share. They differ in the third coordinate, which is z in
 * 3-D and the stroke width current at the call in 2-D. An init function must run first, since it
 * allocates both lists, and the matching destroy function frees them.
 */
#include "shapes/path_natives.h"

#include <cmath>
#include <cstdarg>
#include <initializer_list>

#include "scene/visobj_natives.h"
#include "shapes/path_flatten.h"
#include "shapes/path_line_mesh.h"
#include "support/log.h"

namespace quarix {
namespace {

constexpr uint32_t kBlack = 0x000000FFu;
constexpr float kDefaultTolerance = 0.4f;

VisobjRecord& visobjOf(Path2dRecord& path) { return path.base.base; }
VisobjRecord& visobjOf(Path3dRecord& path) { return path.base.base; }

// Several changes between two renders cost a single rebuild, as they all set the same flag.
template <typename Record>
void markChanged(Record& path) {
  visobjOf(path).dirty = true;
}

// Both classes' own members after the visual object's.
template <typename Record>
void initPathMembers(Record& path) {
  path.strokeColor = kBlack;
  path.commands = new PathCommandList();
  path.offset = {0.0f, 0.0f};
  path.length = 0.0f;
  path.mass = 0.0f;
  path.tolerance = kDefaultTolerance;
  path.closed = false;
  path.points = new PathPointList();
}

// The pointers are nulled after deletion, so functions that test for a missing list do not find a
// freed one.
template <typename Record>
void destroyPathMembers(Record& path) {
  visobjReleaseMeshComponents(&visobjOf(path));
  delete path.commands;
  path.commands = nullptr;
  delete path.points;
  path.points = nullptr;
}

// One NaN or infinity refuses the whole set of values. Callers test before touching the list, so a
// refused call leaves no partial command behind.
bool finiteArguments(const char* call, std::initializer_list<float> values) {
  for (float value : values) {
    if (std::isfinite(value)) continue;
    logPrintf(kLogWarning, "%s: a coordinate is not a finite number; nothing is added", call);
    return false;
  }
  return true;
}

// Control points left out are stored as zero. The mark is set only when a command was really
// stored.
template <typename Record>
void append(Record& path, int32_t kind, const Vec3& p1, const Vec3& p2 = {}, const Vec3& p3 = {}) {
  if (path.commands == nullptr) return;
  path.commands->push_back({kind, p1, p2, p3});
  markChanged(path);
}

// Only commands already in the list are handed to shiftPath; a line added afterwards keeps its
// coordinates as given.
template <typename Record>
void shift(Record& path, const Vec3& offset) {
  if (path.commands != nullptr) shiftPath(*path.commands, offset);
  markChanged(path);
}

// Appends a line per complete group of `group` values from `values`; a
// partial group left over is reported.
template <typename Record, typename MakePoint>
void appendLines(Record& path, int32_t count, va_list values, int group, MakePoint makePoint) {
  double coordinates[3] = {};
  int filled = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Variable arguments arrive as double, so they must be read as double and narrowed later.
    coordinates[filled++] = va_arg(values, double);
    if (filled < group) continue;
    filled = 0;
    const Vec3 point = makePoint(coordinates);
    // Each group is tested on its own after narrowing to float: a bad one is skipped and the
    // following groups are still added.
    if (finiteArguments("do_lines", {point.x, point.y, point.z})) append(path, kPathLineTo, point);
  }
  // Five values in groups of two add two lines and leave one value over, which ends up here.
  if (filled != 0) logPrintf(kLogWarning, "incorrect number of arguments");
}

// Moves and lines of either class, each given its point.
template <typename Record>
void appendPoint(Record& path, const char* call, int32_t kind, const Vec3& p) {
  if (finiteArguments(call, {p.x, p.y, p.z})) append(path, kind, p);
}

// A curve needs a point to start from: without one, a move to the origin
// comes first.
template <typename Record>
bool ensureStartingPoint(Record& path, const Vec3& origin) {
  if (path.commands == nullptr) return false;
  if (path.commands->empty()) {
    logPrintf(kLogWarning, "spline needs starting point");
    append(path, kPathMoveTo, origin);
  }
  // True means the list holds at least one command, which path2dDoSpline relies on when it reads
  // back().
  return true;
}

template <typename Record>
PathBounds flattenInto(Record& path) {
  PathBounds bounds;
  // Without either list the bounds stay empty, which the callers turn into a native size of zero.
  if (path.commands == nullptr || path.points == nullptr) return bounds;
  flattenPath(*path.commands, path.tolerance, *path.points, path.closed, bounds);
  return bounds;
}

// The number of values after the receiver in a variadic call's count.
int32_t valuesAfterReceiver(int32_t count) { return count > 1 ? count - 1 : 0; }

}  // namespace

void initPath2d(Path2dRecord* path) {
  if (path == nullptr) return;
  initVisobj2d(&path->base);
  initPathMembers(*path);
  path->currentStrokeWidth = 1.0f;
  // Set after the base initialiser, so nothing that initialiser writes can replace it.
  path->base.base.renderCallback = renderPath2d;
}

void destroyPath2d(Path2dRecord* path) {
  if (path != nullptr) destroyPathMembers(*path);
}

void initPath3d(Path3dRecord* path) {
  if (path == nullptr) return;
  initVisobj3d(&path->base);
  initPathMembers(*path);
  path->base.base.renderCallback = renderPath3d;
}

void destroyPath3d(Path3dRecord* path) {
  if (path != nullptr) destroyPathMembers(*path);
}

PathBounds flattenPath2d(Path2dRecord* path) {
  if (path == nullptr) return {};
  const PathBounds bounds = flattenInto(*path);
  // Points spanning x 10 to 50 and y 5 to 25 give a native size of (40, 20). Empty bounds must be
  // tested first, because subtracting their starting limits would overflow a float.
  path->base.native =
      bounds.empty() ? Vec2{0.0f, 0.0f} : Vec2{bounds.maxX - bounds.minX, bounds.maxY - bounds.minY};
  visobj2dDefaultSize(&path->base);
  return bounds;
}

PathBounds flattenPath3d(Path3dRecord* path) {
  if (path == nullptr) return {};
  const PathBounds bounds = flattenInto(*path);
  path->base.native = bounds.empty() ? Vec3{0.0f, 0.0f, 0.0f}
                                     : Vec3{bounds.maxX - bounds.minX, bounds.maxY - bounds.minY,
                                            bounds.maxZ - bounds.minZ};
  visobj3dDefaultSize(&path->base);
  return bounds;
}

int32_t renderPath2d(VisobjRecord* object) {
  // The cast relies on the visual object's record lying at the very start of the path record.
  auto* path = reinterpret_cast<Path2dRecord*>(object);
  if (path == nullptr || !object->dirty) return 0;
  // Cleared before the rebuild, so a mark set while it runs would survive to the next render.
  object->dirty = false;
  flattenPath2d(path);
  if (path->points != nullptr) buildPathLines(object, *path->points, path->closed, false);
  return 0;
}

int32_t renderPath3d(VisobjRecord* object) {
  auto* path = reinterpret_cast<Path3dRecord*>(object);
  if (path == nullptr || !object->dirty) return 0;
  object->dirty = false;
  flattenPath3d(path);
  // Here the third value is a real z and goes into the mesh; the 2-D callback passes false because
  // its third value is a width.
  if (path->points != nullptr) buildPathLines(object, *path->points, path->closed, true);
  return 0;
}

void path2dMarkChanged(Path2dRecord* path) {
  if (path != nullptr) markChanged(*path);
}

void path3dMarkChanged(Path3dRecord* path) {
  if (path != nullptr) markChanged(*path);
}

void path2dDoMove(Path2dRecord* path, float x, float y) {
  // The width is copied into the command, so a later do_stroke_width leaves this point alone.
  if (path != nullptr) appendPoint(*path, "do_move", kPathMoveTo, {x, y, path->currentStrokeWidth});
}

void path2dDoLine(Path2dRecord* path, float x, float y) {
  if (path != nullptr) appendPoint(*path, "do_line", kPathLineTo, {x, y, path->currentStrokeWidth});
}

void path2dDoShift(Path2dRecord* path, float dx, float dy) {
  // The zero third component keeps the stored stroke widths out of the shift.
  if (path != nullptr && finiteArguments("do_shift", {dx, dy})) shift(*path, {dx, dy, 0.0f});
}

void path2dDoSpline(Path2dRecord* path, float x, float y, float c1x, float c1y, float c2x, float c2y) {
  // Tested before the starting point is ensured, so a refused spline does not leave a stray move
  // in an empty path.
  if (path == nullptr || !finiteArguments("do_spline", {x, y, c1x, c1y, c2x, c2y})) return;
  const float width = path->currentStrokeWidth;
  if (!ensureStartingPoint(*path, {0.0f, 0.0f, width})) return;
  // The first control takes the width where the curve starts.
  const float startWidth = path->commands->back().p1.z;
  // The end point goes first, then the two controls. After a move at width 1 and a change to width
  // 3, the stored widths are 3 for the end, 1 for the first control and 3 for the second.
  append(*path, kPathCubicTo, {x, y, width}, {c1x, c1y, startWidth}, {c2x, c2y, width});
}

void path2dDoLines(int32_t count, Path2dRecord* path, ...) {
  if (path == nullptr) return;
  va_list values;
  va_start(values, path);
  const float width = path->currentStrokeWidth;
  // The count includes the path itself: a count of 5 means four values, hence two lines.
  appendLines(*path, valuesAfterReceiver(count), values, 2, [width](const double* c) {
    return Vec3{static_cast<float>(c[0]), static_cast<float>(c[1]), width};
  });
  va_end(values);
}

void path2dDoClose(Path2dRecord* path) {
  // Flattening skips a close, but its width still matters: a spline added next reads it as its
  // starting width.
  if (path != nullptr) append(*path, kPathClose, {0.0f, 0.0f, path->currentStrokeWidth});
}

void path2dDoStrokeWidth(Path2dRecord* path, float width) {
  if (path == nullptr) return;
  if (!std::isfinite(width)) {
    logPrintf(kLogWarning, "do_stroke_width: the width is not a finite number; it is not changed");
    return;
  }
  // No change mark is needed, since the width affects only commands added from now on.
  path->currentStrokeWidth = width;
}

// Empties the command list but keeps it allocated. The old points stay until the next render
// flattens the empty list.
void path2dClear(Path2dRecord* path) {
  if (path == nullptr) return;
  if (path->commands != nullptr) path->commands->clear();
  path->currentStrokeWidth = 1.0f;
  // Zeroed before the default size rule runs, because that rule reads the native size.
  path->base.native = {0.0f, 0.0f};
  visobj2dDefaultSize(&path->base);
  markChanged(*path);
}

void path3dDoMove(Path3dRecord* path, float x, float y, float z) {
  if (path != nullptr) appendPoint(*path, "do_move", kPathMoveTo, {x, y, z});
}

void path3dDoLine(Path3dRecord* path, float x, float y, float z) {
  if (path != nullptr) appendPoint(*path, "do_line", kPathLineTo, {x, y, z});
}

void path3dDoShift(Path3dRecord* path, float dx, float dy, float dz) {
  if (path != nullptr && finiteArguments("do_shift", {dx, dy, dz})) shift(*path, {dx, dy, dz});
}

void path3dDoSpline(Path3dRecord* path, float x, float y, float z, float c1x, float c1y, float c1z, float c2x,
                    float c2y, float c2z) {
  if (path == nullptr || !finiteArguments("do_spline", {x, y, z, c1x, c1y, c1z, c2x, c2y, c2z})) return;
  if (!ensureStartingPoint(*path, {0.0f, 0.0f, 0.0f})) return;
  // Each control brings its own z, so unlike the 2-D spline nothing is taken from the previous
  // command.
  append(*path, kPathCubicTo, {x, y, z}, {c1x, c1y, c1z}, {c2x, c2y, c2z});
}

void path3dDoLines(int32_t count, Path3dRecord* path, ...) {
  if (path == nullptr) return;
  va_list values;
  va_start(values, path);
  // Values are taken in threes: a count of 7 is the path and six values, giving two lines.
  appendLines(*path, valuesAfterReceiver(count), values, 3, [](const double* c) {
    return Vec3{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  });
  va_end(values);
}

void path3dDoClose(Path3dRecord* path) {
  if (path != nullptr) append(*path, kPathClose, {0.0f, 0.0f, 0.0f});
}

// Matches the 2-D clear except that there is no current stroke width to reset.
void path3dClear(Path3dRecord* path) {
  if (path == nullptr) return;
  if (path->commands != nullptr) path->commands->clear();
  path->base.native = {0.0f, 0.0f, 0.0f};
  visobj3dDefaultSize(&path->base);
  markChanged(*path);
}

}  // namespace quarix
