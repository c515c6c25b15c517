// Types: script functions (METHOD and EVENT declarations, method bodies and
// their binding to event members), class constructors from DEFINE and the
// objects that INSTANCE creates.
#include <algorithm>
#include <set>
#include <vector>

#include <llvm/IR/CFG.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/MDBuilder.h>
#include <llvm/IR/Module.h>

#include "compiler/grammar/parser_hooks.h"
#include "compiler/codegen/guard_emission.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/spare_slot.h"
#include "script/name_table.h"
#include "compiler/codegen/types.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

llvm::IRBuilder<>& builder() { return Jit::instance().builder(); }

void* userPointer(void* node) { return node ? static_cast<SyntaxNode>(node)->u : nullptr; }

// Where the builder was, to come back to after a nested function body.
struct SavedInsertion {
  llvm::BasicBlock* block = builder().GetInsertBlock();
  void restore() const {
    if (block != nullptr) {
      builder().SetInsertPoint(block);
    } else {
      builder().ClearInsertionPoint();
    }
  }
};

// Opens the entry block of `function` with its "alloca point" marker.
llvm::Instruction* openEntryBlock(Types& types, llvm::Function* function) {
  llvm::LLVMContext& context = types.context();
  builder().SetInsertPoint(llvm::BasicBlock::Create(context, "entry", function));
  llvm::Type* int32 = llvm::Type::getInt32Ty(context);
  return llvm::CastInst::Create(llvm::Instruction::BitCast, llvm::ConstantInt::get(int32, 0), int32, "alloca point",
                                builder().GetInsertBlock());
}

// A method called on a null object (never created, or deleted) returns at
// once with a warning: its member accesses through self need no test then.
void returnOnNullReceiver(Types& types, llvm::Function& function, llvm::Value* self) {
  llvm::Module* module = function.getParent();
  if (module == nullptr) return;
  llvm::LLVMContext& context = function.getContext();
  llvm::IRBuilder<>& b = builder();
  auto* refuse = llvm::BasicBlock::Create(context, "null receiver", &function);
  auto* body = llvm::BasicBlock::Create(context, "body", &function);
  b.CreateCondBr(b.CreateIsNull(self), refuse, body, llvm::MDBuilder(context).createBranchWeights(1, 1 << 20));
  b.SetInsertPoint(refuse);
  TypedValue* file = types.cstrLiteral(wideStringToUtf8(types.sourceFile));
  b.CreateCall(spareSlotCallee(*module), {file->value, b.getInt32(static_cast<uint32_t>(types.sourceLine)),
                                          b.getInt32(static_cast<uint32_t>(SpareReason::nullReceiver)), b.getInt32(0)});
  llvm::Type* result = function.getReturnType();
  if (result->isVoidTy()) {
    b.CreateRetVoid();
  } else {
    b.CreateRet(llvm::Constant::getNullValue(result));
  }
  b.SetInsertPoint(body);
}

bool blockOpen() {
  llvm::BasicBlock* block = builder().GetInsertBlock();
  return block != nullptr && block->getTerminator() == nullptr;
}

bool storesInto(const llvm::Function& function, const llvm::Value* address) {
  for (const llvm::BasicBlock& block : function) {
    for (const llvm::Instruction& instruction : block) {
      if (const auto* store = llvm::dyn_cast<llvm::StoreInst>(&instruction); store && store->getPointerOperand() == address) {
        return true;
      }
    }
  }
  return false;
}

// Whether control can reach the block from the function's entry.
bool reachableFromEntry(llvm::Function& function, const llvm::BasicBlock* block) {
  std::vector<const llvm::BasicBlock*> pending{&function.getEntryBlock()};
  std::set<const llvm::BasicBlock*> seen;
  while (!pending.empty()) {
    const llvm::BasicBlock* next = pending.back();
    pending.pop_back();
    if (next == block) return true;
    if (!seen.insert(next).second) continue;
    for (const llvm::BasicBlock* successor : llvm::successors(next)) pending.push_back(successor);
  }
  return false;
}

