// Program metadata: records written into a module, carried through bitcode
// and read back into a second `Types` with the same descriptors and codes.
#include <algorithm>

#include <llvm/ADT/SmallVector.h>
#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/raw_ostream.h>

#include "compiler/grammar/token_types.h"
#include "compiler/jit/jit.h"
#include "compiler/cache/stored_records.h"
#include "script/name_table.h"
#include "fake_tree.h"
#include "types_fixture.h"

namespace quarix {
namespace {

using test::BuiltinTypesTest;
using test::FakeNode;

// Serves only as an address: it gives the "speed" property a setter, whose presence is checked
// after the round trip.
void setSpeed() {}

constexpr const char* kSection = "quarix2.metadata";

// A program's declarations, as the compiler would make them.
struct Program {
  // The member initializers run before this body, so the event node already exists when it is
  // passed on. The order of the calls matters to the tests: speed, on_hit and kid are declared in
  // that order, and the round trip compares members by position.
  explicit Program(Types& types) {
    TypeDescriptor* object = types.typeDescriptor(kClassObject);
    plain = types.declareClass("plain", nullptr);
    ball = types.declareClass("ball", object);
    types.declareConstructor(ball, nullptr);
    types.declareProperty(ball, "speed", kTypeReal32, nativeAddress(&setSpeed), nullptr);
    // The pending member and the function declared next are given the same event node, and the
    // round trip expects the result to come back as an event member.
    types.declarePendingMember(event.node(), ball, "on_hit");
    types.recordDeclaredFunction(
        event.node(), types.declareFunction(event.node(), nullptr, "on_hit", false, kTypeVoid, {types.pointerTypeOf(ball)}, nullptr));
    types.declareInstanceMember(ball, "kid", plain);
    types.declareField(ball, "inner", kTypeInt32, {1, 2});
    types.declareConstant(ball, "max", kTypeInt32, int32_t{9});
    types.mapTypeOf(kTypeInt32);
    types.arrayTypeOf(kTypeVec3, 3);
    // A function without parameters, kept here so that the round trip covers an empty parameter
    // list.
    types.declareFunction(nullptr, nullptr, "tick", false, kTypeVoid, {}, nullptr);
    types.defineModuleGlobal("score", kTypeInt32, nullptr);
    // Comes last, once all the members of ball have been declared.
    types.layoutPendingClasses(true);
  }
  FakeNode event{TOK_EVENT, "EVENT"};
  TypeDescriptor* plain = nullptr;
  TypeDescriptor* ball = nullptr;
};

std::vector<llvm::GlobalVariable*> recordsOf(llvm::Module& module) {
  std::vector<llvm::GlobalVariable*> records;
  for (llvm::GlobalVariable& global : module.globals()) {
    // Texts used by the records sit in globals named ".s..." and are left out, so that the counts
    // cover records alone.
    if (global.getSection() == kSection && !global.getName().starts_with(".s")) records.push_back(&global);
  }
  return records;
}

std::string bitcodeOf(llvm::Module& module) {
  llvm::SmallVector<char, 0> bytes;
  llvm::raw_svector_ostream out(bytes);
  llvm::WriteBitcodeToFile(module, out);
  // Copies by range rather than as a C string, since bitcode holds zero bytes that would cut it
  // short. Callers must keep the string alive while a MemoryBufferRef points into it.
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(BuiltinTypesTest, ClassRecordsHaveTheirDocumentedForm) {
  Program program(types);
  types.emitTypesMetadata();
  types.emitGlobalsMetadata();
  llvm::Module& module = *types.currentModule();
  EXPECT_FALSE(llvm::verifyModule(module, &llvm::errs()));

  llvm::GlobalVariable* ballRecord = nullptr;
  llvm::GlobalVariable* plainRecord = nullptr;
  int propRecords = 0;
  for (llvm::GlobalVariable* record : recordsOf(module)) {
    EXPECT_TRUE(record->isConstant());
    EXPECT_EQ(record->getLinkage(), llvm::GlobalValue::LinkOnceAnyLinkage);
    auto* init = record->getInitializer();
    // Element 0 holds the record's kind; for the class records picked out below (kind 5), element
    // 2 holds the type code, which tells ball from plain.
    const int64_t kind = llvm::cast<llvm::ConstantInt>(init->getAggregateElement(0u))->getSExtValue();
    if (kind == 7) ++propRecords;
    if (kind != 5) continue;
    const int64_t code = llvm::cast<llvm::ConstantInt>(init->getAggregateElement(2u))->getSExtValue();
    if (code == program.ball->code) ballRecord = record;
    if (code == program.plain->code) plainRecord = record;
  }
  ASSERT_NE(ballRecord, nullptr);
  ASSERT_NE(plainRecord, nullptr);
  // The three are speed, on_hit and kid; the field "inner" and the constant "max" are not counted
  // under kind 7.
  EXPECT_EQ(propRecords, 3) << "one per member of ball";
  EXPECT_TRUE(ballRecord->getName().starts_with(".type"));
  EXPECT_EQ(llvm::cast<llvm::StructType>(ballRecord->getValueType())->getName(), "llvm.quarix2.object");
  auto* ball = ballRecord->getInitializer();
  // With a constructor the record has six elements, the last two being the constructor's code and
  // its function. The record of plain, which has none, stops after the base code at four.
  EXPECT_EQ(llvm::cast<llvm::StructType>(ball->getType())->getNumElements(), 6u);
  EXPECT_EQ(llvm::cast<llvm::ConstantInt>(ball->getAggregateElement(3u))->getSExtValue(), kClassObject);
  EXPECT_EQ(llvm::cast<llvm::ConstantInt>(ball->getAggregateElement(4u))->getSExtValue(), program.ball->constructor->code);
  // Compares pointers, which works because the record and the descriptor refer to the same
  // function in the same module.
  EXPECT_EQ(ball->getAggregateElement(5u), program.ball->constructor->value);
  auto* plain = plainRecord->getInitializer();
  EXPECT_EQ(llvm::cast<llvm::StructType>(plain->getType())->getNumElements(), 4u);
  EXPECT_EQ(llvm::cast<llvm::ConstantInt>(plain->getAggregateElement(3u))->getSExtValue(), -1) << "no base";

  // The class record and the pointer record of "ball" share one text.
  int ballTexts = 0;
  for (llvm::GlobalVariable& global : module.globals()) {
    // Asking a global without an initializer for one is an error in LLVM, so that is tested first;
    // the cast then yields null for globals that are not plain data.
    auto* data = global.hasInitializer() ? llvm::dyn_cast<llvm::ConstantDataSequential>(global.getInitializer()) : nullptr;
    if (global.getName().starts_with(".s") && data && data->isString() && data->getAsCString() == "ball") ++ballTexts;
  }
  EXPECT_EQ(ballTexts, 1);
}

// Read from the records in the bitcode (a --compile file) and from the
// records a program entry keeps apart from it.
class MetadataRoundTrip : public ::testing::TestWithParam<bool> {};

// One Types writes the program and a second, with its own context, reads it back. Descriptors are
// compared by position and by code, so both sides must hand out the same codes. With the parameter
// true the records also pass through their byte form and are given to the reader separately.
TEST_P(MetadataRoundTrip, GivesTheSameDescriptorsAndCodes) {
  const bool apart = GetParam();
  Types writer;
  writer.beginModule("program");
  writer.pushScope();
  writer.declareBuiltinTypes();
  Program program(writer);
  writer.emitTypesMetadata();
  writer.emitGlobalsMetadata();
  std::vector<StoredRecord> stored;
  if (apart) {
    // Counted before the records are taken, because taking them removes all but one from the
    // module.
    const size_t records = recordsOf(*writer.currentModule()).size();
    std::string bytes;
    appendStoredRecords(bytes, Types::takeStoredRecords(*writer.currentModule()));
    auto read = readStoredRecords(bytes);
    ASSERT_TRUE(read.has_value());
    stored = std::move(*read);
    ASSERT_EQ(stored.size(), records);
    // Only the constant's record, whose value is an LLVM constant, stays.
    const std::vector<llvm::GlobalVariable*> left = recordsOf(*writer.currentModule());
    ASSERT_EQ(left.size(), 1u);
    // Exactly one stored record must name the global left behind, since that name is its link to
    // the value in the module.
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [&](const StoredRecord& record) {
                return record.inModule == left[0]->getName().str();
              }),
              1);
    EXPECT_FALSE(llvm::verifyModule(*writer.currentModule(), &llvm::errs()));
  }
  // Written after the records were taken, so in the separate case the bitcode carries only the
  // constant's record.
  const std::string bitcode = bitcodeOf(*writer.currentModule());

