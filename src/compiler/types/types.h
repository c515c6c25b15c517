#pragma once
// `Types`: the code generator's knowledge of one script program: its type
// system, declarations, symbols and the LLVM module being built. A `Layer`
// derives from it; the operations are spread over several sources by topic
// (factories, declarations, built-ins, layout, metadata, module and JIT).

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <llvm/ExecutionEngine/Orc/Core.h>

#include "compiler/types/type_code.h"
#include "compiler/types/type_descriptor.h"

namespace llvm {
class APInt;
class Constant;
class FunctionType;
class GlobalValue;
class GlobalVariable;
class LLVMContext;
class Module;
class StructType;
}  // namespace llvm

namespace quarix {

class OptimizationPipelines;

// The handle of one compilation unit handed to the JIT.
using ModuleTracker = llvm::orc::ResourceTrackerSP;

// A queued top-level function declaration of the grammar hooks.
struct DeclarationEntry {
  TypeDescriptor* owner = nullptr;  // the class, or null at top level
  void* node = nullptr;             // the METHOD or EVENT node
  TypedValue* function = nullptr;   // set once the function is declared
};

// One name of a scope frame.
struct ScopedSymbol {
  int32_t nameId = -1;
  std::string name;
  TypedValue* value = nullptr;
};

struct ScopeFrame {
  std::vector<ScopedSymbol> symbols;
};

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

class Types {
public:
  Types();
  virtual ~Types();
  Types(const Types&) = delete;
  Types& operator=(const Types&) = delete;

  // A number unique to this instance in the process (never reused).
  uint64_t serial() const { return serial_; }
  llvm::LLVMContext& context() const;

  // ---- Factories, mangling and typed values ----
  TypeDescriptor* newBasicType(const std::string& name, const std::string& mangledName, TypeCode code,
                               llvm::Type* llvmType);
  TypeDescriptor* newPointerType(TypeDescriptor* target);
  TypeDescriptor* newFunctorType(const std::string& name, bool variadic, TypeCode returnCode,
                                 const std::vector<TypeCode>& paramCodes, MethodEmitter inlineEmitter);
  TypeDescriptor* newClassType(const std::string& name, TypeDescriptor* base);
  TypeDescriptor* newMapType(TypeDescriptor* element);
  TypeDescriptor* newArrayType(TypeDescriptor* element, int32_t size);
  TypeCode functorTypeOf(const std::string& name, bool variadic, TypeCode returnCode,
                         const std::vector<TypeCode>& paramCodes, MethodEmitter inlineEmitter);

  std::string mangleName(const std::string& name, bool variadic, TypeCode returnCode,
                         const std::vector<TypeCode>& paramCodes) const;
  // List form: the parameter list ends at 0 or at -1, which marks it variadic.
  std::string mangleNameList(const std::string& name, TypeCode returnCode,
                             std::initializer_list<TypeCode> codes) const;

  TypedValue* makeValue(TypeCode code, llvm::Value* value);
  TypedValue* copyValue(const TypedValue* value);
  TypedValue* int32Constant(int32_t v);
  TypedValue* uint32Constant(uint32_t v);
  TypedValue* int64Constant(uint32_t low, uint32_t high);
  TypedValue* uint64Constant(uint32_t low, uint32_t high);
  TypedValue* real32Constant(float x);
  TypedValue* real64Constant(double x);
  TypedValue* integerLiteral(const llvm::APInt& integer);
  // Address constants are named absolute symbols of the layer's dylib, so
  // no address is baked into the IR.
  TypedValue* cstrConstant(const void* address);
  TypedValue* pointerConstant(const void* address, TypeCode code);
  TypedValue* objectConstant(const void* record);
  int64_t constantIntValue(const TypedValue* value) const;
  std::string constantText(const TypedValue* value) const;

  // ---- Declarations ----
  TypeDescriptor* findClass(std::string_view name) const;
  TypeDescriptor* findClassByNameId(int32_t nameId) const;
  TypeCode typeCodeByName(std::string_view name) const;
  TypeCode typeCodeByNameId(int32_t nameId) const;

