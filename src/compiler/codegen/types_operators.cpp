// Types: expression dispatch, literals, the hoisted increments, and the
// binary, comparison, logical and unary operators.
#include <cstdlib>
#include <cstring>


#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Module.h>

#include "compiler/grammar/token_types.h"
#include "compiler/codegen/expression_support.h"
#include "compiler/jit/jit.h"
#include "script/operator_code.h"
#include "compiler/codegen/types.h"
#include "platform/threads.h"
#include "support/log.h"

namespace quarix {
namespace {

// Turns expression nodes into LLVM instructions for literals, increments and operators.
// emitExpression looks the token up in kOperatorRows and passes the node to the emitter named
// there; literals are built directly, and what remains goes to emitNameExpression. The operator
// emitters compile their operands through emitExpression again, left before right, bring two
// operands to a common type, and then build an instruction or, for aggregates, call the operator
// as a function by its name. A null result means failure and is passed up, so nothing is built on
// it. Integer division also calls a host function, whose address defineJitHelperSymbols registers.
llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

// One row of the dispatch: an expression token and the emitter with its code.
enum class Emitter { logical, binary, compare, unary };
struct OperatorRow {
  int32_t token;
  Emitter emitter;
  OperatorCode code;
};

// Several tokens may share a code, as TOK_OR and TOK_LOGICAL_OR do. A token without a row falls
// through to the switch in emitExpression.
constexpr OperatorRow kOperatorRows[] = {
    {TOK_OR, Emitter::logical, kOpLogicalOr},
    {TOK_LOGICAL_OR, Emitter::logical, kOpLogicalOr},
    {TOK_XOR, Emitter::logical, kOpLogicalXor},
    {TOK_AND, Emitter::logical, kOpLogicalAnd},
    {TOK_LOGICAL_AND, Emitter::logical, kOpLogicalAnd},
    {TOK_BITWISE_OR, Emitter::binary, kOpBitOr},
    {TOK_BITWISE_EXCLUSIVE_OR, Emitter::binary, kOpBitXor},
    {TOK_BITWISE_AND, Emitter::binary, kOpBitAnd},
    {TOK_EQ, Emitter::compare, kOpEqual},
    {TOK_NE, Emitter::compare, kOpNotEqual},
    {TOK_LT, Emitter::compare, kOpLess},
    {TOK_LE, Emitter::compare, kOpLessEqual},
    {TOK_GT, Emitter::compare, kOpGreater},
    {TOK_GE, Emitter::compare, kOpGreaterEqual},
    {TOK_LSHIFT, Emitter::binary, kOpShiftLeft},
    {TOK_RSHIFT, Emitter::binary, kOpShiftRight},
    {TOK_PLUS, Emitter::binary, kOpAdd},
    {TOK_MINUS, Emitter::binary, kOpSub},
    {TOK_MUL, Emitter::binary, kOpMul},
    {TOK_DIV, Emitter::binary, kOpDiv},
    {TOK_MOD, Emitter::binary, kOpRemainder},
    {TOK_LOGICAL_NOT, Emitter::unary, kOpNot},
    {TOK_NOT, Emitter::unary, kOpNot},
    {TOK_BITWISE_COMPLIMENT, Emitter::unary, kOpComplement},
    {TOK_UNARY_MINUS, Emitter::unary, kOpNegate},
};

// A 64-bit number of the digits in `text`, wrapping like the machine does.
uint64_t parseDigits(const std::string& text, size_t start, unsigned base) {
  uint64_t value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    // A digit too large for the base ends the number like any other character: 0b102 is read as
    // binary 10, which is 2.
    if (digit >= base) break;
    // For 0xff, read from position 2 in base 16, this gives 15 and then 15 * 16 + 15 = 255. Beyond
    // 64 bits the high part is lost: 18446744073709551616 becomes 0.
    value = value * base + digit;
  }
  return value;
}

bool isShiftOrBitwise(int32_t op) {
  return op == kOpBitAnd || op == kOpBitOr || op == kOpBitXor || op == kOpShiftLeft || op == kOpShiftRight;
}

// Logs the run-time division fault of compiled code: the result is 0.
// The stack code generation may not go below: what is left beyond it is
// for the natives and LLVM calls made at the deepest level.
constexpr uintptr_t kCodegenStackReserve = 2u << 20;

bool codegenStackLeft() {
  const uintptr_t lowest = platform::callingThreadStackLowest();
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // The stack grows downwards, so the frame must lie above the lowest address plus the reserve of
  // 2 MiB: with a lowest address of 0x10000000, code generation stops at 0x10200000. A lowest
  // address of 0 switches the test off.
  return lowest == 0 || here > lowest + kCodegenStackReserve;
}

// Compiled code calls this by address, so its signature must stay the one divisionFaultFunction
// declares: no parameters and no result.
void integerDivisionFault() { logPrintf(kLogWarning, "integer division by zero or overflow, the result is 0."); }

// Joins the declaration in a module to the registered address; both sides must use this one name.
constexpr char kDivisionFaultSymbol[] = "quarix.integer_division_fault";

}  // namespace

