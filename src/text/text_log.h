#pragma once
// Warnings of the text code that a layout would otherwise repeat for every
// character of every layout (a missing font, a size out of range): each
// distinct text is logged once per process. The set of texts is bounded.

#include <cstddef>

namespace quarix {

// Logs the formatted text at `level` the first time it is met.
void logOnce(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// How many distinct texts are remembered; beyond that nothing more is logged
// (after one line saying so).
inline constexpr size_t kLogOnceCapacity = 1024;

// Forgets every text met; for tests only.
void forgetLoggedOnceForTesting();

}  // namespace quarix
