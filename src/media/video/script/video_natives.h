#pragma once
// The natives of "video" and "video_source": they check their receiver,
// call the player and convert what it answers. Without a player the
// methods do nothing and answer 0.

#include <cstdint>

#include "media/video/script/video_records.h"

namespace quarix {

void videoInit(VideoRecord* video);
// Stops and deletes the player and frees the frame's slot.
void videoDestroy(VideoRecord* video);
void videoOnSetFilename(VideoRecord* video);
void videoOnSetVolume(VideoRecord* video);
void videoOnSetLooping(VideoRecord* video);
int32_t videoDraw(VisobjRecord* object);

void videoSourceInit(VideoSourceRecord* source);
// Stops and deletes the player; the image it offered was the player's.
void videoSourceDestroy(VideoSourceRecord* source);
void videoSourceOnSetFilename(VideoSourceRecord* source);
void videoSourceOnSetVolume(VideoSourceRecord* source);
void videoSourceOnSetLooping(VideoSourceRecord* source);

// The methods, on the receiver's MEDIA and state; the declarers bind them
// for each class (webcam's too).
void mediaPlay(void* media, int32_t* state);
void mediaStop(void* media, int32_t* state);
void mediaRewind(void* media);
void mediaSeek(void* media, uint32_t milliseconds);
uint32_t mediaLength(void* media);
uint32_t mediaTell(void* media);

}  // namespace quarix
