// Token types of the script language: one numbering shared by the lexer,
// the syntax tree and the code generator, and the table of their names.
//
// The generated lexer and parser headers #define the same names as macros, so
// a file that includes a generated header must not include this one (the
// grammar tests check that both numberings agree).
#pragma once

#include <cstdint>

namespace quarix {

// End of input as the runtime reports it.
constexpr int32_t kTokenEof = -1;

// Channels: what the parser sees, and white space and comments.
constexpr uint32_t kDefaultChannel = 0;
constexpr uint32_t kHiddenChannel = 99;

enum TokenType : int32_t {
  // Statement and definition keywords
  TOK_CONSTANT = 4,                     // "CONSTANT"
  TOK_CONST = 5,                        // "CONST"
  TOK_DEFINE = 6,                       // "DEFINE"
  TOK_END = 7,                          // "END"
  TOK_INCLUDE = 8,                      // "INCLUDE"
  TOK_INCLUDE_ONCE = 9,                 // "INCLUDE_ONCE"
  TOK_IF = 10,                          // "IF"
  TOK_ELSEIF = 11,                      // "ELSEIF"
  TOK_ELSE = 12,                        // "ELSE"
  TOK_LOCAL = 13,                       // "LOCAL"
  TOK_LOOP = 14,                        // "LOOP"
  TOK_EXITLOOP = 15,                    // "EXITLOOP"
  TOK_METHOD = 16,                      // "METHOD"
  TOK_NOCONSUME = 17,                   // "NOCONSUME"
  TOK_RETURNS = 18,                     // "RETURNS"
  TOK_RETURN = 19,                      // "RETURN"
  TOK_BYREF = 20,                       // "BYREF"
  TOK_EVENT = 21,                       // "EVENT"
  TOK_RAISE = 22,                       // "RAISE"
  TOK_INSTANCE = 23,                    // "INSTANCE"
  TOK_SWITCH = 24,                      // "SWITCH"
  TOK_CASE = 25,                        // "CASE"
  TOK_PROPERTY = 26,                    // "PROPERTY"
  TOK_PRINT = 27,                       // "PRINT"
  TOK_PRINTLN = 28,                     // "PRINTLN"
  TOK_DELETE = 29,                      // "DELETE"
  TOK_WITH = 30,                        // "WITH"

  // Operators and punctuation
  TOK_COMMA = 31,                       // ","
  TOK_OR = 32,                          // "OR"
  TOK_XOR = 33,                         // "XOR"
  TOK_AND = 34,                         // "AND"
  TOK_NOT = 35,                         // "NOT"
  TOK_LOGICAL_OR = 36,                  // "||"
  TOK_LOGICAL_AND = 37,                 // "&&"
  TOK_BITWISE_OR = 38,                  // "|"
  TOK_BITWISE_EXCLUSIVE_OR = 39,        // "^"
  TOK_BITWISE_AND = 40,                 // "&"
  TOK_EQ = 41,                          // "=="
  TOK_NE = 42,                          // "!="
  TOK_LT = 43,                          // "<"
  TOK_LE = 44,                          // "<="
  TOK_GT = 45,                          // ">"
  TOK_GE = 46,                          // ">="
  TOK_LSHIFT = 47,                      // "<<"
  TOK_RSHIFT = 48,                      // ">>"
  TOK_PLUS = 49,                        // "+"
  TOK_MINUS = 50,                       // "-"
  TOK_MUL = 51,                         // "*"
  TOK_DIV = 52,                         // "/"
  TOK_MOD = 53,                         // "%"
  TOK_INC = 54,                         // "++"
  TOK_DEC = 55,                         // "--"
  TOK_LOGICAL_NOT = 56,                 // "!"
  TOK_BITWISE_COMPLIMENT = 57,          // "~"
  TOK_LPAREN = 58,                      // "("
  TOK_RPAREN = 59,                      // ")"
  TOK_LBRACE = 60,                      // "{"
  TOK_RBRACE = 61,                      // "}"
  TOK_LSQUARE = 62,                     // "["
  TOK_RSQUARE = 63,                     // "]"
  TOK_DOT = 64,                         // "."
  TOK_ASSIGN = 65,                      // "="
  TOK_ASSIGN_MUL = 66,                  // "*="
  TOK_ASSIGN_DIV = 67,                  // "/="
  TOK_ASSIGN_ADD = 68,                  // "+="
  TOK_ASSIGN_SUB = 69,                  // "-="
  TOK_ASSIGN_BITWISE_OR = 70,           // "|="
  TOK_ASSIGN_BITWISE_AND = 71,          // "&="
  TOK_COLON = 72,                       // ":"

