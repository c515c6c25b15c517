// HTR files: the number parser, every line rule of the reader, the
// writer's fixed line forms, and files written and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "log_capture.h"
#include "motion_fixtures.h"
#include "objects/values/matrix_ops.h"
#include "scene3d/htr.h"
#include "scene3d/motion_keys.h"
#include "support/memory.h"
#include "support/process_info.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// Radians in one degree: the files hold degrees, while quat::fromEuler is given radians here.
constexpr float kDegree = 3.14159265358979323846f / 180.0f;

// Gives each test a reader for text held in memory and a log capture of its own. gcInit runs once,
// before the first test of the suite.
class HtrTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }

  // Takes ownership of the motion. The result is null when the reader gives up with a warning,
  // while a MotionReadError passes through to the caller. The length goes along explicitly, so the
  // text needs no terminator.
  std::unique_ptr<Motion> read(const std::string& text) {
    return std::unique_ptr<Motion>(readHtr(reinterpret_cast<const uint8_t*>(text.data()),
                                           static_cast<uint32_t>(text.size())));
  }
  // The text a read throws, or "" when it does not throw.
  std::string thrown(const std::string& text) {
    try {
      read(text);
    } catch (const MotionReadError& error) {
      return error.what();
    }
    return "";
  }

  test::LogCapture log;
};

std::string name(const Bone* bone) { return toUtf8OrEmpty(bone->name); }

// Checks the value together with the place where parsing stops, since the reader goes on from
// there. Leading white space is not skipped: "\t7" stops at once without a digit, whereas "-"
// takes the sign and still has no digits.
TEST_F(HtrTest, NumbersParseAsTheFormatWritesThem) {
  struct Case {
    const char* text;
    float value;
    size_t stop;  // characters taken
    bool digits;
  };
  const Case cases[] = {
      {"1.5", 1.5f, 3, true},
      {"2", 2.0f, 1, true},
      {"-0.25", -0.25f, 5, true},
      {"1.0e-2", 0.01f, 6, true},
      {"1e5", 1.0f, 1, true},         // an exponent only after a fraction
      {"2.5e", 2.5f, 3, true},        // an 'e' without digits is not taken
      {"3.0e+2", 3.0f, 3, true},      // nor a '+'
      {".5\t", 0.5f, 2, true},
      {"-", 0.0f, 1, false},
      {"\t7", 0.0f, 0, false},
      {"12.345678901234567890", 12.345678901f, 21, true},  // digits past the fifteenth add nothing
  };
  for (const Case& c : cases) {
    // The parser works on a range and must not look past its end, even where the text runs out in
    // the middle of a number.
    const char* end = c.text + std::strlen(c.text);
    const HtrNumber number = htrParseReal(c.text, end);
    EXPECT_FLOAT_EQ(number.value, c.value) << c.text;
    EXPECT_EQ(static_cast<size_t>(number.end - c.text), c.stop) << c.text;
    EXPECT_EQ(number.digits, c.digits) << c.text;
  }
  // Too large for a float, so the value becomes infinite instead of failing here; a row holding
  // such a number is refused by the reader, as the malformed files below show.
  const std::string huge = "1.0e99";
  EXPECT_TRUE(std::isinf(htrParseReal(huge.data(), huge.data() + huge.size()).value));
  const std::string count = "99999999999 ";
  const char* stop = nullptr;
  // The value is held at INT32_MAX instead of wrapping, but all eleven digits are still consumed,
  // so the stop lands on the space.
  EXPECT_EQ(htrParseUnsigned(count.data(), count.data() + count.size(), &stop), INT32_MAX);
  EXPECT_EQ(*stop, ' ');
}

