// The movie decoder on libavformat, libavcodec and libswscale.
#include "media/video/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/audio/decoding/libav_input.h"

namespace quarix {
namespace {

// Used when a stream states no rate or an implausible one: 40 ms is 25 pictures a second.
constexpr double kDefaultIntervalMs = 40.0;

AVPixelFormat pixelFormatOf(PictureLayout layout) {
  switch (layout) {
    case PictureLayout::kBgr24BottomUp: return AV_PIX_FMT_BGR24;
    case PictureLayout::kRgba32TopDown: return AV_PIX_FMT_RGBA;
    case PictureLayout::kBgrx32TopDown: return AV_PIX_FMT_BGR0;
  }
  return AV_PIX_FMT_NONE;
}

// The first stream of pictures that is not a cover picture.
int findVideoStream(const AVFormatContext& format) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream* stream = format.streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The codec's name, or the four characters the container gave for one it
// does not know.
std::string codecName(const AVCodecParameters& parameters) {
  if (parameters.codec_id != AV_CODEC_ID_NONE) return avcodec_get_name(parameters.codec_id);
  std::string tag;
  // The tag keeps its first character in the lowest byte: 0x31637661 gives "avc1". A byte outside
  // printable ASCII becomes '?', so the error text stays readable.
  for (int shift = 0; shift < 32; shift += 8) {
    const auto c = static_cast<char>((parameters.codec_tag >> shift) & 0xFF);
    tag += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return tag;
}

// Owns the libav objects of one open movie: the container gives packets, the codec turns them into
// frames, and the scaler writes the newest frame into a caller's buffer. The pointers start null,
// so an object whose open stopped halfway can still be destroyed.
class LibavMovieDecoder final : public MovieDecoder {
public:
  // The libav free functions accept null. This body runs before the members are destroyed, so
  // memory_ still exists while the container that reads through it is closed.
  ~LibavMovieDecoder() override {
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_frame_free(&decoded_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  bool open(const FoundMedia& found, std::string& error) {
    if (!found.bytes) {
      // An empty disk file gets a plain message of its own. When stat fails, nothing is reported
      // here and openContainer gives the reason.
      struct stat info {};
      if (stat(found.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
        error = "the file is empty";
        return false;
      }
    } else {
      if (found.bytes->empty()) return fail(error, AVERROR_INVALIDDATA);
      memory_ = std::make_unique<MemoryInput>(found.bytes);
    }
    int result = openContainer(&format_, found.path, memory_.get());
    if (result < 0) return fail(error, result);
    // Stream facts are read by decoding a few pictures: none of them may be
    // larger than the players take.
    std::vector<AVDictionary*> options(format_->nb_streams, nullptr);
    for (AVDictionary*& streamOptions : options) av_dict_set_int(&streamOptions, "max_pixels", maxPixels(), 0);
    result = avformat_find_stream_info(format_, options.empty() ? nullptr : options.data());
    // avformat_find_stream_info leaves the options it did not use in the dictionaries, so they are
    // freed before the result is looked at, on success and failure alike.
    for (AVDictionary*& streamOptions : options) av_dict_free(&streamOptions);
    if (result < 0) return fail(error, result);
    stream_ = findVideoStream(*format_);
    if (stream_ < 0) {
      error = "the file holds no pictures";
      return false;
    }
    AVStream* stream = format_->streams[stream_];
    const AVCodecParameters& parameters = *stream->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (codec == nullptr) {
      error = "no decoder for its pictures (" + codecName(parameters) + ")";
      return false;
    }
    if (parameters.width <= 0 || parameters.height <= 0) {
      error = "its pictures have no size";
      return false;
    }
    // A side of exactly 8192 passes, 8193 does not. Each side is tested alone, so a long narrow
    // picture is refused even when its pixel count is small.
    if (parameters.width > kMaxMovieSide || parameters.height > kMaxMovieSide) {
      error = "its pictures are " + std::to_string(parameters.width) + "x" + std::to_string(parameters.height) +
              ", more than " + std::to_string(kMaxMovieSide) + " on a side";
      return false;
    }
    width_ = parameters.width;
    height_ = parameters.height;
    codec_ = avcodec_alloc_context3(codec);
    if (codec_ == nullptr) return fail(error, AVERROR(ENOMEM));
    if ((result = avcodec_parameters_to_context(codec_, &parameters)) < 0) return fail(error, result);
    codec_->pkt_timebase = stream->time_base;
    codec_->thread_count = 0;
    AVDictionary* codecOptions = nullptr;
    // The size in the header was checked above, but a stream may change its picture size midway;
    // the limit of 8192 × 8192 = 67108864 pixels covers those pictures too.
    av_dict_set_int(&codecOptions, "max_pixels", maxPixels(), 0);
    result = avcodec_open2(codec_, codec, &codecOptions);
    av_dict_free(&codecOptions);
    if (result < 0) return fail(error, result);
    frame_ = av_frame_alloc();
    decoded_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (frame_ == nullptr || decoded_ == nullptr || packet_ == nullptr) return fail(error, AVERROR(ENOMEM));
    // Only the pictures are read here: the sound has a decoder of its own.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      // Discarding lets the demuxer drop the packets of the other streams instead of handing them
      // out. It is set before findFirstPacket starts reading.
      if (static_cast<int>(i) == stream_) continue;
      if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) hasSound_ = true;
      format_->streams[i]->discard = AVDISCARD_ALL;
    }
    readFacts(*stream);
    findFirstPacket();
    return true;
  }

  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  int64_t durationMs() const override { return durationMs_; }
  bool holdsNoPictures() const override { return holdsNoPictures_; }
  bool hasSound() const override { return hasSound_; }
  double frameIntervalMs() const override { return intervalMs_; }
  bool hasPicture() const override { return hasPicture_; }

  // Asks the codec for a frame first and feeds it only when none is ready, since one packet may
  // give no picture or several. The loop ends with a picture, at the codec's end of stream, or
  // when sendPacket fails.
  bool next(int64_t& timeMs) override {
    while (true) {
      const int received = avcodec_receive_frame(codec_, frame_);
      if (received == 0) {
        if (frame_->width <= 0 || frame_->height <= 0) {
          av_frame_unref(frame_);
          continue;
        }
        // avcodec_receive_frame clears its target even when it gives nothing. Receiving into
        // frame_ and moving only a good picture here keeps the last one in decoded_ at the end of
        // the stream.
        av_frame_unref(decoded_);
        av_frame_move_ref(decoded_, frame_);
        hasPicture_ = true;
        timeMs = timeOf(*decoded_);
        return true;
      }
      if (received == AVERROR_EOF) return false;
      // Wanting more input, or a picture the decoder could not make (which
      // is skipped): the next packet.
      if (!sendPacket()) return false;
    }
  }

  bool scaleInto(uint8_t* out, int64_t rowBytes, int32_t width, int32_t height, PictureLayout layout) override {
    if (!hasPicture_ || out == nullptr || width <= 0 || height <= 0) return false;
    const auto source = static_cast<AVPixelFormat>(decoded_->format);
    // The context is reused while sizes and formats stay the same; otherwise the old one is freed,
    // so the result must replace scaler_ each time, null included.
    scaler_ = sws_getCachedContext(scaler_, decoded_->width, decoded_->height, source, width, height,
                                   pixelFormatOf(layout), SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) return false;
    uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(rowBytes), 0, 0, 0};
    // Rows bottom-up: the last row first, stepping back.
    if (layout == PictureLayout::kBgr24BottomUp) {
      // With 3 rows of 12 bytes, writing starts at out + 24 and steps by -12, ending with the
      // picture's last row at out.
      planes[0] = out + rowBytes * (height - 1);
      strides[0] = -static_cast<int>(rowBytes);
    }
    return sws_scale(scaler_, decoded_->data, decoded_->linesize, 0, decoded_->height, planes, strides) == height;
  }

  bool seek(int64_t milliseconds) override {
    const AVStream* stream = format_->streams[stream_];
    // At a time base of 1/90000, 2000 ms becomes 180000; a stream that starts at 3600 is then
    // asked for 183600. timeOf takes the same start off again.
    int64_t target = millisecondsToStreamTime(milliseconds, stream->time_base.num, stream->time_base.den);
    if (stream->start_time != AV_NOPTS_VALUE) target += stream->start_time;
    // The first try wants a key picture at or before the target, the second takes any picture. If
    // both fail, the codec, the held packet and the newest picture stay as they were.
    if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0) {
      return false;
    }
    // The codec must forget its reference pictures and any end-of-stream flush, or it would go on
    // answering that the stream has ended. The held first packet belongs to the old place, and
    // clearing hasPicture_ makes scaleInto refuse the picture from before the jump.
    avcodec_flush_buffers(codec_);
    if (firstPacketHeld_) av_packet_unref(packet_);
    firstPacketHeld_ = false;
    flushed_ = false;
    hasPicture_ = false;
    nextTimeMs_ = -1;
    return true;
  }

private:
  static int64_t maxPixels() { return static_cast<int64_t>(kMaxMovieSide) * kMaxMovieSide; }

  bool fail(std::string& error, int code) {
    error = libavErrorText(code);
    return false;
  }

  void readFacts(const AVStream& stream) {
    // The container's length, in millionths of a second, comes first: 12345678 becomes 12346 ms.
    // The stream's own length is the second choice; with neither, durationMs_ stays 0.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
      durationMs_ = av_rescale(format_->duration, 1000, AV_TIME_BASE);
    } else if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
      durationMs_ = av_rescale_q(stream.duration, stream.time_base, AVRational{1, 1000});
    }
    const AVRational rate = av_guess_frame_rate(format_, const_cast<AVStream*>(&stream), nullptr);
    // A rate of 30000/1001 gives about 33.37 ms. A rate of 90000/1 would give 0.011 ms, which is
    // out of range and becomes 40 ms.
    if (rate.num > 0 && rate.den > 0) intervalMs_ = 1000.0 * rate.den / rate.num;
    if (!(intervalMs_ > 0.5 && intervalMs_ < 10000.0)) intervalMs_ = kDefaultIntervalMs;
  }

