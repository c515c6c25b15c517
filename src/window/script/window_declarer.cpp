// The Declarers of WINDOW and of the key constants.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "window/script/geometry_record.h"
#include "window/script/key_constants.h"
#include "window/script/window_record.h"
#include "window/window_manager.h"

namespace quarix {

// Describes the script classes WINDOW and key to the compiler. Two registrars enter the declaring
// functions under their script names; each function builds its class from the tables here, or from
// keyConstants, and keeps the finished descriptor in a cache. For WINDOW the order matters:
// members are declared first, since the aliases refer to them by position, and constants and
// native methods follow.
TypeDescriptor* declareWindow(Declarations& types);
TypeDescriptor* declareKey(Declarations& types);

namespace {

// Registration happens in the constructors of these namespace-scope objects, during static
// initialisation, so nothing here has to be called by hand.
const DeclarerRegistrar windowRegistrar("WINDOW", declareWindow);
const DeclarerRegistrar keyRegistrar("key", declareKey);

struct WindowMember {
  const char* name;
  TypeCode code;  // kTypeNone: the embedded GEOMETRY record
  // Null for a member without a change routine: a script's write to it is then only stored.
  void* onSet;
};

// In declaration order: the compiled layout follows WindowRecord.
const WindowMember kMembers[] = {
    {"position", kTypeVec2, NativeBinder::onSet<&windowOnSetPosition>()},
    {"size", kTypeVec2, NativeBinder::onSet<&windowOnSetSize>()},
    {"scale", kTypeVec2, nullptr},
    {"title", kTypeString, NativeBinder::onSet<&windowOnSetTitle>()},
    {"color", kTypeColor, NativeBinder::onSet<&windowOnSetColor>()},
    {"state", kTypeInt32, nullptr},
    {"decorations", kTypeInt32, NativeBinder::onSet<&windowOnSetDecorations>()},
    {"geometry", kTypeNone, nullptr},
    {"top_color", kTypeColor, nullptr},
    {"bottom_color", kTypeColor, nullptr},
    {"resize_color", kTypeColor, nullptr},
    {"tablet_mode", kTypeBool, nullptr},
    {"renderer", kTypeString, nullptr},
};

// A second name for a member or for one component of it. The first path entry is the member's
// index in kMembers, the second the component within it; count says how many entries are used.
struct WindowAlias {
  const char* name;
  TypeCode code;
  int32_t count;
  int32_t path[2];
};

// "height" is {1, 1}: member 1 is "size", component 1 its second value. "colour" has count 1, so
// only the 4 counts, which is "color". Inserting or moving a row in kMembers shifts these indexes,
// so the paths must be changed along with it.
constexpr WindowAlias kAliases[] = {
    {"x", kTypeReal32, 2, {0, 0}},           {"y", kTypeReal32, 2, {0, 1}},
    {"width", kTypeReal32, 2, {1, 0}},       {"height", kTypeReal32, 2, {1, 1}},
    {"scale_width", kTypeReal32, 2, {2, 0}}, {"scale_height", kTypeReal32, 2, {2, 1}},
    {"colour", kTypeColor, 1, {4, 0}},       {"top_colour", kTypeColor, 1, {8, 0}},
    {"bottom_colour", kTypeColor, 1, {9, 0}},
};

struct WindowConstant {
  const char* name;
  int32_t value;
};

constexpr WindowConstant kConstants[] = {
    {"state_normal", kStateNormal},
    {"state_minimized", kStateMinimized},
    {"state_maximized", kStateMaximized},
    {"decoration_none", 0},
    {"decoration_border", kDecorationBorder},
    {"decoration_drop_shadow", kDecorationDropShadow},
    {"decoration_transparent", kDecorationTransparent},
    {"decoration_no_taskbar", kDecorationNoTaskbar},
    {"decoration_invisible", kDecorationInvisible},
    {"decoration_title_bar", kDecorationTitleBar},
    {"decoration_icon", kDecorationIcon},
    {"decoration_title", kDecorationTitle},
    {"decoration_minimize", kDecorationMinimize},
    {"decoration_maximize", kDecorationMaximize},
    {"decoration_fixedsize", kDecorationFixedSize},
    {"decoration_no_nc_rendering", 1048576},
};

}  // namespace

TypeDescriptor* declareWindow(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* window = types.typeDescriptor(kClassWindow);
  // Fetched before the member loop, because the "geometry" member needs this descriptor as its
  // type.
  TypeDescriptor* geometry = declareGeometry(types);
  // Tested before anything is declared, so a missing descriptor does not leave WINDOW with only
  // some of its members.
  if (!window || !geometry) return nullptr;
  for (const WindowMember& member : kMembers) {
    // kTypeNone marks the one row whose type is a record rather than a plain type code.
    if (member.code == kTypeNone) {
      types.declarePropertyOfType(window, member.name, geometry, member.onSet, nullptr);
    } else {
      types.declareProperty(window, member.name, member.code, member.onSet, nullptr);
    }
  }
  for (const WindowAlias& alias : kAliases) {
    if (alias.count == 1) {
      types.declareField(window, alias.name, alias.code, {alias.path[0]});
    } else {
      types.declareField(window, alias.name, alias.code, {alias.path[0], alias.path[1]});
    }
  }
  for (const WindowConstant& constant : kConstants) types.declareConstant(window, constant.name, kTypeInt32, constant.value);
  NativeBinder bind(types, window);
  bind.constructor<&initWindowObject>();
  bind.destructor<&windowRecordDestroy>();
  bind.method<&windowMinimize>("minimize");
  bind.method<&windowMaximize>("maximize");
  bind.method<&windowRestore>("restore");
  bind.method<&windowMove>("move");
  bind.method<&windowGlassMargins>("glass_margins");
  bind.method<&windowToFront>("to_front");
  bind.method<&windowToBack>("to_back");
  bind.method<&windowToFrontmost>("to_frontmost");
  bind.method<&windowActivate>("activate");
  // Kept only once everything is declared; the early null return above stores nothing in the
  // cache.
  return cache.keep(types, window);
}

TypeDescriptor* declareKey(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // key derives from the base object class and receives nothing but integer constants.
  TypeDescriptor* key = types.declareClass("key", types.typeDescriptor(kClassObject));
  if (!key) return nullptr;
  for (const KeyConstant& constant : keyConstants()) types.declareConstant(key, constant.name, kTypeInt32, constant.value);
  return cache.keep(types, key);
}

}  // namespace quarix
