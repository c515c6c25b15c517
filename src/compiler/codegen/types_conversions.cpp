// Types: the common type of two operands, reading through addresses, and the
// conversion of a value to another type code (folded when it is a constant).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include <llvm/ADT/APFloat.h>
#include <llvm/ADT/APSInt.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Intrinsics.h>

#include "compiler/codegen/expression_support.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/literal_text.h"
#include "script/name_table.h"
#include "script/operator_code.h"
#include "compiler/codegen/types.h"
#include "support/number_text.h"

namespace quarix {
namespace {

llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

double realValue(const llvm::ConstantFP* real) {
  llvm::APFloat value = real->getValueAPF();
  bool lost = false;
  value.convert(llvm::APFloat::IEEEdouble(), llvm::APFloat::rmNearestTiesToEven, &lost);
  return value.convertToDouble();
}

// Re-entry guard of the conversion natives: a conversion inside the
// conversion of the same value must not start another one.
int conversionDepth = 0;

}  // namespace

std::optional<std::string> constantCstrText(const TypedValue* value) {
  if (value == nullptr || value->code != kTypeCstr) return std::nullopt;
  const auto* global = llvm::dyn_cast_or_null<llvm::GlobalVariable>(value->value);
  if (global == nullptr || !global->hasInitializer()) return std::nullopt;
  const auto* data = llvm::dyn_cast<llvm::ConstantDataSequential>(global->getInitializer());
  if (data == nullptr || !data->isString()) return std::nullopt;
  return literalText(*data).str();
}

std::optional<std::string> constantNumberText(const Types& types, const TypedValue* value) {
  if (value == nullptr) return std::nullopt;
  if (const auto* integer = llvm::dyn_cast_or_null<llvm::ConstantInt>(value->value)) {
    const llvm::APInt& bits = integer->getValue();
    if (types.isSignedInteger(value->code)) return formatInt64(bits.sextOrTrunc(64).getSExtValue());
    if (types.isUnsignedInteger(value->code)) return formatUint64(bits.zextOrTrunc(64).getZExtValue());
    return std::string();
  }
  if (const auto* real = llvm::dyn_cast_or_null<llvm::ConstantFP>(value->value)) {
    if (value->code == kTypeReal32 || value->code == kTypeAngle32) {
      return formatReal32(static_cast<float>(realValue(real)));
    }
    if (value->code == kTypeReal64) return formatReal64(realValue(real));
    return std::string();
  }
  return std::nullopt;
}

std::optional<std::string> constantOperandText(const Types& types, const TypedValue* value) {
  if (value != nullptr && value->code == kTypeCstr) return constantCstrText(value);
  return constantNumberText(types, value);
}

TypeCode Types::commonType(TypeCode a, TypeCode b) {
  if (a == b) return a;
  const auto either = [a, b](TypeCode code) { return a == code || b == code; };
  for (TypeCode vector : {kTypeVec4, kTypeVec3, kTypeVec2}) {
    if (typeDescriptor(vector) == nullptr) continue;
    const TypeCode pointer = pointerTypeOfCode(vector);
    if (either(pointer)) return pointer;
  }
  if (either(kTypeVar)) return kTypeVar;
  if (either(kTypeString) || either(kTypeCstr)) return kTypeString;
  if (either(kTypeColor)) return kTypeColor;
  if (either(kTypeDatetime)) return kTypeDatetime;
  if (either(kTypeTimeUnix)) return kTypeTimeUnix;
  if (isReal(a) || isReal(b)) return kTypeReal64;
  if (!isInteger(a) || !isInteger(b)) return kTypeNone;
  if (either(kTypeInt64)) return kTypeInt64;
  const auto smallUnsigned = [](TypeCode code) {
    return code == kTypeBool || code == kTypeUint8 || code == kTypeUint16 || code == kTypeUint32;
  };
  // The wider operand wins: a 64-bit unsigned value is never cut to 32
  // bits; with a signed operand the computation is signed, so that negative
  // values keep their order against the (uint64) integer literals.
  if (either(kTypeUint64)) return smallUnsigned(a) || smallUnsigned(b) ? kTypeUint64 : kTypeInt64;
  if (smallUnsigned(a) && smallUnsigned(b)) return kTypeUint32;
  return kTypeInt32;
}

TypedValue* Types::loadValue(TypedValue* value) {
  if (value == nullptr) return undefValue;
  if (!isPointer(value->code) || value->value == nullptr) return value;
  const TypeCode pointee = componentType(value->code, 0);
  if (pointee == kTypeColor || pointee == kTypeNone) return value;
  llvm::Type* type = llvmType(pointee);
  if (type == nullptr) return value;
  if (!type->isIntegerTy() && !type->isFloatingPointTy() && !type->isPointerTy() && !type->isVectorTy()) return value;
  return makeValue(pointee, builder().CreateLoad(type, value->value));
}

TypeCode Types::unifyOperands(TypedValue*& left, TypedValue*& right) {
  if (left == nullptr || right == nullptr) return kTypeNone;
  const TypeCode common = commonType(left->code, right->code);
  if (common == kTypeNone) return kTypeNone;
  left = convertValue(left, common);
  right = convertValue(right, common);
  if (left == nullptr || right == nullptr) return kTypeNone;
  return common;
}

TypedValue* Types::conversionNative(TypedValue* value, TypeCode target) {
  TypeDescriptor* chosen = nullptr;
  const TypeCode source = value->code;
  // The choice depends only on the two types and the conversion natives
  // (choosing makes no types), and every constant and cast asks it again.
  if (typeMade(source) && typeMade(target)) {
    const uint64_t key = typePairKey(source, target);
    auto kept = conversionNatives_.find(key);
    if (kept == conversionNatives_.end()) kept = conversionNatives_.emplace(key, chooseConversionNative(source, target)).first;
    chosen = kept->second;
  } else {
    chosen = chooseConversionNative(source, target);
  }
  if (chosen == nullptr || conversionDepth > 4) return nullptr;
  ++conversionDepth;
  TypedValue* result = emitCall(makeValue(chosen->code, nullptr), {value});
  --conversionDepth;
  if (result != nullptr && result->code != target) result = convertValue(result, target);
  return result;
}

TypeDescriptor* Types::chooseConversionNative(TypeCode source, TypeCode target) {
  // Only a native whose parameter takes the value as it is (the same type, a
  // base of the referenced class, a string for a cstr, one number for
  // another) may convert: anything looser needs a conversion of its own
  // argument first, and such conversions chase each other without end.
  const auto scalar = [this](TypeCode code) { return isInteger(code) || isSignedInteger(code) || isReal(code); };
  const auto scalarRank = [&](TypeCode from, TypeCode to) {
    if (from == to) return 0;
    if (!scalar(from) || !scalar(to)) return -1;
    // A datetime is a number with a meaning (local calendar seconds): a
    // plain number reaches a conversion of its own before one that reads
    // it as a date (a time_unix from 0 is 1970, not day 0 of the calendar).
    if (from == kTypeDatetime || to == kTypeDatetime) return 3;
    return isReal(from) == isReal(to) ? 1 : 2;
  };
  const auto parameterRank = [&](TypeCode parameter) {
    if (parameter == source) return 0;
    if (source == kTypeCstr && parameter == kTypeString) return 1;
    if (isPointer(source) && isPointer(parameter)) {
      const TypeCode from = componentType(source, 0);
      const TypeDescriptor* fromClass = typeDescriptor(from);
      if (fromClass != nullptr && fromClass->kind == TypeKind::klass && isDerivedFrom(from, componentType(parameter, 0))) {
        return 2;
      }
      return -1;
    }
    return scalarRank(source, parameter);
  };
  TypeDescriptor* chosen = nullptr;
  int best = -1;
  if (convertNameId_ < 0) convertNameId_ = internName(operatorName(kOpConvert));
  for (TypeCode code : functionNames.named(convertNameId_)) {
    TypeDescriptor* functor = typeDescriptor(code);
    if (functor == nullptr || functor->kind != TypeKind::functor || functor->variadic) continue;
    if (functor->paramCodes.size() != 1) continue;
    const int argument = parameterRank(functor->paramCodes[0]);
    const int result = scalarRank(functor->returnCode, target);
    if (argument < 0 || (functor->returnCode != target && result < 0)) continue;
    const int score = argument + (functor->returnCode == target ? 0 : result);
    if (chosen == nullptr || score < best) {
      chosen = functor;
      best = score;
    }
  }
  return chosen;
}

TypedValue* Types::foldConstant(TypedValue* value, TypeCode target) {
  const TypeCode source = value->code;
  llvm::Type* targetType = llvmType(target);
  const auto* integer = llvm::dyn_cast<llvm::ConstantInt>(value->value);
  const auto* real = llvm::dyn_cast<llvm::ConstantFP>(value->value);
  const std::optional<std::string> text = constantCstrText(value);
  const bool sourceReal = real != nullptr && isReal(source);
  const bool sourceSigned = integer != nullptr && isSignedInteger(source);
  const bool sourceUnsigned = integer != nullptr && isUnsignedInteger(source);
  const auto intConstant = [&](int64_t bits, bool isSigned) {
    return makeValue(target, llvm::ConstantInt::get(targetType, static_cast<uint64_t>(bits), isSigned));
  };

  if (target == kTypeBool) {
    if (sourceReal) {
      const llvm::APFloat& x = real->getValueAPF();
      return makeValue(target, builder().getInt1(!x.isZero() && !x.isNaN()));
    }
    if (text) return makeValue(target, builder().getInt1(std::atoll(text->c_str()) != 0));
    if (integer != nullptr) return makeValue(target, builder().getInt1(!integer->isZero()));
    return nullptr;
  }
  if (isSignedInteger(target) || isUnsignedInteger(target)) {
    const unsigned width = targetType->getIntegerBitWidth();
    if (sourceSigned && isSignedInteger(target)) {
      return makeValue(target, llvm::ConstantInt::get(targetType, integer->getValue().sextOrTrunc(width)));
    }
    if (integer != nullptr && (sourceSigned || sourceUnsigned)) {
      return makeValue(target, llvm::ConstantInt::get(targetType, integer->getValue().zextOrTrunc(width)));
    }
    // Constant reals reach unsigned targets through the signed conversion:
    // toward zero into 64 bits (saturating, NaN 0), then the target's width.
    if (sourceReal) {
      const llvm::APFloat& x = real->getValueAPF();
      llvm::APSInt wide(64, false);
      bool exact = false;
      if (!x.isNaN()) x.convertToInteger(wide, llvm::APFloat::rmTowardZero, &exact);
      return intConstant(wide.getSExtValue(), true);
    }
    if (text) return intConstant(parseNumberToInt64(*text), isSignedInteger(target));
    return nullptr;
  }
  if (isReal(target)) {
    if (sourceSigned || sourceUnsigned) {
      llvm::APFloat x(targetType->getFltSemantics());
      x.convertFromAPInt(integer->getValue(), sourceSigned, llvm::APFloat::rmNearestTiesToEven);
      return makeValue(target, llvm::ConstantFP::get(context(), x));
    }
    if (sourceReal) return makeValue(target, llvm::ConstantFP::get(targetType, realValue(real)));
    if (text) return makeValue(target, llvm::ConstantFP::get(targetType, std::atof(text->c_str())));
    return nullptr;
  }
  if (target == kTypeCstr) {
    std::optional<std::string> number = constantNumberText(*this, value);
    return cstrLiteral(number.value_or(std::string()));
  }
  if (target == kTypeString) {
    if (text) return conversionNative(value, kTypeString);
    // Only numbers have a text of their own here; the other constants
    // (a colour, say) go to their conversion native.
    if (integer == nullptr && real == nullptr) return nullptr;
    if (!isInteger(source) && !isSignedInteger(source) && !isReal(source)) return nullptr;
    TypedValue* literal = cstrLiteral(constantNumberText(*this, value).value_or(std::string()));
    return literal ? conversionNative(literal, kTypeString) : nullptr;
  }
  return nullptr;
}

TypedValue* Types::convertValue(TypedValue* value, TypeCode target) {
  if (target == kTypeNone) {
    report(1, "casting to unknown type.");
    return value;
  }
  llvm::Type* targetType = llvmType(target);
  // An expression that failed (already reported) converts to the zero of the
  // target: a script never reads an undefined value, say from RETURN of an
  // unknown name.
  if (value == nullptr) {
    return targetType && !targetType->isVoidTy() ? makeValue(target, llvm::Constant::getNullValue(targetType)) : nullptr;
  }
  const TypeCode source = value->code;
  if (source == target || (source == kTypeString && target == kTypeCstr)) return value;
  if (value->value == nullptr || targetType == nullptr) {
    reportNeedsCast(*value, target);
    // Something without a value (a type name used as an operand) converts
    // to nothing; callers read the result's value.
    return value->value == nullptr ? nullptr : value;
  }
  if (!isPointer(source) && llvm::isa<llvm::Constant>(value->value)) {
    if (TypedValue* folded = foldConstant(value, target)) return folded;
  }

  llvm::IRBuilder<>& b = builder();
  llvm::Value* v = value->value;
  // A reference to a one-word value (a colour variable's address) gives the
  // value itself.
  if (isPointer(source) && componentType(source, 0) == target && !targetType->isAggregateType() &&
      v->getType()->isPointerTy()) {
    return makeValue(target, b.CreateLoad(targetType, v));
  }
  if (isAggregate(target) || isAggregate(source)) {
    if (TypedValue* converted = conversionNative(value, target)) return converted;
    reportNeedsCast(*value, target);
    return nullptr;
  }
  const bool sourceReal = isReal(source);
  const bool sourceInteger = isInteger(source) || isSignedInteger(source);
  if (target == kTypeBool) {
    if (sourceReal) return makeValue(target, b.CreateFCmpONE(v, llvm::ConstantFP::get(v->getType(), 0.0)));
    if (v->getType()->isIntegerTy() || v->getType()->isPointerTy()) {
      return makeValue(target, b.CreateICmpNE(v, llvm::Constant::getNullValue(v->getType())));
    }
  }
  if (isSignedInteger(target) || isUnsignedInteger(target)) {
    if (sourceInteger) {
      const bool extendSign = isSignedInteger(target) && isSignedInteger(source);
      return makeValue(target, extendSign ? b.CreateSExtOrTrunc(v, targetType) : b.CreateZExtOrTrunc(v, targetType));
    }
    if (sourceReal) {
      // Toward zero into 64 bits, then the target's width. The 64-bit step
      // saturates (NaN gives 0): a plain conversion of a value out of its
      // range, or of a negative value to unsigned, is undefined.
      llvm::Type* i64 = b.getInt64Ty();
      llvm::Value* wide = b.CreateIntrinsic(llvm::Intrinsic::fptosi_sat, {i64, v->getType()}, {v});
      if (isUnsignedInteger(target)) {
        llvm::Value* positive = b.CreateIntrinsic(llvm::Intrinsic::fptoui_sat, {i64, v->getType()}, {v});
        llvm::Value* negative = b.CreateFCmpOLT(v, llvm::ConstantFP::get(v->getType(), 0.0));
        wide = b.CreateSelect(negative, wide, positive);
      }
      return makeValue(target, b.CreateTrunc(wide, targetType));
    }
  }
  if (isReal(target)) {
    if (sourceInteger) {
      return makeValue(target, isSignedInteger(source) ? b.CreateSIToFP(v, targetType) : b.CreateUIToFP(v, targetType));
    }
    if (sourceReal) return makeValue(target, b.CreateFPCast(v, targetType));
  }
  if (isPointer(target)) {
    if (isPointer(source)) return makeValue(target, v);
    if (const auto* zero = llvm::dyn_cast<llvm::ConstantInt>(v); zero && zero->isZero()) {
      return makeValue(target, llvm::ConstantPointerNull::get(llvm::PointerType::get(context(), 0)));
    }
  }
  if (isMap(target) && source == kTypeMap) return makeValue(target, v);
  // A reference to a value (a colour variable's address, say) converts
  // through the natives that take the reference.
  if (isPointer(source)) {
    if (TypedValue* converted = conversionNative(value, target)) return converted;
  }
  reportNeedsCast(*value, target);
  // A value of another machine type is never handed on as the target: a
  // store of it would write past the target's slot.
  return v->getType() == targetType ? value : nullptr;
}

}  // namespace quarix
