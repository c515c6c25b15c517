#pragma once
// What the text classes need of the layer that owns a text object: the
// style object a tag names, and a way to hand it a typed character. The
// runtime host installs it in the service registry; without one (unit
// tests, tools) tags find no style and nothing is posted.

#include <cstdint>
#include <string>

#include "text/style_record.h"

namespace quarix {

class TextHost {
public:
  virtual ~TextHost() = default;
  // The object of class "style" named `name` (UTF-8), looked for from the
  // text object outward in its layer's tree; null when there is none.
  virtual const StyleRecord* findStyle(const void* textObject, const std::string& name) = 0;
  // "on_key_press" with the character and modifiers, queued in the layer of
  // the object's record (to its focus object, then the layer).
  virtual void postKeyPress(const void* textObject, int32_t character, int32_t modifiers) = 0;
};

// The installed host, or null.
TextHost* textHost();

}  // namespace quarix
