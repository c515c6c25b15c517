// The decoder on libavformat, libavcodec and libswresample.
#include "media/audio/decoding/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "media/audio/decoding/libav_input.h"

namespace quarix {
namespace {

// Works on demand: read copies from pending_, and when that is used up decodeMore pulls packets
// through the codec and the resampler to fill it again. A seek throws all of that away and leaves
// dropUntil_ for convertFrame to trim against.
class LibavDecoder final : public AudioDecoder {
public:
  // The free functions accept null, so this also cleans up after an open that failed halfway. The
  // container is closed in the body, while memory_, which it may read through, still exists.
  ~LibavDecoder() override {
    swr_free(&resampler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  bool open(const std::string& url, std::shared_ptr<const std::vector<uint8_t>> bytes, int outputChannels,
            std::string& error) {
    outputChannels_ = outputChannels;
    // Without bytes memory_ stays null, which makes openContainer take the path instead.
    if (bytes) memory_ = std::make_unique<MemoryInput>(std::move(bytes));
    int result = openContainer(&format_, url, memory_.get());
    if (result < 0) return fail(error, result);
    if ((result = avformat_find_stream_info(format_, nullptr)) < 0) return fail(error, result);
    const AVCodec* codec = nullptr;
    // Picks the stream and its decoder together; a negative result is the error code itself.
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0) return fail(error, stream_);
    AVStream* stream = format_->streams[stream_];
    codec_ = avcodec_alloc_context3(codec);
    if (codec_ == nullptr) return fail(error, AVERROR(ENOMEM));
    if ((result = avcodec_parameters_to_context(codec_, stream->codecpar)) < 0) return fail(error, result);
    if ((result = avcodec_open2(codec_, codec, nullptr)) < 0) return fail(error, result);
    // Later code divides by the rate in its time bases, so a stream that leaves it unset is
    // refused here.
    if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) return fail(error, AVERROR_INVALIDDATA);
    rate_ = codec_->sample_rate;
    channels_ = codec_->ch_layout.nb_channels;
    if (!makeResampler(error)) return false;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (frame_ == nullptr || packet_ == nullptr) return fail(error, AVERROR(ENOMEM));
    containerName_ = format_->iformat->name;
    readLength(*stream);
    return true;
  }

  int32_t sampleRate() const override { return rate_; }
  int32_t sourceChannels() const override { return channels_; }
  int64_t lengthFrames() const override { return lengthFrames_; }
  const std::string& containerName() const override { return containerName_; }

  std::map<std::string, std::string> metadata() const override {
    std::map<std::string, std::string> tags;
    // The container comes first and emplace keeps an existing key, so its value wins over the
    // stream's for the same key.
    const AVDictionary* sources[] = {format_->metadata, format_->streams[stream_]->metadata};
    for (const AVDictionary* source : sources) {
      const AVDictionaryEntry* entry = nullptr;
      while ((entry = av_dict_get(source, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) tags.emplace(entry->key, entry->value);
    }
    return tags;
  }

  size_t read(float* out, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      // pending_ counts samples and pendingAt_ frames: 2048 stereo samples are 1024 frames, so
      // with pendingAt_ at 1000 there are 24 left. The count falls short of the request only when
      // decodeMore has nothing more.
      if (pendingAt_ == pending_.size() / outputChannels_ && !decodeMore()) break;
      const size_t available = pending_.size() / outputChannels_ - pendingAt_;
      const size_t count = std::min(available, frames - done);
      std::memcpy(out + done * outputChannels_, pending_.data() + pendingAt_ * outputChannels_,
                  count * outputChannels_ * sizeof(float));
      pendingAt_ += count;
      done += count;
    }
    return done;
  }

  bool seekFrame(int64_t frame) override {
    frame = std::max<int64_t>(0, frame);
    const AVStream* stream = format_->streams[stream_];
    // The container seeks in its stream's own time base: frame 88200 at 44100 Hz is 2000 in a base
    // of 1/1000 s.
    const int64_t target = av_rescale_q(frame, AVRational{1, rate_}, stream->time_base);
    // The first try lands on a key frame at or before the target; the second accepts any frame,
    // for containers where the first fails.
    if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0) {
      return false;
    }
    // The codec and the resampler may both hold sound from the old place, which would otherwise
    // come out ahead of the new.
    avcodec_flush_buffers(codec_);
    swr_init(resampler_);
    pending_.clear();
    pendingAt_ = 0;
    // Clearing both lets a decoder that had already reached its end read again.
    atEnd_ = flushed_ = false;
    nextFrame_ = -1;
    // Decoding restarts at the key point before the frame: what lies
    // before the frame is dropped as it comes.
    dropUntil_ = frame;
    return true;
  }

private:
  bool fail(std::string& error, int code) {
    error = libavErrorText(code);
    return false;
  }

