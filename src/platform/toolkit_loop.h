#pragma once
// The desktop toolkit's event loop, run from the engine's own: once the
// toolkit has been started (by a file dialog or a web page), each turn of the
// main loop dispatches what is pending in it, within a small time budget, so
// pages keep loading and drawing while the scripts run.

#include <cstdint>

namespace quarix::platform {

// Dispatches the toolkit's pending work for at most `budgetMs`; nothing
// when the toolkit was never started or the caller is not its thread.
void pumpToolkit(int32_t budgetMs);

}  // namespace quarix::platform
