// Names: members found through bases and shadowed by subclasses, value-type
// fields and their index paths, colour channels, references followed along
// a path, class constants, fixed arrays, and the names found nowhere.
#include <gtest/gtest.h>

#include <cstring>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include "codegen/expressions_eval.h"

namespace quarix {
namespace {

using test::ExpressionRun;
using test::evaluate;

// The body stays empty because the tests count queued on-set calls instead of watching for an
// effect. What matters is that member p is declared with a real native address.
void onSetNative(void*) {}

// shape : object { x, y }; square : shape { y, pos, tint, next, w, w, p }
// with the fields px (pos.x), tr and ta (elements 0 and 3 of tint) and the
// constants sides = 4 and then sides = 5.
// "o" refers to one square record, whose "next" refers to a second record.
class MemberPaths : public ::testing::Test {
protected:
  static constexpr size_t kRecordBytes = 2048;

  // Builds the two hooks that evaluate() runs at different stages: classes can only be declared
  // before their layout, and byte offsets can only be asked for after it. Both hooks capture this,
  // so the fixture must outlive the evaluate() call that uses them.
  test::ExpressionOptions options() {
    test::ExpressionOptions options;
    // Declaration order fixes the element numbers used in prepare: the base part is element 0 of
    // square, then y is 1, pos 2, tint 3, next 4 and the two w members 5 and 6. A member inserted
    // in between shifts those paths and the field paths below.
    options.declare = [this](Types& types) {
      TypeDescriptor* shape = types.declareClass("shape", types.typeDescriptor(kClassObject));
      types.declareProperty(shape, "x", kTypeInt32, nullptr, nullptr);
      types.declareProperty(shape, "y", kTypeInt32, nullptr, nullptr);
      TypeDescriptor* square = types.declareClass("square", shape);
      types.declareProperty(square, "y", kTypeInt32, nullptr, nullptr);
      types.declareProperty(square, "pos", kTypeVec3, nullptr, nullptr);
      types.declareProperty(square, "tint", kTypeColor, nullptr, nullptr);
      // The static type is a reference to shape although the target buffer is laid out as a
      // square, so o.next.x is resolved with shape's members.
      types.declareProperty(square, "next", types.pointerTypeOf(shape), nullptr, nullptr);
      types.declareProperty(square, "w", kTypeInt8, nullptr, nullptr);
      types.declareProperty(square, "w", kTypeInt32, nullptr, nullptr);
      types.declareProperty(square, "p", kTypeInt32, nativeAddress(&onSetNative), nullptr);
      // Field paths count the class's own members from 0 and leave out the base: y is 0, pos 1,
      // tint 2. So {1, 0} is pos.x, while prepare reaches the same float with {0, 2, 0}.
      types.declareField(square, "px", kTypeReal32, {1, 0});
      types.declareField(square, "tr", kTypeUint8, {2, 0});
      types.declareField(square, "ta", kTypeUint8, {2, 3});
      types.declareField(types.builtinTypes[kTypeVec3], "y", kTypeReal32, {1});
      types.declareConstant(square, "sides", kTypeInt32, 4);
      types.declareConstant(square, "sides", kTypeInt32, 5);
      // The global o is a reference, so its cell holds the record's address and not the record
      // itself. Generated code loads the cell first and then reads the member through it.
      cell_ = reinterpret_cast<uint64_t>(record_);
      types.defineModuleGlobal("o", types.pointerTypeOf(square), &cell_);
    };
    // Runs once the classes are laid out, since square's LLVM type needs its body before offsets
    // can be computed. The values are written here, ahead of the emitted function's run.
    options.prepare = [this](Types& types) {
      TypeDescriptor* square = types.findClass("square");
      const llvm::DataLayout& layout = Jit::instance().dataLayout();
      // Turns an element path into a byte offset with the rules of getelementptr: the first index
      // steps over whole records and stays 0, the others pick elements. {0, 0, 1} is therefore
      // record 0, its shape part, then element 1, which is x. LLVM wants 32-bit constants for
      // struct indices.
      auto offset = [&](std::initializer_list<uint64_t> path) {
        std::vector<llvm::Value*> indices;
        for (uint64_t index : path) indices.push_back(llvm::ConstantInt::get(types.llvmType(kTypeInt32), index));
        return static_cast<size_t>(layout.getIndexedOffsetInType(square->llvmType, indices));
      };
      // Must stand before the writes: a square that outgrew the buffers would otherwise be written
      // past their end.
      ASSERT_LE(layout.getTypeAllocSize(square->llvmType).getFixedValue(), kRecordBytes);
      std::memset(record_, 0, sizeof record_);
      std::memset(next_, 0, sizeof next_);
      // Each slot gets its own number, so a result tells which member was read: 12 for o.y would
      // mean the base's y was found instead of the subclass's 22.
      put<int32_t>(record_, offset({0, 0, 1}), 11);   // shape.x
      put<int32_t>(record_, offset({0, 0, 2}), 12);   // shape.y
      put<int32_t>(record_, offset({0, 1}), 22);      // square.y
      put<float>(record_, offset({0, 2, 0}), 1.5f);   // pos.x
      put<float>(record_, offset({0, 2, 1}), 2.5f);   // pos.y
      // Stored little-endian as the bytes 44 33 22 11. The tests expect red, element 0, to be 0x11
      // and alpha, element 3, to be 0x44, so a colour's element number is not its byte offset in
      // memory.
      put<uint32_t>(record_, offset({0, 3}), 0x11223344u);  // tint
      put<void*>(record_, offset({0, 4}), next_);
      put<int8_t>(record_, offset({0, 5}), 7);        // the first w
      put<int32_t>(record_, offset({0, 6}), 66);      // the second w
      put<int32_t>(next_, offset({0, 0, 1}), 99);     // next.x: a square's shape part is at its start
    };
    return options;
  }

