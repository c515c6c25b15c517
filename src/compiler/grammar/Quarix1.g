// The script language: lexer and parser for the C runtime, building the
// syntax tree that the code generator walks. Token numbers are pinned by
// QuarixTokens.tokens; keep both in step with token_types.h.
//
// Every character stream has upper-case look-ahead, so the lexer rules are
// written in upper case and match either case; token text stays as written.
grammar Quarix1;

options {
  language = C;
  output = AST;
  ASTLabelType = pANTLR3_BASE_TREE;
  tokenVocab = QuarixTokens;
}

@lexer::includes {
#include "grammar_bridge.h"
}

@lexer::context {
  /* The parse session that owns this lexer (include hooks, stream stack). */
  void* session;
}

@parser::includes {
#include "grammar_bridge.h"
}

@parser::context {
  /* Parse state, one set per parser: the session (hooks), the class whose
   * body is being parsed, the property flag, the prefix and postfix lists of
   * the open increment scope with its depth, and the last declared type. */
  void* session;
  void* currentClass;
  ANTLR3_BOOLEAN inProperty;
  pANTLR3_BASE_TREE prefixStatements;
  pANTLR3_BASE_TREE postfixStatements;
  int scopeDepth;
  pANTLR3_BASE_TREE lastDeclaredType;
  /* Where the parse's stack began, and whether it already ran out of room:
   * nested blocks and expressions recurse, and a bound keeps bad input from
   * overflowing the stack. */
  const char* stackBase;
  ANTLR3_BOOLEAN stackExhausted;
  /* Parse binary operators through their level rules, not the table. */
  ANTLR3_BOOLEAN operatorLevels;
}