  int64_t timeOf(const AVFrame& frame) {
    const AVStream* stream = format_->streams[stream_];
    // A frame without a stamp is placed one interval after the previous one, or at 0 right after
    // an open or a seek. With a stamp of 93600, a start of 3600 and a time base of 1/90000 the
    // time is 1000, and at 40 ms a picture nextTimeMs_ becomes 1040.
    int64_t time = nextTimeMs_ >= 0 ? nextTimeMs_ : 0;
    if (frame.best_effort_timestamp != AV_NOPTS_VALUE) {
      int64_t stamp = frame.best_effort_timestamp;
      if (stream->start_time != AV_NOPTS_VALUE) stamp -= stream->start_time;
      time = av_rescale_q(stamp, stream->time_base, AVRational{1, 1000});
    }
    time = std::max<int64_t>(0, time);
    nextTimeMs_ = time + static_cast<int64_t>(std::lround(intervalMs_));
    return time;
  }

  // A container may tell no length, and a movie without one picture then
  // looks like a stream of unknown length until its end is read. The first
  // packet of pictures is read here, and kept for the decoder.
  void findFirstPacket() {
    int read = 0;
    while ((read = av_read_frame(format_, packet_)) >= 0 && packet_->stream_index != stream_) av_packet_unref(packet_);
    // Only the true end of the input proves that there are no pictures; another read error leaves
    // holdsNoPictures_ false. In both cases no packet is held.
    firstPacketHeld_ = read >= 0;
    holdsNoPictures_ = read == AVERROR_EOF;
  }

