/*
 * Implements the script calls on object records and the object tree. A record opens with a header
 * holding a name id, its layer and a type code; the layer leads to a ScriptLayerHost, and most
 * natives only check the record, find that host and forward the call. The header must therefore be
 * initialised before anything else is called on a record. Without a host the tree calls do nothing
 * or return null. The focus and hit globals start from the running layer or the window instead of
 * a record.
 */
#include "objects/core/object_natives.h"

#include <cstring>
#include <string>
#include <vector>

#include "script/name_table.h"
#include "objects/core/rt_gc.h"
#include "objects/core/script_host.h"
#include "support/log.h"
#include "script/var.h"

namespace quarix {

namespace {

// An unchecked cast: the record must begin with the header, and callers rule out null before they
// read a field.
ObjectHeaderLayout* header(void* record) { return static_cast<ObjectHeaderLayout*>(record); }
const ObjectHeaderLayout* header(const void* record) { return static_cast<const ObjectHeaderLayout*>(record); }

// The host of the record's own layer; null for a null record or one without a layer.
ScriptLayerHost* hostOf(void* record) { return record != nullptr ? layerHostOf(header(record)->layer) : nullptr; }

// An empty vector becomes a null map, so a script sees the same null for "no children" as for a
// record without a layer.
MapHandle* objectList(const std::vector<void*>& records) { return pointerList(kObjectElement, records); }

// Shared shape of the calls that return a record: the step runs only once a host is found, so the
// lambdas need no checks of their own.
template <typename Navigate>
void* navigate(void* record, Navigate step) {
  ScriptLayerHost* layer = hostOf(record);
  return layer != nullptr ? step(*layer, record) : nullptr;
}

template <typename Act>
void act(void* record, Act step) {
  if (ScriptLayerHost* layer = hostOf(record)) step(*layer, record);
}

// A tree edit between parent and child: only within one layer, always on
// the child's layer. A null child, or one without a layer, does nothing.
template <typename Edit>
void editTree(void* parent, void* child, const char* refusal, Edit edit) {
  if (child == nullptr) return;
  // A null parent passes this test and is handed on to the host. The layers are compared as raw
  // pointers; once they match, the child's host is the parent's host too.
  if (parent != nullptr && header(parent)->layer != header(child)->layer) {
    logPrintf(kLogWarning, "%s", refusal);
    return;
  }
  if (ScriptLayerHost* layer = hostOf(child)) edit(*layer);
}

// ---- property listing ----

bool startsLowerCase(const std::string& name) { return !name.empty() && name[0] >= 'a' && name[0] <= 'z'; }

// A new box holding a copy of the member at the address; null for member
// types that are not listed.
VAR* boxMember(TypeCode code, const unsigned char* address) {
  VAR* box = nullptr;
  // The payload is zeroed first so that a one-byte member does not leave stale upper bytes in the
  // box.
  const auto copy = [&](size_t width) {
    box = newBoxedVar(code);
    box->payload.integer = 0;
    std::memcpy(&box->payload, address, width);
  };
  switch (code) {
    case kTypeBool: case kTypeUint8: case kTypeInt8: copy(1); break;
    case kTypeUint16: case kTypeInt16: copy(2); break;
    case kTypeUint32: case kTypeInt32: case kTypeColor: case kTypeReal32: copy(4); break;
    case kTypeUint64: case kTypeInt64: case kTypeReal64: copy(8); break;
    // The member holds a pointer to the string. The box gets its own copy of the text, so it does
    // not depend on the record's string later on.
    case kTypeString: {
      const ScriptString* text = nullptr;
      std::memcpy(&text, address, sizeof text);
      box = newBoxedVar(kTypeString);
      box->payload.integer = 0;
      box->payload.string = copyScriptString(text);
      break;
    }
    default: break;
  }
  return box;
}

// Builds the map behind properties(): visit walks a class and its bases, and store reads one value
// out of the record and files it by name. Paths are always relative to the root class, because
// memberOffset resolves them from there, however deep the base is. The layer and the record must
// outlive the collector, which only refers to them.
class PropertyCollector {
public:
  PropertyCollector(ScriptLayerHost& layer, void* record, const TypeDescriptor* root)
      : layer_(layer), record_(static_cast<unsigned char*>(record)), root_(root) {}