  // The rate is the same on both sides, so the resampler only changes the sample format to
  // interleaved float and mixes the channels to the output layout.
  bool makeResampler(std::string& error) {
    AVChannelLayout out{};
    av_channel_layout_default(&out, outputChannels_);
    AVChannelLayout in{};
    // A layout that gives only a channel count says nothing about speaker positions to mix by, so
    // the usual layout for that count stands in.
    if (av_channel_layout_copy(&in, &codec_->ch_layout) < 0 || in.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_uninit(&in);
      av_channel_layout_default(&in, channels_);
    }
    int result = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_FLT, rate_, &in, codec_->sample_fmt, rate_, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (result >= 0) result = swr_init(resampler_);
    return result >= 0 || fail(error, result);
  }

  // The stream's own duration is preferred; the container's, in microseconds, is the fallback:
  // 3000000 at 48000 Hz gives 144000 frames. With neither, lengthFrames_ keeps its -1.
  void readLength(const AVStream& stream) {
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
      lengthFrames_ = av_rescale_q(stream.duration, stream.time_base, AVRational{1, rate_});
    } else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
      lengthFrames_ = av_rescale_q(format_->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate_});
    }
  }

  // Decodes the next frame into `pending_`; false at the end.
  bool decodeMore() {
    pending_.clear();
    pendingAt_ = 0;
    while (true) {
      // Frames are asked for before a packet is sent, since one packet can hold several and the
      // codec takes no more input while its output is full.
      const int received = avcodec_receive_frame(codec_, frame_);
      if (received == 0) {
        convertFrame();
        av_frame_unref(frame_);
        // A frame can leave nothing, for instance when it lies wholly before a seek target; the
        // loop then goes on, because returning false would read as the end.
        if (!pending_.empty()) return true;
        continue;
      }
      if (received == AVERROR_EOF) return drainResampler();
      // Any error other than a need for input also ends the decoding, after what the resampler
      // still holds has been given out.
      if (received != AVERROR(EAGAIN)) return drainResampler();
      if (!sendPacket()) return drainResampler();
    }
  }

  // Feeds the decoder the next packet of the stream; at the end of the
  // input, the flush that lets it give its last frames.
  bool sendPacket() { return sendNextPacket(format_, codec_, packet_, stream_, flushed_); }

  void convertFrame() {
    const int64_t start = frameStart();
    // An upper bound that includes samples the resampler has kept back; the buffer is cut to the
    // real count after the conversion.
    const int capacity = swr_get_out_samples(resampler_, frame_->nb_samples);
    if (capacity <= 0) return;
    pending_.resize(static_cast<size_t>(capacity) * outputChannels_);
    auto* out = reinterpret_cast<uint8_t*>(pending_.data());
    const int made = swr_convert(resampler_, &out, capacity, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    pending_.resize(static_cast<size_t>(std::max(made, 0)) * outputChannels_);
    const int64_t frames = static_cast<int64_t>(pending_.size() / outputChannels_);
    nextFrame_ = start + frames;
    // After a seek to 1000, a frame of 1024 starting at 600 has its first 400 skipped through
    // pendingAt_. One of 512 starting at 0 is emptied, and dropUntil_ stays in force for the next.
    if (dropUntil_ > start) {
      const int64_t drop = std::min(frames, dropUntil_ - start);
      pendingAt_ = static_cast<size_t>(drop);
      if (pendingAt_ == static_cast<size_t>(frames)) pending_.clear(), pendingAt_ = 0;
    }
    // Once the decoded sound reaches the target, trimming is switched off until the next seek.
    if (nextFrame_ >= dropUntil_) dropUntil_ = -1;
  }

  // Where the decoded frame starts, in frames of the sound.
  int64_t frameStart() const {
    const int64_t stamp = frame_->best_effort_timestamp;
    // Without a time stamp the frame is taken to follow straight on from the last one.
    if (stamp == AV_NOPTS_VALUE) return nextFrame_ >= 0 ? nextFrame_ : 0;
    const AVStream* stream = format_->streams[stream_];
    int64_t start = av_rescale_q(stamp, stream->time_base, AVRational{1, rate_});
    // Stamps need not begin at zero; taking off the stream's start time makes the first frame of
    // the sound frame 0.
    if (stream->start_time != AV_NOPTS_VALUE) start -= av_rescale_q(stream->start_time, stream->time_base, AVRational{1, rate_});
    return std::max<int64_t>(0, start);
  }

  bool drainResampler() {
    // decodeMore may come here again on each read past the end, so the tail is given once and
    // later calls report the end.
    if (atEnd_) return false;
    atEnd_ = true;
    const int capacity = swr_get_out_samples(resampler_, 0);
    if (capacity <= 0) return false;
    pending_.resize(static_cast<size_t>(capacity) * outputChannels_);
    auto* out = reinterpret_cast<uint8_t*>(pending_.data());
    // Null input tells the resampler to give out what it has buffered.
    const int made = swr_convert(resampler_, &out, capacity, nullptr, 0);
    pending_.resize(static_cast<size_t>(std::max(made, 0)) * outputChannels_);
    return !pending_.empty();
  }

  AVFormatContext* format_ = nullptr;
  // Has to outlive format_, whose I/O context points back into it.
  std::unique_ptr<MemoryInput> memory_;
  AVCodecContext* codec_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  int32_t rate_ = 0;
  int32_t channels_ = 0;
  int outputChannels_ = 2;
  int64_t lengthFrames_ = -1;
  std::string containerName_;
  // Converted samples, interleaved, that read has not yet copied out in full.
  std::vector<float> pending_;
  // The next unread position in pending_, in frames rather than samples.
  size_t pendingAt_ = 0;
  // The frame just after the last one converted, or -1 when that is unknown, as after a seek.
  int64_t nextFrame_ = -1;
  // The seek target still to be reached, or -1 when nothing is to be dropped.
  int64_t dropUntil_ = -1;
  // Set by sendNextPacket once the codec has been told that the input is over.
  bool flushed_ = false;
  bool atEnd_ = false;
};

std::unique_ptr<AudioDecoder> openWith(const std::string& url, std::shared_ptr<const std::vector<uint8_t>> bytes,
                                       int outputChannels, std::string& error) {
  auto decoder = std::make_unique<LibavDecoder>();
  // On failure the half-opened decoder is destroyed here, and its destructor releases whatever
  // open had made.
  if (!decoder->open(url, std::move(bytes), outputChannels, error)) return nullptr;
  return decoder;
}

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::openFile(const std::string& path, int outputChannels, std::string& error) {
  struct stat info {};
  // Only regular files are judged by size, as pipes and devices can report zero and still give
  // data. When stat fails, opening goes on and the library's error is the one reported.
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
    error = "the file is empty";
    return nullptr;
  }
  return openWith(path, nullptr, outputChannels, error);
}

std::unique_ptr<AudioDecoder> AudioDecoder::openMemory(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                       int outputChannels, std::string& error) {
  if (!bytes || bytes->empty()) {
    error = libavErrorText(AVERROR_INVALIDDATA);
    return nullptr;
  }
  return openWith("", std::move(bytes), outputChannels, error);
}

}  // namespace quarix
