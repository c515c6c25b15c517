// readPackageMotion: the motion element of a package's first resource.
#include "scene3d/package_motion.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/package.h"
#include "scene3d/motion_keys.h"
#include "support/memory.h"

namespace quarix {

namespace {

constexpr const char* kSource = "scene3d\\package_motion";
constexpr uint64_t kCurveHeader = 16;    // the four bounds
// A curve of n segments has 3n + 1 points of four bytes, so it takes 20 + 12n bytes in all.
constexpr uint64_t kCurveMinimum = 20;   // the bounds and one point
constexpr uint64_t kSegmentBytes = 12;   // three points of two u16

[[noreturn]] void fail(const char* text) { throw MotionReadError(text); }

// One NaN or infinity in a key would spread through the matrices to the bone's descendants, so the
// read fails instead.
float finite(float value) {
  if (!std::isfinite(value)) fail("non-finite value");
  return value;
}

float readFloat(EbmlContext& context) {
  // The four bytes arrive as an integer whose bits are reinterpreted as a float; its numeric value
  // is not converted.
  return std::bit_cast<float>(static_cast<uint32_t>(ebml_read_uint(context, 4)));
}

// Bone and parent names both pass through here, so links match whatever ASCII case the file uses.
// Bytes outside A to Z, UTF-8 sequences included, stay as they are.
std::string lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The next element's header; a reader in error, or an element running past
// the input, is corruption.
void nextElement(EbmlContext& context, uint32_t& id, uint64_t& size) {
  if (ebml_read_element(context, id, size) != 0) fail("File corrupted");
}

int32_t frameOf(EbmlContext& context, uint64_t size) {
  const uint64_t frame = ebml_read_uint(context, size);
  // Checked while still unsigned and 64 bits wide, so the narrowing below cannot make a negative
  // frame.
  if (frame > static_cast<uint64_t>(INT32_MAX)) fail("File corrupted");
  return static_cast<int32_t>(frame);
}

// A package document's bytes parsed without mounting it; released however
// the read ends.
struct PackageHold {
  Qvx* package;
  ~PackageHold() {
    if (package != nullptr) releasePackage(package);
  }
};

// Walks the entry, its motions and their bones. Key values are running state: a key value element
// sets the current value, and a key element carries only a frame, which stores that value. A key
// position (1,0,0) followed by position keys 10 and 20 gives (1,0,0) at both frames.
class PackageMotionReader {
public:
  explicit PackageMotionReader(EbmlContext& context) : context_(context), motion_(std::make_unique<Motion>()) {
    motion_->kind = kMotionKeyed;
  }

  Motion* read() {
    uint32_t id = 0;
    uint64_t size = 0;
    nextElement(context_, id, size);
    if (id != motion_ids::kEntry) fail("First resource is not a package\n");
    ebml_enter_element(context_, id, size);
    while (!ebml_element_done(context_)) {
      nextElement(context_, id, size);
      if (id != motion_ids::kMotion) {
        ebml_skip(context_, size);
        continue;
      }
      ebml_enter_element(context_, id, size);
      // Several motion elements in one entry all add their bones to the same motion.
      readMotion();
    }
    // A wrongly sized value at the very end leaves no header to fail on.
    if (context_.error != kEbmlOk) fail("File corrupted");
    // Ownership passes to the caller only here; a throw before this frees the motion with the
    // bones read so far.
    return motion_.release();
  }

private:
  void readMotion() {
    while (!ebml_element_done(context_)) {
      uint32_t id = 0;
      uint64_t size = 0;
      nextElement(context_, id, size);
      if (id == motion_ids::kIgnored) {
        ebml_read_uint(context_, size);
      } else if (id == motion_ids::kBone) {
        Bone* bone = motion_->addBone();
        if (bone == nullptr) fail("out of memory");
        ebml_enter_element(context_, id, size);
        // The bone already belongs to the motion, so a failure while reading it leaks nothing that
        // it holds.
        readBone(*bone);
      } else {
        ebml_skip(context_, size);
      }
    }
  }

  void readBone(Bone& bone) {
    while (!ebml_element_done(context_)) {
      uint32_t id = 0;
      uint64_t size = 0;
      nextElement(context_, id, size);
      // A field that is recognised has its payload consumed by readBoneField; false means the
      // payload is untouched and must be skipped to reach the next header.
      if (!readBoneField(bone, id, size)) ebml_skip(context_, size);
    }
    // Keys are gathered over the whole bone because they may come in any frame order. assignTrack
    // empties the vectors, so the next bone starts without keys.
    assignTrack(bone.positionTrack, bone.positionTrackCount, positions_);
    assignTrack(bone.rotationTrack, bone.rotationTrackCount, rotations_);
    assignTrack(bone.scaleTrack, bone.scaleTrackCount, scales_);
  }

