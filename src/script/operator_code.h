#pragma once
// Operator codes: the two-letter names under which operators, conversions,
// constructors, destructors and the focus methods are declared as natives.

#include <cstdint>
#include <iterator>
#include <string_view>

namespace quarix {

enum OperatorCode : int32_t {
  kOpAdd = 0,               // "pl" binary +, text concatenation
  kOpBitAnd = 1,            // "an" &
  kOpAssign = 2,            // "aS" assignment of an aggregate
  kOpAddAssign = 3,         // "pL" +=
  kOpAndAssign = 4,         // "aN" &=
  kOpOrAssign = 5,          // "oR" |=
  kOpDivAssign = 6,         // "dV" /=
  kOpMulAssign = 7,         // "mL" *=
  kOpSubAssign = 8,         // "mI" -=
  kOpComplement = 9,        // "co" ~
  kOpDiv = 10,              // "dv" /
  kOpEqual = 11,            // "eq" ==
  kOpIndex = 12,            // "ix" [ ]
  kOpLogicalAnd = 13,       // "aa" AND, &&
  kOpLogicalOr = 14,        // "oo" OR, ||
  kOpLogicalXor = 15,       // "ee" XOR
  kOpLess = 16,             // "lt" <
  kOpLessEqual = 17,        // "le" <=
  kOpGreater = 18,          // "gt" >
  kOpGreaterEqual = 19,     // "ge" >=
  kOpRemainder = 20,        // "rm" %
  kOpMul = 21,              // "ml" *
  kOpNotEqual = 22,         // "ne" !=
  kOpNegate = 23,           // "ng" unary -
  kOpNot = 24,              // "nt" !, NOT
  kOpBitOr = 25,            // "or" |
  kOpShiftLeft = 26,        // "ls" <<
  kOpShiftRight = 27,       // "rs" >>
  kOpSub = 28,              // "mi" binary -
  kOpConvert = 29,          // "to" conversion
  kOpBitXor = 30,           // "eo" ^
  kOpConstructor = 31,      // "C1"
  kOpDestructor = 32,       // "D1"
  kOpSetFocus = 33,         // "sF"
  kOpClearFocus = 34,       // "cF"
};

inline constexpr std::string_view kOperatorNames[] = {
    "pl", "an", "aS", "pL", "aN", "oR", "dV", "mL", "mI", "co", "dv", "eq", "ix", "aa", "oo", "ee", "lt", "le",
    "gt", "ge", "rm", "ml", "ne", "ng", "nt", "or", "ls", "rs", "mi", "to", "eo", "C1", "D1", "sF", "cF",
};
static_assert(std::size(kOperatorNames) == 35);

// The native name of an operator code; "" for a code outside the table.
constexpr std::string_view operatorName(int32_t code) {
  return code >= 0 && code < static_cast<int32_t>(std::size(kOperatorNames)) ? kOperatorNames[code] : "";
}

}  // namespace quarix
