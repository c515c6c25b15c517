/*
 * Tests of the object natives, run against a fake layer instead of a real one. The fixture's
 * record() makes a chosen FakeLayer the running one through a thread slot and then builds a
 * record, whose header keeps a pointer to that layer. From there the natives reach the layer
 * either through the slot or through the record's own pointer, which the installed FakeResolver
 * turns back into a host. layerA and layerB tell the resolver which layers are live; SetUp fills
 * them and TearDown clears them. The slot keeps the layer of the last record() call, so a test
 * that mixes layers must set it again before calling a native that depends on it.
 */
#include "objects/core/object_natives.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include "objects/core/rt_gc.h"
#include "objects/core/script_host.h"
#include "support/thread_slots.h"
#include "test_helpers.h"
#include "test_log_capture.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

using test::str;
using test::utf8;

// A layer with a flat parent map for its tree and a fixed class table.
class FakeLayer : public ScriptLayerHost {
public:
  std::map<void*, void*> parents;  // child -> parent (null = top level)
  // The parent map sorts by address, so this list is what keeps siblings in the order they were
  // added. A record moved to another parent keeps its first position.
  std::vector<void*> order;        // insertion order of every record in the tree
  // hitTest returns this list for any point, so a test chooses the hits and their order.
  std::vector<void*> hits;
  std::vector<void*> tweensRemoved;
  void* focus = nullptr;
  // Borrowed pointers: the descriptors are locals of the test bodies and are not freed here.
  std::map<TypeCode, const TypeDescriptor*> classes;
  std::map<std::vector<int32_t>, uint64_t> offsets;

  void setParent(void* parent, void* child) override {
    // Must run before the assignment below, which would make a new child look known and keep it
    // out of the order list for good. A known child only changes its parent.
    if (!parents.count(child)) order.push_back(child);
    parents[child] = parent;
  }
  void removeObject(void* record) override {
    // children() hands back a finished copy of the subtree, so erasing entries does not disturb
    // the walk that found them.
    for (void* child : children(record)) parents.erase(child);
    parents.erase(record);
    // Drops what the erasures above left without a parent entry, the record and its subtree in one
    // pass, so the list and the map keep the same members.
    order.erase(std::remove_if(order.begin(), order.end(), [&](void* r) { return !parents.count(r); }), order.end());
  }
  // Only a direct child is removed: a grandchild or a record from elsewhere in the tree is left
  // alone. A match takes its own subtree along through removeObject.
  void removeChild(void* parent, void* child) override {
    auto entry = parents.find(child);
    if (entry != parents.end() && entry->second == parent) removeObject(child);
  }
  // Null means either top level or not in the tree at all; tests that need the difference look at
  // parents.count().
  void* parentOf(void* record) override {
    auto entry = parents.find(record);
    return entry == parents.end() ? nullptr : entry->second;
  }
  void* firstChildOf(void* record) override {
    std::vector<void*> direct = directChildren(record);
    return direct.empty() ? nullptr : direct.front();
  }
  void* lastChildOf(void* record) override {
    std::vector<void*> direct = directChildren(record);
    return direct.empty() ? nullptr : direct.back();
  }
  // Sibling walks and drawing order are inert stubs; the lists of siblings further down are always
  // empty as well.
  void* firstSiblingOf(void*) override { return nullptr; }
  void* lastSiblingOf(void*) override { return nullptr; }
  void* nextSiblingOf(void*) override { return nullptr; }
  void* previousSiblingOf(void*) override { return nullptr; }
  void bringForward(void*) override {}
  void sendBackward(void*) override {}
  void bringToFront(void*) override {}
  void sendToBack(void*) override {}
  // Lists the whole subtree depth first, a child before its own children: for root, leaf below it
  // and deeper below leaf, the result is {leaf, deeper}. The recursion ends only because the tree
  // has no cycles, and setParent does not check for them.
  std::vector<void*> children(void* record) override {
    std::vector<void*> all;
    for (void* child : directChildren(record)) {
      all.push_back(child);
      for (void* below : children(child)) all.push_back(below);
    }
    return all;
  }
  // Searches the whole subtree and not just the direct children, in the order children() gives.
  std::vector<void*> childrenIfNameof(void* record, const std::string& name) override {
    std::vector<void*> named;
    for (void* child : children(record)) {
      if (objectNameText(child) == name) named.push_back(child);
    }
    return named;
  }
  std::vector<void*> childrenIfTypeof(void*, const std::string&) override { return {}; }
  std::vector<void*> siblings(void*) override { return {}; }
  std::vector<void*> siblingsIfNameof(void*, const std::string&) override { return {}; }
  std::vector<void*> siblingsIfTypeof(void*, const std::string&) override { return {}; }
  void setFocus(void* record) override { focus = record; }
  void* focusObject() override { return focus; }
  std::vector<void*> hitTest(float, float) override { return hits; }
  void removeTweensOf(void* record) override { tweensRemoved.push_back(record); }
  // An unregistered code gives null, which is how the type name test gets "(unknown)" for code 41.
  const TypeDescriptor* typeDescriptor(TypeCode code) override {
    auto entry = classes.find(code);
    return entry == classes.end() ? nullptr : entry->second;
  }
  // The path alone decides here; the descriptor is ignored. On a miss the caller's offset is left
  // untouched.
  bool memberOffset(const TypeDescriptor*, const std::vector<int32_t>& path, uint64_t* offset) override {
    auto entry = offsets.find(path);
    if (entry == offsets.end()) return false;
    *offset = entry->second;
    return true;
  }
  int32_t eval(const std::string&) override { return 0; }
  bool invokeByName(void*, const std::string&, const std::vector<VAR*>&) override { return false; }

private:
  // Passing null gives the top-level records, since those are stored with a null parent. The
  // count() test comes first because operator[] would insert an entry for a record that is not in
  // the map.
  std::vector<void*> directChildren(void* record) {
    std::vector<void*> direct;
    for (void* r : order) {
      if (parents.count(r) && parents[r] == record) direct.push_back(r);
    }
    return direct;
  }
};

