#pragma once
// Where the compiled layout puts a class's own members and a value type's
// fields, for the tests that check a native record struct against what the
// code generator lays out.

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"

namespace quarix::test {

inline const llvm::StructLayout* compiledLayout(const TypeDescriptor* owner) {
  return Jit::instance().dataLayout().getStructLayout(llvm::cast<llvm::StructType>(owner->llvmType));
}

// Byte offset of the own member `name` in the class's record; -1 when the
// class has no such member in its record. The bases come first.
inline int64_t memberOffset(const TypeDescriptor* owner, const std::string& name) {
  unsigned element = static_cast<unsigned>(owner->bases.size());
  for (const MemberRecord* member : owner->members) {
    if (!member->inRecord) continue;
    if (member->name == name) return static_cast<int64_t>(compiledLayout(owner)->getElementOffset(element));
    ++element;
  }
  return -1;
}

// Byte offset of the value type's field `name` (a path of one step); -1
// when it has none.
inline int64_t fieldOffset(const TypeDescriptor* owner, const std::string& name) {
  for (const MemberRecord* field : owner->fields) {
    if (field->name != name || field->indexPath.size() != 1) continue;
    return static_cast<int64_t>(
        compiledLayout(owner)->getElementOffset(static_cast<unsigned>(field->indexPath[0])));
  }
  return -1;
}

// The class's own members in its record, in order, with their offsets.
inline std::vector<std::pair<std::string, uint64_t>> ownRecordMembers(const TypeDescriptor* owner) {
  std::vector<std::pair<std::string, uint64_t>> members;
  const llvm::StructLayout* layout = compiledLayout(owner);
  unsigned element = static_cast<unsigned>(owner->bases.size());
  for (const MemberRecord* member : owner->members) {
    if (member->inRecord) members.emplace_back(member->name, layout->getElementOffset(element++));
  }
  return members;
}

// Checks the class's own record members against a table of {name, offset}
// rows (the native record's offsetof values), in order.
template <typename Rows>
void expectOwnRecordMembers(const TypeDescriptor* owner, const Rows& expected) {
  ASSERT_NE(owner, nullptr);
  ASSERT_FALSE(llvm::cast<llvm::StructType>(owner->llvmType)->isOpaque()) << owner->name;
  const auto actual = ownRecordMembers(owner);
  ASSERT_EQ(actual.size(), std::size(expected)) << owner->name << ": own members, in order";
  size_t i = 0;
  for (const auto& row : expected) {
    EXPECT_EQ(actual[i].first, std::string(row.name)) << owner->name << " member " << i;
    EXPECT_EQ(actual[i].second, static_cast<uint64_t>(row.offset)) << owner->name << "." << row.name;
    ++i;
  }
}

}  // namespace quarix::test
