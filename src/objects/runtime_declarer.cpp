/*
 * Declares the runtime's global natives and the constants of the primitive types in a Declarations
 * object. The static registrar hands declareRuntimeSupport to the declarer registry. A run makes
 * the two map types first, because the binding groups need their codes, then defines the symbols
 * for compiled code, binds three groups of natives through one NativeBinder and ends with the
 * constants. The binder's count is kept in an atomic, which is the only state that outlives a run.
 */
#include "objects/runtime_declarer.h"

#include <atomic>
#include <bit>
#include <limits>
#include <string>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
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

// Each run overwrites this rather than adding to it, so declaring into a second Declarations
// object does not double the number.
std::atomic<size_t> lastNativeCount{0};

constexpr TypeCode kB = kTypeBool;
constexpr TypeCode kU8 = kTypeUint8;
constexpr TypeCode kU16 = kTypeUint16;
constexpr TypeCode kU32 = kTypeUint32;
constexpr TypeCode kU64 = kTypeUint64;
constexpr TypeCode kI8 = kTypeInt8;
constexpr TypeCode kI16 = kTypeInt16;
constexpr TypeCode kI32 = kTypeInt32;
constexpr TypeCode kI64 = kTypeInt64;
constexpr TypeCode kF = kTypeReal32;
constexpr TypeCode kD = kTypeReal64;

// The caller chooses the C++ type of both limits: types of up to 32 bits pass 32-bit values of
// their own signedness, 64-bit types pass 64-bit ones. The order is max, then min; both have the
// same type, so swapped arguments would still compile.
void declareIntegerPair(Declarations& types, TypeCode code, ConstantArgument max, ConstantArgument min) {
  TypeDescriptor* owner = types.typeDescriptor(code);
  types.pointerTypeOf(owner);
  types.declareConstant(owner, "max", code, max);
  types.declareConstant(owner, "min", code, min);
}

// Digits and mantissa are counts and so are uint32 constants for either real type, while the other
// constants carry the type given by code. Their values arrive as double even for real32, so the
// figures passed in must be ones that real32 can represent.
TypeDescriptor* declareRealConstants(Declarations& types, TypeCode code, uint32_t digits, double epsilon,
                                     uint32_t mantissa, double max) {
  TypeDescriptor* owner = types.typeDescriptor(code);
  types.pointerTypeOf(owner);
  // The bit pattern has a clear sign, an exponent of all ones and a fraction of all ones, which is
  // a quiet NaN. Going through bit_cast fixes the exact bits, where the library's own NaN constant
  // may carry a different payload.
  const double nan = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});
  types.declareConstant(owner, "digits", kU32, ConstantArgument(digits));
  types.declareConstant(owner, "epsilon", code, ConstantArgument(epsilon));
  types.declareConstant(owner, "infinity", code, ConstantArgument(std::numeric_limits<double>::infinity()));
  types.declareConstant(owner, "mantissa", kU32, ConstantArgument(mantissa));
  types.declareConstant(owner, "max", code, ConstantArgument(max));
  // This is the lowest finite value, not the smallest positive one that
  // std::numeric_limits<double>::min() gives. For real32 it is -3.4028234663852886e+38.
  types.declareConstant(owner, "min", code, ConstantArgument(-max));
  types.declareConstant(owner, "nan", code, ConstantArgument(nan));
  return owner;
}

// Returns the real64 descriptor, since that type is declared last, and declareRuntimeSupport
// passes it on as its own result. Reordering the last two calls would change what the registry's
// function returns.
TypeDescriptor* declareConstants(Declarations& types) {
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
  // Epsilon and mantissa belong together: epsilon is 2 to the power of 1 minus the mantissa bits.
  // With 24 bits that is 2^-23, or 1.1920928955078125e-07; with the 53 bits of real64 it is 2^-52,
  // or 2.220446049250313e-16.
  declareRealConstants(types, kF, 6, 1.1920928955078125e-07, 24, 3.4028234663852886e+38);
  return declareRealConstants(types, kD, 15, 2.220446049250313e-16, 53, 1.7976931348623157e+308);
}

