/*
 * Lets scripts drive a sound through the AudioCommon player that a record owns in its media field.
 * Setting the filename deletes the old player, makes a new one and hands it to adopt, which hooks
 * a per-frame tracker and sends the record's settings. From then on a setting reaches the player
 * at once through audioSettingChanged, or at the next frame, when the tracker finds it unlike its
 * last-sent copy. The playback methods do nothing, or answer 0 or null, while no player is loaded.
 * An init must come before the first filename, since loading deletes whatever media holds.
 */
#include "media/audio/script/audio_natives.h"

#include <algorithm>
#include <vector>

#include "media/audio/audio_blockers.h"
#include "media/audio/audio_factory.h"
#include "media/audio/audio_player.h"
#include "media/audio/script/audio_effect_records.h"
#include "media/audio/output/audio_output.h"
#include "media/audio/spectrum_size.h"
#include "objects/core/map_support.h"
#include "scene/visobj_natives.h"
#include "scene/visobj_records.h"
#include "objects/values/matrix_ops.h"

namespace quarix {
namespace {

// The field is a void pointer, so it must be filled from an AudioCommon pointer, as both loaders
// do, for this cast back to be valid. A null receiver and a record without a player both give
// null, so callers need one test.
AudioCommon* playerOf(AudioMembers* audio) { return audio != nullptr ? static_cast<AudioCommon*>(audio->media) : nullptr; }

// Overwrites media without deleting it, so it is for a fresh record only. The last-sent copies
// start equal to the settings, so nothing counts as changed until one is written.
void setDefaults(AudioMembers& audio) {
  audio = AudioMembers{};
  audio.pitch = audio.tempo = audio.volume = 1.0f;
  audio.priority = 0.5f;
  audio.lastPitch = audio.lastTempo = audio.lastVolume = 1.0f;
  audio.lastPriority = 0.5f;
}

// Clearing the pointer matters as much as the delete: a load with an empty name makes no new
// player, and a stale pointer would be used by the next method or deleted twice.
void deletePlayer(AudioMembers& audio) {
  delete static_cast<AudioCommon*>(audio.media);
  audio.media = nullptr;
}

// Sends the setting to the player, whatever its last-sent copy says.
void send(AudioCommon& player, const AudioMembers& audio, AudioSetting setting) {
  switch (setting) {
    case AudioSetting::kLooping: player.setLooping(audio.looping); break;
    case AudioSetting::kPan: player.setPan(audio.pan); break;
    case AudioSetting::kPitch: player.setPitch(audio.pitch); break;
    case AudioSetting::kTempo: player.setTempo(audio.tempo); break;
    case AudioSetting::kVolume: player.setVolume(audio.volume); break;
    case AudioSetting::kPriority: player.setPriority(audio.priority); break;
  }
}

// Compares the floats exactly, with no tolerance, so even the smallest step of a tween is sent.
bool differs(const AudioMembers& audio, AudioSetting setting) {
  switch (setting) {
    case AudioSetting::kLooping: return audio.looping != audio.lastLooping;
    case AudioSetting::kPan: return audio.pan != audio.lastPan;
    case AudioSetting::kPitch: return audio.pitch != audio.lastPitch;
    case AudioSetting::kTempo: return audio.tempo != audio.lastTempo;
    case AudioSetting::kVolume: return audio.volume != audio.lastVolume;
    case AudioSetting::kPriority: return audio.priority != audio.lastPriority;
  }
  // Reached only by a value outside the enum, which counts as unchanged.
  return false;
}

void copyToLast(AudioMembers& audio, AudioSetting setting) {
  switch (setting) {
    case AudioSetting::kLooping: audio.lastLooping = audio.looping; break;
    case AudioSetting::kPan: audio.lastPan = audio.pan; break;
    case AudioSetting::kPitch: audio.lastPitch = audio.pitch; break;
    case AudioSetting::kTempo: audio.lastTempo = audio.tempo; break;
    case AudioSetting::kVolume: audio.lastVolume = audio.volume; break;
    case AudioSetting::kPriority: audio.lastPriority = audio.priority; break;
  }
}

// The list that trackChanges and adopt walk. A new setting must be added here as well as to the
// three switches above, or the per-frame check passes it over.
constexpr AudioSetting kSettings[] = {AudioSetting::kLooping, AudioSetting::kPan,    AudioSetting::kPitch,
                                      AudioSetting::kTempo,   AudioSetting::kVolume, AudioSetting::kPriority};

// A setting changed by any means (a tween, a direct write) reaches the
// player within one frame.
void trackChanges(AudioMembers& audio) {
  AudioCommon* player = playerOf(&audio);
  if (player == nullptr) return;
  // A pitch moved from 1.0 to 1.5 differs, is sent and has its copy set to 1.5, so the next frame
  // sends nothing if it rests there.
  for (AudioSetting setting : kSettings) {
    if (differs(audio, setting)) send(*player, audio, setting);
  }
  for (AudioSetting setting : kSettings) copyToLast(audio, setting);
}

// The owner must be an AudioRecord: the audio members sit behind a different base in
// Audio3dRecord, which has trackAudio3d as its tracker.
void trackAudio(void* owner) {
  auto* record = static_cast<AudioRecord*>(owner);
  trackChanges(record->audio);
  // An audio_effect's members reach its player's effect units.
  if (!isAudioEffectRecord(record)) return;
  // Effects have no last-sent copies here, so they are passed on without a comparison. The cast is
  // unchecked: the player of an audio_effect has to be an AudioPlayer.
  if (auto* player = static_cast<AudioPlayer*>(playerOf(&record->audio))) {
    player->setEffects(reinterpret_cast<AudioEffectRecord*>(record)->effects);
  }
}

void trackAudio3d(void* owner) {
  auto* record = static_cast<Audio3dRecord*>(owner);
  trackChanges(record->audio);
  auto* player = static_cast<AudioPlayer*>(playerOf(&record->audio));
  if (player == nullptr) return;
  // Works on a copy because transformPoint writes its result in place; on the record's own
  // position the matrix would be applied again at every frame.
  Vec3 where = record->base.position;
  mat4::transformPoint(record->base.base.worldMatrix, where);
  const float position[3] = {where.x, where.y, where.z};
  const float velocity[3] = {record->base.velocity.x, record->base.velocity.y, record->base.velocity.z};
  player->place(position, velocity);
  // Blockers between the listener and the sound muffle it.
  const AudioOcclusion through = occlusionBetween(audioOutput().listenerPosition(), {where.x, where.y, where.z});
  player->setOcclusion(through.direct, through.reverb);
}

// Steps 5 to 8 of a load: the last-sent copies from the player, the
// change tracking, the object's settings, the sound's facts.
void adopt(AudioMembers& audio, AudioCommon& player, AudioCommon::FrameCallback tracker) {
  // These copies take the new player's own values, not the record's, so a setting that differs
  // from them is sent below and once more by the first trackChanges.
  audio.lastLooping = player.looping;
  audio.lastPan = player.pan;
  audio.lastPitch = player.pitch;
  audio.lastTempo = player.tempo;
  audio.lastVolume = player.volume;
  audio.lastPriority = player.priority;
  player.frameCallback = tracker;
  for (AudioSetting setting : kSettings) send(player, audio, setting);
  // A nonzero answer means failure and leaves the record's former channels or frequency as it was.
  int32_t channels = 0;
  if (player.getChannels(channels) == 0) audio.channels = static_cast<uint32_t>(channels);
  float frequency = 0.0f;
  if (player.getFrequency(frequency) == 0) audio.frequency = frequency;
}

// Shared by the four track methods. The callback gets a count of at least 1, so both 0 and count -
// 1 are valid indexes for it to return.
void selectTrack(AudioMembers* audio, int32_t (*choose)(int32_t current, int32_t count)) {
  AudioCommon* player = playerOf(audio);
  if (player == nullptr) return;
  int32_t count = 0, current = 0;
  if (player->getSubSoundCount(count) != 0 || count <= 0) return;
  player->getCurrentSubSound(current);
  player->setCurrentSubSound(choose(current, count));
}

}  // namespace

void audioInit(AudioRecord* audio) {
  if (audio == nullptr) return;
  setDefaults(audio->audio);
  audio->async = false;
}

void audioDestroy(AudioRecord* audio) {
  if (audio != nullptr) deletePlayer(audio->audio);
}

void audioOnSetFilename(AudioRecord* record) {
  if (record == nullptr) return;
  AudioMembers& audio = record->audio;
  // Done before the name is looked at, so setting an empty filename unloads the sound.
  deletePlayer(audio);
  if (isEmptyString(audio.filename)) return;
  AudioCommon* player = createAudio(toWideOrEmpty(audio.filename), record, false, record->async);
  audio.media = player;
  if (player == nullptr) {
    audio.state = 5;
    return;
  }
  adopt(audio, *player, &trackAudio);
  // Sent here as well, so that the effects need not wait for the first frame callback.
  if (isAudioEffectRecord(record)) static_cast<AudioPlayer*>(player)->setEffects(reinterpret_cast<AudioEffectRecord*>(record)->effects);
}

void audio3dInit(Audio3dRecord* audio) {
  if (audio == nullptr) return;
  initVisobj3d(&audio->base);
  setDefaults(audio->audio);
  // Nothing to draw: the node only carries the sound.
  audio->base.base.renderCallback = [](VisobjRecord*) -> int32_t { return -1; };
}

void audio3dDestroy(Audio3dRecord* audio) {
  if (audio == nullptr) return;
  visobjReleaseMeshComponents(&audio->base.base);
  deletePlayer(audio->audio);
}

void audio3dOnSetFilename(Audio3dRecord* record) {
  if (record == nullptr) return;
  AudioMembers& audio = record->audio;
  deletePlayer(audio);
  if (isEmptyString(audio.filename)) return;
  // Always the streamed behaviour, heard from the node.
  AudioCommon* player =
      AudioPlayer::create(toWideOrEmpty(audio.filename), record, true, false, AudioBehaviour::kStreamed);
  audio.media = player;
  if (player != nullptr) adopt(audio, *player, &trackAudio3d);
}

// The copy is updated even without a player; nothing is lost, since adopt sends every setting to
// the next one. With a player, the tracker then finds the pair equal and does not send it again.
void audioSettingChanged(AudioMembers* audio, AudioSetting setting) {
  if (audio == nullptr || !differs(*audio, setting)) return;
  copyToLast(*audio, setting);
  if (AudioCommon* player = playerOf(audio)) send(*player, *audio, setting);
}

uint32_t audioLength(AudioMembers* audio) {
  AudioCommon* player = playerOf(audio);
  int64_t milliseconds = 0;
  if (player == nullptr || player->duration(milliseconds) != 0) return 0;
  // The clamp keeps the narrowing cast from wrapping: -1 becomes 0 instead of 4294967295, and a
  // longer sound stops at 4294967295.
  return static_cast<uint32_t>(std::clamp<int64_t>(milliseconds, 0, UINT32_MAX));
}

// The state becomes 1 without looking at how play() went, and is left alone when there is no
// player.
void audioPlay(AudioMembers* audio) {
  AudioCommon* player = playerOf(audio);
  if (player == nullptr) return;
  player->play();
  audio->state = 1;
}

void audioRewind(AudioMembers* audio) {
  if (AudioCommon* player = playerOf(audio)) player->seek(0);
}

// Makes no seek: going back to the start is left to audioRewind.
void audioStop(AudioMembers* audio) {
  AudioCommon* player = playerOf(audio);
  if (player == nullptr) return;
  player->pause();
  audio->state = 2;
}

uint32_t audioTell(AudioMembers* audio) {
  AudioCommon* player = playerOf(audio);
  int64_t milliseconds = 0;
  if (player == nullptr || player->position(milliseconds) != 0) return 0;
  return static_cast<uint32_t>(std::clamp<int64_t>(milliseconds, 0, UINT32_MAX));
}

void audioSeek(AudioMembers* audio, uint32_t milliseconds) {
  if (AudioCommon* player = playerOf(audio)) player->seek(milliseconds);
}

void audioTrackFirst(AudioMembers* audio) {
  selectTrack(audio, [](int32_t, int32_t) { return 0; });
}
void audioTrackLast(AudioMembers* audio) {
  selectTrack(audio, [](int32_t, int32_t count) { return count - 1; });
}
// Wraps at the end: with 3 tracks, 0 goes to 1 and 2 goes back to 0.
void audioTrackNext(AudioMembers* audio) {
  selectTrack(audio, [](int32_t current, int32_t count) { return current + 1 < count ? current + 1 : 0; });
}
// Wraps at the start: with 3 tracks, 2 goes to 1 and 0 goes to 2.
void audioTrackPrevious(AudioMembers* audio) {
  selectTrack(audio, [](int32_t current, int32_t count) { return current > 0 ? current - 1 : count - 1; });
}

// An empty value reaches the script as null, the same answer as without a player.
ScriptString* audioGetTag(AudioMembers* audio, ScriptString* name) {
  AudioCommon* player = playerOf(audio);
  if (player == nullptr) return nullptr;
  const std::u16string value = player->getTag(toWideOrEmpty(name));
  return value.empty() ? nullptr : scriptStringFromWide(value);
}

int32_t audioTrackCount(AudioMembers* audio) {
  AudioCommon* player = playerOf(audio);
  int32_t count = 0;
  if (player != nullptr) player->getSubSoundCount(count);
  return count;
}

// 0 is both the index of the first track and the answer without a player.
int32_t audioCurrentTrack(AudioMembers* audio) {
  AudioCommon* player = playerOf(audio);
  int32_t index = 0;
  if (player != nullptr) player->getCurrentSubSound(index);
  return index;
}

void audioGotoTrack(AudioMembers* audio, int32_t index) {
  if (AudioCommon* player = playerOf(audio)) player->setCurrentSubSound(index);
}

// The map is keyed from 0 to size - 1 and may hold more or fewer values than asked for: a count of
// 100 gives 128, 0 gives 64 and 10000 gives 8192. It is built only after the player has succeeded,
// so a failure leaves no half-filled map behind.
MapHandle* audioSpectrum(AudioMembers* audio, int32_t count, int32_t channelOffset) {
  AudioCommon* player = playerOf(audio);
  if (player == nullptr) return nullptr;
  const int32_t size = spectrumSize(count);
  std::vector<float> values(static_cast<size_t>(size));
  if (player->spectrum(values.data(), size, channelOffset) != 0) return nullptr;
  MapHandle* map = nullptr;
  for (int32_t i = 0; i < size; ++i) static_cast<MapCell*>(i32IndexCreate(&map, kTypeReal32, i))->real32 = values[static_cast<size_t>(i)];
  return map;
}

}  // namespace quarix
