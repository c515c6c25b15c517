// The declaration interface and the Declarer registry.
#include <llvm/IR/Function.h>
#include <llvm/IR/Module.h>

#include "compiler/binding/declarer_registry.h"
#include "types_fixture.h"

namespace quarix {
namespace {

using test::BuiltinTypesTest;

// Declares natives, classes, members and constants' owners on a Types, then reads the descriptors
// back to check names, codes, slots and order. The second half tests the registry: small declarers
// write their names to a shared log, so the log shows which ones ran and in what order. Declarers
// that make a class keep it in a cache looked up by the Types they are given. The registry is
// shared state, so its fixture clears it before and after a test, and a module is begun before the
// builtin types are declared.
void nativeA() {}
// A second address, by which a test can tell which of two declarations was kept; the tests here
// never run either body.
void nativeB() {}

TEST_F(BuiltinTypesTest, NativesAreModuleFunctionsUnderTheirMangledNames) {
  // The code list has no length of its own: kEndOfCodes ends it, or kVariadicMarker when more
  // arguments may follow.
  TypedValue* abs = types.declareNative(nativeAddress(&nativeA), "abs", kTypeInt32, {kTypeInt32, kEndOfCodes});
  TypedValue* print = types.declareNative(nativeAddress(&nativeB), "printf", kTypeVoid, {kTypeCstr, kVariadicMarker});
  // A module declares a native only once code calls it.
  EXPECT_EQ(types.currentModule()->getFunction("abs__i__i"), nullptr);
  // calleeOf puts the declaration into the current module. The name joins function, result and
  // parameters with double underscores: abs, i for the int32 result, i for the int32 parameter.
  EXPECT_EQ(calleeOf(abs)->getName(), "abs__i__i");
  // v is the void result, PKc the C string parameter and z the variadic end.
  EXPECT_EQ(calleeOf(print)->getName(), "printf__v__PKcz");
  EXPECT_EQ(types.currentModule()->getFunction("abs__i__i"), calleeOf(abs)) << "declared once";
  const TypeDescriptor* functor = types.typeDescriptor(abs->code);
  EXPECT_EQ(functor->kind, TypeKind::functor);
  EXPECT_EQ(functor->nativeAddress, nativeAddress(&nativeA));
  EXPECT_TRUE(calleeOf(abs)->doesNotThrow());
  EXPECT_TRUE(calleeOf(print)->isVarArg());
}

TEST_F(BuiltinTypesTest, PropertyCallbacksAreNativesOnTheClassPointer) {
  TypeDescriptor* ball = types.declareClass("ball", types.typeDescriptor(kClassObject));
  MemberRecord* x = types.declareProperty(ball, "x", kTypeReal32, nativeAddress(&nativeA), nullptr);
  ASSERT_NE(x->onSet, nullptr);
  EXPECT_EQ(x->onGet, nullptr);
  // The callback returns void (v) and takes a pointer (P) to the class, whose name is written with
  // its length, 4ball.
  EXPECT_EQ(calleeOf(x->onSet)->getName(), "on_set_x__v__PZ4ball");
  MemberRecord* y = types.declareProperty(ball, "y", kTypeReal32, nullptr, nativeAddress(&nativeB));
  EXPECT_EQ(calleeOf(y->onGet)->getName(), "on_get_y__v__PZ4ball");
  // Two properties give two members: their callbacks are reached through the records and add none.
  ASSERT_EQ(ball->members.size(), 2u);
  EXPECT_EQ(ball->members[0], x);
}

TEST_F(BuiltinTypesTest, FirstConstructorAndDestructorWin) {
  TypeDescriptor* ball = types.declareClass("ball", nullptr);
  TypedValue* first = types.declareConstructor(ball, nativeAddress(&nativeA));
  // Counted after the first constructor, whose functor type is already among the user types, so
  // any growth comes from the second.
  const size_t typesBefore = types.userTypes.size();
  EXPECT_EQ(types.declareConstructor(ball, nativeAddress(&nativeB)), first);
  EXPECT_EQ(types.userTypes.size(), typesBefore) << "the second constructor declares nothing";
  types.declareDestructor(ball, nativeAddress(&nativeA));
  types.declareDestructor(ball, nativeAddress(&nativeB));
  EXPECT_EQ(ball->destructorNative, nativeAddress(&nativeA));
  EXPECT_TRUE(ball->members.empty()) << "constructors and destructors are not members";
}

TEST_F(BuiltinTypesTest, SpecialMethodNamesSetTheirSlots) {
  TypeDescriptor* ball = types.declareClass("ball", nullptr);
  const TypeCode self = types.pointerTypeOf(ball);
  // These two names are taken as focus handlers: the address goes into a slot of the class and no
  // member is made.
  types.declareMethod(ball, nativeAddress(&nativeA), "sF", kTypeVoid, {self, kEndOfCodes});
  types.declareMethod(ball, nativeAddress(&nativeB), "cF", kTypeVoid, {self, kEndOfCodes});
  EXPECT_EQ(ball->setFocusNative, nativeAddress(&nativeA));
  EXPECT_EQ(ball->clearFocusNative, nativeAddress(&nativeB));
  EXPECT_TRUE(ball->members.empty());
  TypedValue* bounce =
      types.declareMethod(ball, nativeAddress(&nativeA), "bounce", kTypeVoid, {self, kTypeInt32, kEndOfCodes});
  ASSERT_EQ(ball->members.size(), 1u);
  EXPECT_EQ(ball->members[0]->name, "bounce");
  // The member's own code is a pointer type; its component 0 is the function type that the
  // declaration returned.
  EXPECT_EQ(types.componentType(ball->members[0]->code, 0), bounce->code) << "a method member holds a function pointer";
}

TEST_F(BuiltinTypesTest, NameLookups) {
  EXPECT_EQ(types.typeCodeByName("int32"), kTypeNone) << "basic type names are not registered";
  EXPECT_EQ(types.typeCodeByName("object"), kClassObject);
  EXPECT_EQ(types.typeCodeByName("nothing"), kTypeNone);
  TypeDescriptor* first = types.declareClass("twice", nullptr);
  TypeDescriptor* second = types.declareClass("twice", nullptr);
  // A repeated name is not an error and does not return the earlier class: a new descriptor with
  // its own code is made.
  EXPECT_NE(first->code, second->code);
  EXPECT_EQ(types.findClass("twice"), first) << "look-ups keep finding the first";
}

TEST_F(BuiltinTypesTest, FieldsInstancesAndPendingMembers) {
  TypeDescriptor* owner = types.declareClass("holder", nullptr);
  MemberRecord* field = types.declareField(owner, "window_x", kTypeInt32, {3, 1});
  EXPECT_EQ(field->indexPath, (std::vector<int32_t>{3, 1}));
  // Fields go into a list of their own, which is why the count of members at the end leaves
  // window_x out.
  ASSERT_EQ(owner->fields.size(), 1u);
  TypeDescriptor* child = types.declareClass("child", nullptr);
  MemberRecord* instance = types.declareInstanceMember(owner, "kid", child);
  EXPECT_TRUE(instance->isInstance);
  EXPECT_EQ(instance->code, types.pointerTypeOf(child));
  // Just an address to recognise: the pending member keeps the pointer as its declaration.
  int node = 0;
  MemberRecord* pending = types.declarePendingMember(&node, owner, "later");
  // The type is not known yet, and kTypeNone marks that.
  EXPECT_EQ(pending->code, kTypeNone);
  EXPECT_EQ(pending->declaration, &node);
  EXPECT_EQ(owner->members.size(), 2u);
}

TEST_F(BuiltinTypesTest, DeclarationQueuesKeepTheirOrder) {
  int a = 0, b = 0, c = 0;
  types.addMethodDeclaration(&a, nullptr);
  types.addEventDeclaration(&b, types.typeDescriptor(kClassLayer));
  types.addMethodDeclaration(&c, nullptr);
  ASSERT_EQ(types.methodDeclarations.size(), 2u);
  // Events queue apart from methods, so the event declared between the two methods takes no place
  // here and c comes second.
  EXPECT_EQ(types.methodDeclarations[1].node, &c);
  ASSERT_EQ(types.eventDeclarations.size(), 1u);
  EXPECT_EQ(types.eventDeclarations[0].owner, types.typeDescriptor(kClassLayer));
}

TEST(SyntaxTreeRetention, TreesAreReleasedOnlyWithTheirTypes) {
  // Lives outside the block because the callbacks write to it while the Types is being destroyed.
  int released = 0;
  {
    Types types;
    types.retainSyntaxTree([&] { ++released; });
    types.retainSyntaxTree([&] { ++released; });
    EXPECT_EQ(released, 0) << "descriptors may still point into the tree";
  }
  EXPECT_EQ(released, 2);
}

// ---- the registry ----

std::vector<std::string> runLog;

TypeDescriptor* declareVisobj(Declarations& types) {
  static DeclarerCache cache;
  // The find comes before the log entry, so the log counts real runs and not repeated requests.
  if (TypeDescriptor* made = cache.find(types)) return made;
  runLog.push_back("visobj");
  // The class is looked up, not declared, as it already exists by the time this runs; the cache
  // still notes it so that a second call does not log again.
  return cache.keep(types, types.findClass("visobj"));
}

TypeDescriptor* declareAudio3d(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // Logged before the base is asked for, so the log reads audio_3d, visobj although the base is
  // ready first.
  runLog.push_back("audio_3d");
  TypeDescriptor* base = declareVisobj(types);  // its base, before it
  return cache.keep(types, types.declareClass("audio_3d", base));
}

TypeDescriptor* declareXml(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  runLog.push_back("xml_node");
  return cache.keep(types, types.declareClass("xml_node", nullptr));
}

// Has no cache and makes no class, so each call adds to the log.
TypeDescriptor* declareGlobals(Declarations&) {
  runLog.push_back("globals");
  return nullptr;
}

TypeDescriptor* declareMoreGlobals(Declarations&) {
  runLog.push_back("more globals");
  return nullptr;
}

TypeDescriptor* declareStray(Declarations&) {
  runLog.push_back("stray");
  return nullptr;
}

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Registrations outlive a test, so any left from elsewhere are dropped before the five below
    // are made.
    clearDeclarersForTesting();
    runLog.clear();
    // Registered out of table order, as static initialisation might.
    registerDeclarer("xml_node", declareXml);
    registerDeclarer("visobj", declareVisobj);
    registerDeclarer("globals:runtime", declareGlobals);
    registerDeclarer("audio_3d", declareAudio3d);
    // A null declarer takes a place in the registry but is not called.
    registerDeclarer("box", nullptr);
  }
  void TearDown() override { clearDeclarersForTesting(); }
};