  // Copies bytes because the record is a raw buffer with no C++ type. Callers name T explicitly,
  // since its size decides how many bytes of the member are written.
  template <typename T>
  static void put(unsigned char* record, size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof value);
  }

  // The records and the cell are fixture members because generated code reaches them by address
  // while it runs. The alignment of 16 leaves room for members that need more than byte alignment.
  alignas(16) unsigned char record_[kRecordBytes] = {};
  alignas(16) unsigned char next_[kRecordBytes] = {};
  uint64_t cell_ = 0;
};

TEST_F(MemberPaths, ResolveThroughBasesFieldsAndReferences) {
  struct Row {
    const char* expression;
    TypeCode code;
    TypeCode readAs;
    uint64_t expected;
    const char* why;
  };
  const auto real = [](double x) { return test::realBits(x); };
  const Row rows[] = {
      {"o.x", kTypeInt32, kTypeInt64, 11, "a member only in the base is reached through the base's element"},
      {"o.y", kTypeInt32, kTypeInt64, 22, "the subclass's member is found first"},
      {"o.w", kTypeInt32, kTypeInt64, 66, "of two members of one name the later declared wins"},
      {"o.pos.y", kTypeReal32, kTypeReal64, real(2.5), "a value-type field"},
      {"o.px", kTypeReal32, kTypeReal64, real(1.5), "a class field with an index path into a member"},
      {"o.tint.g", kTypeUint8, kTypeInt64, 0x22, "a colour channel read through the colour's address"},
      {"o.tint.alpha", kTypeUint8, kTypeInt64, 0x44, "the alpha channel"},
      {"o.tr", kTypeUint8, kTypeInt64, 0x11, "a class field's element 0 of a colour is its red channel"},
      {"o.ta", kTypeUint8, kTypeInt64, 0x44, "and element 3 its alpha"},
      {"o.next.x", kTypeInt32, kTypeInt64, 99, "a reference member is followed along the path"},
      {"square.sides", kTypeInt32, kTypeInt64, 4, "of two constants of one name the earlier wins"},
      {"o.x + o.y", kTypeInt32, kTypeInt64, 33, "members as operands"},
  };
  for (const Row& row : rows) {
    // options() is called for each row, as evaluate() makes a new Types each time and the classes
    // have to be declared in it again. The global list is empty because the declare hook defines
    // o.
    ExpressionRun run = evaluate(row.expression, {}, row.readAs, options());
    ASSERT_TRUE(run.hasValue) << row.expression << "\n" << run.log;
    ASSERT_TRUE(run.verified) << row.expression << run.verifierText << run.ir;
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.code, row.code) << row.expression << ": " << row.why;
    // Reals are compared as doubles after widening. The stored 1.5 and 2.5 are exact in real32, so
    // widening adds no rounding error.
    if (row.readAs == kTypeReal64) {
      double expected = 0;
      std::memcpy(&expected, &row.expected, sizeof expected);
      EXPECT_DOUBLE_EQ(run.asReal(), expected) << row.expression << ": " << row.why;
    } else {
      EXPECT_EQ(run.bits, row.expected) << row.expression << ": " << row.why;
    }
  }
}

