// The Declarers of IMAGE_BUFFER and image_source. Member tables are in
// declaration order: the compiled records follow image_buffer_records.h.
#include <span>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "pictures/image_buffer_compose.h"
#include "pictures/image_buffer_natives.h"
#include "pictures/image_source_capture.h"
#include "pictures/member_tables.h"
#include "pictures/picture_declarer.h"

namespace quarix {
namespace {

using pictures::declareMembers;
using pictures::Member;

// Each row is one script member, and its position must match the field at the same place in
// ImageBufferRecord: native is row 0, IMAGE_OUT row 1. The natives reach the record through fixed
// C++ offsets, so a row added or moved here needs the same edit there, and its static_asserts
// updated. The null in the third column means that setting the member runs no callback.
const Member kBufferMembers[] = {
    {"native", kTypeVec2, nullptr},          {"IMAGE_OUT", kTypeUntypedPointer, nullptr},
    {"UPDATED", kTypeUint32, nullptr},       {"PARAM", kTypeUntypedPointer, nullptr},
    {"UPDATE_CALLBACK", kTypeUntypedPointer, nullptr},
    // Spelled so: scripts and consumers use this name.
    {"FLIP_VERICAL", kTypeBool, nullptr},    {"FLIP_HORIZONTAL", kTypeBool, nullptr},
};

// Setting any of the three runs imageSourceReload, so a script that sets filename and then
// max_width loads the picture twice, the second time with the new limit.
const Member kSourceMembers[] = {
    {"filename", kTypeString, NativeBinder::onSet<&imageSourceReload>()},
    {"max_width", kTypeInt32, NativeBinder::onSet<&imageSourceReload>()},
    {"max_height", kTypeInt32, NativeBinder::onSet<&imageSourceReload>()},
};

}  // namespace

// Reached both from the registrar and from declareImageSource. The cache makes the second call
// return the class made by the first.
TypeDescriptor* declareImageBuffer(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.declareClass("IMAGE_BUFFER", types.typeDescriptor(kClassObject));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kBufferMembers);
  // Neither name has a field in the record. The path {0, 0} is member 0, native, and its first
  // component; {0, 1} is its second. Both depend on native staying first in kBufferMembers.
  types.declareField(owner, "width", kTypeReal32, {0, 0});
  types.declareField(owner, "height", kTypeReal32, {0, 1});
  // Needs the class to be declared already. The binder is given this type wherever a native takes
  // another buffer, since the C++ pointer alone does not name a script class.
  const TypeCode buffer = types.pointerTypeOfCode(owner->code);
  NativeBinder bind(types, owner);
  bind.constructor<&initImageBuffer>();
  bind.destructor<&destroyImageBuffer>();
  bind.method<&imageBufferSepia>("sepia");
  bind.method<&imageBufferInvert>("invert");
  bind.method<&imageBufferPosterize>("posterize");
  bind.method<&imageBufferAutoColor>("auto_color");
  bind.method<&imageBufferAutoContrast>("auto_contrast");
  bind.method<&imageBufferMonochrome>("monochrome");
  bind.method<&imageBufferTemperature>("temperature");
  bind.method<&imageBufferFastBlur>("fast_blur");
  bind.method<&imageBufferRotate90>("rotate90");
  bind.method<&imageBufferCrop>("crop");
  bind.method<&imageBufferRedeye>("redeye");
  // params lists the script types of the pointer arguments after the receiver. The two natives
  // share one script name and differ in their arguments: this one takes a source rectangle, the
  // next uses the whole source.
  bind.method<&imageBufferStamp>("stamp", params(buffer));
  bind.method<&imageBufferStampWhole>("stamp", params(buffer));
  bind.method<&imageBufferSaveAs>("save_as");
  bind.method<&imageBufferBrightnessContrast>("brightness_contrast");
  bind.method<&imageBufferResize>("resize");
  bind.method<&imageBufferResizeWith>("resize");
  bind.method<&imageBufferNoise>("noise");
  bind.method<&imageBufferCell>("cell");
  bind.method<&imageBufferVoronoi>("voronoi");
  bind.method<&imageBufferPerlin>("perlin");
  bind.method<&imageBufferNormalize>("normalize");
  bind.method<&imageBufferSum>("sum");
  // The index in as counts the receiver as 0, so low is 1 and high is 2. In the rectangle form of
  // fill_color the colour comes after x, y, w and h and is therefore 5. Without it a plain
  // uint32_t would not be declared as a colour.
  bind.method<&imageBufferClamp>("clamp", as<1, kTypeColor>, as<2, kTypeColor>);
  bind.method<&imageBufferCutoff>("cutoff", as<1, kTypeColor>, as<2, kTypeColor>);
  bind.method<&imageBufferFillRect>("fill_color", as<5, kTypeColor>);
  bind.method<&imageBufferFill>("fill_color", as<1, kTypeColor>);
  bind.method<&imageBufferBrick>("brick");
  bind.method<&imageBufferReplaceColor>("replace_color", as<1, kTypeColor>, as<2, kTypeColor>);
  bind.method<&imageBufferHorizontalBlur>("horizontal_blur");
  bind.method<&imageBufferPoints>("points");
  bind.method<&imageBufferFlipVertical>("flip_vertical");
  bind.method<&imageBufferFlipHorizontal>("flip_horizontal");
  bind.method<&imageBufferBrush>("brush");
  bind.method<&imageBufferDiff>("diff", params(buffer, buffer));
  bind.method<&imageBufferCopyChannel>("copy_channel", params(buffer));
  bind.method<&imageBufferCopyChannelWhole>("copy_channel", params(buffer));
  bind.method<&imageBufferGradientTint>("gradient_tint", params(buffer), as<2, kTypeColor>, as<3, kTypeColor>);
  bind.method<&imageBufferBlt>("blt", params(buffer));
  bind.method<&imageBufferDistort>("distort", params(buffer, buffer));
  bind.method<&imageBufferLerp>("lerp", params(buffer, buffer, buffer));
  bind.method<&imageBufferTransfer>("transfer", params(buffer));
  // A second script name for the same native as transfer.
  bind.method<&imageBufferTransfer>("transmogrify", params(buffer));
  // The second noise overload: columns, rows and seed, against the lone seed of imageBufferNoise.
  bind.method<&imageBufferNoiseBlocks>("noise");
  bind.method<&imageBufferDimple>("dimple");
  // Kept last, so the cache hands out the class only with its members and methods bound.
  return cache.keep(types, owner);
}

