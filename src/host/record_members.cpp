/*
 * Finds where a named member lies in a class's record by asking LLVM's data layout for the class's
 * structure. One recursive search serves each lookup and yields both the byte offset and the
 * member's type code. The address lookups add that offset to the record pointer, so the record
 * must really be of the class given as owner.
 */
#include "host/record_members.h"

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"

namespace quarix {
namespace {

// On failure both outputs keep the values they came in with.
bool offsetIn(const TypeDescriptor* descriptor, const std::string& name, uint64_t& offset, TypeCode& code) {
  auto* structType = llvm::dyn_cast_or_null<llvm::StructType>(descriptor->llvmType);
  if (structType == nullptr || structType->isOpaque()) return false;
  const llvm::StructLayout* layout = Jit::instance().dataLayout().getStructLayout(structType);
  // Runs backwards, so of two record members with the same name the later one wins.
  for (size_t i = descriptor->members.size(); i-- > 0;) {
    const MemberRecord* member = descriptor->members[i];
    if (member->name != name || member->isEvent || !member->inRecord) continue;
    // Bases occupy the first elements, so a member's index is not its element number. A match
    // without a usable element ends the search; the bases are not tried.
    const int32_t element = recordElementOf(*descriptor, i);
    if (element < 0 || static_cast<unsigned>(element) >= structType->getNumElements()) return false;
    offset = layout->getElementOffset(static_cast<unsigned>(element));
    code = member->code;
    return true;
  }
  // Base b is element b of the structure. With a base at byte 16 and the member at byte 8 inside
  // it, the result is 24.
  for (size_t b = descriptor->bases.size(); b-- > 0;) {
    uint64_t inner = 0;
    if (!offsetIn(descriptor->bases[b], name, inner, code)) continue;
    offset = layout->getElementOffset(static_cast<unsigned>(b)) + inner;
    return true;
  }
  return false;
}

}  // namespace

bool memberOffset(Types& types, TypeCode owner, const std::string& name, uint64_t& offset) {
  TypeCode code = kTypeNone;
  const TypeDescriptor* descriptor = types.typeDescriptor(owner);
  return descriptor != nullptr && offsetIn(descriptor, name, offset, code);
}

void* memberAddress(Types& types, void* record, TypeCode owner, const std::string& name) {
  uint64_t offset = 0;
  if (record == nullptr || !memberOffset(types, owner, name, offset)) return nullptr;
  return static_cast<char*>(record) + offset;
}

void* typedMemberAddress(Types& types, void* record, TypeCode owner, const std::string& name, TypeCode type) {
  uint64_t offset = 0;
  TypeCode code = kTypeNone;
  const TypeDescriptor* descriptor = types.typeDescriptor(owner);
  if (record == nullptr || descriptor == nullptr || !offsetIn(descriptor, name, offset, code) || code != type) {
    return nullptr;
  }
  return static_cast<char*>(record) + offset;
}

}  // namespace quarix