TEST_F(HtrTest, FilesReadIntoKeyedMotions) {
  std::unique_ptr<Motion> motion = read(test::sampleHtr());
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->kind, kMotionKeyed);
  ASSERT_EQ(motion->bones.size(), 2u);
  const Bone* hips = motion->bones[0];
  const Bone* leg = motion->bones[1];
  EXPECT_EQ(name(hips), "hips");
  EXPECT_TRUE(isEmptyString(hips->parentName)) << "\"Global\" in any case is a root";
  EXPECT_EQ(toUtf8OrEmpty(leg->parentName), "hips");
  // Centimetres: a Tx of 10 is 10 units (10 cm = 100 mm).
  EXPECT_FLOAT_EQ(hips->position.x, 10.0f);
  EXPECT_FLOAT_EQ(hips->position.z, -30.0f);
  // The expected rotation is built from the same angle in radians. A turn about y alone leaves x
  // and z at zero, so y and w are enough to compare.
  const Quat turned = quat::fromEuler(0, 90 * kDegree, 0);
  EXPECT_FLOAT_EQ(hips->rotation.y, turned.y);
  EXPECT_FLOAT_EQ(hips->rotation.w, turned.w);
  ASSERT_EQ(hips->positionTrackCount, 2);
  ASSERT_EQ(hips->rotationTrackCount, 2);
  EXPECT_EQ(hips->positionTrack[0].frame, 0) << "frame 1 in the file is key 0";
  EXPECT_EQ(hips->positionTrack[1].frame, 1);
  EXPECT_FLOAT_EQ(hips->positionTrack[1].value.x, 20.0f);
  EXPECT_FLOAT_EQ(hips->rotationTrack[1].value.x, quat::fromEuler(90 * kDegree, 0, 0).x);
  ASSERT_EQ(leg->positionTrackCount, 1);
  EXPECT_EQ(leg->positionTrack[0].frame, 4);
  // The length is the last key frame of any bone: the leg's single key at 4 outlasts the hips'
  // keys at 0 and 1.
  EXPECT_EQ(motion->length, 4.0f);
  EXPECT_EQ(hips->scaleTrackCount, 0) << "scale factors are read and not kept";
  EXPECT_TRUE(log.take().empty());
}

TEST_F(HtrTest, MillimetresAreTheDefaultUnit) {
  // There is no [Header] and so no unit line; 10 is read as millimetres, which makes 1 unit. The
  // segment has no rows either, so only the rest pose is filled and the tracks stay empty.
  std::unique_ptr<Motion> motion = read(
      "[SegmentNames&Hierarchy]\nroot\tGLOBAL\n[BasePosition]\nroot\t10\t0\t0\t0\t0\t0\t0\n[EndOfFile]\n");
  ASSERT_NE(motion, nullptr);
  EXPECT_FLOAT_EQ(motion->bones[0]->position.x, 1.0f);
  EXPECT_EQ(motion->bones[0]->rotationTrackCount, 0);
}

// A file can fail in two ways: the reader throws a MotionReadError, or it returns null after
// logging exactly one warning. Each case names the one it expects and leaves the other text empty.
TEST_F(HtrTest, MalformedFilesAreRefusedWithTheirTexts) {
  // A valid start, so that a case using it fails because of what follows.
  const std::string hierarchy = "[SegmentNames&Hierarchy]\nroot\tGLOBAL\n";
  struct Case {
    const char* what;
    std::string text;
    const char* thrown;     // the text thrown, or "" for none
    const char* logged;     // the log line when the read gives none, or ""
  };
  // The first text is "# " and 2047 more characters, 2049 in all and one over the limit. A
  // [BasePosition] row needs seven numbers after the name, and a segment row needs seven after the
  // frame.
  const Case cases[] = {
      {"a line over 2048 characters", "# " + std::string(2047, 'x') + "\n", "line too long", ""},
      {"an empty hierarchy line", "[SegmentNames&Hierarchy]\n\n", "invalid file format", ""},
      {"a hierarchy line without a tab", "[SegmentNames&Hierarchy]\nroot GLOBAL\n", "invalid file format", ""},
      {"a section without ']'", hierarchy + "[root\n", "invalid file format", ""},
      {"an empty line in a segment", hierarchy + "[root]\n\n", "", "warning: Corrupted htr"},
      {"a word for a number", hierarchy + "[BasePosition]\nroot\t1\tx\t0\t0\t0\t0\t0\n", "", "warning: Corrupted htr"},
      {"six numbers", hierarchy + "[BasePosition]\nroot\t1\t0\t0\t0\t0\t0\n", "", "warning: Corrupted htr"},
      {"text after the seventh", hierarchy + "[root]\n1\t1\t0\t0\t0\t0\t0\t1 x\n", "", "warning: Corrupted htr"},
      {"an empty field", hierarchy + "[root]\n1\t1\t\t0\t0\t0\t0\t1\n", "", "warning: Corrupted htr"},
      {"a number too big for a float", hierarchy + "[root]\n1\t1.0e99\t0\t0\t0\t0\t0\t1\n", "", "warning: Corrupted htr"},
      {"a frame too big for a key", hierarchy + "[root]\n1.0e12\t1\t0\t0\t0\t0\t0\t1\n", "", "warning: Corrupted htr"},
      {"no segments", "[Header]\nNumFrames 3\n[EndOfFile]\n", "", "warning: readHtr: the file declares no segments"},
      {"no line end at all", "[SegmentNames&Hierarchy]", "", "warning: readHtr: the file declares no segments"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thrown(c.text), c.thrown) << c.what;
    // The read inside thrown has already logged its warning; dropping it here leaves only the line
    // from the second read to compare.
    log.take();
    // Reading a throwing case again would let the exception out of the test.
    if (*c.thrown != 0) continue;
    EXPECT_EQ(read(c.text), nullptr) << c.what;
    EXPECT_EQ(log.take(), std::vector<std::string>{c.logged}) << c.what;
  }
  // 2048 characters are still a line.
  EXPECT_NE(read(hierarchy + "# " + std::string(2046, 'x') + "\n"), nullptr);
}

