// The hook calls of DEFINE, INSTANCE, METHOD, EVENT and PROPERTY, in order.
#include "grammar_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quarix::test {
namespace {

struct HookCase {
  const char* source;
  // The full list in order; an extra, missing or swapped call fails the case.
  std::vector<std::string> calls;
  const char* why;
};

// A line reads "declareClass name : base" or "findClass name -> result". In the second case
// "DEFINE a Base" stores the class as base, so the later BASE, lower-cased, finds it and derived
// gets base as its parent. In the first case nothing was declared before, so the lookup gives none
// and the class is declared all the same.
const HookCase kHookCases[] = {
    {"DEFINE visobj_2d Button\nEND\n",
     {"findClass visobj_2d -> none", "declareClass button : none"},
     "names are lower-cased; an unknown base is passed as none"},
    {"DEFINE a Base\nEND\nDEFINE BASE Derived\nEND DEFINE\n",
     {"findClass a -> none", "declareClass base : none", "findClass base -> base", "declareClass derived : base"},
     "a declared class is found by its lower-case name"},
    {"INSTANCE button OkButton\nEND\n",
     {"findClass button -> none", "declareClass button : none", "declareClass OkButton : button"},
     "top level: two classes, the second named as written, no member"},
    {"DEFINE visobj_2d Panel\nINSTANCE button OkButton\nEND\nEND\n",
     {"findClass visobj_2d -> none", "declareClass panel : none", "findClass button -> none",
      "declareClass button : none", "declareClass OkButton : button", "declareInstanceMember panel.okbutton : button"},
     "inside a class body the instance is also a member"},
    {"DEFINE a Outer\nDEFINE b Inner\nEND\nMETHOD After()\nEND\nEND\n",
     {"findClass a -> none", "declareClass outer : none", "findClass b -> none", "declareClass inner : none",
      "declarePendingMember outer.after (TOK_METHOD After TOK_TYPE_DEFS TOK_TYPES TOK_STATEMENTS TOK_END)",
      "addMethodDeclaration outer After"},
     "a nested DEFINE restores the outer class and declares no member of it"},
    {"METHOD Top()\nEND\nEVENT on_Done(INT code)\n",
     {"addMethodDeclaration none Top", "addEventDeclaration none on_Done"},
     "top-level methods and events are queued without a class"},
    {"DEFINE a B\nMETHOD Go(INT x) RETURNS INT\nEND\nEVENT Ping()\nEND\n",
     {"findClass a -> none", "declareClass b : none",
      "declarePendingMember b.go (TOK_METHOD Go (TOK_TYPE_DEFS (x TOK_INT32)) (TOK_TYPES TOK_INT32) TOK_STATEMENTS TOK_END)",
      "addMethodDeclaration b Go", "declarePendingMember b.ping (TOK_EVENT Ping TOK_TYPE_DEFS TOK_TYPES)",
      "addEventDeclaration b Ping"},
     "in a class body: the pending member first, then the queued declaration"},
    {"DEFINE a B\nPROPERTY INT Width, Height = 1, 2\nINT notAMember\nEND\n",
     {"findClass a -> none", "declareClass b : none", "declarePendingMember b.width (Width TOK_INT32)",
      "declarePendingMember b.height (Height TOK_INT32)"},
     "each property definition is a member; plain declarations are not"},
    {"DEFINE a B\nPROPERTY INT speed\nLOCAL INT q\nEND\nINT r\nEND\n",
     {"findClass a -> none", "declareClass b : none", "declarePendingMember b.speed (speed TOK_INT32)",
      "declarePendingMember b.q (q TOK_INT32)"},
     "declarations inside a PROPERTY body are members too; the flag ends with the PROPERTY"},
    {"PROPERTY INT a\nPROPERTY INT b = 1\nINT c\nEND\nINT d\n",
     {"declarePendingMember none.a (a TOK_INT32)", "declarePendingMember none.b (b TOK_INT32)"},
     "the property flag is one flag: a nested PROPERTY clears it for the rest of the outer body"},
    {"#IF 0\nMETHOD Hidden()\nEND\n#END\n", {"addMethodDeclaration none Hidden"},
     "every branch is parsed, and its definitions declared"},
    {"METHOD\nEND\n", {"error test:1 ANTLR3_RECOGNITION_EXCEPTION"}, "a failed METHOD calls none of its hooks"},
    {"EVENT 5\n", {"error test:1 ANTLR3_RECOGNITION_EXCEPTION"}, "a failed EVENT calls none of its hooks"},
    {"METHOD f(INT a\nEND\n", {"error test:1 ANTLR3_MISSING_TOKEN_EXCEPTION", "addMethodDeclaration none f"},
     "a METHOD that recovered by assuming a missing token still ends and is queued"},
};

TEST(GrammarDefinitions, HookCallsInOrder) {
  for (const HookCase& c : kHookCases) {
    // parseToText makes fresh hooks for each source, so classes declared by one case cannot be
    // found by the next.
    const ParsedText parsed = parseToText(c.source);
    // EXPECT lets the remaining cases run after a mismatch, and the reason and source in the
    // message tell which case failed.
    EXPECT_EQ(parsed.calls, c.calls) << c.why << "\nsource: " << escapedText(c.source);
  }
}

TEST(GrammarDefinitions, ClassNodesHoldTheirClass) {
  RecordingHooks hooks;
  ScriptParser parser(hooks);
  SyntaxNode root = parser.parse("DEFINE visobj_2d Button\nINSTANCE button Ok\nEND\nEND\n", "test");
  // Stops here on a failed parse, since the steps below take fixed child positions for granted.
  ASSERT_EQ(parser.errorCount(), 0);
  // A DEFINE node has the base as child 0, the name as child 1 and the statement list as child 2;
  // the INSTANCE is the first statement in that list.
  SyntaxNode define = nodeChild(root, 0);
  ASSERT_EQ(nodeType(define), TOK_DEFINE);
  EXPECT_EQ(nodeText(nodeChild(define, 1)), "Button") << "the tree keeps the name as written";
  // The node's u field holds the descriptor that the hooks returned, so hooks must still be alive
  // when className reads the name through it.
  EXPECT_EQ(hooks.className(static_cast<TypeDescriptor*>(define->u)), "button");
  SyntaxNode instance = nodeChild(nodeChild(define, 2), 0);
  ASSERT_EQ(nodeType(instance), TOK_INSTANCE);
  // The INSTANCE also declares a class named Ok; had the node kept that descriptor, className
  // would give Ok here.
  EXPECT_EQ(hooks.className(static_cast<TypeDescriptor*>(instance->u)), "button")
      << "the instance's class, not the class named after the instance";
}

TEST(GrammarDefinitions, ParsesKeepTheirOwnState) {
  // A parse that stops inside a class body leaves its class behind; the next
  // parse starts outside any class.
  RecordingHooks first;
  ScriptParser broken(first);
  // The DEFINE has no END, so input runs out while class b is still open.
  broken.parse("DEFINE a B\nPROPERTY INT x\n", "broken");
  // Makes sure the first parse did fail; otherwise the second would prove nothing about state left
  // behind.
  EXPECT_GT(broken.errorCount(), 0);

  // With hooks of its own, the second parse can only be affected by state kept outside the hooks,
  // and its calls list starts empty.
  RecordingHooks second;
  ScriptParser next(second);
  next.parse("METHOD f()\nEND\nINT y\n", "next");
  EXPECT_EQ(next.errorCount(), 0);
  // One call is the whole list. A class left open would show as b instead of none and add a
  // pending member for f, and a property flag left set would add one for y.
  EXPECT_EQ(second.calls, std::vector<std::string>{"addMethodDeclaration none f"});
}

}  // namespace
}  // namespace quarix::test

