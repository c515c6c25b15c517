/*
 * Runs script code through a layer's host: eval uses the calling thread's layer, raise prefers the
 * layer that owns the target record. Without a host, both log a warning.
 */
#include "objects/core/script_call_natives.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "objects/core/script_host.h"
#include "script/record_layouts.h"
#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {

int32_t evalNative(const ScriptString* text) {
  ScriptLayerHost* layer = runningLayerHost();
  if (layer == nullptr) {
    logPrintf(kLogWarning, "eval: no layer is running.");
    return -1;
  }
  return layer->eval(toUtf8OrEmpty(text) + "\n");
}

VAR* raiseNative(int32_t count, const char* method, ...) {
  std::vector<VAR*> values;
  va_list arguments;
  va_start(arguments, method);
  // The count includes the method name, so 3 reads two values: the target and one argument.
  for (int32_t i = 1; i < count; ++i) values.push_back(va_arg(arguments, VAR*));
  va_end(arguments);

  // The target must hold a record of a class (class codes are not negative).
  const VAR* target = values.empty() ? nullptr : values.front();
  void* record = target != nullptr && target->type >= 0 ? target->payload.pointer : nullptr;
  ScriptLayerHost* layer = nullptr;
  if (record != nullptr) {
    void* owner = static_cast<ObjectHeaderLayout*>(record)->layer;
    // A record without an owner falls back to the calling thread's layer.
    layer = owner != nullptr ? layerHostOf(owner) : runningLayerHost();
  }
  const std::string name = method != nullptr ? method : "";
  // With no values the offset stays 0, because begin() + 1 would pass the end.
  if (layer == nullptr || !layer->invokeByName(record, name, std::vector<VAR*>(values.begin() + (values.empty() ? 0 : 1), values.end()))) {
    logPrintf(kLogWarning, "raise('%s'): can only raise object methods.", name.c_str());
  }
  return nullptr;
}

}  // namespace quarix
