#pragma once
// The user's and the system's well-known folders by kind number, as scripts
// ask for them. On Linux they come from the XDG conventions; kinds without a
// Linux counterpart give "".

#include <cstdint>
#include <string>
#include <string_view>

namespace quarix {

enum SpecialFolderKind : int32_t {
  kFolderAppData = 0,
  kFolderDocuments = 1,
  kFolderMusic = 2,
  kFolderVideos = 3,
  kFolderPictures = 4,
  kFolderDesktop = 5,
  kFolderCommonAppData = 6,
  kFolderCommonDocuments = 7,
  kFolderCommonMusic = 8,
  kFolderCommonVideos = 9,
  kFolderCommonPictures = 10,
  kFolderCommonDesktop = 11,
  kFolderSystem = 12,
  kFolderProgramFiles = 13,
  kFolderProgramFilesX86 = 14,
  kFolderFonts = 15,
};

// The folder of the kind (0 to 15) with '/' separators; "" for any other
// kind and when the system has no such folder. Folders are not created.
std::u16string specialFolder(int32_t kind);

// Replaces each %NAME% in the text by the value of that environment
// variable; a variable that is not set expands to "". A '%' without a
// closing partner stays as it is. "" when the result exceeds maxUnits.
std::u16string expandEnvironmentText(std::u16string_view text, size_t maxUnits = 2048);

}  // namespace quarix