  // False for an element the bone does not know.
  bool readBoneField(Bone& bone, uint32_t id, uint64_t size) {
    using namespace motion_ids;
    switch (id) {
      case kName: bone.name = scriptStringFromStdString(lowered(ebml_read_string(context_, size))); return true;
      case kParentName:
        bone.parentName = scriptStringFromStdString(lowered(ebml_read_string(context_, size)));
        return true;
      case kPosition: readVec3(size, bone.position); return true;
      case kRotation: readQuat(size, bone.rotation); return true;
      case kScale: readVec3(size, bone.scale); return true;
      case kKeyPosition: readVec3(size, keyPosition_); return true;
      case kKeyRotation: readQuat(size, keyRotation_); return true;
      case kKeyScale: readVec3(size, keyScale_); return true;
      case kPositionKey: addPosition(frameOf(context_, size)); return true;
      case kRotationKey: addRotation(frameOf(context_, size)); return true;
      case kScaleKey: {
        const int32_t frame = frameOf(context_, size);
        scales_.push_back({frame, keyScale_});
        lengthen(static_cast<float>(frame));
        return true;
      }
      case kPositionAndRotationKey: {
        // The frame is read once, since reading consumes it, and then stamps the current position
        // and the current rotation.
        const int32_t frame = frameOf(context_, size);
        addPosition(frame);
        addRotation(frame);
        return true;
      }
      default: break;
    }
    for (int32_t slot = 0; slot < kBoneCurveCount; ++slot) {
      // The curve's slot is the place of its element id in kCurves.
      if (id != kCurves[slot]) continue;
      BezierCurve& curve = bone.curves[slot];
      // A second curve of the slot replaces the first.
      const BezierCurve decoded = decodeBezierCurve(context_, size);
      // Freed only after the new curve has been decoded, so a throw from the decoder leaves the
      // bone with its old curve intact.
      trackedFree(curve.segments, kSource);
      curve = decoded;
      // The end point of the last segment counts as the curve's last frame.
      if (curve.count > 0) lengthen(curve.segments[curve.count - 1].p3.x);
      return true;
    }
    return false;
  }

  // A wrongly sized value leaves the reader malformed: the next header read fails.
  void readVec3(uint64_t size, Vec3& destination) {
    Vec3 value{};
    if (readVec3Element(context_, size, value) != 0) return;
    // The bone or key value changes only when all the components were read and are finite.
    destination = {finite(value.x), finite(value.y), finite(value.z)};
  }
  void readQuat(uint64_t size, Quat& destination) {
    Quat value{};
    if (readQuatElement(context_, size, value) != 0) return;
    destination = {finite(value.x), finite(value.y), finite(value.z), finite(value.w)};
  }

  void addPosition(int32_t frame) {
    positions_.push_back({frame, keyPosition_});
    lengthen(static_cast<float>(frame));
  }
  void addRotation(int32_t frame) {
    rotations_.push_back({frame, keyRotation_});
    lengthen(static_cast<float>(frame));
  }
  void lengthen(float frame) {
    // Starts at 0 and only grows, so it ends as the largest frame over all the bones.
    if (frame > motion_->length) motion_->length = frame;
  }

