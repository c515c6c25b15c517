#pragma once
// `Types`: the code generator's knowledge of one script program: its type
// system, declarations, symbols and the LLVM module being built. A `Layer`
// derives from it; the operations are spread over several sources by topic
// (factories, declarations, built-ins, layout, metadata, module and JIT).

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/codegen/compiled_call.h"
#include "compiler/codegen/function_name_index.h"
#include "compiler/binding/declarations.h"
#include "compiler/codegen/resolved_calls.h"
#include "compiler/codegen/stable_store.h"
#include "compiler/codegen/typed_value_cache.h"
#include "script/type_code.h"
#include "compiler/binding/type_descriptor.h"

namespace llvm {
namespace orc {
class JITDylib;
}  // namespace orc
class APInt;
class Constant;
class FunctionType;
class GlobalValue;
class BasicBlock;
class GlobalVariable;
class Instruction;
class LLVMContext;
class Module;
class StructType;
}  // namespace llvm

namespace quarix {

class AbsoluteSymbolGenerator;
class MetadataRecordReader;
struct StoredRecord;

class OptimizationPipelines;
struct VarLayout;

// The handle of one compilation unit handed to the JIT; null when the JIT
// refused it. Opaque here (the JIT's headers are large, and most users of
// `Types` never look inside a unit): JitUnit is defined in jit.h.
struct JitUnit;
using ModuleTracker = std::shared_ptr<JitUnit>;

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

class Types : public Declarations {
public:
  Types();
  virtual ~Types();
  Types(const Types&) = delete;
  Types& operator=(const Types&) = delete;

  // A number unique to this instance in the process (never reused).
  uint64_t serial() const final { return serial_; }
  llvm::LLVMContext& context() const;

  // ---- Factories, mangling and typed values ----
  TypeDescriptor* newBasicType(const std::string& name, const std::string& mangledName, TypeCode code,
                               llvm::Type* llvmType);
  TypeDescriptor* newPointerType(TypeDescriptor* target);
  // The parameter codes are kept by the descriptor (moved in where the caller can).
  TypeDescriptor* newFunctorType(const std::string& name, bool variadic, TypeCode returnCode,
                                 std::vector<TypeCode> paramCodes, MethodEmitter inlineEmitter);
  TypeDescriptor* newClassType(const std::string& name, TypeDescriptor* base);
  TypeDescriptor* newMapType(TypeDescriptor* element);
  TypeDescriptor* newArrayType(TypeDescriptor* element, int32_t size);
  TypeCode functorTypeOf(const std::string& name, bool variadic, TypeCode returnCode,
                         const std::vector<TypeCode>& paramCodes, MethodEmitter inlineEmitter);

  std::string mangleName(const std::string& name, bool variadic, TypeCode returnCode,
                         const std::vector<TypeCode>& paramCodes) const;
  // List form: the parameter list ends at kEndOfCodes, or at kVariadicMarker,
  // which marks it variadic.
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
  TypeDescriptor* findClass(std::string_view name) const final;
  TypeDescriptor* findClassByNameId(int32_t nameId) const;
  TypeCode typeCodeByName(std::string_view name) const;
  TypeCode typeCodeByNameId(int32_t nameId) const;

  TypeDescriptor* declareClass(const std::string& name, TypeDescriptor* base) final;
  TypeDescriptor* declareClassWithList(void* owner, const std::string& name,
                                       std::initializer_list<TypeDescriptor*> bases);

  MemberRecord* declareProperty(TypeDescriptor* owner, const std::string& name, TypeCode code, void* onSet,
                                void* onGet) final;
  MemberRecord* declarePropertyOfType(TypeDescriptor* owner, const std::string& name, TypeDescriptor* type,
                                      void* onSet, void* onGet) final;
  MemberRecord* declareField(TypeDescriptor* owner, const std::string& name, TypeCode code,
                             std::initializer_list<int32_t> indexPath) final;
  MemberRecord* declareFieldOfType(TypeDescriptor* owner, const std::string& name, TypeDescriptor* type,
                                   std::initializer_list<int32_t> indexPath) final;
  MemberRecord* declareEmittedMember(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                     MemberEmitter addressEmitter, MemberEmitter valueEmitter);
  MemberRecord* declarePendingMember(void* declarationNode, TypeDescriptor* owner, const std::string& name);
  MemberRecord* declareInstanceMember(TypeDescriptor* owner, const std::string& name,
                                      TypeDescriptor* instanceClass);