// Emits the same name twice with the last argument true and expects one queued call, then once
// with false and expects none.
TEST_F(MemberPaths, OnSetNativeIsQueuedOncePerObject) {
  test::ExpressionOptions opts = options();
  size_t queued = 0;
  opts.emit = [&queued](Types& types, void* node) {
    types.pendingOnSetCalls.clear();
    types.emitNameExpression(node, nullptr, true);
    TypedValue* second = types.emitNameExpression(node, nullptr, true);
    queued = types.pendingOnSetCalls.size();
    // Emptied again so that the check after the read starts from nothing, and so that no on-set
    // call is left pending when evaluate() completes the function.
    types.pendingOnSetCalls.clear();
    types.emitNameExpression(node, nullptr, false);
    EXPECT_TRUE(types.pendingOnSetCalls.empty()) << "reading queues nothing";
    return second;
  };
  ExpressionRun run = evaluate("o.p", {}, kTypeNone, opts);
  EXPECT_TRUE(run.hasValue) << run.log;
  EXPECT_EQ(queued, 1u);
}

TEST_F(MemberPaths, NamesFoundNowhereYieldNoValue) {
  struct Row {
    const char* expression;
    const char* report;
  };
  // Each row fails at a different point: an unknown left side, that failure inside a sum, a member
  // missing from a class, a member asked of an int32, and an index into a plain int32.
  const Row rows[] = {
      {"nosuch.x", "'nosuch' not defined."},
      {"nosuch.x + 1", "'nosuch' not defined."},
      {"o.nosuch", "'nosuch' not defined."},
      {"o.x.nosuch", "'nosuch' not defined."},
      {"x[0]", "can't dereference 'x'."},
  };
  for (const Row& row : rows) {
    // A global x exists: a left side without a value must not reach it.
    ExpressionRun run = evaluate(row.expression, {{"x", kTypeInt32, 5}}, kTypeNone, options());
    ASSERT_TRUE(run.parsed) << row.expression;
    EXPECT_FALSE(run.hasValue) << row.expression;
    EXPECT_TRUE(run.hasDiagnostic(row.report)) << row.expression << "\n" << run.log;
    // A refused expression must still leave a well-formed module behind, so the IR is verified
    // even though there is no value.
    EXPECT_TRUE(run.verified) << row.expression << run.verifierText;
  }
}

// The name counts as 0, so the sum folds to the constant 2 with no diagnostic. Outside this mode
// an unknown name is reported and yields no value, as NamesFoundNowhereYieldNoValue checks.
TEST(FreeNames, UnknownNamesCountAsZeroInsideHashIf) {
  test::ExpressionOptions options;
  options.inHashIf = true;
  ExpressionRun run = evaluate("never_defined + 2", {}, kTypeInt64, options);
  ASSERT_TRUE(run.hasValue) << run.log;
  EXPECT_TRUE(run.isConstant);
  EXPECT_EQ(run.asInt(), 2);
  EXPECT_TRUE(run.diagnostics.empty()) << run.log;
}

// The class's code is assigned at declaration, so the hook hands it out through the captured
// reference for the later comparison. Nothing is stored, because the value carries a type and no
// data.
TEST(FreeNames, AClassNameIsATypeOnlyValue) {
  test::ExpressionOptions options;
  TypeCode expected = kTypeNone;
  options.declare = [&expected](Types& types) { expected = types.declareClass("widget", nullptr)->code; };
  ExpressionRun run = evaluate("WIDGET", {}, kTypeNone, options);
  ASSERT_TRUE(run.hasValue) << run.log;
  EXPECT_EQ(run.code, expected) << "names are case-insensitive";
}

TEST(FixedArrays, ElementsByConvertedIndexAndTheLength) {
  // Static so that the lambda can use it without a capture and its address stays valid while
  // generated code reads it.
  static int32_t cells[7] = {10, 20, 30, 40, 50, 60, 70};
  test::ExpressionOptions options;
  options.declare = [](Types& types) { types.defineModuleGlobal("arr", types.arrayTypeOf(kTypeInt32, 7), cells); };
  struct Row {
    const char* expression;
    int64_t expected;
    bool constant;
  };
  // The index is converted to an integer first, so 2.7 becomes 2 and reads 30. The uint8 i holds
  // 6, the last valid index of seven. The length comes from the array's type and is therefore a
  // constant, while elements are loaded at run time.
  const Row rows[] = {{"arr[2]", 30, false}, {"arr[2.7]", 30, false}, {"arr[i]", 70, false}, {"arr.length()", 7, true}};
  for (const Row& row : rows) {
    ExpressionRun run = evaluate(row.expression, {{"i", kTypeUint8, 6}}, kTypeInt64, options);
    ASSERT_TRUE(run.hasValue) << row.expression << "\n" << run.log;
    ASSERT_TRUE(run.ran) << run.verifierText;
    EXPECT_EQ(run.asInt(), row.expected) << row.expression;
    EXPECT_EQ(run.isConstant, row.constant) << row.expression;
  }
}

}  // namespace
}  // namespace quarix
