// The Declarer of "style": its members in record order, each settable one
// recording its CHANGED bit when assigned, the aliases and the alignment
// constants.
#include "text/style_declarer.h"

#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "text/style_record.h"

namespace quarix {
namespace {

// One row of the member table. The native is null for CHANGED alone: a script that assigns CHANGED
// writes the word as it is and records no further bit.
struct StyleMember {
  const char* name;
  TypeCode code;
  void* onSet;
};

// Gives the on-set native for one bit. The bit is a template argument, so each member has its own
// instance of styleMemberSet: the one for italic ors 0x80 into the record's changed word.
template <int32_t Bit>
void* recordsBit() {
  return NativeBinder::onSet<&styleMemberSet<Bit>>();
}

// In the order of StyleRecord.
const StyleMember kMembers[] = {
    {"font_color", kTypeColor, recordsBit<kStyleFontColor>()},
    {"font_filename", kTypeString, recordsBit<kStyleFontFilename>()},
    {"font_index", kTypeInt32, recordsBit<kStyleFontIndex>()},
    {"family", kTypeString, recordsBit<kStyleFamily>()},
    {"font_size", kTypeReal32, recordsBit<kStyleFontSize>()},
    {"tracking", kTypeReal32, recordsBit<kStyleTracking>()},
    {"kerning", kTypeReal32, recordsBit<kStyleKerning>()},
    {"italic", kTypeBool, recordsBit<kStyleItalic>()},
    {"hinted", kTypeBool, recordsBit<kStyleHinted>()},
    {"bold", kTypeInt32, recordsBit<kStyleBold>()},
    {"underline", kTypeInt32, recordsBit<kStyleUnderline>()},
    {"valign", kTypeInt32, recordsBit<kStyleValign>()},
    {"voffset", kTypeReal32, recordsBit<kStyleVoffset>()},
    {"aspect_ratio", kTypeReal32, recordsBit<kStyleAspectRatio>()},
    {"line_spacing", kTypeReal32, recordsBit<kStyleLineSpacing>()},
    {"align", kTypeInt32, recordsBit<kStyleAlign>()},
    {"bullet_style", kTypeInt32, recordsBit<kStyleBulletStyle>()},
    {"bullet", kTypeString, recordsBit<kStyleBullet>()},
    {"orphan_count", kTypeInt32, recordsBit<kStyleOrphanCount>()},
    {"indent_first", kTypeReal32, recordsBit<kStyleIndentFirst>()},
    {"margin_left", kTypeReal32, recordsBit<kStyleMarginLeft>()},
    {"margin_right", kTypeReal32, recordsBit<kStyleMarginRight>()},
    {"margin_top", kTypeReal32, recordsBit<kStyleMarginTop>()},
    {"margin_bottom", kTypeReal32, recordsBit<kStyleMarginBottom>()},
    {"CHANGED", kTypeInt32, nullptr},
};

// Other names of a member (its position among the members above): the
// same storage, the same on-set native.
struct StyleAlias {
  const char* name;
  TypeCode code;
  // Zero-based index into kMembers, so a member inserted or moved there shifts the numbers in
  // kAliases. The 4 of fontsize is the fifth row, font_size.
  int32_t member;
};

constexpr StyleAlias kAliases[] = {
    {"fontcolor", kTypeColor, 0}, {"fontname", kTypeString, 1}, {"filename", kTypeString, 1},
    {"fontindex", kTypeInt32, 2}, {"fontsize", kTypeReal32, 4},
};

struct StyleConstant {
  const char* name;
  int32_t value;
};

// Both spellings of centre give the same value, 1.
constexpr StyleConstant kConstants[] = {
    {"align_left", kAlignLeft},   {"align_centre", kAlignCentre}, {"align_center", kAlignCentre},
    {"align_right", kAlignRight}, {"align_full", kAlignFull},     {"align_loose", kAlignLoose},
};

const DeclarerRegistrar styleRegistrar("style", declareStyle);

}  // namespace

// Returns the descriptor the cache has for these types, or else declares the class beneath the
// object class and fills it in. Null when the class cannot be declared; nothing is cached then,
// since keep is the last step.
TypeDescriptor* declareStyle(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* style = types.declareClass("style", types.typeDescriptor(kClassObject));
  if (style == nullptr) return nullptr;
  // Properties go first and in table order, because the aliases below refer to them by position.
  for (const StyleMember& member : kMembers) {
    types.declareProperty(style, member.name, member.code, member.onSet, nullptr);
  }
  // A path of one position names a whole member: fontname gets {1}, which is font_filename.
  for (const StyleAlias& alias : kAliases) types.declareField(style, alias.name, alias.code, {alias.member});
  for (const StyleConstant& constant : kConstants) {
    types.declareConstant(style, constant.name, kTypeInt32, constant.value);
  }
  NativeBinder bind(types, style);
  // initStyle leaves changed at 0, so a newly made style counts no member as assigned and would
  // merge nothing over the style beneath it.
  bind.constructor<&initStyle>();
  bind.destructor<&destroyStyle>();
  return cache.keep(types, style);
}

}  // namespace quarix