// Damage of this kind costs no keys: the motion is still returned, and each repair leaves a
// warning.
TEST_F(HtrTest, FramesOutOfOrderAndAMissingEndAreMended) {
  // Tracks are searched by frame: rows out of order are put in order (equal
  // frames keep their order), and the last segment's keys are kept even
  // without [EndOfFile] (they were lost).
  std::unique_ptr<Motion> motion = read(
      "[SegmentNames&Hierarchy]\nroot\tGLOBAL\n[root]\n"
      "3\t3\t0\t0\t0\t0\t0\t1\n1\t1\t0\t0\t0\t0\t0\t1\n3\t4\t0\t0\t0\t0\t0\t1\n2\t2\t0\t0\t0\t0\t0\t1\n");
  ASSERT_NE(motion, nullptr);
  const Bone* root = motion->bones[0];
  ASSERT_EQ(root->positionTrackCount, 4);
  // The rows come as frames 3, 1, 3, 2 with x = 3, 1, 4, 2 mm. Sorted and counted from zero they
  // are 0, 1, 2, 2, and the two rows of frame 3 keep their order, 0.3 before 0.4.
  const int frames[] = {0, 1, 2, 2};
  const float xs[] = {0.1f, 0.2f, 0.3f, 0.4f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(root->positionTrack[i].frame, frames[i]) << i;
    EXPECT_FLOAT_EQ(root->positionTrack[i].value.x, xs[i]) << i;
    EXPECT_EQ(root->rotationTrack[i].frame, frames[i]) << i;
  }
  // The order counts too: the missing end is reported before the frames are put in order.
  const std::vector<std::string> expected = {
      "warning: readHtr: the file ends without [EndOfFile]",
      "warning: readHtr: the frames of segment 'root' are out of order; they are read in order",
  };
  EXPECT_EQ(log.take(), expected);
}

// A keyed motion of two bones and three frames, made the way readers make them.
std::unique_ptr<Motion> sampleMotion() {
  auto motion = std::make_unique<Motion>();
  motion->kind = kMotionKeyed;
  const char* names[] = {"pelvis", "thigh"};
  for (int b = 0; b < 2; ++b) {
    Bone* bone = motion->addBone();
    bone->name = scriptStringFromUtf8(names[b]);
    // A bone without a parent name is a root, which the writer puts down as GLOBAL.
    bone->parentName = b == 0 ? nullptr : scriptStringFromUtf8("pelvis");
    bone->position = {1.25f * static_cast<float>(b + 1), -2.0f, 0.5f};
    bone->rotation = quat::fromEuler(10 * kDegree, -20 * kDegree, 30 * kDegree * static_cast<float>(b));
    std::vector<Vec3TrackKey> positions;
    std::vector<QuatTrackKey> rotations;
    for (int f = 0; f < 3; ++f) {
      positions.push_back({f * 5, {0.1f * static_cast<float>(f), 2.0f, -3.0f * static_cast<float>(b)}});
      // Keys lie at frames 0, 5 and 10 with turns of 0, 85 and 170 degrees about y.
      rotations.push_back({f * 5, quat::fromEuler(0, 170 * kDegree * static_cast<float>(f) / 2, 0)});
    }
    assignTrack(bone->positionTrack, bone->positionTrackCount, positions);
    assignTrack(bone->rotationTrack, bone->rotationTrackCount, rotations);
  }
  return motion;
}

