/*
 * Connects two script records, a drawn object and an image buffer, to a camera player. Setting the
 * index lets the old player go, opens the device at that place and stores the new player in the
 * record's media, with its picture size as the native size. Frames are then pulled: the drawn
 * object lends its fields to drawTexturePlayer, while the image buffer carries updateWebcamSource
 * as its callback. The volume stays in the record and is passed on when a camera opens or the
 * script sets it.
 */
#include "media/webcam/script/webcam_natives.h"

#include <string>
#include <vector>

#include "media/video/script/texture_player_draw.h"
#include "media/webcam/webcam_player.h"
#include "pictures/image_buffer_natives.h"
#include "scene/visobj_natives.h"

namespace quarix {
namespace {

// The record keeps a WebcamPlayer as void* and it is read back as MediaCommon, so MediaCommon has
// to stay at the very start of the player object.
MediaCommon* playerOf(void* media) { return static_cast<MediaCommon*>(media); }

// A camera goes for good: halted before it is deleted.
void releaseCamera(void** media) {
  if (*media == nullptr) return;
  playerOf(*media)->stop();
  // halt ends the capture thread and drops the device, so no delivery can write into frames that
  // releaseTexturePlayer is about to free.
  playerOf(*media)->halt();
  releaseTexturePlayer(media);
}

// The camera at that place of the device list, or null (a place outside
// it opens nothing).
WebcamPlayer* openAt(int32_t index, int32_t width, int32_t height) {
  const std::vector<std::u16string> names = listCaptureDevices();
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return nullptr;
  // From here on the name decides, and openWebcam takes the first device that bears it: with two
  // alike at places 0 and 2, both places open the one at 0.
  return openWebcam(names[static_cast<size_t>(index)], width, height, false);
}

void openWebcamOf(void* record, bool) {
  auto* webcam = static_cast<WebcamRecord*>(record);
  releaseCamera(&webcam->media);
  Visobj2dRecord& base = webcam->base;
  WebcamPlayer* player =
      openAt(webcam->index, static_cast<int32_t>(base.size.x), static_cast<int32_t>(base.size.y));
  webcam->media = player;
  if (player == nullptr) {
    noteOpenFailed(webcam);
    base.native = {0.0f, 0.0f};
    visobj2dDefaultSize(&base);
    return;
  }
  forgetOpenFailures(webcam);
  // deliver stamps its frames from 1 upwards, so 0 means that none of this camera's frames has
  // been handed on.
  webcam->frameUpdated = 0;
  player->setVolume(webcam->volume);
  base.native = {static_cast<float>(player->width), static_cast<float>(player->height)};
  visobj2dDefaultSize(&base);
  releaseTextureSlot(&webcam->slot);
}

void updateWebcamSource(void* param) {
  auto* source = static_cast<WebcamSourceRecord*>(param);
  MediaCommon* player = playerOf(source->media);
  if (player == nullptr) return;
  player->update();
  source->base.updated = player->frameStamp;
}

void openWebcamSource(WebcamSourceRecord* source) {
  ImageBufferRecord& buffer = source->base;
  if (source->media != nullptr) {
    // The image offered is the player itself, so this pointer has to go before the player does.
    buffer.imageOut = nullptr;
    releaseCamera(&source->media);
  }
  // The size asked for is the native size: the last camera's, or the script's.
  WebcamPlayer* player =
      openAt(source->index, static_cast<int32_t>(buffer.native.x), static_cast<int32_t>(buffer.native.y));
  source->media = player;
  if (player == nullptr) {
    buffer.native = {0.0f, 0.0f};
    return;
  }
  buffer.imageOut = player;
  buffer.updated = 0;
  buffer.param = source;
  // The function's type is lost in the void*, so its signature has to stay in step with what the
  // image buffer calls; param brings the source record back to it.
  buffer.updateCallback = reinterpret_cast<void*>(&updateWebcamSource);
  buffer.flipVertical = player->needsFlip();
  player->setVolume(source->volume);
  buffer.native = {static_cast<float>(player->width), static_cast<float>(player->height)};
}

}  // namespace

void webcamInit(WebcamRecord* webcam) {
  if (webcam == nullptr) return;
  initVisobj2d(&webcam->base);
  webcam->index = 0;
  webcam->media = nullptr;
  webcam->slot = nullptr;
  webcam->frameUpdated = 0;
  webcam->state = 0;
  webcam->volume = 1.0f;
  webcam->base.base.renderCallback = &webcamDraw;
}

void webcamDestroy(WebcamRecord* webcam) {
  if (webcam == nullptr) return;
  releaseCamera(&webcam->media);
  releaseTextureSlot(&webcam->slot);
  forgetOpenFailures(webcam);
  visobjReleaseMeshComponents(&webcam->base.base);
}

void webcamOnSetIndex(WebcamRecord* webcam) {
  if (webcam != nullptr) openWebcamOf(webcam, false);
}

void webcamOnSetVolume(WebcamRecord* webcam) {
  if (webcam != nullptr && webcam->media != nullptr) playerOf(webcam->media)->setVolume(webcam->volume);
}

int32_t webcamDraw(VisobjRecord* object) {
  // The cast needs the VisobjRecord at the very start of the record, so base must remain the first
  // member of WebcamRecord.
  auto* webcam = reinterpret_cast<WebcamRecord*>(object);
  if (webcam == nullptr) return -1;
  TexturePlayerParts parts;
  parts.object = &webcam->base;
  parts.media = &webcam->media;
  parts.slot = &webcam->slot;
  parts.frameUpdated = &webcam->frameUpdated;
  parts.open = &openWebcamOf;
  return drawTexturePlayer(parts);
}

void webcamSourceInit(WebcamSourceRecord* source) {
  if (source == nullptr) return;
  initImageBuffer(&source->base);
  source->media = nullptr;
  source->index = 0;
  source->state = 0;
  source->volume = 1.0f;
}

void webcamSourceDestroy(WebcamSourceRecord* source) {
  if (source == nullptr) return;
  source->base.imageOut = nullptr;
  releaseCamera(&source->media);
  destroyImageBuffer(&source->base);
}

void webcamSourceOnSetIndex(WebcamSourceRecord* source) {
  if (source != nullptr) openWebcamSource(source);
}

void webcamSourceOnSetVolume(WebcamSourceRecord* source) {
  if (source != nullptr && source->media != nullptr) playerOf(source->media)->setVolume(source->volume);
}

}  // namespace quarix
