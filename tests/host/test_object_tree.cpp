// The layer's object tree against a plain model under random operations,
// then the cases the model does not speak to: searches, filters, cycles
// and the objects that leave.

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/object_tree.h"
#include "host/test_events_support.h"
#include "support/log.h"
#include "common/temp_dir.h"

namespace quarix {
namespace {

using test::Scanned;

// The tree as parent links and ordered child lists.
class TreeModel {
public:
  // Every object in the tree has an entry in parent_, top-level ones with a null value, so
  // membership is read from the key. parentOf returns null both for a top-level object and for one
  // outside the tree.
  bool contains(const ScriptObject* o) const { return parent_.count(o) != 0; }
  const ScriptObject* parentOf(const ScriptObject* o) const { return contains(o) ? parent_.at(o) : nullptr; }
  const std::vector<const ScriptObject*>& childrenOf(const ScriptObject* parent) const {
    static const std::vector<const ScriptObject*> none;
    const auto found = children_.find(parent);
    return found == children_.end() ? none : found->second;
  }

  // Counts o as under itself, which is what makes setParent refuse an object as its own parent. A
  // null o, the top level, is under nothing.
  bool isUnder(const ScriptObject* o, const ScriptObject* ancestor) const {
    for (; o != nullptr; o = parentOf(o)) {
      if (o == ancestor) return true;
    }
    return false;
  }

  // A parent outside the tree stands for the top level. Setting the parent an object already has
  // still moves it to the end: with a, b, c at the top, setParent(null, a) gives b, c, a.
  void setParent(const ScriptObject* parent, const ScriptObject* child) {
    if (!contains(parent)) parent = nullptr;
    if (contains(child) && isUnder(parent, child)) return;
    // Must run before parent_[child] is overwritten below, since the old parent is looked up
    // there.
    if (contains(child)) erase(children_[parent_[child]], child);
    children_[parent].push_back(child);
    parent_[child] = parent;
  }

  void remove(const ScriptObject* o) {
    if (!contains(o)) return;
    // Walks a copy, because each recursive call erases its object from the very list being
    // iterated.
    for (const ScriptObject* c : std::vector<const ScriptObject*>(childrenOf(o))) remove(c);
    erase(children_[parent_[o]], o);
    children_.erase(o);
    parent_.erase(o);
  }

  // As in setParent, an outside parent means the top level, so a top-level child is removed with
  // its whole subtree even when the given parent is not in the tree.
  void removeChild(const ScriptObject* parent, const ScriptObject* child) {
    if (!contains(parent)) parent = nullptr;
    if (contains(child) && parentOf(child) == parent) remove(child);
  }

  // Moves o within its siblings: by one step (+1, -1) or to an end (+99, -99).
  void reorder(const ScriptObject* o, int step) {
    if (!contains(o)) return;
    auto& list = children_[parent_[o]];
    const auto at = std::find(list.begin(), list.end(), o) - list.begin();
    const std::ptrdiff_t last = std::ssize(list) - 1;
    // The target is an index into the list once o has been taken out, so last is still a valid
    // place to insert. In a, b, c, moving a by +1 gives target 1 and b, a, c; +99 is clamped to 2
    // and gives b, c, a.
    const std::ptrdiff_t target = std::clamp<std::ptrdiff_t>(at + step, 0, last);
    list.erase(list.begin() + at);
    list.insert(list.begin() + target, o);
  }

  // Appends the descendants of root, each before its own children, but not root itself. A null
  // root yields the whole tree.
  void preOrder(const ScriptObject* root, std::vector<const ScriptObject*>& out) const {
    for (const ScriptObject* c : childrenOf(root)) {
      out.push_back(c);
      preOrder(c, out);
    }
  }

private:
  // The object must be in the list: erasing at the end iterator is undefined.
  static void erase(std::vector<const ScriptObject*>& list, const ScriptObject* o) {
    list.erase(std::find(list.begin(), list.end(), o));
  }

