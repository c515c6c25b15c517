#pragma once
// The class-definition functions of path_2d (the base of `shape`) and path_3d.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declarePath2d(Declarations& types);
TypeDescriptor* declarePath3d(Declarations& types);

}  // namespace quarix