  Types reader;
  auto loaded = llvm::parseBitcodeFile(llvm::MemoryBufferRef(bitcode, "program"), reader.context());
  ASSERT_TRUE(static_cast<bool>(loaded)) << llvm::toString(loaded.takeError());
  // The module is adopted first, then the scope and the built-in types are set up, and only then
  // is the metadata read: the records refer to built-in codes such as kClassObject, and the global
  // "score" is later looked up in the innermost scope.
  reader.adoptModule(std::move(*loaded));
  reader.pushScope();
  reader.declareBuiltinTypes();
  // Stops the test at once on a mismatch, because the code comparisons below mean nothing unless
  // both sides number the built-in types alike.
  ASSERT_EQ(reader.lastBuiltinCode, writer.lastBuiltinCode);
  if (apart) {
    reader.readMetadata(*reader.currentModule(), stored);
  } else {
    reader.readMetadata(*reader.currentModule());
  }

  // Equal sizes are required before the loop, which uses one index for both lists.
  ASSERT_EQ(reader.userTypes.size(), writer.userTypes.size());
  for (size_t code = 0; code < writer.userTypes.size(); ++code) {
    const TypeDescriptor* original = writer.userTypes[code];
    const TypeDescriptor* rebuilt = reader.userTypes[code];
    SCOPED_TRACE(original->mangledName);
    EXPECT_EQ(rebuilt->kind, original->kind);
    EXPECT_EQ(rebuilt->name, original->name);
    EXPECT_EQ(rebuilt->mangledName, original->mangledName);
    EXPECT_EQ(rebuilt->paramCodes, original->paramCodes);
    EXPECT_EQ(rebuilt->returnCode, original->returnCode);
  }

