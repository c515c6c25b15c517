// The system's capture devices: V4L2 video capture nodes (/dev/video*),
// their frames in the format the player chose, converted to RGB24 by
// libv4lconvert.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libv4lconvert.h>
}

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "media/webcam/capture_device.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// Nodes 0 to 63 are tried, gaps included.
constexpr int kMostNodes = 64;
// Only a request: the driver may grant another number, and start goes by the count it answers
// with.
constexpr unsigned kBufferCount = 4;

// A signal can interrupt an ioctl before it has done its work; that is no failure of the device,
// so the call is made again.
int control(int fd, unsigned long request, void* argument) {
  int result;
  do {
    result = ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

// The player's formats as this system names them, and V4L2's; the first
// of ours for one of theirs names it.
struct FormatPair {
  uint32_t ours, theirs;
};
// The order matters to oursOf, which stops at the first match: V4L2's YUYV is reported as YUY2,
// not YUYV, and its GREY as Y800. In the other direction several of ours may lead to the same one
// of theirs.
constexpr FormatPair kFormatPairs[] = {
    {fourccOf("RGB3"), V4L2_PIX_FMT_BGR24},  {fourccOf("RGB4"), V4L2_PIX_FMT_XBGR32},
    {fourccOf("RGBO"), V4L2_PIX_FMT_RGB555}, {fourccOf("RGBP"), V4L2_PIX_FMT_RGB565},
    {fourccOf("YUY2"), V4L2_PIX_FMT_YUYV},   {fourccOf("YVYU"), V4L2_PIX_FMT_YVYU},
    {fourccOf("YUYV"), V4L2_PIX_FMT_YUYV},   {fourccOf("IYUV"), V4L2_PIX_FMT_YUV420},
    {fourccOf("UYVY"), V4L2_PIX_FMT_UYVY},   {fourccOf("YV12"), V4L2_PIX_FMT_YVU420},
    {fourccOf("YVU9"), V4L2_PIX_FMT_YVU410}, {fourccOf("Y41P"), V4L2_PIX_FMT_Y41P},
    {fourccOf("Y800"), V4L2_PIX_FMT_GREY},   {0x38590000u, V4L2_PIX_FMT_GREY},
    {fourccOf("GREY"), V4L2_PIX_FMT_GREY},
};

uint32_t v4l2FormatOf(uint32_t ours) {
  for (const FormatPair& pair : kFormatPairs) {
    if (pair.ours == ours) return pair.theirs;
  }
  // 0 means no counterpart. The player also offers Y411, Y211 and AYUV, which end here and are
  // turned down by setFormat.
  return 0;
}

uint32_t oursOf(uint32_t theirs) {
  for (const FormatPair& pair : kFormatPairs) {
    if (pair.theirs == theirs) return pair.ours;
  }
  // A format without a pair keeps its own code, so a camera set to MJPG is still reported with its
  // size. Offering that code back to setFormat fails, as v4l2FormatOf has no entry for it.
  return theirs;
}

bool isCaptureNode(int fd, std::string& card) {
  v4l2_capability capability{};
  if (control(fd, VIDIOC_QUERYCAP, &capability) < 0) return false;
  // capabilities covers the whole physical device, device_caps just this node. A camera's metadata
  // node can share the first with its video node, so the narrower set decides wherever the driver
  // fills it in.
  const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
  // Streaming is required because start works with mapped buffers and has no path that uses read.
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
  // card is a field of fixed size, so the search for its end is bounded by that size.
  card.assign(reinterpret_cast<const char*>(capability.card), strnlen(reinterpret_cast<const char*>(capability.card), sizeof capability.card));
  return true;
}

class V4l2Device final : public CaptureDevice {
public:
  // Takes over the descriptor, which the destructor closes.
  explicit V4l2Device(int fd) : fd_(fd) {}
  ~V4l2Device() override {
    // The capture thread polls fd_, so it has to be gone before the descriptor is closed.
    stop();
    close(fd_);
  }

  bool currentFormat(CaptureFormat& format) override {
    v4l2_format current{};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (control(fd_, VIDIOC_G_FMT, &current) < 0) return false;
    format = {oursOf(current.fmt.pix.pixelformat), static_cast<int32_t>(current.fmt.pix.width),
              static_cast<int32_t>(current.fmt.pix.height), frameInterval()};
    // The driver's whole answer is kept, row length included, since run describes the incoming
    // frames with it. Either this or setFormat has to succeed before start.
    pixel_ = current;
    return true;
  }

  // Sizes of all the pixel formats go into one list, without a note of which format had them, so a
  // size may appear several times or exist in one format only. setFormat finds out whether a pair
  // really goes together. Both loops count up until the driver refuses an index.
  std::vector<CaptureSizeRange> sizeRanges() override {
    std::vector<CaptureSizeRange> ranges;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (description.index = 0; control(fd_, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
      v4l2_frmsizeenum size{};
      size.pixel_format = description.pixelformat;
      for (size.index = 0; control(fd_, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
          const auto w = static_cast<int32_t>(size.discrete.width), h = static_cast<int32_t>(size.discrete.height);
          ranges.push_back({w, h, w, h, 1, 1});
        } else {
          const v4l2_frmsize_stepwise& s = size.stepwise;
          ranges.push_back({static_cast<int32_t>(s.min_width), static_cast<int32_t>(s.min_height),
                            static_cast<int32_t>(s.max_width), static_cast<int32_t>(s.max_height),
                            static_cast<int32_t>(s.step_width), static_cast<int32_t>(s.step_height)});
          // A stepwise or continuous description is a single entry that covers all the sizes, so
          // there is no next index to ask for.
          break;
        }
      }
    }
    return ranges;
  }

  bool setFormat(CaptureFormat& format) override {
    const uint32_t wanted = v4l2FormatOf(format.fourcc);
    if (wanted == 0 || format.width <= 0 || format.height <= 0) return false;
    v4l2_format offer{};
    offer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    offer.fmt.pix.pixelformat = wanted;
    offer.fmt.pix.width = static_cast<uint32_t>(format.width);
    offer.fmt.pix.height = static_cast<uint32_t>(format.height);
    offer.fmt.pix.field = V4L2_FIELD_NONE;
    // The driver answers with what it would do instead; only an exact
    // answer counts as taken.
    if (control(fd_, VIDIOC_TRY_FMT, &offer) < 0 || offer.fmt.pix.pixelformat != wanted ||
        offer.fmt.pix.width != static_cast<uint32_t>(format.width) ||
        offer.fmt.pix.height != static_cast<uint32_t>(format.height)) {
      return false;
    }
    // Trying changes nothing on the device, so up to this point a refusal leaves both the device
    // and pixel_ as they were. Asked for 640x480, a driver that answers 640x360 has refused.
    if (control(fd_, VIDIOC_S_FMT, &offer) < 0) return false;
    pixel_ = offer;
    format.frameInterval = frameInterval();
    return true;
  }

  bool start(const Deliver& deliver, std::string& error) override {
    std::lock_guard<std::mutex> hold(lock_);
    // A second start changes nothing; the deliver given first stays in use.
    if (streaming_) return true;
    if (converter_ == nullptr) converter_ = v4lconvert_create(fd_);
    if (converter_ == nullptr) return fail(error, "no format converter");
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (control(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count == 0) return fail(error, std::strerror(errno));
    for (unsigned i = 0; i < request.count; ++i) {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      buffer.index = i;
      // From the first mapping on, each failure leaves through release, which unmaps what has been
      // mapped so far and returns the buffers.
      if (control(fd_, VIDIOC_QUERYBUF, &buffer) < 0) return release(error);
      void* at = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
      if (at == MAP_FAILED) return release(error);
      mapped_.push_back({at, buffer.length});
      // The buffers are queued before streaming begins, so that the driver has somewhere to put
      // the first frames.
      if (control(fd_, VIDIOC_QBUF, &buffer) < 0) return release(error);
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (control(fd_, VIDIOC_STREAMON, &type) < 0) return release(error);
    // Set before the thread exists, as run reads deliver_, mapped_ and pixel_ without taking the
    // lock.
    deliver_ = deliver;
    streaming_ = true;
    ending_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
  }

  bool pause(std::string&) override {
    // Pausing takes the whole stream down, buffers and converter included; the next start builds
    // it again in the format still held in pixel_.
    stop();
    return true;
  }

  void stop() override {
    std::lock_guard<std::mutex> hold(lock_);
    if (!streaming_) return;
    ending_ = true;
    // The join comes before anything is taken apart, because the thread reads the mappings and the
    // converter. Holding the lock meanwhile is possible only because run never takes it. If the
    // thread has ended by itself, streaming_ is still true and this same path cleans up.
    thread_.join();
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    control(fd_, VIDIOC_STREAMOFF, &type);
    std::string ignored;
    release(ignored);
    streaming_ = false;
    if (converter_ != nullptr) {
      v4lconvert_destroy(converter_);
      converter_ = nullptr;
    }
  }

private:
  struct Mapping {
    void* at;
    size_t length;
  };

  bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
  }

  // Gives the buffers back; false, for the caller's failure.
  bool release(std::string& error) {
    // errno is read first, before the calls below can overwrite it; a reason already given is
    // kept.
    if (error.empty()) error = std::strerror(errno);
    for (const Mapping& mapping : mapped_) munmap(mapping.at, mapping.length);
    mapped_.clear();
    v4l2_requestbuffers none{};
    none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    none.memory = V4L2_MEMORY_MMAP;
    // A count of 0 frees the driver's buffers. It comes after the unmapping, since a driver may
    // refuse while they are still mapped.
    control(fd_, VIDIOC_REQBUFS, &none);
    return false;
  }

  int64_t frameInterval() {
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (control(fd_, VIDIOC_G_PARM, &parameters) < 0) return 0;
    const v4l2_fract& per = parameters.parm.capture.timeperframe;
    // Seconds per frame as a fraction, turned into units of 100 nanoseconds: 1/30 gives 10,000,000
    // / 30 = 333,333. The product is made in 64 bits, as the numerator may be large; 0 stands for
    // unknown.
    return per.denominator == 0 ? 0 : static_cast<int64_t>(per.numerator) * 10'000'000 / per.denominator;
  }

  void run() {
    v4l2_format rgb = pixel_;
    rgb.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    // Rows are packed without padding, as the player's deliver expects: 640x480 gives rows of
    // 1,920 bytes and 921,600 in all.
    rgb.fmt.pix.bytesperline = rgb.fmt.pix.width * 3;
    rgb.fmt.pix.sizeimage = rgb.fmt.pix.bytesperline * rgb.fmt.pix.height;
    std::vector<uint8_t> converted(rgb.fmt.pix.sizeimage);
    while (!ending_.load()) {
      pollfd ready{fd_, POLLIN, 0};
      // The wait is bounded at 100 ms so that ending_ is noticed even when the camera sends
      // nothing.
      if (poll(&ready, 1, 100) <= 0) continue;
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      if (control(fd_, VIDIOC_DQBUF, &buffer) < 0) {
        // The descriptor is non-blocking, so a buffer that is not there after all shows up as
        // EAGAIN, and the loop goes back to waiting.
        if (errno == EAGAIN) continue;
        return;  // the device went
      }
      if (buffer.index < mapped_.size()) {
        v4l2_format source = pixel_;
        const int made = v4lconvert_convert(converter_, &source, &rgb, static_cast<unsigned char*>(mapped_[buffer.index].at),
                                            static_cast<int>(buffer.bytesused), converted.data(),
                                            static_cast<int>(converted.size()));
        const double seconds = static_cast<double>(buffer.timestamp.tv_sec) + buffer.timestamp.tv_usec / 1e6;
        // A frame that could not be converted gives a negative count and is left out; its buffer
        // still goes back below.
        if (made > 0) deliver_(converted.data(), made, seconds);
      }
      // Requeued only after the conversion, since the driver may overwrite the buffer from here
      // on. Without it the driver would run out of buffers after a few frames.
      control(fd_, VIDIOC_QBUF, &buffer);
    }
  }

  const int fd_;
  v4l2_format pixel_{};
  v4lconvert_data* converter_ = nullptr;
  std::mutex lock_;
  std::vector<Mapping> mapped_;
  Deliver deliver_;
  bool streaming_ = false;
  // Atomic because stop sets it while run reads it without the lock.
  std::atomic<bool> ending_{false};
  std::thread thread_;
};

class V4l2Backend final : public CaptureBackend {
public:
  std::vector<std::u16string> deviceNames() override {
    paths_.clear();
    std::vector<std::u16string> names;
    for (int node = 0; node < kMostNodes; ++node) {
      const std::string path = "/dev/video" + std::to_string(node);
      const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      std::string card;
      if (isCaptureNode(fd, card)) {
        names.push_back(utf8ToWide(card.data(), card.size()));
        // Names and paths grow together, so a place in one is the same place in the other. With
        // cameras at video0 and video2 and a metadata node at video1, place 1 is /dev/video2.
        paths_.push_back(path);
      }
      close(fd);
    }
    return names;
  }

  std::unique_ptr<CaptureDevice> open(size_t position, std::string& error) override {
    // Places refer to the latest deviceNames call; before the first one the list is empty and any
    // position is refused.
    if (position >= paths_.size()) {
      error = "no such device";
      return nullptr;
    }
    const int fd = ::open(paths_[position].c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    std::string card;
    // Checked again, as the node may have gone or become another device since it was listed.
    if (fd < 0 || !isCaptureNode(fd, card)) {
      error = paths_[position] + ": " + std::strerror(errno);
      if (fd >= 0) close(fd);
      return nullptr;
    }
    return std::make_unique<V4l2Device>(fd);
  }

private:
  std::vector<std::string> paths_;
};

}  // namespace

std::unique_ptr<CaptureBackend> makeV4l2CaptureBackend() { return std::make_unique<V4l2Backend>(); }

}  // namespace quarix