// Compiled code may refer to these functions by name without the script ever mentioning them: the
// first four are helper names of the compiler runtime libraries, and fmodf belongs to the C
// library. Each name is tied to the address of a function in this process, so it must be spelled
// exactly as the generated code spells it.
void registerJitSymbols(Declarations& types) {
  types.defineAbsoluteSymbol("__divdi3", nativeAddress(&jitDivideInt64));
  types.defineAbsoluteSymbol("__powidf2", nativeAddress(&jitPowInt));
  types.defineAbsoluteSymbol("__fixunsdfdi", nativeAddress(&jitRealToUint64));
  types.defineAbsoluteSymbol("__fixunssfdi", nativeAddress(&jitReal32ToUint64));
  types.defineAbsoluteSymbol("fmodf", nativeAddress(&jitRemainderReal32));
}

// Binds the natives for output, messages, conversions, strings, files and encoding. Each function
// is a template argument, so the binder knows its C++ signature at compile time; the map codes are
// passed in for the signatures that need a script type spelled out. One script name may be bound
// many times, which makes the functions overloads of each other.
void declareStringAndConversionNatives(NativeBinder& bind, TypeCode mapOfString, TypeCode mapOfVar) {
  Declarations& types = bind.types();
  bind.global<&sourceLine>("source");
  bind.global<&printString>("print");
  // The same name has a plain form and a list form. The more<> argument gives the type of the
  // further arguments that a call may add.
  bind.global<&printList>("print", more<ScriptString*>);
  bind.global<&printLine>("println", more<ScriptString*>);
  bind.global<&flushAll>("flushall");
  bind.global<&messagingBroadcast>("broadcast");
  bind.global<&messagingBroadcastSync>("broadcast_sync");
  bind.global<&messagingBroadcastAsync>("broadcast_async");
  bind.global<&messagingSend>("send");

  // One overload for each source type, ending with VAR. A new primitive type needs an entry here,
  // in the typeof group and in the groups that convert from strings and to and from VAR.
  bind.global<&boolToString>("to");
  bind.global<&int8ToString>("to");
  bind.global<&uint8ToString>("to");
  bind.global<&int16ToString>("to");
  bind.global<&uint16ToString>("to");
  bind.global<&int32ToString>("to");
  bind.global<&uint32ToString>("to");
  bind.global<&int64ToString>("to");
  bind.global<&uint64ToString>("to");
  bind.global<&real32ToString>("to");
  bind.global<&real64ToString>("to");
  bind.global<&varToString>("to");

  bind.global<&typeofBool>("typeof");
  bind.global<&typeofInt8>("typeof");
  bind.global<&typeofUint8>("typeof");
  bind.global<&typeofInt16>("typeof");
  bind.global<&typeofUint16>("typeof");
  bind.global<&typeofInt32>("typeof");
  bind.global<&typeofUint32>("typeof");
  bind.global<&typeofInt64>("typeof");
  bind.global<&typeofUint64>("typeof");
  bind.global<&typeofReal32>("typeof");
  bind.global<&typeofReal64>("typeof");
  bind.global<&typeofString>("typeof");
  bind.global<&typeofCstr>("typeof");
  bind.global<&typeofVar>("typeof");
  bind.global<&toHex>("to_hex");

  bind.global<&cstrToString>("to");
  // From here on the string is the source, so these overloads of "to" differ in the type they
  // produce and not in what they take.
  bind.global<&stringToBool>("to");
  bind.global<&stringToInt8>("to");
  bind.global<&stringToUint8>("to");
  bind.global<&stringToInt16>("to");
  bind.global<&stringToUint16>("to");
  bind.global<&stringToInt32Native>("to");
  bind.global<&stringToUint32>("to");
  bind.global<&stringToInt64Native>("to");
  bind.global<&stringToUint64>("to");
  bind.global<&stringToReal32>("to");
  bind.global<&stringToReal64>("to");
  bind.global<&stringToVar>("to");

  // Most of the short names in this group match the operator codes of the Itanium C++ name
  // mangling, such as pl for +, eq for == and aS for =. Case matters: pl is + while pL is +=, so a
  // changed letter binds a different operator.
  bind.global<&stringConcat>("pl");
  bind.global<&stringEq>("eq");
  bind.global<&stringEqCstr>("eq");
  bind.global<&stringNe>("ne");
  bind.global<&stringLt>("lt");
  bind.global<&stringGe>("ge");
  bind.global<&stringGt>("gt");
  bind.global<&stringLe>("le");
  bind.global<&stringNot>("nt");
  bind.global<&stringAssign>("aS");
  bind.global<&stringAssignCstr>("aS");
  bind.global<&stringAppendAssign>("pL");
  bind.global<&stringAppendTo>("pS");
  bind.global<&stringIndex>("ix");
  bind.global<&stringDestroy>("D1");
  bind.global<&stringConcatList>("concat", more<ScriptString*>);
  bind.global<&stringLeft>("left");
  bind.global<&stringRight>("right");
  // A function pointer type carries no default arguments, so a form of a native with a different
  // argument list is a function of its own under the shared name. The same goes for replace and
  // levenshtein below.
  bind.global<&stringMidFrom>("mid");
  bind.global<&stringMid>("mid");
  bind.global<&stringUpper>("upper");
  bind.global<&stringLower>("lower");
  bind.global<&stringTrim>("trim");
  bind.global<&stringLtrim>("ltrim");
  bind.global<&stringRtrim>("rtrim");
  bind.global<&stringLengthNative>("length");
  // returns() states the script type of the result and params() that of the arguments, as join
  // does with the same map type. Split and join therefore agree on one type code, the one made by
  // declareRuntimeSupport.
  bind.global<&stringSplit>("split", returns(mapOfString));
  bind.global<&stringDsplit>("dsplit", returns(mapOfString));
  bind.global<&stringJoin>("join", params(mapOfString));
  bind.global<&stringInstr>("instr");
  bind.global<&stringInstrrev>("instrrev");
  bind.global<&stringReplaceFrom>("replace");
  bind.global<&stringReplace>("replace");
  bind.global<&md5Native>("md5");
  bind.global<&crc32Native>("crc32");
  bind.global<&debugString>("debug");
  bind.global<&debugBreak>("debugbreak");
  bind.global<&profileEnter>("profile_enter");
  bind.global<&profileLeave>("profile_leave");
  // Two script names lead to the same native, so a change to saveString shows under both. The
  // names load and load_string share loadString in the same way.
  bind.global<&saveString>("save_as");
  bind.global<&saveString>("save_string");
  bind.global<&saveUnicodeString>("save_unicode_string");
  bind.global<&saveBinaryString>("save_binary_string");
  bind.global<&loadString>("load");
  bind.global<&loadString>("load_string");
  bind.global<&loadUnicodeString>("load_unicode_string");
  bind.global<&loremIpsum>("lorem_ipsum");
  bind.global<&jsonNative>("json", returns(mapOfVar));
  // mapTypeOf returns a type code, so it can be applied to its own result to build a nested map.
  // This type is used by csv alone and is therefore made here instead of being passed in.
  const TypeCode mapOfMapOfString = types.mapTypeOf(mapOfString);
  bind.global<&csvNative>("csv", returns(mapOfMapOfString));
  bind.global<&cEncode>("c_encode");
  bind.global<&cDecode>("c_decode");
  bind.global<&quoteNative>("quote");
  bind.global<&unquoteNative>("unquote");
  bind.global<&stringChr>("chr");
  bind.global<&stringOrd>("ord");
  bind.global<&urlEncode>("url_encode");
  bind.global<&urlDecode>("url_decode");
  bind.global<&xmlEncode>("xml_encode");
  bind.global<&xmlDecode>("xml_decode");
  bind.global<&stringLevenshteinWeighted>("levenshtein");
  bind.global<&stringLevenshtein>("levenshtein");
  bind.global<&stringSoundex>("soundex");
  bind.global<&eregReplace>("ereg_replace");
  bind.global<&eregNative>("ereg");
  bind.global<&base64Encode>("base64_encode");
  bind.global<&base64Decode>("base64_decode");
  bind.global<&pathBasename>("basename");
  bind.global<&pathDirname>("dirname");
  bind.global<&pathExtension>("extension");
  bind.global<&pathFullpath>("fullpath");
  bind.global<&encryptNative>("encrypt");
  bind.global<&decryptNative>("decrypt");
  bind.global<&stringRepeat>("repeat");
  bind.global<&createGuid>("create_guid");
}

