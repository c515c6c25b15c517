/*
 * A file dialog service that shows nothing: run answers unavailable at once and leaves the result
 * string untouched.
 */
#include "platform/file_dialogs.h"

namespace quarix::platform {

namespace {

class NullFileDialogs final : public FileDialogs {
public:
  FileDialogOutcome run(const FileDialogRequest&, std::string*) override { return FileDialogOutcome::unavailable; }
};

}  // namespace

FileDialogs& nullFileDialogs() {
  static NullFileDialogs service;
  return service;
}

}  // namespace quarix::platform
