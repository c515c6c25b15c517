// readHtr: an HTR file, line by line, into a keyed motion.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "objects/values/matrix_ops.h"
#include "scene3d/htr.h"
#include "scene3d/motion_keys.h"
#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

// 10^-d for d fraction digits; digits past the last entry add nothing.
constexpr float kFractionScale[16] = {0.0f,  1e-1f,  1e-2f,  1e-3f,  1e-4f,  1e-5f,  1e-6f,  1e-7f,
                                      1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f, 1e-13f, 1e-14f, 1e-15f};
constexpr int kMaxFractionDigits = 15;
constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;
// Files count millimetres (or centimetres); one engine unit is 10 mm.
constexpr float kUnitsPerMillimetre = 0.1f;
constexpr int kRowNumbers = 7;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

enum class Section { none, header, hierarchy, base, frames, skip };

class HtrReader {
public:
  HtrReader() : motion_(std::make_unique<Motion>()) { motion_->kind = kMotionKeyed; }

  // Null when the file is refused (logged); throws the format's texts.
  Motion* read(const uint8_t* data, uint32_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    size_t at = 0;
    while (at < size) {
      const void* found = std::memchr(text + at, '\n', size - at);
      if (found == nullptr) break;  // text after the last line end is not a line
      const size_t end = static_cast<size_t>(static_cast<const char*>(found) - text);
      if (end - at > kHtrMaxLine) throw MotionReadError("line too long");
      std::string_view line(text + at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      at = end + 1;
      if (!take(line)) {
        logPrintf(kLogWarning, "Corrupted htr");
        return nullptr;
      }
    }
    if (current_ != nullptr) {
      // The keys of the last segment are kept, not lost with the section end.
      logPrintf(kLogWarning, "readHtr: the file ends without [EndOfFile]");
      closeSegment();
    }
    if (motion_->bones.empty()) {
      logPrintf(kLogWarning, "readHtr: the file declares no segments");
      return nullptr;
    }
    return motion_.release();
  }

private:
  // False for a row that breaks the format.
  bool take(std::string_view line) {
    if (!line.empty() && line.front() == '#') return true;
    if (!line.empty() && line.front() == '[') {
      openSection(line);
      return true;
    }
    switch (section_) {
      case Section::header: readHeaderLine(line); return true;
      case Section::hierarchy: readHierarchyLine(line); return true;
      case Section::base: return readBaseLine(line);
      case Section::frames: return readFrameLine(line);
      case Section::none:
      case Section::skip: return true;
    }
    return true;
  }

  void openSection(std::string_view line) {
    if (equalsIgnoringCase(line, "[Header]")) {
      section_ = Section::header;
      return;
    }
    if (equalsIgnoringCase(line, "[SegmentNames&Hierarchy]")) {
      section_ = Section::hierarchy;
      return;
    }
    if (equalsIgnoringCase(line, "[BasePosition]")) {
      section_ = Section::base;
      return;
    }
    // Any other section closes the segment before it, [EndOfFile] included.
    closeSegment();
    const size_t close = line.find(']');
    if (close == std::string_view::npos) throw MotionReadError("invalid file format");
    current_ = find(lowered(line.substr(1, close - 1)));
    section_ = current_ != nullptr ? Section::frames : Section::skip;
  }

  void closeSegment() {
    if (current_ == nullptr) return;
    const bool moved = assignTrack(current_->positionTrack, current_->positionTrackCount, positions_);
    assignTrack(current_->rotationTrack, current_->rotationTrackCount, rotations_);
    if (moved) {
      logPrintf(kLogWarning, "readHtr: the frames of segment '%s' are out of order; they are read in order",
                toUtf8OrEmpty(current_->name).c_str());
    }
    current_ = nullptr;
  }

  void readHeaderLine(std::string_view line) {
    // NumFrames is read and not needed: the rows give the frames.
    if (line.substr(0, 10) == "NumFrames ") {
      const char* end = nullptr;
      htrParseUnsigned(line.data() + 10, line.data() + line.size(), &end);
    } else if (equalsIgnoringCase(line, "CalibrationUnits mm")) {
      units_ = 1.0f;
    } else if (equalsIgnoringCase(line, "CalibrationUnits cm")) {
      units_ = 10.0f;
    }
  }

  void readHierarchyLine(std::string_view line) {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) throw MotionReadError("invalid file format");
    std::string parent = lowered(line.substr(tab + 1));
    if (parent == "global") parent.clear();
    Bone* bone = motion_->addBone();
    if (bone == nullptr) throw MotionReadError("out of memory");
    const std::string name = lowered(line.substr(0, tab));
    bone->name = scriptStringFromStdString(name);
    bone->parentName = scriptStringFromStdString(parent);
    // A segment without a base row rests unturned; a zero quaternion would
    // drop its keyed rotations.
    bone->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    byName_.try_emplace(utf8StringToWide(name), bone);
  }

