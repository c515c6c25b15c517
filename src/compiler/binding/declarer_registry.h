#pragma once
// The class-definition functions of the native library (`Declarer`s) and the
// process-wide registry that runs them on each `Types` being compiled.
//
// The registry runs them in one explicit table order (kDeclarerOrder), not in
// the order in which static initialisers happen to run: that order fixes the
// type codes of the native classes, and compiled programs depend on them.

#include <cstdint>
#include <span>
#include <string_view>

#include "compiler/binding/declarations.h"

namespace quarix {

// Declares a class (returning its descriptor) or a set of globals (null).
using Declarer = TypeDescriptor* (*)(Declarations& types);

// The positions of the registry; a Declarer registers under one of them.
// Sets of globals have names of their own (no class is called so).
inline constexpr const char* kDeclarerOrder[] = {
    "object", "animation", "animation_mixer", "audio", "audio_blocker_3d", "audio_effect", "audio_3d",
    "IMAGE_BUFFER", "image", "image_reflected", "blendmode", "browser", "camera", "DATABASE",
    "database_mysql", "display_2d", "effect", "effect_colorize", "flash", "GEOMETRY", "group", "http",
    "image_rect", "image_rect_reflected", "image_source", "IO", "key", "image_slicer", "layer", "LIGHT",
    "light_ambient", "light_directional", "light_point", "light_spot", "locale_info", "MESH_2D", "MESH_3D",
    "midi", "model_static_2d", "model_static_3d", "model_3d", "NATIVE_WINDOW", "native_browser",
    "native_flash", "native_menu_item", "native_menu", "native_video", "network", "pass", "path_2d",
    "path_3d", "PRIMITIVE", "box", "cone", "cylinder", "extrude", "gear", "lathe", "plane", "sphere", "torus",
    "process", "PROGRAM", "globals:audio_tags", "bone", "bone_weight", "color", "database_sqlite", "datetime",
    "mat4", "material", "mesh_component", "globals:object_tree", "particle_effect_2d", "quat", "quat_track",
    "globals:collector", "globals:runtime", "SERVICEMANAGER", "shape", "sky_dome", "style", "STATE", "SYSTEM",
    "technique", "text_editable_2d", "text_static_2d", "TEXTURE", "texture_1d", "texture_2d", "texture_3d",
    "thumbnail", "TIMER", "timer_oneshot", "timer_periodic", "time_unix", "TUNING", "globals:tween", "qvxfile",
    "UNIFORM", "uniform_float", "uniform_float2", "uniform_float3", "uniform_float4", "uniform_texture", "usb",
    "vec2", "vec3", "vec3_track", "vec4", "vertex", "video", "video_source", "visobj", "visobj_2d", "visobj_3d",
    "VISOBJ_CAMERA", "VISOBJ_CAMERA_AND_3D", "webcam", "webcam_source", "WINDOW", "world", "xml_node",
};
static_assert(std::size(kDeclarerOrder) == 123);

// Position of a slot name in kDeclarerOrder, or -1.
constexpr int32_t declarerPosition(std::string_view slot) {
  for (size_t i = 0; i < std::size(kDeclarerOrder); ++i) {
    if (slot == kDeclarerOrder[i]) return static_cast<int32_t>(i);
  }
  return -1;
}

// A slot of kDeclarerOrder named by a literal, found while compiling: the
// registrars run before `main`, and a search of the table for each of them
// cost every start.
struct DeclarerSlot {
  consteval DeclarerSlot(const char* slotName) : name(slotName), position(declarerPosition(slotName)) {}
  const char* name;
  int32_t position;
};

// Adds a Declarer under a slot of kDeclarerOrder. Several may share a slot
// (they run in registration order); a slot the table does not know is
// logged and runs after the table, in registration order. A null declarer is
// kept and skipped. Meant for static initialisation; takes no lock. The
// slot's name must outlive the registration (a literal).
void registerDeclarer(const char* slot, Declarer declarer);
void registerDeclarerAt(DeclarerSlot slot, Declarer declarer);

// Runs every registered Declarer on `types`, in table order.
void runDeclarers(Declarations& types);

// The number of registered Declarers (null ones included).
size_t registeredDeclarerCount();

// Forgets every registration; for tests only.
void clearDeclarersForTesting();

// A file-level static whose construction registers one Declarer.
struct DeclarerRegistrar {
  DeclarerRegistrar(DeclarerSlot slot, Declarer declarer) { registerDeclarerAt(slot, declarer); }
};

// The static slot of a class Declarer: the descriptor it made last, valid
// only for the same `Types` (compared by serial: addresses are reused).
//   static DeclarerCache cache;
//   if (TypeDescriptor* made = cache.find(types)) return made;
//   ... declare ...
//   return cache.keep(types, descriptor);
class DeclarerCache {
public:
  TypeDescriptor* find(const Declarations& types) const;
  TypeDescriptor* keep(const Declarations& types, TypeDescriptor* descriptor);

private:
  TypeDescriptor* descriptor_ = nullptr;
  uint64_t serial_ = 0;
};

}  // namespace quarix
