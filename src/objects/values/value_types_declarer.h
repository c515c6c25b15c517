#pragma once
// The Declarers of the value types (each registered under its type's name).

#include "compiler/types/type_descriptor.h"

namespace quarix {

class Types;

TypeDescriptor* declareVec2(Types& types);
TypeDescriptor* declareVec3(Types& types);
TypeDescriptor* declareVec4(Types& types);
TypeDescriptor* declareVertex(Types& types);
TypeDescriptor* declareMat4(Types& types);
TypeDescriptor* declareQuat(Types& types);
TypeDescriptor* declareVec3Track(Types& types);
TypeDescriptor* declareQuatTrack(Types& types);
TypeDescriptor* declareColor(Types& types);
TypeDescriptor* declareDatetime(Types& types);
TypeDescriptor* declareTimeUnix(Types& types);

}  // namespace quarix
