#include "script/var.h"

#include "support/log.h"
#include "support/memory.h"

namespace quarix {
namespace {

RecyclePool<VAR>& boxPool() { return staticRecyclePool<VAR>(); }

void boxFinalizer(void* /*object*/, void* /*clientData*/) { boxPool().countFinalized(); }

}  // namespace

VAR* newBoxedVar(TypeCode type) {
  VAR* box = boxPool().take();
  if (box == nullptr) {
    box = static_cast<VAR*>(trackedNew(sizeof(VAR), "support\\var_utils"));
    boxPool().countAllocated();
    gcRegisterFinalizer(box, boxFinalizer);
  }
  box->type = type;
  return box;
}

void releaseBoxedVar(VAR* box) {
  if (box == nullptr) return;
  // The string goes back under the box pool's lock, before the box can be
  // taken again, and only on the first release of the box.
  const bool released = boxPool().give(box, [](VAR* record) {
    if (record->type != kTypeString) return;
    releaseScriptString(record->payload.string);
    record->payload.string = nullptr;
  });
  if (!released) logPrintf(kLogWarning, "releaseBoxedVar: the box is already in the pool.");
}

PoolCounts boxedVarPoolCounts() { return boxPool().counts(); }

}  // namespace quarix
