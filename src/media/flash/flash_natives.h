#pragma once
// The natives of "flash" and "native_flash". Without a Flash player (see
// flash_control.h) an object never has a player window: loading does
// nothing, the methods do nothing and answer 0 or null.

#include <cstdint>

#include "media/flash/flash_records.h"

namespace quarix {

void initFlash(FlashRecord* object);
void destroyFlash(FlashRecord* object);
void flashOnSetFilename(FlashRecord* object);
// RENDER_CALLBACK: the movie's frames as a quad; -1 without frames.
int32_t flashRender(VisobjRecord* object);

void initNativeFlash(NativeFlashRecord* object);
void destroyNativeFlash(NativeFlashRecord* object);
void nativeFlashOnSetFilename(NativeFlashRecord* object);
void nativeFlashOnSetCursor(NativeFlashRecord* object);

// The on-set native of "volume" (both classes), which does nothing.
template <typename Record>
void flashOnSetVolume(Record* /*object*/) {}

// The methods, one definition for both classes (flash_natives.cpp
// instantiates them for the two records).
template <typename Record> void flashMouseDown(Record* object, int32_t x, int32_t y, int32_t buttons);
template <typename Record> void flashMouseUp(Record* object, int32_t x, int32_t y, int32_t buttons);
template <typename Record> void flashMouseMove(Record* object, int32_t x, int32_t y, int32_t buttons);
template <typename Record> void flashSetVar(Record* object, ScriptString* name, ScriptString* value);
template <typename Record> void flashPutVars(Record* object, ScriptString* text);
template <typename Record> uint32_t flashLength(Record* object);
template <typename Record> void flashPlay(Record* object);
template <typename Record> void flashRewind(Record* object);
template <typename Record> void flashStop(Record* object);
template <typename Record> uint32_t flashTell(Record* object);
template <typename Record> void flashSeek(Record* object, uint32_t frame);
template <typename Record> ScriptString* flashCallActionscript(Record* object, ScriptString* request);

}  // namespace quarix
