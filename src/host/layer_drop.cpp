// The scripts' say in a drag from another program: whether a format is
// welcome at a point ("drop_format_supported") and the caption shown with
// it ("drop_text"). The topmost object under the point that has the
// function decides; without one, the layer's own function does; a layer
// with neither has no opinion.
#include <llvm/IR/Function.h>

#include "host/quarix_layer.h"
#include "script/name_table.h"
#include "script/record_layouts.h"
#include "script/script_string.h"
#include "support/thread_slots.h"

namespace quarix {
namespace {

constexpr const char* kFormatCallback = "drop_format_supported";
constexpr const char* kCaptionCallback = "drop_text";

TypeDescriptor* methodOf(Types& types, TypeDescriptor* owner, int32_t nameId, TypeCode result,
                         const std::vector<TypedValue*>& arguments) {
  if (owner == nullptr) return nullptr;
  for (auto member = owner->members.rbegin(); member != owner->members.rend(); ++member) {
    if ((*member)->nameId != nameId) continue;
    TypeDescriptor* functor = types.methodFunctorOf(*member);
    if (functor != nullptr && types.matchSignatureValues(functor, false, result, arguments) >= 0) return functor;
  }
  for (auto base = owner->bases.rbegin(); base != owner->bases.rend(); ++base) {
    if (TypeDescriptor* functor = methodOf(types, *base, nameId, result, arguments)) return functor;
  }
  return nullptr;
}

TypeDescriptor* globalFunctionOf(Types& types, int32_t nameId, TypeCode result,
                                 const std::vector<TypedValue*>& arguments) {
  for (TypeCode code : types.functionNames.named(nameId)) {
    TypeDescriptor* functor = types.typeDescriptor(code);
    if (functor == nullptr || functor->owner != &types) continue;
    if (types.matchSignatureValues(functor, false, result, arguments) >= 0) return functor;
  }
  return nullptr;
}

// Compiled code finds its layer through the running-layer slot; the window
// code asks outside any event delivery, so the slot is set for the call.
class RunningScope {
public:
  explicit RunningScope(Layer& layer) : previous_(ThreadSlotTable::get(runningLayerSlot)) { layer.makeRunning(); }
  ~RunningScope() { ThreadSlotTable::set(runningLayerSlot, previous_); }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

private:
  void* previous_;
};

}  // namespace

std::optional<CompiledResult> Layer::callDropCallback(int32_t x, int32_t y, const char* name, TypeCode result,
                                                      const std::vector<const char*>& texts) {
  const int32_t nameId = internName(name);
  std::vector<TypedValue*> arguments;
  for (const char* text : texts) arguments.push_back(runtimeTextArgument(text));
  const std::vector<void*> hits = hitTest(static_cast<float>(x), static_cast<float>(y));
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    const auto* header = static_cast<const ObjectHeaderLayout*>(*it);
    TypeDescriptor* owner = header != nullptr ? Types::typeDescriptor(header->type) : nullptr;
    if (owner == nullptr || owner->kind != TypeKind::klass) continue;
    std::vector<TypedValue*> withObject{runtimeObjectArgument(*it)};
    withObject.insert(withObject.end(), arguments.begin(), arguments.end());
    if (TypeDescriptor* functor = methodOf(*this, owner, nameId, result, withObject)) {
      RunningScope running(*this);
      return callCompiled(makeValue(functor->code, functor->function), withObject, true);
    }
  }
  if (TypeDescriptor* functor = globalFunctionOf(*this, nameId, result, arguments)) {
    RunningScope running(*this);
    return callCompiled(makeValue(functor->code, functor->function), arguments, true);
  }
  return std::nullopt;
}

std::optional<bool> Layer::dropFormatSupported(int32_t x, int32_t y, const std::string& format,
                                               const std::string& text) {
  std::optional<CompiledResult> answer =
      callDropCallback(x, y, kFormatCallback, kTypeInt32, {format.c_str(), text.c_str()});
  if (!answer) return std::nullopt;
  // A call that failed (its fault logged) answers nothing: refused.
  return answer->present() && answer->as<int32_t>() != 0;
}

std::optional<std::string> Layer::dropCaption(int32_t x, int32_t y, const std::string& format) {
  std::optional<CompiledResult> answer = callDropCallback(x, y, kCaptionCallback, kTypeString, {format.c_str()});
  if (!answer) return std::nullopt;
  // The returned string is left to the collector: whether the script handed
  // out a string it still holds is not known here.
  return answer->present() ? toUtf8OrEmpty(answer->as<const ScriptString*>()) : std::string();
}

}  // namespace quarix
