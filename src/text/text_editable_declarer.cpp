// The Declarer of text_editable_2d: its members in record order with their
// change routines and aliases, the focus natives and the commands.
#include "compiler/binding/declarations.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "text/input_panel_host.h"
#include "text/text_declarers.h"
#include "text/text_editable_natives.h"

namespace quarix {
namespace {

// One row of the member table. The code kTypeNone is a placeholder that declareTextEditable
// replaces with a real type before the member is declared.
struct Member {
  const char* name;
  TypeCode code;
  // Null where an assignment runs no routine: cursor_offset has none, while setting cursor_pos
  // calls textOnSetCursorPos.
  void* onSet;
};

// In the order of TextEditable2dRecord.
const Member kMembers[] = {
    {"LAST_FOCUS", kTypeNone, nullptr},  // a reference to an object
    {"cursor_offset", kTypeInt32, nullptr},
    {"selection_offset", kTypeInt32, nullptr},
    {"cursor_pos", kTypeVec2, NativeBinder::onSet<&textOnSetCursorPos>()},
    {"selection_pos", kTypeVec2, NativeBinder::onSet<&textOnSetSelectionPos>()},
    {"insert_mode", kTypeBool, NativeBinder::onSet<&textOnSetDirty>()},
    {"tip_visible", kTypeBool, NativeBinder::onSet<&textOnSetTipVisible>()},
    {"tip_default_mode", kTypeInt32, NativeBinder::onSet<&textOnSetTipDefaultMode>()},
    {"tip_size", kTypeVec2, nullptr},
    {"tip_position", kTypeVec2, NativeBinder::onSet<&textOnSetTipPosition>()},
    {"_hwndTip", kTypeUntypedPointer, nullptr},
    {"_pTip", kTypeUntypedPointer, nullptr},
    {"SIZE_LEFT", kTypeInt32, nullptr},
    {"SIZE_RIGHT", kTypeInt32, nullptr},
    {"AT_END_OF_TEXT", kTypeBool, nullptr},
};

// Other names of a member (its position above) or of one of its components.
struct Alias {
  const char* name;
  // Zero-based index into kMembers, so a row inserted there shifts the numbers in kAliases. 8 is
  // tip_size and 9 is tip_position; the 4 of selection_start is selection_pos, the vector, and not
  // selection_offset.
  int32_t member;
  int32_t component;  // -1: the member itself
};

constexpr Alias kAliases[] = {
    {"selection_start", 4, -1}, {"tip_width", 8, 0}, {"tip_height", 8, 1}, {"tip_x", 9, 0}, {"tip_y", 9, 1},
};

// Nothing in this file reads the object: it exists for what its constructor does with the name and
// the function.
const DeclarerRegistrar textEditableRegistrar("text_editable_2d", declareTextEditable);

}  // namespace

// Returns the descriptor the cache has for these types, or else declares the class on top of the
// static text class and adds the members, the aliases and the natives in that order. Null when the
// class cannot be declared, and then nothing is cached.
TypeDescriptor* declareTextEditable(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // The base comes straight from its own class-definition function, so it has been asked for
  // before this class is declared.
  TypeDescriptor* owner = types.declareClass("text_editable_2d", declareTextStatic(types));
  if (owner == nullptr) return nullptr;
  for (const Member& member : kMembers) {
    // The code of a pointer to an object is obtained from this Declarations at run time, so the
    // constant table cannot hold it. LAST_FOCUS is the row this serves.
    const TypeCode code = member.code == kTypeNone ? types.pointerTypeOfCode(kClassObject) : member.code;
    types.declareProperty(owner, member.name, code, member.onSet, nullptr);
  }
  for (const Alias& alias : kAliases) {
    if (alias.component < 0) {
      // The type is fixed to a vector because selection_start, the one alias of a whole member,
      // names a vector. An alias of a whole member of another type would need its own code here.
      types.declareField(owner, alias.name, kTypeVec2, {alias.member});
    } else {
      // The path has two steps, the member and then its component, and ends at a single real:
      // tip_height is {8, 1}, the second component of tip_size.
      types.declareField(owner, alias.name, kTypeReal32, {alias.member, alias.component});
    }
  }
  NativeBinder bind(types, owner);
  bind.constructor<&createInputPanelHost>();
  bind.destructor<&destroyTextEditable>();
  // The string is the name a script calls, and it need not resemble the native's. Renaming a
  // native touches only this list, while changing a string breaks the scripts that use it.
  bind.method<&textSetFocus>("sF");
  bind.method<&textClearFocus>("cF");
  bind.method<&textSetInsertMode>("set_insert_mode");
  bind.method<&textSetReplaceMode>("set_replace_mode");
  bind.method<&textDeleteLeft>("delete_left");
  bind.method<&textDeleteRight>("delete_right");
  bind.method<&textSelectLeft>("select_left");
  bind.method<&textSelectRight>("select_right");
  bind.method<&textSelectUp>("select_up");
  bind.method<&textSelectDown>("select_down");
  bind.method<&textSelectToStartOfLine>("select_to_start_of_line");
  bind.method<&textSelectToEndOfLine>("select_to_end_of_line");
  bind.method<&textSelectToStartOfText>("select_to_start_of_text");
  bind.method<&textSelectToEndOfText>("select_to_end_of_text");
  bind.method<&textSelectNone>("select_none");
  bind.method<&textCursorLeft>("cursor_left");
  bind.method<&textCursorRight>("cursor_right");
  bind.method<&textCursorUp>("cursor_up");
  bind.method<&textCursorDown>("cursor_down");
  bind.method<&textCursorToStartOfLine>("cursor_to_start_of_line");
  bind.method<&textCursorToEndOfLine>("cursor_to_end_of_line");
  bind.method<&textCursorToStartOfText>("cursor_to_start_of_text");
  bind.method<&textCursorToEndOfText>("cursor_to_end_of_text");
  bind.method<&textCut>("cut");
  bind.method<&textCopy>("copy");
  bind.method<&textPaste>("paste");
  // Declared, and doing nothing.
  bind.method<&textDoNothing>("delete_line");
  // All these names share one native. To give one of them an effect, bind it to a native of its
  // own; a change to textDoNothing would reach every one of them.
  bind.method<&textDoNothing>("delete_to_end_of_line");
  bind.method<&textDoNothing>("delete_to_start_of_line");
  bind.method<&textDoNothing>("delete_to_end_of_text");
  bind.method<&textDoNothing>("delete_to_start_of_text");
  bind.method<&textDoNothing>("select_line");
  bind.method<&textDoNothing>("select_word");
  bind.method<&textDoNothing>("cursor_right_extend");
  bind.method<&textDoNothing>("cursor_down_extend");
  bind.method<&textDoNothing>("insert_line");
  bind.method<&textDoNothing>("goto");
  bind.method<&textDoNothing>("goto_line");
  bind.method<&textInsertRight>("insert_right");
  bind.method<&textDoNothingWithCode>("insert_left");
  bind.method<&textPokeKey>("poke_key");
  // Reached only after everything is declared, so the descriptor put in the cache is a complete
  // one.
  return cache.keep(types, owner);
}

}  // namespace quarix
