#pragma once
// The Declarer of the built-in class IO.

#include "compiler/types/declarations.h"

namespace quarix {

TypeDescriptor* declareIo(Declarations& types);

}  // namespace quarix
