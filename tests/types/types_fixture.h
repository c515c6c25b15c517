#pragma once
// A `Types` with its built-ins declared on a fresh module.

#include <gtest/gtest.h>

#include "compiler/types/types.h"

namespace quarix::test {

class BuiltinTypesTest : public ::testing::Test {
protected:
  void SetUp() override {
    types.beginModule("test");
    types.pushScope();
    types.declareBuiltinTypes();
  }

  Types types;
};

}  // namespace quarix::test