@parser::members {

static void resetParseState(pQuarix1Parser ctx)
{
  ctx->currentClass = NULL;
  ctx->inProperty = ANTLR3_FALSE;
  ctx->prefixStatements = NULL;
  ctx->postfixStatements = NULL;
  ctx->scopeDepth = 0;
  ctx->lastDeclaredType = NULL;
}

/* The stack a parse may use for its nesting, in bytes. */
#define QUARIX_PARSE_STACK_BUDGET (1024 * 1024)

static ANTLR3_BOOLEAN stackRoomLeft(pQuarix1Parser ctx)
{
  const char* here = (const char*)__builtin_frame_address(0);
  if (ctx->stackExhausted) return ANTLR3_FALSE;
  if (ctx->stackBase == NULL || ctx->stackBase - here < QUARIX_PARSE_STACK_BUDGET) return ANTLR3_TRUE;
  ctx->stackExhausted = ANTLR3_TRUE;
  quarixReportNestingTooDeep(ctx->session);
  return ANTLR3_FALSE;
}

/* Fails the rule in progress like a failed predicate: reported once, then
 * recovered from like any syntax error. It stands at the start of the rules
 * and alternatives through which blocks, expressions, argument lists and
 * tween sets recurse (an action there, after the rule's set-up). */
#define QUARIX_REQUIRE_STACK(name) \
  if (!stackRoomLeft(CTX)) { \
    CONSTRUCTEX(); \
    EXCEPTION->type = ANTLR3_FAILED_PREDICATE_EXCEPTION; \
    EXCEPTION->message = (void*)"nesting too deep"; \
    EXCEPTION->ruleName = (void*)#name; \
    goto rule##name##Ex; \
  }

static void beginPrefixPostfixScope(pQuarix1Parser ctx)
{
  if (ctx->prefixStatements == NULL)
    ctx->prefixStatements = (pANTLR3_BASE_TREE)ctx->adaptor->createTypeText(ctx->adaptor, TOK_STATEMENTS, (pANTLR3_UINT8)"PREFIX_STATEMENTS");
  if (ctx->postfixStatements == NULL)
    ctx->postfixStatements = (pANTLR3_BASE_TREE)ctx->adaptor->createTypeText(ctx->adaptor, TOK_STATEMENTS, (pANTLR3_UINT8)"POSTFIX_STATEMENTS");
  ctx->scopeDepth++;
}

/* Only the outermost scope places the collected statements: around the first
 * child of the tree under construction. */
static void endPrefixPostfixScope(pQuarix1Parser ctx, pANTLR3_BASE_TREE tree)
{
  pANTLR3_BASE_TREE_ADAPTOR adaptor = ctx->adaptor;
  pANTLR3_BASE_TREE wrapper;
  pANTLR3_BASE_TREE first;
  ANTLR3_BOOLEAN hasPrefix;
  ANTLR3_BOOLEAN hasPostfix;

  ctx->scopeDepth--;
  if (ctx->scopeDepth != 0) return;
  if (tree == NULL || tree->getChildCount(tree) == 0) return;
  hasPrefix = ctx->prefixStatements != NULL && ctx->prefixStatements->getChildCount(ctx->prefixStatements) > 0;
  hasPostfix = ctx->postfixStatements != NULL && ctx->postfixStatements->getChildCount(ctx->postfixStatements) > 0;
  if (!hasPrefix && !hasPostfix) return;

  wrapper = (pANTLR3_BASE_TREE)adaptor->createTypeText(adaptor, TOK_PREFIX_POSTFIX, (pANTLR3_UINT8)"TOK_PREFIX_POSTFIX");
  if (hasPrefix) {
    adaptor->addChild(adaptor, wrapper, ctx->prefixStatements);
    ctx->prefixStatements = NULL;
  }
  first = (pANTLR3_BASE_TREE)tree->getChild(tree, 0);
  adaptor->addChild(adaptor, wrapper, first);
  if (hasPostfix) {
    adaptor->addChild(adaptor, wrapper, ctx->postfixStatements);
    ctx->postfixStatements = NULL;
  }
  tree->setChild(tree, 0, wrapper);
  wrapper->setParent(wrapper, tree);
}

/* An increment or decrement inside an expression becomes a statement of its
 * own: a node "++" or "--" over the operand, appended to a scope list. */
static void collectIncrement(pQuarix1Parser ctx, pANTLR3_BASE_TREE list, ANTLR3_UINT32 type, pANTLR3_BASE_TREE operand)
{
  pANTLR3_BASE_TREE node;
  if (list == NULL || operand == NULL) return;
  node = (pANTLR3_BASE_TREE)ctx->adaptor->createTypeText(ctx->adaptor, type, (pANTLR3_UINT8)(type == TOK_INC ? "++" : "--"));
  ctx->adaptor->addChild(ctx->adaptor, node, operand);
  ctx->adaptor->addChild(ctx->adaptor, list, node);
}

/* A declaration that left out its type gets a copy of the last declared
 * type's node (type, text and position; not its dimensions): the rewrite
 * leaves a placeholder type node, which takes the last type's token here. */
static void adoptLastDeclaredType(pQuarix1Parser ctx, pANTLR3_BASE_TREE declaration)
{
  pANTLR3_BASE_TREE placeholder;
  if (declaration == NULL || ctx->lastDeclaredType == NULL) return;
  placeholder = (pANTLR3_BASE_TREE)declaration->getChild(declaration, 0);
  if (placeholder == NULL) return;
  ((pANTLR3_COMMON_TREE)placeholder->super)->token = ctx->lastDeclaredType->getToken(ctx->lastDeclaredType);
}

/* Two keywords that make one node type: the token itself takes the type, so
 * the node keeps the text and position as written. (The runtime's copy of a
 * token under a new type loses the text of tokens read from a stream.) */
static void retypeToken(pANTLR3_COMMON_TOKEN token, ANTLR3_UINT32 type)
{
  if (token != NULL) token->setType(token, type);
}

static const char* tokenText(pANTLR3_COMMON_TOKEN token)
{
  pANTLR3_STRING text;
  if (token == NULL) return "";
  text = token->getText(token);
  return text == NULL ? "" : (const char*)text->chars;
}

static void declarePropertyMember(pQuarix1Parser ctx, pANTLR3_BASE_TREE node, pANTLR3_COMMON_TOKEN name)
{
  if (ctx->inProperty && node != NULL)
    quarixDeclarePendingMember(ctx->session, node, ctx->currentClass, tokenText(name));
}

/* Binary operators: one table and one loop instead of a rule call per level
 * for every operand. The level rules from or_expression down to
 * mul_expression define the same grammar and remain the reference: the loop
 * makes the same runtime calls they make (matches, node creation, roots,
 * children, token boundaries) and keeps the same follow sets in force where
 * an operand can fail, so trees, messages and recovery are theirs.
 *
 * A level is stored plus one, 0 meaning "not a binary operator". Level 3
 * (there is no operator at 3) is not_expression, between AND and ||. */
enum { QUARIX_NOT_LEVEL = 2, QUARIX_INNERMOST_LEVEL = 12 };

static const unsigned char quarixBinaryLevelPlusOne[TOK_MOD + 1] = {
  [TOK_OR] = 1, [TOK_XOR] = 1,
  [TOK_AND] = 2,
  [TOK_LOGICAL_OR] = 4,
  [TOK_LOGICAL_AND] = 5,
  [TOK_BITWISE_OR] = 6,
  [TOK_BITWISE_EXCLUSIVE_OR] = 7,
  [TOK_BITWISE_AND] = 8,
  [TOK_EQ] = 9, [TOK_NE] = 9,
  [TOK_LT] = 10, [TOK_LE] = 10, [TOK_GT] = 10, [TOK_GE] = 10,
  [TOK_LSHIFT] = 11, [TOK_RSHIFT] = 11,
  [TOK_PLUS] = 12, [TOK_MINUS] = 12,
  [TOK_MUL] = 13, [TOK_DIV] = 13, [TOK_MOD] = 13,
};

static int binaryLevel(ANTLR3_UINT32 type)
{
  if (type >= sizeof quarixBinaryLevelPlusOne) return -1;
  return (int)quarixBinaryLevelPlusOne[type] - 1;
}

/* The follow sets the level rules push. Every one of them holds the end of
 * rule, so for recovery only their union counts: at an operand every level
 * is active (all binary operators), at a not_expression only OR, XOR, AND. */
#define QUARIX_BIT(t, w) ((((t) >> 6) == (w)) ? (ANTLR3_UINT64_LIT(1) << ((t) & 63)) : ANTLR3_UINT64_LIT(0))
#define QUARIX_LOOSE_OPERATOR_BITS(w) \
  (QUARIX_BIT(ANTLR3_EOR_TOKEN_TYPE, w) | QUARIX_BIT(TOK_OR, w) | QUARIX_BIT(TOK_XOR, w) | QUARIX_BIT(TOK_AND, w))
#define QUARIX_OPERATOR_BITS(w) \
  (QUARIX_LOOSE_OPERATOR_BITS(w) | QUARIX_BIT(TOK_LOGICAL_OR, w) | QUARIX_BIT(TOK_LOGICAL_AND, w) \
   | QUARIX_BIT(TOK_BITWISE_OR, w) | QUARIX_BIT(TOK_BITWISE_EXCLUSIVE_OR, w) | QUARIX_BIT(TOK_BITWISE_AND, w) \
   | QUARIX_BIT(TOK_EQ, w) | QUARIX_BIT(TOK_NE, w) | QUARIX_BIT(TOK_LT, w) | QUARIX_BIT(TOK_LE, w) \
   | QUARIX_BIT(TOK_GT, w) | QUARIX_BIT(TOK_GE, w) | QUARIX_BIT(TOK_LSHIFT, w) | QUARIX_BIT(TOK_RSHIFT, w) \
   | QUARIX_BIT(TOK_PLUS, w) | QUARIX_BIT(TOK_MINUS, w) | QUARIX_BIT(TOK_MUL, w) | QUARIX_BIT(TOK_DIV, w) \
   | QUARIX_BIT(TOK_MOD, w))

static ANTLR3_BITWORD quarixOperandFollowBits[] = { QUARIX_OPERATOR_BITS(0), QUARIX_OPERATOR_BITS(1), QUARIX_OPERATOR_BITS(2) };
static ANTLR3_BITSET_LIST quarixOperandFollow = { quarixOperandFollowBits, 3 };
static ANTLR3_BITWORD quarixNotOperandFollowBits[] = {
  QUARIX_LOOSE_OPERATOR_BITS(0), QUARIX_LOOSE_OPERATOR_BITS(1), QUARIX_LOOSE_OPERATOR_BITS(2) };
static ANTLR3_BITSET_LIST quarixNotOperandFollow = { quarixNotOperandFollowBits, 3 };

/* Tokens that surely start a unary_expression: where not_expression would
 * choose its plain alternative. Anything else there (NOT, a type name, a
 * token that starts no operand) is left to not_expression itself. */
static ANTLR3_BOOLEAN startsPlainOperand(ANTLR3_UINT32 type)
{
  switch (type) {
  case IDENTIFIER: case INTEGER_CONSTANT: case FLOAT_CONSTANT: case STRING_CONSTANT:
  case HEX_INTEGER_CONSTANT: case BIN_INTEGER_CONSTANT:
  case TOK_LPAREN: case TOK_LBRACE: case TOK_DOT: case TOK_MINUS: case TOK_PLUS:
  case TOK_INC: case TOK_DEC: case TOK_LOGICAL_NOT: case TOK_BITWISE_COMPLIMENT:
    return ANTLR3_TRUE;
  default:
    return ANTLR3_FALSE;
  }
}

/* One operand of an expression at `minLevel`, and the innermost level rule
 * that holds it afterwards: the operand rule itself has returned, so only
 * operators of that level or looser may follow it in this loop. */
static pANTLR3_BASE_TREE binaryOperand(pQuarix1Parser ctx, int minLevel, int* holdingLevel)
{
  pANTLR3_BASE_TREE tree;
  if (minLevel <= QUARIX_NOT_LEVEL && !startsPlainOperand(LA(1))) {
    FOLLOWPUSH(quarixNotOperandFollow);
    tree = ctx->not_expression(ctx).tree;
    FOLLOWPOP();
    *holdingLevel = QUARIX_NOT_LEVEL - 1;
    return tree;
  }
  FOLLOWPUSH(quarixOperandFollow);
  tree = ctx->unary_expression(ctx).tree;
  FOLLOWPOP();
  *holdingLevel = QUARIX_INNERMOST_LEVEL;
  return tree;
}

/* An expression whose operators are all at `minLevel` or tighter: the work
 * of the level rules from minLevel inwards. Each level rule sets the token
 * boundaries of the tree it returns, and returns when the next token is no
 * operator of its own or a tighter one; an operand rule called directly
 * (below the innermost level, or not_expression under AND) gets no level's. */
static pANTLR3_BASE_TREE binaryExpression(pQuarix1Parser ctx, int minLevel)
{
  pANTLR3_BASE_TREE_ADAPTOR adaptor = ctx->adaptor;
  pANTLR3_COMMON_TOKEN start = LT(1);
  int holding;
  pANTLR3_BASE_TREE left = binaryOperand(ctx, minLevel, &holding);
  for (;;) {
    pANTLR3_COMMON_TOKEN operatorToken;
    pANTLR3_BASE_TREE root;
    pANTLR3_BASE_TREE operatorNode;
    int level = binaryLevel(LA(1));
    if (level < minLevel || level > holding) break;
    if (level < holding) adaptor->setTokenBoundaries(adaptor, left, start, LT(-1));
    operatorToken = (pANTLR3_COMMON_TOKEN)MATCHT(LA(1), &quarixOperandFollow);
    operatorNode = (pANTLR3_BASE_TREE)adaptor->create(adaptor, operatorToken);
    root = left;
    if (root == NULL || root->isNilNode(root)) {
      root = (pANTLR3_BASE_TREE)adaptor->nilNode(adaptor);
      adaptor->addChild(adaptor, root, left);
    }
    left = (pANTLR3_BASE_TREE)adaptor->becomeRoot(adaptor, operatorNode, root);
    adaptor->addChild(adaptor, left, binaryExpression(ctx, level + 1));
    holding = level;
  }
  if (holding >= minLevel) adaptor->setTokenBoundaries(adaptor, left, start, LT(-1));
  return left;
}

}