TEST_F(RegistryTest, DeclarersRunInTableOrderOncePerTypes) {
  Types first;
  first.beginModule("first");
  first.declareBuiltinTypes();
  // audio_3d comes first and pulls in visobj as its base. When the turn of visobj itself comes,
  // its cache answers and nothing more is logged, so four entries remain.
  EXPECT_EQ(runLog, (std::vector<std::string>{"audio_3d", "visobj", "globals", "xml_node"}));
  const TypeCode audio = first.typeCodeByName("audio_3d");
  const TypeCode xml = first.typeCodeByName("xml_node");
  EXPECT_LT(audio, xml) << "codes follow the table, not the registration order";
  // Codes count up with the list of user types, so the last builtin has the index of the last
  // entry at this moment.
  EXPECT_EQ(first.lastBuiltinCode, static_cast<TypeCode>(first.userTypes.size()) - 1);
  EXPECT_EQ(declareAudio3d(first), first.findClass("audio_3d")) << "asked again by the same Types";

  // Emptied so that the count below is that of the second Types alone.
  runLog.clear();
  Types second;
  second.beginModule("second");
  second.declareBuiltinTypes();
  EXPECT_EQ(runLog.size(), 4u) << "a second Types declares everything anew";
  EXPECT_NE(declareAudio3d(second), declareAudio3d(first));
  // The same table order gives the same codes in each Types, while the descriptors are separate
  // objects.
  EXPECT_EQ(second.typeCodeByName("audio_3d"), audio) << "and gets the same codes";
  EXPECT_EQ(second.typeCodeByName("xml_node"), xml);
}

