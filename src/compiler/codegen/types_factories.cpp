// Types: construction, the descriptor factories, mangling and typed values.
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <llvm/ADT/APInt.h>
#include <llvm/ADT/SmallVector.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/Module.h>

#include "compiler/cache/code_cache_marks.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/literal_text.h"
#include "script/name_table.h"
#include "compiler/tiers/pass_pipelines.h"
#include "compiler/cache/sha256_digest.h"
#include "script/record_layouts.h"
#include "compiler/codegen/types.h"

namespace quarix {
namespace {
// Creates the type descriptors and typed values that code generation works with. Factories for
// derived types append to userTypes, where the position becomes the type code, and link the new
// descriptor to its element or target. Constants pass through makeValue, which shares one typed
// value per LLVM value and type code. Addresses of process memory become either plain integers
// cast to pointers or named globals; absoluteSymbols_ records which address each name stands for,
// and constantText reads it back to print strings.
std::atomic<uint64_t> nextSerial{1};
}

// Sized for the runtime library's declarations (some 1,400 types, as many
// typed values and bound natives), so that declaring them never regrows these.
constexpr size_t kBuiltinDeclarationRoom = 2048;

// The atomic counter gives each instance its own serial, even when instances are made on several
// threads or one reuses the address of a destroyed one. It starts at 1, so 0 is not handed out.
Types::Types() : serial_(nextSerial++), valueCache_(kBuiltinDeclarationRoom) {
  userTypes.reserve(kBuiltinDeclarationRoom);
  absoluteSymbols_.reserve(kBuiltinDeclarationRoom);
}

Types::~Types() {
  for (auto& release : retainedTrees_) release();
  // A null dylib_ means that there is none to remove.
  if (dylib_ != nullptr) Jit::instance().removeLayerDylib(dylib_);
}

llvm::LLVMContext& Types::context() const { return Jit::instance().context(); }

// Stamps the descriptor with its owner but gives it no code and enters it in no table; that is
// left to the callers.
TypeDescriptor* Types::newDescriptor(TypeKind kind) {
  TypeDescriptor* descriptor = descriptorStore_.make();
  descriptor->kind = kind;
  descriptor->owner = this;
  descriptor->ownerSerial = serial_;
  return descriptor;
}

TypeDescriptor* Types::appendUserType(TypeKind kind) {
  TypeDescriptor* descriptor = newDescriptor(kind);
  // The code is the index the entry is about to take, so it must be read before the push: with 5
  // entries the new type gets code 5. Removing or reordering entries would make codes held
  // elsewhere point at the wrong type.
  descriptor->code = static_cast<TypeCode>(userTypes.size());
  userTypes.push_back(descriptor);
  return descriptor;
}

// The caller supplies the code, and the descriptor is not appended to userTypes here.
TypeDescriptor* Types::newBasicType(const std::string& name, const std::string& mangledName, TypeCode code,
                                    llvm::Type* type) {
  TypeDescriptor* descriptor = newDescriptor(TypeKind::basic);
  descriptor->name = name;
  descriptor->mangledName = mangledName;
  descriptor->code = code;
  descriptor->nameId = internName(name);
  descriptor->llvmType = type;
  return descriptor;
}

TypeDescriptor* Types::newPointerType(TypeDescriptor* target) {
  TypeDescriptor* descriptor = appendUserType(TypeKind::pointer);
  // The pointer shares its target's plain name; only the mangled name, with its leading P, tells
  // them apart, which is why the nameId below is made from that one.
  descriptor->name = target->name;
  descriptor->mangledName = "P" + target->mangledName;
  descriptor->nameId = internName(descriptor->mangledName);
  descriptor->llvmType = llvm::PointerType::get(context(), 0);
  descriptor->components = {target};
  descriptor->definition = target->definition;
  // Links the target to this pointer type. A second call for the same target would make another
  // descriptor with another code and replace the link.
  target->pointerType = descriptor;
  return descriptor;
}

llvm::FunctionType* Types::functorLlvmType(bool variadic, TypeCode returnCode,
                                           const std::vector<TypeCode>& paramCodes) const {
  // A return code without a descriptor means void.
  llvm::Type* result = typeDescriptor(returnCode) ? llvmType(returnCode) : llvm::Type::getVoidTy(context());
  llvm::SmallVector<llvm::Type*, 8> params;
  // The count comes before the declared parameters, so a variadic function with one float
  // parameter has the LLVM parameters (i32, float, ...). Callers must pass it in that place.
  if (variadic) params.push_back(llvm::Type::getInt32Ty(context()));  // the count of variable arguments
  for (TypeCode code : paramCodes) {
    if (typeDescriptor(code) != nullptr) params.push_back(llvmType(code));
  }
  return llvm::FunctionType::get(result, params, variadic);
}

TypeDescriptor* Types::newFunctorType(const std::string& name, bool variadic, TypeCode returnCode,
                                      std::vector<TypeCode> paramCodes, MethodEmitter inlineEmitter) {
  TypeDescriptor* descriptor = appendUserType(TypeKind::functor);
  descriptor->name = name;
  // Must come before paramCodes is moved into the descriptor below, which leaves the vector
  // without its contents.
  descriptor->mangledName = mangleName(name, variadic, returnCode, paramCodes);
  // A functor is found by its name (functionNames), never by its mangled
  // one: its nameId stays unset, which spares interning a thousand unique
  // names at start.
  descriptor->variadic = variadic;
  descriptor->returnCode = returnCode;
  descriptor->paramCodes = std::move(paramCodes);
  descriptor->inlineEmitter = inlineEmitter;
  descriptor->returnZeroExtended = isUnsignedInteger(returnCode);
  // Its llvmType waits for functionType().
  const int32_t nameId = internName(name);
  // Functors of one name share its id here, which is how overloads are found together.
  functionNames.add(nameId, descriptor->code);
  // A new overload can change what a call to this name resolves to, so remembered resolutions it
  // fits are dropped. Conversion natives are remembered apart and are cleared when the name is the
  // conversion one.
  forgetResolutionsFittedBy(nameId, descriptor);
  if (nameId == convertNameId_) conversionNatives_.clear();
  return descriptor;
}

TypeDescriptor* Types::newClassType(const std::string& name, TypeDescriptor* base) {
  TypeDescriptor* descriptor = appendUserType(TypeKind::klass);
  descriptor->name = name;
  // The length marks where the name ends once it is joined to others in a signature: Foo gives
  // Z3Foo.
  descriptor->mangledName = std::string("Z").append(std::to_string(name.size())).append(name);
  descriptor->nameId = internName(name);
  // An identified struct, opaque until the class is laid out; it is named then.
  descriptor->llvmType = llvm::StructType::create(context());
  if (base != nullptr) descriptor->bases.push_back(base);
  typeNames.emplace(descriptor->nameId, descriptor->code);  // the first class of a name wins
  return descriptor;
}

// In LLVM a map is just a pointer, so the element may be a class whose struct is still opaque. The
// element keeps a link to its map type, and a second call would replace it.
TypeDescriptor* Types::newMapType(TypeDescriptor* element) {
  TypeDescriptor* descriptor = appendUserType(TypeKind::map);
  descriptor->name = element->name + "[]";
  descriptor->mangledName = "PA_" + element->mangledName;
  descriptor->nameId = internName(descriptor->mangledName);
  descriptor->llvmType = llvm::PointerType::get(context(), 0);
  descriptor->components = {element};
  element->mapType = descriptor;
  return descriptor;
}

TypeDescriptor* Types::newArrayType(TypeDescriptor* element, int32_t size) {
  TypeDescriptor* descriptor = appendUserType(TypeKind::array);
  // The new size goes at the end, so for nested arrays this name lists the innermost size first: 3
  // arrays of X[4] are named X[4][3]. Code that prints types as scripts declare them must walk the
  // components instead.
  descriptor->name = element->name + "[" + std::to_string(size) + "]";
  descriptor->mangledName = std::string("A").append(std::to_string(size)).append("_").append(element->mangledName);
  descriptor->nameId = internName(descriptor->mangledName);
  descriptor->size = size;
  // Through llvmType(): a functor's type is made on first use, and metadata
  // may name an array of one.
  descriptor->llvmType = llvm::ArrayType::get(llvmType(element->code), static_cast<uint64_t>(size));
  descriptor->components = {element};
  // An element can have array types of many sizes, so they are kept in a list, unlike the single
  // pointer and map links.
  element->arrayTypes.push_back(descriptor);
  return descriptor;
}

// Makes a new functor on each call without looking for an existing one, so the same signature
// given twice yields two codes.
TypeCode Types::functorTypeOf(const std::string& name, bool variadic, TypeCode returnCode,
                              const std::vector<TypeCode>& paramCodes, MethodEmitter inlineEmitter) {
  return newFunctorType(name, variadic, returnCode, paramCodes, inlineEmitter)->code;
}

// Joins name, return type and parameters. For foo with return type R, no parameters give
// foo__R__v, and parameters P and Q with variable arguments give foo__R__PQz. A code without a
// descriptor adds nothing.
std::string Types::mangleName(const std::string& name, bool variadic, TypeCode returnCode,
                              const std::vector<TypeCode>& paramCodes) const {
  std::string result;
  result.reserve(name.size() + 32);
  auto append = [this, &result](TypeCode code) {
    if (const TypeDescriptor* descriptor = typeDescriptor(code)) result += descriptor->mangledName;
  };
  result.append(name).append("__");
  append(returnCode);
  result.append("__");
  for (TypeCode code : paramCodes) append(code);
  if (paramCodes.empty()) {
    result += variadic ? "z" : "v";
  } else if (variadic) {
    result += "z";
  }
  return result;
}

// Reads codes up to the end code or the variadic marker; whatever follows either is ignored. The
// variadic flag is reset first, so its old value does not matter.
std::vector<TypeCode> Types::parameterList(std::initializer_list<TypeCode> codes, bool& variadic) const {
  std::vector<TypeCode> params;
  variadic = false;
  for (TypeCode code : codes) {
    if (code == kEndOfCodes) break;
    if (code == kVariadicMarker) {
      variadic = true;
      break;
    }
    params.push_back(code);
  }
  return params;
}

std::string Types::mangleNameList(const std::string& name, TypeCode returnCode,
                                  std::initializer_list<TypeCode> codes) const {
  bool variadic = false;
  std::vector<TypeCode> params = parameterList(codes, variadic);
  return mangleName(name, variadic, returnCode, params);
}

// The same LLVM value and code give the same TypedValue, so changing a returned one changes it for
// every holder; copyValue gives a separate one. LLVM shares equal constants, so 5 as int32 and 5
// as uint32 have one LLVM value and differ here by code. The store must not move its elements as
// it grows, because their addresses are handed out.
TypedValue* Types::makeValue(TypeCode code, llvm::Value* value) {
  return valueCache_.find(value, code, [&] { return &valueStore_.emplace_back(TypedValue{code, value}); });
}

TypedValue* Types::copyValue(const TypedValue* value) {
  if (value == nullptr) return nullptr;
  return &valueStore_.emplace_back(*value);
}

TypedValue* Types::int32Constant(int32_t v) {
  // The cast sign-extends, so -1 becomes 64 set bits, and the signed flag makes LLVM read them as
  // -1 in 32 bits.
  return makeValue(kTypeInt32, llvm::ConstantInt::get(llvm::Type::getInt32Ty(context()), static_cast<uint64_t>(v), true));
}

TypedValue* Types::uint32Constant(uint32_t v) {
  return makeValue(kTypeUint32, llvm::ConstantInt::get(llvm::Type::getInt32Ty(context()), v, false));
}

TypedValue* Types::int64Constant(uint32_t low, uint32_t high) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // Low 5 and high 1 give 4294967301.
  const uint64_t bits = (static_cast<uint64_t>(high) << 32) | low;
  return makeValue(kTypeInt64, llvm::ConstantInt::get(llvm::Type::getInt64Ty(context()), bits, true));
}

