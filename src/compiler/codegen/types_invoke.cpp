// Types: running compiled script functions from C++ (event handlers, the
// drag-and-drop callbacks). A call whose arguments are all scalar constants
// goes straight to the machine code through libffi, which follows the SysV
// x86-64 calling convention for the function's own parameter types; any
// other call, or one whose result is wanted, runs through a stub unit
// compiled for it and freed afterwards.
#include <ffi.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>

#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/raw_ostream.h>

#include "compiler/cache/code_cache_marks.h"
#include "compiler/jit/jit.h"
#include "script/name_table.h"
#include "script/record_layouts.h"
#include "compiler/codegen/types.h"
#include "support/log.h"
#include "script/script_string.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// Arguments beyond this count make callCompiledDirect return false before it prepares anything:
// nine can go through libffi, ten go to callViaStub.
constexpr size_t kMostDirectArguments = 9;
constexpr const char* kGuardMessage = "Runtime exception caught while executing '%s'";

// The further parameters of each event handler after the target object.
enum class HandlerShape { none, text, drop, pen, fiveInts, fourInts, threeInts, twoInts };

// One row ties an exact handler name to a shape, and handlerParameterCodes expands the shape into
// type codes. The target object is not part of the shape; hasEventHandler puts it in front.
struct HandlerParameters {
  const char* name;
  HandlerShape shape;
};

// A handler that takes values besides its target has to be listed here. A name without a row
// counts as having none, so hasEventHandler would then look for a signature with the target alone,
// or with no parameters.
constexpr HandlerParameters kHandlerParameters[] = {
    {"on_drive_mount", HandlerShape::text},      {"on_drive_unmount", HandlerShape::text},
    {"on_error", HandlerShape::text},            {"on_external_url_open", HandlerShape::text},
    {"on_fatal_error", HandlerShape::text},      {"on_receive", HandlerShape::text},
    {"on_status_change", HandlerShape::text},    {"on_title_change", HandlerShape::text},
    {"on_url_change", HandlerShape::text},       {"on_drop", HandlerShape::drop},
    {"on_pen_down", HandlerShape::pen},          {"on_pen_move", HandlerShape::pen},
    {"on_raw_mouse_wheel", HandlerShape::fiveInts}, {"on_touch_down", HandlerShape::fiveInts},
    {"on_touch_gesture", HandlerShape::fiveInts},   {"on_touch_move", HandlerShape::fiveInts},
    {"on_touch_up", HandlerShape::fiveInts},        {"on_mouse_hwheel", HandlerShape::fourInts},
    {"on_mouse_wheel", HandlerShape::fourInts},     {"on_raw_mouse_down", HandlerShape::fourInts},
    {"on_raw_mouse_move", HandlerShape::fourInts},  {"on_raw_mouse_up", HandlerShape::fourInts},
    {"on_drag_complete", HandlerShape::threeInts},  {"on_drag_enter", HandlerShape::threeInts},
    {"on_drag_move", HandlerShape::threeInts},      {"on_mouse_click", HandlerShape::threeInts},
    {"on_mouse_double_click", HandlerShape::threeInts}, {"on_mouse_down", HandlerShape::threeInts},
    {"on_mouse_down_outside", HandlerShape::threeInts}, {"on_mouse_dwell", HandlerShape::threeInts},
    {"on_mouse_enter", HandlerShape::threeInts},    {"on_mouse_move", HandlerShape::threeInts},
    {"on_mouse_up", HandlerShape::threeInts},       {"on_next_mouse_down", HandlerShape::threeInts},
    {"on_pen_gesture", HandlerShape::threeInts},    {"on_key_down", HandlerShape::twoInts},
    {"on_key_down_sink", HandlerShape::twoInts},    {"on_key_press", HandlerShape::twoInts},
    {"on_key_up", HandlerShape::twoInts},           {"on_pen_double_tap", HandlerShape::twoInts},
    {"on_pen_dwell", HandlerShape::twoInts},        {"on_pen_over", HandlerShape::twoInts},
    {"on_pen_tap", HandlerShape::twoInts},          {"on_pen_up", HandlerShape::twoInts},
    {"on_progress", HandlerShape::twoInts},
};