// ---------------------------------------------------------------------------
// Program, statement list and statement dispatch

program
@init { resetParseState(CTX); }
  : statements
  ;

statements
  : { QUARIX_REQUIRE_STACK(statements) } statement* -> ^(TOK_STATEMENTS["TOK_STATEMENTS"] statement*)
  ;

statement
  : NL!
  | STATEMENT_INCLUDE!
  | const_statement
  | local_statement
  | if_statement
  | loop_statement
  | switch_statement
  | return_statement
  | print_statement
  | delete_statement
  | raise_statement
  | with_statement
  | assign_statement
  | define_statement
  | instance_statement
  | method_statement
  | event_statement
  | property_statement
  | hash_statement
  ;

// An expression list inside its own increment scope.
exprs
  : { QUARIX_REQUIRE_STACK(exprs) beginPrefixPostfixScope(CTX); } expr_list { endPrefixPostfixScope(CTX, root_0); }
  ;

// ---------------------------------------------------------------------------
// Definitions

define_statement
@init { void* enclosingClass = CTX->currentClass; void* newClass = NULL; }
@after {
  retval.tree->u = newClass;
  CTX->currentClass = enclosingClass;
}
  : d=TOK_DEFINE s=IDENTIFIER c=IDENTIFIER NL
    {
      newClass = quarixDefineClass(CTX->session, tokenText($s), tokenText($c));
      CTX->currentClass = newClass;
    }
    statements TOK_END TOK_DEFINE? NL
    -> ^($d $s $c statements)
  ;

