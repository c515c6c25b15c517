/*
 * Lets a test build a tree from its leaves up and pass node() to code that walks it through ANTLR3
 * function pointers. Each function gets back to its FakeNode through super. Children are plain
 * pointers that are not freed here, so they must outlive their parent.
 */
#pragma once
// Small stand-ins for parse-tree nodes: a node type, a text and children,
// reached through the runtime's function slots as the code generator does.

#include <cstring>
#include <string>
#include <vector>

#include <antlr3.h>

namespace quarix::test {

struct FakeNode {
  explicit FakeNode(int32_t type, std::string text = "", std::vector<FakeNode*> children = {})
      : type(type), text(std::move(text)), children(std::move(children)) {
    std::memset(&tree, 0, sizeof tree);
    std::memset(&string, 0, sizeof string);
    tree.super = this;
    tree.getType = [](pANTLR3_BASE_TREE t) { return static_cast<ANTLR3_UINT32>(self(t)->type); };
    tree.getChildCount = [](pANTLR3_BASE_TREE t) { return static_cast<ANTLR3_UINT32>(self(t)->children.size()); };
    // at() throws on an index past the last child.
    tree.getChild = [](pANTLR3_BASE_TREE t, ANTLR3_UINT32 i) -> void* { return &self(t)->children.at(i)->tree; };
    tree.getText = [](pANTLR3_BASE_TREE t) -> pANTLR3_STRING {
      FakeNode* node = self(t);
      node->string.chars = reinterpret_cast<pANTLR3_UINT8>(node->text.data());
      node->string.len = static_cast<ANTLR3_UINT32>(node->text.size());
      return &node->string;
    };
  }
  // A copied tree would keep its super pointer to the original node.
  FakeNode(const FakeNode&) = delete;
  FakeNode& operator=(const FakeNode&) = delete;

  void* node() { return &tree; }
  static FakeNode* self(pANTLR3_BASE_TREE t) { return static_cast<FakeNode*>(t->super); }

  int32_t type;
  std::string text;
  std::vector<FakeNode*> children;
  ANTLR3_BASE_TREE tree;
  ANTLR3_STRING string;
};

}  // namespace quarix::test
