#pragma once
// Motion files the tests write: a packaged-motion generator and the sample
// files that the tests read and that seed the readers' fuzz targets
// (tests/scene3d/motion_seeds, checked against these by test_motion_files).

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "assets/ebml.h"
#include "assets/package.h"
#include "scene3d/package_motion.h"

namespace quarix::test {

// Writes a packaged motion element by element.
class MotionPackage {
public:
  MotionPackage() { context_.output = &output_; }

  MotionPackage& begin(uint32_t id) {
    ebml_begin_master(context_, id);
    return *this;
  }
  MotionPackage& end() {
    ebml_end_master(context_);
    return *this;
  }
  MotionPackage& uint(uint32_t id, uint64_t value) {
    ebml_write_id(context_, id);
    ebml_write_uint(context_, value);
    return *this;
  }
  MotionPackage& text(uint32_t id, const std::string& value) {
    ebml_write_id(context_, id);
    ebml_write_string(context_, value);
    return *this;
  }
  // Big-endian f32s, as vec3 and quaternion elements hold them.
  MotionPackage& floats(uint32_t id, std::initializer_list<float> values) {
    std::vector<uint8_t> bytes;
    for (float value : values) put32(bytes, std::bit_cast<uint32_t>(value));
    return raw(id, bytes);
  }
  // A curve: its four bounds, then the quantised points.
  MotionPackage& curve(uint32_t id, float minX, float maxX, float minY, float maxY,
                       std::initializer_list<std::pair<uint16_t, uint16_t>> points) {
    std::vector<uint8_t> bytes;
    for (float bound : {minX, maxX, minY, maxY}) put32(bytes, std::bit_cast<uint32_t>(bound));
    for (const auto& [x, y] : points) {
      bytes.push_back(static_cast<uint8_t>(x >> 8));
      bytes.push_back(static_cast<uint8_t>(x));
      bytes.push_back(static_cast<uint8_t>(y >> 8));
      bytes.push_back(static_cast<uint8_t>(y));
    }
    return raw(id, bytes);
  }
  MotionPackage& raw(uint32_t id, const std::vector<uint8_t>& bytes) {
    ebml_write_id(context_, id);
    ebml_write_binary(context_, bytes.data(), bytes.size());
    return *this;
  }

  // The elements alone, as the first resource of an otherwise empty package.
  std::vector<uint8_t> bytes() const { return output_.bytes(); }
  // The same behind a package's header, inside its data block.
  std::vector<uint8_t> asPackage() const {
    EbmlOutput output;
    EbmlContext context;
    context.output = &output;
    ebml_begin_master(context, package_ids::kHeader);
    ebml_write_id(context, package_ids::kDocType);
    ebml_write_string(context, "quarix");
    ebml_end_master(context);
    ebml_write_id(context, package_ids::kDataBlock);
    ebml_write_binary(context, output_.bytes().data(), output_.bytes().size());
    return output.bytes();
  }

private:
  static void put32(std::vector<uint8_t>& bytes, uint32_t bits) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
  }

  EbmlOutput output_;
  EbmlContext context_;
};

// Two bones with every kind of element: a capitalised name, rest values,
// keys of each kind (a rotation key before any key rotation, values carried
// from the first bone to the second), three position curves (one of one
// segment, one whose x bounds are equal) and a lone rotation curve, and
// unknown elements at every level.
inline MotionPackage sampleMotionPackage() {
  using namespace motion_ids;
  MotionPackage p;
  p.begin(kEntry).uint(0xE1, 7).begin(kMotion).uint(kIgnored, 3).uint(0xE2, 1);
  p.begin(kBone)
      .text(kName, "Hip")
      .floats(kPosition, {1, 2, 3})
      .floats(kRotation, {0, 0, 0, 1})
      .floats(kScale, {1, 1, 1})
      .uint(kRotationKey, 0)
      .floats(kKeyPosition, {0.5f, 0, 0})
      .uint(kPositionKey, 2)
      .floats(kKeyRotation, {0, 0.6f, 0, 0.8f})
      .uint(kPositionAndRotationKey, 6)
      .floats(kKeyScale, {2, 2, 2})
      .uint(kScaleKey, 4)
      .uint(0xE3, 9)
      .end();
  p.begin(kBone)
      .text(kName, "KNEE")
      .text(kParentName, "HIP")
      .uint(kPositionKey, 1)
      .curve(kCurves[kCurvePositionX], 0, 65535, 0, 65535, {{0, 10}, {1, 20}, {2, 30}, {9, 40}})
      .curve(kCurves[kCurvePositionY], 10, 10, -1, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 65535}})
      .curve(kCurves[kCurvePositionZ], 0, 65535, 0, 65535,
             {{0, 5}, {4, 5}, {8, 5}, {12, 5}, {14, 5}, {18, 5}, {20, 5}})
      .curve(kCurves[kCurveRotationX], 0, 65535, 0, 65535, {{0, 1}, {1, 1}, {2, 1}, {3, 1}})
      .end();
  p.end().end();
  return p;
}

// An HTR file with a header in centimetres, comments, CR LF line ends, a
// parent "Global" in mixed case, capitals in names, a segment the hierarchy
// does not declare, and frames counted from 1.
inline const char* sampleHtr() {
  return "# comment\r\n"
         "[Header]\r\n"
         "NumFrames 2\r\n"
         "CalibrationUnits CM\r\n"
         "[SegmentNames&Hierarchy]\r\n"
         "# ObjectName<tab>ParentObjectName\r\n"
         "Hips\tGlobal\r\n"
         "LeftLeg\tHIPS\r\n"
         "[BasePosition]\r\n"
         "hips\t10\t20\t-30\t0\t90\t0\t5.5\r\n"
         "leftleg\t1.5\t0\t0\t0\t0\t45\t2\r\n"
         "ghost\t1\t1\t1\t1\t1\t1\t1\r\n"
         "[HIPS]\r\n"
         "1\t10\t0\t0\t0\t0\t0\t1\r\n"
         "2\t20\t0\t0\t90\t0\t0\t1\r\n"
         "[Ghost]\r\n"
         "1\t1\t1\t1\t1\t1\t1\t1\r\n"
         "[leftleg]\r\n"
         "5\t0\t0\t0\t0\t0\t0\t1\r\n"
         "[EndOfFile]\r\n";
}

// An HTR file every bone of which has the same frames, so that it can be
// written back; millimetres, an exponent, and rows out of frame order.
inline const char* uniformHtr() {
  return "[Header]\nCalibrationUnits mm\n[SegmentNames&Hierarchy]\nroot\tGLOBAL\nleaf\troot\n"
         "[BasePosition]\nroot\t1.5\t-2\t0.25\t90\t0\t-45\t0\nleaf\t0\t100\t0\t0\t0\t0\t0\n"
         "[root]\n2\t1\t2\t3\t0\t1.0e-2\t0\t1\n1\t0\t0\t0\t0\t0\t0\t1\n"
         "[leaf]\n1\t0\t0\t0\t10\t0\t0\t1\n2\t0\t0\t0\t20\t0\t0\t1\n[EndOfFile]\n";
}

}  // namespace quarix::test
