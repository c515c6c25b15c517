#pragma once
// A layer's tree of script objects: each object has at most one parent, the
// order of siblings is the drawing order (later over earlier) and, reversed,
// the hit-test order. Top-level nodes form one sibling chain between two
// sentinels that hold no object. The tree only refers to the objects; its
// nodes and the object-to-node index live on the collected heap, so an
// object in the tree stays reachable until it is removed.
//
// The tree must live in memory the collector scans (the layer, or a stack).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gc/gc_allocator.h>

#include "script/record_layouts.h"
#include "host/object_index.h"

namespace quarix {

using ScriptObject = ObjectHeaderLayout;
using ObjectList = std::vector<const ScriptObject*, gc_allocator<const ScriptObject*>>;
// The name of an object's own class (by type code), as UTF-8.
using ClassNameLookup = std::function<std::string(int32_t typeCode)>;

class ObjectTree {
public:
  struct Node {
    Node* parent = nullptr;  // null at the top level
    Node* firstChild = nullptr;
    Node* lastChild = nullptr;
    Node* previous = nullptr;
    Node* next = nullptr;
    const ScriptObject* object = nullptr;  // null in the sentinels
  };

  // What a walk's visitor asks for next.
  enum class Visit { Continue, SkipChildren, Stop };
  using Visitor = std::function<Visit(const ScriptObject* object)>;

  ObjectTree();
  ObjectTree(const ObjectTree&) = delete;
  ObjectTree& operator=(const ObjectTree&) = delete;

  // Called for every object that leaves the tree (a removed object and each
  // of its descendants), after the removal.
  void setLeaveListener(std::function<void(const ScriptObject*)> listener) { leaveListener_ = std::move(listener); }

  // How many times an object has joined the tree (a move within it is not a
  // join): a pass that found no object of some kind need not look again
  // until this changes.
  uint64_t joinCount() const { return joins_; }

  // Puts child under parent as its last child; with a null parent, or one
  // not in the tree, child becomes the last top-level object. A child that
  // is in the tree moves with its subtree. Refused (false, logged at level 2)
  // for a null child and for a parent that is the child or one of its
  // descendants, which would make a cycle.
  bool setParent(const ScriptObject* parent, const ScriptObject* child);
  // Takes the object and its subtree out of the tree; nothing when absent.
  void removeObject(const ScriptObject* object);
  // As removeObject, only when child's parent is parent (null or a parent
  // not in the tree: a top-level child).
  void removeChild(const ScriptObject* parent, const ScriptObject* child);

  // For every descendant of the node: erase its map entry and clear its
  // object. The node itself keeps its entry. removeObject does this itself.
  void unmapSubtree(Node* node);
  // The object's node, null when it is not in the tree.
  Node* nodeOf(const ScriptObject* object) const;

  bool contains(const ScriptObject* object) const { return nodeOf(object) != nullptr; }
  size_t size() const { return index_.size(); }

  // Navigation: null when the object is not in the tree or the neighbour
  // does not exist. firstSiblingOf and lastSiblingOf of a top-level object
  // end on a sentinel and give null.
  const ScriptObject* parentOf(const ScriptObject* object) const;
  const ScriptObject* firstChildOf(const ScriptObject* object) const;
  const ScriptObject* lastChildOf(const ScriptObject* object) const;
  const ScriptObject* firstSiblingOf(const ScriptObject* object) const;
  const ScriptObject* lastSiblingOf(const ScriptObject* object) const;
  const ScriptObject* nextSiblingOf(const ScriptObject* object) const;
  const ScriptObject* previousSiblingOf(const ScriptObject* object) const;

  // Drawing order among siblings; nothing when the object is not in the tree.
  void bringForward(const ScriptObject* object);
  void sendBackward(const ScriptObject* object);
  void bringToFront(const ScriptObject* object);
  void sendToBack(const ScriptObject* object);

  // Every descendant in pre-order, the object excluded; null: the whole tree.
  ObjectList children(const ScriptObject* object) const;
  ObjectList childrenIfNameof(const ScriptObject* object, int32_t nameId) const;
  // Objects whose own class is named className exactly (derived classes do not match).
  ObjectList childrenIfTypeof(const ScriptObject* object, std::string_view className,
                              const ClassNameLookup& classNameOf) const;
  // The siblings after the object, in order; null: every top-level object.
  ObjectList siblings(const ScriptObject* object) const;
  ObjectList siblingsIfNameof(const ScriptObject* object, int32_t nameId) const;
  ObjectList siblingsIfTypeof(const ScriptObject* object, std::string_view className,
                              const ClassNameLookup& classNameOf) const;

  // The first object with the name id and own class name: with null, in
  // pre-order over the whole tree; from an object, its descendants in
  // pre-order, then the earlier siblings (nearest first, without subtrees)
  // of the object and of each ancestor in turn. Null when none matches or
  // the object is not in the tree.
  const ScriptObject* findNamedObject(const ScriptObject* object, int32_t nameId, std::string_view className,
                                      const ClassNameLookup& classNameOf) const;

  // Pre-order walk of the root and its subtree (null: the whole tree).
  // False when the root is not in the tree.
  bool walk(const ScriptObject* root, const Visitor& visitor) const;
  // The same walk handing over each node that holds an object, so that a
  // visitor reaching for the parent needs no look-up in the index. Inline:
  // the render walk calls its visitor for every object every frame.
  template <typename NodeVisitor>
  bool walkNodes(const ScriptObject* root, NodeVisitor&& visitor) const {
    Node* start = front_.next;
    const Node* stop = nullptr;
    if (root != nullptr) {
      start = nodeOf(root);
      if (start == nullptr) return false;
      stop = start;
    }
    for (Node* n = start; n != nullptr && n != &end_;) {
      Visit visit = Visit::Continue;
      if (n->object != nullptr) visit = visitor(static_cast<const Node&>(*n));
      if (visit == Visit::Stop) break;
      n = nextInPreOrder(n, stop, visit == Visit::SkipChildren);
    }
    return true;
  }

private:
  using Filter = std::function<bool(const ScriptObject*)>;

  static Node* newNode(const ScriptObject* object);
  void appendUnder(Node* parent, Node* node);
  static void unlink(Node* node);
  static void insertAfter(Node* position, Node* node);
  static void insertBefore(Node* position, Node* node);
  // The node after node in pre-order, staying inside stop's subtree.
  Node* nextInPreOrder(Node* node, const Node* stop, bool skipChildren) const;
  // unmapSubtree, collecting the objects that left.
  void unmapSubtree(Node* node, ObjectList& left);
  void detach(Node* node);
  ObjectList listChildren(const ScriptObject* object, const Filter& keep) const;
  ObjectList listSiblings(const ScriptObject* object, const Filter& keep) const;

  Node front_;
  Node end_;
  ObjectIndex index_;  // object to node
  std::function<void(const ScriptObject*)> leaveListener_;
  uint64_t joins_ = 0;
};

}  // namespace quarix