FakeLayer* layerA = nullptr;
FakeLayer* layerB = nullptr;

// Knows only the layers of the running test: records that an earlier test
// left to the collector point at layers that are gone, and finalising them
// must not reach those.
class FakeResolver : public LayerHostResolver {
public:
  ScriptLayerHost* hostOf(void* layer) override {
    // The pointer was stored as a void* to a FakeLayer, so it has to be cast back to exactly that
    // type before it converts to its base class.
    return layer == layerA || layer == layerB ? static_cast<FakeLayer*>(layer) : nullptr;
  }
};

// A derived record: the object header as its base record, then its own members.
struct ThingRecord {
  // Must stay the first member: the tests cast the same block between ObjectHeaderLayout* and
  // ThingRecord*.
  ObjectHeaderLayout base;
  int32_t count;
  ScriptString* label;
  double Hidden;
  float weight;
};

// A destructor native is a plain function pointer with no room for context, so the count is a
// global. Tests set it to 0 before they rely on it.
int destructorCalls = 0;
void countDestructor(void*) { ++destructorCalls; }

class ObjectNativesTest : public ::testing::Test {
protected:
  void SetUp() override {
    gcInit();
    initThreadSlots();
    layerA = &a;
    layerB = &b;
    services().install<LayerHostResolver>(&resolver);
  }
  // Runs before the fixture's members are destroyed, so the slot, the registry and the two globals
  // let go of the layers and the resolver while these still exist.
  void TearDown() override {
    ThreadSlotTable::set(runningLayerSlot, nullptr);
    services().install<LayerHostResolver>(nullptr);
    layerA = layerB = nullptr;
  }

  // The slot is set before the header is initialised because the header takes its layer from the
  // running one. The block has the size of a ThingRecord even when a test uses only the header, so
  // it can be viewed as either type. The layer stays the running one after the return.
  ObjectHeaderLayout* record(FakeLayer& layer) {
    ThreadSlotTable::set(runningLayerSlot, &layer);
    auto* made = reinterpret_cast<ObjectHeaderLayout*>(gcMallocNative(sizeof(ThingRecord)));
    initObjectHeader(made);
    return made;
  }

  FakeResolver resolver;
  FakeLayer a;
  FakeLayer b;
};

