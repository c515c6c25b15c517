#pragma once
// The desktop's file dialogs: a chosen path, or nothing when the user
// cancelled; unavailable when no dialog can be shown (no display, or no
// toolkit to draw one).

#include <optional>
#include <string>

namespace quarix::platform {

struct FileDialogRequest {
  bool save = false;       // a save-as dialog (asks before overwriting)
  std::string title;
  std::string initialFile;
  std::string filter;      // description and pattern lines, patterns split by ';'
};

enum class FileDialogOutcome { chosen, cancelled, unavailable };

class FileDialogs {
public:
  virtual ~FileDialogs() = default;
  virtual FileDialogOutcome run(const FileDialogRequest& request, std::string* path) = 0;
};

// The desktop toolkit's dialogs; unavailable when the toolkit is not
// installed or finds no display.
FileDialogs& systemFileDialogs();
FileDialogs& nullFileDialogs();

}  // namespace quarix::platform