// Binds conversions to and from VAR and its operators. Names such as D1, pl and eq are already
// bound for strings; the operand types keep the two sets apart. The conversions between VAR and
// string are bound with the string natives.
void declareVarNatives(NativeBinder& bind) {
  Declarations& types = bind.types();
  bind.global<&varDestroy>("D1");
  bind.global<&boolToVar>("to");
  bind.global<&int8ToVar>("to");
  bind.global<&uint8ToVar>("to");
  bind.global<&int16ToVar>("to");
  bind.global<&uint16ToVar>("to");
  bind.global<&int32ToVar>("to");
  bind.global<&uint32ToVar>("to");
  bind.global<&int64ToVar>("to");
  bind.global<&uint64ToVar>("to");
  bind.global<&real32ToVar>("to");
  bind.global<&real64ToVar>("to");
  bind.global<&cstrToVar>("to");
  // The parameter's script type is given explicitly as a pointer to the object class.
  // pointerTypeOfCode starts from a type code, where pointerTypeOf starts from a descriptor.
  bind.global<&objectToVar>("to", params(types.pointerTypeOfCode(kClassObject)));

  // These overloads share their source and differ in the result, the mirror image of the group
  // above.
  bind.global<&varToBool>("to");
  bind.global<&varToInt8>("to");
  bind.global<&varToUint8>("to");
  bind.global<&varToInt16>("to");
  bind.global<&varToUint16>("to");
  bind.global<&varToInt32>("to");
  bind.global<&varToUint32>("to");
  bind.global<&varToInt64>("to");
  bind.global<&varToUint64>("to");
  bind.global<&varToReal32>("to");
  bind.global<&varToReal64>("to");

  bind.global<&varAdd>("pl");
  bind.global<&varBitAnd>("an");
  bind.global<&varDivide>("dv");
  bind.global<&varRemainder>("rm");
  bind.global<&varMultiply>("ml");
  bind.global<&varBitOr>("or");
  bind.global<&varShiftLeft>("ls");
  bind.global<&varShiftRight>("rs");
  bind.global<&varSubtract>("mi");
  bind.global<&varBitXor>("eo");
  bind.global<&varEq>("eq");
  bind.global<&varNe>("ne");
  bind.global<&varLt>("lt");
  bind.global<&varLe>("le");
  bind.global<&varGt>("gt");
  bind.global<&varGe>("ge");
  bind.global<&varAnd>("aa");
  bind.global<&varOr>("oo");
  bind.global<&varXor>("ee");
  bind.global<&varNegate>("ng");
  bind.global<&varComplement>("co");
  bind.global<&varNot>("nt");
  bind.global<&varAssign>("aS");
  // Only the four basic arithmetic operators have a compound assignment in this group; each is a
  // native separate from its plain operator, so a change in how VAR adds may concern both varAdd
  // and varAddAssign.
  bind.global<&varAddAssign>("pL");
  bind.global<&varDivideAssign>("dV");
  bind.global<&varMultiplyAssign>("mL");
  bind.global<&varSubtractAssign>("mI");
  bind.global<&raiseNative>("raise", more<VAR*>);
}