  EbmlContext& context_;
  std::unique_ptr<Motion> motion_;
  // The current key values carry over from one bone to the next.
  Vec3 keyPosition_{0.0f, 0.0f, 0.0f};
  // Starts as the identity, so a rotation key met before any key rotation leaves the bone's rest
  // rotation unchanged.
  Quat keyRotation_{0.0f, 0.0f, 0.0f, 1.0f};
  Vec3 keyScale_{0.0f, 0.0f, 0.0f};
  std::vector<Vec3TrackKey> positions_;
  std::vector<QuatTrackKey> rotations_;
  std::vector<Vec3TrackKey> scales_;
};

// Reads the big-endian u16 pairs of a curve payload held in memory.
class PointReader {
public:
  PointReader(const std::vector<uint8_t>& bytes, size_t at, float minX, float minY, float sx, float sy)
      : bytes_(bytes), at_(at), minX_(minX), minY_(minY), sx_(sx), sy_(sy) {}
  Vec2 next() {
    // Each call moves the position on, so x has to be read before y.
    const float qx = u16();
    const float qy = u16();
    return {minX_ + qx * sx_, minY_ + qy * sy_};
  }

private:
  float u16() {
    // The subtraction cannot wrap: reading starts at 16 in a payload of at least 20 bytes and
    // moves on only over bytes already checked.
    if (bytes_.size() - at_ < 2) fail("Read past EOF");
    // The high byte comes first: bytes 1 and 2 make 258.
    const unsigned value = static_cast<unsigned>(bytes_[at_]) << 8 | bytes_[at_ + 1];
    at_ += 2;
    return static_cast<float>(value);
  }
  // Held by reference, so the payload must outlive the reader.
  const std::vector<uint8_t>& bytes_;
  size_t at_;
  float minX_, minY_, sx_, sy_;
};

// Does no range check: the caller must have at least four bytes from `at`, which the curve's
// minimum size ensures for the four bounds.
float boundFromBytes(const std::vector<uint8_t>& bytes, size_t at) {
  const uint32_t bits = static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
                        static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
  return finite(std::bit_cast<float>(bits));
}

}  // namespace

int readVec3Element(EbmlContext& context, uint64_t size, Vec3& destination) {
  if (context.error != kEbmlOk) return -1;
  if (size != 12) {
    // Nothing of the payload is read on a wrong size; the error stays in the context and stops the
    // reads that follow.
    context.error = kEbmlMalformed;
    return -1;
  }
  destination.x = readFloat(context);
  destination.y = readFloat(context);
  destination.z = readFloat(context);
  // On failure here the destination may already be partly overwritten, which is why readVec3 reads
  // into a local value first.
  return context.error == kEbmlOk ? 0 : -1;
}

// Follows the same contract as readVec3Element, with four floats in the order x, y, z, w.
int readQuatElement(EbmlContext& context, uint64_t size, Quat& destination) {
  if (context.error != kEbmlOk) return -1;
  if (size != 16) {
    context.error = kEbmlMalformed;
    return -1;
  }
  destination.x = readFloat(context);
  destination.y = readFloat(context);
  destination.z = readFloat(context);
  destination.w = readFloat(context);
  return context.error == kEbmlOk ? 0 : -1;
}

BezierCurve decodeBezierCurve(EbmlContext& context, uint64_t size) {
  // The segment count comes from the stated size: nothing is allocated for
  // it until the bytes are known to be there.
  if (size < kCurveMinimum || context.input == nullptr || size > context.input->remaining()) fail("Read past EOF");
  std::vector<uint8_t> payload(static_cast<size_t>(size));
  ebml_read_binary(context, size, payload.data());
  if (context.error != kEbmlOk) fail("Read past EOF");
  const float minX = boundFromBytes(payload, 0);
  const float maxX = boundFromBytes(payload, 4);
  const float minY = boundFromBytes(payload, 8);
  const float maxY = boundFromBytes(payload, 12);
  // Bounds 0 and 30 map a stored 0 to 0 and 65535 to 30, within rounding. Equal or reversed bounds
  // use a step of 1. Two finite bounds can still lie too far apart for a float, which the check on
  // the result catches.
  const float sx = finite(maxX > minX ? (maxX - minX) / 65535.0f : 1.0f);
  const float sy = finite(maxY > minY ? (maxY - minY) / 65535.0f : 1.0f);
  // A size of 44 gives two segments, whose seven points fill the 28 bytes after the bounds. Bytes
  // left over by the division are ignored.
  const uint64_t count = (size - kCurveMinimum) / kSegmentBytes;
  // A payload of 20 to 31 bytes is an empty curve, which still replaces an earlier one in its
  // slot.
  if (count == 0) return {};
  if (count > static_cast<uint64_t>(INT32_MAX)) fail("Read past EOF");

  auto* segments = static_cast<BezierSegment*>(trackedCalloc(static_cast<size_t>(count), sizeof(BezierSegment), kSource));
  if (segments == nullptr) fail("out of memory");
  // Frees the array if reading a point throws.
  std::unique_ptr<BezierSegment, void (*)(BezierSegment*)> owned(segments, [](BezierSegment* s) {
    trackedFree(s, kSource);
  });
  PointReader points(payload, kCurveHeader, minX, minY, sx, sy);
  for (uint64_t i = 0; i < count; ++i) {
    BezierSegment& segment = segments[i];
    segment.p0 = points.next();
    // Neighbouring segments share a point, which is stored once in the file: each start is also
    // the end of the segment before. Only the last segment reads an end point of its own.
    if (i > 0) segments[i - 1].p3 = segment.p0;
    segment.p1 = points.next();
    segment.p2 = points.next();
    if (i + 1 == count) segment.p3 = points.next();
  }
  owned.release();
  return {static_cast<int32_t>(count), segments};
}

Motion* readPackageMotion(const uint8_t* data, uint32_t size) {
  if (data == nullptr) fail("File corrupted");
  // Declared before the reader, so the package whose context the reader uses is released after it,
  // even on a throw.
  PackageHold hold{openPackage(std::u16string(), data, size, false)};
  if (hold.package == nullptr) fail("File corrupted");
  EbmlContext& context = hold.package->context();
  // Clears any error and nesting left in the context by opening the package, so that the walk
  // starts at the top level of the data block.
  context.error = kEbmlOk;
  context.depth = 0;
  ebml_seek(context, hold.package->dataBlockPosition());
  PackageMotionReader reader(context);
  return reader.read();
}

}  // namespace quarix
