// readBz3Motion: the skeleton section of a model file as a motion.
#include <cmath>
#include <memory>
#include <vector>

#include "scene3d/bz3.h"
#include "scene3d/bz3_sections.h"
#include "support/log.h"

namespace quarix {
namespace {

// The fewest bytes a relative bone can take: 8 for its two names, 4 skipped, 12 of position, 16 of
// rotation and 4 for each of two key counts, so 48.
constexpr size_t kMinRelativeBone = 8 + 4 + 12 + 16 + 4 + 4;
// Two names and the 16-bit form, 10 bytes: readAbsolute stops after the form when it is not zero,
// so the matrix and the tracks cannot be counted in.
constexpr size_t kMinAbsoluteBone = 8 + 2;

float finiteFloat(Bz3Cursor& cursor) {
  const float value = bz3ReadFloat(cursor);
  if (!std::isfinite(value)) throw Bz3ReadError("non-finite value");
  return value;
}

Vec3 readVec3(Bz3Cursor& cursor) {
  const float x = finiteFloat(cursor);
  const float y = finiteFloat(cursor);
  return {x, y, finiteFloat(cursor)};
}

Quat readQuat(Bz3Cursor& cursor) {
  const float x = finiteFloat(cursor);
  const float y = finiteFloat(cursor);
  const float z = finiteFloat(cursor);
  return {x, y, z, finiteFloat(cursor)};
}

// A frame stored as a number, truncated toward zero.
int32_t frameOfFloat(Bz3Cursor& cursor) {
  const float frame = finiteFloat(cursor);
  // Both bounds are exact as floats, which INT32_MAX is not, and casting a float outside the int32
  // range is undefined. 12.9 gives 12 and -3.7 gives -3; -2147483648 itself is refused too.
  if (frame <= -2147483648.0f || frame >= 2147483648.0f) throw Bz3ReadError("File corrupted");
  return static_cast<int32_t>(frame);
}

int32_t frameOfU32(Bz3Cursor& cursor) {
  const uint32_t frame = bz3ReadU32(cursor);
  if (frame > static_cast<uint32_t>(INT32_MAX)) throw Bz3ReadError("File corrupted");
  return static_cast<int32_t>(frame);
}

class SkeletonReader {
public:
  SkeletonReader(const std::vector<uint8_t>& payload, Motion& motion)
      : cursor_{payload.data(), payload.size()}, motion_(motion) {}

  // An unknown kind leaves motion_.kind as it was. That kind and kBz3SkeletonNone both end here
  // with no bones, and nothing after the kind is read.
  void read() {
    const uint16_t kind = bz3ReadU16(cursor_);
    if (kind == kBz3SkeletonRelative) motion_.kind = kMotionRelativeSkeleton;
    if (kind == kBz3SkeletonAbsolute) motion_.kind = kMotionAbsoluteSkeleton;
    if (kind == kBz3SkeletonNone) motion_.kind = kMotionWithoutBones;
    if (kind != kBz3SkeletonRelative && kind != kBz3SkeletonAbsolute) return;
    const uint32_t count = bz3ReadCount(cursor_, kind == kBz3SkeletonRelative ? kMinRelativeBone : kMinAbsoluteBone);
    for (uint32_t b = 0; b < count; ++b) {
      Bone* bone = motion_.addBone();
      if (bone == nullptr) throw Bz3ReadError("out of memory");
      // Both names are lower-cased the same way, so a parent name still matches its bone when the
      // file spells them in different case.
      bone->name = scriptStringFromWide(bz3LowerText(bz3ReadString(cursor_)));
      bone->parentName = scriptStringFromWide(bz3LowerText(bz3ReadString(cursor_)));
      if (kind == kBz3SkeletonRelative) {
        readRelative(*bone);
      } else {
        readAbsolute(*bone);
      }
    }
  }

private:
  void readRelative(Bone& bone) {
    bz3Skip(cursor_, 4);
    bone.position = readVec3(cursor_);
    bone.rotation = readQuat(cursor_);
    // A key is a 4-byte frame and three floats, 16 bytes; a rotation key below has four floats, so
    // 20.
    const uint32_t positions = bz3ReadCount(cursor_, 16);
    for (uint32_t k = 0; k < positions; ++k) {
      const int32_t frame = frameOfFloat(cursor_);
      positionKeys_.push_back({frame, readVec3(cursor_)});
      lengthen(frame);
    }
    const uint32_t rotations = bz3ReadCount(cursor_, 20);
    for (uint32_t k = 0; k < rotations; ++k) {
      const int32_t frame = frameOfFloat(cursor_);
      rotationKeys_.push_back({frame, readQuat(cursor_)});
      lengthen(frame);
    }
    assignTrack(bone.positionTrack, bone.positionTrackCount, positionKeys_);
    assignTrack(bone.rotationTrack, bone.rotationTrackCount, rotationKeys_);
  }

