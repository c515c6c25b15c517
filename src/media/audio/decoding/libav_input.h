#pragma once
// What the sound and movie decoders share of opening a container: bytes in
// memory read through the container's I/O (a package resource, a
// download), a disk file opened by its path, the library's error texts and
// its silence.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

namespace quarix {

// Bytes read through a container's I/O; owns the I/O context it makes.
class MemoryInput {
public:
  explicit MemoryInput(std::shared_ptr<const std::vector<uint8_t>> bytes);
  ~MemoryInput();
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;

  // The I/O context over the bytes, made on first use; null when out of memory.
  AVIOContext* io();
  size_t size() const { return bytes_->size(); }

private:
  static int read(void* opaque, uint8_t* out, int size);
  static int64_t seek(void* opaque, int64_t offset, int whence);

  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  size_t position_ = 0;
  AVIOContext* io_ = nullptr;
};

// The library's text for an error code.
std::string libavErrorText(int code);

// Keeps the libraries from writing to the terminal (once per process).
void quietLibav();

// Opens a container into `*format` (allocated here, freed on failure): the
// disk file at `path`, or the bytes of `memory` when that is given. A
// container that names other files or addresses (a streaming playlist, a
// list of parts) reads nothing it names; one that ends before it has said
// anything is not a container. 0 or a negative error code.
int openContainer(AVFormatContext** format, const std::string& path, MemoryInput* memory);

// Hands the decoder the next packet of `stream` (a damaged one is
// skipped); at the end of the input, once, the flush that lets it give its
// last frames (`flushed` then set). False when there is nothing more to send.
bool sendNextPacket(AVFormatContext* format, AVCodecContext* codec, AVPacket* packet, int stream, bool& flushed);

// What the decoder did with one packet already read.
enum class PacketSent { kTaken, kSkipped, kDecoderEnded };
// Hands the decoder `packet` (read from its stream) and releases it.
PacketSent sendReadPacket(AVCodecContext* codec, AVPacket* packet);

}  // namespace quarix