  // Type keywords (several words for one type stay distinct types)
  TOK_BOOL = 73,                        // "BOOL"
  TOK_INT = 74,                         // "INT"
  TOK_INT8 = 75,                        // "INT8"
  TOK_INT16 = 76,                       // "INT16"
  TOK_INT32 = 77,                       // "INT32"
  TOK_INT64 = 78,                       // "INT64"
  TOK_UINT = 79,                        // "UINT"
  TOK_UINT8 = 80,                       // "UINT8"
  TOK_UINT16 = 81,                      // "UINT16"
  TOK_UINT32 = 82,                      // "UINT32"
  TOK_UINT64 = 83,                      // "UINT64"
  TOK_REAL = 84,                        // "REAL"
  TOK_FLOAT = 85,                       // "FLOAT"
  TOK_REAL32 = 86,                      // "REAL32"
  TOK_DOUBLE = 87,                      // "DOUBLE"
  TOK_REAL64 = 88,                      // "REAL64"
  TOK_STRING = 89,                      // "STRING"
  TOK_VAR = 90,                         // "VAR"
  TOK_VARIANT = 91,                     // "VARIANT"
  TOK_VEC2 = 92,                        // "VEC2"
  TOK_VEC3 = 93,                        // "VEC3"
  TOK_VEC4 = 94,                        // "VEC4"
  TOK_QUAT = 95,                        // "QUAT"
  TOK_MAT3 = 96,                        // "MAT3"
  TOK_MAT4 = 97,                        // "MAT4"
  TOK_COLOR = 98,                       // "COLOR"
  TOK_COLOUR = 99,                      // "COLOUR"
  TOK_DATETIME64 = 100,                 // "DATETIME"
  TOK_TIME_UNIX = 101,                  // "TIME_UNIX"
  TOK_VERTEX = 102,                     // "VERTEX"
  TOK_MESH_COMPONENT = 103,             // "MESH_COMPONENT"
  TOK_ANGLE32 = 104,                    // "ANGLE32"
  TOK_BONE = 105,                       // "BONE"
  TOK_VEC3_TRACK = 106,                 // "VEC3_TRACK"
  TOK_QUAT_TRACK = 107,                 // "QUAT_TRACK"
  TOK_BONE_WEIGHT = 108,                // "BONE_WEIGHT"

  // Directive keywords, "#" included
  TOK_HASH_OPTIMIZE = 109,              // "#OPTIMIZE"
  TOK_HASH_NO_OPTIMIZE = 110,           // "#NO_OPTIMIZE"
  TOK_HASH_IF = 111,                    // "#IF"
  TOK_HASH_ELSE = 112,                  // "#ELSE"
  TOK_HASH_ELSEIF = 113,                // "#ELSEIF"
  TOK_HASH_END = 114,                   // "#END"
  TOK_HASH_DEFINE = 115,                // "#DEFINE"
  TOK_HASH_UNDEFINE = 116,              // "#UNDEFINE"
  TOK_HASH_UNDEF = 117,                 // "#UNDEF"
  TOK_HASH_LINE_NUMBERS = 118,          // "#LINE_NUMBERS"
  TOK_HASH_NO_LINE_NUMBERS = 119,       // "#NO_LINE_NUMBERS"

  // Timed statements, easing kinds and the receiver
  TOK_TWEEN = 120,                      // "TWEEN"
  TOK_IN = 121,                         // "IN"
  TOK_EVERY = 122,                      // "EVERY"
  TOK_NONE = 123,                       // "NONE"
  TOK_LINEAR = 124,                     // "LINEAR"
  TOK_UNIFORM = 125,                    // "UNIFORM"
  TOK_EASE_IN = 126,                    // "EASE_IN"
  TOK_EASE_OUT = 127,                   // "EASE_OUT"
  TOK_EASE_BOTH = 128,                  // "EASE_BOTH"
  TOK_EASE_IN_STRONG = 129,             // "EASE_IN_STRONG"
  TOK_EASE_OUT_STRONG = 130,            // "EASE_OUT_STRONG"
  TOK_EASE_BOTH_STRONG = 131,           // "EASE_BOTH_STRONG"
  TOK_ELASTIC_IN = 132,                 // "ELASTIC_IN"
  TOK_ELASTIC_OUT = 133,                // "ELASTIC_OUT"
  TOK_ELASTIC_BOTH = 134,               // "ELASTIC_BOTH"
  TOK_BACK_IN = 135,                    // "BACK_IN"
  TOK_BACK_OUT = 136,                   // "BACK_OUT"
  TOK_BACK_BOTH = 137,                  // "BACK_BOTH"
  TOK_BOUNCE_IN = 138,                  // "BOUNCE_IN"
  TOK_BOUNCE_OUT = 139,                 // "BOUNCE_OUT"
  TOK_BOUNCE_BOTH = 140,                // "BOUNCE_BOTH"
  TOK_SELF = 141,                       // "SELF"