instance_statement
@init { void* enclosingClass = CTX->currentClass; void* instanceClass = NULL; }
@after {
  retval.tree->u = instanceClass;
  CTX->currentClass = enclosingClass;
}
  : i=TOK_INSTANCE c=IDENTIFIER s=IDENTIFIER NL
    {
      instanceClass = quarixDeclareInstance(CTX->session, enclosingClass, tokenText($c), tokenText($s));
      CTX->currentClass = instanceClass;
    }
    statements TOK_END TOK_INSTANCE? NL
    -> ^($i $c $s statements)
  ;

method_statement
@after { quarixQueueFunction(CTX->session, retval.tree, CTX->currentClass, tokenText($n), ANTLR3_FALSE); }
  : m=TOK_METHOD n=IDENTIFIER TOK_LPAREN optional_type_defs TOK_RPAREN TOK_NOCONSUME? TOK_RETURNS? optional_types NL
    statements e=TOK_END TOK_METHOD? NL
    -> ^($m $n optional_type_defs optional_types statements $e)
  ;

event_statement
@after { quarixQueueFunction(CTX->session, retval.tree, CTX->currentClass, tokenText($n), ANTLR3_TRUE); }
  : v=TOK_EVENT n=IDENTIFIER TOK_LPAREN optional_type_defs TOK_RPAREN TOK_RETURNS? optional_types NL
    -> ^($v $n optional_type_defs optional_types)
  ;

property_statement
@init { CTX->inProperty = ANTLR3_TRUE; }
@after { CTX->inProperty = ANTLR3_FALSE; }
  : p=TOK_PROPERTY type_defs
    ( TOK_ASSIGN exprs NL -> ^($p type_defs exprs)
    | NL statements TOK_END TOK_PROPERTY? NL -> ^($p type_defs statements)
    )
  ;

// ---------------------------------------------------------------------------
// Directives

hash_statement
  : TOK_HASH_OPTIMIZE NL!
  | TOK_HASH_NO_OPTIMIZE NL!
  | TOK_HASH_LINE_NUMBERS NL!
  | TOK_HASH_NO_LINE_NUMBERS NL!
  | hash_if
  | TOK_HASH_DEFINE^ IDENTIFIER (TOK_ASSIGN!)? expr? NL!
  | u=(TOK_HASH_UNDEFINE | TOK_HASH_UNDEF) { retypeToken($u, TOK_HASH_UNDEFINE); } IDENTIFIER NL -> ^($u IDENTIFIER)
  ;

hash_if
  : h=TOK_HASH_IF expr NL statements hash_else_part TOK_HASH_END TOK_IF? NL
    -> ^($h expr statements hash_else_part?)
  ;

hash_else_part
  : /* nothing before #END */
  | TOK_HASH_ELSE NL statements -> statements
  | TOK_HASH_ELSEIF expr NL statements hash_else_part
    -> ^(TOK_HASH_IF["TOK_HASH_IF"] expr statements hash_else_part?)
  | TOK_HASH_ELSE TOK_IF expr NL statements hash_else_part
    -> ^(TOK_HASH_IF["TOK_HASH_IF"] expr statements hash_else_part?)
  ;

// ---------------------------------------------------------------------------
// Control flow, declarations and assignments

const_statement
  : k=(TOK_CONSTANT | TOK_CONST) { retypeToken($k, TOK_CONSTANT); } type_defs (TOK_ASSIGN exprs)? NL
    -> ^($k type_defs exprs?)
  ;

local_statement
  : TOK_LOCAL? type_defs (TOK_ASSIGN exprs)? NL
    -> ^(TOK_LOCALS["TOK_LOCALS"] type_defs exprs?)
  ;

if_statement
  : i=TOK_IF expr NL statements else_part TOK_END TOK_IF? NL
    -> ^($i expr statements else_part?)
  ;

else_part
  : /* nothing before END */
  | TOK_ELSE NL statements -> statements
  | TOK_ELSEIF expr NL statements else_part
    -> ^(TOK_IF["TOK_IF"] expr statements else_part?)
  | TOK_ELSE i=TOK_IF expr NL statements else_part
    -> ^($i expr statements else_part?)
  ;

loop_statement
  : l=TOK_LOOP pre=expr? NL statements TOK_END TOK_LOOP? post=expr? NL
    -> ^($l $pre? statements $post?)
  | TOK_EXITLOOP NL!
  ;

switch_statement
  : s=TOK_SWITCH expr NL case_part* TOK_END TOK_SWITCH? NL
    -> ^($s expr case_part+)
  ;

