// Reading the syntax tree: node type, text, children, and two printed forms.
#pragma once

#include "compiler/grammar/parser_hooks.h"

#include <string>
#include <vector>

namespace quarix {

// Null-safe accessors over the runtime's tree nodes.
int nodeType(SyntaxNode node);            // 0 for null
std::string nodeText(SyntaxNode node);    // "" for null
int nodeLine(SyntaxNode node);            // 0 for null and imaginary nodes
int nodeChildCount(SyntaxNode node);
SyntaxNode nodeChild(SyntaxNode node, int index);  // null when out of range

// A one-line form for tests and listings: "(ROOT child child)" with leaves
// bare. Identifiers, literals, NL and imaginary nodes print their text;
// keyword and operator tokens print their token name (their text may be in
// any case), so TOK_ASSIGN(x, 1) prints as "(TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1))".
std::string treeToString(SyntaxNode node);

// The tree dump: one line per node, "; ", three blanks per depth level and
// the node's text ("(null)" for a null node), children after their parent.
std::vector<std::string> treeDumpLines(SyntaxNode node, int depth = 0);

}  // namespace quarix
