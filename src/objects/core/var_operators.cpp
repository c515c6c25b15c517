/*
 * Implements the operators on boxed script values whose type is known only at run time. Each
 * binary operator picks a common type for its operands, converts both into temporary boxes of that
 * type, and works on the payloads. Arithmetic goes through compute, which either fills a new box
 * or, for the compound assignments, updates the variable's box in place; comparisons and logical
 * operators follow the same convert-then-act path and return a bool. A box owns its string, so
 * strings are copied between boxes, and temporaries must release theirs. Null boxes are handled
 * before any conversion.
 */
#include "objects/core/var_operators.h"

#include <cmath>
#include <limits>

#include "objects/core/number_format.h"
#include "objects/core/string_natives.h"
#include "support/log.h"

namespace quarix {

namespace {

enum class Op { add, subtract, multiply, divide, remainder, bitAnd, bitOr, bitXor, shiftLeft, shiftRight };

// Other kinds, unless a string or real is involved, have no common type, and commonType answers
// kTypeNone for them.
bool isPlainInteger(TypeCode code) {
  switch (code) {
    case kTypeBool: case kTypeUint8: case kTypeUint16: case kTypeUint32: case kTypeUint64:
    case kTypeInt8: case kTypeInt16: case kTypeInt32: case kTypeInt64:
      return true;
    default:
      return false;
  }
}

// Bool counts as unsigned, so true + true is computed as uint32 and gives 2.
bool isUnsignedFamily(TypeCode code) {
  return code == kTypeBool || code == kTypeUint8 || code == kTypeUint16 || code == kTypeUint32 ||
         code == kTypeUint64;
}

// The four types integer arithmetic is done in; narrower integers have been widened by commonType
// before this is asked.
bool isIntegerResult(TypeCode t) {
  return t == kTypeUint32 || t == kTypeInt32 || t == kTypeUint64 || t == kTypeInt64;
}

// Starts from the common type and adjusts it to the operator. Unsigned subtraction moves to int64
// so that 3 - 5 gives -2 and not 4294967294. A string operand makes add a concatenation, while
// subtract, multiply, divide and remainder read strings as real64.
TypeCode operationType(Op op, const VAR& a, const VAR& b) {
  TypeCode t = commonType(a.type, b.type);
  const bool numericOnly = op == Op::subtract || op == Op::multiply || op == Op::divide || op == Op::remainder;
  if (op == Op::subtract && (t == kTypeUint32 || t == kTypeUint64)) t = kTypeInt64;
  if (numericOnly && t == kTypeString) t = kTypeReal64;
  return t;
}

// The pointer is cleared so that a second release of the same box finds nothing. The type stays
// string, and a null string is the empty text.
void releaseIfString(VAR& box) {
  if (box.type == kTypeString) {
    releaseScriptString(box.payload.string);
    box.payload.string = nullptr;
  }
}

// Division by zero and the one overflowing quotient give 0 and a warning.
template <typename T>
bool divisionAllowed(T dividend, T divisor) {
  if (divisor == 0) {
    logPrintf(kLogWarning, "var: integer division by zero gives 0.");
    return false;
  }
  // Left out for unsigned types: there -1 would convert to the largest value and min() is 0, so 0
  // / 4294967295 would be reported as an overflow. Remainder needs the check too, because the
  // language leaves min % -1 undefined as well.
  if constexpr (std::numeric_limits<T>::is_signed) {
    if (divisor == -1 && dividend == std::numeric_limits<T>::min()) {
      logPrintf(kLogWarning, "var: integer division overflows and gives 0.");
      return false;
    }
  }
  return true;
}

// The operation on two integers of one family: W the unsigned width type,
// S its signed counterpart, T the operand type (W or S).
template <typename T>
T integerOperation(Op op, T x, T y, bool& applies) {
  using W = std::make_unsigned_t<T>;
  constexpr unsigned kBits = sizeof(T) * 8;
  // Arithmetic runs on the unsigned type, where overflow wraps by definition; in the signed type
  // it would be undefined. For int32, 2147483647 + 1 gives -2147483648.
  const W ux = static_cast<W>(x);
  const W uy = static_cast<W>(y);
  applies = true;
  switch (op) {
    case Op::add: return static_cast<T>(ux + uy);
    case Op::subtract: return static_cast<T>(ux - uy);
    case Op::multiply: return static_cast<T>(ux * uy);
    case Op::divide: return divisionAllowed(x, y) ? static_cast<T>(x / y) : T{0};
    case Op::remainder: return divisionAllowed(x, y) ? static_cast<T>(x % y) : T{0};
    case Op::bitAnd: return static_cast<T>(ux & uy);
    case Op::bitOr: return static_cast<T>(ux | uy);
    case Op::bitXor: return static_cast<T>(ux ^ uy);
    case Op::shiftLeft:
    case Op::shiftRight: {
      // 32-bit shifts use the count's low 5 bits, 64-bit ones its low byte.
      const unsigned count = kBits == 32 ? static_cast<unsigned>(uy & 31) : static_cast<unsigned>(uy & 0xFF);
      // Reached only by 64-bit operands, with counts 64 to 255, which C++ does not allow in a
      // shift. The result is what shifting bit by bit would leave: 0, or -1 for a negative value
      // shifted right. A 32-bit count of 33 has already become 1.
      if (count >= kBits) {
        if (op == Op::shiftLeft || !std::numeric_limits<T>::is_signed) return T{0};
        return x < T{0} ? static_cast<T>(~W{0}) : T{0};
      }
      if (op == Op::shiftLeft) return static_cast<T>(ux << count);
      return static_cast<T>(x >> count);  // arithmetic for signed T, logical for unsigned
    }
  }
  applies = false;
  return x;
}

template <typename T>
void applyInteger(Op op, VAR& out, const VAR& rhs) {
  bool applies = false;
  // The left operand is read from out, which then receives the result, so out must already be
  // converted to T.
  const T value = integerOperation<T>(op, readPayload<T>(out), readPayload<T>(rhs), applies);
  if (applies) writePayload<T>(out, value);
}

// Division by zero is not intercepted here: it gives an infinity or NaN without a warning. The
// remainder takes the sign of the left operand, so -7 and 3 give -1.
void applyReal(Op op, VAR& out, const VAR& rhs) {
  const double x = readPayload<double>(out);
  const double y = readPayload<double>(rhs);
  switch (op) {
    case Op::add: writePayload<double>(out, x + y); return;
    case Op::subtract: writePayload<double>(out, x - y); return;
    case Op::multiply: writePayload<double>(out, x * y); return;
    case Op::divide: writePayload<double>(out, x / y); return;
    case Op::remainder: writePayload<double>(out, std::fmod(x, y)); return;
    default: return;  // bitwise and shifts keep a's value
  }
}

// out = a op b, with out's string (if any) owned by out.
void compute(Op op, const VAR& a, const VAR& b, VAR& out) {
  const TypeCode t = operationType(op, a, b);
  out.type = t;
  out.payload.integer = 0;
  // Out first holds the converted a. Where an operator does not apply to the type, such as a
  // bitwise one on a string, that value is the result.
  convertNumber(&out, &a, t);
  VAR rhs{};
  rhs.type = t;
  convertNumber(&rhs, &b, t);
  switch (t) {
    case kTypeUint32: applyInteger<uint32_t>(op, out, rhs); break;
    case kTypeInt32: applyInteger<int32_t>(op, out, rhs); break;
    case kTypeUint64: applyInteger<uint64_t>(op, out, rhs); break;
    case kTypeInt64: applyInteger<int64_t>(op, out, rhs); break;
    case kTypeReal64: applyReal(op, out, rhs); break;
    case kTypeString:
      if (op == Op::add) {
        // The concatenation reads out's text, so the old string may be released only afterwards.
        ScriptString* joined = stringConcat(out.payload.string, rhs.payload.string);
        releaseIfString(out);
        out.payload.string = joined;
      }
      break;
    default:
      break;
  }
  // The temporary right side may own a converted string that nobody else would release.
  releaseIfString(rhs);
}

// With one null operand the result is a copy of the other, whatever the operator; two nulls give
// null. The caller gets a new box in each non-null case.
VAR* binary(Op op, const VAR* a, const VAR* b) {
  if (a == nullptr) return copyBoxedVar(b);
  if (b == nullptr) return copyBoxedVar(a);
  VAR out{};
  compute(op, *a, *b, out);
  VAR* result = newBoxedVar(out.type);
  // Ownership of a string moves to the new box here, so out must not be released as well.
  result->payload = out.payload;
  return result;
}

enum class Comparison { eq, ne, lt, le, gt, ge };

template <typename T>
bool compareValues(Comparison how, T x, T y) {
  switch (how) {
    case Comparison::eq: return x == y;
    case Comparison::ne: return x != y;
    case Comparison::lt: return x < y;
    case Comparison::le: return x <= y;
    case Comparison::gt: return x > y;
    case Comparison::ge: return x >= y;
  }
  return false;
}

// Called only when at least one side is null, and some cases rely on it.
bool compareNull(Comparison how, const VAR* a, const VAR* b) {
  switch (how) {
    case Comparison::eq: return a == nullptr && b == nullptr;
    case Comparison::ne: return !(a == nullptr && b == nullptr);
    case Comparison::lt: return a == nullptr && b != nullptr;
    case Comparison::le: return a == nullptr && b == nullptr;
    // A non-null a means that b is the null side, so b needs no test.
    case Comparison::gt: return a != nullptr;
    case Comparison::ge: return a != nullptr || b == nullptr;
  }
  return false;
}

bool compare(Comparison how, const VAR* a, const VAR* b) {
  if (a == nullptr || b == nullptr) return compareNull(how, a, b);
  const TypeCode t = commonType(a->type, b->type);
  VAR x{};
  VAR y{};
  x.type = y.type = t;
  convertNumber(&x, a, t);
  convertNumber(&y, b, t);
  // Stays false for kinds without a common type, whichever comparison was asked for.
  bool result = false;
  switch (t) {
    case kTypeUint32: result = compareValues(how, readPayload<uint32_t>(x), readPayload<uint32_t>(y)); break;
    case kTypeInt32: result = compareValues(how, readPayload<int32_t>(x), readPayload<int32_t>(y)); break;
    case kTypeUint64: result = compareValues(how, readPayload<uint64_t>(x), readPayload<uint64_t>(y)); break;
    case kTypeInt64: result = compareValues(how, readPayload<int64_t>(x), readPayload<int64_t>(y)); break;
    case kTypeReal64: result = compareValues(how, readPayload<double>(x), readPayload<double>(y)); break;
    case kTypeString:
      // The text order, by code unit, is reduced to a sign and compared with 0. With a string on
      // either side numbers compare as text too, so "10" is less than "9".
      result = compareValues(how, stringView(x.payload.string).compare(stringView(y.payload.string)), 0);
      break;
    default:
      break;
  }
  releaseIfString(x);
  releaseIfString(y);
  return result;
}

// Valid only for the types isIntegerResult accepts. Signed values can be read as unsigned because
// only zero matters, and 32-bit types must be read at their own width.
bool isNonZeroInteger(const VAR& box) {
  return box.type == kTypeUint32 || box.type == kTypeInt32 ? readPayload<uint32_t>(box) != 0
                                                           : readPayload<uint64_t>(box) != 0;
}

enum class Logic { both, either, exactlyOne };

// Only integer operands can give true. A null, real or string operand makes the answer false, even
// for either and exactlyOne.
bool logical(Logic how, const VAR* a, const VAR* b) {
  if (a == nullptr || b == nullptr) return false;
  const TypeCode t = commonType(a->type, b->type);
  if (!isIntegerResult(t)) return false;
  VAR x{};
  VAR y{};
  x.type = y.type = t;
  convertNumber(&x, a, t);
  convertNumber(&y, b, t);
  const bool p = isNonZeroInteger(x);
  const bool q = isNonZeroInteger(y);
  switch (how) {
    case Logic::both: return p && q;
    case Logic::either: return p || q;
    case Logic::exactlyOne: return p != q;
  }
  return false;
}

// A null value leaves the variable unchanged, and a null variable takes a copy of the value.
// Otherwise the existing box is rewritten, so its type may change but its address does not.
void compoundAssign(Op op, VAR** variable, const VAR* value) {
  if (variable == nullptr || value == nullptr) return;
  if (*variable == nullptr) {
    *variable = copyBoxedVar(value);
    return;
  }
  // Computed into a temporary because value may be the very box being assigned, as in x += x; its
  // string must stay alive until the result is ready.
  VAR out{};
  compute(op, **variable, *value, out);
  releaseIfString(**variable);
  (*variable)->type = out.type;
  (*variable)->payload = out.payload;
}

}  // namespace

// The order of the tests is the precedence: string, then real, then integers. Every real kind
// widens to real64. Among narrow integers, uint8 with bool meets in uint32 and uint8 with int8 in
// int32. Unary operators pass the same type twice to get its widened form.
TypeCode commonType(TypeCode a, TypeCode b) {
  if (a == kTypeString || b == kTypeString) return kTypeString;
  const auto isReal = [](TypeCode c) { return c == kTypeReal32 || c == kTypeReal64 || c == kTypeAngle32; };
  if (isReal(a) || isReal(b)) return kTypeReal64;
  if (!isPlainInteger(a) || !isPlainInteger(b)) return kTypeNone;
  if (a == kTypeUint64 && b == kTypeUint64) return kTypeUint64;
  if (a == kTypeInt64 || b == kTypeInt64) return kTypeInt64;
  if (isUnsignedFamily(a) && isUnsignedFamily(b)) return kTypeUint32;
  return kTypeInt32;
}

VAR* copyBoxedVar(const VAR* value) {
  if (value == nullptr) return nullptr;
  VAR* box = newBoxedVar(value->type);
  box->payload = value->payload;
  // Replaces the pointer just copied with the payload; two boxes sharing one string would both
  // release it.
  if (value->type == kTypeString) box->payload.string = copyScriptString(value->payload.string);
  return box;
}

VAR* varAdd(const VAR* a, const VAR* b) { return binary(Op::add, a, b); }
VAR* varBitAnd(const VAR* a, const VAR* b) { return binary(Op::bitAnd, a, b); }
VAR* varDivide(const VAR* a, const VAR* b) { return binary(Op::divide, a, b); }
VAR* varRemainder(const VAR* a, const VAR* b) { return binary(Op::remainder, a, b); }
VAR* varMultiply(const VAR* a, const VAR* b) { return binary(Op::multiply, a, b); }
VAR* varBitOr(const VAR* a, const VAR* b) { return binary(Op::bitOr, a, b); }
VAR* varShiftLeft(const VAR* a, const VAR* b) { return binary(Op::shiftLeft, a, b); }
VAR* varShiftRight(const VAR* a, const VAR* b) { return binary(Op::shiftRight, a, b); }
VAR* varSubtract(const VAR* a, const VAR* b) { return binary(Op::subtract, a, b); }
VAR* varBitXor(const VAR* a, const VAR* b) { return binary(Op::bitXor, a, b); }

bool varEq(const VAR* a, const VAR* b) { return compare(Comparison::eq, a, b); }
bool varNe(const VAR* a, const VAR* b) { return compare(Comparison::ne, a, b); }
bool varLt(const VAR* a, const VAR* b) { return compare(Comparison::lt, a, b); }
bool varLe(const VAR* a, const VAR* b) { return compare(Comparison::le, a, b); }
bool varGt(const VAR* a, const VAR* b) { return compare(Comparison::gt, a, b); }
bool varGe(const VAR* a, const VAR* b) { return compare(Comparison::ge, a, b); }
bool varAnd(const VAR* a, const VAR* b) { return logical(Logic::both, a, b); }
bool varOr(const VAR* a, const VAR* b) { return logical(Logic::either, a, b); }
bool varXor(const VAR* a, const VAR* b) { return logical(Logic::exactlyOne, a, b); }

VAR* varNegate(const VAR* a) {
  if (a == nullptr) return nullptr;
  TypeCode t = commonType(a->type, a->type);
  // Unsigned values move to int64 so that the negative fits: 5 becomes -5 and not 4294967291.
  if (t == kTypeUint32 || t == kTypeUint64) t = kTypeInt64;
  if (t == kTypeString) t = kTypeReal64;
  VAR* result = newBoxedVar(t);
  result->payload.integer = 0;
  convertNumber(result, a, t);
  // Subtracting in the unsigned type avoids signed overflow, so the smallest int32 wraps to
  // itself.
  if (t == kTypeInt32) writePayload<uint32_t>(*result, 0u - readPayload<uint32_t>(*result));
  if (t == kTypeInt64) writePayload<uint64_t>(*result, 0u - readPayload<uint64_t>(*result));
  if (t == kTypeReal64) writePayload<double>(*result, -readPayload<double>(*result));
  return result;
}

// Keeps the widened type, unlike varNegate: the complement of 0 is 4294967295 for uint32 and -1
// for int32. Reals and strings come back converted but otherwise unchanged.
VAR* varComplement(const VAR* a) {
  if (a == nullptr) return nullptr;
  const TypeCode t = commonType(a->type, a->type);
  VAR* result = newBoxedVar(t);
  result->payload.integer = 0;
  convertNumber(result, a, t);
  if (t == kTypeUint32 || t == kTypeInt32) writePayload<uint32_t>(*result, ~readPayload<uint32_t>(*result));
  if (t == kTypeUint64 || t == kTypeInt64) writePayload<uint64_t>(*result, ~readPayload<uint64_t>(*result));
  return result;
}

bool varNot(const VAR* a) {
  if (a == nullptr) return false;
  const TypeCode t = commonType(a->type, a->type);
  // Reads the string in place, so there is no temporary to release. Only empty text counts as
  // false; "0" does not.
  if (t == kTypeString) return isEmptyString(a->payload.string);
  VAR x{};
  x.type = t;
  convertNumber(&x, a, t);
  if (isIntegerResult(t)) return !isNonZeroInteger(x);
  if (t == kTypeReal64) return readPayload<double>(x) == 0.0;
  return false;
}

void varAssign(VAR** variable, const VAR* value) {
  if (variable == nullptr) return;
  if (value == nullptr) {
    *variable = nullptr;  // the old box is left to the collector
    return;
  }
  // Assigning a box to itself must stop here, or the release below would destroy the string before
  // it is copied.
  if (*variable == value) return;
  if (*variable == nullptr) *variable = newBoxedVar(value->type);
  VAR& box = **variable;
  // Must run while box.type still describes the old payload, which is why the type is written
  // last.
  releaseIfString(box);
  // Every payload is copied whole (datetime, time_unix, cstr and object
  // references included); a string as its own copy.
  box.payload = value->payload;
  // The whole-payload copy left value's own pointer in the box; the variable needs text it can
  // release by itself.
  if (value->type == kTypeString) box.payload.string = copyScriptString(value->payload.string);
  box.type = value->type;
}

void varAddAssign(VAR** variable, const VAR* value) { compoundAssign(Op::add, variable, value); }
void varDivideAssign(VAR** variable, const VAR* value) { compoundAssign(Op::divide, variable, value); }
void varMultiplyAssign(VAR** variable, const VAR* value) { compoundAssign(Op::multiply, variable, value); }
void varSubtractAssign(VAR** variable, const VAR* value) { compoundAssign(Op::subtract, variable, value); }
void varDestroy(VAR* value) { releaseBoxedVar(value); }

}  // namespace quarix