  ConstantRecord* declareConstant(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                  ConstantArgument value) final;
  ConstantRecord* declareConstantValue(TypeDescriptor* owner, const std::string& name, TypeCode code,
                                       llvm::Constant* value);

  TypedValue* declareFunction(void* definition, void* native, const std::string& name, bool variadic,
                              TypeCode returnCode, std::vector<TypeCode> paramCodes, MethodEmitter inlineEmitter);
  // Parameter lists end at kEndOfCodes or at kVariadicMarker (variadic), as in
  // mangleNameList.
  TypedValue* declareNative(void* native, const std::string& name, TypeCode returnCode,
                            std::initializer_list<TypeCode> codes) final;
  TypedValue* declareMethod(TypeDescriptor* owner, void* native, const std::string& name, TypeCode returnCode,
                            std::initializer_list<TypeCode> codes) final;
  TypedValue* declareNativeOf(void* native, const std::string& name, const NativeSignature& signature) final;
  TypedValue* declareMethodOf(TypeDescriptor* owner, void* native, const std::string& name,
                              const NativeSignature& signature) final;
  TypedValue* declareConstructor(TypeDescriptor* owner, void* native) final;
  TypedValue* declareDestructor(TypeDescriptor* owner, void* native) final;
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
  TypeCode mapTypeOf(TypeCode element) final;
  TypeCode arrayTypeOf(TypeCode element, int32_t size) final;

  // ---- Layout and type queries ----
  int layoutClass(TypeDescriptor* owner, bool useFallbackName);
  void layoutPendingClasses(bool useFallbackName);
  TypeDescriptor* typeDescriptor(TypeCode code) const final;
  llvm::Type* llvmType(TypeCode code) const;
  // A functor's LLVM function type, made when first asked for: the runtime
  // library declares some 1,400 functors at every start and a program calls
  // few of them.
  llvm::FunctionType* functionType(const TypeDescriptor* functor) const;
  TypeCode pointerTypeOf(TypeDescriptor* target) final;
  TypeCode pointerTypeOfCode(TypeCode code) final;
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
  // The address of a variable or member that holds an object reference.
  bool isObjectReferenceAddress(TypeCode code) const;
  // An address that can be stored to, or a parameter (which gets a local).
  bool isPlace(const TypedValue* address) const;
  // Globals of this size or more live on the collected heap, not in the
  // JIT's sections; `bindLargeGlobal` gives a declared one its storage.
  static constexpr uint64_t kLargeGlobalBytes = uint64_t{1} << 24;
  bool bindLargeGlobal(llvm::GlobalVariable* global);
  bool sameLlvmType(TypeCode a, TypeCode b) const;
  TypeCode signedCounterpart(TypeCode code) const;
  // Allocation size in bytes by the JIT's target data (0 for an unsized type).
  uint64_t typeSize(TypeCode code) const final;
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
  void applyMetadataRecord(const MetadataRecordReader& record, const llvm::Module& source, std::string_view name,
                           size_t index);
  // Reads the records of `source` (before any linking). Functions and
  // globals named by the records are taken from `source`, which should be
  // (or become) this `Types`' module.
  void readMetadata(llvm::Module& source);
  // Reads records as a program entry stored them; a record kept in the
  // bitcode is read from `source`.
  void readMetadata(llvm::Module& source, const std::vector<StoredRecord>& records);
  // The module's records in their stored form, each removed from the module
  // with what only it used, except those only the bitcode can hold (listed
  // by name). The module must be fully read.
  static std::vector<StoredRecord> takeStoredRecords(llvm::Module& module);
  // Removes the records (and their texts and lists) from a module, so that
  // the JIT never compiles them.
  static void stripMetadataRecords(llvm::Module& module);
  // A module read back lazily cannot tell which texts and lists only the
  // records use (code not read yet is among no value's uses): before it is
  // written, those are marked (`marked`) for stripMetadataRecords to drop,
  // and unmarked again after.
  static void markStrippedMetadata(llvm::Module& module, bool marked);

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
  void defineAbsoluteSymbol(const std::string& name, const void* address) final;
  // Whether the layer binds `name` itself (a native, a JIT helper, a stub
  // of a declared native): the only names a loaded program may call.
  bool bindsSymbol(const std::string& name) const;
  // Finishes the module (records stripped, every declared native defined,
  // a logging stub for a missing one) and hands it to the JIT under its own
  // tracker. Null when the JIT refused it.
  ModuleTracker submitModule();
  // The same, but the JIT gets a copy and this `Types` keeps the module: the
  // values that name its functions and globals stay valid, so later units
  // (evaluations) can refer to them by name.
  ModuleTracker submitModuleKeepingOriginal();
  // Gives every declared native without an implementation a body that logs
  // the call (done on submit; earlier when the module is kept as bitcode,
  // since a program read back declares no natives of its own).
  void defineMissingNatives();
  // Frees the code of a submitted unit.
  bool releaseModule(const ModuleTracker& tracker);
  void* lookupSymbol(const std::string& name);
  void runFunctionPasses(llvm::Function& function);
  void runModulePasses();

