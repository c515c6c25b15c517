// Running compiled functions from C++: event delivery by name, handler
// lookup, direct calls, stubs and wanted results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>

#include "codegen/calls_fixture.h"
#include "script/name_table.h"
#include "script/record_layouts.h"

namespace quarix {
namespace {

using test::notes;

// An object record of a script class, made by hand: the header and room for
// the class's data.
struct HandMadeObject {
  // A failed class lookup is recorded by EXPECT_NE, which does not stop the test, so the
  // constructor must still build a usable record: it falls back to 64 bytes and the plain object
  // class instead of reading through a null descriptor.
  HandMadeObject(Types& types, const char* className, const char* name) {
    TypeDescriptor* klass = types.findClass(className);
    EXPECT_NE(klass, nullptr) << className;
    // The class's own size counts, but the record is not made smaller than the header, because the
    // name and type written below lie in that header.
    const size_t size = klass ? std::max<size_t>(types.typeSize(klass->code), sizeof(ObjectHeaderLayout)) : 64;
    // calloc leaves the class's data zeroed. No script constructor runs for such an object, so a
    // handler that read members would see zeros.
    record = static_cast<ObjectHeaderLayout*>(std::calloc(1, size));
    record->nameRef = name ? internName(name) : -1;
    // The type code is how a delivery learns the object's class: the tests pass on just the
    // record's address, and "btn" and "sub" objects get different handlers.
    record->type = klass ? klass->code : kClassObject;
  }
  ~HandMadeObject() { std::free(record); }
  // The destructor frees the record, so a copy would free the same memory twice.
  HandMadeObject(const HandMadeObject&) = delete;
  HandMadeObject& operator=(const HandMadeObject&) = delete;
  ObjectHeaderLayout* record = nullptr;
};

// Compiles `source`, runs main, then `deliver` with the Types still alive.
void compileThen(const std::string& source, const std::function<void(Types&)>& deliver) {
  // The delivery runs in the inspect hook, after main and while the Types and its compiled code
  // still exist; once compileAndRun returns, both are gone. The checks on the run therefore come
  // after `deliver`, and a script that fails to compile can show up first as failures inside
  // `deliver`.
  test::CodegenOptions options;
  options.prepare = [](Types& types) { test::declareNotes(types); };
  bool ran = false;
  options.inspect = [&](Types& types) {
    // Drops what main noted, so that notes() holds just what the delivery caused.
    test::Notes::get().lines.clear();
    deliver(types);
    ran = true;
  };
  test::CodegenRun run = test::compileAndRun(source, options);
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  ASSERT_TRUE(run.ran) << run.log;
  // The flag proves that `deliver` came to its end, while run.ran speaks for main alone.
  ASSERT_TRUE(ran);
}

// The receiver goes first, then x = 1, y = 2 and buttons = 3. Btn's handler turns these into 1 *
// 100 + 2 * 10 + 3 = 123 and Sub's into -(1 + 2 + 3) = -6, so the notes tell which handler ran and
// whether the arguments kept their order.
std::vector<TypedValue*> clickArguments(Types& types, const void* object) {
  return {types.runtimeObjectArgument(object), types.int32Constant(1), types.int32Constant(2), types.int32Constant(3)};
}

// The script consists of declarations, so main itself notes nothing. Changing a handler's
// arithmetic or result type here changes what the tests below expect.
constexpr const char* kButtons =
    "DEFINE visobj_2d Btn\n"
    "METHOD on_mouse_click(INT x, INT y, INT buttons)\nnote(x * 100 + y * 10 + buttons)\nEND\n"
    "METHOD on_key_down(INT key, INT modifiers) RETURNS INT\nnote(-1)\nRETURN 0\nEND\n"
    "END\n"
    "DEFINE Btn Sub\n"
    "METHOD on_mouse_click(INT x, INT y, INT buttons)\nnote(-(x + y + buttons))\nEND\n"
    "END\n"
    "METHOD on_receive(Btn target, STRING text)\nnotes(text)\nEND\n"
    "METHOD many(Btn o, INT a, INT b, INT c, INT d, INT e, INT f, INT g, INT h, INT i)\n"
    "note(a + b + c + d + e + f + g + h + i)\nEND\n"
    "METHOD answer(INT a) RETURNS INT\nRETURN a * 2\nEND\n"
    "METHOD half(REAL64 a) RETURNS REAL64\nRETURN a / 2\nEND\n"
    "EVENT on_ping(INT a)\n";

TEST(Invocation, EveryFittingHandlerRunsForAClassAndItsSubclass) {
  compileThen(kButtons, [](Types& types) {
    HandMadeObject button(types, "btn", "b1");
    types.invokeByName(nullptr, "on_mouse_click", false, kTypeVoid, clickArguments(types, button.record));
    EXPECT_EQ(notes(), "123");
    test::Notes::get().lines.clear();
    HandMadeObject sub(types, "sub", "s1");
    types.invokeByName(nullptr, "on_mouse_click", false, kTypeVoid, clickArguments(types, sub.record));
    EXPECT_EQ(notes(), "123 -6");  // declaration order: the base class's handler first
  });
}

// on_key_down would note -1 if it ran, so empty notes show that its INT result kept it out.
// on_ping is declared as an EVENT without a METHOD, and delivering it must be harmless.
TEST(Invocation, HandlersWithAResultOrWithoutABodyAreNotRun) {
  compileThen(kButtons, [](Types& types) {
    HandMadeObject button(types, "btn", "b1");
    types.invokeByName(nullptr, "on_key_down", false, kTypeVoid,
                       {types.runtimeObjectArgument(button.record), types.int32Constant(65), types.int32Constant(0)});
    types.invokeByName(nullptr, "on_ping", false, kTypeVoid, {types.int32Constant(1)});
    EXPECT_EQ(notes(), "");
  });
}

TEST(Invocation, TextArgumentsArriveAsStringsThatAreGivenBack) {
  compileThen(kButtons, [](Types& types) {
    HandMadeObject button(types, "btn", "b1");
    const std::vector<TypedValue*> arguments = {types.runtimeObjectArgument(button.record),
                                                types.runtimeTextArgument("hello")};
    types.invokeByName(nullptr, "on_receive", false, kTypeVoid, arguments);
    // Taken between the two deliveries, so that a rise in the count can come from the second one
    // alone.
    const uint64_t recycledBefore = scriptStringPoolCounts().recycled;
    types.invokeByName(nullptr, "on_receive", false, kTypeVoid, arguments);
    EXPECT_EQ(notes(), "'hello' 'hello'");
    // The second delivery reuses the string that the first gave back.
    EXPECT_GT(scriptStringPoolCounts().recycled, recycledBefore);
  });
}

// What a native that calls by name passes on: boxed values become argument
// constants, and constants made while no unit is being built still work.
TEST(Invocation, BoxedValuesAndRunTimeConstantsReachTheHandler) {
  compileThen(kButtons, [](Types& types) {
    HandMadeObject button(types, "btn", "b1");
    ASSERT_EQ(types.currentModule(), nullptr);
    // A deque leaves its elements in place when it grows at the end, so the address of a text put
    // in earlier stays good while later ones are added.
    std::deque<std::string> texts;
    VarLayout number{kTypeInt16, {}};
    const int16_t minusTwo = -2;
    // Copies just the two bytes of the INT16 into the payload. The handler takes an INT, so the
    // value has to be widened with its sign: -2 * 2 gives -4, where widening without the sign
    // would give 65534 * 2 = 131068.
    std::memcpy(&number.payload, &minusTwo, sizeof minusTwo);
    // The constant 1 serves to choose the overload by its type; the value that the call passes is
    // the boxed -2.
    TypedValue* answer = types.resolveFunctionValues("answer", false, kTypeInt32, {types.int32Constant(1)}, false);
    EXPECT_EQ(types.callCompiled(answer, {types.runtimeArgumentOfVar(&number, texts)}, true).as<int32_t>(), -4);
    VarLayout real{kTypeReal64, {}};
    real.payload.real = 7.0;
    TypedValue* half = types.resolveFunctionValues("half", false, kTypeReal64, {types.real64Constant(1)}, false);
    EXPECT_EQ(types.callCompiled(half, {types.runtimeArgumentOfVar(&real, texts)}, true).as<double>(), 3.5);
    // A box of type void holds no value, and the conversion answers null instead of making a
    // constant.
    VarLayout empty{kTypeVoid, {}};
    EXPECT_EQ(types.runtimeArgumentOfVar(&empty, texts), nullptr);

    VarLayout text{kTypeString, {}};
    text.payload.pointer = scriptStringFromStdString("boxed text");
    types.invokeByName(nullptr, "on_receive", false, kTypeVoid,
                       {types.objectConstant(button.record), types.runtimeArgumentOfVar(&text, texts)});
    types.invokeByName(nullptr, "on_receive", false, kTypeVoid,
                       {types.objectConstant(button.record), types.cstrConstant("made at run time")});
    EXPECT_EQ(notes(), "'boxed text' 'made at run time'");
  });
}

// The receiver and nine integers make ten arguments. The handler sums the integers, 1 + 2 + ... +
// 9 = 45, so a lost or repeated one would change the note.
TEST(Invocation, TenArgumentsGoThroughAStub) {
  compileThen(kButtons, [](Types& types) {
    HandMadeObject button(types, "btn", "b1");
    std::vector<TypedValue*> arguments = {types.runtimeObjectArgument(button.record)};
    for (int32_t i = 1; i <= 9; ++i) arguments.push_back(types.int32Constant(i));
    types.invokeByName(nullptr, "many", false, kTypeVoid, arguments);
    EXPECT_EQ(notes(), "45");
  });
}

TEST(Invocation, WantedResultsComeBackThroughAStub) {
  compileThen(kButtons, [](Types& types) {
    // kAnyResult leaves the result type open during the lookup; the code in the CompiledResult
    // then says how to read the value, here INT32 with 21 * 2 = 42.
    TypedValue* answer = types.resolveFunction("answer", false, Types::kAnyResult, {kTypeInt32}, false);
    ASSERT_NE(answer, nullptr);
    CompiledResult result = types.callCompiled(answer, {types.int32Constant(21)}, true);
    EXPECT_EQ(result.code, kTypeInt32);
    EXPECT_EQ(result.as<int32_t>(), 42);
    TypedValue* half = types.resolveFunction("half", false, Types::kAnyResult, {kTypeReal64}, false);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(types.callCompiled(half, {types.real64Constant(5)}, true).as<double>(), 2.5);
    // Without a wish for the result, nothing comes back.
    EXPECT_FALSE(types.callCompiled(answer, {types.int32Constant(1)}, false).present());
  });
}

// Sub has its own on_mouse_click, as Btn does, so both objects answer true. on_mouse_down is
// declared nowhere in the script, which gives the plain negative case.
TEST(Invocation, HandlerLookupSearchesTheObjectsClassAndItsBases) {
  compileThen(kButtons, [](Types& types) {
    HandMadeObject button(types, "btn", "b1");
    HandMadeObject sub(types, "sub", "s1");
    EXPECT_TRUE(types.hasEventHandler("on_mouse_click", button.record));
    EXPECT_TRUE(types.hasEventHandler("on_mouse_click", sub.record));
    EXPECT_FALSE(types.hasEventHandler("on_mouse_down", button.record));
    // A handler with a result does not count; a global function is not a method of the class.
    EXPECT_FALSE(types.hasEventHandler("on_key_down", button.record));
    EXPECT_FALSE(types.hasEventHandler("on_receive", button.record));
    // Without an object the search runs over the functions of the name.
    EXPECT_FALSE(types.hasEventHandler("on_tick", nullptr));
  });
}

}  // namespace
}  // namespace quarix
