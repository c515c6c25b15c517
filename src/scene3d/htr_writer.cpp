// writeHtr: a keyed motion as an HTR file, in the writer's fixed line forms.
#include <cstdio>
#include <string>

#include "scene3d/htr.h"
#include "scene3d/motion_math.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/process_info.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979323846f;
// One engine unit is 10 mm; the writer always writes millimetres.
constexpr float kMillimetresPerUnit = 10.0f;

// The file's structure is its tabs, line ends and brackets: a name holding
// one would be read back as something else.
bool writableName(const std::string& name) { return name.find_first_of("\t\r\n]") == std::string::npos; }

// Negative zero (the rounding of a turn of none) prints as "0.000000".
double printable(float value) { return static_cast<double>(value + 0.0f); }

// Why the motion cannot be written, or null.
const char* refusal(const Motion& motion) {
  // The first bone's count stands for the whole motion, because the header has room for one
  // NumFrames value. A motion without bones skips the loop and is accepted.
  const int32_t frames = motion.bones.empty() ? 0 : motion.bones.front()->positionTrackCount;
  for (const Bone* bone : motion.bones) {
    // writeBody walks both tracks with the position count and puts one key of each in a row, so a
    // shorter rotation track would be read past its end.
    if (bone->positionTrackCount != bone->rotationTrackCount) {
      return "save failed, position_track_count must equal rotation_track_count";
    }
    // The last column of a frame row is a constant 1.0, so scale keys would be lost without
    // notice.
    if (bone->scaleTrackCount != 0) return "save failed, scale_track not supported";
    if (bone->positionTrackCount != frames) return "save failed, frame_count must equal position_track_count";
    if (!writableName(toUtf8OrEmpty(bone->name)) || !writableName(toUtf8OrEmpty(bone->parentName))) {
      return "save failed, bone names must not hold tabs, line ends or ']'";
    }
  }
  return nullptr;
}

// Leaves a tab after the third angle: both callers add the row's seventh number and the line end
// themselves, which is the shape readRow demands.
void writeEuler(std::FILE* file, const Quat& rotation) {
  const Vec3 e = quatToEuler(rotation);
  std::fprintf(file, "%f\t%f\t%f\t", printable(e.x * kDegreesPerRadian), printable(e.y * kDegreesPerRadian),
               printable(e.z * kDegreesPerRadian));
}

void writeHeader(std::FILE* file, const Motion& motion) {
  const int32_t frames = motion.bones.empty() ? -1 : motion.bones.front()->positionTrackCount;
  std::fprintf(file, "# Motion Analysis HTR (source:Quarix v%s)\n", wideStringToUtf8(fileVersionString()).c_str());
  std::fputs("[Header]\n", file);
  std::fputs("# KeyWord<space>Value<CR>\n", file);
  std::fputs("FileType htr\n", file);
  std::fputs("DataType HTRS\n", file);
  std::fputs("FileVersion 1\n", file);
  std::fprintf(file, "NumSegments %d\n", static_cast<int>(motion.bones.size()));
  std::fprintf(file, "NumFrames %d\n", frames);
  std::fputs("DataFrameRate 100\n", file);
  std::fputs("EulerRotationOrder ZYX\n", file);
  // Has to agree with kMillimetresPerUnit. A position of 2.5 units is printed as 25.000000, and
  // under mm the reader multiplies by 0.1 and gets 2.5 back.
  std::fputs("CalibrationUnits mm\n", file);
  std::fputs("RotationUnits Degrees\n", file);
  std::fputs("GlobalAxisofGravity Y\n", file);
  std::fputs("BoneLengthAxis Y\n", file);
  std::fputs("ScaleFactor 1.0\n", file);
}

// The order matters to the reader: it creates the bones from the hierarchy lines and looks names
// up among them later, so a segment section placed first would be skipped.
void writeBody(std::FILE* file, const Motion& motion) {
  std::fputs("[SegmentNames&Hierarchy]\n", file);
  std::fputs("# ObjectName<tab>ParentObjectName<CR>\n", file);
  for (const Bone* bone : motion.bones) {
    std::fprintf(file, "%s\t", toUtf8OrEmpty(bone->name).c_str());
    if (isEmptyString(bone->parentName)) {
      std::fputs("GLOBAL\n", file);
    } else {
      std::fprintf(file, "%s\n", toUtf8OrEmpty(bone->parentName).c_str());
    }
  }
  std::fputs("[BasePosition]\n", file);
  std::fputs("# ObjectName<tab>Tx<tab>Ty<tab>Tz<tab>Rx<tab>Ry<tab>Rz<tab>BoneLength<CR>\n", file);
  for (const Bone* bone : motion.bones) {
    std::fprintf(file, "%s\t", toUtf8OrEmpty(bone->name).c_str());
    const Vec3& p = bone->position;
    std::fprintf(file, "%f\t%f\t%f\t", printable(p.x * kMillimetresPerUnit), printable(p.y * kMillimetresPerUnit),
                 printable(p.z * kMillimetresPerUnit));
    writeEuler(file, bone->rotation);
    // The reader insists on seven numbers but uses six, so a zero fills the bone length column.
    std::fprintf(file, "%f\n", 0.0);
  }
  for (const Bone* bone : motion.bones) {
    std::fprintf(file, "[%s]\n", toUtf8OrEmpty(bone->name).c_str());
    std::fputs("# Frame<tab>Tx<tab>Ty<tab>Tz<tab>Rx<tab>Ry<tab>Rz<tab>BoneScaleFactor<CR>\n", file);
    for (int32_t i = 0; i < bone->positionTrackCount; ++i) {
      const Vec3TrackKey& key = bone->positionTrack[i];
      // File frames count from 1: a key at frame 0 is written as 1, and the reader takes the 1 off
      // again.
      std::fprintf(file, "%d\t", key.frame + 1);
      std::fprintf(file, "%f\t%f\t%f\t", printable(key.value.x * kMillimetresPerUnit),
                   printable(key.value.y * kMillimetresPerUnit), printable(key.value.z * kMillimetresPerUnit));
      writeEuler(file, bone->rotationTrack[i].value);
      std::fprintf(file, "%f\n", 1.0);
    }
  }
  std::fputs("[EndOfFile]\n", file);
}

}  // namespace

int writeHtr(const std::u16string& path, const Motion& motion) {
  // Checked before the file is opened, because mode "wb" empties an existing file; a refused
  // motion leaves the old one as it was.
  if (const char* reason = refusal(motion)) {
    logPrintf(kLogInfo, "%s", reason);
    return -1;
  }
  std::FILE* file = std::fopen(detail::pathToUtf8(path).c_str(), "wb");
  if (file == nullptr) {
    logPrintf(kLogInfo, "save failed, unable to open file for writing");
    return -1;
  }
  writeHeader(file, motion);
  writeBody(file, motion);
  // A file cut short (a full disk, say) must not be reported as saved.
  const bool written = std::ferror(file) == 0;
  // fclose flushes what is still buffered, so a late write error may show up only here; ferror had
  // to be asked before, while the stream existed. A partial file stays on disk.
  if (std::fclose(file) != 0 || !written) {
    logPrintf(kLogInfo, "save failed, unable to write the file");
    return -1;
  }
  return 0;
}

}  // namespace quarix