  // --- scopes and statements ---
  // Symbol tables. Entries are only appended; searches run newest first and
  // compare interned ids. A hidden macro has its id set to -1.
  virtual void defineMacro(const std::string& name, TypedValue* value);
  virtual TypedValue* findMacro(const std::string& name) const;
  virtual void undefineMacro(const std::string& name);
  virtual void defineGlobalSymbol(const std::string& name, TypedValue* value);
  // The newest global symbol of the name, else the newest visible macro.
  virtual TypedValue* findGlobalSymbol(const std::string& name) const;
  // What a name denotes here: the scopes innermost first, then the global
  // symbols, then the macros. (`lookupSymbol` is the JIT's address lookup.)
  virtual TypedValue* lookupName(const std::string& name) const;
  virtual TypedValue* findScopedValueOfType(const std::vector<TypeCode>& codes) const;
  virtual void cacheStringGlobal(const std::string& text, TypedValue* value);
  virtual TypedValue* findStringGlobal(const std::string& text) const;
  // Emits "D1" for every string or var temporary of the statement, then
  // empties the list.
  virtual void destroyTemporaries();
  // Moves a parameter into a stack slot before the alloca point; the load
  // of the slot, or null when `parameter` is not a function argument.
  virtual TypedValue* localizeArgument(TypedValue* parameter);
  // Reports (level 1) each entry of the innermost frame whose type never
  // resolved; `popScope` of the frame follows.
  void reportUnresolvedScopeSymbols();

  // Syntax-tree access; nodeType and nodeChild keep the source position.
  virtual int32_t nodeType(void* node);
  virtual int32_t nodeChildCount(void* node);
  virtual void* nodeChild(void* node, int32_t index);
  // The node's text lower-cased in place (names are case-insensitive).
  virtual std::string nodeTextLower(void* node);
  virtual std::string nodeText(void* node);
  // The type a type node names, dimensions applied (a size of 0 or a
  // dimension without a constant size makes a map); kTypeNone when none.
  virtual TypeCode typeCodeOfTypeNode(void* node);
  virtual void decodeStringLiteral(std::string& out, void* node);
  virtual TypedValue* emitStringLiteral(void* node);
  // One hexadecimal digit's value; 0 for any other character.
  static int hexDigitValue(char c);

