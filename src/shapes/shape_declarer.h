#pragma once
// The class-definition function of `shape`.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareShape(Declarations& types);

}  // namespace quarix