// The scan does not stop at a match, so if a name were listed twice the later row would win. For
// example, on_pen_down gives {int32, int32, real32}, and an unlisted name gives an empty list.
std::vector<TypeCode> handlerParameterCodes(const std::string& name) {
  HandlerShape shape = HandlerShape::none;
  for (const HandlerParameters& entry : kHandlerParameters) {
    if (name == entry.name) shape = entry.shape;
  }
  switch (shape) {
    case HandlerShape::text: return {kTypeCstr};
    case HandlerShape::drop: return {kTypeInt32, kTypeInt32, kTypeCstr, kTypeCstr};
    case HandlerShape::pen: return {kTypeInt32, kTypeInt32, kTypeReal32};
    case HandlerShape::fiveInts: return std::vector<TypeCode>(5, kTypeInt32);
    case HandlerShape::fourInts: return std::vector<TypeCode>(4, kTypeInt32);
    case HandlerShape::threeInts: return std::vector<TypeCode>(3, kTypeInt32);
    case HandlerShape::twoInts: return std::vector<TypeCode>(2, kTypeInt32);
    case HandlerShape::none: break;
  }
  return {};
}

std::string objectNameText(const void* record) {
  if (record == nullptr) return "(null)";
  const int32_t nameRef = static_cast<const ObjectHeaderLayout*>(record)->nameRef;
  // The conditional yields a temporary string, which the reference keeps alive to the end of the
  // function. References of zero or below never reach the name table and end as "(null)", like an
  // empty name.
  const std::string& name = nameRef > 0 ? internedName(nameRef) : std::string();
  return name.empty() ? "(null)" : name;
}

// One argument as the machine code receives it.
struct NativeArgument {
  ffi_type* type = nullptr;
  // libffi takes each argument as a pointer to its value, and this is the storage pointed at.
  // Eight bytes hold the widest scalar that nativeType accepts.
  alignas(8) unsigned char bytes[8] = {};
  template <typename T>
  void set(T value) {
    // The value is copied to the start of the bytes, where libffi reads as many as the chosen ffi
    // type has. The type passed to set must therefore be as wide as the field type says, or the
    // call reads leftover zeros or half a value.
    static_assert(sizeof(T) <= sizeof bytes);
    std::memcpy(bytes, &value, sizeof value);
  }
};

// An i1 travels as a whole byte. Widths outside this list, such as i128, give null, which makes
// callCompiledDirect refuse the call and leave it to the stub.
ffi_type* integerType(unsigned bits, bool isUnsigned) {
  switch (bits) {
    case 1:
    case 8: return isUnsigned ? &ffi_type_uint8 : &ffi_type_sint8;
    case 16: return isUnsigned ? &ffi_type_uint16 : &ffi_type_sint16;
    case 32: return isUnsigned ? &ffi_type_uint32 : &ffi_type_sint32;
    case 64: return isUnsigned ? &ffi_type_uint64 : &ffi_type_sint64;
    default: return nullptr;
  }
}

// The libffi type of a scalar LLVM type; null for aggregates.
ffi_type* nativeType(llvm::Type* type, bool isUnsigned) {
  // Void is meant for return types only; callCompiledDirect turns it down for a parameter.
  if (type->isVoidTy()) return &ffi_type_void;
  if (type->isIntegerTy()) return integerType(type->getIntegerBitWidth(), isUnsigned);
  if (type->isFloatTy()) return &ffi_type_float;
  if (type->isDoubleTy()) return &ffi_type_double;
  if (type->isPointerTy()) return &ffi_type_pointer;
  return nullptr;
}

// Exceptions thrown by the script code end here as a log line, so the code after runGuarded still
// runs: callCompiledDirect releases its strings there and callViaStub its module. The text is
// passed as an argument of the format, so a percent sign in it does no harm.
template <typename Call>
void runGuarded(const std::string& text, Call&& call) {
  try {
    call();
  } catch (const std::exception&) {
    logPrintf(kLogError, kGuardMessage, text.c_str());
  } catch (...) {
    logPrintf(kLogError, kGuardMessage, text.c_str());
  }
}

}  // namespace

// The address itself becomes an integer constant in the IR, which constantAddress can turn back
// into a pointer. The characters are not copied, so the text must stay in place until the call has
// run.
TypedValue* Types::runtimeTextArgument(const char* text) {
  auto* pointer = llvm::PointerType::get(context(), 0);
  if (text == nullptr) return makeValue(kTypeCstr, llvm::ConstantPointerNull::get(pointer));
  llvm::Constant* address =
      llvm::ConstantInt::get(llvm::Type::getInt64Ty(context()), reinterpret_cast<uintptr_t>(text));
  return makeValue(kTypeCstr, llvm::ConstantExpr::getIntToPtr(address, pointer));
}

