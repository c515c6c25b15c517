#pragma once
// A `Types` with its built-ins declared on a fresh module.

#include <gtest/gtest.h>

#include "compiler/codegen/types.h"

namespace quarix::test {

class BuiltinTypesTest : public ::testing::Test {
protected:
  void SetUp() override {
    types.beginModule("test");
    types.pushScope();
    types.declareBuiltinTypes();
  }

  // The module function of a declared function: a native's is made on its
  // first call.
  llvm::Function* calleeOf(const TypedValue* function) {
    return types.calleeInCurrentModule(types.typeDescriptor(function->code));
  }

  Types types;
};

}  // namespace quarix::test