TypedValue* Types::emitExpression(void* node) {
  if (node == nullptr) return nullptr;
  // Each operand of a chain (a + b + ... with tens of thousands of terms)
  // is one level deeper here: refused before the stack runs out.
  if (!codegenStackLeft()) {
    report(1, "expression nested too deeply.");
    return nullptr;
  }
  const int32_t token = nodeType(node);
  for (const OperatorRow& row : kOperatorRows) {
    if (row.token != token) continue;
    switch (row.emitter) {
      case Emitter::logical: return emitLogical(node, row.code);
      case Emitter::binary: return emitBinary(node, row.code);
      case Emitter::compare: return emitCompareNode(node, row.code);
      case Emitter::unary: return emitUnary(node, row.code);
    }
  }
  switch (token) {
    case TOK_PREFIX_POSTFIX: return emitPrefixPostfix(node);
    // Skips the two characters of the prefix; the decimal form below starts at 0.
    case HEX_INTEGER_CONSTANT: return integerLiteral(llvm::APInt(64, parseDigits(nodeText(node), 2, 16)));
    case BIN_INTEGER_CONSTANT: return integerLiteral(llvm::APInt(64, parseDigits(nodeText(node), 2, 2)));
    case INTEGER_CONSTANT: return integerLiteral(llvm::APInt(64, parseDigits(nodeText(node), 0, 10)));
    case FLOAT_CONSTANT: return real64Constant(std::atof(nodeText(node).c_str()));
    case STRING_CONSTANT: return emitStringLiteral(node);
    // These yield no value and no report here, so a caller gets null as for a failed expression.
    case TOK_SET:
    case TOK_INC:
    case TOK_DEC: return nullptr;
    default: return emitNameExpression(node, nullptr, false);
  }
}

// Emits the children in their order, which gives increments their meaning: with i = 5, i++ has the
// expression first, so 5 is loaded before the statement stores 6. A prefix form has the statements
// first and loads the new value.
TypedValue* Types::emitPrefixPostfix(void* node) {
  TypedValue* result = nullptr;
  bool seenExpression = false;
  const int count = nodeChildCount(node);
  for (int i = 0; i < count; ++i) {
    void* child = nodeChild(node, i);
    if (nodeType(child) == TOK_STATEMENTS) {
      // First position: prefix statements; later: postfix statements.
      emitStatement(child);
      continue;
    }
    if (!seenExpression) {
      // The first child that is not a statement list supplies the value; a later one would be
      // ignored.
      result = emitExpression(child);
      seenExpression = true;
    }
  }
  return result;
}

// Replaces the contents of values with one entry for each child. If the list is wrapped in prefix
// and postfix statements, these run before and after the whole list, not around a single element.
void Types::collectValues(void* node, std::vector<TypedValue*>& values, bool asAddress) {
  if (node == nullptr) {
    // A missing list counts as an empty one, so nothing from an earlier use of the vector remains.
    values.clear();
    return;
  }
  if (nodeType(node) == TOK_PREFIX_POSTFIX) {
    const int count = nodeChildCount(node);
    bool seenExpression = false;
    for (int i = 0; i < count; ++i) {
      void* child = nodeChild(node, i);
      if (nodeType(child) == TOK_STATEMENTS) {
        emitStatement(child);
      } else if (!seenExpression) {
        collectValues(child, values, asAddress);
        seenExpression = true;
      }
    }
    return;
  }
  values.clear();
  const int count = nodeChildCount(node);
  for (int i = 0; i < count; ++i) {
    void* child = nodeChild(node, i);
    TypedValue* value = asAddress ? emitNameExpression(child, nullptr, true) : emitExpression(child);
    // An address can be the very object the symbol lookup returned; the copy keeps a change to the
    // entry away from it.
    values.push_back(copyValue(value));
  }
}