  // Diagnostics (printf format; written to the log as warnings with the
  // source position) and the debug dumps.
  virtual void report(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // "needs cast." naming the value's type and the target, or the type that
  // was named where a value belongs (a value without an LLVM value).
  void reportNeedsCast(const TypedValue& value, TypeCode target);
  // A type as scripts write it, lower-cased: int, string, int[], int[3], a
  // class by its name; a reference by what it refers to.
  std::string scriptTypeName(TypeCode code) const;
  virtual bool checkUnreachable(void* node);
  virtual void dumpTree(void* node, int depth);
  virtual void dumpGlobals();
  virtual void dumpMapContents(const std::string& name, const void* map);
  virtual void dumpMapVariable(TypeDescriptor* element, const std::string& name, const std::string& decorated,
                               const void* map);
  virtual void dumpArrayContents(const std::string& name, const void* address, TypeCode arrayType);
  virtual void dumpArrayVariable(TypeDescriptor* element, const std::string& name, const std::string& decorated,
                                 const void* address, TypeCode arrayType);

  // Statements.
  virtual void emitStatement(void* node);
  virtual void emitIf(void* node);
  virtual void emitLoop(void* node);
  virtual void emitExitLoop(void* node);
  virtual void emitSwitch(void* node);
  virtual void emitWith(void* node);
  virtual void emitReturn(void* node);
  virtual void emitHashIf(void* node);
  virtual void emitHashDefine(void* node);
  virtual void emitHashUndefine(void* node);
  virtual void optimizeFunction(llvm::Function* function);
  void emitLineHook();
  void emitStatementList(void* node);
  void emitWrappedStatement(void* node);
  void emitExpressionStatement(void* node);
  // The statements that declare and change data, and the definitions.
  void emitDataStatement(void* node);
  void emitIncrementStatement(void* node, int32_t op);
  // The condition of IF and LOOP as a bool. A condition without a value is
  // reported and counts as false, or as true for the test after a loop's
  // body (`endsLoop`), so that the loop is not repeated.
  llvm::Value* emitCondition(void* node, bool endsLoop = false);
  // Temporaries that must outlive their statement (a WITH name's value, a
  // SWITCH value): moved off `temporaries`, destroyed when the block ends
  // and on the RETURN and EXITLOOP paths that leave it.
  struct HeldTemporary {
    TypedValue* value = nullptr;
    TypedValue* function = nullptr;  // the function whose code made it
  };
  bool holdTemporary(TypedValue* value);
  // `address` = `value` for a string value that is a temporary of the
  // statement: the string moves into the variable without a copy. False,
  // and nothing emitted, for any other value.
  bool moveTemporaryString(TypedValue* address, TypedValue* value);
  void releaseHeldTemporaries(size_t mark);
  void destroyHeldTemporariesFrom(size_t mark, const TypedValue* kept);

  std::vector<ScopedSymbol> macros;
  std::vector<ScopedSymbol> globalSymbols;
  // Calls emitted so far that may run script code (script functions and
  // methods, handlers, eval): code between two counts that made none
  // cannot change a script variable.
  uint64_t scriptCallsEmitted_ = 0;
  // String and var results of native calls in the current statement.
  std::vector<TypedValue*> temporaries;
  // The "alloca point" markers of the functions being emitted, innermost last.
  std::vector<llvm::Instruction*> allocaPoints;
  // The functions whose bodies are being generated, outermost first: a
  // definition nested in its own must not replace the body in use.
  std::vector<llvm::Function*> functionsInEmission;
  bool inEmission(const llvm::Function* function) const;
  // Position of the node last read: stream name (UTF-16) and line.
  std::u16string sourceFile;
  int32_t sourceLine = 0;
  const void* lastStream = nullptr;
  std::vector<HeldTemporary> heldTemporaries;
  std::map<llvm::BasicBlock*, size_t> loopHeldMarks;  // loop exit -> held count at its start

  // --- expressions and names ---
  // Operators are passed as `OperatorCode`s (script/operator_code.h).
  // Nodes are syntax-tree nodes (pANTLR3_BASE_TREE). A null result means
  // "no value": the enclosing expression yields none in turn.
  virtual TypeCode commonType(TypeCode a, TypeCode b);
  virtual TypedValue* loadValue(TypedValue* value);
  virtual TypedValue* convertValue(TypedValue* value, TypeCode target);
  // Converts both to their common type in place; kTypeNone when either is null.
  virtual TypeCode unifyOperands(TypedValue*& left, TypedValue*& right);
  virtual void collectValues(void* node, std::vector<TypedValue*>& values, bool asAddress);
  virtual TypedValue* emitLogical(void* node, int32_t op);
  virtual TypedValue* emitBinary(void* node, int32_t op);
  // A binary operator on operands already worked out.
  TypedValue* combineOperands(TypedValue* left, TypedValue* right, int32_t op);
  virtual TypedValue* emitCompare(TypedValue* left, TypedValue* right, int32_t op);
  virtual TypedValue* emitCompareNode(void* node, int32_t op);
  virtual TypedValue* emitUnary(void* node, int32_t op);
  virtual TypedValue* emitExpression(void* node);

  virtual TypedValue* emitCallNode(void* node, bool resultRequired, TypedValue* receiver);
  virtual TypedValue* memberByName(const std::string& name, TypedValue* object, bool queue);
  virtual TypedValue* memberById(int32_t nameId, TypedValue* object, bool queue);
  virtual TypedValue* resolveMember(int32_t nameId, TypedValue* object, TypeDescriptor* descriptor, bool queue);
  virtual TypedValue* memberByNode(void* declarationNode, TypedValue* object);
  virtual TypedValue* findEvent(TypeDescriptor* owner, TypedValue* object, int32_t nameId, bool variadic,
                                TypeCode returnCode, const std::vector<TypeCode>& paramCodes);
  // Emits the raise of the best-fitting event (a null check, then the call
  // through the event's function pointer); a marker value (-61), or null.
  virtual TypedValue* resolveEventOverload(TypeDescriptor* owner, int32_t nameId, bool variadicAllowed,
                                           TypeCode returnCode, const std::vector<TypedValue*>& arguments);
  virtual TypedValue* eventByName(const std::string& name, TypedValue* object);
  virtual TypedValue* eventById(int32_t nameId, TypedValue* object);
  virtual TypedValue* resolveEventMember(int32_t nameId, TypedValue* object, TypeDescriptor* descriptor);
  virtual TypedValue* constantByName(const std::string& name, TypedValue* value);
  virtual TypedValue* constantById(int32_t nameId, TypedValue* value);
  virtual TypedValue* eventOverloadByName(TypeDescriptor* owner, const std::string& name, bool variadicAllowed,
                                          TypeCode returnCode, const std::vector<TypedValue*>& arguments);
  virtual TypedValue* emitNameExpression(void* node, TypedValue* receiver, bool asAddress);

  // The element-index path of the member being resolved (starts as {0}).
  std::vector<int32_t> memberPath;
  // (on-set native, object) pairs queued while an assignment's targets are
  // resolved; no pair twice. The assignment empties it and calls each after
  // its store.
  std::vector<std::pair<TypedValue*, TypedValue*>> pendingOnSetCalls;

private:
  // Helpers of the expression and name emitters.
  TypedValue* conversionNative(TypedValue* value, TypeCode target);
  TypeDescriptor* chooseConversionNative(TypeCode source, TypeCode target);
  int32_t rankConversion(TypeCode from, TypeCode to);
  // Answers kept about a pair of types: only for types already made.
  bool typeMade(TypeCode code) const {
    return code >= 0 ? static_cast<size_t>(code) < userTypes.size() : typeDescriptor(code) != nullptr;
  }
  static uint64_t typePairKey(TypeCode first, TypeCode second) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) | static_cast<uint32_t>(second);
  }
  TypedValue* foldConstant(TypedValue* value, TypeCode target);
  TypedValue* emitPrefixPostfix(void* node);
  TypedValue* concatenateConstants(TypedValue* left, TypedValue* right);
  TypedValue* emitArithmetic(TypedValue* left, TypedValue* right, int32_t op, TypeCode common);
  llvm::Value* emitIntegerDivision(llvm::Value* left, llvm::Value* right, bool quotient, bool isUnsigned);
  llvm::Function* divisionFaultFunction();
  TypedValue* nameResult(TypedValue* value, bool asAddress);
  TypedValue* resolveReceiverName(const std::string& name, TypedValue* receiver, bool asAddress);
  TypedValue* resolveFreeName(const std::string& name);
  // What follows "'%s' not defined." for a member of a receiver that is a
  // plain name hiding a class (a variable named like it) with a constant
  // `member`: a note naming the hidden class; else empty.
  std::string hiddenClassHint(void* receiverNode, const std::string& member);
  TypeDescriptor* objectDescriptor(TypedValue* object);
  void queueOnSet(TypedValue* onSet, TypedValue* object);
  TypedValue* memberPathAddress(TypedValue* object, TypeCode memberCode);
  TypedValue* fieldAddress(MemberRecord* field, TypedValue* object, TypeDescriptor* owner, bool queue);
  TypeDescriptor* eventFunctor(const MemberRecord* member) const;
  TypedValue* emitIndexExpression(void* node, TypedValue* receiver, bool asAddress);
  TypedValue* indexString(TypedValue* text, TypedValue* index, bool asAddress);
public:
  // The cell of an integer key of a map of `element`s: reached (when
  // `create`, made) inline when the key falls in the map's dense part, else
  // through the index native that `viaNative` calls.
  llvm::Value* integerKeyCell(TypeCode element, llvm::Value* mapVariable, llvm::Value* key, bool create,
                              const std::function<llvm::Value*()>& viaNative);
private:
  // An expression that must have a value: a type name is reported.
  TypedValue* emitOperand(void* node);
  // The address when `valid` holds at run time, else (with a logged warning)
  // a zeroed spare slot of the element's size; `reason` is a SpareReason.
  llvm::Value* guardAddress(llvm::Value* valid, llvm::Value* address, TypeCode element, int32_t reason);
  // The element address of a fixed array, checked against its length.
  llvm::Value* checkedElementAddress(TypeCode array, llvm::Value* base, llvm::Value* position);
  llvm::Type* memberRootType_ = nullptr;  // the object type the member path indexes
  // The left side of the dot whose member is being resolved, for the report
  // of a member not found; null when there is none.
  void* dotReceiverNode_ = nullptr;

public:

