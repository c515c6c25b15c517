#pragma once
// A layer's focus object (hears keys before the layer does) and its
// mouse-capture object. Both are plain references used on the window
// thread; they are cleared when their object leaves the layer's tree, so a
// removed or deleted object is never addressed through them.

#include "script/record_layouts.h"

namespace quarix {

using ScriptObject = ObjectHeaderLayout;
class EventPosters;

// The class focus natives ("sF", "cF") of an object: the layer climbs from
// the object's class through first bases to the nearest class that has one
// and calls it with the object; nothing when no class has one.
class FocusNatives {
public:
  virtual ~FocusNatives() = default;
  virtual void callClearFocus(const ScriptObject& object) = 0;
  virtual void callSetFocus(const ScriptObject& object) = 0;
};

class FocusCapture {
public:
  // Moves the focus: the old object's clear-focus native and on_focus_lost,
  // then the new object's set-focus native, on_focus and on_focus_gain.
  // Nothing when the object already has the focus.
  void setFocus(const ScriptObject* object, FocusNatives& natives, EventPosters& posters);
  const ScriptObject* focusObject() const { return focus_; }

  void setMouseCapture(const ScriptObject* object) { capture_ = object; }
  const ScriptObject* mouseCaptureObject() const { return capture_; }
  void releaseMouseCapture() { capture_ = nullptr; }

  // The object left the tree: forget it as focus or capture, quietly.
  void objectLeft(const ScriptObject* object);

private:
  const ScriptObject* focus_ = nullptr;
  const ScriptObject* capture_ = nullptr;
};

}  // namespace quarix
