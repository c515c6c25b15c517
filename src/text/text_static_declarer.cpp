// The Declarer of text_static_2d: its members in record order (every layout
// member lays the text out when assigned) and the deprecated "set".
#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "scene/visobj_declarer.h"
#include "text/style_declarer.h"
#include "text/text_declarers.h"
#include "text/text_static_natives.h"

namespace quarix {
namespace {

// What a member's type is: a plain code, or a reference to a style or to
// the class itself.
enum class Kind { plain, style, self };

struct Member {
  const char* name;
  TypeCode code;
  Kind kind;
  bool relayout;
};

// In the order of TextStatic2dRecord.
constexpr Member kMembers[] = {
    {"text", kTypeString, Kind::plain, true},
    {"empty_text", kTypeString, Kind::plain, true},
    {"style", kTypeNone, Kind::style, true},
    {"empty_style", kTypeNone, Kind::style, true},
    {"flow_target", kTypeNone, Kind::self, true},
    {"first_visible_line", kTypeInt32, Kind::plain, true},
    {"last_visible_line", kTypeInt32, Kind::plain, false},
    {"line_count", kTypeInt32, Kind::plain, false},
    {"first_visible_character", kTypeInt32, Kind::plain, true},
    {"last_visible_character", kTypeInt32, Kind::plain, false},
    {"multiline", kTypeBool, Kind::plain, true},
    {"word_wrap", kTypeBool, Kind::plain, true},
    {"formatting_marks", kTypeBool, Kind::plain, true},
    {"hide_password", kTypeBool, Kind::plain, true},
    {"ellipsis", kTypeBool, Kind::plain, true},
    {"LINES", kTypeUntypedPointer, Kind::plain, false},
    {"SPANS", kTypeUntypedPointer, Kind::plain, false},
    {"MODEL", kTypeUntypedPointer, Kind::plain, false},
};

const DeclarerRegistrar textStaticRegistrar("text_static_2d", declareTextStatic);

}  // namespace

TypeDescriptor* declareTextStatic(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* style = declareStyle(types);
  TypeDescriptor* owner = types.declareClass("text_static_2d", declareVisobj2d(types));
  if (owner == nullptr || style == nullptr) return nullptr;
  void* relayout = NativeBinder::onSet<&textStaticRelayout>();
  for (const Member& member : kMembers) {
    TypeCode code = member.code;
    if (member.kind == Kind::style) code = types.pointerTypeOfCode(style->code);
    if (member.kind == Kind::self) code = types.pointerTypeOfCode(owner->code);
    types.declareProperty(owner, member.name, code, member.relayout ? relayout : nullptr, nullptr);
  }
  NativeBinder bind(types, owner);
  bind.constructor<&initTextStatic>();
  bind.destructor<&destroyTextStatic>();
  bind.method<&textStaticSet>("set");
  return cache.keep(types, owner);
}

}  // namespace quarix