  // --- calls, variables and methods ---
  // Result selectors of the matching operations: any result, void included;
  // any result but void. Any other code asks for that result type.
  static constexpr TypeCode kAnyResult = -2;
  static constexpr TypeCode kAnyResultButVoid = -3;
  // Cost of passing a `from` where a `to` is expected: 0 to 3, -1 for never.
  virtual int32_t conversionRank(TypeCode from, TypeCode to);
  // Score of a call of `functor` with these arguments (lower is better), -1
  // when it does not fit.
  virtual int32_t matchSignature(const TypeDescriptor* functor, bool variadicAllowed, TypeCode result,
                                 const std::vector<TypeCode>& arguments);
  virtual int32_t matchSignatureValues(const TypeDescriptor* functor, bool variadicAllowed, TypeCode result,
                                       const std::vector<TypedValue*>& arguments);
  // The best function of the name for the arguments, or null ("method '%s'
  // not found." when `reportMissing`).
  virtual TypedValue* resolveFunction(const std::string& name, bool variadicAllowed, TypeCode result,
                                      const std::vector<TypeCode>& arguments, bool reportMissing);
  virtual TypedValue* resolveFunctionValues(const std::string& name, bool variadicAllowed, TypeCode result,
                                            const std::vector<TypedValue*>& arguments, bool reportMissing);
  virtual bool functionExists(TypeDescriptor* owner, const std::string& name, bool variadicAllowed, TypeCode result,
                              const std::vector<TypeCode>& arguments);
  virtual bool classMethodExists(TypeDescriptor* owner, int32_t nameId, bool variadicAllowed, TypeCode result,
                                 const std::vector<TypeCode>& arguments);
  // Resolves and emits a call; null when no function fits (reported).
  virtual TypedValue* callByName(const std::string& name, bool variadicAllowed, TypeCode result,
                                 const std::vector<TypedValue*>& arguments);
  // Emits a call of `function` with the arguments converted to its
  // parameters; string and var results of natives become temporaries.
  virtual TypedValue* emitCall(TypedValue* function, const std::vector<TypedValue*>& arguments);