  // The next packet of the pictures for the decoder; at the end of the
  // input, the flush that lets it give its last pictures.
  bool sendPacket() {
    if (firstPacketHeld_) {
      firstPacketHeld_ = false;
      // The packet read by findFirstPacket goes first, or the opening picture would be lost. If it
      // is skipped, the next one is read from the container below.
      const PacketSent sent = sendReadPacket(codec_, packet_);
      if (sent != PacketSent::kSkipped) return sent == PacketSent::kTaken;
    }
    return sendNextPacket(format_, codec_, packet_, stream_, flushed_);
  }

  AVFormatContext* format_ = nullptr;
  std::unique_ptr<MemoryInput> memory_;
  AVCodecContext* codec_ = nullptr;
  SwsContext* scaler_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* decoded_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int64_t durationMs_ = 0;
  bool holdsNoPictures_ = false;
  bool firstPacketHeld_ = false;
  double intervalMs_ = kDefaultIntervalMs;
  int64_t nextTimeMs_ = -1;
  bool hasSound_ = false;
  bool hasPicture_ = false;
  bool flushed_ = false;
};

}  // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::open(const FoundMedia& found, std::string& error) {
  auto decoder = std::make_unique<LibavMovieDecoder>();
  // On failure the unique_ptr destroys the half-opened decoder, which releases whatever open had
  // made so far.
  if (!decoder->open(found, error)) return nullptr;
  return decoder;
}

int64_t millisecondsToStreamTime(int64_t milliseconds, int32_t timeBaseNumerator, int32_t timeBaseDenominator) {
  if (timeBaseNumerator <= 0 || timeBaseDenominator <= 0) return milliseconds;
  return av_rescale_q(milliseconds, AVRational{1, 1000}, AVRational{timeBaseNumerator, timeBaseDenominator});
}

}  // namespace quarix
