#include <gtest/gtest.h>

#include <vector>

#include "compiler/codegen/function_name_index.h"

namespace quarix {
namespace {

std::vector<TypeCode> namedCodes(const FunctionNameIndex& index, int32_t nameId) {
  std::vector<TypeCode> codes;
  for (TypeCode code : index.named(nameId)) codes.push_back(code);
  return codes;
}

// Each name keeps its functions in the order they were declared, apart from
// the other names' functions declared between them.
TEST(FunctionNameIndexTest, KeepsEachNamesFunctionsInDeclarationOrder) {
  FunctionNameIndex index(2);  // less room than is used: the entries grow
  index.add(7, 100);
  index.add(3, 200);
  index.add(7, 101);
  index.add(9000, 300);  // an id far past the others
  index.add(7, 102);
  index.add(-1, 400);  // no name: not kept
  struct Case {
    int32_t nameId;
    std::vector<TypeCode> codes;
  };
  const Case cases[] = {
      {7, {100, 101, 102}}, {3, {200}}, {9000, {300}}, {4, {}}, {9001, {}}, {-1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(namedCodes(index, c.nameId), c.codes) << "name " << c.nameId;
  EXPECT_EQ(index.size(), 5u);
}

// Looking at a name's candidates may declare more functions (a pending
// class laid out on the way): the walk goes on over the grown entries and
// sees a function of the same name declared meanwhile.
TEST(FunctionNameIndexTest, AWalkSeesFunctionsDeclaredDuringIt) {
  FunctionNameIndex index;
  index.add(5, 1);
  std::vector<TypeCode> seen;
  for (TypeCode code : index.named(5)) {
    seen.push_back(code);
    if (code == 1) {
      for (TypeCode other = 10; other < 200; ++other) index.add(6, other);
      index.add(5, 2);
    }
  }
  EXPECT_EQ(seen, (std::vector<TypeCode>{1, 2}));
}

}  // namespace
}  // namespace quarix