// Binds mathematics, the registry, the clipboard, dragging and other system calls. It needs the
// map of strings for registry_enum, and its last part depends on a class that another declarer
// provides.
void declareMathAndSystemNatives(NativeBinder& bind, TypeCode mapOfString) {
  Declarations& types = bind.types();
  bind.global<&mathCeil>("ceil");
  bind.global<&mathFloor>("floor");
  bind.global<&mathIsInfinity>("is_infinity");
  bind.global<&mathIsNan>("is_nan");
  bind.global<&mathAbs>("abs");
  bind.global<&mathAcos>("acos");
  bind.global<&mathAsin>("asin");
  bind.global<&mathAtan>("atan");
  bind.global<&mathAtan2>("atan2");
  bind.global<&mathCos>("cos");
  bind.global<&mathExp>("exp");
  // The script's log goes to mathLog10 and its ln to mathLn, so log differs from the C function of
  // that name, which is the natural logarithm.
  bind.global<&mathLog10>("log");
  bind.global<&mathLn>("ln");
  bind.global<&mathPowInt>("pow");
  bind.global<&mathPow>("pow");
  bind.global<&mathSin>("sin");
  bind.global<&mathSqrt>("sqrt");
  bind.global<&mathTan>("tan");
  bind.global<&mathToDegrees>("to_degrees");
  bind.global<&mathToRadians>("to_radians");
  bind.global<&mathSign>("sign");
  bind.global<&mathSinh>("sinh");
  bind.global<&mathCosh>("cosh");
  bind.global<&mathTanh>("tanh");
  bind.global<&mathLobyte>("lobyte");
  bind.global<&mathHibyte>("hibyte");
  bind.global<&mathLoword>("loword");
  bind.global<&mathHiword>("hiword");
  bind.global<&mathSrand>("srand");
  bind.global<&mathRand>("rand");
  bind.global<&mathRandScaled>("rand");
  bind.global<&uptimeNative>("uptime");
  bind.global<&fuptimeNative>("fuptime");
  // Overloads for 64-bit integers avoid a detour through real64, which holds integers exactly only
  // up to 2^53: 9007199254740993 would become 9007199254740992.
  bind.global<&mathAbsInt64>("abs");
  bind.global<&mathSignInt64>("sign");
  bind.global<&mathMax>("max", more<double>);
  bind.global<&mathMin>("min", more<double>);
  bind.global<&mathSum>("sum", more<double>);
  // as<> replaces one type of the signature, by parameter index or, with kResult, for the result.
  // It marks which side of the conversion is the angle, a distinction the two natives need in
  // order to be declared as opposites.
  bind.global<&angleToReal32>("to", as<0, kTypeAngle32>);
  bind.global<&real32ToAngle>("to", as<kResult, kTypeAngle32>);
  bind.global<&isOnline>("is_online");
  bind.global<&registryWriteString>("registry_write");
  bind.global<&registryWriteNumber>("registry_write");
  bind.global<&registryRead>("registry_read");
  bind.global<&registryEnum>("registry_enum", returns(mapOfString));
  bind.global<&messageBox>("message_box");
  bind.global<&toClipboard>("to_clipboard");
  bind.global<&fromClipboard>("from_clipboard");
  bind.global<&evalNative>("eval");
  bind.global<&dragText>("drag_text");
  bind.global<&sleepNative>("sleep");
  // The image_source class comes from its own Declarer; without it the
  // parameter is an untyped pointer.
  TypeDescriptor* imageSource = types.findClass("image_source");
  // The lookup happens once per run, so image_source must already be declared in this object for
  // the parameter to get its typed pointer.
  const TypeCode imageSourcePointer = imageSource != nullptr ? types.pointerTypeOf(imageSource) : kTypeUntypedPointer;
  bind.global<&setDragImage>("set_drag_image", params(imageSourcePointer));
  bind.global<&setDragDescription>("set_drag_description");
  bind.global<&copyrightInfo>("copyright_info");
}

// The constructor runs during static initialisation and registers the function under this key, so
// no call to it is needed here.
const DeclarerRegistrar registrar("globals:runtime", declareRuntimeSupport);

}  // namespace

// Gives 0 before the first run. While a later run is still binding, it gives the number of the run
// before.
size_t lastRuntimeNativeCount() { return lastNativeCount.load(); }

TypeDescriptor* declareRuntimeSupport(Declarations& types) {
  const TypeCode mapOfString = types.mapTypeOf(kTypeString);
  const TypeCode mapOfVar = types.mapTypeOf(kTypeVar);
  registerJitSymbols(types);
  NativeBinder natives(types);
  declareStringAndConversionNatives(natives, mapOfString, mapOfVar);
  declareVarNatives(natives);
  declareMathAndSystemNatives(natives, mapOfString);
  // Read after the last group, so that all three are included. The symbols and constants go
  // straight to types and are not part of the binder's count.
  lastNativeCount.store(natives.count());
  return declareConstants(types);
}

}  // namespace quarix