case_part
  : TOK_CASE exprs TOK_COLON? NL statements -> ^(TOK_CASE exprs statements)
  | TOK_ELSE NL statements -> ^(TOK_ELSE statements)
  ;

with_statement
  : w=TOK_WITH ids TOK_ASSIGN exprs NL statements TOK_END TOK_WITH? NL
    -> ^($w ids exprs statements)
  ;

print_statement
  : TOK_PRINT^ exprs NL!
  | TOK_PRINTLN^ exprs NL!
  ;

delete_statement
  : TOK_DELETE^ exprs NL!
  ;

return_statement
  : TOK_RETURN^ exprs? NL!
  ;

raise_statement
  : TOK_RAISE^ var_dot NL!
  ;

// The whole statement is one increment scope, so the collected statements
// wrap the assignment, or with a timing part the duration list.
assign_statement
@init { beginPrefixPostfixScope(CTX); }
  : assignment (timing_part^)? NL! { endPrefixPostfixScope(CTX, root_0); }
  ;

assignment
  : vars
    ( ( TOK_ASSIGN^ | TOK_ASSIGN_MUL^ | TOK_ASSIGN_DIV^ | TOK_ASSIGN_ADD^ | TOK_ASSIGN_SUB^
      | TOK_ASSIGN_BITWISE_OR^ | TOK_ASSIGN_BITWISE_AND^ ) exprs )?
  ;

timing_part
  : TOK_IN^ exprs (TOK_TWEEN! tween_methods)?
  | TOK_EVERY^ exprs
  ;

// ---------------------------------------------------------------------------
// Types and type definitions

type
  : IDENTIFIER
  | builtin_type
  ;

builtin_type
  : TOK_BOOL | TOK_INT8 | TOK_INT16 | TOK_INT32 | TOK_INT64
  | TOK_UINT8 | TOK_UINT16 | TOK_UINT32 | TOK_UINT64
  | TOK_REAL32 | TOK_REAL64 | TOK_STRING | TOK_VAR
  | TOK_VEC2 | TOK_VEC3 | TOK_VEC4 | TOK_QUAT | TOK_MAT3 | TOK_MAT4
  | TOK_COLOR | TOK_DATETIME64 | TOK_TIME_UNIX | TOK_VERTEX | TOK_MESH_COMPONENT
  | TOK_ANGLE32 | TOK_BONE | TOK_VEC3_TRACK | TOK_QUAT_TRACK | TOK_BONE_WEIGHT
  | TOK_INT -> TOK_INT32["TOK_INT32"]
  | TOK_UINT -> TOK_UINT32["TOK_UINT32"]
  | TOK_REAL -> TOK_REAL32["TOK_REAL32"]
  | TOK_FLOAT -> TOK_REAL32["TOK_REAL32"]
  | TOK_DOUBLE -> TOK_REAL64["TOK_REAL64"]
  | TOK_VARIANT -> TOK_VAR["TOK_VAR"]
  | TOK_COLOUR -> TOK_COLOR["TOK_COLOR"]
  ;

array_define
  : TOK_LSQUARE expr? TOK_RSQUARE -> ^(TOK_DIM["TOK_DIM"] expr?)
  ;

type_def
@after { declarePropertyMember(CTX, retval.tree, $n); }
  : t=type { CTX->lastDeclaredType = $t.tree; } n=IDENTIFIER array_define*
    -> ^($n ^($t array_define*))
  ;

implied_type_def
@init { ANTLR3_BOOLEAN implied = ANTLR3_FALSE; }
@after {
  if (implied) adoptLastDeclaredType(CTX, retval.tree);
  declarePropertyMember(CTX, retval.tree, $n);
}
  : t=type { CTX->lastDeclaredType = $t.tree; } n=IDENTIFIER array_define*
    -> ^($n ^($t array_define*))
  | n=IDENTIFIER array_define* { implied = ANTLR3_TRUE; }
    -> ^($n ^(TOK_TYPES["TOK_TYPES"] array_define*))
  ;

type_defs
@init { CTX->lastDeclaredType = NULL; }
  : type_def (TOK_COMMA implied_type_def)*
    -> ^(TOK_TYPE_DEFS["TOK_TYPE_DEFS"] type_def implied_type_def*)
  ;

optional_type_defs
  : type_defs
  | -> TOK_TYPE_DEFS["TOK_TYPE_DEFS"]
  ;

optional_types
  : type (TOK_COMMA type)* -> ^(TOK_TYPES["TOK_TYPES"] type+)
  | -> TOK_TYPES["TOK_TYPES"]
  ;

ids
  : IDENTIFIER (TOK_COMMA IDENTIFIER)* -> ^(TOK_IDS["TOK_IDS"] IDENTIFIER+)
  ;

// ---------------------------------------------------------------------------
// Expressions, loosest level first

expr
  : { QUARIX_REQUIRE_STACK(expr) beginPrefixPostfixScope(CTX); } expr_i { endPrefixPostfixScope(CTX, root_0); }
  ;

expr_list
  : expr_i (TOK_COMMA expr_i)* -> ^(TOK_EXPRS["TOK_EXPRS"] expr_i+)
  ;

expr_i
  : or_expression
  ;

// Parsed by binaryExpression (above) unless the session asks for the level
// rules (tests compare the two); its tree is this rule's.
or_expression
  : {
      if (!CTX->operatorLevels) {
        ADAPTOR->addChild(ADAPTOR, root_0, binaryExpression(CTX, 0));
        goto ruleor_expressionEx;
      }
    }
    and_expression ((TOK_OR^ | TOK_XOR^) and_expression)*
  ;

