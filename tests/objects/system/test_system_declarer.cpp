// The Declarers of this library's classes and value types, run by the code
// generator: the records it lays out must be the native records.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <string>

#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "objects/messaging/messaging.h"
#include "objects/runtime_declarer.h"
#include "objects/core/program_record.h"
#include "objects/system/system_declarer.h"
#include "objects/system/system_record.h"
#include "objects/time/timer.h"
#include "objects/values/value_types.h"
#include "objects/values/value_types_declarer.h"

namespace quarix {
namespace {

class DeclarerTest : public ::testing::Test {
protected:
  void SetUp() override {
    types.beginModule("declarers");
    types.pushScope();
    types.declareBuiltinTypes();
    types.layoutPendingClasses(true);
    // These calls also bring the declarer units, and so their registrars,
    // into the test: a static library leaves out units nothing refers to.
    EXPECT_EQ(declareObjectClass(types), types.typeDescriptor(kClassObject)) << "cached";
    EXPECT_EQ(declareSystem(types), types.typeDescriptor(kClassSystem));
    EXPECT_EQ(declareVec2(types), types.typeDescriptor(kTypeVec2));
  }

  // Offset of own member i of a class (element 0 is the base record),
  // counted from the end of the base and placed after the shared object
  // header: the natives' records see the members there.
  uint64_t memberOffset(const TypeDescriptor* owner, unsigned member) {
    auto* structType = llvm::cast<llvm::StructType>(owner->llvmType);
    const llvm::StructLayout* layout = Jit::instance().dataLayout().getStructLayout(structType);
    const uint64_t base = Jit::instance().dataLayout().getTypeAllocSize(structType->getElementType(0));
    return layout->getElementOffset(member + 1) - base + sizeof(ObjectHeaderLayout);
  }

  uint64_t sizeOf(const TypeDescriptor* owner) { return types.typeSize(owner->code); }

  const MemberRecord* member(const TypeDescriptor* owner, const std::string& name) {
    for (const MemberRecord* m : owner->members) {
      if (m->name == name) return m;
    }
    for (const MemberRecord* m : owner->fields) {
      if (m->name == name) return m;
    }
    return nullptr;
  }

  Types types;
};

TEST_F(DeclarerTest, SystemRecordMatchesTheNativeLayout) {
  const TypeDescriptor* system = types.typeDescriptor(kClassSystem);
  ASSERT_NE(system, nullptr);
  const auto members = systemMembers();
  auto* st = llvm::cast<llvm::StructType>(system->llvmType);
  ASSERT_FALSE(st->isOpaque()) << "SYSTEM laid out: " << types.layoutClass(const_cast<TypeDescriptor*>(system), true);
  // Members first; the method slots of the natives follow them.
  ASSERT_GE(st->getNumElements(), members.size() + 1);
  // Up to the first embedded record: each embedded record carries a whole
  // object base of the code generator's, which the natives' records do not
  // (yet) agree on.
  for (unsigned i = 0; i < members.size(); ++i) {
    EXPECT_EQ(memberOffset(system, i), members[i].offset) << members[i].name;
  }
  EXPECT_EQ(sizeOf(system), sizeof(SystemRecord));
  EXPECT_EQ(Jit::instance().dataLayout().getTypeAllocSize(llvm::cast<llvm::StructType>(system->llvmType)->getElementType(0)), 24u);
  ASSERT_NE(member(system, "window_width"), nullptr);
  ASSERT_NE(member(system, "geographical_location"), nullptr);
  const TypeDescriptor* state = types.findClass("STATE");
  const TypeDescriptor* tuning = types.findClass("TUNING");
  ASSERT_NE(state, nullptr);
  ASSERT_NE(tuning, nullptr);
  for (unsigned i = 0; i < stateMembers().size(); ++i) EXPECT_EQ(memberOffset(state, i), stateMembers()[i].offset);
  for (unsigned i = 0; i < tuningMembers().size(); ++i) {
    EXPECT_EQ(memberOffset(tuning, i), tuningMembers()[i].offset);
  }
  EXPECT_GE(sizeOf(types.findClass("locale_info")), sizeof(LocaleInfoRecord));
}

TEST_F(DeclarerTest, TimerProgramAndServiceManagerRecords) {
  const TypeDescriptor* timer = types.findClass("TIMER");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(memberOffset(timer, 0), offsetof(TimerRecord, timerType));
  EXPECT_EQ(memberOffset(timer, 3), offsetof(TimerRecord, triggerTime));
  ASSERT_NE(types.findClass("timer_oneshot"), nullptr);
  ASSERT_NE(types.findClass("timer_periodic"), nullptr);
  ASSERT_EQ(timer->constants.size(), 2u);
  EXPECT_EQ(timer->constants[1]->name, "started");

  const TypeDescriptor* program = types.typeDescriptor(kClassProgram);
  EXPECT_EQ(memberOffset(program, 0), offsetof(ProgramRecord, exe));
  EXPECT_EQ(memberOffset(program, 3), offsetof(ProgramRecord, manifest));
}

TEST_F(DeclarerTest, ValueTypesCarryTheirMembersAndConstants) {
  const TypeDescriptor* color = types.typeDescriptor(kTypeColor);
  size_t named = 0;
  for (const ConstantRecord* constant : color->constants) {
    if (constant->code == kTypeColor) ++named;
  }
  EXPECT_EQ(named, 148u);
  EXPECT_EQ(color->constants.back()->name, "transparent");
  EXPECT_NE(member(types.typeDescriptor(kTypeVec2), "y"), nullptr);
  EXPECT_NE(member(types.typeDescriptor(kTypeVertex), "binormal_z"), nullptr);
  EXPECT_NE(member(types.typeDescriptor(kTypeMat4), "m15"), nullptr);
  EXPECT_NE(member(types.typeDescriptor(kTypeQuat), "w"), nullptr);
  EXPECT_NE(member(types.typeDescriptor(kTypeDatetime), "yearday"), nullptr);
  EXPECT_NE(member(types.typeDescriptor(kTypeQuatTrack), "frame"), nullptr);
}

}  // namespace
}  // namespace quarix
