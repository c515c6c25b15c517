/*
 * Feeds contours to the GLU tessellator and gathers the triangles it delivers as 16-bit store
 * positions. A polygon runs from createTessellator and setWindingRule through beginTessPolygon,
 * tessVertex for its points with nextTessContour between contours, to endTessPolygon. The GLU
 * callbacks find the open polygon through the static TessState, so two polygons can't be open at
 * once. A callback can't stop the work; it sets a flag that endTessPolygon turns into an empty
 * list and false.
 */
#include "shapes/fill_tessellator.h"

#include <GL/glu.h>

#include <iterator>

#include "support/log.h"

namespace quarix {
namespace {

// The store and index list are borrowed from beginTessPolygon's caller and must outlive
// endTessPolygon. `failed` and `error` are reset for each polygon, while `creationFailed` lasts as
// long as the process.
struct TessState {
  GLUtesselator* tessellator = nullptr;
  bool creationFailed = false;
  PathPointList* store = nullptr;
  std::vector<uint16_t>* indices = nullptr;
  bool failed = false;
  GLenum error = 0;
};

TessState& state() {
  static TessState tess;
  return tess;
}

void GLAPIENTRY onVertex(void* data) {
  TessState& tess = state();
  const auto* point = static_cast<const PathPoint*>(data);
  const std::ptrdiff_t index = point - tess.store->data();
  // Position 65535 is the last that fits; 65536 would wrap to 0 in the cast below and silently
  // join the wrong point.
  if (index < 0 || static_cast<size_t>(index) >= tess.store->size() || static_cast<size_t>(index) >= kMaxTessPoints) {
    tess.failed = true;
    return;
  }
  tess.indices->push_back(static_cast<uint16_t>(index));
}

// An intersection point goes into the store only while it has room: past
// its capacity the store would move under the tessellator's feet. A full
// store fails the polygon and hands back a neighbour, which keeps the
// tessellator's own work sound until the polygon ends.
void GLAPIENTRY onCombine(GLdouble coords[3], void* neighbours[4], GLfloat[4], void** out) {
  TessState& tess = state();
  PathPointList& store = *tess.store;
  if (store.size() >= store.capacity() || store.size() >= kMaxTessPoints) {
    tess.failed = true;
    *out = neighbours[0];
    return;
  }
  store.push_back({static_cast<float>(coords[0]), static_cast<float>(coords[1]), 0.0f, 0});
  *out = &store.back();
}

// Asking for the edge flags makes the tessellator deliver independent
// triangles only, never fans or strips.
void GLAPIENTRY onEdgeFlag(GLboolean) {}

void GLAPIENTRY onError(GLenum error) {
  state().failed = true;
  state().error = error;
}

template <typename Callback>
void registerCallback(GLUtesselator* tessellator, GLenum which, Callback callback) {
  // GLU takes every callback as one function pointer type and calls it with the signature `which`
  // implies, so the compiler can't catch a mismatched pair.
  gluTessCallback(tessellator, which, reinterpret_cast<_GLUfuncptr>(callback));
}

// Indexed by the fill rule byte, so the order of the entries is fixed.
constexpr GLdouble kWindingRules[] = {
    GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_POSITIVE,
    GLU_TESS_WINDING_NEGATIVE, GLU_TESS_WINDING_ABS_GEQ_TWO,
};

}  // namespace

bool createTessellator() {
  TessState& tess = state();
  if (tess.tessellator != nullptr) return true;
  if (tess.creationFailed) return false;
  tess.tessellator = gluNewTess();
  if (tess.tessellator == nullptr) {
    tess.creationFailed = true;
    logPrintf(kLogError, "createTessellator: the polygon tessellator could not be made; shapes are not filled");
    return false;
  }
  registerCallback(tess.tessellator, GLU_TESS_VERTEX, onVertex);
  registerCallback(tess.tessellator, GLU_TESS_COMBINE, onCombine);
  registerCallback(tess.tessellator, GLU_TESS_EDGE_FLAG, onEdgeFlag);
  registerCallback(tess.tessellator, GLU_TESS_ERROR, onError);
  return true;
}

void setWindingRule(uint8_t fillRule) {
  TessState& tess = state();
  if (tess.tessellator == nullptr) return;
  // A byte of 7 is past the five entries and falls back to non-zero.
  const GLdouble rule = static_cast<size_t>(fillRule) < std::size(kWindingRules) ? kWindingRules[fillRule] : GLU_TESS_WINDING_NONZERO;
  gluTessProperty(tess.tessellator, GLU_TESS_WINDING_RULE, rule);
}

void beginTessPolygon(PathPointList& store, std::vector<uint16_t>& indices) {
  TessState& tess = state();
  tess.store = &store;
  tess.indices = &indices;
  // Emptied before the tessellator is checked, so no triangles of the previous polygon remain when
  // there is none.
  indices.clear();
  tess.failed = false;
  tess.error = 0;
  if (tess.tessellator == nullptr) return;
  gluTessBeginPolygon(tess.tessellator, nullptr);
  gluTessBeginContour(tess.tessellator);
}

// Belongs only between contours: beginTessPolygon has opened the first and endTessPolygon closes
// the last.
void nextTessContour() {
  TessState& tess = state();
  if (tess.tessellator == nullptr) return;
  gluTessEndContour(tess.tessellator);
  gluTessBeginContour(tess.tessellator);
}

void tessVertex(PathPoint* point) {
  TessState& tess = state();
  if (tess.tessellator == nullptr || point == nullptr) return;
  // The tessellator copies the coordinates; the address is what it hands back.
  GLdouble coordinates[3] = {point->x, point->y, 0.0};
  gluTessVertex(tess.tessellator, coordinates, point);
}

bool endTessPolygon() {
  TessState& tess = state();
  if (tess.tessellator == nullptr) {
    if (tess.indices != nullptr) tess.indices->clear();
    return false;
  }
  gluTessEndContour(tess.tessellator);
  // The vertex and combine callbacks can run as late as this call, so the flags and the index
  // count mean nothing until it returns.
  gluTessEndPolygon(tess.tessellator);
  if (tess.error != 0) logPrintf(kLogWarning, "endTessPolygon: the tessellator reported error %u", tess.error);
  // A partial result is dropped whole: 7 indices would be two triangles and a stray corner.
  if (tess.failed || tess.indices->size() % 3 != 0) {
    tess.indices->clear();
    return false;
  }
  return true;
}

}  // namespace quarix
