/*
 * Plays streamed float samples through OpenAL. open sets up the device, the context and the effect
 * functions, and createVoice wraps a new source in a voice. A voice's buffers go round in a
 * circle: queue takes one from the free list and hands it to the source, and reclaim brings played
 * ones back and adds their frames to the running count behind playedFrames. Voices hold a
 * reference to the output's effect functions and use its context, so they must be destroyed before
 * the output.
 */
#include "media/audio/output/openal/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <deque>
#include <memory>

#include "media/audio/output/openal/efx_voice.h"
#include "support/log.h"

namespace quarix {
namespace {

class OpenAlVoice final : public AudioVoice {
public:
  // Takes over the source and deletes it in the destructor. A 3-D voice is mono because OpenAL
  // places only mono buffers in space; the others are stereo.
  OpenAlVoice(ALuint source, int32_t rate, bool is3d, const EfxFunctions& efx)
      : source_(source), efx_(efx), rate_(rate), channels_(is3d ? 1 : 2) {
    alGenBuffers(kBufferCount, buffers_);
    for (ALuint buffer : buffers_) free_.push_back(buffer);
    if (is3d) {
      alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
    } else {
      // Heard where the listener is, whatever the listener does.
      alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
  }
  ~OpenAlVoice() override {
    alSourceStop(source_);
    // The effects detach their slots and filters from the source, so they must go while it still
    // exists. Clearing AL_BUFFER then frees the buffers from the queue, without which they could
    // not be deleted.
    effects_.reset();
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBufferCount, buffers_);
  }

