// The Declarers of the drawable classes, "group" and "blendmode".
// Member tables are in declaration order: the compiled records follow the
// structs of visobj_records.h.
#include <span>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/visobj_declarer.h"
#include "scene/visobj_natives.h"

namespace quarix {

namespace {


// Describes the drawable classes to the script compiler from constant tables. The registrars enter
// each declarer under a name; when called, a declarer returns its cached descriptor or obtains
// one, by type code for the built-in classes and by declareClass for group and blendmode.
// declareMembers then turns the Member table into properties and the Alias table into named paths
// into them, after which natives are bound and the descriptor is kept. Table order matters twice
// over: it must match the record structs, and the aliases refer to members by position.
const DeclarerRegistrar visobjRegistrar("visobj", declareVisobj);
const DeclarerRegistrar visobj2dRegistrar("visobj_2d", declareVisobj2d);
const DeclarerRegistrar visobj3dRegistrar("visobj_3d", declareVisobj3d);
const DeclarerRegistrar cameraRegistrar("VISOBJ_CAMERA", declareVisobjCamera);
const DeclarerRegistrar cameraAnd3dRegistrar("VISOBJ_CAMERA_AND_3D", declareVisobjCameraAnd3d);
const DeclarerRegistrar groupRegistrar("group", declareGroup);
const DeclarerRegistrar blendmodeRegistrar("blendmode", declareBlendmode);

// How a member's type is made: a plain code, or a reference the declarer
// builds from a class or type code.
enum class Shape { plain, reference, mapOfReferences };

// One row becomes one property. onSet is the hook passed along with it, null where an assignment
// needs no further action.
struct Member {
  const char* name;
  TypeCode code;
  Shape shape;
  void* onSet;
};

// A value-type component reached through member `member`.
struct Alias {
  const char* name;
  TypeCode code;
  // Zero-based position in the same class's Member table, so inserting or moving a member means
  // renumbering the aliases of those after it.
  int32_t member;
  int32_t component;  // -1: the member itself
};

// Only visible has a setter hook here. The types fix the layout as much as the order does, so a
// row's type cannot change without the matching struct field.
const Member kVisobjMembers[] = {
    {"visible", kTypeBool, Shape::plain, NativeBinder::onSet<&visobjOnSetVisible>()},
    {"culled", kTypeBool, Shape::plain, nullptr},
    {"tint", kTypeColor, Shape::plain, nullptr},
    {"blendmode", kTypeInt32, Shape::plain, nullptr},
    {"projection_matrix", kTypeMat4, Shape::plain, nullptr},
    {"view_matrix", kTypeMat4, Shape::plain, nullptr},
    {"world_matrix", kTypeMat4, Shape::plain, nullptr},
    {"mesh_component_count", kTypeInt32, Shape::plain, nullptr},
    {"mesh_components", kTypeMeshComponent, Shape::reference, nullptr},
    {"i_own_mesh_components", kTypeBool, Shape::plain, nullptr},
    {"RENDER_CALLBACK", kTypeUntypedPointer, Shape::plain, nullptr},
    {"HIT_CALLBACK", kTypeUntypedPointer, Shape::plain, nullptr},
    {"SET_VISIBLE_CALLBACK", kTypeUntypedPointer, Shape::plain, nullptr},
    {"material", kClassMaterial, Shape::reference, nullptr},
    {"effect", kClassEffect, Shape::reference, nullptr},
    {"CALCULATED_VISIBILITY", kTypeBool, Shape::plain, nullptr},
    {"CALCULATED_TINT", kTypeColor, Shape::plain, nullptr},
    {"CALCULATED_EFFECT", kClassEffect, Shape::reference, nullptr},
    {"dirty", kTypeBool, Shape::plain, nullptr},
    {"hit_detection_mode", kTypeInt32, Shape::plain, nullptr},
    {"materials", kClassMaterial, Shape::mapOfReferences, nullptr},
};

// color_mask is a single byte here, while the camera's member of the same name is a 32-bit
// integer; the two rows are not interchangeable.
const Member kVisobj2dMembers[] = {
    {"size", kTypeVec2, Shape::plain, nullptr},       {"native", kTypeVec2, Shape::plain, nullptr},
    {"position", kTypeVec2, Shape::plain, nullptr},   {"scale", kTypeVec2, Shape::plain, nullptr},
    {"origin", kTypeVec2, Shape::plain, nullptr},     {"skew", kTypeVec2, Shape::plain, nullptr},
    {"angle", kTypeAngle32, Shape::plain, nullptr},   {"margin", kTypeReal32, Shape::plain, nullptr},
    {"flags", kTypeInt32, Shape::plain, nullptr},     {"min_x", kTypeReal32, Shape::plain, nullptr},
    {"max_x", kTypeReal32, Shape::plain, nullptr},    {"min_y", kTypeReal32, Shape::plain, nullptr},
    {"max_y", kTypeReal32, Shape::plain, nullptr},    {"color_mask", kTypeUint8, Shape::plain, nullptr},
    {"query_inert", kTypeBool, Shape::plain, nullptr}, {"clip_object", kClassObject, Shape::reference, nullptr},
};

// For example, scale_height is {3, 1}: member 3 is scale, and component 1 is its second value.
// Members from angle onwards are scalars or references and have no aliases.
constexpr Alias kVisobj2dAliases[] = {
    {"width", kTypeReal32, 0, 0},        {"height", kTypeReal32, 0, 1},
    {"native_width", kTypeReal32, 1, 0}, {"native_height", kTypeReal32, 1, 1},
    {"x", kTypeReal32, 2, 0},            {"y", kTypeReal32, 2, 1},
    {"scale_width", kTypeReal32, 3, 0},  {"scale_height", kTypeReal32, 3, 1},
    {"origin_x", kTypeReal32, 4, 0},     {"origin_y", kTypeReal32, 4, 1},
    {"skew_x", kTypeReal32, 5, 0},       {"skew_y", kTypeReal32, 5, 1},
};

// The first five members have the names of visobj_2d's but are three-component vectors, so the two
// tables cannot be shared.
const Member kVisobj3dMembers[] = {
    {"size", kTypeVec3, Shape::plain, nullptr},     {"native", kTypeVec3, Shape::plain, nullptr},
    {"position", kTypeVec3, Shape::plain, nullptr}, {"scale", kTypeVec3, Shape::plain, nullptr},
    {"origin", kTypeVec3, Shape::plain, nullptr},   {"rotation", kTypeVec3, Shape::plain, nullptr},
    {"orientation", kTypeQuat, Shape::plain, nullptr}, {"velocity", kTypeVec3, Shape::plain, nullptr},
    {"flags", kTypeInt32, Shape::plain, nullptr},   {"min_x", kTypeReal32, Shape::plain, nullptr},
    {"max_x", kTypeReal32, Shape::plain, nullptr},  {"min_y", kTypeReal32, Shape::plain, nullptr},
    {"max_y", kTypeReal32, Shape::plain, nullptr},  {"min_z", kTypeReal32, Shape::plain, nullptr},
    {"max_z", kTypeReal32, Shape::plain, nullptr},
};

// Members 0 to 7 are covered. rotate_y is {5, 1}, the second component of rotation, and
// orientation_w is {6, 3}, the fourth of the quaternion.
constexpr Alias kVisobj3dAliases[] = {
    {"width", kTypeReal32, 0, 0},         {"height", kTypeReal32, 0, 1},        {"depth", kTypeReal32, 0, 2},
    {"native_width", kTypeReal32, 1, 0},  {"native_height", kTypeReal32, 1, 1}, {"native_depth", kTypeReal32, 1, 2},
    {"x", kTypeReal32, 2, 0},             {"y", kTypeReal32, 2, 1},             {"z", kTypeReal32, 2, 2},
    {"scale_x", kTypeReal32, 3, 0},       {"scale_y", kTypeReal32, 3, 1},       {"scale_z", kTypeReal32, 3, 2},
    {"origin_x", kTypeReal32, 4, 0},      {"origin_y", kTypeReal32, 4, 1},      {"origin_z", kTypeReal32, 4, 2},
    {"rotate_x", kTypeReal32, 5, 0},      {"rotate_y", kTypeReal32, 5, 1},      {"rotate_z", kTypeReal32, 5, 2},
    {"orientation_x", kTypeReal32, 6, 0}, {"orientation_y", kTypeReal32, 6, 1}, {"orientation_z", kTypeReal32, 6, 2},
    {"orientation_w", kTypeReal32, 6, 3}, {"velocity_x", kTypeReal32, 7, 0},    {"velocity_y", kTypeReal32, 7, 1},
    {"velocity_z", kTypeReal32, 7, 2},
};

// eye, up and look_at share one hook, so a change to any of the three runs cameraOnSetLook.
// Assigning orientation directly runs none.
const Member kCameraMembers[] = {
    {"eye", kTypeVec3, Shape::plain, NativeBinder::onSet<&cameraOnSetLook>()},
    {"up", kTypeVec3, Shape::plain, NativeBinder::onSet<&cameraOnSetLook>()},
    {"look_at", kTypeVec3, Shape::plain, NativeBinder::onSet<&cameraOnSetLook>()},
    {"orientation", kTypeQuat, Shape::plain, nullptr},
    {"frustum_near", kTypeReal32, Shape::plain, nullptr},
    {"frustum_far", kTypeReal32, Shape::plain, nullptr},
    {"fov", kTypeReal32, Shape::plain, nullptr},
    {"world", kClassObject, Shape::reference, nullptr},
    {"color_mask", kTypeInt32, Shape::plain, nullptr},
    {"is_isometric", kTypeBool, Shape::plain, nullptr},
};

// The last three rows rename whole scalars, hence component -1: frustrum_near is a second spelling
// of frustum_near, member 4, and field_of_view is another name for fov, member 6.
constexpr Alias kCameraAliases[] = {
    {"eye_x", kTypeReal32, 0, 0},         {"eye_y", kTypeReal32, 0, 1},         {"eye_z", kTypeReal32, 0, 2},
    {"up_x", kTypeReal32, 1, 0},          {"up_y", kTypeReal32, 1, 1},          {"up_z", kTypeReal32, 1, 2},
    {"look_at_x", kTypeReal32, 2, 0},     {"look_at_y", kTypeReal32, 2, 1},     {"look_at_z", kTypeReal32, 2, 2},
    {"orientation_x", kTypeReal32, 3, 0}, {"orientation_y", kTypeReal32, 3, 1}, {"orientation_z", kTypeReal32, 3, 2},
    {"orientation_w", kTypeReal32, 3, 3}, {"frustrum_near", kTypeReal32, 4, -1}, {"frustrum_far", kTypeReal32, 5, -1},
    {"field_of_view", kTypeReal32, 6, -1},
};

// These are only the class's own members, and the aliases below count from native as 0.
const Member kCameraAnd3dMembers[] = {
    {"native", kTypeVec3, Shape::plain, nullptr},
    {"rotate", kTypeVec3, Shape::plain, nullptr},
    {"SCALE", kTypeVec3, Shape::plain, nullptr},
    {"orientation", kTypeQuat, Shape::plain, nullptr},
};

// The scale_x, scale_y and scale_z aliases lead into member 2, which is itself declared in
// capitals as SCALE.
constexpr Alias kCameraAnd3dAliases[] = {
    {"native_x", kTypeReal32, 0, 0},      {"native_y", kTypeReal32, 0, 1},      {"native_z", kTypeReal32, 0, 2},
    {"rotate_x", kTypeReal32, 1, 0},      {"rotate_y", kTypeReal32, 1, 1},      {"rotate_z", kTypeReal32, 1, 2},
    {"scale_x", kTypeReal32, 2, 0},       {"scale_y", kTypeReal32, 2, 1},       {"scale_z", kTypeReal32, 2, 2},
    {"orientation_x", kTypeReal32, 3, 0}, {"orientation_y", kTypeReal32, 3, 1}, {"orientation_z", kTypeReal32, 3, 2},
    {"orientation_w", kTypeReal32, 3, 3},
};

// Only what group adds to visobj_2d; its position, size and the rest come from the base class.
const Member kGroupMembers[] = {
    {"is_private", kTypeBool, Shape::plain, nullptr},
    {"is_flattened", kTypeBool, Shape::plain, nullptr},
};

// The value is written out in each row rather than taken from its position, so reordering rows
// leaves the numbers scripts see unchanged.
struct BlendConstant {
  const char* name;
  int32_t value;
};

// The numbers index the renderers' blend-state tables.
constexpr BlendConstant kBlendModes[] = {
    {"none", 0},          {"normal", 1},       {"interpolation", 2}, {"additive", 3},     {"alpha_modulate", 4},
    {"stamp", 5},         {"multiply", 6},     {"screen", 7},        {"lighten", 8},      {"darken", 9},
    {"soft_dodge", 10},   {"soft_burn", 11},   {"color_dodge", 12},  {"color_burn", 13},  {"warm_burn", 14},
    {"heavy_burn", 15},   {"super_burn", 16},  {"inverse_burn", 17}, {"difference", 18},  {"exclusion", 19},
    {"plasma", 20},       {"eraser", 21},      {"alpha_overlay", 22},
};
// Checks the number of rows, 0 to 22, but not their values: a new mode must also get a number that
// the renderers' tables know.
static_assert(std::size(kBlendModes) == 23);

// Gives the type code to declare a member with. A plain row passes its code through; clip_object,
// a reference, becomes a pointer to kClassObject.
TypeCode memberCode(Declarations& types, const Member& member) {
  switch (member.shape) {
    case Shape::reference: return types.pointerTypeOfCode(member.code);
    // Built from the inside out: for materials, first the pointer to a material, then the map
    // whose values are such pointers.
    case Shape::mapOfReferences: return types.mapTypeOf(types.pointerTypeOfCode(member.code));
    case Shape::plain: break;
  }
  return member.code;
}

// The properties go first because an alias is a path through them: {2, 0} means nothing until the
// third property exists.
void declareMembers(Declarations& types, TypeDescriptor* owner, std::span<const Member> members,
                    std::span<const Alias> aliases) {
  for (const Member& member : members) {
    types.declareProperty(owner, member.name, memberCode(types, member), member.onSet, nullptr);
  }
  for (const Alias& alias : aliases) {
    // A negative component gives a path of one step, naming the member itself; otherwise the
    // second step picks the component.
    if (alias.component < 0) {
      types.declareField(owner, alias.name, alias.code, {alias.member});
    } else {
      types.declareField(owner, alias.name, alias.code, {alias.member, alias.component});
    }
  }
}

// Fetches the descriptor that already stands for a built-in type code and binds its lifetime
// natives. Only the initialiser varies, given as a template argument; destroyVisobj serves every
// class that comes through here. The caller still has to declare the members.
template <auto Initialiser>
TypeDescriptor* builtinClass(Declarations& types, TypeCode code) {
  TypeDescriptor* owner = types.typeDescriptor(code);
  // Null travels up through the declarer, which returns before keeping anything, so a later call
  // starts over.
  if (owner == nullptr) return nullptr;
  NativeBinder bind(types, owner);
  bind.constructor<Initialiser>();
  bind.destructor<&destroyVisobj>();
  return owner;
}

}  // namespace

// The pattern the other declarers follow. The static cache makes repeated calls harmless: once a
// descriptor is kept, find returns it and the members are not declared a second time.
TypeDescriptor* declareVisobj(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtinClass<&initVisobj>(types, kClassVisobj);
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kVisobjMembers, {});
  return cache.keep(types, owner);
}

