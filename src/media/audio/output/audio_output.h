#pragma once
// Where players send their sound: an output made once for the process, and
// voices made from it, one per player. A voice plays a queue of buffers of
// interleaved 32-bit float frames; the player's feeding refills the queue as
// buffers are heard. 2-D voices are stereo and stay where the listener is;
// 3-D voices are mono and heard from their position relative to the
// listener.
//
// A voice is not locked: its player's lock covers every call on it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/audio/audio_effects.h"

namespace quarix {

struct AudioVector {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

class AudioVoice {
public:
  virtual ~AudioVoice() = default;

  // Buffers the voice holds at most.
  static constexpr int kBufferCount = 4;

  // Appends a buffer of frames (the voice's channel count each); false when
  // every buffer is queued already. A running voice that had run dry
  // starts again with it.
  virtual bool queue(const float* samples, size_t frames) = 0;
  // Releases the buffers heard to their end; answers how many buffers are
  // queued after that.
  virtual int reclaim() = 0;
  // Frames heard since the voice was made or last flushed.
  virtual int64_t playedFrames() = 0;
  // Starts or resumes; pausing keeps the queue and the position.
  virtual void play() = 0;
  virtual void pause() = 0;
  // Stops and drops every queued buffer; playedFrames starts from 0.
  virtual void flush() = 0;
  // Running (played and not paused) with nothing left to hear.
  virtual bool drained() = 0;

  virtual void setGain(float gain) = 0;
  // The speed factor: 2 plays twice as fast, an octave higher.
  virtual void setRate(float rate) = 0;
  // 3-D voices only.
  virtual void setPlacement(const AudioVector& position, const AudioVector& velocity) = 0;
  // The effect units the voice is heard through.
  virtual void setEffects(const AudioEffects& effects) = 0;
  // What blockers between the listener and the voice let through of its
  // direct and of its reverberant sound: 1 all, 0 nothing.
  virtual void setOcclusion(float direct, float reverb) = 0;
};

class AudioOutput {
public:
  virtual ~AudioOutput() = default;
  // A voice for frames of `rate` Hz: stereo for 2-D, mono for 3-D; null
  // when the output has no voice left.
  virtual std::unique_ptr<AudioVoice> createVoice(int32_t rate, bool is3d) = 0;
  // The listener of the 3-D voices: position, velocity and the directions
  // it faces and holds as up (at first at the origin, facing -z, +y up).
  virtual void placeListener(const AudioVector& position, const AudioVector& velocity, const AudioVector& forward,
                             const AudioVector& up) = 0;
  AudioVector listenerPosition() const { return listener_; }

protected:
  AudioVector listener_;
};

// The process's output, opened on first use: the sound device when one can
// be opened, else the null output (voices that keep time and play nothing).
AudioOutput& audioOutput();

}  // namespace quarix
