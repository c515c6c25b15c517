// Built-in classes, typed maps and arrays, class layout and type queries.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>

#include "compiler/grammar/token_types.h"
#include "compiler/jit/jit.h"
#include "script/record_layouts.h"
#include "fake_tree.h"
#include "types_fixture.h"

namespace quarix {
namespace {

using test::BuiltinTypesTest;
using test::FakeNode;

// Checks the type tables' built-in classes, runtime functions and map and array methods, the sizes
// and offsets of compiled records, and the answers to type queries. The tests share one pattern
// for records: declare classes, then their members, then lay them out, and only then read sizes
// and offsets, because a class's struct is opaque until it has been laid out. layoutClass tries
// one class, giving 0 on success and -1 while something the record needs is still missing;
// layoutPendingClasses works through the waiting ones. Offsets come from the JIT's data layout and
// are compared with plain numbers or with the native structs.
struct ClassCase {
  TypeCode code;
  const char* name;
  TypeCode base;  // kTypeNone: no base
};

// A base of 0 means object, so a class without a base has to say kTypeNone. Code 1 has no row: 0
// and 2 to 24 make the 24 rows. Bases chain through the table, for example 8 to 7 to 5 to 4 to 0.
constexpr ClassCase kBuiltinClasses[] = {
    {0, "object", kTypeNone},        {2, "animation", 0},        {3, "animation_mixer", 2},
    {4, "visobj", 0},                {5, "visobj_2d", 4},        {6, "visobj_3d", 4},
    {7, "VISOBJ_CAMERA", 5},         {8, "VISOBJ_CAMERA_AND_3D", 7}, {9, "browser", 5},
    {10, "effect", 0},               {11, "layer", 5},           {12, "LIGHT", 6},
    {13, "IO", 0},                   {14, "material", 0},        {15, "NATIVE_WINDOW", 5},
    {16, "pass", 0},                 {17, "PROGRAM", 0},         {18, "SYSTEM", 0},
    {19, "technique", 0},            {20, "TEXTURE", 0},         {21, "UNIFORM", 0},
    {22, "uniform_texture", 0},      {23, "WINDOW", 0},          {24, "SERVICEMANAGER", 0},
};

TEST_F(BuiltinTypesTest, BuiltinClassesHaveTheirCodesAndBases) {
  // Each row below is looked up by name, so a built-in class that has no row would be noticed only
  // by this count.
  ASSERT_EQ(types.builtinClasses.size(), 24u);
  for (const ClassCase& c : kBuiltinClasses) {
    SCOPED_TRACE(c.name);
    const TypeDescriptor* descriptor = types.findClass(c.name);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->code, c.code);
    EXPECT_EQ(descriptor->kind, TypeKind::klass);
    if (c.base == kTypeNone) {
      EXPECT_TRUE(descriptor->bases.empty());
    } else {
      ASSERT_EQ(descriptor->bases.size(), 1u);
      EXPECT_EQ(descriptor->bases[0]->code, c.base);
    }
  }
  EXPECT_EQ(types.pointerTypeOfCode(kClassObject), kClassObjectPointer);
  EXPECT_EQ(types.typeDescriptor(kClassObjectPointer)->kind, TypeKind::pointer);
  // The map's name is built from object, without a mark for the pointer, although its element is
  // the pointer type.
  EXPECT_EQ(types.typeDescriptor(types.mapTypeOf(kClassObjectPointer))->name, "object[]");
}

TEST_F(BuiltinTypesTest, RuntimeFunctionsAreDeclared) {
  EXPECT_EQ(llvm::cast<llvm::Function>(types.mainFunction->value)->getName(), "main__i__v");
  EXPECT_EQ(llvm::cast<llvm::Function>(types.evalFunction->value)->getName(), "eval__i__v");
  EXPECT_EQ(calleeOf(types.gcmallocFunction)->getName(), "gcmalloc__Pc__i");
  EXPECT_EQ(calleeOf(types.gcrootFunction)->getName(), "gcroot__v__Pci");
  EXPECT_EQ(calleeOf(types.gcfreeFunction)->getName(), "gcfree__v__PPc");
  EXPECT_EQ(calleeOf(types.untypedMapNatives.at("i32_ix"))->getName(), "i32_ix__Pv__PPZ3mapii");
  EXPECT_EQ(calleeOf(types.untypedMapNatives.at("length"))->getName(), "length__i__PZ3map");
}

TEST_F(BuiltinTypesTest, MapAndArrayTypesAreMadeOncePerElement) {
  const TypeCode map = types.mapTypeOf(kTypeInt32);
  EXPECT_EQ(types.mapTypeOf(kTypeInt32), map);
  EXPECT_EQ(types.arrayTypeOf(kTypeInt32, 0), map) << "size 0 is the map";
  const TypeCode four = types.arrayTypeOf(kTypeVec3, 4);
  EXPECT_EQ(types.arrayTypeOf(kTypeVec3, 4), four);
  EXPECT_NE(types.arrayTypeOf(kTypeVec3, 5), four);
  // Four elements in 48 bytes means 12 bytes for each vec3: the array must not pad its elements to
  // 16.
  EXPECT_EQ(types.typeSize(four), 48u);
}

// The functors named `name` made for the map or array `receiver` (first parameter).
std::vector<const TypeDescriptor*> methodsOf(Types& types, const char* name, TypeCode firstParam) {
  // Matches are kept in the order of userTypes, and the map test picks overloads by that position.
  // The receiver's code must match exactly, so a method taking a map and one taking a pointer to
  // it are found by different calls. The empty check has to come before paramCodes[0] is read.
  std::vector<const TypeDescriptor*> found;
  for (const TypeDescriptor* d : types.userTypes) {
    if (d->kind == TypeKind::functor && d->name == name && !d->paramCodes.empty() && d->paramCodes[0] == firstParam) {
      found.push_back(d);
    }
  }
  return found;
}

TEST_F(BuiltinTypesTest, MapMethodsFollowTheElement) {
  const TypeCode array = types.arrayTypeOf(kTypeVec3, 4);
  const TypeCode map = types.mapTypeOf(array);
  const auto keys = methodsOf(types, "keys", map);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0]->returnCode, types.mapTypeOf(kTypeString));
  // Unlike keys, which takes the map itself, ix takes a pointer to the map.
  const auto ix = methodsOf(types, "ix", types.pointerTypeOfCode(map));
  ASSERT_EQ(ix.size(), 4u) << "value and address forms for integer and string keys";
  const TypeCode element = types.pointerTypeOfCode(array);
  EXPECT_EQ(ix[0]->returnCode, element) << "an array element is reached by reference";
  // The address form returns one pointer level more than the value form. The value form already
  // returns a pointer to the array here, so this is a pointer to that pointer.
  EXPECT_EQ(ix[1]->returnCode, types.pointerTypeOfCode(element));
  // Parameter 0 is the receiver and parameter 1 the key. The two integer forms come first, so
  // index 2 is the first form with a string key.
  EXPECT_EQ(ix[2]->paramCodes[1], kTypeString);
  for (const TypeDescriptor* method : ix) EXPECT_NE(method->inlineEmitter, nullptr);
  EXPECT_EQ(methodsOf(types, "clear", types.pointerTypeOfCode(array)).size(), 1u);
  EXPECT_EQ(methodsOf(types, "length", types.pointerTypeOfCode(array)).size(), 1u);
}

