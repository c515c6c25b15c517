#pragma once
// The Declarer of the built-in class IO.

#include "compiler/binding/declarations.h"

namespace quarix {

TypeDescriptor* declareIo(Declarations& types);

}  // namespace quarix