  // The path lists the record elements that lead to this class: the root starts with {0}, its
  // first base gets {0, 0}, and the second base of that one {0, 0, 1}. The depth limit ends the
  // recursion on a very deep or circular chain of bases.
  void visit(const TypeDescriptor* klass, std::vector<int32_t> path, int depth) {
    if (klass == nullptr || klass->kind != TypeKind::klass || depth > 64) return;
    const auto b = static_cast<int32_t>(klass->bases.size());
    // The order decides between equal names, because store replaces an earlier value: the lower
    // index wins over the higher, a field over a member, and a base over the class derived from
    // it. Counting down with i-- > 0 also copes with an empty list, as size_t cannot go below
    // zero.
    for (size_t i = klass->members.size(); i-- > 0;) {
      const MemberRecord* member = klass->members[i];
      if (!startsLowerCase(member->name) || !member->inRecord) continue;
      std::vector<int32_t> memberPath = path;
      memberPath.push_back(recordElementOf(*klass, i));
      store(member->name, member->code, memberPath);
    }
    for (size_t i = klass->fields.size(); i-- > 0;) {
      const MemberRecord* field = klass->fields[i];
      if (!startsLowerCase(field->name) || field->indexPath.empty()) continue;
      std::vector<int32_t> fieldPath = path;
      const int32_t first = field->indexPath.front();
      // A negative first index points at a base, counted back from the number of bases: with two
      // bases, -1 gives element 1 and -2 gives element 0. Other values are member indices, which
      // recordElementOf maps to record elements.
      fieldPath.push_back(first >= 0 ? recordElementOf(*klass, static_cast<size_t>(first)) : b + first);
      // Further indices select inside value types, which open with no base records.
      for (size_t k = 1; k < field->indexPath.size(); ++k) fieldPath.push_back(field->indexPath[k]);
      store(field->name, field->code, fieldPath);
    }
    for (size_t i = klass->bases.size(); i-- > 0;) {
      std::vector<int32_t> basePath = path;
      basePath.push_back(static_cast<int32_t>(i));
      visit(klass->bases[i], basePath, depth + 1);
    }
  }

  MapHandle* result() const { return map_; }

private:
  void store(const std::string& name, TypeCode code, const std::vector<int32_t>& path) {
    uint64_t offset = 0;
    // A member without a known offset is left out silently, as is one whose type boxMember does
    // not handle.
    if (!layer_.memberOffset(root_, path, &offset)) return;
    VAR* box = boxMember(code, record_ + offset);
    if (box == nullptr) return;
    ScriptString* key = scriptStringFromStdString(name);
    // A var element fits in a cell, so the returned address is the cell itself. The first call
    // also creates the map.
    auto* cell = static_cast<MapCell*>(strIndexCreate(&map_, kTypeVar, key));
    cell->pointer = box;  // a later visit of the same name replaces the value
    // The entry keeps its own copy of the key, so this one can go.
    releaseScriptString(key);
  }

