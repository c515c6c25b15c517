// The Declarers of TEXTURE, texture_1d, texture_2d, texture_3d and
// thumbnail. Member tables are in declaration order: the compiled records
// follow the structs of texture_records.h.
#include <span>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "pictures/member_tables.h"
#include "pictures/picture_declarer.h"
#include "pictures/picture_natives.h"
#include "pictures/texture_natives.h"
#include "pictures/texture_render_from.h"

namespace quarix {

namespace {

using pictures::Alias;
using pictures::declareAliases;
using pictures::Member;

// Tells the script compiler about the texture classes and the thumbnail, and registers a declaring
// function under each class name. Each function first asks its own static cache, and otherwise
// obtains the class, adds members, aliases and natives, and hands the finished descriptor to the
// cache. The derived textures get their base by calling declareTexture directly, so no class
// depends on another having been requested earlier. Member rows must stay in step with the record
// structs, and alias rows refer to member rows by position.
const Member kTextureMembers[] = {
    {"lod_bias", kTypeReal32, nullptr},      {"priority", kTypeReal32, nullptr},
    {"translate", kTypeVec3, nullptr},       {"rotate", kTypeVec3, nullptr},
    {"scale", kTypeVec3, nullptr},           {"EXTENT", kTypeVec4, nullptr},
    {"TEXTURE", kTypeUntypedPointer, nullptr}, {"TEXTURE_TYPE", kTypeInt32, nullptr},
    {"has_mipmaps", kTypeBool, nullptr},     {"has_border", kTypeBool, nullptr},
    {"defer_loading", kTypeBool, nullptr},   {"wrap_s", kTypeBool, nullptr},
    {"wrap_t", kTypeBool, nullptr},          {"wrap_r", kTypeBool, nullptr},
};
// The last two numbers are the row in kTextureMembers and the component within that vector:
// rotate_y is 3, 1, the second component of "rotate". A row inserted above "scale" shifts these
// positions, so the numbers here have to follow.
constexpr Alias kTextureAliases[] = {
    {"translate_x", kTypeReal32, 2, 0}, {"translate_y", kTypeReal32, 2, 1}, {"translate_z", kTypeReal32, 2, 2},
    {"rotate_x", kTypeReal32, 3, 0},    {"rotate_y", kTypeReal32, 3, 1},    {"rotate_z", kTypeReal32, 3, 2},
    {"scale_x", kTypeReal32, 4, 0},     {"scale_y", kTypeReal32, 4, 1},     {"scale_z", kTypeReal32, 4, 2},
};

const Member kTexture1dMembers[] = {
    {"size", kTypeReal32, nullptr},
    {"filename", kTypeString, nullptr},
};

// Of the three filename members, this one alone has a change callback: setting it loads the
// picture at once, while texture_1d and texture_3d just hold the string.
const Member kTexture2dMembers[] = {
    {"size", kTypeVec2, nullptr},
    {"filename", kTypeString, NativeBinder::onSet<&loadTexture2d>()},
    {"TEXTURE_CACHE_ENTRY", kTypeUntypedPointer, nullptr},
};
constexpr Alias kTexture2dAliases[] = {{"width", kTypeReal32, 0, 0}, {"height", kTypeReal32, 0, 1}};

const Member kTexture3dMembers[] = {
    {"size", kTypeVec3, nullptr},
    {"filename", kTypeString, nullptr},
};
constexpr Alias kTexture3dAliases[] = {
    {"width", kTypeReal32, 0, 0}, {"height", kTypeReal32, 0, 1}, {"depth", kTypeReal32, 0, 2}};

const Member kThumbnailMembers[] = {{"preferred", kTypeVec2, nullptr}};
constexpr Alias kThumbnailAliases[] = {
    {"preferred_width", kTypeReal32, 0, 0}, {"preferred_height", kTypeReal32, 0, 1}};

// Members go first because the aliases point into them by position.
void declareMembers(Declarations& types, TypeDescriptor* owner, std::span<const Member> members,
                    std::span<const Alias> aliases) {
  pictures::declareMembers(types, owner, members);
  declareAliases(types, owner, aliases);
}

// TEXTURE is looked up by its class code, whereas the derived classes are created by name. When
// the lookup gives null nothing is cached, so a later call tries again.
TypeDescriptor* declareTexture(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kClassTexture);
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kTextureMembers, kTextureAliases);
  NativeBinder bind(types, owner);
  bind.constructor<&initTextureObject>();
  const TypeCode record = types.pointerTypeOfCode(owner->code);
  // Both operands are pointers to the record, which lets assignTextureRecord write into the target
  // in place.
  bind.global<&assignTextureRecord>("aS", params(record, record));
  return cache.keep(types, owner);
}

// The initialiser is a template argument because NativeBinder takes the function at compile time.
// Caching is left to the callers, since texture_2d still has natives to add.
template <auto Initialiser>
TypeDescriptor* declareTextureKind(Declarations& types, const char* name, std::span<const Member> members,
                                   std::span<const Alias> aliases) {
  TypeDescriptor* owner = types.declareClass(name, declareTexture(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, members, aliases);
  NativeBinder(types, owner).constructor<Initialiser>();
  return owner;
}

// The alias list is empty because "size" is a single float here, with no components to name.
TypeDescriptor* declareTexture1d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = declareTextureKind<&initTexture1d>(types, "texture_1d", kTexture1dMembers, {});
  return owner == nullptr ? nullptr : cache.keep(types, owner);
}

}  // namespace

TypeDescriptor* declareTexture2d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner =
      declareTextureKind<&initTexture2d>(types, "texture_2d", kTexture2dMembers, kTexture2dAliases);
  if (owner == nullptr) return nullptr;
  NativeBinder bind(types, owner);
  // The record owns its atlas slot, so the end of the object has to free it.
  bind.destructor<&releaseTexture2d>();
  bind.method<&texture2dSaveAs>("save_as");
  // The two forms of save_as share a name and differ in parameters: a name and a quality, or a
  // name and four rectangle numbers.
  bind.method<&texture2dSaveRectAs>("save_as");
  bind.method<&texture2dGetColor>("get_color");
  // The native receives its source as void*, which says nothing about the class, so the script
  // type is given explicitly.
  bind.method<&texture2dRenderFrom>("render_from", params(types.pointerTypeOfCode(kClassObject)));
  bind.method<&texture2dRenderLayer>("render_from");
  return cache.keep(types, owner);
}

namespace {

TypeDescriptor* declareTexture3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner =
      declareTextureKind<&initTexture3d>(types, "texture_3d", kTexture3dMembers, kTexture3dAliases);
  return owner == nullptr ? nullptr : cache.keep(types, owner);
}

// Derives from the image class rather than TEXTURE, so declareTextureKind does not fit, and the
// picture destructor is bound to clean up the image part.
TypeDescriptor* declareThumbnail(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("thumbnail", declareImage(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kThumbnailMembers, kThumbnailAliases);
  NativeBinder bind(types, owner);
  bind.constructor<&initThumbnail>();
  bind.destructor<&destroyPicture>();
  return cache.keep(types, owner);
}

const DeclarerRegistrar textureRegistrar("TEXTURE", declareTexture);
const DeclarerRegistrar texture1dRegistrar("texture_1d", declareTexture1d);
const DeclarerRegistrar texture2dRegistrar("texture_2d", declareTexture2d);
const DeclarerRegistrar texture3dRegistrar("texture_3d", declareTexture3d);
const DeclarerRegistrar thumbnailRegistrar("thumbnail", declareThumbnail);

}  // namespace
}  // namespace quarix
