#pragma once
// What the runtime natives need from the layer that owns a record and from
// the window, as small interfaces in the service registry. The runtime
// host's Layer implements ScriptLayerHost and installs a LayerHostResolver
// from a record's LAYER pointer; the window layer installs a
// ScriptWindowHost. Without them the natives keep their headless behaviour
// (no tree, no window), and tests install fakes.

#include <cstdint>
#include <string>
#include <vector>

#include "script/type_code.h"
#include "compiler/binding/type_descriptor.h"
#include "script/var.h"

namespace quarix {

class ScriptLayerHost {
public:
  virtual ~ScriptLayerHost() = default;

  // The object tree; records are plain record pointers, null = top level.
  virtual void setParent(void* parent, void* child) = 0;
  virtual void removeObject(void* record) = 0;
  virtual void removeChild(void* parent, void* child) = 0;
  virtual void* parentOf(void* record) = 0;
  virtual void* firstChildOf(void* record) = 0;
  virtual void* lastChildOf(void* record) = 0;
  virtual void* firstSiblingOf(void* record) = 0;
  virtual void* lastSiblingOf(void* record) = 0;
  virtual void* nextSiblingOf(void* record) = 0;
  virtual void* previousSiblingOf(void* record) = 0;
  virtual void bringForward(void* record) = 0;
  virtual void sendBackward(void* record) = 0;
  virtual void bringToFront(void* record) = 0;
  virtual void sendToBack(void* record) = 0;
  virtual std::vector<void*> children(void* record) = 0;
  virtual std::vector<void*> childrenIfNameof(void* record, const std::string& name) = 0;
  virtual std::vector<void*> childrenIfTypeof(void* record, const std::string& className) = 0;
  virtual std::vector<void*> siblings(void* record) = 0;
  virtual std::vector<void*> siblingsIfNameof(void* record, const std::string& name) = 0;
  virtual std::vector<void*> siblingsIfTypeof(void* record, const std::string& className) = 0;
  virtual void setFocus(void* record) = 0;
  virtual void* focusObject() = 0;
  // The records under a window point in tree order, bottom first.
  virtual std::vector<void*> hitTest(float x, float y) = 0;
  // Drops every tween whose target lies inside the record's block.
  virtual void removeTweensOf(void* record) = 0;
  // The object that receives the pointer while the window holds the mouse
  // capture; cleared when the capture is released.
  virtual void setMouseCaptureObject(void* /*record*/) {}
  virtual void clearMouseCaptureObject() {}

  // The compiler's descriptors of this layer's program.
  virtual const TypeDescriptor* typeDescriptor(TypeCode code) = 0;
  // The byte offset of a member reached by an index path into a class's
  // record structure (an index list as an address computation takes it:
  // 0 for the record itself, then the elements); false when the path does
  // not name a member.
  virtual bool memberOffset(const TypeDescriptor* owner, const std::vector<int32_t>& path, uint64_t* offset) = 0;

  // Compiles and runs the text in the layer: 0, or -1 on failure.
  virtual int32_t eval(const std::string& utf8Source) = 0;
  // Calls every compiled method of that name on the record's class whose
  // signature accepts the values (the record first). False when nothing
  // could be called.
  virtual bool invokeByName(void* record, const std::string& method, const std::vector<VAR*>& arguments) = 0;
};

// Maps a record's LAYER pointer (a Layer) to its host.
class LayerHostResolver {
public:
  virtual ~LayerHostResolver() = default;
  // Null when the layer has no host.
  virtual ScriptLayerHost* hostOf(void* layer) = 0;
};
// Through the installed resolver; null for a null layer or without one.
ScriptLayerHost* layerHostOf(void* layer);

// The layer the calling thread runs (its running-layer slot), and its host.
void* runningLayer();
ScriptLayerHost* runningLayerHost();

class ScriptWindowHost {
public:
  virtual ~ScriptWindowHost() = default;
  // Brings the window to the front with the keyboard focus.
  virtual void focus() = 0;
  virtual int32_t startDrag(const std::u16string& text) = 0;
  virtual int32_t setDragImage(void* imageSource) = 0;
  virtual int32_t setDragDescription(const std::u16string& text) = 0;
  // False when the clipboard cannot be opened.
  virtual bool setClipboardText(const std::u16string& text) = 0;
  virtual bool getClipboardText(std::u16string* text) = 0;
  virtual int32_t messageBox(const std::u16string& caption, const std::u16string& text, int32_t type) = 0;
};

// The window's host (services().find<ScriptWindowHost>()); null without a
// window (the default).
ScriptWindowHost* scriptWindowHost();

}  // namespace quarix