// Both quaternions must have unit length for the dot product to be the cosine of half the angle
// between them. A tolerance of 1e-5 then lets through about half a degree.
void expectSameRotation(const Quat& a, const Quat& b, const std::string& what) {
  // q and -q are one rotation.
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << what;
}

// Sends a motion through a file and back, which ties the writer's conversions to the reader's:
// units to millimetres, radians to degrees, and key frames to frames counted from one.
TEST_F(HtrTest, WrittenFilesReadBack) {
  test::TempDir dir;
  std::unique_ptr<Motion> motion = sampleMotion();
  const std::string path = dir.file("walk.htr");
  ASSERT_EQ(writeHtr(utf8StringToWide(path), *motion), 0);
  const std::string text = test::readFile(path);
  std::unique_ptr<Motion> back = read(text);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->bones.size(), 2u);
  for (size_t b = 0; b < 2; ++b) {
    const Bone& was = *motion->bones[b];
    const Bone& is = *back->bones[b];
    EXPECT_EQ(name(&is), name(&was));
    EXPECT_EQ(toUtf8OrEmpty(is.parentName), toUtf8OrEmpty(was.parentName));
    // Not exact, because 1.25 units travel as 12.500000 mm: the text has six decimals, and the
    // factor of ten is applied on the way out and undone on the way in.
    EXPECT_NEAR(is.position.x, was.position.x, 1e-5f);
    EXPECT_NEAR(is.position.y, was.position.y, 1e-5f);
    expectSameRotation(is.rotation, was.rotation, "rest of " + name(&is));
    ASSERT_EQ(is.positionTrackCount, 3);
    for (int f = 0; f < 3; ++f) {
      // Frames are whole numbers and must survive exactly; key 5 stands in the file as frame 6.
      EXPECT_EQ(is.positionTrack[f].frame, was.positionTrack[f].frame);
      EXPECT_EQ(is.rotationTrack[f].frame, was.rotationTrack[f].frame);
      EXPECT_NEAR(is.positionTrack[f].value.z, was.positionTrack[f].value.z, 1e-5f);
      expectSameRotation(is.rotationTrack[f].value, was.rotationTrack[f].value, "key of " + name(&is));
    }
  }
  // The sample never sets a length, so this value comes from the reader, which takes it from the
  // last key.
  EXPECT_EQ(back->length, 10.0f);
}

