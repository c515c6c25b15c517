// Types: timed assignments ('x = 10 IN 500 TWEEN ease_out'), compiled into
// calls of the tween natives "in" with an easing kind, the target's
// address, the new value, a start time and a duration.
#include <llvm/IR/Constants.h>
#include <llvm/IR/IRBuilder.h>

#include "compiler/grammar/token_types.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"

namespace quarix {
namespace {

// Compiles a timed assignment into one tween call per target, or one per element when the value is
// a set. The tick count is read once, so all targets start together, whereas the elements of a set
// are chained, each starting when the one before it ends. For each move the method and duration
// are picked from their lists and kept in a step record, then the value is converted to the
// target's type and the call is made.
struct EasingToken {
  int32_t token;
  int32_t kind;
};

constexpr EasingToken kEasingTokens[] = {
    {TOK_UNIFORM, 1},          {TOK_EASE_IN, 2},          {TOK_EASE_OUT, 3},         {TOK_EASE_BOTH, 4},
    {TOK_EASE_IN_STRONG, 5},   {TOK_EASE_OUT_STRONG, 6},  {TOK_EASE_BOTH_STRONG, 7}, {TOK_ELASTIC_IN, 8},
    {TOK_ELASTIC_OUT, 9},      {TOK_ELASTIC_BOTH, 10},    {TOK_BACK_IN, 11},         {TOK_BACK_OUT, 12},
    {TOK_BACK_BOTH, 13},       {TOK_BOUNCE_IN, 14},       {TOK_BOUNCE_OUT, 15},      {TOK_BOUNCE_BOTH, 16},
};

// NONE, LINEAR and any other keyword: 0, a delayed assignment.
int32_t easingKind(int32_t token) {
  // Returns the number paired with the keyword: TOK_EASE_OUT gives 3.
  for (const EasingToken& entry : kEasingTokens) {
    if (entry.token == token) return entry.kind;
  }
  return 0;
}

// What one moved value is called with, carried from element to element.
struct TweenStep {
  // Under this name the kind is passed as an extra first argument; a function named in the
  // statement gets no kind.
  std::string function = "in";
  int32_t kind = 0;  // a statement without TWEEN moves with kind 0
  TypedValue* duration = nullptr;
};

}  // namespace

void Types::emitTimed(void* node) {
  const int32_t children = nodeChildCount(node);
  // Durations are the first child and the assignment is the last; a list of methods sits between
  // them only when there are more than two children.
  void* durations = nodeChild(node, 0);
  void* methods = children > 2 ? nodeChild(node, 1) : nullptr;
  void* assignment = nodeChild(node, children - 1);
  void* targets = nodeChild(assignment, 0);
  void* values = nodeChild(assignment, 1);
  const int32_t targetCount = nodeChildCount(targets);
  const int32_t valueCount = nodeChildCount(values);
  if (valueCount > targetCount) report(2, "one or more values on RHS discarded.");

  TypedValue* startOfStatement = callByName("ticks", false, kTypeUint32, {});
  if (startOfStatement == nullptr) return;
  llvm::IRBuilder<>& builder = Jit::instance().builder();

  // The method or duration of target i, element j (-1: a single value).
  auto pick = [this](void* list, int32_t i, int32_t j) -> void* {
    // A set item is indexed by element, while a plain item serves every element. For target 0,
    // durations (100, 200) give 100 to element 0 and 200 to element 1; a lone 100 is used for
    // both. A single value takes a set's first entry.
    void* item = list ? nodeChild(list, i) : nullptr;
    if (item != nullptr && nodeType(item) == TOK_SET) return nodeChild(item, j < 0 ? 0 : j);
    return item;
  };
  auto applyMethod = [this](TweenStep& step, void* method) {
    if (method == nullptr) return;
    // An identifier replaces the function called; a keyword changes only the easing kind.
    if (nodeType(method) == IDENTIFIER) {
      step.function = nodeTextLower(method);
    } else {
      step.kind = easingKind(nodeType(method));
    }
  };
  auto emitMove = [&](const TweenStep& step, TypedValue* address, TypeCode type, TypedValue* value, TypedValue* start) {
    if (value == nullptr) return;
    std::vector<TypedValue*> arguments;
    if (step.function == "in") arguments.push_back(int32Constant(step.kind));
    arguments.push_back(address);
    arguments.push_back(convertValue(value, type));
    arguments.push_back(start);
    arguments.push_back(step.duration ? convertValue(step.duration, kTypeUint32) : uint32Constant(0));
    // One failed conversion drops the whole call, so no null argument reaches callByName.
    if (std::find(arguments.begin(), arguments.end(), nullptr) != arguments.end()) return;
    callByName(step.function, false, kTypeVoid, arguments);
  };

  for (int32_t i = 0; i < targetCount; ++i) {
    TweenStep step;
    TypedValue* address = emitNameExpression(nodeChild(targets, i), nullptr, true);
    // A target without a matching value still has its address expression emitted, but no tween
    // call.
    if (address == nullptr || address->value == nullptr || i >= valueCount) continue;
    const TypeCode type = componentType(address->code, 0);
    void* valueNode = nodeChild(values, i);
    if (nodeType(valueNode) != TOK_SET) {
      TypedValue* value = emitExpression(valueNode);
      applyMethod(step, pick(methods, i, -1));
      if (void* duration = pick(durations, i, -1)) step.duration = emitExpression(duration);
      emitMove(step, address, type, value, startOfStatement);
      continue;
    }
    // A set value: its elements move one after the other.
    TypedValue* start = startOfStatement;
    for (int32_t j = 0; j < nodeChildCount(valueNode); ++j) {
      TypedValue* element = emitExpression(nodeChild(valueNode, j));
      // The function name is reset for each element, but kind and duration are not: an element for
      // which pick finds none keeps those of the element before it.
      step.function = "in";
      applyMethod(step, pick(methods, i, j));
      if (void* duration = pick(durations, i, j)) step.duration = emitExpression(duration);
      emitMove(step, address, type, element, start);
      TypedValue* length = step.duration ? convertValue(step.duration, kTypeUint32) : nullptr;
      // Without a usable duration the next element keeps the same start.
      if (length == nullptr || length->value == nullptr) continue;
      auto* startConstant = llvm::dyn_cast<llvm::ConstantInt>(start->value);
      auto* lengthConstant = llvm::dyn_cast<llvm::ConstantInt>(length->value);
      if (startConstant != nullptr && lengthConstant != nullptr) {
        // Adds at compile time when both sides are constants; the cast wraps at 32 bits, just as
        // the emitted addition does. With durations 100, 200 and 300 the elements start at t, t +
        // 100 and t + 300.
        start = uint32Constant(static_cast<uint32_t>(startConstant->getZExtValue() + lengthConstant->getZExtValue()));
      } else {
        start = makeValue(kTypeUint32, builder.CreateAdd(start->value, length->value));
      }
    }
  }
}

}  // namespace quarix
