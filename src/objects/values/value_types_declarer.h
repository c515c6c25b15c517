#pragma once
// The Declarers of the value types (each registered under its type's name).

#include "compiler/binding/type_descriptor.h"

namespace quarix {

class Declarations;

TypeDescriptor* declareVec2(Declarations& types);
TypeDescriptor* declareVec3(Declarations& types);
TypeDescriptor* declareVec4(Declarations& types);
TypeDescriptor* declareVertex(Declarations& types);
TypeDescriptor* declareMat4(Declarations& types);
TypeDescriptor* declareQuat(Declarations& types);
TypeDescriptor* declareVec3Track(Declarations& types);
TypeDescriptor* declareQuatTrack(Declarations& types);
TypeDescriptor* declareColor(Declarations& types);
TypeDescriptor* declareDatetime(Declarations& types);
TypeDescriptor* declareTimeUnix(Declarations& types);

}  // namespace quarix