  std::map<const ScriptObject*, const ScriptObject*> parent_;
  std::map<const ScriptObject*, std::vector<const ScriptObject*>> children_;  // null: the top level
};

std::vector<const ScriptObject*> plain(const ObjectList& list) { return {list.begin(), list.end()}; }

// The assertions return from this function only, at the first difference, so the caller has to
// check for a fatal failure itself.
void expectSame(const ObjectTree& tree, const TreeModel& model, const std::vector<ScriptObject>& objects,
                const std::string& step) {
  std::vector<const ScriptObject*> order;
  model.preOrder(nullptr, order);
  // children() lists all descendants in pre-order, not just the direct ones, while
  // siblings(nullptr) lists the top level alone.
  ASSERT_EQ(plain(tree.children(nullptr)), order) << step;
  ASSERT_EQ(plain(tree.siblings(nullptr)), model.childrenOf(nullptr)) << step;
  for (const ScriptObject& object : objects) {
    const ScriptObject* o = &object;
    ASSERT_EQ(tree.contains(o), model.contains(o)) << step;
    ASSERT_EQ(tree.parentOf(o), model.parentOf(o)) << step;
    const auto& kids = model.childrenOf(o);
    ASSERT_EQ(tree.firstChildOf(o), kids.empty() ? nullptr : kids.front()) << step;
    ASSERT_EQ(tree.lastChildOf(o), kids.empty() ? nullptr : kids.back()) << step;
    std::vector<const ScriptObject*> below;
    model.preOrder(o, below);
    if (!model.contains(o)) below.clear();
    ASSERT_EQ(plain(tree.children(o)), below) << step;
    // An absent object has no place in any sibling list: the search below would give the end
    // iterator, and at + 1 would step past it.
    if (!model.contains(o)) continue;
    const auto& siblings = model.childrenOf(model.parentOf(o));
    const auto at = std::find(siblings.begin(), siblings.end(), o);
    ASSERT_EQ(tree.nextSiblingOf(o), at + 1 == siblings.end() ? nullptr : *(at + 1)) << step;
    ASSERT_EQ(tree.previousSiblingOf(o), at == siblings.begin() ? nullptr : *(at - 1)) << step;
    // Only the siblings after o are expected, without o or those before it.
    ASSERT_EQ(plain(tree.siblings(o)), std::vector<const ScriptObject*>(at + 1, siblings.end())) << step;
    // Below the top level the ends of the chain; at the top a sentinel: null.
    const bool top = model.parentOf(o) == nullptr;
    ASSERT_EQ(tree.firstSiblingOf(o), top ? nullptr : siblings.front()) << step;
    ASSERT_EQ(tree.lastSiblingOf(o), top ? nullptr : siblings.back()) << step;
  }
}

TEST(ObjectTree, AgreesWithAPlainModelUnderRandomOperations) {
  gcInit();
  std::vector<ScriptObject> objects;
  // The tree and the model identify objects by address, so the vector is filled before any address
  // is taken; later growth could move them.
  for (int i = 0; i < 12; ++i) objects.push_back(test::labelledObject(char('a' + i)));
  ScriptObject outsider = test::labelledObject('z');
  Scanned<ObjectTree> tree;
  TreeModel model;
  uint64_t joins = 0;
  // The fixed seed repeats the same sequence on each run, so a step number in a failure message
  // can be reached again.
  std::mt19937 random(20261218);
  const auto pick = [&]() -> const ScriptObject* {
    // Two values beyond the objects: with 12 of them, 0 to 11 pick an object, 12 gives null and 13
    // the outsider.
    const auto n = random() % (objects.size() + 2);
    if (n == objects.size()) return nullptr;
    if (n == objects.size() + 1) return &outsider;  // never in the tree
    return &objects[n];
  };
  for (int step = 0; step < 4000; ++step) {
    const ScriptObject* a = pick();
    const ScriptObject* b = pick();
    std::string what;
    switch (random() % 10) {
      case 0:
      case 1:
      case 2:
        if (b == nullptr || b == &outsider) break;
        // Counted before the model changes, while contains(b) still tells a join from a move. An
        // absent b given as its own parent also counts, since it joins at the top level.
        joins += model.contains(b) ? 0 : 1;  // a move is not a join
        tree->setParent(a, b);
        model.setParent(a, b);
        what = "setParent";
        break;
      case 3:
        tree->removeObject(a);
        model.remove(a);
        what = "removeObject";
        break;
      case 4:
        tree->removeChild(a, b);
        model.removeChild(a, b);
        what = "removeChild";
        break;
      case 5: tree->bringForward(a); model.reorder(a, +1); what = "bringForward"; break;
      case 6: tree->sendBackward(a); model.reorder(a, -1); what = "sendBackward"; break;
      case 7: tree->bringToFront(a); model.reorder(a, +99); what = "bringToFront"; break;
      case 8: tree->sendToBack(a); model.reorder(a, -99); what = "sendToBack"; break;
      default: break;
    }
    expectSame(*tree, model, objects, "step " + std::to_string(step) + " " + what);
    // Ends the run at the first divergence; otherwise the remaining steps would go on comparing
    // trees that already differ.
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(tree->joinCount(), joins) << "step " << step << " " << what;
  }
}

class ObjectTreeCases : public ::testing::Test {
protected:
  // Runs once before the first fixture is constructed, so the tree member is created after gcInit.
  static void SetUpTestSuite() { gcInit(); }
  ScriptObject make(char label, int32_t name, int32_t type) {
    ScriptObject o = test::labelledObject(label, type);
    o.nameRef = name;
    return o;
  }
  Scanned<ObjectTree> tree;
  // Searches compare the names returned here. Nothing in this lookup ties box_derived to box; they
  // are just two different strings.
  const ClassNameLookup classes = [](int32_t type) -> std::string {
    switch (type) {
      case 30: return "box";
      case 31: return "box_derived";
      default: return "object";
    }
  };
};

TEST_F(ObjectTreeCases, FindNamedObjectSearchesBelowThenEarlierSiblingsUpward) {
  constexpr int32_t kName = 7;
  //  a  b*  c*            * named 7, class box
  //         d*  e  f*
  //             g*
  ScriptObject a = make('a', 1, 30), b = make('b', kName, 30), c = make('c', kName, 30);
  ScriptObject d = make('d', kName, 30), e = make('e', 2, 30), f = make('f', kName, 30);
  ScriptObject g = make('g', kName, 30);
  // Insertion order becomes sibling order, which decides what counts as earlier or later in the
  // searches below.
  for (ScriptObject* top : {&a, &b, &c}) tree->setParent(nullptr, top);
  for (ScriptObject* under : {&d, &e, &f}) tree->setParent(&c, under);
  tree->setParent(&e, &g);

  EXPECT_EQ(tree->findNamedObject(&e, kName, "box", classes), &g) << "a descendant before an earlier sibling";
  // Each removal takes away the match just found, so the same search from e has to fall through to
  // the next candidate.
  tree->removeObject(&g);
  EXPECT_EQ(tree->findNamedObject(&e, kName, "box", classes), &d) << "then the nearest earlier sibling";
  tree->removeObject(&d);
  EXPECT_EQ(tree->findNamedObject(&e, kName, "box", classes), &b)
      << "then the parent's earlier siblings, never the later sibling f or the ancestor c";
  EXPECT_EQ(tree->findNamedObject(nullptr, kName, "box", classes), &b) << "the whole tree in pre-order";
  EXPECT_EQ(tree->findNamedObject(&a, kName, "box", classes), nullptr) << "a has nothing below or before it";
  EXPECT_EQ(tree->findNamedObject(&e, kName, "box_derived", classes), nullptr) << "class names match exactly";
  // b, c and f still match at this point, so the null comes from the starting object g, removed
  // above, and not from a lack of matches.
  EXPECT_EQ(tree->findNamedObject(&g, kName, "box", classes), nullptr) << "an object not in the tree finds nothing";
}

TEST_F(ObjectTreeCases, FiltersMatchTheNameIdAndTheOwnClassExactly) {
  ScriptObject p = make('p', 1, 0), base = make('b', 5, 30), derived = make('d', 5, 31), other = make('o', 6, 30);
  tree->setParent(nullptr, &p);
  for (ScriptObject* o : {&base, &derived, &other}) tree->setParent(&p, o);
  EXPECT_EQ(plain(tree->childrenIfTypeof(&p, "box", classes)), (std::vector<const ScriptObject*>{&base, &other}));
  // p is part of this search too, but its name id is 1, so only the two objects with id 5 remain.
  EXPECT_EQ(plain(tree->childrenIfNameof(nullptr, 5)), (std::vector<const ScriptObject*>{&base, &derived}));
  EXPECT_EQ(plain(tree->siblingsIfTypeof(&base, "box_derived", classes)), std::vector<const ScriptObject*>{&derived});
  EXPECT_EQ(plain(tree->siblingsIfNameof(&base, 6)), std::vector<const ScriptObject*>{&other});
}

TEST_F(ObjectTreeCases, PuttingAnObjectUnderItsOwnDescendantIsRefusedAndLogged) {
  test::TempDir dir;
  const std::string logPath = dir.path() + "/log.txt";
  setLogFilePath(logPath);
  ScriptObject a = make('a', 1, 0), b = make('b', 2, 0), c = make('c', 3, 0);
  tree->setParent(nullptr, &a);
  tree->setParent(&a, &b);
  tree->setParent(&b, &c);
  // c is two levels below a, so the check has to look further than the direct parent.
  EXPECT_FALSE(tree->setParent(&c, &a));
  EXPECT_FALSE(tree->setParent(&a, &a));
  setLogFilePath("");
  // A refused move must leave the tree as it was: a is still at the top and the chain keeps its
  // order.
  EXPECT_EQ(tree->parentOf(&a), nullptr);
  EXPECT_EQ(plain(tree->children(nullptr)), (std::vector<const ScriptObject*>{&a, &b, &c}));
  EXPECT_NE(test::readFile(logPath).find("cannot put an object under itself or one of its descendants"), std::string::npos);
}

TEST_F(ObjectTreeCases, WalkVisitsTheRootAndHonoursSkipAndStop) {
  ScriptObject a = make('a', 1, 0), b = make('b', 2, 0), c = make('c', 3, 0), d = make('d', 4, 0);
  tree->setParent(nullptr, &a);
  tree->setParent(&a, &b);
  tree->setParent(&b, &c);
  tree->setParent(nullptr, &d);
  std::string seen;
  // Builds a visitor that notes each object's letter (name id 1 is 'a', 4 is 'd') and gives the
  // chosen answer only at the letter in `at`. Passing 0 matches no letter, so the walk continues
  // throughout.
  const auto record = [&](ObjectTree::Visit answer, char at) {
    return [&seen, answer, at](const ScriptObject* o) {
      seen += static_cast<char>(o->nameRef + 'a' - 1);
      return o->nameRef + 'a' - 1 == at ? answer : ObjectTree::Visit::Continue;
    };
  };
  EXPECT_TRUE(tree->walk(&a, record(ObjectTree::Visit::Continue, 0)));
  EXPECT_EQ(seen, "abc") << "the root's subtree only";
  seen.clear();
  // b itself is visited and only c below it is left out; the walk goes on to d.
  tree->walk(nullptr, record(ObjectTree::Visit::SkipChildren, 'b'));
  EXPECT_EQ(seen, "abd");
  seen.clear();
  // Stopping at b ends the whole walk, so neither c below it nor the later top-level d is seen.
  tree->walk(nullptr, record(ObjectTree::Visit::Stop, 'b'));
  EXPECT_EQ(seen, "ab");
  ScriptObject outside = make('x', 9, 0);
  EXPECT_FALSE(tree->walk(&outside, record(ObjectTree::Visit::Continue, 0))) << "a root not in the tree";
}

TEST_F(ObjectTreeCases, EveryObjectLeavingIsReported) {
  ScriptObject a = make('a', 1, 0), b = make('b', 2, 0), c = make('c', 3, 0);
  std::string left;
  tree->setLeaveListener([&](const ScriptObject* o) { left += static_cast<char>(o->nameRef + 'a' - 1); });
  tree->setParent(nullptr, &a);
  tree->setParent(&a, &b);
  tree->setParent(&b, &c);
  // Takes b, with c below it, from under a to the top level, so both change place without leaving
  // the tree.
  tree->setParent(nullptr, &b);
  EXPECT_EQ(left, "") << "moving is not leaving";
  tree->removeObject(&b);
  // Removing b takes c along, and each is reported once, the parent before its child. Only a
  // remains.
  EXPECT_EQ(left, "bc");
  EXPECT_EQ(tree->size(), 1u);
}

}  // namespace
}  // namespace quarix
