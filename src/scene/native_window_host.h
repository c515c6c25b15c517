#pragma once
// The back end that owns the platform's child windows of NATIVE_WINDOW
// objects (browsers, video, ...). The render walk places and shows them; a
// run without such a back end installed in the service registry simply has
// no child windows to place.

#include <cstdint>

#include "script/record_layouts.h"

namespace quarix {

using ScriptObject = ObjectHeaderLayout;


class NativeWindowHost {
public:
  virtual ~NativeWindowHost() = default;
  // Moves and sizes the object's child window unless the values equal the
  // last ones set; -1 when the object has no window.
  virtual int32_t setRect(const ScriptObject* object, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // Shows or hides it when the state differs from the last one set; -1 when
  // the object has no window.
  virtual int32_t setVisible(const ScriptObject* object, bool visible) = 0;
};

}  // namespace quarix
