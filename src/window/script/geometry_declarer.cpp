// The Declarer of GEOMETRY. The member table is in declaration order: the
// compiled record follows GeometryRecord.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "window/script/geometry_record.h"

namespace quarix {

namespace {

// Constructed during static initialisation, which ties the name to declareGeometry without a call
// from elsewhere.
const DeclarerRegistrar geometryRegistrar("GEOMETRY", declareGeometry);

// One property of the class: its script name and the hook handed to declareProperty as its setter.
struct GeometryMember {
  const char* name;
  void* onSet;
};

// Both ends of a range share one hook, as do the two minimum sizes, so setting either drag_min_y
// or drag_max_y runs geometryOnSetDrag. A row added or moved here needs the same change in
// GeometryRecord.
const GeometryMember kGeometryMembers[] = {
    {"drag_min_y", NativeBinder::onSet<&geometryOnSetDrag>()},
    {"drag_max_y", NativeBinder::onSet<&geometryOnSetDrag>()},
    {"top_resize_min_y", NativeBinder::onSet<&geometryOnSetTopResize>()},
    {"top_resize_max_y", NativeBinder::onSet<&geometryOnSetTopResize>()},
    {"bottom_resize_min_y", NativeBinder::onSet<&geometryOnSetBottomResize>()},
    {"bottom_resize_max_y", NativeBinder::onSet<&geometryOnSetBottomResize>()},
    {"left_resize_min_x", NativeBinder::onSet<&geometryOnSetLeftResize>()},
    {"left_resize_max_x", NativeBinder::onSet<&geometryOnSetLeftResize>()},
    {"right_resize_min_x", NativeBinder::onSet<&geometryOnSetRightResize>()},
    {"right_resize_max_x", NativeBinder::onSet<&geometryOnSetRightResize>()},
    {"min_width", NativeBinder::onSet<&geometryOnSetMinimumSize>()},
    {"min_height", NativeBinder::onSet<&geometryOnSetMinimumSize>()},
};

}  // namespace

TypeDescriptor* declareGeometry(Declarations& types) {
  static DeclarerCache cache;
  // A repeated call for the same declarations returns the kept descriptor instead of declaring the
  // class twice.
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("GEOMETRY", types.typeDescriptor(kClassObject));
  // Nothing is cached on this path, so a later call tries the declaration again.
  if (owner == nullptr) return nullptr;
  for (const GeometryMember& member : kGeometryMembers) {
    types.declareProperty(owner, member.name, kTypeInt32, member.onSet, nullptr);
  }
  NativeBinder(types, owner).constructor<&initGeometry>();
  // Kept only once the properties and the constructor are in place.
  return cache.keep(types, owner);
}

}  // namespace quarix
