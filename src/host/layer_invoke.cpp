// Calls of compiled methods by name from natives (raise), whose arguments
// arrive boxed: each box becomes a constant of the type it holds, so that
// the call fits the methods whose parameters take that type.
#include "script/record_layouts.h"
#include "host/quarix_layer.h"
#include "support/log.h"
#include "script/script_string.h"

namespace quarix {

bool Layer::invokeByName(void* target, const std::string& method, const std::vector<VAR*>& arguments) {
  const auto* header = static_cast<const ScriptObject*>(target);
  TypeDescriptor* owner = header ? Types::typeDescriptor(header->type) : nullptr;
  if (owner == nullptr || owner->kind != TypeKind::klass) return false;
  std::deque<std::string> texts;
  std::vector<TypedValue*> values{runtimeObjectArgument(target)};
  for (const VAR* argument : arguments) {
    // An absent box is a null reference.
    TypedValue* value = argument == nullptr ? runtimeObjectArgument(nullptr)
                                            : runtimeArgumentOfVar(reinterpret_cast<const VarLayout*>(argument), texts);
    if (value == nullptr) {
      logPrintf(kLogWarning, "raise('%s'): a value of type %d cannot be passed.", method.c_str(),
                argument ? argument->type : kTypeNone);
      return true;
    }
    values.push_back(value);
  }
  Types::invokeByName(owner, method, false, kTypeVoid, values);
  return true;
}

}  // namespace quarix
