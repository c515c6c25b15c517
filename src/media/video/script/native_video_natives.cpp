/*
 * Plays a movie in a window of its own, with the object's record as the shared state between
 * script and player. Setting the filename drops the current player, makes a new one and copies the
 * record's loop flag, volume and visibility into it; the movie's size flows back into the object.
 * Later property changes and method calls go straight to that player through the record's media
 * pointer. Init must run before the rest, since each later call decides by that pointer whether
 * there is a player.
 */
#include "media/video/script/native_video_natives.h"

#include "media/video/media_factory.h"
#include "media/video/native_media_common.h"
#include "scene/visobj_natives.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "support/text_encoding.h"
#include "window/child_windows.h"

namespace quarix {
namespace {

// The pointer is stored untyped, so whatever is put in media must be a NativeMediaCommon pointer;
// a pointer of another type would be misread here.
NativeMediaCommon* playerOf(const NativeVideoRecord* video) { return static_cast<NativeMediaCommon*>(video->media); }

// Stops and deletes the player and its window; the object keeps no window.
void releasePlayer(NativeVideoRecord* video) {
  NativeMediaCommon* player = playerOf(video);
  if (player == nullptr) return;
  player->stop();
  delete player;
  video->media = nullptr;
  // The window goes with the player, so the handle is cleared in the same step and cannot name a
  // window that is gone.
  video->base.window = 0;
}

void setNativeSize(NativeVideoRecord* video, int32_t width, int32_t height) {
  Visobj2dRecord& base = video->base.base;
  base.native = {static_cast<float>(width), static_cast<float>(height)};
  visobj2dDefaultSize(&base);
}

void openNativeVideo(NativeVideoRecord* video) {
  NativeWindowRecord& window = video->base;
  // The next render places the new window.
  window.oldX = window.oldY = window.oldW = window.oldH = 0;
  // Released before the filename is looked at, so setting an empty name closes the running movie
  // and leaves a size of 0 by 0.
  releasePlayer(video);
  if (isEmptyString(video->filename)) {
    setNativeSize(video, 0, 0);
    return;
  }
  const std::u16string name = toWideOrEmpty(video->filename);
  // An unexpected extension is just logged; the open is still tried, and its result decides.
  if (!isMovieName(name)) {
    logPrintf(kLogWarning, "native_video: cannot open '%s': not a movie name (.avi, .wmv, .mov, .m4v or .mp4)",
              wideStringToUtf8(name).c_str());
  }
  NativeMediaCommon* player = createNativeMedia(name, video);
  if (player == nullptr) {
    setNativeSize(video, 0, 0);
    // A failed open clears the filename, so the record does not name a movie that is not open.
    // Nothing here tries again until the filename is set anew.
    video->filename = nullptr;
    return;
  }
  video->media = player;
  player->owner = video;
  window.window = player->window;
  // The new window gets the object's present visibility at once, and the same value is remembered
  // as the last one applied.
  window.oldVisible = video->base.base.base.visible;
  if (ChildWindows* windows = services().find<ChildWindows>()) windows->show(player->window, window.oldVisible);
  // The setters skip the player when there is none, so values set before the open wait in the
  // record and are applied here.
  player->setLooping(video->looping);
  player->setVolume(video->volume);
  setNativeSize(video, player->width, player->height);
}

}  // namespace

void nativeVideoInit(NativeVideoRecord* video) {
  if (video == nullptr) return;
  initNativeWindow(&video->base);
  video->volume = 1.0f;
  video->filename = nullptr;
  video->state = 0;
  video->looping = false;
  video->media = nullptr;
}

void nativeVideoDestroy(NativeVideoRecord* video) {
  if (video == nullptr) return;
  releasePlayer(video);
  destroyNativeWindow(&video->base);
}

void nativeVideoOnSetFilename(NativeVideoRecord* video) {
  if (video != nullptr) openNativeVideo(video);
}

void nativeVideoOnSetVolume(NativeVideoRecord* video) {
  if (video != nullptr && video->media != nullptr) playerOf(video)->setVolume(video->volume);
}

void nativeVideoOnSetLooping(NativeVideoRecord* video) {
  if (video != nullptr && video->media != nullptr) playerOf(video)->setLooping(video->looping);
}

uint32_t nativeVideoLength(NativeVideoRecord* video) {
  int32_t milliseconds = 0;
  // A nonzero answer from duration means failure, which the caller sees as 0, like a missing
  // player.
  if (video == nullptr || video->media == nullptr || playerOf(video)->duration(milliseconds) != 0) return 0;
  return static_cast<uint32_t>(milliseconds);
}

void nativeVideoPlay(NativeVideoRecord* video) {
  if (video == nullptr || video->media == nullptr) return;
  playerOf(video)->play();
  video->state = kNativeVideoPlaying;
}

void nativeVideoRewind(NativeVideoRecord* video) {
  if (video != nullptr && video->media != nullptr) playerOf(video)->seek(0);
}

void nativeVideoStop(NativeVideoRecord* video) {
  if (video == nullptr || video->media == nullptr) return;
  // Pauses and keeps the player, so play can be called again; the player's own stop is kept for
  // releasePlayer, just before deletion.
  playerOf(video)->pause();
  video->state = kNativeVideoStopped;
}

uint32_t nativeVideoTell(NativeVideoRecord* video) {
  int32_t milliseconds = 0;
  if (video == nullptr || video->media == nullptr || playerOf(video)->position(milliseconds) != 0) return 0;
  return static_cast<uint32_t>(milliseconds);
}

void nativeVideoSeek(NativeVideoRecord* video, uint32_t milliseconds) {
  if (video != nullptr && video->media != nullptr) playerOf(video)->seek(milliseconds);
}

}  // namespace quarix