TEST_F(BuiltinTypesTest, ArrayMethodsRunAsCode) {
  const TypeCode array = types.arrayTypeOf(kTypeInt32, 3);
  const TypeCode receiver = types.pointerTypeOfCode(array);
  const TypeDescriptor* clear = methodsOf(types, "clear", receiver).at(0);
  const TypeDescriptor* length = methodsOf(types, "length", receiver).at(0);
  llvm::IRBuilder<>& builder = Jit::instance().builder();
  auto* type = llvm::FunctionType::get(types.llvmType(kTypeInt32), {types.llvmType(kTypeUntypedPointer)}, false);
  auto* function = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, "clear3", types.currentModule());
  // The inline emitters are given no place to write to, so the shared builder must already stand
  // in this function's block when they are called.
  builder.SetInsertPoint(llvm::BasicBlock::Create(types.context(), "entry", function));
  TypedValue* self = types.makeValue(receiver, function->getArg(0));
  clear->inlineEmitter(types, {self});
  builder.CreateRet(length->inlineEmitter(types, {self})->value);
  // The function's body must be finished and its module submitted before the symbol can be looked
  // up and called.
  ASSERT_TRUE(types.submitModule());
  auto* entry = reinterpret_cast<int32_t (*)(int32_t*)>(types.lookupSymbol("clear3"));
  ASSERT_NE(entry, nullptr);
  // One element more than the array type has. Clearing three int32 values touches 12 bytes, so the
  // fourth value must still be 4 afterwards, while the returned length is 3.
  int32_t values[4] = {1, 2, 3, 4};
  EXPECT_EQ(entry(values), 3);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[2], 0);
  EXPECT_EQ(values[3], 4) << "only the array's own bytes are cleared";
}

