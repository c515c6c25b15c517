#pragma once
// Initialisers, destructors, change routines and natives of the drawable
// classes, "group" and "blendmode".

#include <span>

#include "scene/visobj_records.h"

namespace quarix {

class Model;

void initVisobj(VisobjRecord* object);
void initVisobj2d(Visobj2dRecord* object);
void initVisobj3d(Visobj3dRecord* object);
void initVisobjCamera(VisobjCameraRecord* object);
void initVisobjCameraAnd3d(VisobjCameraAnd3dRecord* object);
void initGroup(GroupRecord* object);
void destroyVisobj(VisobjRecord* object);

// Mesh-component operations of the classes that draw.
void visobjReleaseMeshComponents(VisobjRecord* object);
// Points the object's component array at the model's components, which the
// object does not own; a model without components leaves it none.
void visobjUseModelComponents(VisobjRecord* object, const Model* model);
MeshComponent* visobjOwnSingleComponent(VisobjRecord* object, int32_t primitiveType, int32_t vertexCount,
                                        int32_t indexCount);
// The same for several components of one primitive type, component i of
// shapes[i]: the current components are kept when they are the object's own
// and have exactly these shapes, else replaced. False, with no components
// left, when one cannot be made.
struct MeshComponentShape {
  int32_t vertexCount;
  int32_t indexCount;
};
bool visobjOwnComponents(VisobjRecord* object, int32_t primitiveType, std::span<const MeshComponentShape> shapes);
// Before component `index` is drawn: the object's material for it (entry
// `index` of "materials" when that map exists, else "material") is copied
// into the component's own, and the component takes the object's
// CALCULATED_EFFECT. A bad index does nothing.
void visobjApplyMaterial(VisobjRecord* object, int32_t index);
void visobj2dDefaultSize(Visobj2dRecord* object);
void visobj3dDefaultSize(Visobj3dRecord* object);

// Change routines.
void visobjOnSetVisible(VisobjRecord* object);
// Sets "dirty": the members that change what an object builds call it.
void visobjOnSetDirty(VisobjRecord* object);
void cameraOnSetLook(VisobjCameraRecord* camera);

// Script natives.
bool visobj2dSystemToLocal(Visobj2dRecord* object, Vec3* point);
bool visobj2dLocalToSystem(Visobj2dRecord* object, Vec3* point);
// A 3-D object's point to the window and back; false, the point unchanged,
// for a zero w or a singular matrix.
bool visobj3dLocalToSystem(Visobj3dRecord* object, Vec3* point);
bool visobj3dSystemToLocal(Visobj3dRecord* object, Vec3* point);
// The window captures the mouse; the object's layer sends it the pointer.
void visobj2dMouseCapture(Visobj2dRecord* object);
// The window captures the mouse only.
void mouseCapture();
// The window releases the mouse; the running layer forgets its capture object.
void mouseRelease();

}  // namespace quarix
