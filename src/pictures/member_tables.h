#pragma once
// Member and alias tables of the picture, texture and buffer classes, and
// their declaring: one row per member in record order.
#include <cstdint>
#include <span>

#include "compiler/binding/declarations.h"

namespace quarix::pictures {

struct Member {
  const char* name;
  TypeCode code;
  void* onSet;
};

// A component (or, with -1, the whole) of own member `member`.
struct Alias {
  const char* name;
  TypeCode code;
  int32_t member;
  int32_t component;
};

inline void declareMembers(Declarations& types, TypeDescriptor* owner, std::span<const Member> members) {
  for (const Member& member : members) types.declareProperty(owner, member.name, member.code, member.onSet, nullptr);
}

inline void declareAliases(Declarations& types, TypeDescriptor* owner, std::span<const Alias> aliases) {
  for (const Alias& alias : aliases) {
    if (alias.component < 0) {
      types.declareField(owner, alias.name, alias.code, {alias.member});
    } else {
      types.declareField(owner, alias.name, alias.code, {alias.member, alias.component});
    }
  }
}

}  // namespace quarix::pictures