// Folds two constants into one literal, so "a" + "b" becomes "ab" without run-time work. Null
// means that folding does not apply, not that an error occurred. Both operands must have a value.
TypedValue* Types::concatenateConstants(TypedValue* left, TypedValue* right) {
  // At least one side has to be a text; without this test the sum of two numbers would be joined
  // as text.
  if (left->code != kTypeCstr && right->code != kTypeCstr) return nullptr;
  if (!llvm::isa<llvm::Constant>(left->value) || !llvm::isa<llvm::Constant>(right->value)) return nullptr;
  std::optional<std::string> first = constantOperandText(*this, left);
  std::optional<std::string> second = constantOperandText(*this, right);
  if (!first || !second) return nullptr;
  return cstrLiteral(*first + *second);
}

TypedValue* Types::emitOperand(void* node) {
  TypedValue* value = emitExpression(node);
  // The operators read the LLVM value without another test, so a bare type name is stopped here
  // with a message.
  if (value != nullptr && value->value == nullptr) {
    // A type name (or another thing without a value) as an operand.
    reportNeedsCast(*value, kTypeNone);
    return nullptr;
  }
  return value;
}

TypedValue* Types::emitBinary(void* node, int32_t op) {
  TypedValue* left = emitOperand(nodeChild(node, 0));
  // Taken after the left operand, so that only calls emitted for the right one count.
  const uint64_t scriptCallsBefore = scriptCallsEmitted_;
  TypedValue* right = emitOperand(nodeChild(node, 1));
  // Script code run for the right operand may change the variable a string
  // on the left was read from, or hand that string back to the pool.
  if (left != nullptr && scriptCallsEmitted_ != scriptCallsBefore) left = copyStringWhereRead(left);
  return combineOperands(left, right, op);
}

// Also usable with operands that are already compiled. The order matters: folding needs the
// constants as they are, before texts become strings and both sides are brought to one type.
TypedValue* Types::combineOperands(TypedValue* left, TypedValue* right, int32_t op) {
  if (left == nullptr || right == nullptr) return nullptr;
  // Subtraction makes the right side signed before the common type is chosen, so a difference of
  // unsigned values is not settled on the unsigned type beforehand.
  if (op == kOpSub) right = convertValue(right, signedCounterpart(right->code));
  if (right == nullptr) return nullptr;
  if (op == kOpAdd) {
    if (TypedValue* literal = concatenateConstants(left, right)) return literal;
  }
  // Two texts of which one is known only at run time: strings do the work.
  if (left->code == kTypeCstr && right->code == kTypeCstr) {
    left = convertValue(left, kTypeString);
    right = convertValue(right, kTypeString);
  }
  const TypeCode common = unifyOperands(left, right);
  // No common type, so no instruction could take both operands.
  if (common == kTypeNone) return nullptr;
  if (isAggregate(common)) return callByName(std::string(operatorName(op)), false, common, {left, right});
  return emitArithmetic(left, right, op, common);
}

// Expects both operands already converted to the common type, since LLVM's arithmetic needs equal
// types on both sides. Classes and strings are handled before this is called.
TypedValue* Types::emitArithmetic(TypedValue* left, TypedValue* right, int32_t op, TypeCode common) {
  const bool real = isReal(common);
  const bool isUnsigned = isUnsignedInteger(common);
  // LLVM has shifts and bit operations for integers only.
  if (real && isShiftOrBitwise(op)) {
    report(1, "illegal operation.");
    return nullptr;
  }
  if (!real && !isInteger(common) && !isSignedInteger(common)) {
    report(1, "illegal operation.");
    return nullptr;
  }
  llvm::IRBuilder<>& b = builder();
  llvm::Value* l = left->value;
  llvm::Value* r = right->value;
  llvm::Value* result = nullptr;
  switch (op) {
    // Plain additions, subtractions and multiplications carry no overflow flags, so integers wrap:
    // 127 + 1 in int8 is -128.
    case kOpAdd: result = real ? b.CreateFAdd(l, r) : b.CreateAdd(l, r); break;
    case kOpSub: result = real ? b.CreateFSub(l, r) : b.CreateSub(l, r); break;
    case kOpMul: result = real ? b.CreateFMul(l, r) : b.CreateMul(l, r); break;
    case kOpDiv:
    case kOpRemainder:
      if (real) {
        result = op == kOpDiv ? b.CreateFDiv(l, r) : b.CreateFRem(l, r);
      } else {
        result = emitIntegerDivision(l, r, op == kOpDiv, isUnsigned);
      }
      break;
    case kOpBitAnd: result = b.CreateAnd(l, r); break;
    case kOpBitOr: result = b.CreateOr(l, r); break;
    case kOpBitXor: result = b.CreateXor(l, r); break;
    case kOpShiftLeft: result = b.CreateShl(l, r); break;
    // Unsigned values shift in zeros; signed ones propagate the sign.
    case kOpShiftRight: result = isUnsigned ? b.CreateLShr(l, r) : b.CreateAShr(l, r); break;
    default: return nullptr;
  }
  return makeValue(common, result);
}