and_expression
  : not_expression (TOK_AND^ not_expression)*
  ;

not_expression
  : TOK_NOT^ logical_or_expression
  | logical_or_expression
  ;

logical_or_expression
  : logical_and_expression (TOK_LOGICAL_OR^ logical_and_expression)*
  ;

logical_and_expression
  : bitor_expression (TOK_LOGICAL_AND^ bitor_expression)*
  ;

bitor_expression
  : bitxor_expression (TOK_BITWISE_OR^ bitxor_expression)*
  ;

bitxor_expression
  : bitand_expression (TOK_BITWISE_EXCLUSIVE_OR^ bitand_expression)*
  ;

bitand_expression
  : equality_expression (TOK_BITWISE_AND^ equality_expression)*
  ;

equality_expression
  : relational_expression ((TOK_EQ^ | TOK_NE^) relational_expression)*
  ;

relational_expression
  : shift_expression ((TOK_LT^ | TOK_LE^ | TOK_GT^ | TOK_GE^) shift_expression)*
  ;

shift_expression
  : add_expression ((TOK_LSHIFT^ | TOK_RSHIFT^) add_expression)*
  ;

add_expression
  : mul_expression ((TOK_PLUS^ | TOK_MINUS^) mul_expression)*
  ;

mul_expression
  : unary_expression ((TOK_MUL^ | TOK_DIV^ | TOK_MOD^) unary_expression)*
  ;

// Increments and decrements leave only their operand in the expression and
// are collected into the open scope's prefix or postfix list.
unary_expression
  : v=var_dot
    ( TOK_INC! { collectIncrement(CTX, CTX->postfixStatements, TOK_INC, $v.tree); }
    | TOK_DEC! { collectIncrement(CTX, CTX->postfixStatements, TOK_DEC, $v.tree); }
    )*
  | { QUARIX_REQUIRE_STACK(unary_expression) } TOK_PLUS! unary_expression
  | { QUARIX_REQUIRE_STACK(unary_expression) } TOK_LOGICAL_NOT^ unary_expression
  | { QUARIX_REQUIRE_STACK(unary_expression) } TOK_BITWISE_COMPLIMENT^ unary_expression
  | pre_increment
  | pre_decrement
  | { QUARIX_REQUIRE_STACK(unary_expression) } TOK_MINUS unary_expression -> ^(TOK_UNARY_MINUS["TOK_UNARY_MINUS"] unary_expression)
  | TOK_LPAREN! expr TOK_RPAREN!
  | TOK_LBRACE expr (TOK_COMMA expr)* TOK_RBRACE -> ^(TOK_SET["TOK_SET"] expr+)
  | literal
  ;

pre_increment
  : { QUARIX_REQUIRE_STACK(pre_increment) } TOK_INC! w=unary_expression { collectIncrement(CTX, CTX->prefixStatements, TOK_INC, $w.tree); }
  ;

pre_decrement
  : { QUARIX_REQUIRE_STACK(pre_decrement) } TOK_DEC! w=unary_expression { collectIncrement(CTX, CTX->prefixStatements, TOK_DEC, $w.tree); }
  ;

literal
  : HEX_INTEGER_CONSTANT
  | BIN_INTEGER_CONSTANT
  | INTEGER_CONSTANT
  | FLOAT_CONSTANT
  | STRING_CONSTANT
  ;

// ---------------------------------------------------------------------------
// Tween methods

tween_methods
  : tween_method (TOK_COMMA tween_method)* -> ^(TOK_TWEEN_METHODS["TOK_TWEEN_METHODS"] tween_method+)
  ;

tween_method
  : tween_set
  | IDENTIFIER
  | TOK_NONE
  | TOK_LINEAR -> TOK_UNIFORM["TOK_UNIFORM"]
  | TOK_UNIFORM
  | TOK_EASE_IN | TOK_EASE_OUT | TOK_EASE_BOTH
  | TOK_EASE_IN_STRONG | TOK_EASE_OUT_STRONG | TOK_EASE_BOTH_STRONG
  | TOK_ELASTIC_IN | TOK_ELASTIC_OUT | TOK_ELASTIC_BOTH
  | TOK_BACK_IN | TOK_BACK_OUT | TOK_BACK_BOTH
  | TOK_BOUNCE_IN | TOK_BOUNCE_OUT | TOK_BOUNCE_BOTH
  ;

tween_set
  : { QUARIX_REQUIRE_STACK(tween_set) } TOK_LBRACE tween_method (TOK_COMMA tween_method)* TOK_RBRACE -> ^(TOK_SET["TOK_SET"] tween_method+)
  ;

// ---------------------------------------------------------------------------
// Variables, members, calls and indexing

vars
  : var (TOK_COMMA var)* -> ^(TOK_VARS["TOK_VARS"] var+)
  ;

var
  : (TOK_INC^ | TOK_DEC^)* var_postfix
  ;

var_postfix
  : var_dot (TOK_INC^ | TOK_DEC^)*
  ;

var_dot
  : var_base (TOK_DOT^ var_j)*
  ;

var_base
  : TOK_DOT! TOK_SELF
  | var_access
  | builtin_type
  | TOK_DOT var_j -> ^(TOK_DOT TOK_SELF["TOK_SELF"] var_j)
  ;

var_j
  : var_access
  | TOK_END -> IDENTIFIER["END"]
  | TOK_DELETE -> IDENTIFIER["DELETE"]
  | TOK_RETURN -> IDENTIFIER["RETURN"]
  | TOK_COLOR -> IDENTIFIER["COLOR"]
  | TOK_COLOUR -> IDENTIFIER["COLOUR"]
  ;

