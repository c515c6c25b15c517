#include "script/var.h"

#include <new>

#include "support/log.h"
#include "support/memory.h"

namespace quarix {
namespace {

RecyclePool<VAR>& boxPool() { return staticRecyclePool<VAR>(); }

// Boxes are counted as the sweep reclaims them. A finaliser per box cost a
// registration (and a table entry three times the box's size) for every
// value of every row a query returned, and kept each dead box for a turn of
// the main loop and a second collection.
//
// The sweep also passes free fragments: a link in the first word, zeros
// after it. A link is a user-space address, below 2^47, so a first word
// whose upper half holds the mark (bit 63 set) is a former box whatever
// its type and payload.
constexpr uint32_t kSweepMark = 0x8000B0C5u;

void boxEnds(void* object) {
  if (static_cast<const VAR*>(object)->sweepMark == kSweepMark) boxPool().countFinalized();
}

int boxKind() {
  static const int kind = gcNewSweptKind(boxEnds);
  return kind;
}

}  // namespace

VAR* newBoxedVar(TypeCode type) {
  VAR* box = boxPool().take();
  if (box == nullptr) {
    box = static_cast<VAR*>(gcMallocOfSweptKind(sizeof(VAR), boxKind()));
    if (box == nullptr) throw std::bad_alloc();
    boxPool().countAllocated();
  }
  box->type = type;
  box->sweepMark = kSweepMark;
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