TEST_F(RegistryTest, SharedSlotsKeepRegistrationOrderAndUnknownSlotsRunLast) {
  registerDeclarer("not in the table", declareStray);
  registerDeclarer("globals:runtime", declareMoreGlobals);
  registerDeclarer("audio_3d", declareStray);
  Types types;
  types.beginModule("shared");
  types.declareBuiltinTypes();
  // The stray declarer appears twice since it was registered twice: once behind audio_3d in that
  // slot, and once under a name the table lacks, which puts it after xml_node.
  EXPECT_EQ(runLog, (std::vector<std::string>{"audio_3d", "visobj", "stray", "globals", "more globals", "xml_node",
                                               "stray"}));
}

TEST_F(RegistryTest, CacheIsKeyedByInstanceNotAddress) {
  TypeDescriptor* made = nullptr;
  {
    Types gone;
    gone.beginModule("gone");
    gone.declareBuiltinTypes();
    made = declareXml(gone);
  }
  // A new Types may reuse the freed address; it must not get the old descriptor.
  Types fresh;
  fresh.beginModule("fresh");
  fresh.declareBuiltinTypes();
  // The owner is checked in place of comparing descriptor addresses, since a new descriptor could
  // also land on a freed address.
  EXPECT_EQ(declareXml(fresh)->owner, &fresh);
  (void)made;
}

TEST_F(RegistryTest, TableHasAPlaceForEveryRegistration) {
  EXPECT_EQ(declarerPosition("object"), 0);
  EXPECT_EQ(declarerPosition("xml_node"), 122);
  EXPECT_EQ(declarerPosition("PROGRAM"), 62);
  // -1 cannot be mistaken for a slot, as positions start at 0.
  EXPECT_EQ(declarerPosition("unknown"), -1);
  // A registrar's slot is found while compiling.
  static_assert(DeclarerSlot{"PROGRAM"}.position == 62);
  static_assert(DeclarerSlot{"xml_node"}.position == 122);
  static_assert(DeclarerSlot{"no such slot"}.position == -1);
  EXPECT_EQ(registeredDeclarerCount(), 5u) << "null entries are kept (and skipped)";
}

}  // namespace
}  // namespace quarix
