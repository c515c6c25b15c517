// The Declarers of path_2d and path_3d. Member tables are in declaration
// order: the compiled records follow path_object_records.h.
#include "shapes/path_declarer.h"

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "pictures/member_tables.h"
#include "scene/visobj_declarer.h"
#include "shapes/path_natives.h"

namespace quarix {
namespace {

using pictures::Alias;
using pictures::declareAliases;
using pictures::declareMembers;
using pictures::Member;

// Setting stroke_color, tolerance or closed from a script runs path2dMarkChanged; the entries with
// nullptr have no such hook, so writing them marks nothing. Native code that changes one of the
// three directly has to see to the mark itself.
const Member kPath2dMembers[] = {
    {"stroke_color", kTypeColor, NativeBinder::onSet<&path2dMarkChanged>()},
    {"COMPONENTS", kTypeUntypedPointer, nullptr},
    {"offset", kTypeVec2, nullptr},
    {"length", kTypeReal32, nullptr},
    {"mass", kTypeReal32, nullptr},
    {"CURRENT_STROKE_WIDTH", kTypeReal32, nullptr},
    {"tolerance", kTypeReal32, NativeBinder::onSet<&path2dMarkChanged>()},
    {"closed", kTypeBool, NativeBinder::onSet<&path2dMarkChanged>()},
    {"POINTS", kTypeUntypedPointer, nullptr},
};
constexpr Alias kPath2dAliases[] = {
    {"stroke", kTypeColor, 0, -1},
    {"stroke_alpha", kTypeUint8, 0, 3},
};

// Not interchangeable with the path_2d table: there is no CURRENT_STROKE_WIDTH here, so tolerance
// sits at index 5 instead of 6, and closed and POINTS move up with it. The hooks differ too, each
// marking its own kind of path.
const Member kPath3dMembers[] = {
    {"stroke_color", kTypeColor, NativeBinder::onSet<&path3dMarkChanged>()},
    {"COMPONENTS", kTypeUntypedPointer, nullptr},
    {"offset", kTypeVec2, nullptr},
    {"length", kTypeReal32, nullptr},
    {"mass", kTypeReal32, nullptr},
    {"tolerance", kTypeReal32, NativeBinder::onSet<&path3dMarkChanged>()},
    {"closed", kTypeBool, NativeBinder::onSet<&path3dMarkChanged>()},
    {"POINTS", kTypeUntypedPointer, nullptr},
};
constexpr Alias kPath3dAliases[] = {
    {"stroke_alpha", kTypeUint8, 0, 3},
};

}  // namespace

// The cache is asked first, so a repeated call for the same Declarations gets the existing
// descriptor and binds nothing twice. The base class is declared while the arguments of
// declareClass are evaluated, hence before path_2d itself. A null owner returns before cache.keep,
// so a failure is not remembered.
TypeDescriptor* declarePath2d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("path_2d", declareVisobj2d(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kPath2dMembers);
  declareAliases(types, owner, kPath2dAliases);
  NativeBinder bind(types, owner);
  bind.constructor<&initPath2d>();
  bind.destructor<&destroyPath2d>();
  bind.method<&path2dDoMove>("do_move");
  bind.method<&path2dDoLine>("do_line");
  bind.method<&path2dDoShift>("do_shift");
  bind.method<&path2dDoSpline>("do_spline");
  bind.method<&path2dDoLines>("do_lines", more<double>);
  bind.method<&path2dDoClose>("do_close");
  bind.method<&path2dDoStrokeWidth>("do_stroke_width");
  bind.method<&path2dClear>("clear");
  return cache.keep(types, owner);
}

// Follows the same steps as declarePath2d over the 3-D base, with a cache of its own. It binds no
// do_stroke_width, in line with the member table, which has no stroke width.
TypeDescriptor* declarePath3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("path_3d", declareVisobj3d(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kPath3dMembers);
  declareAliases(types, owner, kPath3dAliases);
  NativeBinder bind(types, owner);
  bind.constructor<&initPath3d>();
  bind.destructor<&destroyPath3d>();
  bind.method<&path3dDoMove>("do_move");
  bind.method<&path3dDoLine>("do_line");
  bind.method<&path3dDoShift>("do_shift");
  bind.method<&path3dDoSpline>("do_spline");
  bind.method<&path3dDoLines>("do_lines", more<double>);
  bind.method<&path3dDoClose>("do_close");
  bind.method<&path3dClear>("clear");
  return cache.keep(types, owner);
}

namespace {

// Built during static initialisation, in the order written here. The names repeat those given to
// declareClass and have to be changed together with them.
const DeclarerRegistrar path2dRegistrar("path_2d", declarePath2d);
const DeclarerRegistrar path3dRegistrar("path_3d", declarePath3d);

}  // namespace
}  // namespace quarix