  // Imaginary nodes made by the parser
  TOK_LOCALS = 142,
  TOK_STATEMENTS = 143,
  TOK_TWEEN_METHODS = 144,
  TOK_TYPES = 145,
  TOK_PREFIX_POSTFIX = 146,
  TOK_EXPRS = 147,
  TOK_VARS = 148,
  TOK_DIM = 149,
  TOK_SET = 150,
  TOK_TYPE_DEFS = 151,
  TOK_UNARY_MINUS = 152,
  TOK_IDS = 153,

  // Named lexer tokens
  NL = 154,
  STATEMENT_INCLUDE = 155,
  IDENTIFIER = 156,
  HEX_INTEGER_CONSTANT = 157,
  BIN_INTEGER_CONSTANT = 158,
  INTEGER_CONSTANT = 159,
  FLOAT_CONSTANT = 160,
  STRING_CONSTANT = 161,
  WS = 162,
  COMMENT = 163,
  LINE_COMMENT = 164,

  // Lexer sub-rules that never become tokens
  EscapeSequence = 165,
  OctalEscape = 166,
  HexEscape = 167,
  UnicodeEscape = 168,
  OctalDigit = 169,
  HexDigit = 170,
};

constexpr int32_t kFirstLiteralToken = TOK_CONSTANT;
constexpr int32_t kLastLiteralToken = TOK_SELF;
constexpr int32_t kTokenTypeCount = 171;

// Token names indexed by token type; also the parser's token-name table.
inline constexpr const char* kTokenNames[kTokenTypeCount] = {
    "<invalid>",  // 0
    "<EOR>",
    "<DOWN>",
    "<UP>",
    "TOK_CONSTANT",
    "TOK_CONST",
    "TOK_DEFINE",
    "TOK_END",
    "TOK_INCLUDE",
    "TOK_INCLUDE_ONCE",
    "TOK_IF",  // 10
    "TOK_ELSEIF",
    "TOK_ELSE",
    "TOK_LOCAL",
    "TOK_LOOP",
    "TOK_EXITLOOP",
    "TOK_METHOD",
    "TOK_NOCONSUME",
    "TOK_RETURNS",
    "TOK_RETURN",
    "TOK_BYREF",  // 20
    "TOK_EVENT",
    "TOK_RAISE",
    "TOK_INSTANCE",
    "TOK_SWITCH",
    "TOK_CASE",
    "TOK_PROPERTY",
    "TOK_PRINT",
    "TOK_PRINTLN",
    "TOK_DELETE",
    "TOK_WITH",  // 30
    "TOK_COMMA",
    "TOK_OR",
    "TOK_XOR",
    "TOK_AND",
    "TOK_NOT",
    "TOK_LOGICAL_OR",
    "TOK_LOGICAL_AND",
    "TOK_BITWISE_OR",
    "TOK_BITWISE_EXCLUSIVE_OR",
    "TOK_BITWISE_AND",  // 40
    "TOK_EQ",
    "TOK_NE",
    "TOK_LT",
    "TOK_LE",
    "TOK_GT",
    "TOK_GE",
    "TOK_LSHIFT",
    "TOK_RSHIFT",
    "TOK_PLUS",
    "TOK_MINUS",  // 50
    "TOK_MUL",
    "TOK_DIV",
    "TOK_MOD",
    "TOK_INC",
    "TOK_DEC",
    "TOK_LOGICAL_NOT",
    "TOK_BITWISE_COMPLIMENT",
    "TOK_LPAREN",
    "TOK_RPAREN",
    "TOK_LBRACE",  // 60
    "TOK_RBRACE",
    "TOK_LSQUARE",
    "TOK_RSQUARE",
    "TOK_DOT",
    "TOK_ASSIGN",
    "TOK_ASSIGN_MUL",
    "TOK_ASSIGN_DIV",
    "TOK_ASSIGN_ADD",
    "TOK_ASSIGN_SUB",
    "TOK_ASSIGN_BITWISE_OR",  // 70
    "TOK_ASSIGN_BITWISE_AND",
    "TOK_COLON",
    "TOK_BOOL",
    "TOK_INT",
    "TOK_INT8",
    "TOK_INT16",
    "TOK_INT32",
    "TOK_INT64",
    "TOK_UINT",
    "TOK_UINT8",  // 80
    "TOK_UINT16",
    "TOK_UINT32",
    "TOK_UINT64",
    "TOK_REAL",
    "TOK_FLOAT",
    "TOK_REAL32",
    "TOK_DOUBLE",
    "TOK_REAL64",
    "TOK_STRING",
    "TOK_VAR",  // 90
    "TOK_VARIANT",
    "TOK_VEC2",
    "TOK_VEC3",
    "TOK_VEC4",
    "TOK_QUAT",
    "TOK_MAT3",
    "TOK_MAT4",
    "TOK_COLOR",
    "TOK_COLOUR",
    "TOK_DATETIME64",  // 100
    "TOK_TIME_UNIX",
    "TOK_VERTEX",
    "TOK_MESH_COMPONENT",
    "TOK_ANGLE32",
    "TOK_BONE",
    "TOK_VEC3_TRACK",
    "TOK_QUAT_TRACK",
    "TOK_BONE_WEIGHT",
    "TOK_HASH_OPTIMIZE",
    "TOK_HASH_NO_OPTIMIZE",  // 110
    "TOK_HASH_IF",
    "TOK_HASH_ELSE",
    "TOK_HASH_ELSEIF",
    "TOK_HASH_END",
    "TOK_HASH_DEFINE",
    "TOK_HASH_UNDEFINE",
    "TOK_HASH_UNDEF",
    "TOK_HASH_LINE_NUMBERS",
    "TOK_HASH_NO_LINE_NUMBERS",
    "TOK_TWEEN",  // 120
    "TOK_IN",
    "TOK_EVERY",
    "TOK_NONE",
    "TOK_LINEAR",
    "TOK_UNIFORM",
    "TOK_EASE_IN",
    "TOK_EASE_OUT",
    "TOK_EASE_BOTH",
    "TOK_EASE_IN_STRONG",
    "TOK_EASE_OUT_STRONG",  // 130
    "TOK_EASE_BOTH_STRONG",
    "TOK_ELASTIC_IN",
    "TOK_ELASTIC_OUT",
    "TOK_ELASTIC_BOTH",
    "TOK_BACK_IN",
    "TOK_BACK_OUT",
    "TOK_BACK_BOTH",
    "TOK_BOUNCE_IN",
    "TOK_BOUNCE_OUT",
    "TOK_BOUNCE_BOTH",  // 140
    "TOK_SELF",
    "TOK_LOCALS",
    "TOK_STATEMENTS",
    "TOK_TWEEN_METHODS",
    "TOK_TYPES",
    "TOK_PREFIX_POSTFIX",
    "TOK_EXPRS",
    "TOK_VARS",
    "TOK_DIM",
    "TOK_SET",  // 150
    "TOK_TYPE_DEFS",
    "TOK_UNARY_MINUS",
    "TOK_IDS",
    "NL",
    "STATEMENT_INCLUDE",
    "IDENTIFIER",
    "HEX_INTEGER_CONSTANT",
    "BIN_INTEGER_CONSTANT",
    "INTEGER_CONSTANT",
    "FLOAT_CONSTANT",  // 160
    "STRING_CONSTANT",
    "WS",
    "COMMENT",
    "LINE_COMMENT",
    "EscapeSequence",
    "OctalEscape",
    "HexEscape",
    "UnicodeEscape",
    "OctalDigit",
    "HexDigit",  // 170
};

// The name of a token type; "<EOF>" for end of input and "<invalid>" for any
// number outside the table.
constexpr const char* tokenName(int32_t type) {
  if (type == kTokenEof) return "<EOF>";
  if (type < 0 || type >= kTokenTypeCount) return kTokenNames[0];
  return kTokenNames[type];
}

static_assert(sizeof(kTokenNames) / sizeof(kTokenNames[0]) == 171);

}  // namespace quarix