TEST_F(ObjectNativesTest, HeaderAndNames) {
  ObjectHeaderLayout* thing = record(a);
  EXPECT_EQ(thing->nameRef, -1);
  EXPECT_EQ(thing->layer, &a) << "the running layer at construction";
  EXPECT_EQ(thing->type, kTypeNone);
  EXPECT_EQ(utf8(objectNameof(thing)), "(null)");
  objectRename(thing, str(""));
  ScriptString* empty = objectNameof(thing);
  ASSERT_NE(empty, nullptr) << "an empty name, not a null one";
  EXPECT_TRUE(empty->empty());
  objectRename(thing, str("ball"));
  EXPECT_EQ(utf8(objectNameof(thing)), "ball");
  objectRenameCstr(thing, "cube");
  EXPECT_EQ(objectNameText(thing), "cube");
  // The same text again, another text, then the first again: each record
  // gets its own text's id.
  ObjectHeaderLayout* other = record(a);
  ObjectHeaderLayout* third = record(a);
  objectRenameCstr(other, "cube");
  objectRenameCstr(third, "cubes");
  // Equal texts share one id, so comparing ids is comparing names. The rename of third below must
  // find the id of "cube" again, even though "cubes" was added in between.
  EXPECT_EQ(other->nameRef, thing->nameRef);
  EXPECT_EQ(objectNameText(third), "cubes");
  objectRenameCstr(third, "cube");
  EXPECT_EQ(third->nameRef, thing->nameRef);
  objectRenameCstr(other, nullptr);
  EXPECT_EQ(objectNameText(other), "");
  EXPECT_EQ(utf8(objectNameof(nullptr)), "(null)");
}

// The fallback texts show how far the lookup got: "(unknown)" when the layer has no descriptor for
// the code, "(garbage)" when the record has no layer to ask, and "(null)" when there is no record.
TEST_F(ObjectNativesTest, TypeNames) {
  TypeDescriptor klass;
  klass.name = "thing";
  klass.kind = TypeKind::klass;
  a.classes[40] = &klass;
  ObjectHeaderLayout* thing = record(a);
  objectSetType(thing, 40);
  EXPECT_EQ(utf8(objectTypeof(thing)), "thing");
  objectSetType(thing, 41);
  EXPECT_EQ(utf8(objectTypeof(thing)), "(unknown)");
  ObjectHeaderLayout startup{-1, nullptr, 18};  // made before any layer runs
  EXPECT_EQ(utf8(objectTypeof(&startup)), "(garbage)");
  EXPECT_EQ(utf8(objectTypeof(nullptr)), "(null)");
}

TEST_F(ObjectNativesTest, TreeEditsStayInOneLayer) {
  ObjectHeaderLayout* parent = record(a);
  ObjectHeaderLayout* child = record(a);
  ObjectHeaderLayout* stranger = record(b);
  test::LogCapture log;
  // Layer b is still the running one after record(b), so this add has to go by the layer in the
  // records' headers; otherwise the check that b's tree is empty would fail.
  objectAdd(parent, child);
  EXPECT_EQ(objectParent(child), parent);
  objectAdd(parent, stranger);
  EXPECT_TRUE(b.parents.empty()) << "refused across layers";
  EXPECT_TRUE(a.parents.count(stranger) == 0);
  objectSetParent(stranger, parent);
  // The refusal by Attach is checked through the untouched tree. The log checks below cover the
  // add, set parent and remove messages.
  objectAttach(parent, stranger);
  EXPECT_TRUE(b.parents.empty()) << "Attach checks the layers too";
  objectRemoveChild(parent, stranger);
  // Refused calls report only to the log, so the text is read once after all of them have run.
  const std::string text = log.text();
  EXPECT_NE(text.find("can only add objects to other objects created in the same layer."), std::string::npos);
  EXPECT_NE(text.find("can only set parent to other objects created in the same layer."), std::string::npos);
  EXPECT_NE(text.find("can only remove objects from other objects created in the same layer."), std::string::npos);

  // Attach runs on the child's layer, not the running one.
  ObjectHeaderLayout* other = record(b);
  ThreadSlotTable::set(runningLayerSlot, &a);
  objectAttach(nullptr, other);
  EXPECT_TRUE(b.parents.count(other));
  EXPECT_FALSE(a.parents.count(other));

  // The running layer is a at this point, yet stranger lands in b, the layer it was made in.
  objectAdd(nullptr, stranger);
  EXPECT_TRUE(b.parents.count(stranger)) << "a null parent puts the child at the top level of its layer";
  // Nothing is asserted: the call only has to return.
  objectAdd(parent, nullptr);  // a null child does nothing
}