  ScriptLayerHost& layer_;
  unsigned char* record_;
  const TypeDescriptor* root_;
  // Stays null when nothing was stored, and properties() then returns null rather than an empty
  // map.
  MapHandle* map_ = nullptr;
};

}  // namespace

// The record belongs to whichever layer is running at this moment; the tree calls later find their
// host through it.
void initObjectHeader(void* record) { initObjectHeaderOfLayer(record, runningLayer()); }

void initObjectHeaderOfLayer(void* record, void* layer) {
  if (record == nullptr) return;
  // Marks the record as unnamed: objectNameText shows a negative id as "(null)", whereas an empty
  // name has an id of its own.
  header(record)->nameRef = -1;
  header(record)->layer = layer;
  header(record)->type = kTypeNone;
}

void setObjectName(void* record, const char* utf8Name) {
  if (record == nullptr) return;
  const char* name = utf8Name != nullptr ? utf8Name : "";
  // An INSTANCE in a loop names every record it makes alike: the last name
  // and its id, kept per thread, spare the locked table lookup. Ids are
  // never reused, so a text always interns to the same id.
  struct LastName {
    std::string text;
    int32_t id = 0;
  };
  thread_local LastName last;
  // The id test is needed for the first call on a thread: the cached text starts out empty and
  // would match an empty name before any id was fetched.
  if (last.id == 0 || std::strcmp(last.text.c_str(), name) != 0) {
    last.id = internName(name);
    last.text = name;
  }
  header(record)->nameRef = last.id;
}

int32_t objectNameId(const void* record) { return record != nullptr ? header(record)->nameRef : -1; }

std::string objectNameText(const void* record) {
  const int32_t id = objectNameId(record);
  return id < 0 ? std::string("(null)") : internedName(id);
}

// Empty, but its address is still needed, as declareObjectClass registers it as the destructor of
// the class.
void objectDestructor(void*) {}

ScriptString* objectNameof(void* record) {
  if (record == nullptr) return scriptStringFromUtf8("(null)");
  const std::string name = objectNameText(record);
  // A record renamed to "" has an empty name, not a null one.
  if (name.empty()) {
    ScriptString* empty = newScriptString();
    empty->clear();
    return empty;
  }
  return scriptStringFromStdString(name);
}

ScriptString* objectTypeof(void* record) {
  if (record == nullptr) return scriptStringFromUtf8("(null)");
  // Records without a layer (SYSTEM, IO, WINDOW) have no descriptors to read.
  ScriptLayerHost* layer = hostOf(record);
  if (layer == nullptr) return scriptStringFromUtf8("(garbage)");
  // The type code is looked up in the record's own layer, which is why the layer has to be found
  // first.
  const TypeDescriptor* descriptor = layer->typeDescriptor(header(record)->type);
  if (descriptor == nullptr) return scriptStringFromUtf8("(unknown)");
  return scriptStringFromStdString(descriptor->name);
}

void objectRename(void* record, const ScriptString* name) {
  if (record == nullptr) return;
  // Interns directly and leaves the cache in setObjectName alone; that stays valid because it
  // pairs a text with an id and knows nothing of records. A null name is stored as the empty name.
  header(record)->nameRef = internName(toUtf8OrEmpty(name));
}

void objectRenameCstr(void* record, const char* name) { setObjectName(record, name); }

// The code is not checked here. It has to be one of the record's own layer, since typeof and
// properties resolve it there.
void objectSetType(void* record, int32_t type) {
  if (record != nullptr) header(record)->type = type;
}

// gcFreeNative wants the address of a reference, and here it gets that of a local. Any change it
// makes to the reference is not seen in the script's own variable.
void objectDelete(void* record) {
  auto* reference = static_cast<int8_t*>(record);
  gcFreeNative(&reference);
}

void objectAttach(void* parent, void* child) {
  editTree(parent, child, "can only add objects to other objects created in the same layer.",
           [&](ScriptLayerHost& layer) { layer.setParent(parent, child); });
}

void objectAdd(void* parent, void* child) {
  editTree(parent, child, "can only add objects to other objects created in the same layer.",
           [&](ScriptLayerHost& layer) { layer.setParent(parent, child); });
}

// The receiver is the child here, so the arguments are swapped compared with add. A null parent is
// passed on to the host.
void objectSetParent(void* child, void* parent) {
  editTree(parent, child, "can only set parent to other objects created in the same layer.",
           [&](ScriptLayerHost& layer) { layer.setParent(parent, child); });
}

void objectRemoveChild(void* parent, void* child) {
  editTree(parent, child, "can only remove objects from other objects created in the same layer.",
           [&](ScriptLayerHost& layer) { layer.removeChild(parent, child); });
}

// Needs no parent argument and no layer comparison, as a single record is involved.
void objectRemove(void* record) {
  act(record, [](ScriptLayerHost& layer, void* r) { layer.removeObject(r); });
}

void* objectParent(void* record) {
  return navigate(record, [](ScriptLayerHost& layer, void* r) { return layer.parentOf(r); });
}
void* objectChildFirst(void* record) {
  return navigate(record, [](ScriptLayerHost& layer, void* r) { return layer.firstChildOf(r); });
}
void* objectChildLast(void* record) {
  return navigate(record, [](ScriptLayerHost& layer, void* r) { return layer.lastChildOf(r); });
}
void* objectSiblingFirst(void* record) {
  return navigate(record, [](ScriptLayerHost& layer, void* r) { return layer.firstSiblingOf(r); });
}
void* objectSiblingLast(void* record) {
  return navigate(record, [](ScriptLayerHost& layer, void* r) { return layer.lastSiblingOf(r); });
}
void* objectSiblingNext(void* record) {
  return navigate(record, [](ScriptLayerHost& layer, void* r) { return layer.nextSiblingOf(r); });
}
void* objectSiblingPrevious(void* record) {
  return navigate(record, [](ScriptLayerHost& layer, void* r) { return layer.previousSiblingOf(r); });
}

void objectBringForward(void* record) { act(record, [](ScriptLayerHost& l, void* r) { l.bringForward(r); }); }
void objectSendBackward(void* record) { act(record, [](ScriptLayerHost& l, void* r) { l.sendBackward(r); }); }
void objectBringToFront(void* record) { act(record, [](ScriptLayerHost& l, void* r) { l.bringToFront(r); }); }
void objectSendToBack(void* record) { act(record, [](ScriptLayerHost& l, void* r) { l.sendToBack(r); }); }
void objectGrabFocus(void* record) { act(record, [](ScriptLayerHost& l, void* r) { l.setFocus(r); }); }

MapHandle* objectChildren(void* record) {
  ScriptLayerHost* layer = hostOf(record);
  return layer != nullptr ? objectList(layer->children(record)) : nullptr;
}
// The filter text is converted to UTF-8 for the host; a null name searches for the empty one.
MapHandle* objectChildrenIfNameof(void* record, const ScriptString* name) {
  ScriptLayerHost* layer = hostOf(record);
  return layer != nullptr ? objectList(layer->childrenIfNameof(record, toUtf8OrEmpty(name))) : nullptr;
}
MapHandle* objectChildrenIfTypeof(void* record, const ScriptString* className) {
  ScriptLayerHost* layer = hostOf(record);
  return layer != nullptr ? objectList(layer->childrenIfTypeof(record, toUtf8OrEmpty(className))) : nullptr;
}
MapHandle* objectSiblings(void* record) {
  ScriptLayerHost* layer = hostOf(record);
  return layer != nullptr ? objectList(layer->siblings(record)) : nullptr;
}
MapHandle* objectSiblingsIfNameof(void* record, const ScriptString* name) {
  ScriptLayerHost* layer = hostOf(record);
  return layer != nullptr ? objectList(layer->siblingsIfNameof(record, toUtf8OrEmpty(name))) : nullptr;
}
MapHandle* objectSiblingsIfTypeof(void* record, const ScriptString* className) {
  ScriptLayerHost* layer = hostOf(record);
  return layer != nullptr ? objectList(layer->siblingsIfTypeof(record, toUtf8OrEmpty(className))) : nullptr;
}

// Takes a snapshot: the boxes hold copies, so writing to them does not change the record. Without
// a class descriptor for the record's type code there is nothing to walk, and the result is null.
MapHandle* objectProperties(void* record) {
  ScriptLayerHost* layer = hostOf(record);
  if (layer == nullptr) return nullptr;
  const TypeDescriptor* klass = layer->typeDescriptor(header(record)->type);
  if (klass == nullptr || klass->kind != TypeKind::klass) return nullptr;
  PropertyCollector collector(*layer, record, klass);
  collector.visit(klass, {0}, 0);
  return collector.result();
}

// Focuses the window, not an object; the method of the same script name sets the layer's focus
// object instead.
void grabFocusGlobal() {
  if (ScriptWindowHost* window = scriptWindowHost()) window->focus();
}

void* focusGlobal() {
  ScriptLayerHost* layer = runningLayerHost();
  return layer != nullptr ? layer->focusObject() : nullptr;
}

// The two steps are independent: the layer's focus object is dropped even when there is no window,
// and the window is focused even when no layer is running.
void clearFocusGlobal() {
  if (ScriptLayerHost* layer = runningLayerHost()) layer->setFocus(nullptr);
  if (ScriptWindowHost* window = scriptWindowHost()) window->focus();
}

MapHandle* hitPoint(const Vec2Layout* point) {
  ScriptLayerHost* layer = runningLayerHost();
  if (layer == nullptr || point == nullptr) return nullptr;
  // Hits a, b, c in tree order reach the script as 0: c, 1: b, 2: a, so key 0 is the object seen
  // at the point.
  std::vector<void*> hits = layer->hitTest(point->x, point->y);
  // Topmost first: the last in tree order is drawn on top.
  return objectList(std::vector<void*>(hits.rbegin(), hits.rend()));
}

// The point can live on the stack because hitPoint only reads its coordinates during the call.
MapHandle* hitXY(float x, float y) {
  const Vec2Layout point{x, y};
  return hitPoint(&point);
}

}  // namespace quarix