  // Run time: calls of compiled functions from C++ with constant arguments
  // (int32Constant, real32Constant, runtimeTextArgument, runtimeObjectArgument ...).
  // Runs every compiled function of the name that fits; with a class, its
  // methods and its bases'.
  virtual void invokeByName(TypeDescriptor* owner, const std::string& name, bool variadicAllowed, TypeCode result,
                            const std::vector<TypedValue*>& arguments);
  virtual void invokeMethodsByName(TypeDescriptor* owner, int32_t nameId, bool variadicAllowed, TypeCode result,
                                   const std::vector<TypedValue*>& arguments);
  // Whether the object's class (or a base) has a method of the handler's
  // name and event signature; without an object, any function of the name.
  virtual bool hasEventHandler(const std::string& handlerName, const void* object);
  // Runs the function now; its result when `resultWanted`. A function
  // without a body in this layer is skipped.
  virtual CompiledResult callCompiled(TypedValue* function, const std::vector<TypedValue*>& arguments,
                                      bool resultWanted);
  // Calls the machine code directly (SysV x86-64 through libffi) under the
  // exception guard; false when the arguments do not allow a direct call.
  virtual bool callCompiledDirect(const std::string& callText, const TypeDescriptor* functor,
                                  const std::vector<TypedValue*>& arguments);
  // Compiles a stub unit that makes the call, runs it and frees it.
  virtual CompiledResult callViaStub(const TypeDescriptor* functor, TypedValue* function,
                                     const std::vector<TypedValue*>& arguments);
  // Argument constants that need no module: the address is the value.
  TypedValue* runtimeTextArgument(const char* text);
  TypedValue* runtimeObjectArgument(const void* record);
  // The argument constant of a boxed value that a native passes on to a
  // call by name: numbers by their type, a text as a UTF-8 copy kept in
  // `texts` (which must outlive the call), anything else by its address.
  // Null for an empty box.
  TypedValue* runtimeArgumentOfVar(const VarLayout* box, std::deque<std::string>& texts);
  // The callee of a functor in the module being built, found by its symbol
  // name (declared there when its code is in another unit). Functions of
  // units already handed to the JIT are gone, so no LLVM function pointer of
  // a descriptor is trusted here.
  llvm::Function* calleeInCurrentModule(const TypeDescriptor* functor);
  // The functor of a class member that is a method (declared or pending), or null.
  TypeDescriptor* methodFunctorOf(const MemberRecord* member) const;

