// The native binder: the code each C++ ABI type stands for, the signature a
// binding declares, and (at compile time) the bindings it refuses.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "common/temp_dir.h"
#include "compiler/binding/native_binder.h"
#include "support/log.h"
#include "types_fixture.h"

namespace quarix {

// A record with a value type's code, as value_types.h gives its records.
struct TestPoint {
  float x, y;
};
// Giving TestPoint a code is what lets addPoints bind with no code named: its pointers are
// expected to map to a pointer to vec2.
template <>
struct ValueTypeCode<TestPoint> {
  static constexpr TypeCode value = kTypeVec2;
};

namespace {

// Declared but not defined, so a pointer to it has no ABI code and a binding that uses it has to
// supply one.
struct OpaqueHandle;

// ---- natives whose signatures the bindings below read ----
ScriptString* textLeft(const ScriptString*, int32_t) { return nullptr; }
OpaqueHandle* splitText(const ScriptString*, const ScriptString*) { return nullptr; }
ScriptString* joinText(const OpaqueHandle*, const ScriptString*) { return nullptr; }
// The int32_t before the ellipsis is the count of the values that follow. Bindings expect it first
// and leave it out of the declared parameters.
void printAll(int32_t, ...) {}
// After the count, the const char* is an ordinary parameter, so it shows up in the mangled name
// while the count does not.
VAR* raiseAll(int32_t, const char*, ...) { return nullptr; }
uint32_t colorBits(uint32_t color) { return color; }
void assignColor(uint32_t*, uint32_t) {}
void assignText(ScriptString**, const ScriptString*) {}
char16_t* unitAt(ScriptString*, int32_t) { return nullptr; }
TestPoint* addPoints(const TestPoint*, const TestPoint*) { return nullptr; }
void recordStep(void*, int32_t) {}
void* recordParent(void*) { return nullptr; }
void recordCallback(void*) {}
int32_t notRecordCallback(void*, int32_t) { return 0; }
void noCount(const char*, ...) {}
// Throwing bad_alloc directly stands in for a failed allocation without using up memory. The three
// natives that do so cover an integer, a pointer and a void result.
int32_t allocatesTooMuch(int32_t) { throw std::bad_alloc(); }
ScriptString* textTooLong(const ScriptString*) { throw std::bad_alloc(); }
void fillsTooMuch(void*) { throw std::bad_alloc(); }

using binding::BindFault;
// check() returns the fault as a constant instead of failing to compile, so a refused binding can
// be compared in a static_assert. The bool passed to Plan says whether the native is bound as a
// method.
template <auto F, typename... Options>
constexpr BindFault globalFault = binding::Plan<F, false, Options...>::check();
template <auto F, typename... Options>
constexpr BindFault methodFault = binding::Plan<F, true, Options...>::check();

// The bindings the binder refuses, each for its own reason.
static_assert(globalFault<&textLeft> == BindFault::none);
static_assert(globalFault<&splitText> == BindFault::returnsMismatch, "a map result needs its code");
static_assert(globalFault<&textLeft, Returns> == BindFault::returnsMismatch, "a string result needs none");
static_assert(globalFault<&joinText> == BindFault::paramsCount, "the map parameter needs its code");
// Params counts the parameters whose C++ type has no code, not all of them. joinText has two, but
// its ScriptString already has a code, so one is needed.
static_assert(globalFault<&joinText, Params<2>> == BindFault::paramsCount, "one code, not two");
static_assert(globalFault<&joinText, Params<1>> == BindFault::none);
static_assert(globalFault<&printAll> == BindFault::moreMismatch, "a C variadic native names its values");
// The same fault covers the opposite mistake: textLeft has no ellipsis, so there are no further
// values for More to describe.
static_assert(globalFault<&textLeft, More<double>> == BindFault::moreMismatch);
// The fixed parameter here is a const char*, which cannot be the count that a variadic binding
// expects first.
static_assert(globalFault<&noCount, More<double>> == BindFault::noCountFirst);
static_assert(globalFault<&printAll, More<OpaqueHandle*>> == BindFault::moreUnknown);
// As names a position, counted from zero, or kResult for the return value. A colour fits here
// because both places are a uint32_t.
static_assert(globalFault<&colorBits, As<0, kTypeColor>, As<kResult, kTypeColor>> == BindFault::none);
static_assert(globalFault<&colorBits, As<0, kTypeDatetime>> == BindFault::badRetype, "a datetime is an int64_t");
// Each As would be accepted alone; naming position 0 twice is what is refused.
static_assert(globalFault<&colorBits, As<0, kTypeColor>, As<0, kTypeColor>> == BindFault::badRetype);
// Position 1 is an int32_t, and matching the width of a colour's uint32_t is not enough.
static_assert(globalFault<&textLeft, As<1, kTypeColor>> == BindFault::badRetype);
static_assert(globalFault<&textLeft, int> == BindFault::unknownOption);
static_assert(globalFault<&recordStep> == BindFault::paramsCount, "a global has no receiver");
static_assert(methodFault<&recordStep> == BindFault::none, "a method's first pointer is its receiver");
// Only the first pointer is taken as the receiver. A void* result still needs its code, which the
// method test below supplies with returns(self).
static_assert(methodFault<&recordParent> == BindFault::returnsMismatch);
static_assert(globalFault<42> == BindFault::notAFunction);

class NativeBinderTest : public test::BuiltinTypesTest {
protected:
  // EXPECT_NE records a failure and carries on, so a null function is passed back as a null
  // descriptor instead of being dereferenced here.
  const TypeDescriptor* functorOf(const TypedValue* function) {
    EXPECT_NE(function, nullptr);
    return function == nullptr ? nullptr : types.typeDescriptor(function->code);
  }
};

TEST_F(NativeBinderTest, EachAbiTypeHasItsCode) {
  struct Case {
    const char* type;
    bool known;
    TypeCode code;      // the table's, or kTypeNone
    TypeCode expected;
  };
  // Pointer codes are asked of the type table at run time, whereas the plain types in the rows
  // below have constant codes.
  const TypeCode pointerOfString = types.pointerTypeOfCode(kTypeString);
  const TypeCode pointerOfVar = types.pointerTypeOfCode(kTypeVar);
  const TypeCode pointerOfUint16 = types.pointerTypeOfCode(kTypeUint16);
  const TypeCode pointerOfInt32 = types.pointerTypeOfCode(kTypeInt32);
  const TypeCode pointerOfBool = types.pointerTypeOfCode(kTypeBool);
  const TypeCode pointerOfReal64 = types.pointerTypeOfCode(kTypeReal64);
  const TypeCode pointerOfVec2 = types.pointerTypeOfCode(kTypeVec2);
  // T appears in no argument and cannot be deduced, which is why the rows spell out
  // row.operator()<T>.
  const auto row = [&]<typename T>(const char* name, TypeCode expected) {
    // The untaken branch is discarded at compile time, so a type with no code still builds. Its
    // row then has known false and fails below with its name, instead of breaking the whole file.
    if constexpr (AbiCode<T>::known) {
      return Case{name, true, AbiCode<T>::code(types), expected};
    } else {
      return Case{name, false, kTypeNone, expected};
    }
  };
  const Case cases[] = {
      row.operator()<void>("void", kTypeVoid),
      row.operator()<bool>("bool", kTypeBool),
      row.operator()<int8_t>("int8_t", kTypeInt8),
      row.operator()<uint8_t>("uint8_t", kTypeUint8),
      row.operator()<int16_t>("int16_t", kTypeInt16),
      row.operator()<uint16_t>("uint16_t", kTypeUint16),
      row.operator()<int32_t>("int32_t", kTypeInt32),
      row.operator()<uint32_t>("uint32_t", kTypeUint32),
      row.operator()<int64_t>("int64_t", kTypeInt64),
      row.operator()<uint64_t>("uint64_t", kTypeUint64),
      row.operator()<float>("float", kTypeReal32),
      row.operator()<double>("double", kTypeReal64),
      row.operator()<ScriptString*>("ScriptString*", kTypeString),
      row.operator()<const ScriptString*>("const ScriptString*", kTypeString),
      row.operator()<const char*>("const char*", kTypeCstr),
      row.operator()<VAR*>("VAR*", kTypeVar),
      row.operator()<const VAR*>("const VAR*", kTypeVar),
      row.operator()<ScriptString**>("ScriptString**", pointerOfString),
      row.operator()<VAR**>("VAR**", pointerOfVar),
      row.operator()<char16_t*>("char16_t*", pointerOfUint16),
      row.operator()<int32_t*>("int32_t*", pointerOfInt32),
      row.operator()<bool*>("bool*", pointerOfBool),
      row.operator()<double*>("double*", pointerOfReal64),
      row.operator()<TestPoint*>("TestPoint*", pointerOfVec2),
      row.operator()<const TestPoint*>("const TestPoint*", pointerOfVec2),
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.known) << c.type;
    EXPECT_EQ(c.code, c.expected) << c.type;
  }