TypedValue* Types::uint64Constant(uint32_t low, uint32_t high) {
  const uint64_t bits = (static_cast<uint64_t>(high) << 32) | low;
  return makeValue(kTypeUint64, llvm::ConstantInt::get(llvm::Type::getInt64Ty(context()), bits, false));
}

TypedValue* Types::real32Constant(float x) {
  return makeValue(kTypeReal32, llvm::ConstantFP::get(llvm::Type::getFloatTy(context()), x));
}

TypedValue* Types::real64Constant(double x) {
  return makeValue(kTypeReal64, llvm::ConstantFP::get(llvm::Type::getDoubleTy(context()), x));
}

TypedValue* Types::integerLiteral(const llvm::APInt& integer) {
  // Narrower literals are zero-extended, so 8 bits of 0xFF become 255 and not -1; bits above the
  // 64th are dropped.
  return makeValue(kTypeUint64, llvm::ConstantInt::get(context(), integer.zextOrTrunc(64)));
}

llvm::GlobalVariable* Types::addressGlobal(const void* address, llvm::Type* type, const std::string& meaning) {
  if (module == nullptr) return nullptr;
  // Named by what the address stands for, so that a unit compiles to the
  // same code in every process; the name is bound to this process's address
  // in the layer's dylib. Two addresses that stand for alike things get a
  // counted name each.
  std::string name = "quarix." + meaning;
  // Stops at a name that is free or already bound to this address. If quarix.X belongs to another
  // address, quarix.X.1 is tried next, then quarix.X.2.
  for (size_t count = 1;; ++count) {
    auto bound = absoluteSymbols_.find(name);
    if (bound == absoluteSymbols_.end() || bound->second == address) break;
    name = "quarix." + meaning + "." + std::to_string(count);
  }
  // The name table belongs to Types but a global belongs to one module, so a name that is already
  // bound may still need its declaration in the current module.
  if (llvm::GlobalVariable* existing = module->getNamedGlobal(name)) return existing;
  // With no initializer this is only a declaration, which the symbol defined below resolves. It is
  // not marked constant, so LLVM may not assume that the memory keeps its contents. The module
  // owns the object.
  auto* global = new llvm::GlobalVariable(*module, type, false, llvm::GlobalValue::ExternalLinkage, nullptr, name);
  defineAbsoluteSymbol(name, address);
  return global;
}