  TypeDescriptor* declareClass(const std::string& name, TypeDescriptor* base);
  TypeDescriptor* declareClassWithList(void* owner, const std::string& name,
                                       std::initializer_list<TypeDescriptor*> bases);

  MemberRecord* declareProperty(TypeDescriptor* owner, const std::string& name, TypeCode code, void* onSet,
                                void* onGet);
  MemberRecord* declarePropertyOfType(TypeDescriptor* owner, const std::string& name, TypeDescriptor* type,
                                      void* onSet, void* onGet);
  MemberRecord* declareField(TypeDescriptor* owner, const std::string& name, TypeCode code,
                             std::initializer_list<int32_t> indexPath);
  MemberRecord* declareFieldOfType(TypeDescriptor* owner, const std::string& name, TypeDescriptor* type,
                                   std::initializer_list<int32_t> indexPath);
  MemberRecord* declareEmittedMember(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                     MemberEmitter addressEmitter, MemberEmitter valueEmitter);
  MemberRecord* declarePendingMember(void* declarationNode, TypeDescriptor* owner, const std::string& name);
  MemberRecord* declareInstanceMember(TypeDescriptor* owner, const std::string& name,
                                      TypeDescriptor* instanceClass);

  ConstantRecord* declareConstant(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                  ConstantArgument value);
  ConstantRecord* declareConstantValue(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                       llvm::Constant* value);

  TypedValue* declareFunction(void* definition, void* native, const std::string& name, bool variadic,
                              TypeCode returnCode, const std::vector<TypeCode>& paramCodes,
                              MethodEmitter inlineEmitter);
  // Parameter lists end at 0 or at -1 (variadic), as in mangleNameList.
  TypedValue* declareNative(void* native, const std::string& name, TypeCode returnCode,
                            std::initializer_list<TypeCode> codes);
  TypedValue* declareMethod(TypeDescriptor* owner, void* native, const std::string& name, TypeCode returnCode,
                            std::initializer_list<TypeCode> codes);
  TypedValue* declareConstructor(TypeDescriptor* owner, void* native);
  TypedValue* declareDestructor(TypeDescriptor* owner, void* native);
  TypedValue* declareExternal(const std::string& functionName, const std::string& typeName, bool variadic,
                              TypeCode returnCode, const std::vector<TypeCode>& paramCodes);
  TypedValue* declareExternalList(const std::string& functionName, const std::string& typeName,
                                  TypeCode returnCode, std::initializer_list<TypeCode> codes);

  void addMethodDeclaration(void* node, TypeDescriptor* owner);
  void addEventDeclaration(void* node, TypeDescriptor* owner);
  // The function value that the declaration pass made for a METHOD or EVENT node.
  void recordDeclaredFunction(void* node, TypedValue* function);
  TypedValue* declaredFunctionOf(void* node) const;

  // Keeps a syntax tree (and what owns it) alive for this `Types`' life:
  // descriptors and queued declarations point into it. `release` runs once,
  // from the destructor.
  void retainSyntaxTree(std::function<void()> release);

  // ---- Built-in types ----
  void declareBuiltinTypes();
  TypeCode mapTypeOf(TypeCode element);
  TypeCode arrayTypeOf(TypeCode element, int32_t size);