  // The name up to the TAB and seven numbers, each followed by a TAB but the
  // last, which ends the line. False when the row breaks that.
  bool readRow(std::string_view line, std::string_view& head, float (&numbers)[kRowNumbers]) {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    head = line.substr(0, tab);
    const char* at = line.data() + tab + 1;
    const char* end = line.data() + line.size();
    for (int i = 0; i < kRowNumbers; ++i) {
      const HtrNumber number = htrParseReal(at, end);
      if (!number.digits || !std::isfinite(number.value)) return false;
      numbers[i] = number.value;
      at = number.end;
      if (i + 1 < kRowNumbers) {
        if (at == end || *at != '\t') return false;
        ++at;
      }
    }
    return at == end;
  }

  bool readBaseLine(std::string_view line) {
    std::string_view name;
    float n[kRowNumbers];
    if (!readRow(line, name, n)) return false;
    Bone* bone = find(lowered(name));
    if (bone == nullptr) return true;  // a segment the hierarchy does not declare
    const float scale = kUnitsPerMillimetre * units_;
    bone->position = {n[0] * scale, n[1] * scale, n[2] * scale};
    bone->rotation = quat::fromEuler(n[3] * kRadiansPerDegree, n[4] * kRadiansPerDegree, n[5] * kRadiansPerDegree);
    return true;
  }

  bool readFrameLine(std::string_view line) {
    std::string_view head;
    float n[kRowNumbers];
    if (!readRow(line, head, n)) return false;
    const HtrNumber number = htrParseReal(head.data(), head.data() + head.size());
    if (!number.digits || number.end != head.data() + head.size()) return false;
    // Frames count from 1 in the file and from 0 in the engine.
    const double frame = std::trunc(static_cast<double>(number.value)) - 1.0;
    if (!(frame >= INT32_MIN && frame <= INT32_MAX)) return false;
    const int32_t key = static_cast<int32_t>(frame);
    const float scale = kUnitsPerMillimetre * units_;
    positions_.push_back({key, {n[0] * scale, n[1] * scale, n[2] * scale}});
    rotations_.push_back(
        {key, quat::fromEuler(n[3] * kRadiansPerDegree, n[4] * kRadiansPerDegree, n[5] * kRadiansPerDegree)});
    if (static_cast<float>(key) > motion_->length) motion_->length = static_cast<float>(key);
    return true;
  }

  // The first segment of the name, as Motion::findBone finds it before the
  // hierarchy is built.
  Bone* find(const std::string& name) const {
    auto found = byName_.find(utf8StringToWide(name));
    return found != byName_.end() ? found->second : nullptr;
  }

  std::unique_ptr<Motion> motion_;
  std::unordered_map<std::u16string, Bone*> byName_;
  float units_ = 1.0f;
  Section section_ = Section::none;
  Bone* current_ = nullptr;
  std::vector<Vec3TrackKey> positions_;
  std::vector<QuatTrackKey> rotations_;
};

}  // namespace

HtrNumber htrParseReal(const char* text, const char* limit) {
  const char* at = text;
  const bool negative = at < limit && *at == '-';
  if (negative) ++at;
  bool digits = false;
  float value = 0.0f;
  for (; at < limit && isDigit(*at); ++at) {
    value = value * 10.0f + static_cast<float>(*at - '0');
    digits = true;
  }
  if (at < limit && *at == '.') {
    ++at;
    int64_t fraction = 0;
    int count = 0;
    for (; at < limit && isDigit(*at); ++at) {
      digits = true;
      if (count == kMaxFractionDigits) continue;
      fraction = fraction * 10 + (*at - '0');
      ++count;
    }
    value += static_cast<float>(fraction) * kFractionScale[count];
    // The exponent comes only after a fraction: "1e5" stops at the 'e'.
    if (at < limit && *at == 'e') {
      const char* mark = at++;
      const bool negativeExponent = at < limit && *at == '-';
      if (negativeExponent) ++at;
      if (at < limit && isDigit(*at)) {
        int exponent = 0;
        for (; at < limit && isDigit(*at); ++at) exponent = std::min(exponent * 10 + (*at - '0'), 100000);
        value *= std::pow(10.0f, static_cast<float>(negativeExponent ? -exponent : exponent));
      } else {
        at = mark;
      }
    }
  }
  return {negative ? -value : value, at, digits};
}

int32_t htrParseUnsigned(const char* text, const char* limit, const char** end) {
  int64_t value = 0;
  const char* at = text;
  for (; at < limit && isDigit(*at); ++at) value = std::min<int64_t>(value * 10 + (*at - '0'), INT32_MAX);
  if (end != nullptr) *end = at;
  return static_cast<int32_t>(value);
}

Motion* readHtr(const uint8_t* data, uint32_t size) {
  if (data == nullptr) return nullptr;
  HtrReader reader;
  return reader.read(data, size);
}

}  // namespace quarix
