#include "objects/runtime_declarer.h"

#include <atomic>
#include <bit>
#include <limits>
#include <string>

#include "compiler/types/declarer_registry.h"
#include "compiler/types/types.h"
#include "objects/core/declarer_shorthand.h"
#include "objects/files/file_natives.h"
#include "objects/files/json_natives.h"
#include "objects/values/math_natives.h"
#include "objects/messaging/messaging.h"
#include "objects/core/output_natives.h"
#include "objects/core/script_call_natives.h"
#include "objects/core/unavailable_natives.h"
#include "objects/system/desktop_natives.h"
#include "objects/time/clock_natives.h"
#include "objects/files/registry_natives.h"
#include "objects/core/rt_gc.h"
#include "objects/core/rt_support.h"
#include "objects/core/string_natives.h"
#include "objects/core/text_encoders.h"
#include "objects/core/var_operators.h"

namespace quarix {

namespace {

std::atomic<size_t> lastNativeCount{0};
using namespace declarer_shorthand;


// Declares natives and counts them.
class NativeTable {
public:
  explicit NativeTable(Types& types) : types_(types) {}
  void operator()(void* native, const char* name, TypeCode result, std::initializer_list<TypeCode> parameters) {
    types_.declareNative(native, name, result, parameters);
    ++count_;
  }
  size_t count() const { return count_; }

private:
  Types& types_;
  size_t count_ = 0;
};

void declareIntegerPair(Types& types, TypeCode code, ConstantArgument max, ConstantArgument min) {
  TypeDescriptor* owner = types.typeDescriptor(code);
  types.pointerTypeOf(owner);
  types.declareConstant(owner, "max", code, max);
  types.declareConstant(owner, "min", code, min);
}

TypeDescriptor* declareRealConstants(Types& types, TypeCode code, uint32_t digits, double epsilon, uint32_t mantissa,
                                     double max) {
  TypeDescriptor* owner = types.typeDescriptor(code);
  types.pointerTypeOf(owner);
  const double nan = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});
  types.declareConstant(owner, "digits", kU32, ConstantArgument(digits));
  types.declareConstant(owner, "epsilon", code, ConstantArgument(epsilon));
  types.declareConstant(owner, "infinity", code, ConstantArgument(std::numeric_limits<double>::infinity()));
  types.declareConstant(owner, "mantissa", kU32, ConstantArgument(mantissa));
  types.declareConstant(owner, "max", code, ConstantArgument(max));
  types.declareConstant(owner, "min", code, ConstantArgument(-max));
  types.declareConstant(owner, "nan", code, ConstantArgument(nan));
  return owner;
}

TypeDescriptor* declareConstants(Types& types) {
  TypeDescriptor* boolType = types.typeDescriptor(kB);
  types.pointerTypeOf(boolType);
  types.declareConstant(boolType, "false", kB, ConstantArgument(int32_t{0}));
  types.declareConstant(boolType, "true", kB, ConstantArgument(int32_t{1}));
  declareIntegerPair(types, kU8, ConstantArgument(uint32_t{255}), ConstantArgument(uint32_t{0}));
  declareIntegerPair(types, kU16, ConstantArgument(uint32_t{65535}), ConstantArgument(uint32_t{0}));
  declareIntegerPair(types, kU32, ConstantArgument(uint32_t{4294967295u}), ConstantArgument(uint32_t{0}));
  declareIntegerPair(types, kU64, ConstantArgument(std::numeric_limits<uint64_t>::max()), ConstantArgument(uint64_t{0}));
  declareIntegerPair(types, kI8, ConstantArgument(int32_t{127}), ConstantArgument(int32_t{-128}));
  declareIntegerPair(types, kI16, ConstantArgument(int32_t{32767}), ConstantArgument(int32_t{-32768}));
  declareIntegerPair(types, kI32, ConstantArgument(std::numeric_limits<int32_t>::max()),
                     ConstantArgument(std::numeric_limits<int32_t>::min()));
  declareIntegerPair(types, kI64, ConstantArgument(std::numeric_limits<int64_t>::max()),
                     ConstantArgument(std::numeric_limits<int64_t>::min()));
  declareRealConstants(types, kF, 6, 1.1920928955078125e-07, 24, 3.4028234663852886e+38);
  return declareRealConstants(types, kD, 15, 2.220446049250313e-16, 53, 1.7976931348623157e+308);
}

