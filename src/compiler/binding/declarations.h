#pragma once
// What a Declarer (and a native that names a type) sees of the code
// generator: classes, members, constants, natives and type codes of the
// program being compiled. `Types` implements it; this header includes no
// LLVM header, so the library's declarer and native files compile quickly.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "compiler/binding/type_descriptor.h"
#include "script/type_code.h"

namespace quarix {

// The value argument of `declareConstant`: an integer (32 or 64 bits), a
// real or an address, as the constant's code asks.
struct ConstantArgument {
  ConstantArgument(int32_t v) : integer(v), real(v) {}
  ConstantArgument(uint32_t v) : integer(v), real(v) {}
  ConstantArgument(int64_t v) : integer(v), real(static_cast<double>(v)) {}
  ConstantArgument(uint64_t v) : integer(static_cast<int64_t>(v)), real(static_cast<double>(v)) {}
  ConstantArgument(double v) : real(v) {}
  ConstantArgument(const void* address) : integer(reinterpret_cast<intptr_t>(address)), pointer(address) {}
  int64_t integer = 0;
  double real = 0;
  const void* pointer = nullptr;
};

// A function pointer as the untyped address that the declarations take.
template <typename F>
void* nativeAddress(F* function) {
  return reinterpret_cast<void*>(function);
}

// A native's script signature with its parameters counted, not terminated:
// every code is a parameter, whatever its value.
struct NativeSignature {
  TypeCode result = kTypeVoid;
  std::span<const TypeCode> params;
  bool variadic = false;
};

class Declarations {
public:
  virtual ~Declarations() = default;

  // A number unique to the program being compiled (never reused).
  virtual uint64_t serial() const = 0;
  // The layer the program is compiled for, as the LAYER word of its records
  // names it; null when no layer compiles it.
  virtual void* recordLayer() { return nullptr; }

  virtual TypeDescriptor* findClass(std::string_view name) const = 0;
  virtual TypeDescriptor* declareClass(const std::string& name, TypeDescriptor* base) = 0;

  virtual MemberRecord* declareProperty(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                        void* onSet, void* onGet) = 0;
  virtual MemberRecord* declarePropertyOfType(TypeDescriptor* owner, const std::string& name,
                                              TypeDescriptor* type, void* onSet, void* onGet) = 0;
  virtual MemberRecord* declareField(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                     std::initializer_list<int32_t> indexPath) = 0;
  virtual MemberRecord* declareFieldOfType(TypeDescriptor* owner, const std::string& name, TypeDescriptor* type,
                                           std::initializer_list<int32_t> indexPath) = 0;
  virtual ConstantRecord* declareConstant(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                          ConstantArgument value) = 0;

  // Parameter lists end at kEndOfCodes, or at kVariadicMarker (variadic).
  virtual TypedValue* declareNative(void* native, const std::string& name, TypeCode returnCode,
                                    std::initializer_list<TypeCode> codes) = 0;
  virtual TypedValue* declareMethod(TypeDescriptor* owner, void* native, const std::string& name,
                                    TypeCode returnCode, std::initializer_list<TypeCode> codes) = 0;
  // The counted forms, which the native binder uses.
  virtual TypedValue* declareNativeOf(void* native, const std::string& name, const NativeSignature& signature) = 0;
  virtual TypedValue* declareMethodOf(TypeDescriptor* owner, void* native, const std::string& name,
                                      const NativeSignature& signature) = 0;
  virtual TypedValue* declareConstructor(TypeDescriptor* owner, void* native) = 0;
  virtual TypedValue* declareDestructor(TypeDescriptor* owner, void* native) = 0;

  virtual TypeDescriptor* typeDescriptor(TypeCode code) const = 0;
  virtual TypeCode pointerTypeOf(TypeDescriptor* target) = 0;
  virtual TypeCode pointerTypeOfCode(TypeCode code) = 0;
  virtual TypeCode mapTypeOf(TypeCode element) = 0;
  virtual TypeCode arrayTypeOf(TypeCode element, int32_t size) = 0;
  // Allocation size in bytes by the JIT's target data (0 for an unsized type).
  virtual uint64_t typeSize(TypeCode code) const = 0;

  // Defines a name of the program as an absolute address (natives,
  // constants, per-program globals).
  virtual void defineAbsoluteSymbol(const std::string& name, const void* address) = 0;
};

}  // namespace quarix