// Besides its members, visobj_2d brings the conversions to and from window space and the mouse
// capture functions.
TypeDescriptor* declareVisobj2d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtinClass<&initVisobj2d>(types, kClassVisobj2d);
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kVisobj2dMembers, kVisobj2dAliases);
  NativeBinder bind(types, owner);
  bind.method<&visobj2dSystemToLocal>("system_to_local");
  bind.method<&visobj2dLocalToSystem>("local_to_system");
  bind.method<&visobj2dMouseCapture>("mouse_capture");
  // mouse_trap is a second name for the same native, both as a method and as a global function
  // below.
  bind.method<&visobj2dMouseCapture>("mouse_trap");
  // The globals are declared along with this class, so they appear once visobj_2d has been
  // declared.
  bind.global<&mouseCapture>("mouse_capture");
  bind.global<&mouseCapture>("mouse_trap");
  bind.global<&mouseRelease>("mouse_release");
  return cache.keep(types, owner);
}

// Classes such as sky_dome and world call this for their base, so it may run several times, and in
// any order relative to the registrars.
TypeDescriptor* declareVisobj3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtinClass<&initVisobj3d>(types, kClassVisobj3d);
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kVisobj3dMembers, kVisobj3dAliases);
  NativeBinder bind(types, owner);
  bind.method<&visobj3dLocalToSystem>("local_to_system");
  bind.method<&visobj3dSystemToLocal>("system_to_local");
  return cache.keep(types, owner);
}