// Serves both division and remainder, as they fault on the same operands.
llvm::Value* Types::emitIntegerDivision(llvm::Value* l, llvm::Value* r, bool quotient, bool isUnsigned) {
  llvm::IRBuilder<>& b = builder();
  auto* type = llvm::cast<llvm::IntegerType>(l->getType());
  const auto divide = [&](llvm::Value* divisor) {
    if (quotient) return isUnsigned ? b.CreateUDiv(l, divisor) : b.CreateSDiv(l, divisor);
    return isUnsigned ? b.CreateURem(l, divisor) : b.CreateSRem(l, divisor);
  };
  const auto* constantDivisor = llvm::dyn_cast<llvm::ConstantInt>(r);
  // A constant divisor that cannot fault needs no test. Signed -1 is left out because the smallest
  // value divided by it does not fit: in int8, -128 / -1 would be 128.
  if (constantDivisor != nullptr && !constantDivisor->isZero() && (isUnsigned || !constantDivisor->isMinusOne())) {
    return divide(r);
  }
  // Division by zero (and the one signed quotient that overflows) would
  // fault the processor: such a division yields 0 and logs.
  llvm::Value* zero = llvm::ConstantInt::get(type, 0);
  llvm::Value* fault = b.CreateICmpEQ(r, zero);
  if (!isUnsigned) {
    llvm::Value* minimum = llvm::ConstantInt::get(type, llvm::APInt::getSignedMinValue(type->getBitWidth()));
    llvm::Value* overflow = b.CreateAnd(b.CreateICmpEQ(l, minimum), b.CreateICmpEQ(r, llvm::ConstantInt::get(type, -1, true)));
    fault = b.CreateOr(fault, overflow);
  }
  llvm::Function* function = b.GetInsertBlock()->getParent();
  // Without a function around the block there is nowhere to add the branch, so the result is a
  // constant 0.
  if (function == nullptr) return zero;
  llvm::Function* report = divisionFaultFunction();
  auto* faultBlock = llvm::BasicBlock::Create(context(), "", function);
  auto* continueBlock = llvm::BasicBlock::Create(context(), "", function);
  // The fault block only logs; both paths meet in continueBlock, where the division itself is
  // emitted.
  b.CreateCondBr(fault, faultBlock, continueBlock);
  b.SetInsertPoint(faultBlock);
  b.CreateCall(report->getFunctionType(), report, {});
  b.CreateBr(continueBlock);
  b.SetInsertPoint(continueBlock);
  // The division also executes after a fault, so it gets the divisor 1 in that case. For 7 / 0 it
  // computes 7 / 1 = 7, and the second select replaces the 7 by 0.
  llvm::Value* divisor = b.CreateSelect(fault, llvm::ConstantInt::get(type, 1), r);
  return b.CreateSelect(fault, zero, divide(divisor));
}

llvm::Function* Types::divisionFaultFunction() {
  // One declaration for each module: LLVM would give a second function of the same name a changed
  // one, for which no address is registered.
  if (llvm::Function* existing = module->getFunction(kDivisionFaultSymbol)) return existing;
  auto* type = llvm::FunctionType::get(llvm::Type::getVoidTy(context()), false);
  auto* function = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, kDivisionFaultSymbol, module);
  return function;
}

// Only records the addresses; they reach the JIT with the next bindPendingSymbols, so this has to
// run before code that uses them is submitted.
void Types::defineJitHelperSymbols() {
  defineAbsoluteSymbol(kDivisionFaultSymbol, nativeAddress(&integerDivisionFault));
  defineSpareSlotSymbol();
}

