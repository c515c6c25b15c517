// The Declarer of shape. Members are in declaration order: the compiled
// record follows shape_record.h.
#include "shapes/shape_declarer.h"

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "pictures/member_tables.h"
#include "shapes/path_declarer.h"
#include "shapes/shape_natives.h"
#include "shapes/stroke_geometry.h"

namespace quarix {
namespace {

using pictures::Alias;
using pictures::declareAliases;

// One row of the member table. Texture members need the flag because their pointer type has to be
// looked up in the Declarations at hand, so no fixed code can be written in the table. A null
// onSet means no callback is registered for the member.
struct ShapeMember {
  const char* name;
  TypeCode code;
  bool texture;  // a reference to a TEXTURE record; `code` is unused
  void* onSet;
};

// Shared by the members whose change only needs the shape marked. It must stay above the table,
// which copies its value during initialisation in order of definition.
void* const kMarks = NativeBinder::onSet<&shapeMarkChanged>();

const ShapeMember kShapeMembers[] = {
    {"filename", kTypeString, false, NativeBinder::onSet<&shapeOnSetFilename>()},
    {"MODEL", kTypeUntypedPointer, false, nullptr},
    {"stroke_texture", kTypeVoid, true, kMarks},
    {"fill_texture", kTypeVoid, true, kMarks},
    {"I_SCALE", kTypeVec2, false, nullptr},
    {"fill_color", kTypeColor, false, kMarks},
    {"outline_color", kTypeColor, false, kMarks},
    {"stroke_cap", kTypeInt32, false, kMarks},
    {"stroke_join", kTypeInt32, false, kMarks},
    {"fill_rule", kTypeInt32, false, kMarks},
    {"stroke_type", kTypeInt32, false, kMarks},
    {"stroke_width", kTypeReal32, false, kMarks},
    {"miter_limit", kTypeReal32, false, kMarks},
    {"outline_width", kTypeReal32, false, kMarks},
    {"dash_offset", kTypeReal32, false, kMarks},
    {"filled", kTypeBool, false, kMarks},
    {"rescale_points", kTypeBool, false, kMarks},
    {"outlines", kTypeBool, false, kMarks},
    {"EDITING", kTypeBool, false, nullptr},
    {"DASHES", kTypeUntypedPointer, false, nullptr},
    {"MODELBUILDER", kTypeUntypedPointer, false, nullptr},
};
// Position of fill_color in the table above, counted from 0: filename is 0 and I_SCALE is 4.
// Adding or removing a row before it means changing this number, or both aliases will refer to
// another member.
constexpr int32_t kFillColorMember = 5;
constexpr Alias kShapeAliases[] = {
    {"fill", kTypeColor, kFillColorMember, -1},
    {"fill_alpha", kTypeUint8, kFillColorMember, 3},
};

struct ClassConstant {
  const char* name;
  int32_t value;
};

// join_miter and join_mitre are two spellings of one value.
constexpr ClassConstant kShapeConstants[] = {
    {"cap_butt", kCapButt},
    {"cap_round", kCapRound},
    {"cap_square", kCapSquare},
    {"join_none", kJoinNone},
    {"join_miter", kJoinMiter},
    {"join_mitre", kJoinMiter},
    {"join_round", kJoinRound},
    {"join_bevel", kJoinBevel},
    {"type_stretch", kStrokeStretch},
    {"type_chase", kStrokeChase},
    {"type_lead", kStrokeLead},
    {"type_repeat", kStrokeRepeat},
    {"type_repeat_whole", kStrokeRepeatWhole},
    {"fill_rule_nonzero", 0},
    {"fill_rule_odd", 1},
    {"fill_rule_positive", 2},
    {"fill_rule_negative", 3},
    {"fill_rule_abs_geq_two", 4},
};

}  // namespace

// Declares the class once per cached set of declarations; later calls return the kept descriptor.
// The path_2d parent is declared first, as the new class needs it. If the class cannot be
// declared, null is returned and nothing is kept, so a later call tries again.
TypeDescriptor* declareShape(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("shape", declarePath2d(types));
  if (owner == nullptr) return nullptr;
  for (const ShapeMember& member : kShapeMembers) {
    // The texture pointer type is resolved here, row by row, and replaces the row's unused code.
    const TypeCode code = member.texture ? types.pointerTypeOfCode(kClassTexture) : member.code;
    types.declareProperty(owner, member.name, code, member.onSet, nullptr);
  }
  declareAliases(types, owner, kShapeAliases);
  for (const ClassConstant& constant : kShapeConstants) {
    types.declareConstant(owner, constant.name, kTypeInt32, constant.value);
  }
  NativeBinder bind(types, owner);
  bind.constructor<&initShape>();
  bind.destructor<&destroyShape>();
  bind.method<&shapeEditOn>("edit_on");
  bind.method<&shapeEditOff>("edit_off");
  // Scripts reach the same function that kMarks registers, so they can request by hand what
  // setting a marked member does.
  bind.method<&shapeMarkChanged>("dirty");
  bind.method<&shapeDashes>("dashes", more<double>);
  return cache.keep(types, owner);
}

namespace {

// Defined last, so the tables above are initialised before the registrar receives the function
// that reads them.
const DeclarerRegistrar shapeRegistrar("shape", declareShape);

}  // namespace
}  // namespace quarix