  void readAbsolute(Bone& bone) {
    if (bz3ReadU16(cursor_) != 0) return;  // a bone of another form has only its names
    for (float& element : bone.baseMatrix.m) element = finiteFloat(cursor_);
    bone.position = readVec3(cursor_);
    bone.rotation = readQuat(cursor_);
    readAbsoluteKeys(3, [&](int32_t frame) { positionKeys_.push_back({frame, readVec3(cursor_)}); });
    readAbsoluteKeys(4, [&](int32_t frame) { rotationKeys_.push_back({frame, readQuat(cursor_)}); });
    readAbsoluteKeys(3, [&](int32_t frame) { scaleKeys_.push_back({frame, readVec3(cursor_)}); });
    assignTrack(bone.positionTrack, bone.positionTrackCount, positionKeys_);
    assignTrack(bone.rotationTrack, bone.rotationTrackCount, rotationKeys_);
    assignTrack(bone.scaleTrack, bone.scaleTrackCount, scaleKeys_);
  }

  // Each key: its frame, its flags, one number for each of flag bits 0 to
  // 4 (skipped), then the values, which `take` reads.
  template <typename Take>
  void readAbsoluteKeys(size_t values, Take take) {
    // The frame takes 4 bytes and the flags 2, so a key needs at least 18 bytes with three values
    // and 22 with four. The numbers behind the flags may be absent and are not counted.
    const uint32_t count = bz3ReadCount(cursor_, 6 + 4 * values);
    for (uint32_t k = 0; k < count; ++k) {
      const int32_t frame = frameOfU32(cursor_);
      const uint16_t flags = bz3ReadU16(cursor_);
      // Flags 0b00101 skip two numbers, 8 bytes. The skip must come before `take`, which reads
      // from wherever the cursor stands. Bits above 4 are ignored.
      for (int bit = 0; bit < 5; ++bit) {
        if ((flags & (1u << bit)) != 0) bz3Skip(cursor_, 4);
      }
      take(frame);
      lengthen(frame);
    }
  }

  // Keeps the largest frame over the tracks of all bones; negative frames never shorten the
  // motion. Frames above 2^24 may round when they become floats.
  void lengthen(int32_t frame) {
    if (static_cast<float>(frame) > motion_.length) motion_.length = static_cast<float>(frame);
  }

  // All the read methods advance this one cursor, so their calls must follow the order of the
  // file. It borrows the payload, which must outlive the reader.
  Bz3Cursor cursor_;
  Motion& motion_;
  std::vector<Vec3TrackKey> positionKeys_;
  std::vector<QuatTrackKey> rotationKeys_;
  std::vector<Vec3TrackKey> scaleKeys_;
};

}  // namespace

Motion* readBz3Motion(const uint8_t* data, uint32_t size) {
  Bz3Sections sections;
  // Only bit 2, the skeleton, is asked for: components and materials are stepped over without
  // being decoded.
  switch (readBz3Sections(data, size, 1u << 2, sections)) {
    case Bz3SectionsResult::kRead: break;
    case Bz3SectionsResult::kCorrupted: logPrintf(kLogWarning, "Corrupted bz3"); return nullptr;
    case Bz3SectionsResult::kCannotUncompress: logPrintf(kLogWarning, "Unable to uncompress bz3"); return nullptr;
  }
  // Held by a unique_ptr because read() can throw Bz3ReadError: the motion is then freed, and the
  // error goes on to the caller, as nothing here catches it.
  auto motion = std::make_unique<Motion>();
  // An empty skeleton section still gives a motion, left at its defaults, rather than null. The
  // caller owns what is returned.
  if (!sections.payloads[2].empty()) SkeletonReader(sections.payloads[2], *motion).read();
  return motion.release();
}

}  // namespace quarix
