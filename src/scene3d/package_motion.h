#pragma once
// Packaged motions: a motion stored as the first resource of a package's
// data block, its keys as separate value and frame elements and up to ten
// Bezier curves per bone with 16-bit control points.

#include <cstdint>

#include "assets/ebml.h"
#include "scene3d/motion.h"

namespace quarix {

// Element ids, with their marker bits.
namespace motion_ids {
inline constexpr uint32_t kEntry = 0x612D;
inline constexpr uint32_t kMotion = 0x349984;
inline constexpr uint32_t kIgnored = 0x3D9C99;
inline constexpr uint32_t kBone = 0x64EC;
inline constexpr uint32_t kName = 0xD0;
inline constexpr uint32_t kParentName = 0xD1;
inline constexpr uint32_t kPosition = 0xD3;
inline constexpr uint32_t kRotation = 0xD6;
inline constexpr uint32_t kScale = 0xDA;
inline constexpr uint32_t kKeyPosition = 0xC6;
inline constexpr uint32_t kKeyRotation = 0xC7;
inline constexpr uint32_t kKeyScale = 0xC8;
inline constexpr uint32_t kPositionKey = 0xC3;
inline constexpr uint32_t kRotationKey = 0xC4;
inline constexpr uint32_t kScaleKey = 0xC5;
inline constexpr uint32_t kPositionAndRotationKey = 0xC9;
// The curve ids in the order of the bone's curves (BoneCurveSlot).
inline constexpr uint32_t kCurves[kBoneCurveCount] = {0x6226, 0x7DBF, 0x5D8A, 0x7A3F, 0x63E4,
                                                      0x4792, 0x7ADA, 0x76DC, 0x6079, 0x4DC2};
}  // namespace motion_ids

// A keyed motion (kind 5). Throws MotionReadError: "File corrupted", "First
// resource is not a package\n", "Read past EOF", or "non-finite value" for a
// NaN or infinite number, which would poison every pose it reached.
Motion* readPackageMotion(const uint8_t* data, uint32_t size);

// The curve of the element whose payload (of `size` bytes) comes next: its
// segments from the tracked allocator, none for fewer than one segment.
// Throws "Read past EOF" when the payload is shorter than 20 bytes, longer
// than what is left, or ends inside a point; "non-finite value" for bounds
// that are not finite numbers.
BezierCurve decodeBezierCurve(EbmlContext& context, uint64_t size);

// A vec3 (12 bytes) or quaternion (16 bytes) element: 0, or -1 when the
// reader is already in error or the size is wrong (which puts the reader
// into its malformed state).
int readVec3Element(EbmlContext& context, uint64_t size, Vec3& destination);
int readQuatElement(EbmlContext& context, uint64_t size, Quat& destination);

}  // namespace quarix