TypedValue* Types::cstrConstant(const void* address) { return pointerConstant(address, kTypeCstr); }

namespace {

// A short digest of a text: names the text's global.
std::string textDigest(const char* text) {
  // The name depends on the characters and not on the address. The first 12 digest bytes become 24
  // hex digits, two per byte: 0xa7 gives "a7".
  const auto digest = sha256(text, std::strlen(text));
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < 12; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xf];
  }
  return hex;
}

}  // namespace

TypedValue* Types::pointerConstant(const void* address, TypeCode code) {
  auto* pointer = llvm::PointerType::get(context(), 0);
  // Null is the same in every process, so it needs no named global.
  if (address == nullptr) return makeValue(code, llvm::ConstantPointerNull::get(pointer));
  if (module == nullptr || isUncached(*module)) {
    // At run time (a native raising an event, a call stub) the constant
    // carries the address itself, as the run-time arguments do: such code
    // runs in this process only and is never cached.
    llvm::Constant* bits =
        llvm::ConstantInt::get(llvm::Type::getInt64Ty(context()), reinterpret_cast<uintptr_t>(address));
    return makeValue(code, llvm::ConstantExpr::getIntToPtr(bits, pointer));
  }
  // A global variable cannot have a void or function type, and a functor's LLVM type may not be
  // made yet; those cases are declared as a single byte.
  llvm::Type* pointee = llvm::Type::getInt8Ty(context());
  const TypeDescriptor* target = typeDescriptor(componentType(code, 0));
  if (target && target->llvmType && !target->llvmType->isVoidTy() && !target->llvmType->isFunctionTy()) {
    pointee = target->llvmType;
  }
  std::string meaning;
  if (code == kTypeCstr) {
    // The text is read up to its zero byte to name it, so a cstr address must point at terminated
    // text when this runs.
    meaning = "text." + textDigest(static_cast<const char*>(address));
  } else if (target != nullptr && target->kind == TypeKind::klass) {
    // Reads the object's header, so the address must point at a real object of the class. Records
    // without a name share "unnamed", and addressGlobal keeps their addresses apart by number.
    const int32_t nameRef = static_cast<const ObjectHeaderLayout*>(address)->nameRef;
    meaning = "record." + target->name + "." + (nameRef > 0 ? internedName(nameRef) : std::string("unnamed"));
  } else {
    meaning = "pointer." + (target != nullptr ? target->name : std::string("untyped"));
  }
  llvm::GlobalVariable* global = addressGlobal(address, pointee, meaning);
  if (global == nullptr) return nullptr;
  return makeValue(code, global);
}

