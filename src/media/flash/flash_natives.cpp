#include "media/flash/flash_natives.h"

#include "media/flash/flash_control.h"
#include "scene/visobj_natives.h"

namespace quarix {
namespace {

void initMovie(FlashMovieMembers& movie) {
  movie.filename = nullptr;
  movie.flashInstalled = flashControlInstalled();
  movie.installedFlashVersion = nullptr;
  movie.transparentAvailable = false;
  movie.state = 0;
}

}  // namespace

void initFlash(FlashRecord* object) {
  if (object == nullptr) return;
  flashClassControl(FlashClass::flash);
  initVisobj2d(&object->base);
  initMovie(object->movie);
  object->volume = 1.0f;
  object->playerWindow = nullptr;
  object->slot = nullptr;
  object->base.base.renderCallback = flashRender;
}

void destroyFlash(FlashRecord* object) {
  if (object == nullptr) return;
  visobjReleaseMeshComponents(&object->base.base);
}

// Loading needs the class's hold on the control, which this platform never
// has: the object keeps its file name and stays without a player.
void flashOnSetFilename(FlashRecord* /*object*/) {}

// Without a player there are no frames to draw.
int32_t flashRender(VisobjRecord* /*object*/) { return -1; }

void initNativeFlash(NativeFlashRecord* object) {
  if (object == nullptr) return;
  flashClassControl(FlashClass::nativeFlash);
  initNativeWindow(&object->base);
  initMovie(object->movie);
  object->volume = 1.0f;
  object->cursor = true;
}

void destroyNativeFlash(NativeFlashRecord* object) {
  if (object == nullptr) return;
  destroyNativeWindow(&object->base);
}

void nativeFlashOnSetFilename(NativeFlashRecord* /*object*/) {}

// The cursor switch belongs to the class's hold on the control, which there
// is none of.
void nativeFlashOnSetCursor(NativeFlashRecord* /*object*/) {}

// The methods act on the object's player window; an object never has one
// here (flash_control.h), so each answers as for an object without one.
template <typename Record> void flashMouseDown(Record*, int32_t, int32_t, int32_t) {}
template <typename Record> void flashMouseUp(Record*, int32_t, int32_t, int32_t) {}
template <typename Record> void flashMouseMove(Record*, int32_t, int32_t, int32_t) {}
template <typename Record> void flashSetVar(Record*, ScriptString*, ScriptString*) {}
template <typename Record> void flashPutVars(Record*, ScriptString*) {}
template <typename Record> uint32_t flashLength(Record*) { return 0; }
// "state" follows the player, so it stays as it is without one.
template <typename Record> void flashPlay(Record*) {}
template <typename Record> void flashRewind(Record*) {}
template <typename Record> void flashStop(Record*) {}
template <typename Record> uint32_t flashTell(Record*) { return 0; }
template <typename Record> void flashSeek(Record*, uint32_t) {}
template <typename Record> ScriptString* flashCallActionscript(Record*, ScriptString*) { return nullptr; }

#define QUARIX_FLASH_METHODS(Record)                                                  \
  template void flashMouseDown<Record>(Record*, int32_t, int32_t, int32_t);           \
  template void flashMouseUp<Record>(Record*, int32_t, int32_t, int32_t);             \
  template void flashMouseMove<Record>(Record*, int32_t, int32_t, int32_t);           \
  template void flashSetVar<Record>(Record*, ScriptString*, ScriptString*);           \
  template void flashPutVars<Record>(Record*, ScriptString*);                         \
  template uint32_t flashLength<Record>(Record*);                                     \
  template void flashPlay<Record>(Record*);                                           \
  template void flashRewind<Record>(Record*);                                         \
  template void flashStop<Record>(Record*);                                           \
  template uint32_t flashTell<Record>(Record*);                                       \
  template void flashSeek<Record>(Record*, uint32_t);                                 \
  template ScriptString* flashCallActionscript<Record>(Record*, ScriptString*);
QUARIX_FLASH_METHODS(FlashRecord)
QUARIX_FLASH_METHODS(NativeFlashRecord)
#undef QUARIX_FLASH_METHODS

}  // namespace quarix
