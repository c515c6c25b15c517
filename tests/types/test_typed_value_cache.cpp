#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "compiler/codegen/typed_value_cache.h"

namespace quarix {
namespace {

// Each (LLVM value, code) pair keeps one typed value, through the table's
// growth, including many pairs that share one LLVM value (null among them,
// as natives not yet called have no function).
TEST(TypedValueCacheTest, EachPairKeepsItsOneValueThroughGrowth) {
  TypedValueCache cache(4);  // far less room than is used
  std::deque<TypedValue> store;
  static char bytes[64];
  std::vector<llvm::Value*> values = {nullptr};
  for (char& byte : bytes) values.push_back(reinterpret_cast<llvm::Value*>(&byte));
  int made = 0;
  auto get = [&](llvm::Value* value, TypeCode code) {
    return cache.find(value, code, [&] {
      ++made;
      return &store.emplace_back(TypedValue{code, value});
    });
  };
  std::vector<TypedValue*> first;
  for (llvm::Value* value : values) {
    for (TypeCode code = -3; code < 40; ++code) first.push_back(get(value, code));
  }
  EXPECT_EQ(made, static_cast<int>(values.size() * 43));
  EXPECT_EQ(cache.size(), values.size() * 43);
  size_t at = 0;
  for (llvm::Value* value : values) {
    for (TypeCode code = -3; code < 40; ++code, ++at) {
      TypedValue* again = get(value, code);
      ASSERT_EQ(again, first[at]);
      EXPECT_EQ(again->value, value);
      EXPECT_EQ(again->code, code);
    }
  }
  EXPECT_EQ(made, static_cast<int>(values.size() * 43)) << "nothing made twice";
}

}  // namespace
}  // namespace quarix
