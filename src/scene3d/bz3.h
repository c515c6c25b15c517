#pragma once
// The engine's own model files, ".bz3" and ".b3d": a 64-byte header, then
// three sections (mesh components, materials, skeleton), each a 16-byte
// header of length, CRC-32 and flags and a payload stored as it is or
// compressed with zlib or bzip2. All numbers are big-endian.

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene3d/bz3_io.h"
#include "scene3d/model.h"
#include "scene3d/motion.h"

namespace quarix {

inline constexpr uint32_t kBz3Magic = 0x627A3320;         // "bz3 "
inline constexpr uint32_t kBz3OtherMagic = 0x515A3341;    // "QZ3A", read as well
inline constexpr uint32_t kBz3Version = 0x00010001;       // 1.1: materials with a bump map
inline constexpr size_t kBz3HeaderBytes = 64;
inline constexpr size_t kBz3SectionHeaderBytes = 16;
inline constexpr int kBz3SectionCount = 3;

// Skeleton kinds of the third section.
inline constexpr uint16_t kBz3SkeletonRelative = 0;
inline constexpr uint16_t kBz3SkeletonAbsolute = 1;
inline constexpr uint16_t kBz3SkeletonNone = 2;

// The model of a file's bytes, or null after "Corrupted bz3" (short data,
// another magic, a section header missing or a section longer than the
// bytes left) or "Unable to uncompress bz3", logged. The file name only
// serves to find the texture files beside it, whose records are made but
// loaded later (Model::loadPendingTextures). Throws Bz3ReadError "Read
// past EOF" when a section ends inside a value or a count promises more
// entries than its bytes can hold. Triangles with an index past the
// vertices, a repeated index or a corner whose position is not a finite
// number are dropped, weights of bones the skeleton lacks too, and a
// material index outside the list gives the default material.
Model* readBz3Model(const std::u16string& fileName, const uint8_t* data, uint32_t size);

// The skeleton of a file's bytes as a motion (kinds 0, 1 and 2 give motion
// kinds 2, 3 and 4), or null as readBz3Model. Throws Bz3ReadError: "Read
// past EOF", "non-finite value" for a number that is not finite and "File
// corrupted" for a key frame beyond the 32-bit frames.
Motion* readBz3Motion(const uint8_t* data, uint32_t size);

// Writes the model as a version 1.1 file with an empty skeleton: 0, or -1
// when the file cannot be opened or written (logged). Each component is
// written with the index of the material it was given from the model's
// list (-1 for a material of its own); components of other primitives
// than triangles cannot be stored and are left out (logged).
int writeBz3Model(const std::u16string& path, const Model& model);

}  // namespace quarix
