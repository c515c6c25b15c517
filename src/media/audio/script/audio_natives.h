#pragma once
// The natives of "audio" and "audio_3d": they check their receiver, call
// the player and convert what it answers.

#include <cstdint>

#include "media/audio/script/audio_records.h"

namespace quarix {

struct MapHandle;

void audioInit(AudioRecord* audio);
void audioDestroy(AudioRecord* audio);
void audioOnSetFilename(AudioRecord* audio);
void audio3dInit(Audio3dRecord* audio);
void audio3dDestroy(Audio3dRecord* audio);
void audio3dOnSetFilename(Audio3dRecord* audio);

// The settings sent to the player, in this order.
enum class AudioSetting { kLooping, kPan, kPitch, kTempo, kVolume, kPriority };
// The on-set native of a setting: sent when it differs from its last-sent copy.
void audioSettingChanged(AudioMembers* audio, AudioSetting setting);

// The methods, on the receiver's audio part; the declarers bind them for
// each class.
uint32_t audioLength(AudioMembers* audio);
void audioPlay(AudioMembers* audio);
void audioRewind(AudioMembers* audio);
void audioStop(AudioMembers* audio);
uint32_t audioTell(AudioMembers* audio);
void audioSeek(AudioMembers* audio, uint32_t milliseconds);
void audioTrackFirst(AudioMembers* audio);
void audioTrackLast(AudioMembers* audio);
void audioTrackNext(AudioMembers* audio);
void audioTrackPrevious(AudioMembers* audio);
ScriptString* audioGetTag(AudioMembers* audio, ScriptString* name);
int32_t audioTrackCount(AudioMembers* audio);
int32_t audioCurrentTrack(AudioMembers* audio);
void audioGotoTrack(AudioMembers* audio, int32_t index);
MapHandle* audioSpectrum(AudioMembers* audio, int32_t count, int32_t channelOffset);

}  // namespace quarix
