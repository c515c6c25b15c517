/*
 * Opens movies for two kinds of object and forwards their properties and methods to the player. A
 * video draws itself: its render callback passes pointers to its record's fields to the shared
 * draw routine, which may call back into the opener when there is no player. A video source draws
 * nothing and offers the player as the image of its buffer, advancing it through an update
 * callback. Both keep the player in an untyped media field, which the shared play, stop, seek and
 * query functions take directly.
 */
#include "media/video/script/video_natives.h"

#include "media/video/media_common.h"
#include "media/video/media_factory.h"
#include "media/video/script/texture_player_draw.h"
#include "pictures/image_buffer_natives.h"
#include "scene/visobj_natives.h"
#include "support/url.h"

namespace quarix {
namespace {

MediaCommon* playerOf(void* media) { return static_cast<MediaCommon*>(media); }

// Takes an untyped record so that the draw routine can call it as its opener; the filename setter
// calls it too, with quiet false.
void openVideo(void* record, bool quiet) {
  auto* video = static_cast<VideoRecord*>(record);
  releaseTexturePlayer(&video->media);
  Visobj2dRecord& base = video->base;
  // An empty name is no failure, so none is noted; the object just shrinks to a native size of 0
  // by 0.
  if (isEmptyString(video->filename)) {
    base.native = {0.0f, 0.0f};
    visobj2dDefaultSize(&base);
    return;
  }
  const std::u16string name = toWideOrEmpty(video->filename);
  // A draw tries a disk file again (it may have appeared), never an
  // address: a download could hold the loop up.
  MediaCommon* player = quiet && isUrl(name) ? nullptr : createMedia(name, 0, 0, quiet);
  video->media = player;
  if (player == nullptr) {
    // The filename is kept, unlike the entry for a success, so a later draw has something to try
    // again with.
    noteOpenFailed(video);
    // The old slot stays: nothing is drawn without a player.
    base.native = {0.0f, 0.0f};
    visobj2dDefaultSize(&base);
    return;
  }
  forgetOpenFailures(video);
  // The new player's stamps are compared with this one; a value left from the old movie could hide
  // its first frames.
  video->frameUpdated = 0;
  player->setLooping(video->looping);
  player->setVolume(video->volume);
  base.native = {static_cast<float>(player->width), static_cast<float>(player->height)};
  visobj2dDefaultSize(&base);
  // A new slot, of the new movie's size and format, at the next draw.
  releaseTextureSlot(&video->slot);
}

// The source's UPDATE_CALLBACK, with the object as PARAM.
void updateVideoSource(void* param) {
  auto* source = static_cast<VideoSourceRecord*>(param);
  MediaCommon* player = playerOf(source->media);
  // The callback stays in the buffer after a failed reopen, so it has to cope with a source whose
  // player is gone.
  if (player == nullptr) return;
  player->update();
  // The buffer's stamp follows the player's, which lets consumers tell a new frame from one they
  // have had.
  source->base.updated = player->frameStamp;
}

void openVideoSource(VideoSourceRecord* source) {
  ImageBufferRecord& buffer = source->base;
  if (source->media != nullptr) {
    // The buffer's image is the player itself, so the pointer goes before the player is deleted.
    buffer.imageOut = nullptr;
    releaseTexturePlayer(&source->media);
  }
  // Failures are not noted for a source, and no draw reopens it; the next try comes when the
  // filename is set again.
  MediaCommon* player = isEmptyString(source->filename) ? nullptr : createMedia(toWideOrEmpty(source->filename), 0, 0);
  source->media = player;
  if (player == nullptr) {
    buffer.native = {0.0f, 0.0f};
    return;
  }
  buffer.imageOut = player;
  buffer.updated = 0;
  buffer.param = source;
  // The type is lost in this cast, so updateVideoSource must keep the signature the buffer's users
  // call it with, and param must stay the source record.
  buffer.updateCallback = reinterpret_cast<void*>(&updateVideoSource);
  // Consumers flip the image when its rows run top-down.
  buffer.flipVertical = player->needsFlip();
  player->setLooping(source->looping);
  player->setVolume(source->volume);
  buffer.native = {static_cast<float>(player->width), static_cast<float>(player->height)};
}

}  // namespace

void videoInit(VideoRecord* video) {
  if (video == nullptr) return;
  initVisobj2d(&video->base);
  video->filename = nullptr;
  video->media = nullptr;
  video->slot = nullptr;
  video->frameUpdated = 0;
  video->state = 0;
  video->volume = 1.0f;
  video->looping = false;
  video->base.base.renderCallback = &videoDraw;
}

void videoDestroy(VideoRecord* video) {
  if (video == nullptr) return;
  releaseTexturePlayer(&video->media);
  releaseTextureSlot(&video->slot);
  // The failure table is keyed by address, so the entry must not outlast the record.
  forgetOpenFailures(video);
  visobjReleaseMeshComponents(&video->base.base);
}

void videoOnSetFilename(VideoRecord* video) {
  if (video != nullptr) openVideo(video, false);
}

void videoOnSetVolume(VideoRecord* video) {
  if (video != nullptr && video->media != nullptr) playerOf(video->media)->setVolume(video->volume);
}

void videoOnSetLooping(VideoRecord* video) {
  if (video != nullptr && video->media != nullptr) playerOf(video->media)->setLooping(video->looping);
}

int32_t videoDraw(VisobjRecord* object) {
  // This cast holds only while the VisobjRecord lies at the very start of VideoRecord; a field
  // placed before base would break it.
  auto* video = reinterpret_cast<VideoRecord*>(object);
  if (video == nullptr) return -1;
  TexturePlayerParts parts;
  parts.object = &video->base;
  parts.media = &video->media;
  parts.slot = &video->slot;
  parts.frameUpdated = &video->frameUpdated;
  parts.clearsAdditiveColor = true;
  parts.open = &openVideo;
  return drawTexturePlayer(parts);
}

void videoSourceInit(VideoSourceRecord* source) {
  if (source == nullptr) return;
  initImageBuffer(&source->base);
  source->media = nullptr;
  source->filename = nullptr;
  source->state = 0;
  source->volume = 1.0f;
  source->looping = false;
}

void videoSourceDestroy(VideoSourceRecord* source) {
  if (source == nullptr) return;
  // The image belongs to the player, never to the buffer.
  source->base.imageOut = nullptr;
  // The player goes before the buffer is destroyed, with the image pointer already cleared, so the
  // buffer's cleanup finds no image to handle.
  releaseTexturePlayer(&source->media);
  destroyImageBuffer(&source->base);
}

void videoSourceOnSetFilename(VideoSourceRecord* source) {
  if (source != nullptr) openVideoSource(source);
}

void videoSourceOnSetVolume(VideoSourceRecord* source) {
  if (source != nullptr && source->media != nullptr) playerOf(source->media)->setVolume(source->volume);
}

void videoSourceOnSetLooping(VideoSourceRecord* source) {
  if (source != nullptr && source->media != nullptr) playerOf(source->media)->setLooping(source->looping);
}

void mediaPlay(void* media, int32_t* state) {
  // Without a player the state is left as it was, so it does not claim that something plays.
  if (media == nullptr) return;
  playerOf(media)->play();
  *state = 1;
}

void mediaStop(void* media, int32_t* state) {
  if (media == nullptr) return;
  // A pause, not the player's stop, so the player lives on and play can follow.
  playerOf(media)->pause();
  *state = 2;
}

void mediaRewind(void* media) {
  if (media != nullptr) playerOf(media)->seek(0);
}

void mediaSeek(void* media, uint32_t milliseconds) {
  if (media != nullptr) playerOf(media)->seek(milliseconds);
}

uint32_t mediaLength(void* media) {
  int32_t milliseconds = 0;
  // A nonzero answer means the length could not be read, so 0 stands for both failure and a
  // missing player.
  if (media == nullptr || playerOf(media)->duration(milliseconds) != 0) return 0;
  return static_cast<uint32_t>(milliseconds);
}

uint32_t mediaTell(void* media) {
  int32_t milliseconds = 0;
  if (media == nullptr || playerOf(media)->position(milliseconds) != 0) return 0;
  return static_cast<uint32_t>(milliseconds);
}

}  // namespace quarix
