#pragma once
// The class-definition functions of the drawable classes, group, blendmode
// and layer; each registers under its position of the registration order.

namespace quarix {

class Declarations;
struct TypeDescriptor;

TypeDescriptor* declareVisobj(Declarations& types);
TypeDescriptor* declareVisobj2d(Declarations& types);
TypeDescriptor* declareVisobj3d(Declarations& types);
TypeDescriptor* declareVisobjCamera(Declarations& types);
TypeDescriptor* declareVisobjCameraAnd3d(Declarations& types);
TypeDescriptor* declareGroup(Declarations& types);
TypeDescriptor* declareBlendmode(Declarations& types);
TypeDescriptor* declareLayerClass(Declarations& types);

}  // namespace quarix