// Compares the whole file, so a change to any header line, separator or number of decimals shows
// up here.
TEST_F(HtrTest, TheWriterWritesItsFixedLines) {
  test::TempDir dir;
  auto motion = std::make_unique<Motion>();
  Bone* bone = motion->addBone();
  bone->name = scriptStringFromUtf8("r");
  bone->rotation = {0, 0, 0, 1};
  // Chosen to make the conversions visible in the expected row: 1, 2, 3 units become 10, 20, 30
  // mm, and key 0 becomes frame 1.
  std::vector<Vec3TrackKey> positions{{0, {1, 2, 3}}};
  std::vector<QuatTrackKey> rotations{{0, {0, 0, 0, 1}}};
  assignTrack(bone->positionTrack, bone->positionTrackCount, positions);
  assignTrack(bone->rotationTrack, bone->rotationTrackCount, rotations);
  const std::string path = dir.file("one.htr");
  ASSERT_EQ(writeHtr(utf8StringToWide(path), *motion), 0);
  // The version is asked for at run time, so the expected text stays right when it changes.
  const std::string expected =
      "# Motion Analysis HTR (source:Quarix v" + wideStringToUtf8(fileVersionString()) + ")\n"
      "[Header]\n# KeyWord<space>Value<CR>\nFileType htr\nDataType HTRS\nFileVersion 1\nNumSegments 1\n"
      "NumFrames 1\nDataFrameRate 100\nEulerRotationOrder ZYX\nCalibrationUnits mm\nRotationUnits Degrees\n"
      "GlobalAxisofGravity Y\nBoneLengthAxis Y\nScaleFactor 1.0\n"
      "[SegmentNames&Hierarchy]\n# ObjectName<tab>ParentObjectName<CR>\nr\tGLOBAL\n"
      "[BasePosition]\n# ObjectName<tab>Tx<tab>Ty<tab>Tz<tab>Rx<tab>Ry<tab>Rz<tab>BoneLength<CR>\n"
      "r\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\n"
      "[r]\n# Frame<tab>Tx<tab>Ty<tab>Tz<tab>Rx<tab>Ry<tab>Rz<tab>BoneScaleFactor<CR>\n"
      "1\t10.000000\t20.000000\t30.000000\t0.000000\t0.000000\t0.000000\t1.000000\n"
      "[EndOfFile]\n";
  EXPECT_EQ(test::readFile(path), expected);

  // A motion without bones has -1 frames.
  Motion empty;
  ASSERT_EQ(writeHtr(utf8StringToWide(dir.file("empty.htr")), empty), 0);
  EXPECT_NE(test::readFile(dir.file("empty.htr")).find("NumFrames -1\n"), std::string::npos);
}

// Each case breaks one rule of the sample motion. The writer must return -1, log one line giving
// the reason, and leave no file behind.
TEST_F(HtrTest, TheWriterRefusesWhatHtrCannotHold) {
  test::TempDir dir;
  const std::u16string path = utf8StringToWide(dir.file("refused.htr"));
  struct Case {
    const char* what;
    void (*spoil)(Motion&);
    const char* logged;
  };
  // The counts are lowered without touching the arrays, so they stay within the keys that exist.
  // Shortening both tracks of the second bone passes the check for equal counts and fails only
  // against the three keys of the first. The scale case stores no keys, so the count alone has to
  // trigger the refusal.
  const Case cases[] = {
      {"unequal track counts", [](Motion& m) { m.bones[1]->rotationTrackCount = 2; },
       "info: save failed, position_track_count must equal rotation_track_count"},
      {"scale keys", [](Motion& m) { m.bones[0]->scaleTrackCount = 1; },
       "info: save failed, scale_track not supported"},
      {"bones of different lengths",
       [](Motion& m) {
         m.bones[1]->positionTrackCount = 2;
         m.bones[1]->rotationTrackCount = 2;
       },
       "info: save failed, frame_count must equal position_track_count"},
      {"a tab in a name", [](Motion& m) { m.bones[0]->name = scriptStringFromUtf8("a\tb"); },
       "info: save failed, bone names must not hold tabs, line ends or ']'"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Motion> motion = sampleMotion();
    c.spoil(*motion);
    EXPECT_EQ(writeHtr(path, *motion), -1) << c.what;
    EXPECT_EQ(log.take(), std::vector<std::string>{c.logged}) << c.what;
    // All cases share this path, so a file left by one of them would also fail those after it.
    EXPECT_TRUE(test::readFile(dir.file("refused.htr")).empty()) << "nothing is written: " << c.what;
  }
  std::unique_ptr<Motion> motion = sampleMotion();
  EXPECT_EQ(writeHtr(utf8StringToWide(dir.path()), *motion), -1) << "a folder is not a file";
  EXPECT_EQ(log.take(), std::vector<std::string>{"info: save failed, unable to open file for writing"});
  // On Linux this device opens normally but fails every write for lack of space. The writer
  // therefore gets past the open, and must notice an error that may show only when buffered text
  // is flushed.
  EXPECT_EQ(writeHtr(u"/dev/full", *motion), -1) << "a file cut short is not saved";
  EXPECT_EQ(log.take(), std::vector<std::string>{"info: save failed, unable to write the file"});
}

}  // namespace
}  // namespace quarix