  // Variables and simple statements. Nodes are syntax-tree nodes.
  virtual TypedValue* createVariable(TypeCode code, const std::string& name);
  virtual void emitLocal(void* node);
  virtual void emitConstantStatement(void* node);
  virtual void emitAssignment(void* node, int32_t op);
  // `s = s + e` for a string variable or member s: e is appended to s in
  // place. False, and nothing emitted, for any other assignment.
  bool emitSelfAppend(void* node);
  bool sameNamePath(void* a, void* b);
  // A copy of a string value made right where it was read (a load), for a
  // value that code emitted since may change.
  TypedValue* copyStringWhereRead(TypedValue* text);
  // One target of an assignment takes its value (op: = or a compound one).
  void assignValue(TypedValue* address, TypedValue* value, int32_t op);
  // `op` is kOpAdd for ++ and kOpSub for --.
  virtual void emitIncrement(void* node, int32_t op);
  virtual void emitProperty(void* node);
  virtual void emitMemberReset(void* node);
  virtual void emitDelete(void* node);
  virtual void emitPrint(void* node);
  virtual void emitPrintln(void* node);
  virtual void emitRaise(void* node);
  virtual void emitTimed(void* node);
  // Pads or cuts a value list to `targets` entries (the last value repeats;
  // an empty list gets one absent value), reporting discarded values.
  void completeValueList(std::vector<TypedValue*>& values, size_t targets, bool reportDiscarded);
  void emitPendingOnSetCalls();

  // Functions, methods, classes and instances.
  virtual void declareScriptFunction(DeclarationEntry& entry);
  virtual void emitMethod(void* node);
  virtual void emitClassDefinition(void* node);
  virtual void emitInstance(void* node);
  // Functors whose function got a body in this layer; run-time calls skip the others.
  std::set<TypeCode> compiledFunctors;
  // Records that the functor's function got a body: later units refer to
  // it, and it is no native that a unit must stand in for.
  void markCompiled(TypeCode functorCode);
  int32_t stubCounter = 0;