// Tells whether the class still lacks a record body. The cast requires that llvmType is a struct,
// so this is for classes and not for pointers or numbers.
bool opaque(Types& types, TypeDescriptor* d) {
  (void)types;
  return llvm::cast<llvm::StructType>(d->llvmType)->isOpaque();
}

TEST_F(BuiltinTypesTest, LaterClassEmbeddedByValueIsLaidOutOnALaterScan) {
  TypeDescriptor* outer = types.declareClass("outer", nullptr);
  TypeDescriptor* inner = types.declareClass("inner", nullptr);
  // The member uses inner's own code and not its pointer type, so outer needs inner's full size
  // before it can have a layout.
  types.declareProperty(outer, "part", inner->code, nullptr, nullptr);
  types.declareProperty(inner, "x", kTypeReal64, nullptr, nullptr);
  EXPECT_EQ(types.layoutClass(outer, true), -1) << "inner is still opaque";
  // outer was declared first and cannot be completed before inner, so a single pass in declaration
  // order would leave it opaque.
  types.layoutPendingClasses(true);
  EXPECT_FALSE(opaque(types, outer));
  EXPECT_FALSE(opaque(types, inner));
  // inner holds one 8-byte real, and embedding it adds nothing around it.
  EXPECT_EQ(types.typeSize(outer->code), 8u);
  EXPECT_EQ(llvm::cast<llvm::StructType>(outer->llvmType)->getName(), "outer");
}

TEST_F(BuiltinTypesTest, MutuallyEmbeddingClassesStayOpaqueAndLayoutEnds) {
  TypeDescriptor* a = types.declareClass("a", nullptr);
  TypeDescriptor* b = types.declareClass("b", nullptr);
  types.declareProperty(a, "b", b->code, nullptr, nullptr);
  types.declareProperty(b, "a", a->code, nullptr, nullptr);
  TypeDescriptor* byPointer = types.declareClass("linked", nullptr);
  types.declareProperty(byPointer, "next", types.pointerTypeOf(byPointer), nullptr, nullptr);
  // Each of a and b would have to contain the other, so neither has a finite size. The call must
  // give up once no further class can be completed; if it kept trying, this test would hang.
  types.layoutPendingClasses(true);
  EXPECT_TRUE(opaque(types, a));
  EXPECT_TRUE(opaque(types, b));
  EXPECT_FALSE(opaque(types, byPointer)) << "a pointer to itself is complete";
}