// The address of a class's base element in an object: the first element
// starts where the object does, so no layout is needed for it.
llvm::Value* baseElement(const TypeDescriptor* klass, llvm::Value* object, size_t index) {
  if (index == 0) return object;
  return builder().CreateStructGEP(klass->llvmType, object, static_cast<unsigned>(index));
}

// Runs the constructor of each base on its part of the object. A base
// without a constructor of its own (a library class that only names a
// kind, such as visobj_2d) passes on to the nearest ancestor that has one,
// whose part starts at the same address: the object header is always set.
void callBaseConstructors(Types& types, const TypeDescriptor* klass, llvm::Value* object) {
  for (size_t i = 0; i < klass->bases.size(); ++i) {
    const TypeDescriptor* base = klass->bases[i];
    while (base != nullptr && base->constructor == nullptr) base = base->bases.empty() ? nullptr : base->bases.front();
    if (base == nullptr) continue;
    llvm::Function* baseConstructor = types.calleeInCurrentModule(types.typeDescriptor(base->constructor->code));
    if (baseConstructor == nullptr) continue;
    builder().CreateCall(baseConstructor, {baseElement(klass, object, i)})->setDoesNotThrow();
  }
}

}  // namespace

void Types::declareScriptFunction(DeclarationEntry& entry) {
  void* node = entry.node;
  if (node == nullptr) return;
  std::vector<TypeCode> params;
  if (entry.owner != nullptr) params.push_back(pointerTypeOf(entry.owner));
  void* parameters = nodeChild(node, 1);
  for (int32_t i = 0; i < nodeChildCount(parameters); ++i) {
    TypeCode code = typeCodeOfTypeNode(nodeChild(nodeChild(parameters, i), 0));
    if (isArray(code)) code = pointerTypeOfCode(code);  // fixed arrays are passed by address
    params.push_back(code);
  }
  void* results = nodeChild(node, 2);
  TypeCode result = nodeChildCount(results) > 0 ? typeCodeOfTypeNode(nodeChild(results, 0)) : kTypeVoid;
  if (result == kTypeNone) {
    // A result type that names nothing: the method returns nothing rather
    // than a value of no machine type.
    nodeType(nodeChild(results, 0));  // the report carries the RETURNS line
    report(1, "unknown type '%s', assuming no return value.", nodeTextLower(nodeChild(results, 0)).c_str());
    result = kTypeVoid;
  }
  TypedValue* function = declareFunction(node, nullptr, nodeTextLower(nodeChild(node, 0)), false, result, params, nullptr);
  entry.function = function;
  recordDeclaredFunction(node, function);
  static_cast<SyntaxNode>(node)->u = function;
}

bool Types::inEmission(const llvm::Function* function) const {
  return function != nullptr && std::find(functionsInEmission.begin(), functionsInEmission.end(), function) !=
                                    functionsInEmission.end();
}

