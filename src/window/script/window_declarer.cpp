// The Declarers of WINDOW and of the key constants.
#include "compiler/types/declarer_registry.h"
#include "compiler/types/types.h"
#include "window/script/key_constants.h"
#include "window/script/window_record.h"
#include "window/window_manager.h"

namespace quarix {

TypeDescriptor* declareWindow(Types& types);
TypeDescriptor* declareKey(Types& types);

namespace {

const DeclarerRegistrar windowRegistrar("WINDOW", declareWindow);
const DeclarerRegistrar keyRegistrar("key", declareKey);

template <typename F>
void* at(F* function) {
  return nativeAddress(function);
}

struct WindowMember {
  const char* name;
  TypeCode code;
  void* onSet;
};

// In declaration order: the compiled layout follows WindowRecord.
const WindowMember kMembers[] = {
    {"position", kTypeVec2, at(&windowOnSetPosition)},
    {"size", kTypeVec2, at(&windowOnSetSize)},
    {"scale", kTypeVec2, nullptr},
    {"title", kTypeString, at(&windowOnSetTitle)},
    {"color", kTypeColor, nullptr},
    {"state", kTypeInt32, nullptr},
    {"decorations", kTypeInt32, at(&windowOnSetDecorations)},
    {"top_color", kTypeColor, nullptr},
    {"bottom_color", kTypeColor, nullptr},
    {"resize_color", kTypeColor, nullptr},
    {"tablet_mode", kTypeBool, nullptr},
    {"renderer", kTypeString, nullptr},
};

struct WindowAlias {
  const char* name;
  TypeCode code;
  int32_t count;
  int32_t path[2];
};

constexpr WindowAlias kAliases[] = {
    {"x", kTypeReal32, 2, {0, 0}},           {"y", kTypeReal32, 2, {0, 1}},
    {"width", kTypeReal32, 2, {1, 0}},       {"height", kTypeReal32, 2, {1, 1}},
    {"scale_width", kTypeReal32, 2, {2, 0}}, {"scale_height", kTypeReal32, 2, {2, 1}},
    {"colour", kTypeColor, 1, {4, 0}},       {"top_colour", kTypeColor, 1, {7, 0}},
    {"bottom_colour", kTypeColor, 1, {8, 0}},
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

TypeDescriptor* declareWindow(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* window = types.typeDescriptor(kClassWindow);
  if (!window) return nullptr;
  for (const WindowMember& member : kMembers) types.declareProperty(window, member.name, member.code, member.onSet, nullptr);
  for (const WindowAlias& alias : kAliases) {
    if (alias.count == 1) {
      types.declareField(window, alias.name, alias.code, {alias.path[0]});
    } else {
      types.declareField(window, alias.name, alias.code, {alias.path[0], alias.path[1]});
    }
  }
  for (const WindowConstant& constant : kConstants) types.declareConstant(window, constant.name, kTypeInt32, constant.value);
  types.declareConstructor(window, at(&initWindowObject));
  types.declareDestructor(window, at(&windowRecordDestroy));
  const TypeCode self = types.pointerTypeOf(window);
  const auto method = [&](void* f, const char* name, std::initializer_list<TypeCode> codes) {
    types.declareMethod(window, f, name, kTypeVoid, codes);
  };
  method(at(&windowMinimize), "minimize", {self, 0});
  method(at(&windowMaximize), "maximize", {self, 0});
  method(at(&windowRestore), "restore", {self, 0});
  method(at(&windowMove), "move", {self, kTypeInt32, kTypeInt32, kTypeInt32, kTypeInt32, 0});
  method(at(&windowGlassMargins), "glass_margins", {self, kTypeInt32, kTypeInt32, kTypeInt32, kTypeInt32, 0});
  method(at(&windowToFront), "to_front", {self, 0});
  method(at(&windowToBack), "to_back", {self, 0});
  method(at(&windowToFrontmost), "to_frontmost", {self, 0});
  method(at(&windowActivate), "activate", {self, 0});
  return cache.keep(types, window);
}

TypeDescriptor* declareKey(Types& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* key = types.declareClass("key", types.typeDescriptor(kClassObject));
  if (!key) return nullptr;
  for (const KeyConstant& constant : keyConstants()) types.declareConstant(key, constant.name, kTypeInt32, constant.value);
  return cache.keep(types, key);
}

}  // namespace quarix