  // ---- State (fields of the code generator) ----
  std::map<TypeCode, TypeDescriptor*> builtinTypes;
  // typeDescriptor's copy of builtinTypes by negated code, filled as codes
  // are looked up (builtin types are made once, before code generation).
  mutable std::array<TypeDescriptor*, 128> builtinByCode_{};
  std::vector<TypeDescriptor*> builtinClasses;
  std::vector<TypeDescriptor*> userTypes;
  std::map<int32_t, TypeCode> typeNames;
  FunctionNameIndex functionNames{2048};  // room for the runtime library's functions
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
  TypedValue* gcmallocRecordFunction = nullptr;  // (int32 size, int32 class code); INSTANCE allocates with it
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
  // Numbers the metadata's texts and lists: a name given twice in a module
  // makes LLVM parse the module's target triple again to make it unique.
  int32_t metadataTextCounter_ = 0;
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
  llvm::GlobalVariable* addressGlobal(const void* address, llvm::Type* type, const std::string& meaning);
  void declareBasicTypes();
  void declareBuiltinClasses();
  void declareLateBasicTypes();
  void declareUntypedMap();
  void declareRuntimeFunctions();
  // The helpers generated code calls (the division fault, the spare slot):
  // bound for every layer, so a program read back from bitcode finds them.
  void defineJitHelperSymbols();
  void defineSpareSlotSymbol();
  void declareMapMethods(TypeDescriptor* map, TypeCode element);
  llvm::GlobalVariable* newMetadataRecord(const char* prefix, int32_t& counter, const char* typeName,
                                          const std::vector<llvm::Constant*>& elements);
  llvm::Constant* metadataList(const std::vector<int32_t>& values);
  void bindPendingSymbols();
  bool valueTypePointersKnown();
  // isAggregate makes no pointer types now: every value type made has its own.
  bool rankingMakesNoTypes();
  // Keeps overload answers true when `functor` joins the functions of the name.
  void forgetResolutionsFittedBy(int32_t nameId, const TypeDescriptor* functor);

  uint64_t serial_;
  bool valueTypePointersKnown_ = false;
  std::array<TypeCode, 12> valueTypePointers_{};
  // isAggregate's answers by user type code once the pointers are known: -1 not asked yet.
  std::vector<int8_t> aggregateByCode_;
  // conversionRank's answers by (from, to), used while ranking makes no
  // types (skipping a call must not change the order of type codes); an
  // answer never changes, as a class's bases never do.
  // Direct-mapped: a slot holds the last pair that fell on it (key 0 is no
  // pair: a type's code is never 0).
  struct KeptRank {
    uint64_t key = 0;
    int32_t rank = 0;
  };
  std::vector<KeptRank> conversionRanks_;
  size_t rankingCheckedAtTypeCount_ = 0;
  // The conversion native chosen for (source, target), null for none; all
  // dropped when a conversion native is declared.
  std::unordered_map<uint64_t, TypeDescriptor*> conversionNatives_;
  int32_t convertNameId_ = -1;
  ResolvedCalls resolvedCalls_{functionNames};
  StableStore<TypeDescriptor> descriptorStore_;
  StableStore<MemberRecord> memberStore_;
  StableStore<ConstantRecord> constantStore_;
  // Values never move once made (a deque grows at its end in place).
  std::deque<TypedValue> valueStore_;
  TypedValueCache valueCache_;  // makeValue's
  std::map<void*, TypedValue*> declaredFunctions_;
  std::vector<std::function<void()>> retainedTrees_;
  std::unique_ptr<llvm::Module> ownedModule_;
  std::vector<std::unique_ptr<llvm::Module>> keptModules_;  // submitted as copies
  llvm::orc::JITDylib* dylib_ = nullptr;
  AbsoluteSymbolGenerator* absoluteGenerator_ = nullptr;  // owned by dylib_
  using AbsoluteSymbols = std::unordered_map<std::string, const void*>;
  // Everything defined for this layer; entries are never taken out, and the
  // dylib's generator (removed first, in ~Types) looks names up in place.
  AbsoluteSymbols absoluteSymbols_;
  std::vector<AbsoluteSymbols::value_type*> unboundSymbols_;  // not yet in the dylib (entries stay put)
  std::set<std::string> declaredNativeNames_;
  std::set<std::string> scriptSymbols_;  // the symbols of every script function declared
  std::set<std::string> moduleTypeNames_;               // type names this program uses           // functions that must be defined
  std::unique_ptr<OptimizationPipelines> pipelines_;
};

}  // namespace quarix