// Takes compiled operands and tries the special cases first: a string against a text, two texts,
// colours. What remains gets a common type and one instruction or a call.
TypedValue* Types::emitCompare(TypedValue* left, TypedValue* right, int32_t op) {
  if (left == nullptr || right == nullptr) return nullptr;
  if (left->value == nullptr || right->value == nullptr) {
    reportNeedsCast(left->value == nullptr ? *left : *right, kTypeNone);
    return nullptr;
  }
  if (op == kOpEqual) {
    if (left->code == kTypeString && right->code == kTypeCstr) return callByName("eq", false, kTypeBool, {left, right});
    // The string goes first in both cases; swapping is allowed because equality does not depend on
    // the order.
    if (left->code == kTypeCstr && right->code == kTypeString) return callByName("eq", false, kTypeBool, {right, left});
  }
  if (left->code == kTypeCstr && right->code == kTypeCstr) {
    // Texts compare by their bytes, never by the addresses of the literals.
    std::optional<std::string> first = constantCstrText(left);
    std::optional<std::string> second = constantCstrText(right);
    if (first && second) {
      // Both texts are known, so the answer is a constant: "abc" < "abd" gives an order below 0
      // and therefore true. The comparison ends at the first zero byte.
      const int order = std::strcmp(first->c_str(), second->c_str());
      bool answer = false;
      switch (op) {
        case kOpEqual: answer = order == 0; break;
        case kOpNotEqual: answer = order != 0; break;
        case kOpLess: answer = order < 0; break;
        case kOpLessEqual: answer = order <= 0; break;
        case kOpGreater: answer = order > 0; break;
        case kOpGreaterEqual: answer = order >= 0; break;
        default: return nullptr;
      }
      return makeValue(kTypeBool, builder().getInt1(answer));
    }
    // At least one text is known only at run time, so both become strings and are compared through
    // the call below.
    left = convertValue(left, kTypeString);
    right = convertValue(right, kTypeString);
  }
  // Colours travel as the address of their word: compare the words.
  const auto colourWord = [this](TypedValue* value) {
    if (!isPointer(value->code) || componentType(value->code, 0) != kTypeColor) return value;
    return makeValue(kTypeColor, builder().CreateLoad(llvmType(kTypeColor), value->value));
  };
  left = colourWord(left);
  right = colourWord(right);
  const TypeCode common = unifyOperands(left, right);
  if (common == kTypeNone) return nullptr;
  // A colour is one unsigned word and a time_unix a signed 64-bit count:
  // they compare as those integers (their classes declare no comparisons).
  const bool word = common == kTypeColor || common == kTypeTimeUnix;
  // Other aggregates are compared by a function named after the operator, with bool as its
  // required result.
  if (isAggregate(common) && !word) {
    const std::string_view name = operatorName(op);
    if (op != kOpEqual && op != kOpNotEqual && op != kOpLess && op != kOpLessEqual && op != kOpGreater &&
        op != kOpGreaterEqual) {
      return nullptr;
    }
    return callByName(std::string(name), false, kTypeBool, {left, right});
  }
  using Predicate = llvm::CmpInst::Predicate;
  // Three predicates for each operator, because LLVM integers carry no sign: the instruction
  // decides. The real ones are the ordered forms, which give false when an operand is NaN, for
  // not-equal too.
  struct PredicateRow {
    OperatorCode op;
    Predicate real, unsignedInteger, other;
  };
  static constexpr PredicateRow kPredicates[] = {
      {kOpEqual, Predicate::FCMP_OEQ, Predicate::ICMP_EQ, Predicate::ICMP_EQ},
      {kOpNotEqual, Predicate::FCMP_ONE, Predicate::ICMP_NE, Predicate::ICMP_NE},
      {kOpLess, Predicate::FCMP_OLT, Predicate::ICMP_ULT, Predicate::ICMP_SLT},
      {kOpLessEqual, Predicate::FCMP_OLE, Predicate::ICMP_ULE, Predicate::ICMP_SLE},
      {kOpGreater, Predicate::FCMP_OGT, Predicate::ICMP_UGT, Predicate::ICMP_SGT},
      {kOpGreaterEqual, Predicate::FCMP_OGE, Predicate::ICMP_UGE, Predicate::ICMP_SGE},
  };
  for (const PredicateRow& row : kPredicates) {
    if (row.op != op) continue;
    if (isReal(common)) return makeValue(kTypeBool, builder().CreateFCmp(row.real, left->value, right->value));
    // The sign matters for colours: 0xff000000 is greater than 0x00ffffff as an unsigned word but
    // negative, and so less, as a signed one.
    const Predicate predicate = isUnsignedInteger(common) || common == kTypeColor ? row.unsignedInteger : row.other;
    // An integer comparison accepts integers and pointers only; testing one side is enough once
    // both have the common type.
    if (!left->value->getType()->isIntOrPtrTy()) return nullptr;
    return makeValue(kTypeBool, builder().CreateICmp(predicate, left->value, right->value));
  }
  return nullptr;
}

