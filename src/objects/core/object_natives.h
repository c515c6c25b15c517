#pragma once
// Script object records: the OBJECT header (NAMEREF, LAYER, type) that opens
// every record, the natives of class "object" (names, types, deletion, the
// owning layer's object tree, focus, property listing) and the object-tree
// globals. The tree itself is the layer's (ScriptLayerHost); these natives
// check their arguments, pick the layer and convert values.

#include <cstdint>
#include <string>

#include "script/record_layouts.h"
#include "objects/core/map_support.h"
#include "script/script_string.h"

namespace quarix {

// Functions that other code calls on any record.
void initObjectHeader(void* record);  // NAMEREF -1, LAYER the running layer, type -62 (the "C1" of "object")
void initObjectHeaderOfLayer(void* record, void* layer);  // the same with the running layer already at hand
void setObjectName(void* record, const char* utf8Name);
int32_t objectNameId(const void* record);
std::string objectNameText(const void* record);  // "(null)" for NAMEREF < 0
void objectDestructor(void* record);             // the "D1" of "object": nothing

// Natives of class "object" (receiver first).
ScriptString* objectNameof(void* record);
ScriptString* objectTypeof(void* record);
void objectRename(void* record, const ScriptString* name);
void objectRenameCstr(void* record, const char* name);
void objectSetType(void* record, int32_t type);
void objectDelete(void* record);
void objectAttach(void* parent, void* child);     // "Attach"
void objectAdd(void* parent, void* child);        // "add"
void objectSetParent(void* child, void* parent);  // "set_parent"
void objectRemoveChild(void* parent, void* child);  // "remove"(child)
void objectRemove(void* record);                  // "remove"()
void* objectParent(void* record);
void* objectChildFirst(void* record);
void* objectChildLast(void* record);
void* objectSiblingFirst(void* record);
void* objectSiblingLast(void* record);
void* objectSiblingNext(void* record);
void* objectSiblingPrevious(void* record);
void objectBringForward(void* record);
void objectSendBackward(void* record);
void objectBringToFront(void* record);
void objectSendToBack(void* record);
void objectGrabFocus(void* record);
MapHandle* objectChildren(void* record);
MapHandle* objectChildrenIfNameof(void* record, const ScriptString* name);
MapHandle* objectChildrenIfTypeof(void* record, const ScriptString* className);
MapHandle* objectSiblings(void* record);
MapHandle* objectSiblingsIfNameof(void* record, const ScriptString* name);
MapHandle* objectSiblingsIfTypeof(void* record, const ScriptString* className);
// The record's lower-case scalar and string members as a map of var keyed by
// member name.
MapHandle* objectProperties(void* record);

// The object-tree globals.
void grabFocusGlobal();           // "grab_focus"
void* focusGlobal();              // "focus"
void clearFocusGlobal();          // "clear_focus" and "lose_focus"
MapHandle* hitPoint(const Vec2Layout* point);  // "hit"(vec2)
MapHandle* hitXY(float x, float y);            // "hit"(real32, real32)

}  // namespace quarix