namespace quarix::test {
namespace {

TEST(GrammarDefinitions, ParsesOnSeveralThreadsAtOnce) {
  // Each parser keeps its own class, property flag and increment lists.
  const std::string source =
      "DEFINE visobj_2d Button\nPROPERTY INT w = a++\nMETHOD Go()\nx = --b\nEND\nEND\n";
  // The source has both kinds of increment: a++ reads a first and puts TOK_INC under
  // POSTFIX_STATEMENTS, while --b puts TOK_DEC under PREFIX_STATEMENTS ahead of the assignment. An
  // increment that strayed into another parser's list would change this text.
  const std::string expectedTree =
      "(TOK_STATEMENTS (TOK_DEFINE visobj_2d Button (TOK_STATEMENTS (TOK_PROPERTY (TOK_TYPE_DEFS (w TOK_INT32)) "
      "(TOK_PREFIX_POSTFIX (TOK_EXPRS a) (POSTFIX_STATEMENTS (TOK_INC a)))) (TOK_METHOD Go TOK_TYPE_DEFS TOK_TYPES "
      "(TOK_STATEMENTS (TOK_PREFIX_POSTFIX (PREFIX_STATEMENTS (TOK_DEC b)) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS b)))) "
      "TOK_END))))";
  // The workers only count, and the test checks the total once they have finished; the counter is
  // atomic because all four may raise it at the same time.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The lambda captures locals by reference, so every thread must be joined before this function
    // leaves.
    threads.emplace_back([&] {
      // Four threads with 200 rounds each give 800 parses, enough overlap for shared state to have
      // a chance to show.
      for (int round = 0; round < 200; ++round) {
        const ParsedText parsed = parseToText(source);
        // The five calls are findClass visobj_2d, declareClass button, the pending member w, the
        // pending member go and the queued declaration of Go.
        if (parsed.tree != expectedTree || parsed.errors != 0 || parsed.calls.size() != 5) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  // Parses once more on this thread. Unlike the counter, a mismatch here prints the actual tree,
  // which helps to tell a wrong expected text from a threading problem.
  EXPECT_EQ(parseToText(source).tree, expectedTree);
}

}  // namespace
}  // namespace quarix::test