namespace {

TypeDescriptor* declareImageSource(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // Declaring the base from here makes the order of the two registrars irrelevant.
  TypeDescriptor* owner = types.declareClass("image_source", declareImageBuffer(types));
  if (owner == nullptr) return nullptr;
  declareMembers(types, owner, kSourceMembers);
  TypeDescriptor* texture2d = declareTexture2d(types);
  NativeBinder bind(types, owner);
  bind.constructor<&initImageSource>();
  // The base's destructor native serves here too, because ImageSourceRecord begins with its
  // ImageBufferRecord.
  bind.destructor<&destroyImageBuffer>();
  bind.method<&imageSourceFromDesktop>("from_desktop");
  bind.method<&imageSourceFromDesktopRect>("from_desktop");
  bind.method<&imageSourceFromHwnd>("from_hwnd");
  bind.method<&imageSourceFromHwndRect>("from_hwnd");
  bind.method<&imageSourceFromNativeWindowNamed>("from_native_window");
  bind.method<&imageSourceFromNativeWindowNamedRect>("from_native_window");
  // The browser class is declared after this one; any object is taken.
  bind.method<&imageSourceFromNativeBrowser>("from_native_browser", params(types.pointerTypeOfCode(kClassObject)));
  // Without a texture2d class the parameter type cannot be formed; image_source is then declared
  // without to_texture instead of failing.
  if (texture2d != nullptr) {
    bind.method<&imageSourceToTexture>("to_texture", params(types.pointerTypeOfCode(texture2d->code)));
  }
  return cache.keep(types, owner);
}

// Constructed during static initialisation, which puts each Declarer in the registry under its
// class name.
const DeclarerRegistrar imageBufferRegistrar("IMAGE_BUFFER", declareImageBuffer);
const DeclarerRegistrar imageSourceRegistrar("image_source", declareImageSource);

}  // namespace
}  // namespace quarix
