// Types: the built-in types and classes, the map and array types with their
// methods, and the inline emitters behind them.
#include <llvm/IR/Constants.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/IRBuilder.h>

#include "compiler/binding/builtin_natives.h"
#include "compiler/binding/declarer_registry.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"

namespace quarix {
namespace {

// Registers the types that exist before a script is compiled and emits the code for color members
// and for map and array methods. declareBuiltinTypes runs its steps in a fixed order, because
// later steps look up types made by earlier ones and type codes depend on creation order. Map and
// array types are made on demand by mapTypeOf and arrayTypeOf, which declare the methods along
// with the type. Those methods have no native address but an emitter, which writes instructions at
// the insertion point of the JIT's shared builder and, for maps, calls the entries of
// untypedMapNatives.
llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

// ---- color members: byte index in memory and right shift of the value ----
struct ColorChannel {
  const char* name;
  unsigned byteIndex;
  unsigned shift;
};
// Rows are matched by index with the two emitter arrays below, whose template arguments repeat the
// byte index and shift of the same row. A row that is moved or added here has to be moved or added
// in both arrays too.
constexpr ColorChannel kColorChannels[] = {{"r", 3, 24}, {"g", 2, 16}, {"b", 1, 8}, {"alpha", 0, 0}};

// Reads one channel as a uint8. For 0x11223344 the shift by 16 leaves 0x1122, and the truncation
// to eight bits keeps 0x22, the "g" channel.
template <unsigned Shift>
TypedValue* colorValueEmitter(Types& types, TypedValue* color) {
  llvm::Value* value = color->value;
  // Any code other than color means that the value is the address of a color, so the whole 32-bit
  // word is loaded before the shift.
  if (color->code != kTypeColor) value = builder().CreateLoad(types.llvmType(kTypeColor), value);
  if (Shift != 0) value = builder().CreateLShr(value, Shift);
  return types.makeValue(kTypeUint8, builder().CreateTrunc(value, builder().getInt8Ty()));
}

// Yields the address of one channel, so a store changes that byte and leaves the other three
// alone. The value must be an address here. The indices assume little-endian memory: 0x11223344 is
// stored as 44 33 22 11, so index 3 reaches 0x11, the same byte that the shift by 24 reads.
template <unsigned ByteIndex>
TypedValue* colorAddressEmitter(Types& types, TypedValue* color) {
  llvm::Value* address = builder().CreateConstInBoundsGEP1_32(builder().getInt8Ty(), color->value, ByteIndex);
  return types.makeValue(types.pointerTypeOfCode(kTypeUint8), address);
}

constexpr MemberEmitter kColorValueEmitters[] = {colorValueEmitter<24>, colorValueEmitter<16>, colorValueEmitter<8>,
                                                 colorValueEmitter<0>};
constexpr MemberEmitter kColorAddressEmitters[] = {colorAddressEmitter<3>, colorAddressEmitter<2>,
                                                   colorAddressEmitter<1>, colorAddressEmitter<0>};

// ---- map and array methods ----
TypedValue* callNative(Types& types, const char* name, TypeCode resultCode, std::vector<llvm::Value*> arguments) {
  // The lookup throws for a name that declareUntypedMap did not register, so the names used by the
  // emitters and the keys set there must stay the same.
  TypedValue* native = types.untypedMapNatives.at(name);
  // The callee is fetched for each call because an LLVM function belongs to one module, and the
  // module being filled changes over time.
  llvm::Function* function = types.calleeInCurrentModule(types.typeDescriptor(native->code));
  llvm::Value* result = builder().CreateCall(function->getFunctionType(), function, arguments);
  return types.makeValue(resultCode, result);
}

// Passes the map itself, not its address, which is the form that the length, clear, keys and
// values natives are declared with.
template <const char* Name, TypeCode ResultCode>
TypedValue* untypedMapCall(Types& types, const std::vector<TypedValue*>& arguments) {
  return callNative(types, Name, ResultCode, {arguments.at(0)->value});
}

// "keys" and "values" of a typed map: the native's untyped map is the map
// of strings that the declaration promises.
template <const char* Name>
TypedValue* stringMapCall(Types& types, const std::vector<TypedValue*>& arguments) {
  TypedValue* result = callNative(types, Name, kTypeMap, {arguments.at(0)->value});
  if (result == nullptr) return nullptr;
  return types.makeValue(types.mapTypeOf(kTypeString), result->value);
}

// Named arrays are needed because a string literal cannot be a template argument, while the
// address of an object with static storage can.
constexpr char kLength[] = "length";
constexpr char kClear[] = "clear";
constexpr char kKeys[] = "keys";
constexpr char kValues[] = "values";

// The element code E of the map that a pointer to a map designates: the
// element itself, or a pointer to it for fixed arrays.
TypeCode mapElementOfPointer(Types& types, TypeCode pointerToMap) {
  // Two steps down: from the pointer to the map, then from the map to its element. The array case
  // must give the same code as `value` in declareMapMethods, or the emitted result would not have
  // the declared type.
  const TypeCode map = types.componentType(pointerToMap, 0);
  const TypeCode element = types.componentType(map, 0);
  return types.isArray(element) ? types.pointerTypeOfCode(element) : element;
}

// Emits map indexing for one key type and one access mode. With Create the result is the address
// of the cell, ready for a store; without it the cell is loaded and the result is the element
// value.
template <bool StringKey, bool Create>
TypedValue* mapIndexEmitter(Types& types, const std::vector<TypedValue*>& arguments) {
  const TypeCode element = mapElementOfPointer(types, arguments.at(0)->code);
  // The flags pick the native by name: an integer key with Create gives "i32_ix_create", a string
  // key without it gives "str_ix".
  const char* native = StringKey ? (Create ? "str_ix_create" : "str_ix") : (Create ? "i32_ix_create" : "i32_ix");
  // Kept as a callback so that integerKeyCell can decide where the native call is emitted. The
  // element's type code travels as an int32 constant between the map's address and the key, since
  // the natives serve maps of all element types.
  const auto viaNative = [&] {
    return callNative(types, native, kTypeUntypedPointer,
                      {arguments.at(0)->value, types.int32Constant(element)->value, arguments.at(1)->value})->value;
  };
  llvm::Value* cell = StringKey ? viaNative()
                                : types.integerKeyCell(element, arguments.at(0)->value, arguments.at(1)->value, Create,
                                                       viaNative);
  if (Create) return types.makeValue(types.pointerTypeOfCode(element), cell);
  return types.makeValue(element, builder().CreateLoad(types.llvmType(element), cell));
}

// The length is part of the array's type, so no memory is read: an array type of size 8 yields the
// constant 8.
TypedValue* arrayLengthEmitter(Types& types, const std::vector<TypedValue*>& arguments) {
  const TypeDescriptor* array = types.typeDescriptor(types.componentType(arguments.at(0)->code, 0));
  return types.int32Constant(array ? array->size : 0);
}

TypedValue* arrayClearEmitter(Types& types, const std::vector<TypedValue*>& arguments) {
  llvm::Type* array = types.llvmType(types.componentType(arguments.at(0)->code, 0));
  // The allocation size includes padding, so the fill covers the whole array. Size and alignment
  // come from the JIT's data layout, which has to be the one the generated code runs with.
  const llvm::DataLayout& layout = Jit::instance().dataLayout();
  builder().CreateMemSet(arguments.at(0)->value, builder().getInt8(0), layout.getTypeAllocSize(array).getFixedValue(),
                         layout.getABITypeAlign(array));
  return types.makeValue(kTypeVoid, nullptr);
}

}  // namespace

// Fills builtinTypes, which is indexed by type code. Composite types ask llvmType for their parts,
// so vec2, vec3 and color must be registered before the vertex type, and uint8 before the color
// members.
void Types::declareBasicTypes() {
  llvm::LLVMContext& ctx = context();
  llvm::Type* f32 = llvm::Type::getFloatTy(ctx);
  llvm::Type* pointer = llvm::PointerType::get(ctx, 0);
  auto basic = [this](TypeCode code, llvm::Type* type) {
    const BasicTypeName* names = basicTypeName(code);
    builtinTypes[code] = newBasicType(names->name, names->mangledName, code, type);
    moduleTypeNames_.insert(names->name);
  };
  // Builds a literal struct of floats, with a trailing i1 when the flag is set. LLVM keeps one
  // literal struct per list of element types, so equal counts and flags give the same type.
  auto floats = [&](unsigned count, bool flag) {
    std::vector<llvm::Type*> elements(count, f32);
    if (flag) elements.push_back(llvm::Type::getInt1Ty(ctx));
    return llvm::StructType::get(ctx, elements);
  };
  basic(kTypeVoid, llvm::Type::getVoidTy(ctx));
  basic(kTypeUntypedPointer, pointer);
  // Comes after both registrations above, so the name is absent afterwards whichever of them
  // inserted it.
  moduleTypeNames_.erase("void");
  basic(kTypeBool, llvm::Type::getInt1Ty(ctx));
  basic(kTypeUint8, llvm::Type::getInt8Ty(ctx));
  basic(kTypeUint16, llvm::Type::getInt16Ty(ctx));
  basic(kTypeUint32, llvm::Type::getInt32Ty(ctx));
  basic(kTypeUint64, llvm::Type::getInt64Ty(ctx));
  basic(kTypeInt8, llvm::Type::getInt8Ty(ctx));
  basic(kTypeInt16, llvm::Type::getInt16Ty(ctx));
  basic(kTypeInt32, llvm::Type::getInt32Ty(ctx));
  basic(kTypeInt64, llvm::Type::getInt64Ty(ctx));
  basic(kTypeReal32, f32);
  basic(kTypeReal64, llvm::Type::getDoubleTy(ctx));
  basic(kTypeColor, llvm::Type::getInt32Ty(ctx));
  // Each channel gets an address emitter and a value emitter, so it can be written in place or
  // read from a color that has no address.
  for (size_t i = 0; i < std::size(kColorChannels); ++i) {
    declareEmittedMember(builtinTypes[kTypeColor], kColorChannels[i].name, kTypeUint8, kColorAddressEmitters[i],
                         kColorValueEmitters[i]);
  }
  basic(kTypeDatetime, llvm::Type::getInt64Ty(ctx));
  basic(kTypeTimeUnix, llvm::Type::getInt64Ty(ctx));
  basic(kTypeCstr, pointer);
  basic(kTypeString, pointer);
  basic(kTypeVar, pointer);  // the boxed variant struct {i32, struct {i64}} lives behind it
  basic(kTypeVec2, floats(2, false));
  basic(kTypeVec3, floats(3, false));
  basic(kTypeVec4, floats(4, false));
  basic(kTypeQuat, floats(4, false));  // the same literal struct as vec4
  basic(kTypeMat3, floats(9, true));
  basic(kTypeMat4, floats(16, true));
  llvm::Type* vec3 = llvmType(kTypeVec3);
  // With four-byte floats the parts take 12 + 8 + 12 + 12 + 12 + 4 = 60 bytes and need no padding.
  // Code that shares vertices with the script has to use the same order and sizes.
  basic(kTypeVertex, llvm::StructType::get(ctx, {vec3, llvmType(kTypeVec2), vec3, vec3, vec3, llvmType(kTypeColor)}));
  // The float is aligned to four bytes, so it starts at offset 4 after the 16-bit integer, and two
  // bytes between them are padding.
  basic(kTypeBoneWeight, llvm::StructType::get(ctx, {llvm::Type::getInt16Ty(ctx), f32, pointer}));
}

// Declares the class hierarchy from a table. A base must stand above the classes derived from it,
// because its descriptor is looked up by code when the derived row is reached:
// VISOBJ_CAMERA_AND_3D needs VISOBJ_CAMERA, which needs visobj_2d, visobj and object.
void Types::declareBuiltinClasses() {
  struct BuiltinClass {
    const char* name;
    TypeCode base;
  };
  static constexpr BuiltinClass kClasses[] = {
      {"object", kTypeNone},           {"animation", kClassObject},      {"animation_mixer", kClassAnimation},
      {"visobj", kClassObject},        {"visobj_2d", kClassVisobj},      {"visobj_3d", kClassVisobj},
      {"VISOBJ_CAMERA", kClassVisobj2d}, {"VISOBJ_CAMERA_AND_3D", kClassVisobjCamera},
      {"browser", kClassVisobj2d},     {"effect", kClassObject},         {"layer", kClassVisobj2d},
      {"LIGHT", kClassVisobj3d},       {"IO", kClassObject},             {"material", kClassObject},
      {"NATIVE_WINDOW", kClassVisobj2d}, {"pass", kClassObject},         {"PROGRAM", kClassObject},
      {"SYSTEM", kClassObject},        {"technique", kClassObject},      {"TEXTURE", kClassObject},
      {"UNIFORM", kClassObject},       {"uniform_texture", kClassObject}, {"WINDOW", kClassObject},
      {"SERVICEMANAGER", kClassObject},
  };
  for (const BuiltinClass& entry : kClasses) {
    TypeDescriptor* descriptor = declareClass(entry.name, entry.base == kTypeNone ? nullptr : typeDescriptor(entry.base));
    builtinClasses.push_back(descriptor);
    // The pointer to object is made at once, before the next class, which fixes its place in the
    // order of creation. Making it later would shift the types declared after it.
    if (descriptor->code == kClassObject) pointerTypeOfCode(kClassObject);
  }
}

// Holds the basic types that need more than declareBasicTypes can offer: the mesh record embeds
// the material class by value, so the classes must exist first. The offsets of the fields behind
// the material depend on its layout and are not known until that is complete.
void Types::declareLateBasicTypes() {
  llvm::LLVMContext& ctx = context();
  llvm::Type* i32 = llvm::Type::getInt32Ty(ctx);
  llvm::Type* pointer = llvm::PointerType::get(ctx, 0);
  auto basic = [this](TypeCode code, llvm::Type* type) {
    const BasicTypeName* names = basicTypeName(code);
    builtinTypes[code] = newBasicType(names->name, names->mangledName, code, type);
    moduleTypeNames_.insert(names->name);
  };
  llvm::Type* vec3 = llvmType(kTypeVec3);
  // The MeshComponent record: centre, native, the material (incomplete until
  // `material` is laid out), primitive type and counts, the vertex, index,
  // bone-weight and vertex-buffer pointers, the renderer's two buffers and
  // their counts, the static-buffers switch and the two collision pointers.
  basic(kTypeMeshComponent,
        llvm::StructType::get(ctx, {vec3, vec3, llvmType(kClassMaterial), i32, i32, i32, pointer, pointer, pointer,
                                    pointer, pointer, pointer, i32, i32, llvm::Type::getInt1Ty(ctx), pointer,
                                    pointer}));
  basic(kTypeAngle32, llvm::Type::getFloatTy(ctx));
  basic(kTypeVec3Track, llvm::StructType::get(ctx, {i32, vec3}));
  basic(kTypeQuatTrack, llvm::StructType::get(ctx, {i32, llvmType(kTypeQuat)}));
  // The bone record (BoneLayout): the tracks are pointers to their keys.
  std::vector<llvm::Type*> bone = {pointer, pointer, vec3,    llvmType(kTypeQuat), vec3,    i32,
                                   pointer, i32,     pointer, i32,                 pointer, pointer,
                                   pointer, pointer, llvmType(kTypeMat4),          llvmType(kTypeMat4)};
  // Adds ten pairs of a count-sized integer and a pointer to the 16 fields above, which makes 36
  // fields. The order is the memory layout, so it must agree with BoneLayout.
  for (int pair = 0; pair < 10; ++pair) {
    bone.push_back(i32);
    bone.push_back(pointer);
  }
  basic(kTypeBone, llvm::StructType::get(ctx, bone));
  // Gives strings and cstrs an element type, so componentType can answer for them as it does for
  // pointers and maps: uint16 units for string, uint8 units for cstr.
  builtinTypes[kTypeString]->components = {builtinTypes[kTypeUint16]};
  builtinTypes[kTypeCstr]->components = {builtinTypes[kTypeUint8]};
}

// Registers the map type without an element type and the natives behind every typed map. It has to
// run before a map method is emitted, since callNative finds its target here.
void Types::declareUntypedMap() {
  const BasicTypeName* names = basicTypeName(kTypeMap);
  builtinTypes[kTypeMap] = newBasicType(names->name, names->mangledName, kTypeMap, llvm::PointerType::get(context(), 0));
  moduleTypeNames_.insert(names->name);
  const BuiltinNatives& natives = builtinNatives();
  // The four index natives take the address of the map variable, whereas the four above them take
  // the map value. The typed "ix" methods therefore have a pointer to the map as receiver.
  const TypeCode mapPointer = pointerTypeOfCodeAlt(kTypeMap);
  untypedMapNatives["length"] = declareNative(natives.mapLength, "length", kTypeInt32, {kTypeMap, kEndOfCodes});
  untypedMapNatives["clear"] = declareNative(natives.mapClear, "clear", kTypeVoid, {kTypeMap, kEndOfCodes});
  untypedMapNatives["keys"] = declareNative(natives.mapKeys, "keys", kTypeMap, {kTypeMap, kEndOfCodes});
  untypedMapNatives["values"] = declareNative(natives.mapValues, "values", kTypeMap, {kTypeMap, kEndOfCodes});
  untypedMapNatives["i32_ix"] =
      declareNative(natives.i32Index, "i32_ix", kTypeUntypedPointer, {mapPointer, kTypeInt32, kTypeInt32, kEndOfCodes});
  untypedMapNatives["str_ix"] =
      declareNative(natives.strIndex, "str_ix", kTypeUntypedPointer,
                    {mapPointer, kTypeInt32, kTypeString, kEndOfCodes});
  untypedMapNatives["i32_ix_create"] = declareNative(natives.i32IndexCreate, "i32_ix_create", kTypeUntypedPointer,
                                                  {mapPointer, kTypeInt32, kTypeInt32, kEndOfCodes});
  untypedMapNatives["str_ix_create"] = declareNative(natives.strIndexCreate, "str_ix_create", kTypeUntypedPointer,
                                                  {mapPointer, kTypeInt32, kTypeString, kEndOfCodes});
}

void Types::declareRuntimeFunctions() {
  const BuiltinNatives& natives = builtinNatives();
  const TypeCode bytePointer = pointerTypeOfCode(kTypeInt8);
  mainFunction = declareFunction(nullptr, nullptr, "main", false, kTypeInt32, {}, nullptr);
  gcrootFunction = declareFunction(nullptr, natives.gcroot, "gcroot", false, kTypeVoid, {bytePointer, kTypeInt32}, nullptr);
  gcmallocFunction = declareFunction(nullptr, natives.gcmalloc, "gcmalloc", false, bytePointer, {kTypeInt32}, nullptr);
  // This native is optional. When it is absent no function is declared, and gcmallocRecordFunction
  // is not set here.
  if (natives.gcmallocRecord != nullptr) {
    gcmallocRecordFunction = declareFunction(nullptr, natives.gcmallocRecord, "gcmalloc_record", false, bytePointer,
                                             {kTypeInt32, kTypeInt32}, nullptr);
  }
  // Takes the address of the variable that holds the reference, hence a pointer to a byte pointer.
  gcfreeFunction =
      declareFunction(nullptr, natives.gcfree, "gcfree", false, kTypeVoid, {pointerTypeOfCode(bytePointer)}, nullptr);
  evalFunction = declareFunction(nullptr, nullptr, "eval", false, kTypeInt32, {}, nullptr);
  defineJitHelperSymbols();
  // The script defines these two; they get no stub of their own.
  declaredNativeNames_.erase(typeDescriptor(mainFunction->code)->mangledName);
  declaredNativeNames_.erase(typeDescriptor(evalFunction->code)->mangledName);
}

void Types::declareBuiltinTypes() {
  declareBasicTypes();
  declareBuiltinClasses();
  declareLateBasicTypes();
  declareUntypedMap();
  // Making this map also makes the map of strings, because declareMapMethods asks for it as the
  // result type of "keys" and "values".
  mapTypeOf(kClassObjectPointer);
  declareRuntimeFunctions();
  runDeclarers(*this);
  // Must stay last: types made up to this point, those of the declarers included, have codes up to
  // lastBuiltinCode and count as built in.
  lastBuiltinCode = static_cast<TypeCode>(userTypes.size()) - 1;
}

void Types::declareMapMethods(TypeDescriptor* map, TypeCode element) {
  const TypeCode mapCode = map->code;
  // For the map of strings this asks for the very map being set up. The recursion ends only
  // because newMapType has already recorded it in the element's mapType, so mapTypeOf returns
  // early.
  const TypeCode stringMap = mapTypeOf(kTypeString);
  declareFunction(nullptr, nullptr, "length", false, kTypeInt32, {mapCode}, untypedMapCall<kLength, kTypeInt32>);
  declareFunction(nullptr, nullptr, "clear", false, kTypeVoid, {mapCode}, untypedMapCall<kClear, kTypeVoid>);
  declareFunction(nullptr, nullptr, "keys", false, stringMap, {mapCode}, stringMapCall<kKeys>);
  declareFunction(nullptr, nullptr, "values", false, stringMap, {mapCode}, stringMapCall<kValues>);
  const TypeCode value = isArray(element) ? pointerTypeOfCode(element) : element;
  const TypeCode pointerToMap = pointerTypeOfCode(mapCode);
  // Each key type gets two "ix" overloads that differ only in their result. For a map of int32, a
  // request for an int32 result scores 0 on the loading form and rejects the pointer form, so the
  // wanted result selects reading or creating.
  for (TypeCode key : {kTypeInt32, kTypeString}) {
    const bool stringKey = key == kTypeString;
    declareFunction(nullptr, nullptr, "ix", false, value, {pointerToMap, key},
                    stringKey ? mapIndexEmitter<true, false> : mapIndexEmitter<false, false>);
    declareFunction(nullptr, nullptr, "ix", false, pointerTypeOfCode(value), {pointerToMap, key},
                    stringKey ? mapIndexEmitter<true, true> : mapIndexEmitter<false, true>);
  }
}

// Returns the one map type of an element, making it on first use; the code of an unknown element
// gives kTypeNone. One type per element matters because type codes are compared for equality
// throughout overload resolution.
TypeCode Types::mapTypeOf(TypeCode element) {
  TypeDescriptor* descriptor = typeDescriptor(element);
  if (descriptor == nullptr) return kTypeNone;
  if (descriptor->mapType != nullptr) return descriptor->mapType->code;
  TypeDescriptor* map = newMapType(descriptor);
  declareMapMethods(map, element);
  return map->code;
}

TypeCode Types::arrayTypeOf(TypeCode element, int32_t size) {
  // Size 0 stands for a map rather than an empty array. Negative sizes are refused below.
  if (size == 0) return mapTypeOf(element);
  TypeDescriptor* descriptor = typeDescriptor(element);
  if (descriptor == nullptr || size < 0) return kTypeNone;
  // Reuses the array type of the same element and size, so int32 arrays of 4 and of 8 are two
  // types, but a second request for 4 gets the first one back.
  for (TypeDescriptor* array : descriptor->arrayTypes) {
    if (array->size == size) return array->code;
  }
  TypeDescriptor* array = newArrayType(descriptor, size);
  const TypeCode receiver = pointerTypeOfCodeAlt(array->code);
  declareFunction(nullptr, nullptr, "clear", false, kTypeVoid, {receiver}, arrayClearEmitter);
  declareFunction(nullptr, nullptr, "length", false, kTypeInt32, {receiver}, arrayLengthEmitter);
  return array->code;
}

}  // namespace quarix