void Types::emitMethod(void* node) {
  TypedValue* method = declaredFunctionOf(node);
  const TypeDescriptor* functor = method ? typeDescriptor(method->code) : nullptr;
  if (functor == nullptr || functor->kind != TypeKind::functor) return;
  llvm::Function* function = calleeInCurrentModule(functor);
  if (function == nullptr) return;
  if (inEmission(function)) {
    report(1, "method '%s' defined inside itself, ignoring.", nodeTextLower(nodeChild(node, 0)).c_str());
    return;
  }
  if (!function->isDeclaration()) function->deleteBody();
  pushScope();

  // Parameters: the receiver of a class method first, then the script's.
  auto argument = function->arg_begin();
  size_t paramIndex = 0;
  TypedValue* self = nullptr;
  if (currentClass != nullptr && argument != function->arg_end() && !functor->paramCodes.empty()) {
    argument->setName("self");
    self = makeValue(functor->paramCodes[paramIndex++], &*argument);
    defineLocalSymbol("self", self);
    ++argument;
  }
  std::vector<std::pair<TypedValue*, std::string>> parameters;
  void* declarations = nodeChild(node, 1);
  for (int32_t i = 0; i < nodeChildCount(declarations) && argument != function->arg_end(); ++i, ++argument) {
    const std::string name = nodeTextLower(nodeChild(declarations, i));
    argument->setName(name);
    TypedValue* parameter = makeValue(functor->paramCodes[paramIndex++], &*argument);
    defineLocalSymbol(name, parameter);
    parameters.emplace_back(parameter, name);
  }

  TypedValue* savedFunction = currentFunction;
  SavedInsertion saved;
  currentFunction = method;
  allocaPoints.push_back(openEntryBlock(*this, function));
  if (self != nullptr) returnOnNullReceiver(*this, *function, self->value);
  const bool savedInFunction = inFunction;
  TypedValue* savedSelf = currentSelf;
  currentSelf = self;
  inFunction = true;
  functionsInEmission.push_back(function);
  emitStatement(nodeChild(node, 3));
  functionsInEmission.pop_back();

  if (blockOpen()) {
    if (functor->returnCode == kTypeVoid) {
      destroyTemporaries();
      builder().CreateRetVoid();
    } else {
      // A block nothing branches to (after an IF whose branches all
      // return) is not a way for the body to end.
      if (reachableFromEntry(*function, builder().GetInsertBlock())) {
        nodeType(nodeChild(node, 4));  // the report carries the END line
        report(2, "no return at end of method.");
      }
      destroyTemporaries();
      llvm::Type* type = function->getReturnType();
      builder().CreateRet(llvm::Constant::getNullValue(type));
    }
  }
  for (auto& [parameter, name] : parameters) {
    auto* llvmArgument = llvm::dyn_cast<llvm::Argument>(parameter->value);
    if (llvmArgument == nullptr) continue;
    if (llvmArgument->use_empty()) {
      llvmArgument->setName(name + "_unused");
    } else if (storesInto(*function, llvmArgument)) {
      localizeArgument(parameter);
    }
  }

  allocaPoints.pop_back();
  inFunction = savedInFunction;
  currentSelf = savedSelf;
  saved.restore();
  currentFunction = savedFunction;
  markCompiled(method->code);
  optimizeFunction(function);
  popScope();

  const std::string name = nodeTextLower(nodeChild(node, 0));
  defineLocalSymbol(name, method);

  // In a class body: a method named like an event of the class becomes
  // every object's handler of that event.
  if (currentSelf != nullptr && currentClass != nullptr) {
    TypedValue* member = findEvent(currentClass, currentSelf, internName(name), functor->variadic,
                                   functor->returnCode, functor->paramCodes);
    if (member != nullptr && member->value != nullptr && member->value->getType()->isPointerTy()) {
      builder().CreateStore(function, member->value);
    }
  }
}

void Types::emitClassDefinition(void* node) {
  auto* klass = static_cast<TypeDescriptor*>(userPointer(node));
  if (klass == nullptr || klass->kind != TypeKind::klass) return;
  TypeDescriptor* savedClass = currentClass;
  TypedValue* savedFunction = currentFunction;
  currentClass = klass;
  const TypeCode selfCode = pointerTypeOf(klass);
  if (klass->constructor == nullptr) declareMethod(klass, nullptr, "C1", kTypeVoid, {selfCode, kEndOfCodes});
  const TypeDescriptor* functor = typeDescriptor(klass->constructor->code);
  llvm::Function* constructor = calleeInCurrentModule(functor);
  if (constructor == nullptr || constructor->arg_empty()) {
    currentClass = savedClass;
    return;
  }
  if (inEmission(constructor)) {
    report(1, "class '%s' defined inside itself, ignoring.", klass->name.c_str());
    currentClass = savedClass;
    return;
  }
  if (!constructor->isDeclaration()) constructor->deleteBody();  // a class defined again gets a new constructor
  pushScope();
  llvm::Argument* selfArgument = constructor->getArg(0);
  selfArgument->setName("self");
  TypedValue* self = makeValue(selfCode, selfArgument);
  defineLocalSymbol("self", self);

  SavedInsertion saved;
  currentFunction = klass->constructor;
  allocaPoints.push_back(openEntryBlock(*this, constructor));
  callBaseConstructors(*this, klass, selfArgument);
  callByName("set_ty", false, kTypeVoid, {self, int32Constant(klass->code)});

  TypedValue* savedSelf = currentSelf;
  const bool savedInFunction = inFunction;
  currentSelf = self;
  inFunction = true;
  functionsInEmission.push_back(constructor);
  emitStatement(nodeChild(node, 2));
  functionsInEmission.pop_back();
  inFunction = savedInFunction;
  currentSelf = savedSelf;

  allocaPoints.pop_back();
  if (blockOpen()) {
    destroyTemporaries();
    builder().CreateRetVoid();
  }
  saved.restore();
  markCompiled(klass->constructor->code);
  optimizeFunction(constructor);
  popScope();
  currentFunction = savedFunction;
  currentClass = savedClass;
}

