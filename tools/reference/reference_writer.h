#pragma once
// The script reference: the built-in classes a script can reach, their
// bases, constants, members, methods and fields, the value types, and the
// events the engine posts, as Markdown. Sorted by name, and free of anything
// that depends on the build or the run.

#include <string>

namespace quarix {

std::string scriptReference();

}  // namespace quarix
