/*
 * Tells the old focus object that it loses the focus before the new one hears that it gains it.
 */
#include "host/focus_capture.h"

#include "host/event_posters.h"

namespace quarix {

void FocusCapture::setFocus(const ScriptObject* object, FocusNatives& natives, EventPosters& posters) {
  if (object == focus_) return;
  const ScriptObject* old = focus_;
  if (old != nullptr && old->layer != nullptr) {
    natives.callClearFocus(*old);
    posters.post(PosterId::FocusLost, old);
  }
  // From here on focusObject() gives the new object; during the old one's calls it still gave the
  // old one.
  focus_ = object;
  if (object == nullptr) return;
  natives.callSetFocus(*object);
  posters.post(PosterId::Focus, object);
  posters.post(PosterId::FocusGain, object);
}

void FocusCapture::objectLeft(const ScriptObject* object) {
  if (object == nullptr) return;
  if (focus_ == object) focus_ = nullptr;
  if (capture_ == object) capture_ = nullptr;
}

}  // namespace quarix
