/*
 * Turns RGBA pictures into an MPEG-4 QuickTime movie through libav. create sets up codec, picture,
 * converter and file in that order and writes the header; each addFrame then converts one picture
 * to YUV 4:2:0, stamps it and passes it through Encoder::encode, which writes whatever packets are
 * ready. finishWriting drains the codec, writes the trailer and closes the file, after which no
 * more frames are taken. All three stages share the one Encoder, which also frees the libav
 * objects when a step of create fails.
 */
#include "media/video/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

#include "media/audio/decoding/libav_input.h"
#include "media/video/movie_decoder.h"
#include "support/log.h"

namespace quarix {

// The time base of codec and picture stamps: at 25 frames a second a frame lasts 600 / 25 = 24
// units, so the stamps run 0, 24, 48.
constexpr int kUnitsPerSecond = 600;

// Owns every libav object of one movie. The pointers start null and the destructor copes with
// nulls, so a half-built encoder can be dropped at any step of create.
struct MovieWriter::Encoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  int64_t nextPts = 0;
  int64_t frameUnits = 0;
  bool headerWritten = false;
  bool finished = false;
  std::string path;

  ~Encoder() {
    sws_freeContext(scaler);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format != nullptr) {
      // The file is closed before its context is freed, as the context holds the only pointer to
      // it. After finishWriting that pointer is already null and this is skipped.
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends a picture (null: the end) and writes what the codec has ready.
  int encode(AVFrame* frame) {
    int result = avcodec_send_frame(codec, frame);
    while (result >= 0) {
      result = avcodec_receive_packet(codec, packet);
      // EAGAIN means the codec wants another picture first, EOF that it is drained; both are the
      // normal end of the loop, not failures.
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
      if (result < 0) break;
      // Set in codec units before the rescale, which converts the duration along with the time
      // stamps.
      packet->duration = frameUnits;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves the packet blank, so the same one serves
      // the next round.
      result = av_interleaved_write_frame(format, packet);
    }
    return result;
  }
};

// The caller owns the writer returned. Refusals up to the opening of the file leave nothing on
// disk, because the file is made only once the codec and converter are ready.
MovieWriter* MovieWriter::create(const std::string& path, int32_t width, int32_t height, int32_t framesPerSecond) {
  const auto refuse = [&](const std::string& why) -> MovieWriter* {
    logPrintf(kLogWarning, "movie writing: cannot write '%s': %s", path.c_str(), why.c_str());
    // YUV 4:2:0 stores colour at half the width and height: 640x480 has colour planes of 320x240,
    // and an odd side would not halve.
    return nullptr;
  };
  // The encoder works on pictures of even sides.
  if (width <= 0 || height <= 0 || width > kMaxMovieSide || height > kMaxMovieSide || width % 2 != 0 ||
      height % 2 != 0) {
    return refuse("a size of " + std::to_string(width) + "x" + std::to_string(height) +
                  " (even sides of 2 .. " + std::to_string(kMaxMovieSide) + ")");
  }
  // The upper limit keeps the whole-number division below at one unit or more; a rate of 601 would
  // give frames of 0 units.
  if (framesPerSecond < 1 || framesPerSecond > kUnitsPerSecond) {
    return refuse("a rate of " + std::to_string(framesPerSecond) + " frames a second (1 .. 600)");
  }
  quietLibav();
  auto encoder = std::make_unique<Encoder>();
  encoder->path = path;
  const auto fail = [&](int code) { return refuse(libavErrorText(code)); };
  // The container is named outright, so the path's extension has no say in it.
  int result = avformat_alloc_output_context2(&encoder->format, nullptr, "mov", nullptr);
  if (result < 0) return fail(result);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (codec == nullptr) return refuse("no MPEG-4 video encoder");
  encoder->stream = avformat_new_stream(encoder->format, nullptr);
  encoder->codec = avcodec_alloc_context3(codec);
  encoder->picture = av_frame_alloc();
  encoder->packet = av_packet_alloc();
  if (encoder->stream == nullptr || encoder->codec == nullptr || encoder->picture == nullptr ||
      encoder->packet == nullptr) {
    return fail(AVERROR(ENOMEM));
  }
  encoder->frameUnits = kUnitsPerSecond / framesPerSecond;
  AVCodecContext* context = encoder->codec;
  context->width = width;
  context->height = height;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = AVRational{1, kUnitsPerSecond};
  context->framerate = AVRational{framesPerSecond, 1};
  // At most one second of pictures lies between two key frames, which bounds the decoding needed
  // after a seek.
  context->gop_size = framesPerSecond;
  // Near-lossless: a fixed quantiser at its finest.
  context->flags |= AV_CODEC_FLAG_QSCALE;
  context->global_quality = FF_QP2LAMBDA * 2;
  // QuickTime keeps the codec's headers in the container rather than in the packets; the flag has
  // to be set before the codec is opened.
  if (encoder->format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((result = avcodec_open2(context, codec, nullptr)) < 0) return fail(result);
  // Copied after opening, because the codec fills in its headers only then.
  if ((result = avcodec_parameters_from_context(encoder->stream->codecpar, context)) < 0) return fail(result);
  // Only a request: writing the header may settle on another time base, which is why encode reads
  // the stream's own value for each packet.
  encoder->stream->time_base = context->time_base;
  encoder->picture->format = context->pix_fmt;
  encoder->picture->width = width;
  encoder->picture->height = height;
  // The buffers are sized from the format, width and height set just above.
  if ((result = av_frame_get_buffer(encoder->picture, 0)) < 0) return fail(result);
  encoder->scaler = sws_getCachedContext(nullptr, width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                                         SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (encoder->scaler == nullptr) return refuse("no picture converter");
  // "file:" keeps a name with a colon from reading as a protocol.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  result = avio_open2(&encoder->format->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av_dict_free(&options);
  if (result < 0) return fail(result);
  if ((result = avformat_write_header(encoder->format, nullptr)) < 0) return fail(result);
  encoder->headerWritten = true;
  auto* writer = new MovieWriter(width, height, std::move(encoder));
  writer->framesPerSecond = framesPerSecond;
  return writer;
}

MovieWriter::MovieWriter(int32_t width, int32_t height, std::unique_ptr<Encoder> encoder)
    : MediaCommon(kImageRgba, width, height), encoder_(std::move(encoder)) {
  hasVideo = true;
}

// Does nothing more when finishWriting has already run, since a second call returns at once.
MovieWriter::~MovieWriter() { finishWriting(); }

int32_t MovieWriter::addFrame(const Image& frame) {
  Encoder& encoder = *encoder_;
  if (encoder.finished) {
    logPrintf(kLogWarning, "movie writing: addFrame on '%s' after finishWriting", encoder.path.c_str());
    return -1;
  }
  // Checked before the clock moves, so a refused frame takes up no time in the movie.
  if (frame.type != kImageRgba || frame.width != width || frame.height != height || frame.pixels == nullptr) {
    logPrintf(kLogWarning, "movie writing: addFrame on '%s': a frame of type %u, %dx%d, where the movie takes type %u, %dx%d",
              encoder.path.c_str(), frame.type, frame.width, frame.height, static_cast<unsigned>(kImageRgba), width, height);
    return -1;
  }
  // The frame stays in the writer's image: what was written last.
  if (pixels != nullptr) std::memcpy(pixels, frame.pixels, static_cast<size_t>(byteSize));
  // The codec may still hold a reference to the last picture's buffers; this gives the frame
  // buffers of its own before the converter overwrites them.
  int result = av_frame_make_writable(encoder.picture);
  if (result >= 0) {
    const uint8_t* rows[1] = {frame.pixels};
    const int rowBytes[1] = {static_cast<int>(frame.rowBytes())};
    sws_scale(encoder.scaler, rows, rowBytes, 0, height, encoder.picture->data, encoder.picture->linesize);
    encoder.picture->pts = encoder.nextPts;
    // Moved on before encoding, so a picture the codec fails on still uses up its time slot.
    encoder.nextPts += encoder.frameUnits;
    result = encoder.encode(encoder.picture);
  }
  if (result < 0) {
    logPrintf(kLogWarning, "movie writing: addFrame on '%s': %s", encoder.path.c_str(), libavErrorText(result).c_str());
    return -1;
  }
  return 0;
}

int32_t MovieWriter::finishWriting() {
  Encoder& encoder = *encoder_;
  if (encoder.finished) return -1;
  // Set before the work, so a failed finish is not tried again by a later call or by the
  // destructor.
  encoder.finished = true;
  int result = encoder.encode(nullptr);
  // The trailer is written and the file closed even after an earlier error; the first error is the
  // one reported.
  const int trailer = av_write_trailer(encoder.format);
  if (result >= 0) result = trailer;
  const int closed = avio_closep(&encoder.format->pb);
  if (result >= 0) result = closed;
  if (result < 0) {
    logPrintf(kLogWarning, "movie writing: finishWriting on '%s': %s", encoder.path.c_str(),
              libavErrorText(result).c_str());
    return -1;
  }
  return 0;
}

}  // namespace quarix