TEST_F(ObjectNativesTest, ListsAndRemoval) {
  ObjectHeaderLayout* root = record(a);
  ObjectHeaderLayout* leaf = record(a);
  ObjectHeaderLayout* deeper = record(a);
  objectAdd(nullptr, root);
  objectAdd(root, leaf);
  objectAdd(leaf, deeper);
  objectRename(deeper, str("d"));
  // Counts descendants, not direct children: leaf and deeper make 2. The name search below
  // likewise finds deeper from root, two levels up.
  EXPECT_EQ(mapLength(objectChildren(root)), 2);
  EXPECT_EQ(objectChildren(deeper), nullptr) << "a leaf gives a null map";
  EXPECT_EQ(findCell(objectChildrenIfNameof(root, str("d")), 0)->pointer, deeper);
  EXPECT_EQ(objectChildFirst(root), leaf);
  // The layer removes the subtree with the record, so deeper goes too and the count for root falls
  // from 2 to 0. A record without children gives a null map, so mapLength has to take null as 0.
  // Tweens are dropped for leaf alone, hence the size of 1.
  objectDelete(leaf);
  EXPECT_EQ(mapLength(objectChildren(root)), 0) << "gcfree takes the record out of the tree";
  ASSERT_EQ(a.tweensRemoved.size(), 1u);
  EXPECT_EQ(a.tweensRemoved[0], leaf) << "and drops its tweens";
  objectRemove(root);
  EXPECT_TRUE(a.parents.empty());
  EXPECT_EQ(objectParent(nullptr), nullptr);
}

TEST_F(ObjectNativesTest, HitListsTopmostFirstAndFocus) {
  ObjectHeaderLayout* lower = record(a);
  ObjectHeaderLayout* upper = record(a);
  // Given in drawing order, the lowest first. hitXY turns the list round, so key 0 holds upper.
  a.hits = {lower, upper};
  ThreadSlotTable::set(runningLayerSlot, &a);
  MapHandle* hits = hitXY(1, 2);
  ASSERT_EQ(mapLength(hits), 2);
  EXPECT_EQ(findCell(hits, 0)->pointer, upper) << "the later sibling is drawn on top";
  objectGrabFocus(lower);
  EXPECT_EQ(focusGlobal(), lower);
  clearFocusGlobal();
  EXPECT_EQ(focusGlobal(), nullptr);
  // hitXY and the global focus calls take no record, so the slot is their only way to a layer.
  ThreadSlotTable::set(runningLayerSlot, nullptr);
  EXPECT_EQ(hitXY(1, 2), nullptr) << "no running layer";
  EXPECT_EQ(focusGlobal(), nullptr);
}

TEST_F(ObjectNativesTest, PropertiesListLowerCaseScalarsAndStrings) {
  TypeDescriptor objectClass;
  objectClass.name = "object";
  objectClass.kind = TypeKind::klass;
  MemberRecord nameRef{"NAMEREF"}, layer{"LAYER"}, type{"type"};
  nameRef.code = kTypeInt32;
  layer.code = kTypeUntypedPointer;
  type.code = kTypeInt32;
  objectClass.members = {&nameRef, &layer, &type};
  TypeDescriptor thingClass;
  thingClass.name = "thing";
  thingClass.kind = TypeKind::klass;
  // Members of a base are listed along with the class's own, which is why "type" appears among the
  // expected keys.
  thingClass.bases = {&objectClass};
  MemberRecord count{"count"}, label{"label"}, hidden{"Hidden"}, weight{"weight"};
  count.code = kTypeInt32;
  label.code = kTypeString;
  hidden.code = kTypeReal64;
  weight.code = kTypeVec3;  // value types are not listed
  thingClass.members = {&count, &label, &hidden, &weight};
  a.classes[40] = &thingClass;
  // A path starts with 0, then gives the field's index, where 0 is the base record and the class's
  // own members count from 1; {0, 0, 2} is therefore the third member of the base. Hidden and
  // weight have offsets too, so their absence from the result comes from the name and the declared
  // type and not from a failed offset lookup. The declared type counts, not the C++ one: weight is
  // a float in ThingRecord but a vector in its descriptor.
  a.offsets = {
      {{0, 0, 2}, offsetof(ThingRecord, base.type)}, {{0, 1}, offsetof(ThingRecord, count)},
      {{0, 2}, offsetof(ThingRecord, label)},         {{0, 3}, offsetof(ThingRecord, Hidden)},
      {{0, 4}, offsetof(ThingRecord, weight)},
  };
  auto* thing = reinterpret_cast<ThingRecord*>(record(a));
  objectSetType(thing, 40);
  thing->count = 7;
  thing->label = str("x");
  MapHandle* properties = objectProperties(thing);
  ASSERT_NE(properties, nullptr);
  std::string keys;
  // The keys are joined in the map's own order, so one comparison checks both which members are
  // present and how they are sorted.
  for (const auto& [key, cell] : *properties->stringMap) keys += utf8(key) + ";";
  EXPECT_EQ(keys, "count;label;type;") << "in text order; NAMEREF, LAYER, Hidden and the vector absent";
  // A cell does not hold the value itself but points to a VAR box with a type tag and a payload.
  const auto* countBox = static_cast<const VAR*>(findCell(properties, str("count"))->pointer);
  EXPECT_EQ(countBox->type, kTypeInt32);
  EXPECT_EQ(readPayload<int32_t>(*countBox), 7);
  const auto* labelBox = static_cast<const VAR*>(findCell(properties, str("label"))->pointer);
  EXPECT_NE(labelBox->payload.string, thing->label) << "a copy of the text";
  // The value 40 is the record's own type code from objectSetType, read through the path {0, 0, 2}
  // into the base header.
  EXPECT_EQ(readPayload<int32_t>(*static_cast<const VAR*>(findCell(properties, str("type"))->pointer)), 40);
  EXPECT_EQ(objectProperties(nullptr), nullptr);
}