void registerJitSymbols(Types& types) {
  types.defineAbsoluteSymbol("__divdi3", at(&jitDivideInt64));
  types.defineAbsoluteSymbol("__powidf2", at(&jitPowInt));
  types.defineAbsoluteSymbol("__fixunsdfdi", at(&jitRealToUint64));
  types.defineAbsoluteSymbol("__fixunssfdi", at(&jitReal32ToUint64));
  types.defineAbsoluteSymbol("fmodf", at(&jitRemainderReal32));
}

void declareStringAndConversionNatives(NativeTable& n, Types& types, TypeCode mapOfString, TypeCode mapOfVar) {
  n(at(&sourceLine), "source", kVoid, {kC, kI32, kEnd});
  n(at(&printString), "print", kVoid, {kS, kEnd});
  n(at(&printList), "print", kVoid, {kS, kMore});
  n(at(&printLine), "println", kVoid, {kS, kMore});
  n(at(&flushAll), "flushall", kVoid, {kEnd});
  n(at(&messagingBroadcast), "broadcast", kB, {kS, kEnd});
  n(at(&messagingBroadcastSync), "broadcast_sync", kB, {kS, kEnd});
  n(at(&messagingBroadcastAsync), "broadcast_async", kB, {kS, kEnd});
  n(at(&messagingSend), "send", kB, {kS, kEnd});

  n(at(&boolToString), "to", kS, {kB, kEnd});
  n(at(&int8ToString), "to", kS, {kI8, kEnd});
  n(at(&uint8ToString), "to", kS, {kU8, kEnd});
  n(at(&int16ToString), "to", kS, {kI16, kEnd});
  n(at(&uint16ToString), "to", kS, {kU16, kEnd});
  n(at(&int32ToString), "to", kS, {kI32, kEnd});
  n(at(&uint32ToString), "to", kS, {kU32, kEnd});
  n(at(&int64ToString), "to", kS, {kI64, kEnd});
  n(at(&uint64ToString), "to", kS, {kU64, kEnd});
  n(at(&real32ToString), "to", kS, {kF, kEnd});
  n(at(&real64ToString), "to", kS, {kD, kEnd});
  n(at(&varToString), "to", kS, {kV, kEnd});

  n(at(&typeofBool), "typeof", kS, {kB, kEnd});
  n(at(&typeofInt8), "typeof", kS, {kI8, kEnd});
  n(at(&typeofUint8), "typeof", kS, {kU8, kEnd});
  n(at(&typeofInt16), "typeof", kS, {kI16, kEnd});
  n(at(&typeofUint16), "typeof", kS, {kU16, kEnd});
  n(at(&typeofInt32), "typeof", kS, {kI32, kEnd});
  n(at(&typeofUint32), "typeof", kS, {kU32, kEnd});
  n(at(&typeofInt64), "typeof", kS, {kI64, kEnd});
  n(at(&typeofUint64), "typeof", kS, {kU64, kEnd});
  n(at(&typeofReal32), "typeof", kS, {kF, kEnd});
  n(at(&typeofReal64), "typeof", kS, {kD, kEnd});
  n(at(&typeofString), "typeof", kS, {kS, kEnd});
  n(at(&typeofCstr), "typeof", kS, {kC, kEnd});
  n(at(&typeofVar), "typeof", kS, {kV, kEnd});
  n(at(&toHex), "to_hex", kS, {kU64, kEnd});

  n(at(&cstrToString), "to", kS, {kC, kEnd});
  n(at(&stringToBool), "to", kB, {kS, kEnd});
  n(at(&stringToInt8), "to", kI8, {kS, kEnd});
  n(at(&stringToUint8), "to", kU8, {kS, kEnd});
  n(at(&stringToInt16), "to", kI16, {kS, kEnd});
  n(at(&stringToUint16), "to", kU16, {kS, kEnd});
  n(at(&stringToInt32Native), "to", kI32, {kS, kEnd});
  n(at(&stringToUint32), "to", kU32, {kS, kEnd});
  n(at(&stringToInt64Native), "to", kI64, {kS, kEnd});
  n(at(&stringToUint64), "to", kU64, {kS, kEnd});
  n(at(&stringToReal32), "to", kF, {kS, kEnd});
  n(at(&stringToReal64), "to", kD, {kS, kEnd});
  n(at(&stringToVar), "to", kV, {kS, kEnd});

  n(at(&stringConcat), "pl", kS, {kS, kS, kEnd});
  n(at(&stringEq), "eq", kB, {kS, kS, kEnd});
  n(at(&stringEqCstr), "eq", kB, {kS, kC, kEnd});
  n(at(&stringNe), "ne", kB, {kS, kS, kEnd});
  n(at(&stringLt), "lt", kB, {kS, kS, kEnd});
  n(at(&stringGe), "ge", kB, {kS, kS, kEnd});
  n(at(&stringGt), "gt", kB, {kS, kS, kEnd});
  n(at(&stringLe), "le", kB, {kS, kS, kEnd});
  n(at(&stringNot), "nt", kB, {kS, kEnd});
  const TypeCode stringReference = types.pointerTypeOf(types.typeDescriptor(kS));
  n(at(&stringAssign), "aS", kVoid, {stringReference, kS, kEnd});
  n(at(&stringAssignCstr), "aS", kVoid, {stringReference, kC, kEnd});
  n(at(&stringAppendAssign), "pL", kVoid, {stringReference, kS, kEnd});
  n(at(&stringIndex), "ix", types.pointerTypeOfCode(kU16), {kS, kI32, kEnd});
  n(at(&stringDestroy), "D1", kVoid, {kS, kEnd});
  n(at(&stringConcatList), "concat", kS, {kS, kMore});
  n(at(&stringLeft), "left", kS, {kS, kI32, kEnd});
  n(at(&stringRight), "right", kS, {kS, kI32, kEnd});
  n(at(&stringMidFrom), "mid", kS, {kS, kI32, kEnd});
  n(at(&stringMid), "mid", kS, {kS, kI32, kI32, kEnd});
  n(at(&stringUpper), "upper", kS, {kS, kEnd});
  n(at(&stringLower), "lower", kS, {kS, kEnd});
  n(at(&stringTrim), "trim", kS, {kS, kEnd});
  n(at(&stringLtrim), "ltrim", kS, {kS, kEnd});
  n(at(&stringRtrim), "rtrim", kS, {kS, kEnd});
  n(at(&stringLengthNative), "length", kI32, {kS, kEnd});
  n(at(&stringSplit), "split", mapOfString, {kS, kS, kEnd});
  n(at(&stringDsplit), "dsplit", mapOfString, {kS, kS, kEnd});
  n(at(&stringJoin), "join", kS, {mapOfString, kS, kEnd});
  n(at(&stringInstr), "instr", kI32, {kS, kS, kI32, kB, kEnd});
  n(at(&stringInstrrev), "instrrev", kI32, {kS, kS, kI32, kB, kEnd});
  n(at(&stringReplaceFrom), "replace", kS, {kS, kS, kS, kI32, kB, kEnd});
  n(at(&stringReplace), "replace", kS, {kS, kS, kS, kEnd});
  n(at(&md5Native), "md5", kS, {kS, kEnd});
  n(at(&crc32Native), "crc32", kU32, {kS, kEnd});
  n(at(&debugString), "debug", kVoid, {kS, kEnd});
  n(at(&debugBreak), "debugbreak", kVoid, {kEnd});
  n(at(&profileEnter), "profile_enter", kVoid, {kC, kEnd});
  n(at(&profileLeave), "profile_leave", kVoid, {kC, kEnd});
  n(at(&saveString), "save_as", kB, {kS, kS, kEnd});
  n(at(&saveString), "save_string", kB, {kS, kS, kEnd});
  n(at(&saveUnicodeString), "save_unicode_string", kB, {kS, kS, kEnd});
  n(at(&saveBinaryString), "save_binary_string", kB, {kS, kS, kEnd});
  n(at(&loadString), "load", kS, {kS, kEnd});
  n(at(&loadString), "load_string", kS, {kS, kEnd});
  n(at(&loadUnicodeString), "load_unicode_string", kS, {kS, kEnd});
  n(at(&loremIpsum), "lorem_ipsum", kS, {kEnd});
  n(at(&jsonNative), "json", mapOfVar, {kS, kEnd});
  const TypeCode mapOfMapOfString = types.mapTypeOf(mapOfString);
  n(at(&csvNative), "csv", mapOfMapOfString, {kS, kB, kEnd});
  n(at(&cEncode), "c_encode", kS, {kS, kEnd});
  n(at(&cDecode), "c_decode", kS, {kS, kEnd});
  n(at(&quoteNative), "quote", kS, {kS, kEnd});
  n(at(&unquoteNative), "unquote", kS, {kS, kEnd});
  n(at(&stringChr), "chr", kS, {kI32, kEnd});
  n(at(&stringOrd), "ord", kI32, {kS, kEnd});
  n(at(&urlEncode), "url_encode", kS, {kS, kEnd});
  n(at(&urlDecode), "url_decode", kS, {kS, kEnd});
  n(at(&xmlEncode), "xml_encode", kS, {kS, kEnd});
  n(at(&xmlDecode), "xml_decode", kS, {kS, kEnd});
  n(at(&stringLevenshteinWeighted), "levenshtein", kI32, {kS, kS, kI32, kI32, kI32, kEnd});
  n(at(&stringLevenshtein), "levenshtein", kI32, {kS, kS, kEnd});
  n(at(&stringSoundex), "soundex", kS, {kS, kEnd});
  n(at(&eregReplace), "ereg_replace", kS, {kS, kS, kS, kB, kEnd});
  n(at(&eregNative), "ereg", kB, {kS, kS, kEnd});
  n(at(&base64Encode), "base64_encode", kS, {kS, kEnd});
  n(at(&base64Decode), "base64_decode", kS, {kS, kEnd});
  n(at(&pathBasename), "basename", kS, {kS, kEnd});
  n(at(&pathDirname), "dirname", kS, {kS, kEnd});
  n(at(&pathExtension), "extension", kS, {kS, kEnd});
  n(at(&pathFullpath), "fullpath", kS, {kS, kEnd});
  n(at(&encryptNative), "encrypt", kS, {kS, kS, kEnd});
  n(at(&decryptNative), "decrypt", kS, {kS, kS, kEnd});
  n(at(&stringRepeat), "repeat", kS, {kS, kI32, kEnd});
  n(at(&createGuid), "create_guid", kS, {kEnd});
}