var_access
  : IDENTIFIER
    ( TOK_LSQUARE^ expr TOK_RSQUARE!
    | TOK_LPAREN^ exprs? TOK_RPAREN!
    )+
  | IDENTIFIER
  ;

// ---------------------------------------------------------------------------
// Lexer. The order of the rules breaks ties between rules matching the same
// text: the literal tokens in type order, then the named tokens.

TOK_CONSTANT : 'CONSTANT' ;
TOK_CONST : 'CONST' ;
TOK_DEFINE : 'DEFINE' ;
TOK_END : 'END' ;
TOK_INCLUDE : 'INCLUDE' ;
TOK_INCLUDE_ONCE : 'INCLUDE_ONCE' ;
TOK_IF : 'IF' ;
TOK_ELSEIF : 'ELSEIF' ;
TOK_ELSE : 'ELSE' ;
TOK_LOCAL : 'LOCAL' ;
TOK_LOOP : 'LOOP' ;
TOK_EXITLOOP : 'EXITLOOP' ;
TOK_METHOD : 'METHOD' ;
TOK_NOCONSUME : 'NOCONSUME' ;
TOK_RETURNS : 'RETURNS' ;
TOK_RETURN : 'RETURN' ;
TOK_BYREF : 'BYREF' ;
TOK_EVENT : 'EVENT' ;
TOK_RAISE : 'RAISE' ;
TOK_INSTANCE : 'INSTANCE' ;
TOK_SWITCH : 'SWITCH' ;
TOK_CASE : 'CASE' ;
TOK_PROPERTY : 'PROPERTY' ;
TOK_PRINT : 'PRINT' ;
TOK_PRINTLN : 'PRINTLN' ;
TOK_DELETE : 'DELETE' ;
TOK_WITH : 'WITH' ;
TOK_COMMA : ',' ;
TOK_OR : 'OR' ;
TOK_XOR : 'XOR' ;
TOK_AND : 'AND' ;
TOK_NOT : 'NOT' ;
TOK_LOGICAL_OR : '||' ;
TOK_LOGICAL_AND : '&&' ;
TOK_BITWISE_OR : '|' ;
TOK_BITWISE_EXCLUSIVE_OR : '^' ;
TOK_BITWISE_AND : '&' ;
TOK_EQ : '==' ;
TOK_NE : '!=' ;
TOK_LT : '<' ;
TOK_LE : '<=' ;
TOK_GT : '>' ;
TOK_GE : '>=' ;
TOK_LSHIFT : '<<' ;
TOK_RSHIFT : '>>' ;
TOK_PLUS : '+' ;
TOK_MINUS : '-' ;
TOK_MUL : '*' ;
TOK_DIV : '/' ;
TOK_MOD : '%' ;
TOK_INC : '++' ;
TOK_DEC : '--' ;
TOK_LOGICAL_NOT : '!' ;
TOK_BITWISE_COMPLIMENT : '~' ;
TOK_LPAREN : '(' ;
TOK_RPAREN : ')' ;
TOK_LBRACE : '{' ;
TOK_RBRACE : '}' ;
TOK_LSQUARE : '[' ;
TOK_RSQUARE : ']' ;
TOK_DOT : '.' ;
TOK_ASSIGN : '=' ;
TOK_ASSIGN_MUL : '*=' ;
TOK_ASSIGN_DIV : '/=' ;
TOK_ASSIGN_ADD : '+=' ;
TOK_ASSIGN_SUB : '-=' ;
TOK_ASSIGN_BITWISE_OR : '|=' ;
TOK_ASSIGN_BITWISE_AND : '&=' ;
TOK_COLON : ':' ;
TOK_BOOL : 'BOOL' ;
TOK_INT : 'INT' ;
TOK_INT8 : 'INT8' ;
TOK_INT16 : 'INT16' ;
TOK_INT32 : 'INT32' ;
TOK_INT64 : 'INT64' ;
TOK_UINT : 'UINT' ;
TOK_UINT8 : 'UINT8' ;
TOK_UINT16 : 'UINT16' ;
TOK_UINT32 : 'UINT32' ;
TOK_UINT64 : 'UINT64' ;
TOK_REAL : 'REAL' ;
TOK_FLOAT : 'FLOAT' ;
TOK_REAL32 : 'REAL32' ;
TOK_DOUBLE : 'DOUBLE' ;
TOK_REAL64 : 'REAL64' ;
TOK_STRING : 'STRING' ;
TOK_VAR : 'VAR' ;
TOK_VARIANT : 'VARIANT' ;
TOK_VEC2 : 'VEC2' ;
TOK_VEC3 : 'VEC3' ;
TOK_VEC4 : 'VEC4' ;
TOK_QUAT : 'QUAT' ;
TOK_MAT3 : 'MAT3' ;
TOK_MAT4 : 'MAT4' ;
TOK_COLOR : 'COLOR' ;
TOK_COLOUR : 'COLOUR' ;
TOK_DATETIME64 : 'DATETIME' ;
TOK_TIME_UNIX : 'TIME_UNIX' ;
TOK_VERTEX : 'VERTEX' ;
TOK_MESH_COMPONENT : 'MESH_COMPONENT' ;
TOK_ANGLE32 : 'ANGLE32' ;
TOK_BONE : 'BONE' ;
TOK_VEC3_TRACK : 'VEC3_TRACK' ;
TOK_QUAT_TRACK : 'QUAT_TRACK' ;
TOK_BONE_WEIGHT : 'BONE_WEIGHT' ;
TOK_HASH_OPTIMIZE : '#OPTIMIZE' ;
TOK_HASH_NO_OPTIMIZE : '#NO_OPTIMIZE' ;
TOK_HASH_IF : '#IF' ;
TOK_HASH_ELSE : '#ELSE' ;
TOK_HASH_ELSEIF : '#ELSEIF' ;
TOK_HASH_END : '#END' ;
TOK_HASH_DEFINE : '#DEFINE' ;
TOK_HASH_UNDEFINE : '#UNDEFINE' ;
TOK_HASH_UNDEF : '#UNDEF' ;
TOK_HASH_LINE_NUMBERS : '#LINE_NUMBERS' ;
TOK_HASH_NO_LINE_NUMBERS : '#NO_LINE_NUMBERS' ;
TOK_TWEEN : 'TWEEN' ;
TOK_IN : 'IN' ;
TOK_EVERY : 'EVERY' ;
TOK_NONE : 'NONE' ;
TOK_LINEAR : 'LINEAR' ;
TOK_UNIFORM : 'UNIFORM' ;
TOK_EASE_IN : 'EASE_IN' ;
TOK_EASE_OUT : 'EASE_OUT' ;
TOK_EASE_BOTH : 'EASE_BOTH' ;
TOK_EASE_IN_STRONG : 'EASE_IN_STRONG' ;
TOK_EASE_OUT_STRONG : 'EASE_OUT_STRONG' ;
TOK_EASE_BOTH_STRONG : 'EASE_BOTH_STRONG' ;
TOK_ELASTIC_IN : 'ELASTIC_IN' ;
TOK_ELASTIC_OUT : 'ELASTIC_OUT' ;
TOK_ELASTIC_BOTH : 'ELASTIC_BOTH' ;
TOK_BACK_IN : 'BACK_IN' ;
TOK_BACK_OUT : 'BACK_OUT' ;
TOK_BACK_BOTH : 'BACK_BOTH' ;
TOK_BOUNCE_IN : 'BOUNCE_IN' ;
TOK_BOUNCE_OUT : 'BOUNCE_OUT' ;
TOK_BOUNCE_BOTH : 'BOUNCE_BOTH' ;
TOK_SELF : 'SELF' ;