TEST_F(BuiltinTypesTest, DerivedRecordsEmbedTheirBaseFirst) {
  TypeDescriptor* base = types.declareClass("base", nullptr);
  types.declareProperty(base, "n", kTypeInt32, nullptr, nullptr);
  TypeDescriptor* derived = types.declareClass("derived", base);
  types.declareProperty(derived, "d", kTypeReal64, nullptr, nullptr);
  // layoutClass does not lay out a missing base on its own; it leaves the derived class for a
  // later try.
  EXPECT_EQ(types.layoutClass(derived, true), -1) << "the base is not laid out yet";
  types.layoutPendingClasses(true);
  auto* layout = Jit::instance().dataLayout().getStructLayout(llvm::cast<llvm::StructType>(derived->llvmType));
  // Element 0 is the whole base record, 4 bytes long. The real64 that follows needs 8-byte
  // alignment, so it starts at 8 and the record ends at 16.
  EXPECT_EQ(layout->getElementOffset(1), 8u);
  EXPECT_EQ(types.typeSize(derived->code), 16u);
}

TEST_F(BuiltinTypesTest, ClassNamedLikeAProgramTypeTakesTheFallbackName) {
  TypeDescriptor* withFallback = types.declareClass("vec3", nullptr);
  TypeDescriptor* without = types.declareClass("vertex", nullptr);
  ASSERT_EQ(types.layoutClass(withFallback, true), 0);
  ASSERT_EQ(types.layoutClass(without, false), 0);
  // With true as the second argument, a class whose name is already used by a program type is
  // called O followed by its code. With false the struct gets no name at all. A free name is kept
  // as it is, as with outer above.
  EXPECT_EQ(llvm::cast<llvm::StructType>(withFallback->llvmType)->getName(), std::string("O").append(std::to_string(withFallback->code)));
  EXPECT_FALSE(llvm::cast<llvm::StructType>(without->llvmType)->hasName());
}