  // Types that say too little: the binding names their codes.
  static_assert(!AbiCode<void*>::known);
  static_assert(!AbiCode<const void*>::known);
  static_assert(!AbiCode<OpaqueHandle*>::known);
  static_assert(!AbiCode<char*>::known, "only a const char* is a cstr");
  static_assert(!AbiCode<char16_t>::known);
  static_assert(!AbiCode<const int32_t*>::known, "a reference is writable");
  static_assert(!AbiCode<long double>::known);
}

TEST_F(NativeBinderTest, SignaturesFollowTheCppTypes) {
  NativeBinder bind(types);
  // The map's code exists only at run time, so it is passed as a value to returns() or params().
  // Colour is a constant and can be a template argument of as.
  const TypeCode map = types.mapTypeOf(kTypeString);
  struct Case {
    const TypedValue* function;
    const char* mangled;
  };
  // The name reads as binding name, result, then parameters: for textLeft, "left", a string
  // pointer, then a string pointer and "i" for the int32_t. Rows 1, 2 and 3 are read again by
  // index below, so keep their order. A null name means the row is checked by its codes there.
  const Case cases[] = {
      {bind.global<&textLeft>("left"), "left__PZ6string__PZ6stringi"},
      {bind.global<&splitText>("split", returns(map)), nullptr},
      {bind.global<&joinText>("join", params(map)), nullptr},
      {bind.global<&printAll>("print", more<ScriptString*>), "print__v__PZ6stringz"},
      {bind.global<&raiseAll>("raise", more<VAR*>), "raise__PZ3var__PKcPZ3varz"},
      {bind.global<&colorBits>("to", as<kResult, kTypeColor>), "to__Z5color__j"},
      {bind.global<&assignColor>("aS", as<0, kTypeColor>, as<1, kTypeColor>), "aS__v__PZ5colorZ5color"},
      {bind.global<&assignText>("aS"), "aS__v__PPZ6stringPZ6string"},
      {bind.global<&unitAt>("ix"), "ix__Pt__PZ6stringi"},
      {bind.global<&addPoints>("pl"), "pl__PZ4vec2__PZ4vec2PZ4vec2"},
  };
  // Ten rows make ten bindings, so a binding added outside the table would break this count.
  EXPECT_EQ(bind.count(), std::size(cases));
  for (const Case& c : cases) {
    const TypeDescriptor* functor = functorOf(c.function);
    ASSERT_NE(functor, nullptr);
    if (c.mangled != nullptr) {
      EXPECT_EQ(functor->mangledName, c.mangled);
    }
  }
  const TypeDescriptor* split = functorOf(cases[1].function);
  EXPECT_EQ(split->returnCode, map);
  const TypeDescriptor* join = functorOf(cases[2].function);
  // The size is asserted before indexing. It also shows that params(map) filled the first
  // parameter without displacing the string.
  ASSERT_EQ(join->paramCodes.size(), 2u);
  EXPECT_EQ(join->paramCodes[0], map);
  const TypeDescriptor* print = functorOf(cases[3].function);
  EXPECT_TRUE(print->variadic);
  EXPECT_EQ(print->paramCodes, (std::vector<TypeCode>{kTypeString})) << "the count is the compiler's, not a parameter";
}

TEST_F(NativeBinderTest, MethodsTakeTheirReceiver) {
  TypeDescriptor* owner = types.declareClass("binder_probe", types.typeDescriptor(kClassObject));
  NativeBinder bind(types, owner);
  // Methods receive a pointer to the class, so this pointer code, not the class's own, is what
  // stands in for the void* receiver.
  const TypeCode self = types.pointerTypeOf(owner);
  EXPECT_EQ(bind.self(), self);
  const TypeDescriptor* step = functorOf(bind.method<&recordStep>("step"));
  EXPECT_EQ(step->paramCodes, (std::vector<TypeCode>{self, kTypeInt32}));
  const TypeDescriptor* parent = functorOf(bind.method<&recordParent>("parent", returns(self)));
  EXPECT_EQ(parent->returnCode, self);
  bool found = false;
  for (const MemberRecord* member : owner->members) found = found || member->name == "step";
  EXPECT_TRUE(found) << "a method is a member of its class";

  EXPECT_NE(bind.constructor<&recordCallback>(), nullptr);
  EXPECT_EQ(owner->constructor, types.declareConstructor(owner, nativeAddress(&recordCallback)));
  MemberRecord* flag =
      types.declareProperty(owner, "flag", kTypeInt32, NativeBinder::onSet<&recordCallback>(), nullptr);
  ASSERT_NE(flag->onSet, nullptr);
  // NativeBinder::onSet<&notRecordCallback>() does not compile: a callback is void(Record*).
  (void)&notRecordCallback;
}

// A native whose allocation fails gives its type's zero and a log line
// naming it, in place of ending the process inside compiled code.
TEST_F(NativeBinderTest, AFailedAllocationInANativeIsLoggedAndGivesZero) {
  test::TempDir dir;
  const std::string log = dir.file("log.txt");
  // The log path is shared by the process, so it is set before any guarded call and changed again
  // before the file is read and dir is destroyed.
  setLogFilePath(log);
  NativeBinder bind(types);
  // Binding comes first because the log lines below use the bound names. fillsTooMuch is left
  // unbound on purpose of contrast, and its line says "a native" instead.
  ASSERT_NE(bind.global<&allocatesTooMuch>("too_much"), nullptr);
  ASSERT_NE(bind.global<&textTooLong>("too_long"), nullptr);
  // The guard is called directly, with no compiled code in between. The argument 7 has no bearing
  // on the expected zero.
  EXPECT_EQ(GuardedNative<&allocatesTooMuch>::call(7), 0);
  EXPECT_EQ(GuardedNative<&textTooLong>::call(nullptr), nullptr);
  // There is no result to compare, so returning normally and the third log line are the evidence
  // that the exception was caught.
  GuardedNative<&fillsTooMuch>::call(nullptr);
  setLogFilePath("");
  // The whole file is compared, which fixes the order of the lines and allows one line for each
  // failure and nothing else.
  EXPECT_EQ(test::readFile(log),
            "error: 'too_much' ran out of memory; its result is empty.\n"
            "error: 'too_long' ran out of memory; its result is empty.\n"
            "error: a native ran out of memory; its result is empty.\n");
}

}  // namespace
}  // namespace quarix
