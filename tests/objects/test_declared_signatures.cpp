// Every type the library's Declarers make, in the order they make it, with
// its mangled name: natives are linked to compiled programs by those names
// and classes by those codes, so a change in any declarer's binding shows
// up here line by line. QUARIX_WRITE_SIGNATURES=<file> writes the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler/codegen/types.h"
#include "objects/runtime_declarer.h"
#include "objects/system/system_declarer.h"
#include "objects/values/value_types_declarer.h"

#ifndef QUARIX_SIGNATURES_FIXTURE
#error "QUARIX_SIGNATURES_FIXTURE names the expected list"
#endif

namespace quarix {
namespace {

std::string memberLine(const MemberRecord& member) {
  std::ostringstream line;
  line << "  member " << member.name << " " << member.code;
  if (member.onSet != nullptr) line << " on_set " << member.onSet->code;
  if (member.onGet != nullptr) line << " on_get " << member.onGet->code;
  for (int32_t index : member.indexPath) line << " ." << index;
  return line.str();
}

std::string signatureList(const Types& types) {
  std::ostringstream list;
  for (const TypeDescriptor* type : types.userTypes) {
    list << type->code << " " << static_cast<int32_t>(type->kind) << " " << type->mangledName;
    if (type->kind == TypeKind::functor) {
      list << (type->variadic ? " variadic" : "") << (type->nativeAddress != nullptr ? " native" : "");
    }
    list << "\n";
    if (type->kind != TypeKind::klass) continue;
    for (const MemberRecord* member : type->members) list << memberLine(*member) << "\n";
    for (const ConstantRecord* constant : type->constants) list << "  constant " << constant->name << "\n";
  }
  return list.str();
}

TEST(DeclaredSignatures, MatchTheRecordedList) {
  Types types;
  types.beginModule("signatures");
  types.pushScope();
  types.declareBuiltinTypes();
  // These references bring every declarer unit (and its registrar) into
  // the test binary.
  ASSERT_NE(declareObjectClass(types), nullptr);
  ASSERT_NE(declareSystem(types), nullptr);
  ASSERT_NE(declareVec2(types), nullptr);
  ASSERT_EQ(lastRuntimeNativeCount(), kRuntimeNativeCount);
  const std::string actual = signatureList(types);
  if (const char* out = std::getenv("QUARIX_WRITE_SIGNATURES")) std::ofstream(out) << actual;

  std::ifstream fixture(QUARIX_SIGNATURES_FIXTURE);
  ASSERT_TRUE(fixture) << "cannot read " << QUARIX_SIGNATURES_FIXTURE;
  std::ostringstream expected;
  expected << fixture.rdbuf();
  std::istringstream expectedLines(expected.str());
  std::istringstream actualLines(actual);
  std::string want, got;
  for (int line = 1; std::getline(expectedLines, want); ++line) {
    ASSERT_TRUE(std::getline(actualLines, got)) << "list ends before line " << line << ": " << want;
    ASSERT_EQ(got, want) << "line " << line;
  }
  EXPECT_FALSE(std::getline(actualLines, got)) << "more types than recorded, first: " << got;
}

}  // namespace
}  // namespace quarix