// A whole INCLUDE or INCLUDE_ONCE line. The named file is handed to the host
// and, when it returns a stream, read before the rest of this one.
STATEMENT_INCLUDE
@init { ANTLR3_BOOLEAN once = ANTLR3_FALSE; }
  : 'INCLUDE' ('_ONCE' { once = ANTLR3_TRUE; })? (' ' | '\t' | '\f')+
    name=STRING_CONSTANT
    (' ' | '\t' | '\f' | COMMENT)* LINE_COMMENT? NL
    {
      pANTLR3_INPUT_STREAM included;
      pANTLR3_COMMON_TOKEN self;
      ANTLR3_UINT32 depth = LEXSTATE->streams == NULL ? 0 : LEXSTATE->streams->size(LEXSTATE->streams);
      /* The nested comment rules may have set the hidden channel. */
      LEXSTATE->channel = ANTLR3_TOKEN_DEFAULT_CHANNEL;
      LEXSTATE->type = STATEMENT_INCLUDE;
      included = quarixOpenInclude(CTX->session, once, (const char*)($name.text->chars), depth);
      if (included != NULL) {
        /* Emit this token over the including stream before switching, and
         * keep it: switching streams forgets the pending token. */
        self = LEXER->emit(LEXER);
        LEXER->pushCharStream(LEXER, included);
        LEXSTATE->token = self;
      }
    }
  ;

STRING_CONSTANT
  : '"' (EscapeSequence | ~('\\' | '"'))* '"'
  | '\'' (EscapeSequence | ~('\\' | '\''))* '\''
  | '`' (EscapeSequence | ~('\\' | '`'))* '`'
  ;

IDENTIFIER
  : ('$' | '_' | 'A'..'Z') ('$' | '_' | 'A'..'Z' | '0'..'9')*
  ;

HEX_INTEGER_CONSTANT
  : '0X' HexDigit+
  ;

BIN_INTEGER_CONSTANT
  : '0B' ('0' | '1')+
  ;

INTEGER_CONSTANT
  : ('0'..'9')+
  ;

FLOAT_CONSTANT
  : ('0'..'9')+ ('.' ('0'..'9')+)? ('E' '-'? ('0'..'9')+)?
  ;

fragment
EscapeSequence
  : '\\'
    ( OctalEscape
    | HexEscape
    | UnicodeEscape
    | ~('0'..'7' | 'X' | 'U')
    )
  ;

fragment
OctalEscape
  : OctalDigit (options { greedy = true; } : OctalDigit (options { greedy = true; } : OctalDigit)?)?
  ;

fragment
HexEscape
  : 'X' HexDigit (options { greedy = true; } : HexDigit)?
  ;

fragment
UnicodeEscape
  : 'U' HexDigit
    (options { greedy = true; } : HexDigit
      (options { greedy = true; } : HexDigit
        (options { greedy = true; } : HexDigit)?)?)?
  ;

fragment
OctalDigit
  : '0'..'7'
  ;

fragment
HexDigit
  : '0'..'9' | 'A'..'F'
  ;

NL
  : '\r'? '\n'
  | EOF
  ;

WS
  : (' ' | '\t' | '\f') { $channel = HIDDEN; }
  ;

COMMENT
  : '/*' (options { greedy = false; } : .)* '*/' { $channel = HIDDEN; }
  ;

LINE_COMMENT
  : ('//' | ';') ~'\n'* { $channel = HIDDEN; }
  ;