TEST_F(BuiltinTypesTest, ObjectHeaderMatchesTheSharedRecordLayout) {
  TypeDescriptor* object = types.typeDescriptor(kClassObject);
  // Elements are numbered in the order of these declarations, so order and types must both follow
  // ObjectHeaderLayout; swapping two of them would shift the offsets checked below.
  types.declareProperty(object, "NAMEREF", kTypeInt32, nullptr, nullptr);
  types.declareProperty(object, "LAYER", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(object, "type", kTypeInt32, nullptr, nullptr);
  types.layoutPendingClasses(true);
  auto* layout = Jit::instance().dataLayout().getStructLayout(llvm::cast<llvm::StructType>(object->llvmType));
  EXPECT_EQ(layout->getElementOffset(0), offsetof(ObjectHeaderLayout, nameRef));
  EXPECT_EQ(layout->getElementOffset(1), offsetof(ObjectHeaderLayout, layer));
  EXPECT_EQ(layout->getElementOffset(2), offsetof(ObjectHeaderLayout, type));
  EXPECT_EQ(layout->getSizeInBytes(), sizeof(ObjectHeaderLayout));
  // material derives from object, so it can only be completed after object has its record, and
  // mesh_component waits for material in turn.
  EXPECT_GT(types.typeSize(kTypeMeshComponent), 0u) << "mesh_component is complete once material is";
}

TEST_F(BuiltinTypesTest, ValueTypeLayoutsMatchTheSharedRecords) {
  const llvm::DataLayout& layout = Jit::instance().dataLayout();
  // Takes the element's index in the LLVM struct, not a field name. Adding a field to one of these
  // types shifts the indexes after it, and the numbers below must then change too.
  auto offset = [&](TypeCode code, unsigned element) {
    return layout.getStructLayout(llvm::cast<llvm::StructType>(types.llvmType(code)))->getElementOffset(element);
  };
  EXPECT_EQ(types.typeSize(kTypeVertex), sizeof(VertexLayout));
  EXPECT_EQ(offset(kTypeVertex, 5), offsetof(VertexLayout, color));
  EXPECT_EQ(types.typeSize(kTypeMat4), sizeof(Mat4Layout));
  EXPECT_EQ(offset(kTypeMat4, 16), offsetof(Mat4Layout, identity));
  EXPECT_EQ(types.typeSize(kTypeBoneWeight), sizeof(BoneWeightLayout));
  EXPECT_EQ(offset(kTypeBoneWeight, 2), offsetof(BoneWeightLayout, next));
  EXPECT_EQ(types.typeSize(kTypeQuatTrack), sizeof(QuatTrackLayout));
  EXPECT_EQ(types.typeSize(kTypeBone), sizeof(BoneLayout));
  EXPECT_EQ(offset(kTypeBone, 6), offsetof(BoneLayout, positionTrack));
  EXPECT_EQ(offset(kTypeBone, 11), offsetof(BoneLayout, sibling));
  EXPECT_EQ(offset(kTypeBone, 15), offsetof(BoneLayout, matrix));
  EXPECT_EQ(offset(kTypeBone, 16), offsetof(BoneLayout, curves));
  // The curves start at element 16 and each takes two elements, with segments second: 16 + 2 * 9 +
  // 1 = 35. This checks the last curve, so a wrong size in an earlier one would show here.
  EXPECT_EQ(offset(kTypeBone, 35), offsetof(BoneLayout, curves[9].segments));
}

TEST_F(BuiltinTypesTest, PendingMethodAndEventMembersTakeTheirDeclaredFunctions) {
  FakeNode method(TOK_METHOD, "METHOD");
  FakeNode event(TOK_EVENT, "EVENT");
  FakeNode typeName(IDENTIFIER, "int32");
  FakeNode definition(IDENTIFIER, "x", {&typeName});
  TypeDescriptor* ball = types.declareClass("ball", nullptr);
  // The node is the link between a member and its function: the same node is passed to
  // recordDeclaredFunction later. Its token also decides whether the member is an event, while
  // count takes its type from the child node.
  MemberRecord* bounce = types.declarePendingMember(method.node(), ball, "bounce");
  MemberRecord* hit = types.declarePendingMember(event.node(), ball, "on_hit");
  MemberRecord* count = types.declarePendingMember(definition.node(), ball, "count");
  EXPECT_EQ(types.layoutClass(ball, true), -1) << "its functions are not declared yet";
  // The signatures may use a pointer to ball although ball has no layout yet, because a pointer
  // does not need the size of its target.
  TypedValue* bounceFunction =
      types.declareFunction(method.node(), nullptr, "bounce", false, kTypeVoid, {types.pointerTypeOf(ball)}, nullptr);
  TypedValue* hitFunction =
      types.declareFunction(event.node(), nullptr, "on_hit", false, kTypeVoid, {types.pointerTypeOf(ball)}, nullptr);
  types.recordDeclaredFunction(method.node(), bounceFunction);
  types.recordDeclaredFunction(event.node(), hitFunction);
  ASSERT_EQ(types.layoutClass(ball, true), 0);
  // The member's type is a pointer to the function's type, so its component 0 is the function's
  // own code.
  EXPECT_EQ(types.componentType(bounce->code, 0), bounceFunction->code);
  EXPECT_FALSE(bounce->isEvent);
  EXPECT_TRUE(hit->isEvent);
  EXPECT_EQ(count->code, kTypeInt32);
  // Two 8-byte pointers and a 4-byte integer make 20 bytes, rounded up to 24 for the pointers'
  // alignment.
  EXPECT_EQ(types.typeSize(ball->code), 24u) << "two function pointers and an int32";
}

TEST_F(BuiltinTypesTest, KindOfQuestionsAreMemoisedInTheBase) {
  // The base comes first and the class being asked about second; isDerivedFrom below takes them
  // the other way round.
  EXPECT_TRUE(types.isKindOf(kClassVisobj2d, kClassLayer));
  EXPECT_FALSE(types.isKindOf(kClassLayer, kClassVisobj2d));
  using Memo = std::vector<std::pair<TypeCode, bool>>;
  // The answer is stored with the base under the asked code, and a negative answer is stored as
  // well as a positive one.
  EXPECT_EQ(types.typeDescriptor(kClassVisobj2d)->kindOfMemo, (Memo{{kClassLayer, true}}));
  EXPECT_EQ(types.typeDescriptor(kClassLayer)->kindOfMemo, (Memo{{kClassVisobj2d, false}}));
  // Answers stay sorted by code and are found again whatever order they came in.
  // Asked from the highest code down, so that appending would unsort them.
  std::vector<TypeCode> asked = {kClassVisobj3d, kClassBrowser, kClassLayer};
  std::sort(asked.begin(), asked.end(), std::greater<>());
  for (TypeCode code : asked) types.isKindOf(kClassLayer, code);
  const bool visobj3d = types.isKindOf(kClassLayer, kClassVisobj3d);
  const bool browser = types.isKindOf(kClassLayer, kClassBrowser);
  EXPECT_TRUE(types.isKindOf(kClassLayer, kClassLayer));
  // Held by reference, so the later size check sees any entry the repeated questions might add.
  // The four entries are visobj_2d from the start of the test and the three codes asked in the
  // loop.
  const Memo& layerMemo = types.typeDescriptor(kClassLayer)->kindOfMemo;
  EXPECT_EQ(layerMemo.size(), 4u);
  EXPECT_TRUE(std::is_sorted(layerMemo.begin(), layerMemo.end()));
  EXPECT_TRUE(types.isKindOf(kClassLayer, kClassLayer));
  EXPECT_EQ(types.isKindOf(kClassLayer, kClassBrowser), browser);
  EXPECT_EQ(types.isKindOf(kClassLayer, kClassVisobj3d), visobj3d);
  EXPECT_FALSE(types.isKindOf(kClassLayer, kClassVisobj2d));
  EXPECT_EQ(layerMemo.size(), 4u) << "a known answer is not added again";
  EXPECT_FALSE(types.isKindOf(kClassObject, kClassObjectPointer)) << "a pointer is no class";
  EXPECT_FALSE(types.isDerivedFrom(kTypeNone, kClassObject));
  EXPECT_TRUE(types.isDerivedFrom(kClassVisobjCameraAnd3d, kClassVisobj));
  struct Case {
    bool (Types::*query)(TypeCode);
    TypeCode yes;
    TypeCode no;
  };
  // The refused codes are often close relatives: animation is the base of animation_mixer, and
  // uniform_texture derives from object in spite of its name. The accepted ones include derived
  // classes, such as browser for visobj_2d.
  const Case cases[] = {
      {&Types::isLayer, kClassLayer, kClassVisobj2d},       {&Types::isVisobj2d, kClassBrowser, kClassVisobj3d},
      {&Types::isVisobj3d, kClassLight, kClassLayer},       {&Types::isVisobjCamera, kClassVisobjCameraAnd3d, kClassLayer},
      {&Types::isUniform, kClassUniform, kClassUniformTexture}, {&Types::isNativeWindow, kClassNativeWindow, kClassWindow},
      {&Types::isAnimationMixer, kClassAnimationMixer, kClassAnimation},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE((types.*c.query)(c.yes)) << c.yes;
    EXPECT_FALSE((types.*c.query)(c.no)) << c.no;
  }
}

// Value types and their pointers pass by reference, as classes do; the
// answer must not change once every value type has its pointer type, and
// asking must not make pointer types out of their usual order.
TEST_F(BuiltinTypesTest, AggregatesAreValueTypesTheirPointersAndClasses) {
  constexpr TypeCode kValueTypes[] = {kTypeVec2,      kTypeVec3,           kTypeVec4,     kTypeQuat,
                                      kTypeMat3,      kTypeMat4,           kTypeVertex,   kTypeMeshComponent,
                                      kTypeVec3Track, kTypeQuatTrack,      kTypeBone,     kTypeBoneWeight};
  // Made before the types are counted, so that this pointer type is not taken for one made by the
  // loop.
  const TypeCode intPointer = types.pointerTypeOfCode(kTypeInt32);
  const size_t typesBefore = types.userTypes.size();
  // The first round creates any missing pointer types, and the second asks the same questions with
  // all of them present.
  for (int round = 0; round < 2; ++round) {
    for (TypeCode value : kValueTypes) {
      EXPECT_TRUE(types.isAggregate(value)) << value;
      EXPECT_TRUE(types.isAggregate(types.pointerTypeOfCode(value))) << value;
    }
    for (TypeCode plain : {kTypeInt32, kTypeReal64, kTypeBool, kTypeCstr, intPointer}) {
      EXPECT_FALSE(types.isAggregate(plain)) << plain << " in round " << round;
    }
    EXPECT_TRUE(types.isAggregate(kTypeVar));
    EXPECT_TRUE(types.isAggregate(kClassLayer));
  }
  const size_t pointerTypesMade = types.userTypes.size() - typesBefore;
  // An upper bound and not an exact count, since some of these pointer types may exist before the
  // loop.
  EXPECT_LE(pointerTypesMade, std::size(kValueTypes)) << "only the value types' own pointer types";
  TypeDescriptor* later = types.declareClass("later_class", types.typeDescriptor(kClassObject));
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(types.isAggregate(later->code));
  // A pointer to a class is no aggregate, unlike a pointer to a value type.
  EXPECT_FALSE(types.isAggregate(types.pointerTypeOfCode(later->code)));
}

TEST_F(BuiltinTypesTest, CodePredicates) {
  struct Case {
    TypeCode code;
    bool isSigned, isUnsigned, integer, real, pointer;
  };
  // Some rows are easy to get wrong: bool counts as an unsigned integer, datetime is signed yet
  // not an integer, and cstr is not a pointer.
  const Case cases[] = {
      {kTypeBool, false, true, true, false, false},     {kTypeUint64, false, true, true, false, false},
      {kTypeInt8, true, false, true, false, false},     {kTypeDatetime, true, false, false, false, false},
      {kTypeAngle32, false, false, false, true, false}, {kTypeReal64, false, false, false, true, false},
      {kTypeUntypedPointer, false, false, false, false, true}, {kClassObjectPointer, false, false, false, false, true},
      {kTypeCstr, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(types.isSignedInteger(c.code), c.isSigned) << c.code;
    EXPECT_EQ(types.isUnsignedInteger(c.code), c.isUnsigned) << c.code;
    EXPECT_EQ(types.isInteger(c.code), c.integer) << c.code;
    EXPECT_EQ(types.isReal(c.code), c.real) << c.code;
    EXPECT_EQ(types.isPointer(c.code), c.pointer) << c.code;
  }
  EXPECT_TRUE(types.isAggregate(kTypeString));
  EXPECT_TRUE(types.isAggregate(types.pointerTypeOfCode(kTypeVec3)));
  EXPECT_TRUE(types.isAggregate(kClassLayer));
  EXPECT_FALSE(types.isAggregate(kTypeInt32));
  EXPECT_TRUE(types.isNotArray(kTypeNone));
  EXPECT_FALSE(types.isNotArray(types.arrayTypeOf(kTypeInt8, 2)));
  // An unsigned type moves to the next wider signed one so that its values still fit: 255 does not
  // fit in int8 but does in int16. uint64 has no wider type to go to and becomes int64, where
  // values above the signed maximum do not fit. Signed types stay unchanged.
  EXPECT_EQ(types.signedCounterpart(kTypeUint8), kTypeInt16);
  EXPECT_EQ(types.signedCounterpart(kTypeUint16), kTypeInt32);
  EXPECT_EQ(types.signedCounterpart(kTypeUint32), kTypeInt64);
  EXPECT_EQ(types.signedCounterpart(kTypeUint64), kTypeInt64);
  EXPECT_EQ(types.signedCounterpart(kTypeInt32), kTypeInt32);
  EXPECT_EQ(types.componentType(kTypeString, 0), kTypeUint16);
  // A string has only component 0. Indexes past the end, negative ones and a missing type give
  // kTypeNone, so callers must check for it.
  EXPECT_EQ(types.componentType(kTypeString, 1), kTypeNone);
  EXPECT_EQ(types.componentType(kTypeString, -1), kTypeNone);
  EXPECT_EQ(types.componentType(kTypeNone, 0), kTypeNone);
}

}  // namespace
}  // namespace quarix
