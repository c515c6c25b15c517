#pragma once
// Decodes one sound to interleaved 32-bit float frames at the sound's own
// rate, mono or stereo as asked: from a disk file, or from bytes in memory
// (a package resource, a download). Not locked: one thread at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarix {

class AudioDecoder {
public:
  virtual ~AudioDecoder() = default;

  // Null with the reason in `error` when the sound cannot be decoded.
  static std::unique_ptr<AudioDecoder> openFile(const std::string& path, int outputChannels, std::string& error);
  // The decoder keeps the bytes.
  static std::unique_ptr<AudioDecoder> openMemory(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                  int outputChannels, std::string& error);

  virtual int32_t sampleRate() const = 0;
  // The channels of the sound itself (not of the output).
  virtual int32_t sourceChannels() const = 0;
  // Frames of the whole sound; -1 when the container does not tell.
  virtual int64_t lengthFrames() const = 0;
  // Whether the container is MPEG-4 (its tags then come from its metadata).
  virtual const std::string& containerName() const = 0;
  // The container's and the stream's metadata, keys as the container spells them.
  virtual std::map<std::string, std::string> metadata() const = 0;

  // Decodes up to `frames` frames into `out`; the count given, 0 at the end
  // of the sound. A damaged packet is skipped; only a read that cannot go
  // on ends the sound early.
  virtual size_t read(float* out, size_t frames) = 0;
  // The next read starts at this frame (clamped to the sound).
  virtual bool seekFrame(int64_t frame) = 0;

  // A sound of several (the tracks of a disc): how many, and the one read
  // from its start on, whose frames lengthFrames and seekFrame then count.
  virtual int32_t subSoundCount() const { return 0; }
  virtual bool selectSubSound(int32_t /*index*/) { return false; }
};

}  // namespace quarix
