#pragma once
// The Declarer of NATIVE_WINDOW, which the classes that own a child window
// derive from.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareNativeWindow(Declarations& types);

}  // namespace quarix
