#pragma once
// The process-wide SYSTEM record: made once at start-up with its defaults,
// before any layer exists; every program's "system" global points at it.

namespace quarix {

class QuarixContext;

// Allocates the context's SYSTEM record (when it has none) and gives it its
// defaults from the facts the context holds (program path, working folder,
// version text).
void initProcessRecords(QuarixContext& context);

}  // namespace quarix
