/*
 * Checks what the runtime declarer adds to a new Types object: the native table, the constants of
 * the builtin types and the object class. The fixture opens a module and a scope and declares the
 * builtin types, after which each test only reads the result. Constants are compared by name and
 * position, so a reordering fails as well as a missing entry.
 */
#include "objects/runtime_declarer.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/codegen/types.h"

namespace quarix {
namespace {

class RuntimeDeclarerTest : public ::testing::Test {
protected:
  void SetUp() override {
    types.beginModule("runtime");
    types.pushScope();
    types.declareBuiltinTypes();
  }

  std::vector<std::string> constantNames(TypeCode code) {
    std::vector<std::string> names;
    for (const ConstantRecord* constant : types.typeDescriptor(code)->constants) names.push_back(constant->name);
    return names;
  }

  const ConstantRecord* constant(TypeCode code, const char* name) {
    for (const ConstantRecord* record : types.typeDescriptor(code)->constants) {
      if (record->name == name) return record;
    }
    return nullptr;
  }

  Types types;
};

TEST_F(RuntimeDeclarerTest, DeclaresTheWholeTable) {
  // Nothing is declared in this test: the count was left behind by the declarations in SetUp.
  EXPECT_EQ(lastRuntimeNativeCount(), kRuntimeNativeCount);
}

TEST_F(RuntimeDeclarerTest, ConstantsInTheirOrder) {
  EXPECT_EQ(constantNames(kTypeBool), (std::vector<std::string>{"false", "true"}));
  for (TypeCode code : {kTypeUint8, kTypeUint16, kTypeUint32, kTypeUint64, kTypeInt8, kTypeInt16, kTypeInt32,
                        kTypeInt64}) {
    EXPECT_EQ(constantNames(code), (std::vector<std::string>{"max", "min"})) << code;
  }
  const std::vector<std::string> reals{"digits", "epsilon", "infinity", "mantissa", "max", "min", "nan"};
  EXPECT_EQ(constantNames(kTypeReal32), reals);
  EXPECT_EQ(constantNames(kTypeReal64), reals);
  EXPECT_EQ(constant(kTypeReal32, "digits")->code, kTypeUint32) << "digits is a uint32 constant";
  EXPECT_EQ(types.constantIntValue(constant(kTypeInt8, "min")->value), -128);
  // Compared as text because this value, 2^64 - 1, does not fit a signed 64-bit integer.
  EXPECT_EQ(types.constantText(constant(kTypeUint64, "max")->value), "18446744073709551615");
  EXPECT_EQ(types.constantText(constant(kTypeInt64, "min")->value), "-9223372036854775808");
}

TEST_F(RuntimeDeclarerTest, ObjectClassHasItsHeader) {
  const TypeDescriptor* object = types.typeDescriptor(kClassObject);
  ASSERT_NE(object, nullptr);
  // Asserted before the first three members are read by index. Later members may be added freely,
  // but these three must keep their places.
  ASSERT_GE(object->members.size(), 3u);
  EXPECT_EQ(object->members[0]->name, "NAMEREF");
  EXPECT_EQ(object->members[1]->name, "LAYER");
  EXPECT_EQ(object->members[2]->name, "type");
  EXPECT_NE(object->destructorNative, nullptr);
  EXPECT_EQ(declareObjectClass(types), object) << "a second run for the same Types returns the cached class";
}

}  // namespace
}  // namespace quarix
