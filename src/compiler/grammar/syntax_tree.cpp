/*
 * Reads the runtime's tree nodes through accessors that accept null, and builds two printed forms
 * on top of them. Both printers recurse from parent to children in order, so their stack use grows
 * with the depth of the tree.
 */
#include "compiler/grammar/syntax_tree.h"

#include "compiler/grammar/token_types.h"

namespace quarix {

int nodeType(SyntaxNode node) {
  return node == nullptr ? 0 : static_cast<int>(node->getType(node));
}

std::string nodeText(SyntaxNode node) {
  if (node == nullptr) return {};
  pANTLR3_STRING text = node->getText(node);
  if (text == nullptr || text->chars == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text->chars), text->len);
}

int nodeLine(SyntaxNode node) {
  return node == nullptr ? 0 : static_cast<int>(node->getLine(node));
}

int nodeChildCount(SyntaxNode node) {
  return node == nullptr ? 0 : static_cast<int>(node->getChildCount(node));
}

SyntaxNode nodeChild(SyntaxNode node, int index) {
  // A null node counts zero children, so this test also turns null away before the node is used.
  if (index < 0 || index >= nodeChildCount(node)) return nullptr;
  return static_cast<SyntaxNode>(node->getChild(node, static_cast<ANTLR3_UINT32>(index)));
}

namespace {

std::string nodeLabel(SyntaxNode node) {
  const int type = nodeType(node);
  // Types 4 to 141 print their name: 65 gives TOK_ASSIGN however it was written, while 156, an
  // identifier, prints its own text.
  if (type >= kFirstLiteralToken && type <= kLastLiteralToken) return tokenName(type);
  return nodeText(node);
}

void appendTree(SyntaxNode node, std::string& out) {
  if (node == nullptr) {
    out += "(null)";
    return;
  }
  const int children = nodeChildCount(node);
  if (children == 0) {
    out += nodeLabel(node);
    return;
  }
  out += '(';
  out += nodeLabel(node);
  for (int i = 0; i < children; ++i) {
    out += ' ';
    appendTree(nodeChild(node, i), out);
  }
  out += ')';
}

void appendDumpLines(SyntaxNode node, int depth, std::vector<std::string>& lines) {
  std::string line = "; ";
  // Depth 2 puts six blanks after the "; ".
  line.append(static_cast<size_t>(depth) * 3, ' ');
  line += node == nullptr ? std::string("(null)") : nodeText(node);
  lines.push_back(std::move(line));
  // A null node has no children, so the recursion ends there after its one line.
  for (int i = 0; i < nodeChildCount(node); ++i) appendDumpLines(nodeChild(node, i), depth + 1, lines);
}

}  // namespace

std::string treeToString(SyntaxNode node) {
  std::string out;
  appendTree(node, out);
  return out;
}

std::vector<std::string> treeDumpLines(SyntaxNode node, int depth) {
  std::vector<std::string> lines;
  appendDumpLines(node, depth, lines);
  return lines;
}

}  // namespace quarix