  // ---- Layout and type queries ----
  int layoutClass(TypeDescriptor* owner, bool useFallbackName);
  void layoutPendingClasses(bool useFallbackName);
  TypeDescriptor* typeDescriptor(TypeCode code) const;
  llvm::Type* llvmType(TypeCode code) const;
  TypeCode pointerTypeOf(TypeDescriptor* target);
  TypeCode pointerTypeOfCode(TypeCode code);
  TypeCode pointerTypeOfCodeAlt(TypeCode code);
  TypeCode componentType(TypeCode code, int32_t n) const;
  bool isKindOf(TypeCode baseClass, TypeCode code);
  bool isDerivedFrom(TypeCode code, TypeCode baseClass) const;
  bool descriptorDerivesFrom(const TypeDescriptor* descriptor, TypeCode baseClass) const;
  bool isSignedInteger(TypeCode code) const;
  bool isUnsignedInteger(TypeCode code) const;
  bool isInteger(TypeCode code) const;
  bool isReal(TypeCode code) const;
  bool isAggregate(TypeCode code);
  bool isMap(TypeCode code) const;
  bool isArray(TypeCode code) const;
  bool isNotArray(TypeCode code) const;
  bool isPointer(TypeCode code) const;
  bool isFunctor(TypeCode code) const;
  bool isCString(TypeCode code) const;
  bool sameLlvmType(TypeCode a, TypeCode b) const;
  TypeCode signedCounterpart(TypeCode code) const;
  // Allocation size in bytes by the JIT's target data (0 for an unsized type).
  uint64_t typeSize(TypeCode code) const;
  uint64_t typeSizeShared(TypeCode code) const;
  bool isAnimationMixer(TypeCode code);
  bool isBrowser(TypeCode code);
  bool isLayer(TypeCode code);
  bool isLight(TypeCode code);
  bool isPass(TypeCode code);
  bool isTechnique(TypeCode code);
  bool isNativeWindow(TypeCode code);
  bool isVisobj2d(TypeCode code);
  bool isVisobj3d(TypeCode code);
  bool isVisobjCamera(TypeCode code);
  bool isVisobjCameraAnd3d(TypeCode code);
  bool isUniform(TypeCode code);
  bool isUniformTexture(TypeCode code);
  // The type code a type node names; kTypeNone when none. This base form
  // resolves a node whose text is a basic type or class name.
  virtual TypeCode typeCodeOfNode(void* node);

  // ---- Metadata of compiled programs ----
  llvm::Constant* metadataString(const std::string& text);
  void emitTypesMetadata();
  void emitTypeMetadata(TypeDescriptor* descriptor);
  void emitPointerTypeMetadata(TypeDescriptor* descriptor);
  void emitArrayTypeMetadata(TypeDescriptor* descriptor);
  void emitMapTypeMetadata(TypeDescriptor* descriptor);
  void emitFunctorTypeMetadata(TypeDescriptor* descriptor);
  void emitClassTypeMetadata(TypeDescriptor* descriptor);
  void emitClassMembersMetadata(TypeDescriptor* owner);
  void emitPropertyMetadata(TypeDescriptor* owner, MemberRecord* member);
  void emitMockMetadata(TypeDescriptor* owner, MemberRecord* field);
  void emitConstantMetadata(TypeDescriptor* owner, ConstantRecord* constant);
  void emitGlobalsMetadata();
  // Reads the records of `source` (before any linking). Functions and
  // globals named by the records are taken from `source`, which should be
  // (or become) this `Types`' module.
  void readMetadata(llvm::Module& source);
  // Removes the records (and their texts and lists) from a module, so that
  // the JIT never compiles them.
  static void stripMetadataRecords(llvm::Module& module);

  // ---- Symbols (the part the declarations and metadata need) ----
  void pushScope();
  void popScope();
  void defineLocalSymbol(const std::string& name, TypedValue* value);
  TypedValue* lookupInnermostScope(std::string_view name) const;
  void defineModuleGlobal(const std::string& name, TypeCode code, const void* address);
  TypedValue* cstrLiteral(const std::string& text);

  // ---- Module and JIT ----
  // Starts a new module for the next compilation unit.
  void beginModule(const std::string& identifier);
  // Makes a module read from bitcode the module being built.
  void adoptModule(std::unique_ptr<llvm::Module> module);
  llvm::Module* currentModule() const { return module; }
  // This `Types`' dylib, made on first use.
  llvm::orc::JITDylib& dylib();
  // Defines a name of this layer as an absolute address (natives, constants,
  // per-layer globals); bound when the next module is submitted.
  void defineAbsoluteSymbol(const std::string& name, const void* address);
  // Finishes the module (records stripped, every declared native defined,
  // a logging stub for a missing one) and hands it to the JIT under its own
  // tracker. Null when the JIT refused it.
  ModuleTracker submitModule();
  // Frees the code of a submitted unit.
  bool releaseModule(const ModuleTracker& tracker);
  void* lookupSymbol(const std::string& name);
  void runFunctionPasses(llvm::Function& function);
  void runModulePasses();

