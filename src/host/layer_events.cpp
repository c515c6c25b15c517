// The layer's events: its posters, the queue drain, delivery of one event
// to the compiled handlers of its name, and where a target's local space
// comes from.
#include <cstdarg>

#include "script/type_code.h"
#include "host/quarix_layer.h"
#include "host/record_members.h"
#include "support/thread_slots.h"

namespace quarix {
namespace {

// The layer a record belongs to; null for records of no layer.
Layer* ownLayerOf(const ScriptObject& object) { return static_cast<Layer*>(object.layer); }

// Makes the layer the running one on this thread for a span, as compiled
// code and the natives it calls find their layer through that slot.
class RunningLayerScope {
public:
  explicit RunningLayerScope(Layer& layer) : previous_(ThreadSlotTable::get(runningLayerSlot)) { layer.makeRunning(); }
  ~RunningLayerScope() { ThreadSlotTable::set(runningLayerSlot, previous_); }
  RunningLayerScope(const RunningLayerScope&) = delete;
  RunningLayerScope& operator=(const RunningLayerScope&) = delete;

private:
  void* previous_;
};

}  // namespace

#define QUARIX_LAYER_POSTER(Name, handler, shape) QUARIX_POSTER_DEFINITION(Layer, posters_, Name, shape)
QUARIX_EVENT_POSTERS(QUARIX_LAYER_POSTER)
#undef QUARIX_LAYER_POSTER

bool Layer::postEvent(std::unique_ptr<QuarixEvent> event) { return events_.postEvent(std::move(event)); }

int32_t Layer::dispatchEvents() {
  RunningLayerScope running(*this);
  events_.dispatchEvents(*this);
  return 0;
}

void Layer::invokeHandler(const char* name, std::span<const HandlerArgument> arguments) {
  std::vector<TypedValue*> values;
  values.reserve(arguments.size());
  for (const HandlerArgument& argument : arguments) {
    switch (argument.type) {
      case HandlerArgument::Type::Object: values.push_back(runtimeObjectArgument(argument.object)); break;
      case HandlerArgument::Type::Int32: values.push_back(int32Constant(argument.int32)); break;
      case HandlerArgument::Type::Real32: values.push_back(real32Constant(argument.real32)); break;
      case HandlerArgument::Type::Text: values.push_back(runtimeTextArgument(argument.text)); break;
    }
  }
  Types::invokeByName(nullptr, name, false, kTypeVoid, values);
}

// Posters may run on any thread: these only read the target's layer's
// class table and layouts, which do not change once the program runs.
bool Layer::isObject2d(const ScriptObject& target) {
  Layer* layer = ownLayerOf(target);
  return layer != nullptr && layer->isVisobj2d(target.type);
}

const Mat4* Layer::viewMatrix(const ScriptObject& target) {
  Layer* layer = ownLayerOf(target);
  void* record = const_cast<ScriptObject*>(&target);
  return layer ? static_cast<const Mat4*>(typedMemberAddress(*layer, record, target.type, "view_matrix", kTypeMat4))
               : nullptr;
}

const Mat4* Layer::worldMatrix(const ScriptObject& target) {
  Layer* layer = ownLayerOf(target);
  void* record = const_cast<ScriptObject*>(&target);
  return layer ? static_cast<const Mat4*>(typedMemberAddress(*layer, record, target.type, "world_matrix", kTypeMat4))
               : nullptr;
}

void Layer::postTimer(TimerRecord* timer) { postTimer(timer ? &timer->header : nullptr); }

}  // namespace quarix
