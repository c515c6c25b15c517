/*
 * Keeps script objects in a linked tree whose nodes are reached through a hash index from object
 * to node. An edit finds its nodes through the index, relinks them with a few shared link helpers
 * and then brings the index into line. Reads start at an indexed node, or at the front sentinel
 * for the whole tree, and follow links from there. Pre-order traversals share one stepping
 * function, so a node that leaves the tree has its links cleared for the sake of a walk still
 * standing on it. The leave listener runs last, once links and index agree again.
 */
#include "host/object_tree.h"

#include <new>

#include <gc/gc.h>

#include "support/log.h"

namespace quarix {

ObjectTree::ObjectTree() {
  front_.next = &end_;
  end_.previous = &front_;
}

ObjectTree::Node* ObjectTree::nodeOf(const ScriptObject* object) const {
  if (object == nullptr) return nullptr;
  return static_cast<Node*>(index_.find(object));
}

// The node comes back neither linked nor indexed. It is never deleted by hand: the collector
// reclaims it once nothing refers to it. Null means out of memory, which the caller must check.
ObjectTree::Node* ObjectTree::newNode(const ScriptObject* object) {
  void* memory = GC_MALLOC(sizeof(Node));
  if (memory == nullptr) return nullptr;
  Node* node = new (memory) Node{};
  node->object = object;
  return node;
}

// Closes the gap in the sibling chain, and moves the parent's firstChild or lastChild when the
// node was at that end. The node keeps its parent pointer, so the caller must clear or overwrite
// it. Top-level nodes have a sentinel on each side and no parent, so only neighbour links change
// for them.
void ObjectTree::unlink(Node* node) {
  if (node->previous != nullptr) {
    node->previous->next = node->next;
  } else if (node->parent != nullptr) {
    node->parent->firstChild = node->next;
  }
  if (node->next != nullptr) {
    node->next->previous = node->previous;
  } else if (node->parent != nullptr) {
    node->parent->lastChild = node->previous;
  }
  node->previous = node->next = nullptr;
}

// The node must already be unlinked, since its old links are overwritten. It takes its parent from
// position, which is null at the top level.
void ObjectTree::insertAfter(Node* position, Node* node) {
  node->parent = position->parent;
  node->previous = position;
  node->next = position->next;
  if (position->next != nullptr) {
    position->next->previous = node;
  } else if (node->parent != nullptr) {
    node->parent->lastChild = node;
  }
  position->next = node;
}

void ObjectTree::insertBefore(Node* position, Node* node) {
  node->parent = position->parent;
  node->next = position;
  node->previous = position->previous;
  if (position->previous != nullptr) {
    position->previous->next = node;
  } else if (node->parent != nullptr) {
    node->parent->firstChild = node;
  }
  position->previous = node;
}

// The top-level case inserts before the end sentinel by going after whatever precedes it. Only a
// parent without children has no sibling to insert after, so its two child pointers are set here.
void ObjectTree::appendUnder(Node* parent, Node* node) {
  if (parent == nullptr) return insertAfter(end_.previous, node);
  if (parent->lastChild != nullptr) return insertAfter(parent->lastChild, node);
  node->parent = parent;
  node->previous = node->next = nullptr;
  parent->firstChild = parent->lastChild = node;
}

bool ObjectTree::setParent(const ScriptObject* parent, const ScriptObject* child) {
  if (child == nullptr) {
    logPrintf(kLogWarning, "set_parent: no object to attach.");
    return false;
  }
  Node* oldNode = nodeOf(child);
  Node* parentNode = nodeOf(parent);
  if (oldNode != nullptr) {
    // The climb starts at the new parent itself, so it also catches an object put under itself. A
    // child not yet in the tree has no descendants and needs no check.
    for (const Node* ancestor = parentNode; ancestor != nullptr; ancestor = ancestor->parent) {
      if (ancestor == oldNode) {
        logPrintf(kLogWarning, "set_parent: cannot put an object under itself or one of its descendants.");
        return false;
      }
    }
  }
  // A move gets a fresh node too. Nothing has changed yet at this point, so a failed allocation
  // leaves the tree as it was.
  Node* node = newNode(child);
  if (node == nullptr) {
    logPrintf(kLogError, "set_parent: out of memory.");
    return false;
  }
  // The new node is linked while the old one is still in place. With children A, B and A moved to
  // the end of the same parent, the chain is briefly A, B, A' and becomes B, A' once the old node
  // is unlinked.
  appendUnder(parentNode, node);
  if (oldNode != nullptr) {
    node->firstChild = oldNode->firstChild;
    node->lastChild = oldNode->lastChild;
    // Only the direct children name the node as parent; deeper nodes keep their links, so the cost
    // of a move does not depend on the subtree's depth.
    for (Node* moved = node->firstChild; moved != nullptr; moved = moved->next) moved->parent = node;
    oldNode->firstChild = oldNode->lastChild = nullptr;
    unlink(oldNode);
    // With parent, children and siblings all null, a walk still holding the old node ends there,
    // and the null object keeps it from being visited.
    oldNode->parent = nullptr;
    oldNode->object = nullptr;
  }
  if (!index_.set(child, node)) {
    // Only a new entry can fail, so the child was not in the tree and its
    // fresh node has no children: unlinking it undoes the attach.
    unlink(node);
    logPrintf(kLogError, "set_parent: out of memory.");
    return false;
  }
  if (oldNode == nullptr) ++joins_;
  return true;
}

// Goes down to the first child, else to the next sibling, else climbs until an ancestor has one.
// If R has children A and B and A has the child C, the step after C climbs to A and gives B. Stop
// is tested before its next link is read, so the siblings of stop are never reached and a
// childless stop ends at once.
ObjectTree::Node* ObjectTree::nextInPreOrder(Node* node, const Node* stop, bool skipChildren) const {
  if (!skipChildren && node->firstChild != nullptr) return node->firstChild;
  while (node != nullptr && node != stop) {
    if (node->next != nullptr) return node->next;
    node = node->parent;
  }
  return nullptr;
}

// Clears objects but leaves the links alone, because the walk itself follows them. Nodes already
// without an object are passed over, so nothing is reported twice.
void ObjectTree::unmapSubtree(Node* node, ObjectList& left) {
  for (Node* n = node->firstChild; n != nullptr && n != node; n = nextInPreOrder(n, node, false)) {
    if (n->object == nullptr) continue;
    index_.erase(n->object);
    left.push_back(n->object);
    n->object = nullptr;
  }
}

// The listener is called only after the whole subtree is unmapped, so it never sees a half-cleared
// index. The emptied nodes stay linked under the node.
void ObjectTree::unmapSubtree(Node* node) {
  if (node == nullptr) return;
  ObjectList left;
  unmapSubtree(node, left);
  if (leaveListener_) {
    for (const ScriptObject* gone : left) leaveListener_(gone);
  }
}

// Unlinks the node and clears every link of its subtree, so that a walk
// still holding one of these nodes ends instead of wandering.
void ObjectTree::detach(Node* node) {
  // The nodes are gathered first, as clearing them during the walk would cut the links it needs.
  // The list uses the collector's allocator, so its nodes stay reachable while their links are
  // being cleared.
  std::vector<Node*, gc_allocator<Node*>> subtree;
  for (Node* n = node->firstChild; n != nullptr && n != node; n = nextInPreOrder(n, node, false)) subtree.push_back(n);
  unlink(node);
  node->parent = node->firstChild = node->lastChild = nullptr;
  node->object = nullptr;
  for (Node* n : subtree) *n = Node{};
}

void ObjectTree::removeObject(const ScriptObject* object) {
  // Its entry goes first; the descendants' entries go with unmapSubtree.
  Node* node = object != nullptr ? static_cast<Node*>(index_.take(object)) : nullptr;
  if (node == nullptr) return;
  if (node->firstChild == nullptr) {
    // A leaf, the usual case: nothing to collect.
    detach(node);
    if (leaveListener_) leaveListener_(object);
    return;
  }
  // The object comes first, then its descendants in pre-order, and the listener hears of them in
  // that order. The list is scanned by the collector, so the objects stay reachable after their
  // index entries are gone.
  ObjectList left{object};
  unmapSubtree(node, left);
  detach(node);
  if (leaveListener_) {
    for (const ScriptObject* gone : left) leaveListener_(gone);
  }
}

void ObjectTree::removeChild(const ScriptObject* parent, const ScriptObject* child) {
  const Node* node = nodeOf(child);
  if (node == nullptr || node->parent != nodeOf(parent)) return;
  removeObject(child);
}

const ScriptObject* ObjectTree::parentOf(const ScriptObject* object) const {
  const Node* node = nodeOf(object);
  return node != nullptr && node->parent != nullptr ? node->parent->object : nullptr;
}

const ScriptObject* ObjectTree::firstChildOf(const ScriptObject* object) const {
  const Node* node = nodeOf(object);
  return node != nullptr && node->firstChild != nullptr ? node->firstChild->object : nullptr;
}

const ScriptObject* ObjectTree::lastChildOf(const ScriptObject* object) const {
  const Node* node = nodeOf(object);
  return node != nullptr && node->lastChild != nullptr ? node->lastChild->object : nullptr;
}

const ScriptObject* ObjectTree::firstSiblingOf(const ScriptObject* object) const {
  const Node* node = nodeOf(object);
  if (node == nullptr) return nullptr;
  while (node->previous != nullptr) node = node->previous;
  return node->object;
}

const ScriptObject* ObjectTree::lastSiblingOf(const ScriptObject* object) const {
  const Node* node = nodeOf(object);
  if (node == nullptr) return nullptr;
  while (node->next != nullptr) node = node->next;
  return node->object;
}

const ScriptObject* ObjectTree::nextSiblingOf(const ScriptObject* object) const {
  const Node* node = nodeOf(object);
  return node != nullptr && node->next != nullptr ? node->next->object : nullptr;
}

const ScriptObject* ObjectTree::previousSiblingOf(const ScriptObject* object) const {
  const Node* node = nodeOf(object);
  return node != nullptr && node->previous != nullptr ? node->previous->object : nullptr;
}

// Swaps the object with its next sibling: A, B, C becomes B, A, C for A. A neighbour without an
// object is not passed; beyond the end sentinel the node would be lost to walks, which stop there.
void ObjectTree::bringForward(const ScriptObject* object) {
  Node* node = nodeOf(object);
  if (node == nullptr) return;
  Node* after = node->next;
  if (after == nullptr || after->object == nullptr) return;
  unlink(node);
  insertAfter(after, node);
}

void ObjectTree::sendBackward(const ScriptObject* object) {
  Node* node = nodeOf(object);
  if (node == nullptr) return;
  Node* before = node->previous;
  if (before == nullptr || before->object == nullptr) return;
  unlink(node);
  insertBefore(before, node);
}

// Moves one sibling at a time, so the cost grows with the number of siblings passed, each step
// with its own index look-up.
void ObjectTree::bringToFront(const ScriptObject* object) {
  Node* node = nodeOf(object);
  if (node == nullptr) return;
  while (node->next != nullptr && node->next->object != nullptr) bringForward(object);
}

void ObjectTree::sendToBack(const ScriptObject* object) {
  Node* node = nodeOf(object);
  if (node == nullptr) return;
  while (node->previous != nullptr && node->previous->object != nullptr) sendBackward(object);
}

// Nodes without an object are skipped by walkNodes, so the visitor never receives null.
bool ObjectTree::walk(const ScriptObject* root, const Visitor& visitor) const {
  return walkNodes(root, [&visitor](const Node& node) { return visitor(node.object); });
}

ObjectList ObjectTree::listChildren(const ScriptObject* object, const Filter& keep) const {
  ObjectList found;
  Node* start = front_.next;
  const Node* stop = nullptr;
  if (object != nullptr) {
    Node* node = nodeOf(object);
    if (node == nullptr) return found;
    start = node->firstChild;
    stop = node;
  }
  // For a given object the walk ends when it climbs back to stop. For the whole tree stop is null
  // and the end sentinel ends it.
  for (Node* n = start; n != nullptr && n != &end_; n = nextInPreOrder(n, stop, false)) {
    if (n->object != nullptr && keep(n->object)) found.push_back(n->object);
  }
  return found;
}

ObjectList ObjectTree::listSiblings(const ScriptObject* object, const Filter& keep) const {
  ObjectList found;
  const Node* start = front_.next;
  if (object != nullptr) {
    const Node* node = nodeOf(object);
    if (node == nullptr) return found;
    start = node->next;
  }
  // The missing object of the end sentinel ends a top-level chain, also when the tree is empty;
  // under a parent the chain ends in null.
  for (const Node* n = start; n != nullptr && n->object != nullptr; n = n->next) {
    if (keep(n->object)) found.push_back(n->object);
  }
  return found;
}

namespace {

auto keepAll() {
  return [](const ScriptObject*) { return true; };
}

auto keepNamed(int32_t nameId) {
  return [nameId](const ScriptObject* o) { return o->nameRef == nameId; };
}

// The lookup is held by reference and the name as a view, so the filter must not outlive the call
// it was made for. An empty lookup matches nothing.
auto keepClass(std::string_view className, const ClassNameLookup& classNameOf) {
  return [className, &classNameOf](const ScriptObject* o) { return classNameOf && classNameOf(o->type) == className; };
}

}  // namespace

ObjectList ObjectTree::children(const ScriptObject* object) const { return listChildren(object, keepAll()); }

ObjectList ObjectTree::childrenIfNameof(const ScriptObject* object, int32_t nameId) const {
  return listChildren(object, keepNamed(nameId));
}

ObjectList ObjectTree::childrenIfTypeof(const ScriptObject* object, std::string_view className,
                                        const ClassNameLookup& classNameOf) const {
  return listChildren(object, keepClass(className, classNameOf));
}

ObjectList ObjectTree::siblings(const ScriptObject* object) const { return listSiblings(object, keepAll()); }

ObjectList ObjectTree::siblingsIfNameof(const ScriptObject* object, int32_t nameId) const {
  return listSiblings(object, keepNamed(nameId));
}

ObjectList ObjectTree::siblingsIfTypeof(const ScriptObject* object, std::string_view className,
                                        const ClassNameLookup& classNameOf) const {
  return listSiblings(object, keepClass(className, classNameOf));
}

const ScriptObject* ObjectTree::findNamedObject(const ScriptObject* object, int32_t nameId,
                                                std::string_view className,
                                                const ClassNameLookup& classNameOf) const {
  const auto matches = [&](const ScriptObject* o) {
    // The name id is compared first, so the class name string is built only for objects that
    // already match by id.
    return o->nameRef == nameId && classNameOf && classNameOf(o->type) == className;
  };
  Node* node = nullptr;
  if (object != nullptr) {
    node = nodeOf(object);
    if (node == nullptr) return nullptr;
  }
  Node* start = node != nullptr ? node->firstChild : front_.next;
  for (Node* n = start; n != nullptr && n != &end_; n = nextInPreOrder(n, node, false)) {
    if (n->object != nullptr && matches(n->object)) return n->object;
  }
  // With A and B at the top level and C and D under B, a search from D tries C, then A. B is only
  // climbed through, never tested. A search of the whole tree has a null node and skips this loop.
  for (const Node* level = node; level != nullptr; level = level->parent) {
    for (const Node* earlier = level->previous; earlier != nullptr && earlier->object != nullptr;
         earlier = earlier->previous) {
      if (matches(earlier->object)) return earlier->object;
    }
  }
  return nullptr;
}

}  // namespace quarix