  // ---- State (fields of the code generator) ----
  std::map<TypeCode, TypeDescriptor*> builtinTypes;
  std::vector<TypeDescriptor*> builtinClasses;
  std::vector<TypeDescriptor*> userTypes;
  std::map<int32_t, TypeCode> typeNames;
  std::multimap<int32_t, TypeCode> functionNames;
  llvm::Module* module = nullptr;
  bool optimize = true;
  bool lineNumbers = false;
  TypedValue* zeroValue = nullptr;
  TypedValue* oneValue = nullptr;
  TypedValue* piValue = nullptr;
  TypedValue* undefValue = nullptr;
  TypedValue* nullObjectValue = nullptr;
  TypedValue* gcrootFunction = nullptr;
  TypedValue* gcmallocFunction = nullptr;
  TypedValue* gcfreeFunction = nullptr;
  TypedValue* mainFunction = nullptr;
  TypedValue* evalFunction = nullptr;
  // The natives of the untyped map by script name ("length", "i32_ix", ...).
  std::map<std::string, TypedValue*> untypedMapNatives;
  TypeCode lastBuiltinCode = -1;
  std::vector<ScopeFrame> scopes;
  std::map<int32_t, TypedValue*> stringGlobals;
  int32_t globalRecordCounter = 1;
  int32_t typeRecordCounter = 1;
  int32_t propRecordCounter = 1;
  int32_t mockRecordCounter = 1;
  int32_t constRecordCounter = 1;
  std::map<std::string, llvm::Constant*> metadataStrings;
  std::deque<DeclarationEntry> methodDeclarations;
  std::deque<DeclarationEntry> eventDeclarations;
  bool inHashIf = false;
  bool inFunction = false;
  TypeDescriptor* currentClass = nullptr;
  TypedValue* currentFunction = nullptr;
  TypedValue* currentSelf = nullptr;

private:
  TypeDescriptor* newDescriptor(TypeKind kind);
  TypeDescriptor* appendUserType(TypeKind kind);
  MemberRecord* newMember(TypeDescriptor* owner, const std::string& name, TypeCode code, bool asField);
  std::vector<TypeCode> parameterList(std::initializer_list<TypeCode> codes, bool& variadic) const;
  llvm::FunctionType* functorLlvmType(bool variadic, TypeCode returnCode,
                                      const std::vector<TypeCode>& paramCodes) const;
  llvm::GlobalVariable* addressGlobal(const void* address, llvm::Type* type);
  void declareBasicTypes();
  void declareBuiltinClasses();
  void declareLateBasicTypes();
  void declareUntypedMap();
  void declareRuntimeFunctions();
  void declareMapMethods(TypeDescriptor* map, TypeCode element);
  llvm::GlobalVariable* newMetadataRecord(const char* prefix, int32_t& counter, const char* typeName,
                                          const std::vector<llvm::Constant*>& elements);
  llvm::Constant* metadataList(const std::vector<int32_t>& values);
  void defineMissingNatives();
  void bindPendingSymbols();

  uint64_t serial_;
  std::deque<std::unique_ptr<TypeDescriptor>> descriptorStore_;
  std::deque<std::unique_ptr<MemberRecord>> memberStore_;
  std::deque<std::unique_ptr<ConstantRecord>> constantStore_;
  std::deque<std::unique_ptr<TypedValue>> valueStore_;
  std::multimap<llvm::Value*, TypedValue*> valueCache_;
  std::map<void*, TypedValue*> declaredFunctions_;
  std::vector<std::function<void()>> retainedTrees_;
  std::unique_ptr<llvm::Module> ownedModule_;
  llvm::orc::JITDylib* dylib_ = nullptr;
  std::map<std::string, const void*> absoluteSymbols_;  // everything defined for this layer
  std::vector<std::string> unboundSymbols_;             // not yet in the dylib
  std::set<std::string> declaredNativeNames_;
  std::set<std::string> moduleTypeNames_;               // type names this program uses           // functions that must be defined
  std::unique_ptr<OptimizationPipelines> pipelines_;
};

}  // namespace quarix