// A class descriptor with its destructor native (or none) and its bases.
TypeDescriptor classWith(void (*destructor)(void*), std::vector<TypeDescriptor*> bases = {}) {
  TypeDescriptor descriptor;
  descriptor.kind = TypeKind::klass;
  // The descriptor stores native code as an untyped address. C++ leaves this cast from a function
  // pointer to the compiler, and GCC and Clang accept it.
  descriptor.destructorNative = destructor == nullptr ? nullptr : reinterpret_cast<void*>(destructor);
  // The bases are not copied, so they must outlive the descriptor that is returned.
  descriptor.bases = std::move(bases);
  return descriptor;
}

TEST_F(ObjectNativesTest, FinalisationRunsTheNearestDestructor) {
  TypeDescriptor base = classWith(&countDestructor);
  TypeDescriptor derived = classWith(nullptr, {&base});
  TypeDescriptor bare = classWith(nullptr);
  a.classes[50] = &derived;
  a.classes[51] = &bare;
  destructorCalls = 0;
  ObjectHeaderLayout* first = record(a);
  first->type = 50;
  // Called directly, so no collection is needed. The lookup goes from the record's layer through
  // the resolver to class 50, finds no destructor there and moves on to its base.
  gcFinalizeObject(first, nullptr);
  EXPECT_EQ(destructorCalls, 1) << "found on the base";
  ObjectHeaderLayout* second = record(a);
  second->type = 51;
  gcFinalizeObject(second, nullptr);
  EXPECT_EQ(destructorCalls, 1) << "a chain without a destructor calls nothing";
}

// Kept out of line so that the pointers to the dropped records stay in a frame that is gone after
// the return. Inlined, they could linger in the caller's frame, where the collector's stack scan
// would take them for live references.
__attribute__((noinline)) void dropClassRecords(int count, int32_t type) {
  for (int i = 0; i < count; ++i) {
    // As INSTANCE does: "set_ty" once the record is made.
    reinterpret_cast<ObjectHeaderLayout*>(gcMallocRecordNative(sizeof(ThingRecord), type))->type = type;
  }
}