// A non-null record must begin with an ObjectHeaderLayout, because its type is read to give the
// argument the pointer type of its own class. A null record, or a type that is not a class, keeps
// the general kClassObjectPointer.
TypedValue* Types::runtimeObjectArgument(const void* record) {
  TypeCode code = kClassObjectPointer;
  if (record != nullptr) {
    const TypeCode recordType = static_cast<const ObjectHeaderLayout*>(record)->type;
    if (TypeDescriptor* descriptor = typeDescriptor(recordType); descriptor && descriptor->kind == TypeKind::klass) {
      code = pointerTypeOf(descriptor);
    }
  }
  auto* pointer = llvm::PointerType::get(context(), 0);
  if (record == nullptr) return makeValue(code, llvm::ConstantPointerNull::get(pointer));
  llvm::Constant* address =
      llvm::ConstantInt::get(llvm::Type::getInt64Ty(context()), reinterpret_cast<uintptr_t>(record));
  return makeValue(code, llvm::ConstantExpr::getIntToPtr(address, pointer));
}

// Turns a boxed value into a constant that callCompiled can recognise. A null box and the codes
// none and void give null, and integers narrower than 32 bits become int32. The caller must keep
// texts alive until the call is done: converted strings live there, and a deque does not move its
// elements when it grows at the end, so earlier c_str pointers stay valid.
TypedValue* Types::runtimeArgumentOfVar(const VarLayout* box, std::deque<std::string>& texts) {
  if (box == nullptr) return nullptr;
  // The parameter is only a tag that picks T. Copying from the start of the payload takes its low
  // bytes, as x86-64 is little-endian: a payload of 0x1FF read as uint8 gives 0xFF.
  auto low = [box]<typename T>(T) {
    T value;
    std::memcpy(&value, &box->payload, sizeof value);
    return value;
  };
  switch (box->type) {
    case kTypeNone:
    case kTypeVoid: return nullptr;
    case kTypeBool:
    case kTypeUint8: return int32Constant(low(uint8_t{}));
    case kTypeUint16: return int32Constant(low(uint16_t{}));
    case kTypeInt8: return int32Constant(low(int8_t{}));
    case kTypeInt16: return int32Constant(low(int16_t{}));
    case kTypeInt32: return int32Constant(low(int32_t{}));
    case kTypeUint32:
    case kTypeColor: return uint32Constant(low(uint32_t{}));
    case kTypeUint64: {
      // The constant is built from two halves, low word first: 0x0000000100000002 is passed as 2
      // and 1.
      const auto bits = static_cast<uint64_t>(box->payload.integer);
      return uint64Constant(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
    }
    case kTypeInt64:
    case kTypeDatetime:
    case kTypeTimeUnix: {
      const auto bits = static_cast<uint64_t>(box->payload.integer);
      return int64Constant(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
    }
    case kTypeReal32: return real32Constant(low(float{}));
    case kTypeReal64: return real64Constant(box->payload.real);
    case kTypeString:
      texts.push_back(toUtf8OrEmpty(static_cast<const ScriptString*>(box->payload.pointer)));
      return runtimeTextArgument(texts.back().c_str());
    case kTypeCstr: return runtimeTextArgument(static_cast<const char*>(box->payload.pointer));
    default:
      // Only a class code says the payload is an object record with a header to read.
      if (box->type >= 0) return runtimeObjectArgument(box->payload.pointer);
      // A negative code not handled above says nothing about a header, so the address is passed on
      // without reading what it points to.
      return pointerConstant(box->payload.pointer, kClassObjectPointer);
  }
}

namespace {

// The native address a constant pointer argument stands for. Module globals
// are only read while their module is the one being built.
bool constantAddress(const TypedValue* argument, const llvm::Module* module,
                     const std::unordered_map<std::string, const void*>& symbols, const void*& address) {
  // The return value tells whether the address is known, and the address may still be null: a null
  // constant gives true with a null address. Callers must test the result, not the pointer.
  const llvm::Value* value = argument->value;
  if (llvm::isa<llvm::ConstantPointerNull>(value)) {
    address = nullptr;
    return true;
  }
  // This undoes what runtimeTextArgument and runtimeObjectArgument build: an inttoptr of a plain
  // integer.
  if (const auto* cast = llvm::dyn_cast<llvm::ConstantExpr>(value); cast && cast->getOpcode() == llvm::Instruction::IntToPtr) {
    if (const auto* integer = llvm::dyn_cast<llvm::ConstantInt>(cast->getOperand(0))) {
      address = reinterpret_cast<const void*>(static_cast<uintptr_t>(integer->getZExtValue()));
      return true;
    }
    return false;
  }
  if (module == nullptr) return false;
  for (const llvm::GlobalVariable& global : module->globals()) {
    // Globals are compared by identity, and the name is looked up only once the global is known to
    // belong to this module. One without an entry in symbols has no known address, and
    // callCompiled then takes the stub.
    if (&global != value) continue;
    auto found = symbols.find(global.getName().str());
    if (found == symbols.end()) return false;
    address = found->second;
    return true;
  }
  return false;
}

}  // namespace

// Runs each function of that name whose signature fits, not just the best fit. With an owner only
// methods are considered, and an owner that is not a class runs nothing.
void Types::invokeByName(TypeDescriptor* owner, const std::string& name, bool variadicAllowed, TypeCode result,
                         const std::vector<TypedValue*>& arguments) {
  const int32_t id = internName(name);
  if (owner != nullptr) {
    if (owner->kind == TypeKind::klass) invokeMethodsByName(owner, id, variadicAllowed, result, arguments);
    return;
  }
  // The fitting codes are collected before any of them runs, so the walk over functionNames is
  // over by the time script code or a stub compilation can start.
  std::vector<TypeCode> fitting;
  for (TypeCode code : functionNames.named(id)) {
    const TypeDescriptor* functor = typeDescriptor(code);
    // Only functors owned by this object itself are taken; one of the same name under another
    // owner is passed over.
    if (functor == nullptr || functor->owner != this) continue;
    if (matchSignatureValues(functor, variadicAllowed, result, arguments) >= 0) fitting.push_back(code);
  }
  for (TypeCode code : fitting) callCompiled(makeValue(code, typeDescriptor(code)->function), arguments, false);
}

// Visits the members from last to first, then the bases from last to first, each with its own
// bases. For a class with bases A and B the order is its own methods, B's, then A's. A match does
// not end the search, so a fitting base method runs as well as the derived one.
void Types::invokeMethodsByName(TypeDescriptor* owner, int32_t nameId, bool variadicAllowed, TypeCode result,
                                const std::vector<TypedValue*>& arguments) {
  if (owner == nullptr) return;
  for (auto member = owner->members.rbegin(); member != owner->members.rend(); ++member) {
    if ((*member)->nameId != nameId) continue;
    TypeDescriptor* functor = methodFunctorOf(*member);
    if (matchSignatureValues(functor, variadicAllowed, result, arguments) < 0) continue;
    callCompiled(makeValue(functor->code, functor->function), arguments, false);
  }
  for (auto base = owner->bases.rbegin(); base != owner->bases.rend(); ++base) {
    invokeMethodsByName(*base, nameId, variadicAllowed, result, arguments);
  }
}

// Builds the signature to look for from the object's own type and the table. For on_key_up that is
// {type, int32, int32} on an object and {int32, int32} without one. An object whose type is
// unknown or not a class has no handler.
bool Types::hasEventHandler(const std::string& handlerName, const void* object) {
  std::vector<TypeCode> codes;
  TypeDescriptor* owner = nullptr;
  if (object != nullptr) {
    const TypeCode type = static_cast<const ObjectHeaderLayout*>(object)->type;
    owner = typeDescriptor(type);
    if (owner == nullptr || owner->kind != TypeKind::klass) return false;
    codes.push_back(type);
  }
  for (TypeCode code : handlerParameterCodes(handlerName)) codes.push_back(code);
  return functionExists(owner, handlerName, false, kTypeVoid, codes);
}

// Writes out the call as text for the log and, in the same pass, finds out whether each argument
// is a constant it can read. If so, and no result is wanted, callCompiledDirect is tried first;
// otherwise the call is compiled as a stub. A function not in compiledFunctors is not run, and the
// result is empty.
CompiledResult Types::callCompiled(TypedValue* function, const std::vector<TypedValue*>& arguments,
                                   bool resultWanted) {
  if (function == nullptr || compiledFunctors.count(function->code) == 0) return {};
  const TypeDescriptor* functor = typeDescriptor(function->code);
  if (functor == nullptr || functor->kind != TypeKind::functor) return {};
  std::string text = functor->name + "(";
  bool unknown = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += ", ";
    const TypedValue* argument = arguments[i];
    const llvm::Value* value = argument ? argument->value : nullptr;
    char buffer[64];
    const void* address = nullptr;
    if (const auto* integer = llvm::dyn_cast_or_null<llvm::ConstantInt>(value)) {
      // The type code decides how the bits are widened: an i8 of 0xFF prints as 255 when unsigned
      // and as -1 when signed. Bool goes the unsigned way because a true i1, sign-extended, would
      // print as -1.
      if (isUnsignedInteger(argument->code) || argument->code == kTypeBool) {
        std::snprintf(buffer, sizeof buffer, "%" PRIu64, integer->getValue().getZExtValue());
      } else {
        std::snprintf(buffer, sizeof buffer, "%" PRId64, integer->getValue().getSExtValue());
      }
      text += buffer;
    } else if (const auto* real = llvm::dyn_cast_or_null<llvm::ConstantFP>(value); real && argument->code == kTypeReal32 && real->getType()->isFloatTy()) {
      // Seven significant digits hide the tail that widening to double brings out: 0.1f prints as
      // 0.1, not 0.1000000015.
      std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(real->getValueAPF().convertToFloat()));
      text += buffer;
    } else if (value != nullptr && argument->code == kTypeCstr &&
               constantAddress(argument, module, absoluteSymbols_, address)) {
      text.append("'").append(escapeForDisplay(static_cast<const char*>(address))).append("'");
    } else if (value != nullptr && isPointer(argument->code) &&
               constantAddress(argument, module, absoluteSymbols_, address)) {
      text += objectNameText(address);
    } else {
      text += "(unknown)";
      unknown = true;
    }
  }
  text += ")";
  if (unknown || resultWanted) {
    CompiledResult result = callViaStub(functor, function, arguments);
    return resultWanted ? result : CompiledResult{};
  }
  // False from the direct path means that nothing has run yet, so the stub cannot run the function
  // a second time.
  if (!callCompiledDirect(text, functor, arguments)) callViaStub(functor, function, arguments);
  return {};
}