TypedValue* Types::objectConstant(const void* record) {
  // The general object pointer is used for null and for a record whose type is not a class.
  // Otherwise the header's own type gives the more exact pointer type.
  TypeCode code = kClassObjectPointer;
  if (record != nullptr) {
    const TypeCode recordType = static_cast<const ObjectHeaderLayout*>(record)->type;
    if (TypeDescriptor* descriptor = typeDescriptor(recordType); descriptor && descriptor->kind == TypeKind::klass) {
      code = pointerTypeOf(descriptor);
    }
  }
  return pointerConstant(record, code);
}

int64_t Types::constantIntValue(const TypedValue* value) const {
  // Zero is also the answer for a missing value, an unsigned type or a value that is not constant,
  // so a caller cannot tell these from a real zero.
  if (value == nullptr || !isSignedInteger(value->code)) return 0;
  const auto* integer = llvm::dyn_cast_or_null<llvm::ConstantInt>(value->value);
  if (integer == nullptr) return 0;
  const llvm::APInt& bits = integer->getValue();
  // getSExtValue takes at most 64 significant bits, so wider integers are cut to their low 64
  // first. Narrower ones keep their sign: 8 bits of 0xFF give -1.
  return bits.getBitWidth() > 64 ? static_cast<int64_t>(bits.trunc(64).getZExtValue()) : bits.getSExtValue();
}