  // Returns false, taking nothing, when every buffer is still queued; reclaim has to free one
  // first.
  bool queue(const float* samples, size_t frames) override {
    if (free_.empty()) return false;
    const ALuint buffer = free_.front();
    free_.pop_front();
    const ALenum format = channels_ == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    // The size is in bytes: 1024 stereo frames are 1024 * 2 * 4 = 8192. OpenAL copies the samples,
    // so the caller's memory may be reused at once.
    alBufferData(buffer, format, samples, static_cast<ALsizei>(frames * channels_ * sizeof(float)), rate_);
    alSourceQueueBuffers(source_, 1, &buffer);
    queuedFrames_.push_back(static_cast<int64_t>(frames));
    // A running source that ran dry has stopped: the new buffer starts it.
    if (running_ && sourceState() != AL_PLAYING) alSourcePlay(source_);
    return true;
  }
  // Buffers leave the source in the order they were queued, so the front of queuedFrames_ is the
  // length of the one just unqueued. With two buffers of 480 frames and one played, released_
  // grows by 480 and the result is 1.
  int reclaim() override {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && !queuedFrames_.empty(); ++i) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source_, 1, &buffer);
      free_.push_back(buffer);
      released_ += queuedFrames_.front();
      queuedFrames_.pop_front();
    }
    return static_cast<int>(queuedFrames_.size());
  }
  int64_t playedFrames() override {
    ALint offset = 0;
    // The offset counts from the start of the oldest buffer still queued, so released_ is added to
    // it. It is read before the state: if the source stops in between, the state check still
    // catches it and the position does not jump back.
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    // A stopped source reports 0 although it played its whole queue.
    if (sourceState() == AL_STOPPED) {
      int64_t queued = 0;
      for (int64_t frames : queuedFrames_) queued += frames;
      return released_ + queued;
    }
    return released_ + offset;
  }
  // With nothing queued only the wish to run is recorded, and the next queue call starts the
  // source.
  void play() override {
    running_ = true;
    if (!queuedFrames_.empty()) alSourcePlay(source_);
  }
  void pause() override {
    running_ = false;
    if (sourceState() == AL_PLAYING) alSourcePause(source_);
  }
  void flush() override {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    // Back to the initial state: a stopped source counts its whole queue
    // as played, and the buffers queued next are yet to be heard.
    alSourceRewind(source_);
    // Detaching the queue gave back every buffer, played or not, so the free list is refilled
    // whole. running_ is left as it was: a voice that was playing starts again with the next
    // buffer.
    free_.assign(buffers_, buffers_ + kBufferCount);
    queuedFrames_.clear();
    released_ = 0;
  }
  // Calls reclaim, so asking also frees played buffers. A paused voice is not drained, even with
  // an empty queue.
  bool drained() override { return running_ && reclaim() == 0; }

  void setGain(float gain) override { alSourcef(source_, AL_GAIN, gain); }
  void setRate(float rate) override { alSourcef(source_, AL_PITCH, rate); }
  void setPlacement(const AudioVector& position, const AudioVector& velocity) override {
    alSource3f(source_, AL_POSITION, position.x, position.y, position.z);
    alSource3f(source_, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
  }
  void setEffects(const AudioEffects& effects) override {
    if (EfxVoiceEffects* unit = effectsOf()) unit->setEffects(effects);
  }
  void setOcclusion(float direct, float reverb) override {
    // Full gains on a voice without effects change nothing, so no filters are made for them. Once
    // effects_ exists, 1 and 1 must go through to undo an earlier occlusion.
    if (!effects_ && direct == 1.0f && reverb == 1.0f) return;
    if (EfxVoiceEffects* unit = effectsOf()) unit->setOcclusion(direct, reverb);
  }

private:
  // Made when first wanted: most voices have neither effects nor blockers.
  EfxVoiceEffects* effectsOf() {
    if (!efx_.available()) return nullptr;
    if (!effects_) effects_ = std::make_unique<EfxVoiceEffects>(efx_, source_);
    return effects_.get();
  }

  ALint sourceState() {
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state;
  }

  ALuint source_;
  const EfxFunctions& efx_;
  std::unique_ptr<EfxVoiceEffects> effects_;
  ALuint buffers_[kBufferCount] = {};
  std::deque<ALuint> free_;
  std::deque<int64_t> queuedFrames_;
  int64_t released_ = 0;
  int32_t rate_;
  int channels_;
  // What play and pause last asked for, not what the source is doing: it stays true when the
  // source runs dry.
  bool running_ = false;
};

}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::open() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    logPrintf(kLogWarning, "audio: alcOpenDevice failed: no sound device could be opened");
    return nullptr;
  }
  // A 10 ms mixing period: a sound started is heard within about that
  // long. A send for each effect unit a sound may go through.
  const ALCint attributes[] = {ALC_REFRESH, 100, ALC_MAX_AUXILIARY_SENDS, 6, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
    logPrintf(kLogWarning, "audio: alcCreateContext failed (error %d)", alcGetError(device));
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // Extension queries need a current context, so this check can only follow alcMakeContextCurrent.
  if (alIsExtensionPresent("AL_EXT_FLOAT32") == AL_FALSE) {
    logPrintf(kLogWarning, "audio: the sound device takes no float samples (AL_EXT_FLOAT32)");
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  auto output = std::unique_ptr<OpenAlOutput>(new OpenAlOutput(device, context));
  output->efx_.load(device);
  if (!output->efx_.available()) logPrintf(kLogInfo, "audio: the sound device has no effects; effect units are not heard");
  return output;
}

OpenAlOutput::~OpenAlOutput() {
  // A context must not be current when it is destroyed, and the device can close only once its
  // context is gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

std::unique_ptr<AudioVoice> OpenAlOutput::createVoice(int32_t rate, bool is3d) {
  // Clears any earlier error, so that the check below speaks of alGenSources alone.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    logPrintf(kLogWarning, "audio: alGenSources failed: no voice left");
    return nullptr;
  }
  return std::make_unique<OpenAlVoice>(source, rate, is3d, efx_);
}

void OpenAlOutput::placeListener(const AudioVector& position, const AudioVector& velocity, const AudioVector& forward,
                                 const AudioVector& up) {
  listener_ = position;
  alListener3f(AL_POSITION, position.x, position.y, position.z);
  alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
  const ALfloat orientation[] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace quarix
