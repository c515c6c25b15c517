#pragma once
// The engine's JIT, IR builder and intern table have no lock of their own.
// While only the window thread compiles and runs scripts none is needed;
// once a second thread compiles (the extra start layers), each of its loads
// and each main-loop turn hold this process-wide lock.

#include <mutex>

namespace quarix {

std::recursive_mutex& compileLock();
// From now on the loop turns take the lock.
void activateCompileLock();
bool compileLockActive();

}  // namespace quarix
