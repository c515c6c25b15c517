// Type codes, descriptor names, mangling and typed constants.
#include <cmath>
#include <limits>

#include <llvm/ADT/APInt.h>
#include <llvm/IR/Constants.h>

#include "script/name_table.h"
#include "types_fixture.h"

namespace quarix {
namespace {

using test::BuiltinTypesTest;

// Runs each test against a newly built `Types`, because the fixture declares the built-ins again
// for every test. The checks go from a type code to its descriptor, from descriptors to mangled
// function names, and from codes with LLVM constants to typed values and their texts. Codes are
// the common key: tests that need a map, array, pointer or functor first ask the table to make it,
// then look the result up by the code they get back. Most tests walk a table of rows holding input
// and expected result, so a new case is usually just a new row.
struct BasicCase {
  TypeCode code;
  const char* name;
  const char* mangled;
  uint64_t size;  // allocation size on x86-64; 0 for void
};

// The basic type table: names, mangled names and the sizes of their layouts.
constexpr BasicCase kBasicCases[] = {
    {-59, "void", "v", 0},
    {-58, "bool", "b", 1},
    {-57, "uint8", "h", 1},
    {-56, "uint16", "t", 2},
    {-55, "uint32", "j", 4},
    {-54, "uint64", "y", 8},
    {-53, "int8", "c", 1},
    {-52, "int16", "s", 2},
    {-51, "int32", "i", 4},
    {-50, "int64", "x", 8},
    {-49, "real32", "f", 4},
    {-48, "real64", "d", 8},
    {-47, "color", "Z5color", 4},
    {-46, "datetime", "Z8datetime", 8},
    {-45, "time_unix", "Z9time_unix", 8},
    {-44, "cstr", "PKc", 8},
    {-43, "string", "PZ6string", 8},
    {-42, "var", "PZ3var", 8},  // a pointer to the boxed variant
    {-41, "vec2", "Z4vec2", 8},
    {-40, "vec3", "Z4vec3", 12},
    {-39, "vec4", "Z4vec4", 16},
    {-38, "quat", "Z4quat", 16},
    {-37, "mat3", "Z4mat3", 40},
    {-36, "mat4", "Z4mat4", 68},
    {-35, "vertex", "Z6vertex", 60},
    {-32, "angle32", "PZ7angle32", 4},
    {-31, "vec3_track", "Z10vec3_track", 16},
    {-30, "quat_track", "Z10quat_track", 20},
    {-29, "bone", "Z4bone", 424},
    {-28, "bone_weight", "Z11bone_weight", 16},
    {-27, "map", "PZ3map", 8},
    {-26, "void", "Pv", 8},
};

// The code is the key here, not the name: -59 and -26 are both called "void", and only the mangled
// names "v" and "Pv" and the sizes 0 and 8 tell them apart.
TEST_F(BuiltinTypesTest, BasicTypesHaveTheirNamesAndLayouts) {
  for (const BasicCase& c : kBasicCases) {
    SCOPED_TRACE(c.name);
    const TypeDescriptor* descriptor = types.typeDescriptor(c.code);
    // A missing descriptor ends the whole test, since the lines below read through the pointer;
    // later rows are then not checked.
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->code, c.code);
    EXPECT_EQ(descriptor->kind, TypeKind::basic);
    EXPECT_EQ(descriptor->name, c.name);
    EXPECT_EQ(descriptor->mangledName, c.mangled);
    EXPECT_EQ(types.typeSize(c.code), c.size);
  }
}

// The code -33 lies between -35 and -32, which do have types, so a lookup that tests only the
// outer limits of the basic range would fail here.
TEST_F(BuiltinTypesTest, CodesWithoutTypesHaveNoDescriptor) {
  for (TypeCode code : {-62, -61, -60, -33, -63, -100, 100000}) {
    EXPECT_EQ(types.typeDescriptor(code), nullptr) << code;
  }
  // User types count up from 0, so the size of the list is the first code not yet given out. It
  // catches a bounds check that is off by one.
  EXPECT_EQ(types.typeDescriptor(static_cast<TypeCode>(types.userTypes.size())), nullptr);
}

TEST_F(BuiltinTypesTest, Vec4AndQuatShareOneLlvmType) {
  EXPECT_TRUE(types.sameLlvmType(kTypeVec4, kTypeQuat));
  EXPECT_FALSE(types.sameLlvmType(kTypeVec3, kTypeVec4));
  // A code without a type does not match even itself, so a true result means that both codes have
  // an LLVM type.
  EXPECT_FALSE(types.sameLlvmType(kTypeNone, kTypeNone));
}

// The expected text is the name, the result and the parameters, joined by double underscores:
// `main` returning int32 without parameters gives "main__i__v". An empty parameter list is written
// "v", and a variadic one ends in "z".
struct MangleCase {
  const char* name;
  bool variadic;
  TypeCode result;
  std::vector<TypeCode> params;
  const char* expected;
};

TEST_F(BuiltinTypesTest, MangledFunctionNames) {
  const std::vector<MangleCase> cases = {
      {"f", false, kTypeVoid, {}, "f__v__v"},
      {"f", true, kTypeVoid, {}, "f__v__z"},  // variadic without parameters
      {"g", true, kTypeInt32, {kTypeCstr}, "g__i__PKcz"},
      {"main", false, kTypeInt32, {}, "main__i__v"},
      {"on_init", false, kTypeVoid, {}, "on_init__v__v"},
      {"source", false, kTypeVoid, {kTypeCstr, kTypeInt32}, "source__v__PKci"},
      {"h", false, kTypeNone, {kTypeNone}, "h____"},  // codes without descriptors contribute nothing
      {"C1", false, kTypeVoid, {kClassObjectPointer}, "C1__v__PZ6object"},
  };
  // In the row for "h" the parameter list holds one code, so it does not count as empty and gets
  // no "v"; both separators stay, which leaves "h____".
  for (const MangleCase& c : cases) {
    EXPECT_EQ(types.mangleName(c.name, c.variadic, c.result, c.params), c.expected);
  }
}

TEST_F(BuiltinTypesTest, MangledListFormsEndAtTheEndOrVariadicMarker) {
  EXPECT_EQ(types.mangleNameList("printf", kTypeVoid, {kTypeCstr, kVariadicMarker}), "printf__v__PKcz");
  // The third code stands after the end marker and must not be read: one "i" follows the result,
  // not two.
  EXPECT_EQ(types.mangleNameList("abs", kTypeInt32, {kTypeInt32, kEndOfCodes, kTypeInt32}), "abs__i__i");
  // Code 0 is class "object": a parameter like any other, not the end.
  EXPECT_NE(types.mangleNameList("f", kTypeVoid, {kClassObject, kEndOfCodes}), "f__v__v");
  // The variadic marker alone writes "z" in place of the "v" that an empty list gets.
  EXPECT_EQ(types.mangleNameList("f", kTypeVoid, {kVariadicMarker}), "f__v__z");
  EXPECT_EQ(types.mangleNameList("f", kTypeVoid, {}), "f__v__v");
}

// A derived name wraps the mangled name of its element: "A4_" before "Z4vec3" is an array of four.
// A pointer keeps the plain name "vec3", so only the mangled name shows that it is one.
TEST_F(BuiltinTypesTest, DerivedTypeNames) {
  struct Case {
    TypeCode code;
    const char* name;
    const char* mangled;
  };
  const Case cases[] = {
      {types.mapTypeOf(kTypeInt32), "int32[]", "PA_i"},
      {types.arrayTypeOf(kTypeVec3, 4), "vec3[4]", "A4_Z4vec3"},
      {types.pointerTypeOfCode(kTypeVec3), "vec3", "PZ4vec3"},
      {kClassObject, "object", "Z6object"},
      {kClassVisobjCamera, "VISOBJ_CAMERA", "Z13VISOBJ_CAMERA"},
  };
  for (const Case& c : cases) {
    const TypeDescriptor* descriptor = types.typeDescriptor(c.code);
    ASSERT_NE(descriptor, nullptr) << c.mangled;
    EXPECT_EQ(descriptor->name, c.name);
    EXPECT_EQ(descriptor->mangledName, c.mangled);
  }
}

// Two functions may have the same name and signature and still be different functions, so equal
// arguments must give a new code each time.
TEST_F(BuiltinTypesTest, FunctorTypesAreNeverShared) {
  const TypeCode first = types.functorTypeOf("f", false, kTypeVoid, {kTypeInt32}, nullptr);
  const TypeCode second = types.functorTypeOf("f", false, kTypeVoid, {kTypeInt32}, nullptr);
  EXPECT_NE(first, second);
  std::vector<TypeCode> named;
  for (TypeCode code : types.functionNames.named(internName("f"))) named.push_back(code);
  EXPECT_EQ(named, (std::vector<TypeCode>{first, second})) << "both are found by the plain name, first declared first";
}

// A functor's LLVM type waits for its first use; a type made from it (an
// array a damaged program's metadata names, say) asks for it then.
TEST_F(BuiltinTypesTest, TypesMadeFromAFunctorGetItsFunctionType) {
  const TypeCode functor = types.functorTypeOf("g", false, kTypeInt32, {kTypeReal64}, nullptr);
  // The array is made before anything here asks for the functor's own LLVM type; asking earlier
  // would hide a failure to create it on demand.
  const TypeDescriptor* array = types.typeDescriptor(types.arrayTypeOf(functor, 3));
  ASSERT_NE(array, nullptr);
  auto* arrayType = llvm::dyn_cast_or_null<llvm::ArrayType>(array->llvmType);
  ASSERT_NE(arrayType, nullptr);
  // LLVM keeps one object per function type in a context, so comparing pointers is enough.
  EXPECT_EQ(arrayType->getElementType(), types.functionType(types.typeDescriptor(functor)));
  EXPECT_EQ(types.llvmType(functor), types.functionType(types.typeDescriptor(functor)));
}

TEST_F(BuiltinTypesTest, VariadicFunctorsTakeTheArgumentCountFirst) {
  const TypeDescriptor* functor = types.typeDescriptor(types.functorTypeOf("p", true, kTypeUint8, {kTypeCstr}, nullptr));
  llvm::FunctionType* type = types.functionType(functor);
  // The count comes first: one declared parameter gives two LLVM parameters, an int32 and then the
  // pointer. The assertion also keeps the reads of parameters 0 and 1 in range.
  ASSERT_EQ(type->getNumParams(), 2u);
  EXPECT_TRUE(type->getParamType(0)->isIntegerTy(32));
  EXPECT_TRUE(type->getParamType(1)->isPointerTy());
  EXPECT_TRUE(type->isVarArg());
  EXPECT_TRUE(functor->returnZeroExtended) << "unsigned results are zero-extended";
}

TEST_F(BuiltinTypesTest, TypedValuesAreSharedPerCodeAndValue) {
  llvm::Constant* seven = llvm::ConstantInt::get(llvm::Type::getInt32Ty(types.context()), 7);
  TypedValue* first = types.makeValue(kTypeInt32, seven);
  EXPECT_EQ(types.makeValue(kTypeInt32, seven), first);
  // LLVM integers carry no sign, so int32 7 and uint32 7 are the same LLVM constant; the code has
  // to be part of the key.
  EXPECT_NE(types.makeValue(kTypeUint32, seven), first);
  TypedValue* copy = types.copyValue(first);
  // A copy is a separate record around the same LLVM constant, and does not come from the shared
  // values.
  EXPECT_NE(copy, first);
  EXPECT_EQ(copy->value, first->value);
  EXPECT_EQ(types.copyValue(nullptr), nullptr);
}

// A result of 0 does not prove that the constant is zero: unsigned codes, reals and null give it
// too.
TEST_F(BuiltinTypesTest, ConstantIntegerValues) {
  llvm::LLVMContext& ctx = types.context();
  auto constant = [&](TypeCode code, unsigned bits, uint64_t value) {
    return types.makeValue(code, llvm::ConstantInt::get(llvm::IntegerType::get(ctx, bits), value));
  };
  EXPECT_EQ(types.constantIntValue(constant(kTypeInt8, 8, 0xff)), -1);
  EXPECT_EQ(types.constantIntValue(constant(kTypeUint8, 8, 0xff)), 0) << "unsigned codes give 0";
  EXPECT_EQ(types.constantIntValue(constant(kTypeDatetime, 64, 5)), 5);
  // The low word comes first: 0x7fffffff above 0xffffffff is the largest int64.
  EXPECT_EQ(types.constantIntValue(types.int64Constant(0xffffffffu, 0x7fffffffu)), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(types.constantIntValue(types.real64Constant(2.0)), 0);
  EXPECT_EQ(types.constantIntValue(nullptr), 0);
}

TEST_F(BuiltinTypesTest, ConstantTexts) {
  ConstantRecord* text = types.declareConstant(nullptr, "t", kTypeString, static_cast<const void*>("a'b\n\\"));
  // Any address that is not null will do, as the text shows only the type name in brackets.
  ConstantRecord* vector = types.declareConstant(nullptr, "p", types.pointerTypeOfCode(kTypeVec3),
                                                 static_cast<const void*>(&types));
  struct Case {
    TypedValue* value;
    const char* expected;
  };
  // A declared string's value has the C text code, which prints bare like "plain". The string row
  // therefore wraps the same LLVM value in kTypeString to get the quoted, escaped form. The colour
  // row shows that all bits set print as an unsigned number, while int64 with all but the low bits
  // set prints as -5.
  const Case cases[] = {
      {types.uint64Constant(0xffffffffu, 0xffffffffu), "18446744073709551615"},
      {types.int64Constant(0xfffffffbu, 0xffffffffu), "-5"},
      {types.int32Constant(-7), "-7"},
      {types.makeValue(kTypeColor, llvm::ConstantInt::get(llvm::Type::getInt32Ty(types.context()), 0xffffffffu)),
       "4294967295"},
      {types.makeValue(kTypeString, text->value->value), "'a\\'b\\n\\\\'"},
      {types.pointerConstant(nullptr, kClassObjectPointer), "(null)"},
      {vector->value, "(vec3)"},
      {types.cstrLiteral("plain"), "plain"},
      {types.real32Constant(1.5f), "(unknown)"},
  };
  for (const Case& c : cases) EXPECT_EQ(types.constantText(c.value), c.expected);
}

TEST_F(BuiltinTypesTest, IntegerLiteralsAreUint64) {
  // The literal arrives 128 bits wide and must come out as a 64-bit constant.
  TypedValue* value = types.integerLiteral(llvm::APInt(128, 42));
  EXPECT_EQ(value->code, kTypeUint64);
  EXPECT_EQ(llvm::cast<llvm::ConstantInt>(value->value)->getZExtValue(), 42u);
  EXPECT_EQ(types.constantText(value), "42");
}

struct DeclaredConstantCase {
  TypeCode code;
  ConstantArgument argument;
  unsigned bits;    // 0: not an integer
  // The stored bits read as a signed number, even for unsigned codes: 0x1ff cut to 8 bits is 0xff,
  // which reads as -1. A true bool is a single set bit and so also reads as -1.
  int64_t signedValue;
  const char* why;
};

TEST_F(BuiltinTypesTest, DeclaredConstantsTakeTheWidthOfTheirCode) {
  const DeclaredConstantCase cases[] = {
      {kTypeBool, int32_t{5}, 1, -1, "any non-zero is true"},
      {kTypeUint8, int32_t{0x1ff}, 8, -1, "low 8 bits"},
      {kTypeInt8, int32_t{0x80}, 8, -128, "signed 8 bits"},
      {kTypeInt16, int32_t{0x18000}, 16, -32768, "low 16 bits"},
      {kTypeUint32, uint32_t{0xffffffffu}, 32, -1, "32 bits"},
      {kTypeColor, uint32_t{0x11223344u}, 32, 0x11223344, "a colour is a 32-bit word"},
      {kTypeInt64, int64_t{-3}, 64, -3, "64 bits"},
      {kTypeTimeUnix, int64_t{1} << 40, 64, int64_t{1} << 40, "64 bits"},
  };
  for (const DeclaredConstantCase& c : cases) {
    // All rows declare the same name, yet each must get a record with its own width and value.
    ConstantRecord* record = types.declareConstant(nullptr, "c", c.code, c.argument);
    ASSERT_NE(record->value, nullptr) << c.why;
    auto* integer = llvm::cast<llvm::ConstantInt>(record->value->value);
    EXPECT_EQ(integer->getBitWidth(), c.bits) << c.why;
    EXPECT_EQ(integer->getSExtValue(), c.signedValue) << c.why;
  }
}

TEST_F(BuiltinTypesTest, DeclaredRealConstantsAndValuelessKinds) {
  const double epsilon = 1.0e-7;
  ConstantRecord* single = types.declareConstant(nullptr, "epsilon", kTypeReal32, epsilon);
  ConstantRecord* dual = types.declareConstant(nullptr, "epsilon", kTypeReal64, epsilon);
  EXPECT_EQ(llvm::cast<llvm::ConstantFP>(single->value->value)->getValueAPF().convertToFloat(), static_cast<float>(epsilon));
  EXPECT_EQ(llvm::cast<llvm::ConstantFP>(dual->value->value)->getValueAPF().convertToDouble(), epsilon);
  // The record itself still exists; only its value is null, so a caller must test the value before
  // using it.
  EXPECT_EQ(types.declareConstant(nullptr, "v", kTypeVec3, int32_t{1})->value, nullptr);
  ConstantRecord* text = types.declareConstant(nullptr, "s", kTypeString, static_cast<const void*>("x"));
  // The record keeps the declared code while its value carries another, so the two cannot stand in
  // for each other.
  EXPECT_EQ(text->code, kTypeString);
  EXPECT_EQ(text->value->code, kTypeCstr) << "a string constant is a C text literal";
}

}  // namespace
}  // namespace quarix
