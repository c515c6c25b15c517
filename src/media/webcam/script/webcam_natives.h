#pragma once
// The natives of "webcam" and "webcam_source": they check their receiver,
// open the device through the webcam player and convert what it answers.
// play and stop are the video classes' (video_natives.h).

#include <cstdint>

#include "media/webcam/script/webcam_records.h"

namespace quarix {

void webcamInit(WebcamRecord* webcam);
// Stops, halts and deletes the player and frees the frame's slot.
void webcamDestroy(WebcamRecord* webcam);
void webcamOnSetIndex(WebcamRecord* webcam);
void webcamOnSetVolume(WebcamRecord* webcam);
int32_t webcamDraw(VisobjRecord* object);

void webcamSourceInit(WebcamSourceRecord* source);
// Stops, halts and deletes the player; the image it offered was the player's.
void webcamSourceDestroy(WebcamSourceRecord* source);
void webcamSourceOnSetIndex(WebcamSourceRecord* source);
void webcamSourceOnSetVolume(WebcamSourceRecord* source);

}  // namespace quarix