void declareVarNatives(NativeTable& n, Types& types) {
  n(at(&varDestroy), "D1", kVoid, {kV, kEnd});
  n(at(&boolToVar), "to", kV, {kB, kEnd});
  n(at(&int8ToVar), "to", kV, {kI8, kEnd});
  n(at(&uint8ToVar), "to", kV, {kU8, kEnd});
  n(at(&int16ToVar), "to", kV, {kI16, kEnd});
  n(at(&uint16ToVar), "to", kV, {kU16, kEnd});
  n(at(&int32ToVar), "to", kV, {kI32, kEnd});
  n(at(&uint32ToVar), "to", kV, {kU32, kEnd});
  n(at(&int64ToVar), "to", kV, {kI64, kEnd});
  n(at(&uint64ToVar), "to", kV, {kU64, kEnd});
  n(at(&real32ToVar), "to", kV, {kF, kEnd});
  n(at(&real64ToVar), "to", kV, {kD, kEnd});
  n(at(&cstrToVar), "to", kV, {kC, kEnd});
  n(at(&objectToVar), "to", kV, {types.pointerTypeOfCode(kClassObject), kEnd});

  n(at(&varToBool), "to", kB, {kV, kEnd});
  n(at(&varToInt8), "to", kI8, {kV, kEnd});
  n(at(&varToUint8), "to", kU8, {kV, kEnd});
  n(at(&varToInt16), "to", kI16, {kV, kEnd});
  n(at(&varToUint16), "to", kU16, {kV, kEnd});
  n(at(&varToInt32), "to", kI32, {kV, kEnd});
  n(at(&varToUint32), "to", kU32, {kV, kEnd});
  n(at(&varToInt64), "to", kI64, {kV, kEnd});
  n(at(&varToUint64), "to", kU64, {kV, kEnd});
  n(at(&varToReal32), "to", kF, {kV, kEnd});
  n(at(&varToReal64), "to", kD, {kV, kEnd});

  n(at(&varAdd), "pl", kV, {kV, kV, kEnd});
  n(at(&varBitAnd), "an", kV, {kV, kV, kEnd});
  n(at(&varDivide), "dv", kV, {kV, kV, kEnd});
  n(at(&varRemainder), "rm", kV, {kV, kV, kEnd});
  n(at(&varMultiply), "ml", kV, {kV, kV, kEnd});
  n(at(&varBitOr), "or", kV, {kV, kV, kEnd});
  n(at(&varShiftLeft), "ls", kV, {kV, kV, kEnd});
  n(at(&varShiftRight), "rs", kV, {kV, kV, kEnd});
  n(at(&varSubtract), "mi", kV, {kV, kV, kEnd});
  n(at(&varBitXor), "eo", kV, {kV, kV, kEnd});
  n(at(&varEq), "eq", kB, {kV, kV, kEnd});
  n(at(&varNe), "ne", kB, {kV, kV, kEnd});
  n(at(&varLt), "lt", kB, {kV, kV, kEnd});
  n(at(&varLe), "le", kB, {kV, kV, kEnd});
  n(at(&varGt), "gt", kB, {kV, kV, kEnd});
  n(at(&varGe), "ge", kB, {kV, kV, kEnd});
  n(at(&varAnd), "aa", kB, {kV, kV, kEnd});
  n(at(&varOr), "oo", kB, {kV, kV, kEnd});
  n(at(&varXor), "ee", kB, {kV, kV, kEnd});
  n(at(&varNegate), "ng", kV, {kV, kEnd});
  n(at(&varComplement), "co", kV, {kV, kEnd});
  n(at(&varNot), "nt", kB, {kV, kEnd});
  const TypeCode varReference = types.pointerTypeOf(types.typeDescriptor(kV));
  n(at(&varAssign), "aS", kVoid, {varReference, kV, kEnd});
  n(at(&varAddAssign), "pL", kVoid, {varReference, kV, kEnd});
  n(at(&varDivideAssign), "dV", kVoid, {varReference, kV, kEnd});
  n(at(&varMultiplyAssign), "mL", kVoid, {varReference, kV, kEnd});
  n(at(&varSubtractAssign), "mI", kVoid, {varReference, kV, kEnd});
  n(at(&raiseNative), "raise", kV, {kC, kV, kMore});
}