void Types::emitInstance(void* node) {
  auto* klass = static_cast<TypeDescriptor*>(userPointer(node));
  if (klass == nullptr || klass->kind != TypeKind::klass) return;
  klass->definition = node;
  TypeDescriptor* savedClass = currentClass;
  currentClass = klass;
  if (klass->bases.empty()) {
    report(2, "object type '%s' not defined.", nodeText(nodeChild(node, 0)).c_str());
    currentClass = savedClass;
    return;
  }
  if (klass->constructor != nullptr) {
    // The statements are compiled in place instead of in a constructor.
    const TypeDescriptor* functor = typeDescriptor(klass->constructor->code);
    llvm::Function* constructor = calleeInCurrentModule(functor);
    if (inEmission(constructor)) {
      report(1, "instance of class '%s' inside its definition, ignoring.", klass->name.c_str());
      currentClass = savedClass;
      return;
    }
    if (constructor != nullptr && !constructor->isDeclaration()) constructor->deleteBody();
    klass->constructor = nullptr;
  }
  const std::string name = nodeTextLower(nodeChild(node, 1));
  const TypeCode selfCode = pointerTypeOf(klass);
  TypedValue* variable = currentSelf ? memberByName(name, currentSelf, false) : createVariable(selfCode, name);

  const auto size = static_cast<int32_t>(typeSize(klass->code));
  // With the class known here, the runtime can tell whether the record
  // needs a finaliser at all.
  TypedValue* allocated = gcmallocRecordFunction != nullptr
                              ? emitCall(gcmallocRecordFunction, {int32Constant(size), int32Constant(klass->code)})
                              : emitCall(gcmallocFunction, {int32Constant(size)});
  if (allocated == nullptr || allocated->value == nullptr) {
    currentClass = savedClass;
    return;
  }
  TypedValue* object = makeValue(selfCode, allocated->value);
  callByName("Attach", false, kTypeVoid, {currentSelf ? currentSelf : nullObjectValue, object});
  if (variable != nullptr && variable->value != nullptr) {
    builder().CreateStore(object->value, variable->value);
    defineLocalSymbol(name, variable);
  }

  pushScope();
  TypedValue* self = object;
  if (variable != nullptr && variable->value != nullptr) {
    self = makeValue(selfCode, builder().CreateLoad(llvmType(selfCode), variable->value, "self"));
  }
  defineLocalSymbol("self", self);
  callBaseConstructors(*this, klass, self->value);
  callByName("rename", false, kTypeVoid, {self, cstrLiteral(name)});
  callByName("set_ty", false, kTypeVoid, {self, int32Constant(klass->code)});
  destroyTemporaries();

  TypedValue* savedSelf = currentSelf;
  currentSelf = self;
  emitStatement(nodeChild(node, 2));
  currentSelf = savedSelf;
  popScope();
  currentClass = savedClass;
}

}  // namespace quarix