namespace {

// The bytes of a constant text global (a cstr literal), or null.
const llvm::ConstantDataSequential* textOf(const llvm::Value* value) {
  const auto* global = llvm::dyn_cast_or_null<llvm::GlobalVariable>(value);
  // Globals made by addressGlobal have no initializer and give null here; their text has to be
  // found through the bound address.
  if (global == nullptr || !global->hasInitializer()) return nullptr;
  const auto* data = llvm::dyn_cast<llvm::ConstantDataSequential>(global->getInitializer());
  return data && data->isString() ? data : nullptr;
}

// Puts the text in single quotes and escapes quotes, backslashes, tabs and line breaks, so it
// stays on one line: it's becomes 'it\'s'.
std::string quoted(llvm::StringRef text) {
  std::string result = "'";
  for (char c : text) {
    switch (c) {
      case '\t': result += "\\t"; break;
      case '\n': result += "\\n"; break;
      case '\r': result += "\\r"; break;
      case '\'': result += "\\'"; break;
      case '\\': result += "\\\\"; break;
      default: result += c;
    }
  }
  return result + "'";
}

}  // namespace

std::string Types::constantText(const TypedValue* value) const {
  if (value == nullptr) return "(unknown)";
  const TypeCode code = value->code;
  const auto* integer = llvm::dyn_cast_or_null<llvm::ConstantInt>(value->value);
  char buffer[32];
  // Colors print as unsigned numbers. The 32-byte buffer is enough for both integer branches, as a
  // 64-bit value has at most 20 characters.
  if (integer && (code == kTypeColor || isUnsignedInteger(code))) {
    std::snprintf(buffer, sizeof buffer, "%" PRIu64, integer->getValue().zextOrTrunc(64).getZExtValue());
    return buffer;
  }
  if (integer && isSignedInteger(code)) {
    std::snprintf(buffer, sizeof buffer, "%" PRId64, constantIntValue(value));
    return buffer;
  }
  if (code == kTypeString) {
    if (const auto* text = textOf(value->value)) return quoted(literalText(*text));
    // A string without text in the module may be a global bound to an address in this process; its
    // name leads to that address, and the text is read from there.
    if (const auto* global = llvm::dyn_cast_or_null<llvm::GlobalVariable>(value->value)) {
      auto found = absoluteSymbols_.find(global->getName().str());
      if (found != absoluteSymbols_.end()) return quoted(static_cast<const char*>(found->second));
    }
  }
  const TypeDescriptor* descriptor = typeDescriptor(code);
  // Pointers print the type they point to and not the address, as in "(Foo)"; null is tested first
  // so that it keeps its own text.
  if (descriptor && (descriptor->kind == TypeKind::pointer || code == kTypeUntypedPointer)) {
    if (llvm::isa_and_nonnull<llvm::ConstantPointerNull>(value->value)) return "(null)";
    if (code == kTypeUntypedPointer) return "(void)";
    const TypeDescriptor* target = typeDescriptor(componentType(code, 0));
    return "(" + (target ? target->name : std::string()) + ")";
  }
  if (code == kTypeCstr) {
    // Text of this type is returned without quotes or escapes, unlike the string case above.
    if (const auto* text = textOf(value->value)) return literalText(*text).str();
  }
  // Real constants end here too, as no branch above formats them.
  return "(unknown)";
}

}  // namespace quarix