// Each return of false comes before ffi_call, and callCompiled relies on this. True means the call
// is dealt with, even if it threw or there was no code to run.
bool Types::callCompiledDirect(const std::string& callText, const TypeDescriptor* functor,
                               const std::vector<TypedValue*>& arguments) {
  if (functor == nullptr || functor->variadic || arguments.size() > kMostDirectArguments) return false;
  llvm::FunctionType* type = functionType(functor);
  if (type == nullptr || type->getNumParams() != arguments.size()) return false;
  ffi_type* resultType = nativeType(type->getReturnType(), isUnsignedInteger(functor->returnCode));
  if (resultType == nullptr) return false;

  // Sized once and never grown, because the values array built later points into these elements.
  std::vector<NativeArgument> natives(arguments.size());
  // Owns the script strings made for this call. Each way out from here on has to call
  // releaseStrings, or they leak.
  std::vector<ScriptString*> madeStrings;
  auto releaseStrings = [&madeStrings] {
    for (ScriptString* string : madeStrings) releaseScriptString(string);
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const TypedValue* argument = arguments[i];
    const TypeCode param = functor->paramCodes[i];
    llvm::Type* paramType = type->getParamType(static_cast<unsigned>(i));
    NativeArgument& native = natives[i];
    // Signedness matters for narrow types, as libffi widens them to a full register: 0xFFFF
    // arrives as 65535 from a uint16 and as -1 from a sint16.
    native.type = nativeType(paramType, isUnsignedInteger(param) || param == kTypeBool);
    if (native.type == nullptr || native.type == &ffi_type_void || argument == nullptr) {
      releaseStrings();
      return false;
    }
    const llvm::Value* value = argument->value;
    const void* address = nullptr;
    bool made = true;
    if (const auto* integer = llvm::dyn_cast_or_null<llvm::ConstantInt>(value)) {
      const bool fromUnsigned = isUnsignedInteger(argument->code) || argument->code == kTypeBool;
      // The value is widened by the argument's own type first and then cut or converted to the
      // parameter's. An int32 of -1 becomes 64 one bits, which gives 0xFFFF for an i16 and -1.0
      // for a double; a uint32 of 0xFFFFFFFF gives 4294967295.0.
      const uint64_t bits = fromUnsigned ? integer->getValue().getZExtValue()
                                         : static_cast<uint64_t>(integer->getValue().getSExtValue());
      const double real = fromUnsigned ? static_cast<double>(bits) : static_cast<double>(static_cast<int64_t>(bits));
      // Tests for nonzero rather than cutting to a byte: 256 is true for an i1 parameter, while an
      // i8 parameter receives 0.
      if (paramType->isIntegerTy(1)) native.set<uint8_t>(bits != 0);
      else if (paramType->isIntegerTy(8)) native.set(static_cast<uint8_t>(bits));
      else if (paramType->isIntegerTy(16)) native.set(static_cast<uint16_t>(bits));
      else if (paramType->isIntegerTy(32)) native.set(static_cast<uint32_t>(bits));
      else if (paramType->isIntegerTy(64)) native.set(bits);
      else if (paramType->isFloatTy()) native.set(static_cast<float>(real));
      else if (paramType->isDoubleTy()) native.set(real);
      else made = false;
    } else if (const auto* fp = llvm::dyn_cast_or_null<llvm::ConstantFP>(value)) {
      // APFloat must be read in its own format, so a float constant goes through convertToFloat.
      // For an integer parameter the cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2;
      // parameters of 8 or 16 bits are left to the stub.
      const double real = fp->getType()->isFloatTy() ? static_cast<double>(fp->getValueAPF().convertToFloat())
                                                     : fp->getValueAPF().convertToDouble();
      if (paramType->isFloatTy()) native.set(static_cast<float>(real));
      else if (paramType->isDoubleTy()) native.set(real);
      else if (paramType->isIntegerTy(32)) native.set(static_cast<int32_t>(real));
      else if (paramType->isIntegerTy(64)) native.set(static_cast<int64_t>(real));
      else made = false;
    } else if (value != nullptr && paramType->isPointerTy() && constantAddress(argument, module, absoluteSymbols_, address)) {
      if (argument->code == kTypeCstr) {
        // The handler takes a script string: a new one per call, given back afterwards.
        if (param != kTypeString) made = false;
        ScriptString* string = address ? scriptStringFromStdString(static_cast<const char*>(address)) : nullptr;
        // Recorded even when made is already false, so that the exit below releases the string
        // too.
        if (string != nullptr) madeStrings.push_back(string);
        native.set(static_cast<const void*>(string));
      } else {
        native.set(address);
      }
    } else {
      made = false;
    }
    if (!made) {
      releaseStrings();
      return false;
    }
  }

  void* code = lookupSymbol(functor->mangledName);
  // Returning true here keeps callCompiled from compiling a stub for a function that has no code.
  if (code == nullptr) {
    releaseStrings();
    return true;  // nothing to run: skipped as a function without a body
  }
  std::vector<ffi_type*> types;
  std::vector<void*> values;
  // The loop must take references: the addresses stored are those of the bytes inside natives, and
  // a copy would be gone after each round. The types array also has to outlive ffi_call, since the
  // cif keeps a pointer to it.
  for (NativeArgument& native : natives) {
    types.push_back(native.type);
    values.push_back(native.bytes);
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), resultType, types.data()) != FFI_OK) {
    releaseStrings();
    return false;
  }
  // The result is dropped, but libffi still writes it, and small integers are written as a full
  // register. Sixteen bytes hold any return type nativeType accepts.
  alignas(16) unsigned char result[16] = {};
  runGuarded(callText, [&] { ffi_call(&cif, reinterpret_cast<void (*)()>(code), result, values.data()); });
  releaseStrings();
  return true;
}

