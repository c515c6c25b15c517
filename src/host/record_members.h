#pragma once
// Where a named member of a class sits in the class's record, by the
// class's laid-out structure (its bases first, then its members in order).

#include <cstdint>
#include <string>

#include "script/type_code.h"

namespace quarix {

class Types;

// The byte offset of the member, searched in the class and then its bases;
// false when there is no such member or the class is not laid out.
bool memberOffset(Types& types, TypeCode owner, const std::string& name, uint64_t& offset);

// The address of the member in a record of that class; null when unknown.
void* memberAddress(Types& types, void* record, TypeCode owner, const std::string& name);
// The same, and null too when the member is not of that type.
void* typedMemberAddress(Types& types, void* record, TypeCode owner, const std::string& name, TypeCode type);

}  // namespace quarix
