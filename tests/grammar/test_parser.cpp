// Tree shapes of the grammar's statements, expressions, types and paths.
#include "grammar_test_util.h"

#include <gtest/gtest.h>

namespace quarix::test {
namespace {

// Parses small programs and checks the syntax trees that come out. One table compares whole trees,
// printed as text by parseToText, and requires that no error was counted. A second table looks up
// a single node by its type and checks the node's own text, which the printed tree replaces with
// the token name for keywords and operators. The remaining tests look at copied type nodes, at the
// indented tree dump and at the rule that a parser is used once.
struct TreeCase {
  // Each row ends with a line end; source text without any characters has a test of its own
  // further down.
  const char* source;
  // A node with children is written as (node child child), a leaf without parentheses. A call is
  // TOK_LPAREN with the called operand first and then, if there are arguments, a TOK_EXPRS list;
  // an index is TOK_LSQUARE with the indexed operand and then the index. In `x = f(1)[0]` the call
  // is thus the first child of the index node. A timed assignment has the duration first, then any
  // tween methods, and the assignment itself last.
  const char* tree;
  const char* why;
};

// Keyword and operator nodes print their token name, everything else its text
// (see treeToString).
const TreeCase kTreeCases[] = {
    {"x = a - b - c\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_MINUS (TOK_MINUS a b) c))))", "two-operand levels are left-associative"},
    {"x = a + b * c\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_PLUS a (TOK_MUL b c)))))", "* binds tighter than +"},
    {"x = a < b < c\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_LT (TOK_LT a b) c))))", "relational operators chain to the left"},
    {"x = a | b ^ c & d == e < f << g + h * i\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_BITWISE_OR a (TOK_BITWISE_EXCLUSIVE_OR b (TOK_BITWISE_AND c (TOK_EQ d (TOK_LT e (TOK_LSHIFT f (TOK_PLUS g (TOK_MUL h i)))))))))))", "one level per operator group, loosest first"},
    {"x = a XOR b OR c\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_OR (TOK_XOR a b) c))))", "OR and XOR share one level"},
    {"x = NOT a AND b\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_AND (TOK_NOT a) b))))", "NOT binds tighter than AND"},
    {"x = NOT a || b\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_NOT (TOK_LOGICAL_OR a b)))))", "NOT covers a whole || expression"},
    {"x = a AND NOT b\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_AND a (TOK_NOT b)))))", "NOT after AND"},
    {"x = !!a\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_LOGICAL_NOT (TOK_LOGICAL_NOT a)))))", "! applies to a unary operand"},
    {"x = -5\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_UNARY_MINUS 5))))", "unary minus is an imaginary node"},
    {"x = +5\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 5)))", "unary plus leaves no node"},
    {"x = ~x\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_BITWISE_COMPLIMENT x))))", "bitwise complement"},
    {"x = (a)\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS a)))", "parentheses leave no node"},
    {"x = {1, 2, 3}\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_SET 1 2 3))))", "set literal"},
    {"x = a++\n", "(TOK_STATEMENTS (TOK_PREFIX_POSTFIX (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS a)) (POSTFIX_STATEMENTS (TOK_INC a))))", "a postfix increment moves to the postfix list"},
    {"x = --a\n", "(TOK_STATEMENTS (TOK_PREFIX_POSTFIX (PREFIX_STATEMENTS (TOK_DEC a)) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS a))))", "a prefix decrement moves to the prefix list"},
    {"x = 1 + ++i\n", "(TOK_STATEMENTS (TOK_PREFIX_POSTFIX (PREFIX_STATEMENTS (TOK_INC i)) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_PLUS 1 i)))))", "the prefix operand stays in the expression"},
    {"x = a++ + b++\n", "(TOK_STATEMENTS (TOK_PREFIX_POSTFIX (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_PLUS a b))) (POSTFIX_STATEMENTS (TOK_INC a) (TOK_INC b))))", "two increments, in parse order, in one list"},
    {"f(i++)\n", "(TOK_STATEMENTS (TOK_PREFIX_POSTFIX (TOK_VARS (TOK_LPAREN f (TOK_EXPRS i))) (POSTFIX_STATEMENTS (TOK_INC i))))", "the statement's scope places the list, not the argument list"},
    {"PRINT a++\n", "(TOK_STATEMENTS (TOK_PRINT (TOK_PREFIX_POSTFIX (TOK_EXPRS a) (POSTFIX_STATEMENTS (TOK_INC a)))))", "a statement without a scope: the expression list's scope wraps it"},
    {"PRINT ++n\n", "(TOK_STATEMENTS (TOK_PRINT (TOK_PREFIX_POSTFIX (PREFIX_STATEMENTS (TOK_INC n)) (TOK_EXPRS n))))", "prefix list before the wrapped list"},
    {"x = a++ IN 2\n", "(TOK_STATEMENTS (TOK_IN (TOK_PREFIX_POSTFIX (TOK_EXPRS 2) (POSTFIX_STATEMENTS (TOK_INC a))) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS a))))", "with a timing part the lists wrap the duration list"},
    {"a[i++] = 0\n", "(TOK_STATEMENTS (TOK_PREFIX_POSTFIX (TOK_ASSIGN (TOK_VARS (TOK_LSQUARE a i)) (TOK_EXPRS 0)) (POSTFIX_STATEMENTS (TOK_INC i))))", "increments in a target"},
    {"x = 1\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1)))", "no increment, no wrapper"},
    {"x = .self\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS TOK_SELF)))", "the object itself"},
    {"x = .x\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_DOT TOK_SELF x))))", "a member of the object itself"},
    {"x = .x.y\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_DOT (TOK_DOT TOK_SELF x) y))))", "member paths nest to the left"},
    {"x = a[i]\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_LSQUARE a i))))", "index"},
    {"x = m[1][2]\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_LSQUARE (TOK_LSQUARE m 1) 2))))", "indexes nest to the left"},
    {"f()\n", "(TOK_STATEMENTS (TOK_VARS (TOK_LPAREN f)))", "a call without arguments"},
    {"f(1, 2)\n", "(TOK_STATEMENTS (TOK_VARS (TOK_LPAREN f (TOK_EXPRS 1 2))))", "a call with an argument list"},
    {"x = f(1)[0]\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_LSQUARE (TOK_LPAREN f (TOK_EXPRS 1)) 0))))", "call then index"},
    {"x = obj.items[3].name\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_DOT (TOK_DOT obj (TOK_LSQUARE items 3)) name))))", "the index binds to the member"},
    {"x = o.end + o.color + o.colour\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_PLUS (TOK_PLUS (TOK_DOT o END) (TOK_DOT o COLOR)) (TOK_DOT o COLOUR)))))", "keywords as member names"},
    {"x++\n", "(TOK_STATEMENTS (TOK_VARS (TOK_INC x)))", "statement-level increment stays in the tree"},
    {"++x\n", "(TOK_STATEMENTS (TOK_VARS (TOK_INC x)))", "prefix and postfix statement increments give the same tree"},
    {"a, b++\n", "(TOK_STATEMENTS (TOK_VARS a (TOK_INC b)))", "a list of variables"},
    {"x++--\n", "(TOK_STATEMENTS (TOK_VARS (TOK_DEC (TOK_INC x))))", "postfix runs nest"},
    {"++ --x\n", "(TOK_STATEMENTS (TOK_VARS (TOK_DEC TOK_INC x)))", "prefix runs follow the tree operators literally"},
    {"int = 1\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS TOK_INT32) (TOK_EXPRS 1)))", "a type keyword as an assignment target"},
    {"x = float\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS TOK_REAL32)))", "a type keyword as an operand, synonym rewritten"},
    {"int a, b, MyClass c, d\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (a TOK_INT32) (b TOK_INT32) (c MyClass) (d MyClass))))", "implied types copy the last declared type"},
    {"int a[3], b\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (a (TOK_INT32 (TOK_DIM 3))) (b TOK_INT32))))", "dimensions belong to one declaration"},
    {"int a, b[4]\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (a TOK_INT32) (b (TOK_INT32 (TOK_DIM 4))))))", "dimensions on an implied declaration"},
    {"int m[2][3]\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (m (TOK_INT32 (TOK_DIM 2) (TOK_DIM 3))))))", "dimensions in source order"},
    {"int a[]\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (a (TOK_INT32 TOK_DIM)))))", "a dimension without a size"},
    {"float x\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (x TOK_REAL32))))", "FLOAT is REAL32"},
    {"colour c\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (c TOK_COLOR))))", "COLOUR is COLOR"},
    {"double d, uint u, real r, variant v\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (d TOK_REAL64) (u TOK_UINT32) (r TOK_REAL32) (v TOK_VAR))))", "the other synonyms"},
    {"int32 n\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (n TOK_INT32))))", "a kept type keyword"},
    {"LOCAL INT a\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (a TOK_INT32))))", "LOCAL is optional"},
    {"foo bar\n", "(TOK_STATEMENTS (TOK_LOCALS (TOK_TYPE_DEFS (bar foo))))", "a declaration with a class type"},
    {"foo = 2\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS foo) (TOK_EXPRS 2)))", "an identifier then = is an assignment"},
    {"foo[1] = 2\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS (TOK_LSQUARE foo 1)) (TOK_EXPRS 2)))", "an indexed target"},
    {"CONST INT a = 1\n", "(TOK_STATEMENTS (TOK_CONSTANT (TOK_TYPE_DEFS (a TOK_INT32)) (TOK_EXPRS 1)))", "CONST"},
    {"CONSTANT INT a = 1\n", "(TOK_STATEMENTS (TOK_CONSTANT (TOK_TYPE_DEFS (a TOK_INT32)) (TOK_EXPRS 1)))", "CONSTANT gives the same tree"},
    {"CONST INT a\n", "(TOK_STATEMENTS (TOK_CONSTANT (TOK_TYPE_DEFS (a TOK_INT32))))", "a constant without a value"},
    {"x += 2\n", "(TOK_STATEMENTS (TOK_ASSIGN_ADD (TOK_VARS x) (TOK_EXPRS 2)))", "compound assignment"},
    {"x = 10 IN 2 TWEEN linear\n", "(TOK_STATEMENTS (TOK_IN (TOK_EXPRS 2) (TOK_TWEEN_METHODS TOK_UNIFORM) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 10))))", "LINEAR is UNIFORM"},
    {"x = 10 IN 2 TWEEN uniform\n", "(TOK_STATEMENTS (TOK_IN (TOK_EXPRS 2) (TOK_TWEEN_METHODS TOK_UNIFORM) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 10))))", "UNIFORM"},
    {"x = 10 IN 2\n", "(TOK_STATEMENTS (TOK_IN (TOK_EXPRS 2) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 10))))", "a timed assignment without methods"},
    {"x = x + 1 EVERY 1\n", "(TOK_STATEMENTS (TOK_EVERY (TOK_EXPRS 1) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS (TOK_PLUS x 1)))))", "a repeated assignment"},
    {"x = 10 IN 2 TWEEN ease_in, bounce_out\n", "(TOK_STATEMENTS (TOK_IN (TOK_EXPRS 2) (TOK_TWEEN_METHODS TOK_EASE_IN TOK_BOUNCE_OUT) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 10))))", "a method per value"},
    {"x = 10 IN 2 TWEEN {ease_in, ease_out}, none\n", "(TOK_STATEMENTS (TOK_IN (TOK_EXPRS 2) (TOK_TWEEN_METHODS (TOK_SET TOK_EASE_IN TOK_EASE_OUT) TOK_NONE) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 10))))", "a set of methods"},
    {"x = 10 IN 2 TWEEN my_curve\n", "(TOK_STATEMENTS (TOK_IN (TOK_EXPRS 2) (TOK_TWEEN_METHODS my_curve) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 10))))", "a script function as method"},
    {"x = 10 IN 2 TWEEN {ease_in, {back_in, back_out}}\n", "(TOK_STATEMENTS (TOK_IN (TOK_EXPRS 2) (TOK_TWEEN_METHODS (TOK_SET TOK_EASE_IN (TOK_SET TOK_BACK_IN TOK_BACK_OUT))) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 10))))", "sets nest"},
    {"RETURN\n", "(TOK_STATEMENTS TOK_RETURN)", "a bare RETURN"},
    {"RETURN a, b\n", "(TOK_STATEMENTS (TOK_RETURN (TOK_EXPRS a b)))", "RETURN with a list"},
    {"EXITLOOP\n", "(TOK_STATEMENTS TOK_EXITLOOP)", "EXITLOOP outside a loop"},
    {"RAISE a.b\n", "(TOK_STATEMENTS (TOK_RAISE (TOK_DOT a b)))", "RAISE takes a member path"},
    {"DELETE a\n", "(TOK_STATEMENTS (TOK_DELETE (TOK_EXPRS a)))", "DELETE"},
    {"PRINTLN a, \"b\"\n", "(TOK_STATEMENTS (TOK_PRINTLN (TOK_EXPRS a \"b\")))", "PRINTLN"},
    {"IF a\n\nEND IF\n", "(TOK_STATEMENTS (TOK_IF a TOK_STATEMENTS))", "an empty body and no else part"},
    {"IF a\nELSE\nEND\n", "(TOK_STATEMENTS (TOK_IF a TOK_STATEMENTS TOK_STATEMENTS))", "an else part is a statement list"},
    {"IF a\nx=1\nELSEIF b\ny=1\nELSE\nz=1\nEND\n", "(TOK_STATEMENTS (TOK_IF a (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1))) (TOK_IF b (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS y) (TOK_EXPRS 1))) (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS z) (TOK_EXPRS 1))))))", "ELSEIF nests an IF"},
    {"IF a\nx=1\nELSE IF b\ny=1\nELSE\nz=1\nEND\n", "(TOK_STATEMENTS (TOK_IF a (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1))) (TOK_IF b (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS y) (TOK_EXPRS 1))) (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS z) (TOK_EXPRS 1))))))", "ELSE IF gives the same shape"},
    {"LOOP\nEND LOOP\n", "(TOK_STATEMENTS (TOK_LOOP TOK_STATEMENTS))", "a loop without conditions"},
    {"LOOP i < 10\nEND LOOP\n", "(TOK_STATEMENTS (TOK_LOOP (TOK_LT i 10) TOK_STATEMENTS))", "a pre-condition"},
    {"LOOP\nEND LOOP i < 10\n", "(TOK_STATEMENTS (TOK_LOOP TOK_STATEMENTS (TOK_LT i 10)))", "a post-condition"},
    {"LOOP\nEND i < 10\n", "(TOK_STATEMENTS (TOK_LOOP TOK_STATEMENTS (TOK_LT i 10)))", "a post-condition after a bare END"},
    {"SWITCH a\nCASE 1, 2:\nx=1\nELSE\ny=1\nCASE 3\nEND SWITCH\n", "(TOK_STATEMENTS (TOK_SWITCH a (TOK_CASE (TOK_EXPRS 1 2) (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1)))) (TOK_ELSE (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS y) (TOK_EXPRS 1)))) (TOK_CASE (TOK_EXPRS 3) TOK_STATEMENTS)))", "CASE parts with and without colon, ELSE anywhere"},
    {"WITH a, b = 1, 2\nEND WITH\n", "(TOK_STATEMENTS (TOK_WITH (TOK_IDS a b) (TOK_EXPRS 1 2) TOK_STATEMENTS))", "WITH"},
    {"#OPTIMIZE\n#NO_OPTIMIZE\n#LINE_NUMBERS\n#NO_LINE_NUMBERS\n", "(TOK_STATEMENTS TOK_HASH_OPTIMIZE TOK_HASH_NO_OPTIMIZE TOK_HASH_LINE_NUMBERS TOK_HASH_NO_LINE_NUMBERS)", "the switches"},
    {"#DEFINE DEBUG\n", "(TOK_STATEMENTS (TOK_HASH_DEFINE DEBUG))", "a macro without value"},
    {"#DEFINE LEVEL = 2\n", "(TOK_STATEMENTS (TOK_HASH_DEFINE LEVEL 2))", "a macro with ="},
    {"#DEFINE LEVEL 2\n", "(TOK_STATEMENTS (TOK_HASH_DEFINE LEVEL 2))", "a macro without ="},
    {"#DEFINE LEVEL =\n", "(TOK_STATEMENTS (TOK_HASH_DEFINE LEVEL))", "= without a value"},
    {"#UNDEF LEVEL\n#UNDEFINE LEVEL\n", "(TOK_STATEMENTS (TOK_HASH_UNDEFINE LEVEL) (TOK_HASH_UNDEFINE LEVEL))", "both spellings give TOK_HASH_UNDEFINE"},
    {"#IF DEBUG\nx=1\n#ELSEIF LEVEL > 1\ny=1\n#ELSE\nz=1\n#END\n", "(TOK_STATEMENTS (TOK_HASH_IF DEBUG (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1))) (TOK_HASH_IF (TOK_GT LEVEL 1) (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS y) (TOK_EXPRS 1))) (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS z) (TOK_EXPRS 1))))))", "#ELSEIF nests a #IF"},
    {"#IF DEBUG\nx=1\n#ELSE IF LEVEL > 1\ny=1\n#ELSE\nz=1\n#END IF\n", "(TOK_STATEMENTS (TOK_HASH_IF DEBUG (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1))) (TOK_HASH_IF (TOK_GT LEVEL 1) (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS y) (TOK_EXPRS 1))) (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS z) (TOK_EXPRS 1))))))", "#ELSE IF gives the same tree"},
    {"METHOD f(INT a) NOCONSUME RETURNS INT\n#OPTIMIZE\nEND METHOD\n", "(TOK_STATEMENTS (TOK_METHOD f (TOK_TYPE_DEFS (a TOK_INT32)) (TOK_TYPES TOK_INT32) (TOK_STATEMENTS TOK_HASH_OPTIMIZE) TOK_END))", "a method keeps its END"},
    {"METHOD f()\nEND\n", "(TOK_STATEMENTS (TOK_METHOD f TOK_TYPE_DEFS TOK_TYPES TOK_STATEMENTS TOK_END))", "empty parameter and result lists"},
    {"METHOD f(int a, b)\nEND\n", "(TOK_STATEMENTS (TOK_METHOD f (TOK_TYPE_DEFS (a TOK_INT32) (b TOK_INT32)) TOK_TYPES TOK_STATEMENTS TOK_END))", "implied parameter types"},
    {"EVENT on_done(INT code)\nx = 1\n", "(TOK_STATEMENTS (TOK_EVENT on_done (TOK_TYPE_DEFS (code TOK_INT32)) TOK_TYPES) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1)))", "an event is one line"},
    {"PROPERTY INT speed = 5\n", "(TOK_STATEMENTS (TOK_PROPERTY (TOK_TYPE_DEFS (speed TOK_INT32)) (TOK_EXPRS 5)))", "a property with a value"},
    {"PROPERTY INT speed\nx = 1\nEND PROPERTY\n", "(TOK_STATEMENTS (TOK_PROPERTY (TOK_TYPE_DEFS (speed TOK_INT32)) (TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1)))))", "a property with a body"},
    {"DEFINE visobj_2d Button\nEND\n", "(TOK_STATEMENTS (TOK_DEFINE visobj_2d Button TOK_STATEMENTS))", "the names keep their case"},
    {"INSTANCE button OkButton\nEND INSTANCE\n", "(TOK_STATEMENTS (TOK_INSTANCE button OkButton TOK_STATEMENTS))", "INSTANCE"},
    {"\n", "TOK_STATEMENTS", "an empty source"},
    {"\n\n; only comments\n/* x */\n", "TOK_STATEMENTS", "empty lines and comments"},
    {"(a)\nx = 1\n", "TOK_STATEMENTS", "a line that begins no statement ends the program"},
    {"5\nx = 1\n", "TOK_STATEMENTS", "a literal begins no statement"},
    {"END\nx = 1\n", "TOK_STATEMENTS", "a stray END ends the program silently"},
    {"x = 1\nINCLUDE \"missing.q\"\ny = 2\n", "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1)) (TOK_ASSIGN (TOK_VARS y) (TOK_EXPRS 2)))", "an include line adds no statement"},};

TEST(GrammarParser, TreesOfTheEdgeCases) {
  for (const TreeCase& c : kTreeCases) {
    // For `x = a++` the increment must leave the expression: the value list holds a plain a, while
    // (TOK_INC a) stands in POSTFIX_STATEMENTS after the assignment, under a common
    // TOK_PREFIX_POSTFIX node. For `x = --a` the list comes before the assignment, so the order of
    // the children is the order of the effects.
    const ParsedText parsed = parseToText(c.source);
    // The whole tree is compared as one string, so an additional, missing or reordered node at any
    // depth fails the row. The message shows the source in escaped form because line ends matter
    // in many of these programs.
    EXPECT_EQ(parsed.tree, c.tree) << c.why << "\nsource: " << escapedText(c.source);
    // Zero errors does not mean that the whole source was parsed. `END` followed by `x = 1` also
    // counts none, although the statement list ends at the stray END; in such rows it is the tree
    // that shows the second line was left out.
    EXPECT_EQ(parsed.errors, 0) << c.why << "\nsource: " << escapedText(c.source);
  }
}

// Empty text gives no token at all, not even the line end that the lexer adds to an unfinished
// last line. The statement list must therefore accept the end of input at once, and the result is
// a root node without children rather than null.
TEST(GrammarParser, EmptySourceGivesAnEmptyStatementList) {
  const ParsedText parsed = parseToText("");
  EXPECT_EQ(parsed.tree, "TOK_STATEMENTS");
  EXPECT_EQ(parsed.errors, 0);
}

// Finds the first node of a type, depth first.
SyntaxNode findNodeSkipping(SyntaxNode node, int type, int& skip) {
  // Lets a test pass on the result of a failed parse or an absent child; the search then simply
  // finds nothing.
  if (node == nullptr) return nullptr;
  // The && keeps skip untouched for nodes of other types, so it counts matches and not visited
  // nodes. With skip 1 the first match compares 1 with 0, fails and leaves 0, and the second match
  // is returned. A node is tested before its children, so an outer IF comes before the ELSEIF part
  // nested in it.
  if (nodeType(node) == type && skip-- == 0) return node;
  // All levels of the recursion share one skip by reference. If each call had its own copy,
  // matches passed over in one child would be forgotten in the next, and the search would return
  // the wrong node.
  for (int i = 0; i < nodeChildCount(node); ++i) {
    // Returning at the first hit ends the search in every caller above as well, which matters
    // because skip has gone below zero by then and no longer counts anything.
    if (SyntaxNode found = findNodeSkipping(nodeChild(node, i), type, skip)) return found;
  }
  // Also the result when the tree has matches but no more than skip of them, so callers that pass
  // a skip need to check for null.
  return nullptr;
}

// Takes skip by value, so literals can be passed and the default of 0 works; this copy is the
// counter that the recursion lowers.
SyntaxNode findNode(SyntaxNode node, int type, int skip = 0) { return findNodeSkipping(node, type, skip); }

// Picks out one node by type and by its place in depth-first order, then gives the text expected
// in it.
struct TextCase {
  const char* source;
  int type;
  // In `x = a++` the postfix list has the same type as the program's root, TOK_STATEMENTS, so skip
  // 1 passes over the root to reach it. In `x = o.End` the identifiers come in the order x, o,
  // END, and skip 2 selects the member name.
  int skip;  // how many earlier nodes of that type to pass over
  const char* text;
  const char* why;
};

// Type and text are separate facts about a node. `Const` gives type TOK_CONSTANT with the text
// Const, because the node is made from the written token. `int` gives type TOK_INT32 with the text
// TOK_INT32, because the synonym's token is not kept, whereas `Int32` keeps its own spelling. Code
// that has to tell nodes apart should therefore go by the type, as the text can vary with the
// spelling in the source.
const TextCase kTextCases[] = {
    {"If a\nEND\n", TOK_IF, 0, "If", "a token node keeps the text as written"},
    {"IF a\nELSEIF b\nEND\n", TOK_IF, 1, "TOK_IF", "an ELSEIF part has an imaginary root"},
    {"IF a\nELSE if b\nEND\n", TOK_IF, 1, "if", "an ELSE IF part keeps the written IF"},
    {"#IF a\n#ELSE IF b\n#END\n", TOK_HASH_IF, 1, "TOK_HASH_IF", "both #ELSEIF spellings are imaginary"},
    {"Const INT a\n", TOK_CONSTANT, 0, "Const", "CONST becomes a TOK_CONSTANT node from the keyword"},
    {"#undef a\n", TOK_HASH_UNDEFINE, 0, "#undef", "#UNDEF becomes a TOK_HASH_UNDEFINE node"},
    {"INT a\n", TOK_LOCALS, 0, "TOK_LOCALS", "imaginary nodes carry their token name"},
    {"int a\n", TOK_INT32, 0, "TOK_INT32", "a synonym gives an imaginary standard type"},
    {"Int32 a\n", TOK_INT32, 0, "Int32", "a kept type keyword keeps its text"},
    {"x = 1 IN 2 TWEEN Linear\n", TOK_UNIFORM, 0, "TOK_UNIFORM", "LINEAR becomes an imaginary UNIFORM"},
    {"x = 1 IN 2 TWEEN Uniform\n", TOK_UNIFORM, 0, "Uniform", "UNIFORM keeps its token"},
    {"x = o.End\n", IDENTIFIER, 2, "END", "a keyword member name is upper-cased"},
    {"x = .y\n", TOK_SELF, 0, "TOK_SELF", "the implicit object is imaginary"},
    {"x = .Self\n", TOK_SELF, 0, "Self", "a written self is a token node"},
    {"x = a++\n", TOK_STATEMENTS, 1, "POSTFIX_STATEMENTS", "the postfix list's text"},
    {"x = ++a\n", TOK_STATEMENTS, 1, "PREFIX_STATEMENTS", "the prefix list's text"},
    {"x = a++\n", TOK_INC, 0, "++", "a collected increment"},
    {"x = a--\n", TOK_DEC, 0, "--", "a collected decrement"},
    {"x = a++\n", TOK_PREFIX_POSTFIX, 0, "TOK_PREFIX_POSTFIX", "the wrapper's text"},
    {"x = -a\n", TOK_UNARY_MINUS, 0, "TOK_UNARY_MINUS", "unary minus"},
};

TEST(GrammarParser, NodeTextsOfTokenAndImaginaryNodes) {
  for (const TextCase& c : kTextCases) {
    // Declared before the parser that reports to it, so it is destroyed after the parser. Both are
    // new for each row, since a parser accepts one source, and the nodes are read while the parser
    // is still in scope.
    RecordingHooks hooks;
    ScriptParser parser(hooks);
    SyntaxNode root = parser.parse(c.source, "test");
    // A tree built during error recovery could hold a node of the right type in the wrong place.
    // The assertion leaves the test function, so the rows after a failing one are not run.
    ASSERT_EQ(parser.errorCount(), 0) << c.source;
    SyntaxNode node = findNode(root, c.type, c.skip);
    // A row whose type or skip does not fit its tree stops here, before nodeText is given a null
    // node.
    ASSERT_NE(node, nullptr) << c.why;
    EXPECT_EQ(nodeText(node), c.text) << c.why;
  }
}

TEST(GrammarParser, AnImpliedTypeCopiesTheLastTypeWithItsPosition) {
  RecordingHooks hooks;
  ScriptParser parser(hooks);
  SyntaxNode root = parser.parse("\nMyClass a[2], b\n", "test");
  SyntaxNode typeDefs = findNode(root, TOK_TYPE_DEFS);
  // Guards the child lookups that follow, which need one definition for a and one for b.
  ASSERT_EQ(nodeChildCount(typeDefs), 2);
  // The definition node is the declared name and its first child is the type, so the path is type
  // list, definition, type. Dimensions hang below the type node, not below the name, as in (a
  // (MyClass (TOK_DIM 2))).
  SyntaxNode first = nodeChild(nodeChild(typeDefs, 0), 0);
  SyntaxNode second = nodeChild(nodeChild(typeDefs, 1), 0);
  // Compares the nodes themselves, not their contents. If a and b shared one type node, a
  // dimension added for either variable would show up on both.
  EXPECT_NE(first, second);
  EXPECT_EQ(nodeType(second), IDENTIFIER);
  EXPECT_EQ(nodeText(second), "MyClass");
  EXPECT_EQ(nodeLine(second), 2);
  // `[2]` adds one TOK_DIM child, and the 2 is a child of that node, so the count is 1. The copy
  // for b is made from the type name without what hangs below it, hence the 0 in the next check.
  EXPECT_EQ(nodeChildCount(first), 1) << "a's dimension";
  EXPECT_EQ(nodeChildCount(second), 0) << "b has none of a's dimensions";
}

TEST(GrammarParser, TreeDumpWritesOneIndentedLinePerNode) {
  RecordingHooks hooks;
  ScriptParser parser(hooks);
  SyntaxNode root = parser.parse("x = 1\n", "test");
  // A semicolon and one blank start each line, followed by three more blanks for each level of
  // depth, so x at depth 3 has ten blanks before it. The lines show node texts: the assignment
  // appears as = here, while the trees in the table above print it as TOK_ASSIGN. The semicolon is
  // the script language's own comment mark.
  const std::vector<std::string> expected = {
      "; TOK_STATEMENTS", ";    =", ";       TOK_VARS", ";          x", ";       TOK_EXPRS", ";          1",
  };
  EXPECT_EQ(treeDumpLines(root), expected);
  // A null root still gives one line, so an absent tree can be told from an empty list in the
  // output.
  EXPECT_EQ(treeDumpLines(nullptr), std::vector<std::string>{"; (null)"});
}

TEST(GrammarParser, AParserParsesOnce) {
  RecordingHooks hooks;
  ScriptParser parser(hooks);
  EXPECT_NE(parser.parse("x = 1\n", "test"), nullptr);
  // The second source is valid too, so the null comes from using the parser again and not from a
  // syntax error. Code that parses several sources has to construct a parser for each one and
  // check the result for null before walking the tree.
  EXPECT_EQ(parser.parse("y = 1\n", "test"), nullptr);
}

}  // namespace
}  // namespace quarix::test