// Compiles a function that takes one pointer, makes the call and stores the result through it;
// then runs it once and frees it. The builder, module, string globals and temporaries are shared
// with whatever is being compiled, so they are set aside first and put back before the stub runs.
// Code compiled during the run thus meets the earlier unit, not the stub's.
CompiledResult Types::callViaStub(const TypeDescriptor* functor, TypedValue* function,
                                  const std::vector<TypedValue*>& arguments) {
  if (functor == nullptr || function == nullptr) return {};
  llvm::IRBuilder<>& builder = Jit::instance().builder();
  llvm::LLVMContext& ctx = context();

  // The stub is a unit of its own; what is being built is set aside.
  llvm::BasicBlock* savedBlock = builder.GetInsertBlock();
  llvm::BasicBlock::iterator savedPoint = builder.GetInsertPoint();
  std::unique_ptr<llvm::Module> savedOwned = std::move(ownedModule_);
  llvm::Module* savedModule = module;
  std::map<int32_t, TypedValue*> savedStrings = std::move(stringGlobals);
  std::vector<TypedValue*> savedTemporaries = std::move(temporaries);
  // Moved-from containers are not guaranteed to be empty. A leftover string global would tie the
  // stub to another module, and a leftover temporary would be destroyed inside it.
  stringGlobals.clear();
  temporaries.clear();

  // The counter makes each name new. The same name serves the module, the function and the lookup
  // that later fetches the code.
  const std::string name = "quarix.stub." + std::to_string(serial()) + "." + std::to_string(++stubCounter);
  ownedModule_ = Jit::instance().newModule(name);
  module = ownedModule_.get();
  // Its arguments are this process's addresses, and it runs once.
  markUncached(*module);
  auto* pointer = llvm::PointerType::get(ctx, 0);
  llvm::Function* stub = llvm::Function::Create(llvm::FunctionType::get(llvm::Type::getVoidTy(ctx), {pointer}, false),
                                                llvm::GlobalValue::ExternalLinkage, name, module);
  builder.SetInsertPoint(llvm::BasicBlock::Create(ctx, "", stub));
  TypedValue* call = emitCall(function, arguments);
  llvm::Type* resultType = nullptr;
  if (call != nullptr && call->value != nullptr && !call->value->getType()->isVoidTy()) {
    // The result is returned, not destroyed.
    std::erase(temporaries, call);
    // The remaining temporaries of the call are destroyed while the builder is still in the stub,
    // ahead of its return.
    destroyTemporaries();
    resultType = call->value->getType();
    builder.CreateStore(call->value, stub->getArg(0));
  } else {
    destroyTemporaries();
  }
  builder.CreateRetVoid();
  // If no block was set aside, nothing sets the builder again below, and it must not keep pointing
  // into a module that is about to be handed over or freed.
  builder.ClearInsertionPoint();

  std::string problems;
  llvm::raw_string_ostream problemStream(problems);
  // verifyFunction returns true when it finds a problem. A null call skips it and, having no text
  // to show, is not logged below either.
  const bool broken = call == nullptr || llvm::verifyFunction(*stub, &problemStream);
  ModuleTracker tracker;
  if (!broken) {
    bindPendingSymbols();
    tracker = jitUnitOf(Jit::instance().addModule(dylib(), std::move(ownedModule_)));
  } else if (call != nullptr) {
    logPrintf(kLogError, "the call stub of '%s' does not verify: %s", functor->name.c_str(), problems.c_str());
  }

  // A stub that was not handed to the JIT is still owned here, and this assignment frees it.
  ownedModule_ = std::move(savedOwned);
  module = savedModule;
  stringGlobals = std::move(savedStrings);
  temporaries = std::move(savedTemporaries);
  if (savedBlock != nullptr) builder.SetInsertPoint(savedBlock, savedPoint);

  CompiledResult result;
  if (!tracker) return result;
  if (void* code = lookupSymbol(name)) {
    std::vector<unsigned char> bytes(16);
    if (resultType != nullptr) {
      // The buffer is never below 16 bytes and grows for larger results: an int32 uses 16, a
      // 24-byte aggregate 24.
      bytes.resize(std::max<size_t>(16, Jit::instance().dataLayout().getTypeAllocSize(resultType)));
    }
    // If the call throws before the store, the buffer stays zeroed and is still returned under the
    // function's return code.
    runGuarded(functor->name, [&] { reinterpret_cast<void (*)(void*)>(code)(bytes.data()); });
    if (resultType != nullptr) {
      result.code = functor->returnCode;
      // The bytes hold the value as the stub stored it, left undestroyed, so they remain usable
      // after the stub's code is gone.
      result.bytes = std::move(bytes);
    }
  }
  // The module is released only after the stub has returned or thrown, since its code must stay
  // mapped while it runs.
  releaseModule(tracker);
  return result;
}

}  // namespace quarix