// A record made for a known class whose destructor does nothing has no
// finaliser: its end is counted when the collector sweeps it. One whose
// class has a destructor keeps the finaliser that runs it.
TEST_F(ObjectNativesTest, RecordsOfAKnownClassEndAsTheirDestructorNeeds) {
  // objectDestructor stands for the destructor that does nothing: plain inherits it and still gets
  // no finaliser, while destroyed overrides it with one that counts.
  TypeDescriptor object = classWith(&objectDestructor);
  TypeDescriptor plain = classWith(nullptr, {&object});
  TypeDescriptor destroyed = classWith(&countDestructor, {&object});
  a.classes[60] = &plain;
  a.classes[61] = &destroyed;
  // record() is not used in this test, so the slot is set by hand. gcMallocRecordNative finds the
  // class and the layer through it.
  ThreadSlotTable::set(runningLayerSlot, &a);

  GcStatistics before = gcStatistics();
  auto* made = reinterpret_cast<ObjectHeaderLayout*>(gcMallocRecordNative(sizeof(ThingRecord), 60));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->nameRef, -1);
  EXPECT_EQ(made->layer, &a);
  EXPECT_EQ(made->type, kTypeNone) << "set_ty comes later";
  GcStatistics after = gcStatistics();
  EXPECT_EQ(after.objectsAllocated, before.objectsAllocated + 1);
  // At least the requested size, since the collector may round a block up. The next check shows
  // that bytesLeaked counts bytes not yet ended: it rises by exactly what was allocated.
  EXPECT_GE(after.bytesAllocated - before.bytesAllocated, static_cast<int64_t>(sizeof(ThingRecord)));
  EXPECT_EQ(after.bytesLeaked - before.bytesLeaked, after.bytesAllocated - before.bytesAllocated);

  destructorCalls = 0;
  before = gcStatistics();
  // Finalisers alone could account for only the 40 records of class 61, so the 1500 expected below
  // can be reached only if swept records of class 60 are counted as well.
  dropClassRecords(2000, 60);
  dropClassRecords(40, 61);
  // The second collection sweeps what the first found dead.
  for (int i = 0; i < 3; ++i) {
    GC_gcollect();
    // A collection only queues finalisers, and a queued object stays in memory until its finaliser
    // has run, so the two calls alternate.
    gcRunFinalizers();
  }
  after = gcStatistics();
  // The collector is conservative: a few records may survive on the stack.
  EXPECT_GE(after.objectsFinalized - before.objectsFinalized, 1500);
  EXPECT_LT(after.bytesLeaked - before.bytesLeaked, 500 * static_cast<int64_t>(sizeof(ThingRecord)));
  EXPECT_GE(destructorCalls, 1) << "a class with a destructor is still finalised through it";
  // This use also keeps the pointer alive across the collections above, so the record stays
  // reachable throughout.
  EXPECT_EQ(made->layer, &a) << "a reachable record is left alone";
}

TEST_F(ObjectNativesTest, CollectorCounters) {
  // The counters run on across tests, so only differences from this snapshot mean anything.
  const GcStatistics before = gcStatistics();
  int8_t* block = gcMallocNative(40);
  ASSERT_NE(block, nullptr);
  const GcStatistics allocated = gcStatistics();
  EXPECT_EQ(allocated.objectsAllocated, before.objectsAllocated + 1);
  EXPECT_GE(allocated.bytesAllocated - before.bytesAllocated, 40);
  EXPECT_EQ(allocated.bytesLeaked - before.bytesLeaked, allocated.bytesAllocated - before.bytesAllocated);
  int8_t* none = nullptr;
  gcFreeNative(&none);
  EXPECT_EQ(gcStatistics().objectsMarkedDeleted, before.objectsMarkedDeleted) << "a null reference changes nothing";
  // Takes the address of the variable so that it can clear it. The deletion is counted as marked,
  // separately from the finalised objects.
  gcFreeNative(&block);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(gcStatistics().objectsMarkedDeleted, before.objectsMarkedDeleted + 1);
  // GC_disable in the Boehm collector nests, so two calls would need two GC_enable calls. One
  // enable is enough here, which shows that the natives pass on only the first disable.
  gcDisableNative();
  gcDisableNative();
  gcEnableNative();
  EXPECT_FALSE(GC_is_disabled()) << "a second disable does nothing";
  EXPECT_GT(gcBytesNative(), 0);
  EXPECT_GT(privateBytesNative(), 0);
}

// Without a main loop nothing else runs finalisers: allocating a record runs
// those that became due, so a windowless run does not keep every record it
// ever dropped.
__attribute__((noinline)) void dropRecords(int count) {
  for (int i = 0; i < count; ++i) (void)gcMallocNative(40);
}

TEST_F(ObjectNativesTest, AllocationRunsTheFinalisersThatBecameDue) {
  dropRecords(2000);
  GC_gcollect();  // a collection alone only queues the finalisers
  const GcStatistics collected = gcStatistics();
  // This single allocation is the trigger under test. Finalisers that already ran during the 2000
  // allocations are in the snapshot above, so the increase can come only from here.
  ASSERT_NE(gcMallocNative(40), nullptr);
  EXPECT_GT(gcStatistics().objectsFinalized, collected.objectsFinalized);
}

}  // namespace
}  // namespace quarix