// Binds no methods: what the camera does on assignment comes from the hooks in its member table.
TypeDescriptor* declareVisobjCamera(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtinClass<&initVisobjCamera>(types, kClassVisobjCamera);
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kCameraMembers, kCameraAliases);
  return cache.keep(types, owner);
}

TypeDescriptor* declareVisobjCameraAnd3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = builtinClass<&initVisobjCameraAnd3d>(types, kClassVisobjCameraAnd3d);
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kCameraAnd3dMembers, kCameraAnd3dAliases);
  return cache.keep(types, owner);
}

// group has no built-in code of its own, so it is created by name and binds its constructor and
// destructor here instead of through builtinClass.
TypeDescriptor* declareGroup(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // The base is fetched by type code, which gives the same descriptor that declareVisobj2d fills
  // in.
  TypeDescriptor* owner = types.declareClass("group", types.typeDescriptor(kClassVisobj2d));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kGroupMembers, {});
  NativeBinder bind(types, owner);
  bind.constructor<&initGroup>();
  bind.destructor<&destroyVisobj>();
  return cache.keep(types, owner);
}

// A class that serves as a namespace for constants: it gets no members, constructor or destructor.
TypeDescriptor* declareBlendmode(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("blendmode", types.typeDescriptor(kClassObject));
  if (owner == nullptr) return nullptr;
  // Each mode becomes an integer constant, so blendmode.additive reads as 3, which fits the int32
  // blendmode member of visobj.
  for (const BlendConstant& mode : kBlendModes) types.declareConstant(owner, mode.name, kTypeInt32, mode.value);
  return cache.keep(types, owner);
}

}  // namespace quarix
