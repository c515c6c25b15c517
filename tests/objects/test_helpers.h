#pragma once
// Small helpers shared by the runtime-library tests: script strings from
// UTF-8 literals and back, and boxes of a given type.

#include <cstring>
#include <string>

#include "support/memory.h"
#include "script/script_string.h"
#include "support/text_encoding.h"
#include "script/var.h"

namespace quarix::test {

inline ScriptString* str(const char* utf8) {
  if (utf8 == nullptr) return nullptr;
  ScriptString* s = newScriptString();
  s->assign(utf8ToWide(utf8, std::strlen(utf8)));
  return s;
}

inline std::string utf8(const ScriptString* s) { return toUtf8OrEmpty(s); }

template <typename T>
VAR* boxed(TypeCode type, T value) {
  VAR* box = newBoxedVar(type);
  writePayload<T>(*box, value);
  return box;
}

inline VAR* boxedString(const char* text) {
  VAR* box = newBoxedVar(kTypeString);
  box->payload.integer = 0;
  box->payload.string = str(text);
  return box;
}

}  // namespace quarix::test