  const TypeDescriptor* ball = reader.findClass("ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->code, program.ball->code);
  ASSERT_EQ(ball->bases.size(), 1u);
  EXPECT_EQ(ball->bases[0]->code, kClassObject);
  ASSERT_NE(ball->constructor, nullptr);
  EXPECT_EQ(ball->constructor->code, program.ball->constructor->code);
  // The two functions belong to different modules, so they are compared by name and not by
  // pointer.
  EXPECT_EQ(llvm::cast<llvm::Function>(ball->constructor->value)->getName(), "C1__v__PZ4ball");

  ASSERT_EQ(ball->members.size(), 3u);
  struct MemberCase {
    const char* name;
    bool isEvent;
    bool isInstance;
    bool hasOnSet;
  };
  const MemberCase members[] = {{"speed", false, false, true}, {"on_hit", true, false, false}, {"kid", false, true, false}};
  for (size_t i = 0; i < std::size(members); ++i) {
    const MemberRecord* member = ball->members[i];
    EXPECT_EQ(member->name, members[i].name);
    EXPECT_EQ(member->code, program.ball->members[i]->code) << member->name;
    EXPECT_EQ(member->isEvent, members[i].isEvent) << member->name << ": the event flag survives";
    EXPECT_EQ(member->isInstance, members[i].isInstance) << member->name;
    // Only the presence of a setter is compared, not its address.
    EXPECT_EQ(member->onSet != nullptr, members[i].hasOnSet) << member->name;
  }
  ASSERT_EQ(ball->fields.size(), 1u);
  EXPECT_EQ(ball->fields[0]->indexPath, (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(ball->constants.size(), 1u);
  EXPECT_EQ(ball->constants[0]->name, "max");
  EXPECT_EQ(reader.constantIntValue(ball->constants[0]->value), 9);

  EXPECT_EQ(reader.typeSize(ball->code), writer.typeSize(program.ball->code)) << "laid out again";
  TypedValue* score = reader.lookupInnermostScope("score");
  ASSERT_NE(score, nullptr);
  // A global is recorded under the type of a pointer to its value, here a pointer to int32. The
  // writer's code can be used for the reader because the codes agree.
  EXPECT_EQ(score->code, writer.pointerTypeOfCode(kTypeInt32));

  const auto ticks = writer.functionNames.named(internName("tick"));
  ASSERT_FALSE(ticks.empty());
  // The code is looked up by name in the writer and then used in the reader, which again relies on
  // equal codes.
  const TypeCode tick = *ticks.begin();
  EXPECT_TRUE(reader.typeDescriptor(tick)->paramCodes.empty()) << "an empty list reads back empty";
  EXPECT_EQ(reader.mapTypeOf(kTypeInt32), writer.mapTypeOf(kTypeInt32)) << "the map came back with its methods";
}

// Bool() runs the test with false, for records in the bitcode, and with true, for records kept
// apart.
INSTANTIATE_TEST_SUITE_P(RecordsInTheBitcodeOrApart, MetadataRoundTrip, ::testing::Bool());

// Appends a hand-made record to the module's metadata section.
void addRecord(Types& types, std::vector<llvm::Constant*> elements) {
  // An anonymous struct lets a test build a record of any length and any element types, including
  // wrong ones.
  llvm::Constant* init = llvm::ConstantStruct::getAnon(types.context(), elements);
  // The constructor inserts the global into the module, which then owns it. Several records may
  // ask for the same name, since LLVM adds a suffix when a name is taken.
  auto* global = new llvm::GlobalVariable(*types.currentModule(), init->getType(), true,
                                          llvm::GlobalValue::LinkOnceAnyLinkage, init, ".prop99");
  global->setSection(kSection);
}

TEST_F(BuiltinTypesTest, MalformedRecordsArePassedOver) {
  llvm::LLVMContext& ctx = types.context();
  auto i32 = [&](int32_t v) { return llvm::ConstantInt::get(llvm::Type::getInt32Ty(ctx), static_cast<uint64_t>(v), true); };
  llvm::Constant* null = llvm::ConstantPointerNull::get(llvm::PointerType::get(ctx, 0));
  addRecord(types, {i32(7), types.metadataString("x"), i32(kClassLayer), i32(kTypeInt32), i32(0)});  // 5 elements
  addRecord(types, {i32(42), null, i32(0), i32(0)});                                              // unknown kind
  addRecord(types, {i32(7), types.metadataString("y"), i32(100000), i32(kTypeInt32)});             // no such class
  addRecord(types, {i32(7), types.metadataString("z"), i32(kClassLayer), i32(kTypeInt32)});        // well-formed
  types.layoutPendingClasses(false);  // the reader ends with a layout: do it first
  // Taken after the layout, so that the later comparison shows only what reading the records
  // added.
  const size_t before = types.userTypes.size();
  types.readMetadata(*types.currentModule());
  EXPECT_EQ(types.userTypes.size(), before);
  const TypeDescriptor* layer = types.typeDescriptor(kClassLayer);
  // Expecting exactly one member also relies on the built-in layer class starting with none.
  ASSERT_EQ(layer->members.size(), 1u) << "only the well-formed record is read";
  EXPECT_EQ(layer->members[0]->name, "z");
}

TEST_F(BuiltinTypesTest, RecordsAreStrippedBeforeTheJitCompiles) {
  Program program(types);
  types.emitTypesMetadata();
  types.emitGlobalsMetadata();
  // Makes sure there is something to strip; otherwise the loop below would pass without proving
  // anything.
  ASSERT_FALSE(recordsOf(*types.currentModule()).empty());
  Types::stripMetadataRecords(*types.currentModule());
  for (llvm::GlobalVariable& global : types.currentModule()->globals()) {
    EXPECT_NE(global.getSection(), kSection) << global.getName().str();
    EXPECT_FALSE(global.getName().starts_with(".arr")) << global.getName().str();
  }
  // The module must still compile with its records gone.
  EXPECT_TRUE(types.submitModule());
}

// The two natives share a signature but give different results, so the value returned by main
// shows which one was called.
int32_t plusOne(int32_t v) { return v + 1; }
int32_t timesTen(int32_t v) { return v * 10; }

// The program: main returns native(counter).
TypedValue* declareBindings(Types& types, void* native, int32_t* counter) {
  // kEndOfCodes closes the parameter list and is not a parameter itself: step takes one int32.
  TypedValue* step = types.declareNative(native, "step", kTypeInt32, {kTypeInt32, kEndOfCodes});
  types.defineModuleGlobal("counter", kTypeInt32, counter);
  return step;
}

TEST(CompiledPrograms, BitcodeIsBoundToTheLoadingLayersNativesAndGlobals) {
  int32_t writerCounter = 1;
  Types writer;
  writer.beginModule("program");
  writer.pushScope();
  writer.declareBuiltinTypes();
  // The writer binds its own native and counter, and the reader later declares the same names with
  // different ones.
  TypedValue* declaredStep = declareBindings(writer, nativeAddress(&plusOne), &writerCounter);
  auto& builder = Jit::instance().builder();
  auto* main = llvm::cast<llvm::Function>(writer.mainFunction->value);
  // The builder is shared through the Jit instance, so its insertion point must be set before any
  // instruction is created.
  builder.SetInsertPoint(llvm::BasicBlock::Create(writer.context(), "entry", main));
  llvm::Function* step = writer.calleeInCurrentModule(writer.typeDescriptor(declaredStep->code));
  // The counter is loaded when main runs, so the writer's current value of 1 does not become a
  // constant in the code.
  llvm::Value* counter = builder.CreateLoad(writer.llvmType(kTypeInt32), writer.lookupInnermostScope("counter")->value);
  builder.CreateRet(builder.CreateCall(step->getFunctionType(), step, {counter}));
  writer.emitTypesMetadata();
  writer.emitGlobalsMetadata();
  const std::string bitcode = bitcodeOf(*writer.currentModule());

  int32_t readerCounter = 7;
  Types reader;
  auto loaded = llvm::parseBitcodeFile(llvm::MemoryBufferRef(bitcode, "program"), reader.context());
  ASSERT_TRUE(static_cast<bool>(loaded)) << llvm::toString(loaded.takeError());
  reader.adoptModule(std::move(*loaded));
  reader.pushScope();
  reader.declareBuiltinTypes();
  // Declared before the metadata is read and the module submitted, so that the loaded code can be
  // bound to this process's step and counter. The local counter must stay alive until entry has
  // run.
  declareBindings(reader, nativeAddress(&timesTen), &readerCounter);
  reader.readMetadata(*reader.currentModule());
  ASSERT_TRUE(reader.submitModule());
  auto* entry = reinterpret_cast<int32_t (*)()>(reader.lookupSymbol("main__i__v"));
  ASSERT_NE(entry, nullptr);
  // Only the reader's pair gives 7 * 10 = 70. The writer's native with the reader's counter would
  // give 8, the reader's native with the writer's counter 10, and the writer's pair 2.
  EXPECT_EQ(entry(), 70) << "no address of the writing process is baked into the code";
}

}  // namespace
}  // namespace quarix
