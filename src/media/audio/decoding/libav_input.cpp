/*
 * Supplies containers with input and decoders with packets. For bytes in memory, openContainer
 * attaches the I/O context of a MemoryInput, and the library then calls back into its read and
 * seek, which share one position. That MemoryInput must live until the container is closed. Once a
 * container is open, sendNextPacket reads from it, passes on the packets of one stream through
 * sendReadPacket, and flushes the decoder when reading stops.
 */
#include "media/audio/decoding/libav_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace quarix {
namespace {

constexpr int kIoBufferBytes = 64 * 1024;

}  // namespace

MemoryInput::MemoryInput(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}

MemoryInput::~MemoryInput() {
  if (io_ == nullptr) return;
  // The library may have replaced the buffer that io() allocated, so the context's present one is
  // freed; freeing the context does not release it.
  av_freep(&io_->buffer);
  avio_context_free(&io_);
}

AVIOContext* MemoryInput::io() {
  if (io_ != nullptr) return io_;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return nullptr;
  // The zero makes the context read-only, and `this` comes back as `opaque` in both callbacks, so
  // the object must stay at its address.
  io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, this, &MemoryInput::read, nullptr, &MemoryInput::seek);
  if (io_ == nullptr) av_free(buffer);
  return io_;
}

int MemoryInput::read(void* opaque, uint8_t* out, int size) {
  auto* self = static_cast<MemoryInput*>(opaque);
  // Cannot wrap, because seek refuses positions beyond the size and read advances by no more than
  // what is left.
  const size_t left = self->bytes_->size() - self->position_;
  const size_t count = std::min(left, static_cast<size_t>(std::max(size, 0)));
  if (count == 0) return AVERROR_EOF;
  std::memcpy(out, self->bytes_->data() + self->position_, count);
  self->position_ += count;
  return static_cast<int>(count);
}

int64_t MemoryInput::seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<MemoryInput*>(opaque);
  const auto size = static_cast<int64_t>(self->bytes_->size());
  int64_t target = 0;
  switch (whence & ~AVSEEK_FORCE) {
    // A question about the size, which leaves the position alone.
    case AVSEEK_SIZE: return size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<int64_t>(self->position_) + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return -1;
  }
  if (target < 0 || target > size) return -1;
  self->position_ = static_cast<size_t>(target);
  return target;
}

std::string libavErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void quietLibav() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int openContainer(AVFormatContext** format, const std::string& path, MemoryInput* memory) {
  quietLibav();
  *format = avformat_alloc_context();
  if (*format == nullptr) return AVERROR(ENOMEM);
  if (memory != nullptr) {
    AVIOContext* io = memory->io();
    if (io == nullptr) {
      avformat_free_context(*format);
      *format = nullptr;
      return AVERROR(ENOMEM);
    }
    (*format)->pb = io;
    (*format)->flags |= AVFMT_FLAG_CUSTOM_IO;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", memory != nullptr ? "none" : "file", 0);
  // "file:" keeps a name with a colon from reading as a protocol.
  const std::string url = memory != nullptr ? std::string() : "file:" + path;
  // On failure this frees the context and sets `*format` to null, so no cleanup follows.
  int result = avformat_open_input(format, url.c_str(), nullptr, &options);
  // The library leaves options it did not use in the dictionary, which remains the caller's to
  // free.
  av_dict_free(&options);
  if (result == AVERROR_EOF) result = AVERROR_INVALIDDATA;
  return result;
}

bool sendNextPacket(AVFormatContext* format, AVCodecContext* codec, AVPacket* packet, int stream, bool& flushed) {
  if (flushed) return false;
  while (true) {
    if (av_read_frame(format, packet) < 0) {
      flushed = true;
      avcodec_send_packet(codec, nullptr);
      return true;
    }
    if (packet->stream_index != stream) {
      // The packet is reused for the next read, so its data is released first.
      av_packet_unref(packet);
      continue;
    }
    const PacketSent sent = sendReadPacket(codec, packet);
    if (sent != PacketSent::kSkipped) return sent == PacketSent::kTaken;
  }
}

PacketSent sendReadPacket(AVCodecContext* codec, AVPacket* packet) {
  const int sent = avcodec_send_packet(codec, packet);
  av_packet_unref(packet);
  if (sent == 0 || sent == AVERROR(EAGAIN) || sent == AVERROR_INVALIDDATA) return PacketSent::kTaken;
  return sent == AVERROR_EOF ? PacketSent::kDecoderEnded : PacketSent::kSkipped;
}

}  // namespace quarix