// Uses emitExpression and not emitOperand, since emitCompare itself reports an operand without a
// value.
TypedValue* Types::emitCompareNode(void* node, int32_t op) {
  TypedValue* left = emitExpression(nodeChild(node, 0));
  TypedValue* right = emitExpression(nodeChild(node, 1));
  return emitCompare(left, right, op);
}

TypedValue* Types::emitLogical(void* node, int32_t op) {
  // Both sides are always evaluated, left first: no short circuit.
  TypedValue* left = emitOperand(nodeChild(node, 0));
  TypedValue* right = emitOperand(nodeChild(node, 1));
  if (left == nullptr || right == nullptr) return nullptr;
  const TypeCode common = unifyOperands(left, right);
  if (common == kTypeNone) return nullptr;
  if (isAggregate(common)) return callByName(std::string(operatorName(op)), false, common, {left, right});
  // The truth tests below are integer comparisons, which reals cannot enter.
  if (isReal(common)) {
    report(1, "illegal operation.");
    return nullptr;
  }
  llvm::IRBuilder<>& b = builder();
  if (!left->value->getType()->isIntOrPtrTy()) return nullptr;
  // Each side is reduced to one bit before they are combined: 2 AND 4 is true, although the bits
  // of 2 and 4 have nothing in common.
  llvm::Value* rightTruth = b.CreateICmpNE(right->value, llvm::Constant::getNullValue(right->value->getType()));
  llvm::Value* leftTruth = b.CreateICmpNE(left->value, llvm::Constant::getNullValue(left->value->getType()));
  switch (op) {
    case kOpLogicalAnd: return makeValue(kTypeBool, b.CreateAnd(leftTruth, rightTruth));
    case kOpLogicalOr: return makeValue(kTypeBool, b.CreateOr(leftTruth, rightTruth));
    case kOpLogicalXor: return makeValue(kTypeBool, b.CreateXor(leftTruth, rightTruth));
    default: return nullptr;
  }
}

TypedValue* Types::emitUnary(void* node, int32_t op) {
  TypedValue* value = emitOperand(nodeChild(node, 0));
  if (value == nullptr) return nullptr;
  // Negation is done in the signed type, so the result of negating an unsigned value can be
  // negative.
  if (op == kOpNegate) value = convertValue(value, signedCounterpart(value->code));
  if (value == nullptr) return nullptr;
  if (isAggregate(value->code)) return callByName(std::string(operatorName(op)), false, value->code, {value});
  llvm::IRBuilder<>& b = builder();
  llvm::Value* v = value->value;
  if (v == nullptr) return nullptr;
  const bool real = isReal(value->code);
  switch (op) {
    case kOpComplement:
      if (!v->getType()->isIntegerTy()) {
        report(1, "illegal operation.");
        return nullptr;
      }
      // Flips every bit and keeps the type: 5 in int8 becomes -6.
      return makeValue(value->code, b.CreateNot(v));
    case kOpNegate:
      if (real) return makeValue(value->code, b.CreateFSub(llvm::ConstantFP::get(v->getType(), 0.0), v));
      if (!v->getType()->isIntegerTy()) {
        report(1, "illegal operation.");
        return nullptr;
      }
      // The subtraction wraps, so the smallest value stays as it is: -128 in int8 gives -128.
      return makeValue(value->code, b.CreateSub(llvm::ConstantInt::get(v->getType(), 0), v));
    case kOpNot:
      // True for 0.0 and -0.0 alike; the ordered comparison makes NOT of a NaN false.
      if (real) return makeValue(kTypeBool, b.CreateFCmpOEQ(v, llvm::ConstantFP::get(v->getType(), 0.0)));
      if (!v->getType()->isIntOrPtrTy()) return nullptr;
      // The null value of the type is 0 for integers and the null pointer for pointers, so NOT of
      // a null pointer is true.
      return makeValue(kTypeBool, b.CreateICmpEQ(v, llvm::Constant::getNullValue(v->getType())));
    default: return nullptr;
  }
}

}  // namespace quarix
