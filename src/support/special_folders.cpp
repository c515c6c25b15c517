#include "support/special_folders.h"

#include <array>
#include <cstdlib>

#include "platform/user_folders.h"
#include "support/paths.h"

namespace quarix {

namespace {

enum class FolderSource { None, DataHome, CommonData, UserDir, Fixed, Environment };

struct FolderRule {
  FolderSource source;
  std::string_view argument;  // the user-dir key, fixed path or text to expand
};

// Kind number -> where Linux keeps that folder. The shared ("common")
// documents, media and desktop folders and the system folder have no
// counterpart here.
constexpr std::array<FolderRule, 16> kFolderRules = {{
    {FolderSource::DataHome, {}},                      // 0 application data
    {FolderSource::UserDir, "DOCUMENTS"},              // 1 documents
    {FolderSource::UserDir, "MUSIC"},                  // 2 music
    {FolderSource::UserDir, "VIDEOS"},                 // 3 videos
    {FolderSource::UserDir, "PICTURES"},               // 4 pictures
    {FolderSource::UserDir, "DESKTOP"},                // 5 desktop
    {FolderSource::CommonData, {}},                    // 6 common application data
    {FolderSource::None, {}},                          // 7 common documents
    {FolderSource::None, {}},                          // 8 common music
    {FolderSource::None, {}},                          // 9 common videos
    {FolderSource::None, {}},                          // 10 common pictures
    {FolderSource::None, {}},                          // 11 common desktop
    {FolderSource::None, {}},                          // 12 the system folder
    {FolderSource::Environment, "%ProgramW6432%"},     // 13 program files
    {FolderSource::None, {}},                          // 14 32-bit program files
    {FolderSource::Fixed, "/usr/share/fonts"},         // 15 fonts
}};

std::string folderText(const FolderRule& rule) {
  switch (rule.source) {
    case FolderSource::DataHome: return platform::userDataFolder();
    case FolderSource::CommonData: return platform::commonDataFolder();
    case FolderSource::UserDir: return platform::userDirectory(rule.argument);
    case FolderSource::Fixed: return std::string(rule.argument);
    case FolderSource::Environment:
    case FolderSource::None: break;
  }
  return std::string();
}

}  // namespace

std::u16string specialFolder(int32_t kind) {
  if (kind < 0 || kind >= static_cast<int32_t>(kFolderRules.size())) return u"";
  const FolderRule& rule = kFolderRules[static_cast<size_t>(kind)];
  if (rule.source == FolderSource::Environment) {
    return toForwardSlashes(expandEnvironmentText(detail::pathFromUtf8(rule.argument)));
  }
  return toForwardSlashes(detail::pathFromUtf8(folderText(rule)));
}

std::u16string expandEnvironmentText(std::u16string_view text, size_t maxUnits) {
  std::u16string result;
  size_t position = 0;
  while (position < text.size()) {
    const size_t open = text.find(u'%', position);
    const size_t close = open == std::u16string_view::npos ? open : text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      result += text.substr(position);
      break;
    }
    result += text.substr(position, open - position);
    const std::string name = detail::pathToUtf8(text.substr(open + 1, close - open - 1));
    if (const char* value = name.empty() ? nullptr : std::getenv(name.c_str())) {
      result += detail::pathFromUtf8(value);
    } else if (name.empty()) {
      result += u"%%";  // "%%" names no variable
    }
    position = close + 1;
  }
  return result.size() > maxUnits ? std::u16string() : result;
}

}  // namespace quarix
