#pragma once
// The declarers of MESH_2D and MESH_3D, for the classes derived from them.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareMesh2d(Declarations& types);
TypeDescriptor* declareMesh3d(Declarations& types);

}  // namespace quarix
