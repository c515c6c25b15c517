// The Declarers of the picture classes. Member tables are in declaration
// order: the compiled records follow the structs of picture_records.h.
#include <span>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "pictures/member_tables.h"
#include "pictures/picture_declarer.h"
#include "pictures/picture_geometry.h"
#include "pictures/picture_natives.h"
#include "scene/visobj_declarer.h"

namespace quarix {
namespace {

using pictures::Alias;
using pictures::declareAliases;
using pictures::declareMembers;
using pictures::Member;

struct ClassConstant {
  const char* name;
  int32_t value;
};

// Positions count from zero and matter: kImageAliases refers to them by number, and the order has
// to match ImageRecord. Setting filename runs a callback that marks the hit mask dirty and, unless
// defer_loading is set, loads the picture at once. Setting is_alpha_tested only marks the mask
// dirty, so the next hit test rebuilds it.
const Member kImageMembers[] = {
    {"filename", kTypeString, NativeBinder::onSet<&imageOnSetFilename>()},
    {"state", kTypeInt32, nullptr},
    {"LOADING_TICKS", kTypeUint32, nullptr},
    {"max_width", kTypeInt32, nullptr},
    {"max_height", kTypeInt32, nullptr},
    {"defer_loading", kTypeBool, nullptr},
    {"async", kTypeBool, nullptr},
    {"is_alpha_tested", kTypeBool, NativeBinder::onSet<&imageOnSetAlphaTested>()},
    {"has_mipmaps", kTypeBool, nullptr},
    {"hit_mask_dirty", kTypeBool, nullptr},
    {"hit_mask", kTypeUntypedPointer, nullptr},
};
// A second name for member 6, async, counted from filename as 0. The -1 selects the whole member,
// where the slicer's aliases pick one component of a vector.
constexpr Alias kImageAliases[] = {{"async_loading", kTypeBool, 6, -1}};

// Shared by both reflected classes; the order is that of PictureReflection.
const Member kReflectionMembers[] = {
    {"gap", kTypeInt32, nullptr},
    {"min_alpha", kTypeInt32, nullptr},
    {"max_alpha", kTypeInt32, nullptr},
    {"reflection_scale", kTypeReal32, nullptr},
};

// The vertical value comes first, as in PictureAlignment.
const Member kAlignmentMembers[] = {
    {"valign", kTypeInt32, nullptr},
    {"align", kTypeInt32, nullptr},
};

// Both spellings of centre give the same value. Horizontal values start at 0 and vertical ones at
// 1, so the two sets cannot be swapped: 1 is align_centre but valign_bottom.
constexpr ClassConstant kAlignmentConstants[] = {
    {"align_left", kAlignLeft},       {"align_centre", kAlignCentre},     {"align_center", kAlignCentre},
    {"align_right", kAlignRight},     {"valign_bottom", kValignBottom},   {"valign_centre", kValignCentre},
    {"valign_center", kValignCentre}, {"valign_top", kValignTop},
};

// The two contents members are results: each draw of the slicer overwrites them with the inner
// area it has just built.
const Member kSlicerMembers[] = {
    {"slice_left", kTypeInt32, nullptr},     {"slice_right", kTypeInt32, nullptr},
    {"slice_top", kTypeInt32, nullptr},      {"slice_bottom", kTypeInt32, nullptr},
    {"contents_position", kTypeVec2, nullptr}, {"contents_size", kTypeVec2, nullptr},
};
// Each alias names one float inside a Vec2 member: contents_y is component 1 of member 4,
// contents_position, and contents_width is component 0 of member 5, contents_size.
constexpr Alias kSlicerAliases[] = {
    {"contents_x", kTypeReal32, 4, 0},
    {"contents_y", kTypeReal32, 4, 1},
    {"contents_width", kTypeReal32, 5, 0},
    {"contents_height", kTypeReal32, 5, 1},
};

void declareAlignmentConstants(Declarations& types, TypeDescriptor* owner) {
  for (const ClassConstant& constant : kAlignmentConstants) {
    types.declareConstant(owner, constant.name, kTypeInt32, constant.value);
  }
}

// One destructor serves all the picture classes because each derived record starts with its whole
// ImageRecord. The initialiser differs per class, and each derived one calls initImageObject
// first, then sets its own fields and draw callback.
template <auto Initialiser>
void bindLifetime(Declarations& types, TypeDescriptor* owner) {
  NativeBinder bind(types, owner);
  bind.constructor<Initialiser>();
  bind.destructor<&destroyPicture>();
}

}  // namespace

// Declares the class once per Declarations: a later call finds the cached descriptor and returns
// before declaring anything. The base class is declared first, as an argument of declareClass. A
// null from declareClass is returned without being cached.
TypeDescriptor* declareImage(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("image", declareVisobj2d(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kImageMembers);
  declareAliases(types, owner, kImageAliases);
  bindLifetime<&initImageObject>(types, owner);
  NativeBinder bind(types, owner);
  bind.method<&imageSaveAs>("save_as");
  bind.method<&imageGetTag>("get_tag");
  return cache.keep(types, owner);
}

namespace {

TypeDescriptor* declareImageReflected(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("image_reflected", declareImage(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kReflectionMembers);
  bindLifetime<&initImageReflected>(types, owner);
  return cache.keep(types, owner);
}

TypeDescriptor* declareImageRect(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("image_rect", declareImage(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kAlignmentMembers);
  declareAlignmentConstants(types, owner);
  bindLifetime<&initImageRect>(types, owner);
  return cache.keep(types, owner);
}

// Derives from image directly, not from image_rect, so the alignment members and constants are
// declared again here. Reflection has to precede alignment to match ImageRectReflectedRecord: the
// 464 bytes of the image are followed by 16 of reflection and then 8 of alignment.
TypeDescriptor* declareImageRectReflected(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("image_rect_reflected", declareImage(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kReflectionMembers);
  declareMembers(types, owner, kAlignmentMembers);
  declareAlignmentConstants(types, owner);
  bindLifetime<&initImageRectReflected>(types, owner);
  return cache.keep(types, owner);
}

TypeDescriptor* declareImageSlicer(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("image_slicer", declareImage(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kSlicerMembers);
  declareAliases(types, owner, kSlicerAliases);
  bindLifetime<&initImageSlicer>(types, owner);
  return cache.keep(types, owner);
}

// Built during static initialisation, these objects pair each class name with its declarer. The
// name repeats the one the declarer passes to declareClass.
const DeclarerRegistrar imageRegistrar("image", declareImage);
const DeclarerRegistrar imageReflectedRegistrar("image_reflected", declareImageReflected);
const DeclarerRegistrar imageRectRegistrar("image_rect", declareImageRect);
const DeclarerRegistrar imageRectReflectedRegistrar("image_rect_reflected", declareImageRectReflected);
const DeclarerRegistrar imageSlicerRegistrar("image_slicer", declareImageSlicer);

}  // namespace
}  // namespace quarix
