#pragma once
// The class-definition function of "style" (registered under its position
// of the registration order); the text classes call it for their members.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareStyle(Declarations& types);

}  // namespace quarix