void declareMathAndSystemNatives(NativeTable& n, Types& types, TypeCode mapOfString) {
  n(at(&mathCeil), "ceil", kD, {kD, kEnd});
  n(at(&mathFloor), "floor", kD, {kD, kEnd});
  n(at(&mathIsInfinity), "is_infinity", kB, {kD, kEnd});
  n(at(&mathIsNan), "is_nan", kB, {kD, kEnd});
  n(at(&mathAbs), "abs", kD, {kD, kEnd});
  n(at(&mathAcos), "acos", kD, {kD, kEnd});
  n(at(&mathAsin), "asin", kD, {kD, kEnd});
  n(at(&mathAtan), "atan", kD, {kD, kEnd});
  n(at(&mathAtan2), "atan2", kD, {kD, kD, kEnd});
  n(at(&mathCos), "cos", kD, {kD, kEnd});
  n(at(&mathExp), "exp", kD, {kD, kEnd});
  n(at(&mathLog10), "log", kD, {kD, kEnd});
  n(at(&mathLn), "ln", kD, {kD, kEnd});
  n(at(&mathPowInt), "pow", kD, {kD, kI32, kEnd});
  n(at(&mathPow), "pow", kD, {kD, kD, kEnd});
  n(at(&mathSin), "sin", kD, {kD, kEnd});
  n(at(&mathSqrt), "sqrt", kD, {kD, kEnd});
  n(at(&mathTan), "tan", kD, {kD, kEnd});
  n(at(&mathToDegrees), "to_degrees", kD, {kD, kEnd});
  n(at(&mathToRadians), "to_radians", kD, {kD, kEnd});
  n(at(&mathSign), "sign", kI8, {kD, kEnd});
  n(at(&mathSinh), "sinh", kD, {kD, kEnd});
  n(at(&mathCosh), "cosh", kD, {kD, kEnd});
  n(at(&mathTanh), "tanh", kD, {kD, kEnd});
  n(at(&mathLobyte), "lobyte", kU8, {kU16, kEnd});
  n(at(&mathHibyte), "hibyte", kU8, {kU16, kEnd});
  n(at(&mathLoword), "loword", kU16, {kU32, kEnd});
  n(at(&mathHiword), "hiword", kU16, {kU32, kEnd});
  n(at(&mathSrand), "srand", kVoid, {kU32, kEnd});
  n(at(&mathRand), "rand", kD, {kEnd});
  n(at(&mathRandScaled), "rand", kD, {kD, kEnd});
  n(at(&uptimeNative), "uptime", kU32, {kEnd});
  n(at(&fuptimeNative), "fuptime", kD, {kEnd});
  n(at(&mathAbsInt64), "abs", kI64, {kI64, kEnd});
  n(at(&mathSignInt64), "sign", kI8, {kI64, kEnd});
  n(at(&mathMax), "max", kD, {kD, kMore});
  n(at(&mathMin), "min", kD, {kD, kMore});
  n(at(&mathSum), "sum", kD, {kD, kMore});
  n(at(&angleToReal32), "to", kF, {kTypeAngle32, kEnd});
  n(at(&real32ToAngle), "to", kTypeAngle32, {kF, kEnd});
  n(at(&isOnline), "is_online", kB, {kEnd});
  n(at(&registryWriteString), "registry_write", kB, {kS, kS, kEnd});
  n(at(&registryWriteNumber), "registry_write", kB, {kS, kI32, kEnd});
  n(at(&registryRead), "registry_read", kS, {kS, kEnd});
  n(at(&registryEnum), "registry_enum", mapOfString, {kS, kEnd});
  n(at(&messageBox), "message_box", kI32, {kS, kS, kI32, kEnd});
  n(at(&toClipboard), "to_clipboard", kVoid, {kS, kEnd});
  n(at(&fromClipboard), "from_clipboard", kS, {kEnd});
  n(at(&evalNative), "eval", kI32, {kS, kEnd});
  n(at(&dragText), "drag_text", kI32, {kS, kEnd});
  n(at(&sleepNative), "sleep", kVoid, {kU32, kEnd});
  // The image_source class comes from its own Declarer; without it the
  // parameter is an untyped pointer.
  TypeDescriptor* imageSource = types.findClass("image_source");
  const TypeCode imageSourcePointer = imageSource != nullptr ? types.pointerTypeOf(imageSource) : kTypeUntypedPointer;
  n(at(&setDragImage), "set_drag_image", kI32, {imageSourcePointer, kEnd});
  n(at(&setDragDescription), "set_drag_description", kI32, {kS, kEnd});
  n(at(&copyrightInfo), "copyright_info", kS, {kEnd});
}

const DeclarerRegistrar registrar("globals:runtime", declareRuntimeSupport);

}  // namespace

size_t lastRuntimeNativeCount() { return lastNativeCount.load(); }

TypeDescriptor* declareRuntimeSupport(Types& types) {
  const TypeCode mapOfString = types.mapTypeOf(kS);
  const TypeCode mapOfVar = types.mapTypeOf(kV);
  registerJitSymbols(types);
  NativeTable natives(types);
  declareStringAndConversionNatives(natives, types, mapOfString, mapOfVar);
  declareVarNatives(natives, types);
  declareMathAndSystemNatives(natives, types, mapOfString);
  lastNativeCount.store(natives.count());
  return declareConstants(types);
}

}  // namespace quarix
