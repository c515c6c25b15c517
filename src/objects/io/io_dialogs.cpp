// The open and save-as dialogs. They never change the working directory;
// where no dialog can be shown the call says so and gives the empty string.
#include "objects/io/io_natives.h"
#include "objects/io/io_paths.h"
#include "platform/file_dialogs.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

// A dialog service installed in the registry wins over the platform's own. The lookup runs on
// every call, so one installed later takes effect at the next dialog.
platform::FileDialogs& fileDialogs() {
  platform::FileDialogs* installed = services().find<platform::FileDialogs>();
  return installed ? *installed : platform::systemFileDialogs();
}

ScriptString* runDialog(bool save, ScriptString* title, ScriptString* initialFile, ScriptString* filter) {
  platform::FileDialogRequest request;
  request.save = save;
  request.title = toUtf8OrEmpty(title);
  request.initialFile = toUtf8OrEmpty(initialFile);
  request.filter = toUtf8OrEmpty(filter);
  std::string path;
  // Cancelling returns null silently, while unavailable leaves the switch to reach the warning
  // below and then returns null too. The caller gets the same result, so only the log tells them
  // apart.
  switch (fileDialogs().run(request, &path)) {
    case platform::FileDialogOutcome::chosen:
      return scriptStringFromStdString(path);
    case platform::FileDialogOutcome::cancelled:
      return nullptr;
    case platform::FileDialogOutcome::unavailable:
      break;
  }
  logPrintf(kLogWarning, "%s", save ? "io.save_as_dialog failed, no display." : "io.open_dialog failed, no display.");
  return nullptr;
}

}  // namespace

// The record is unused: the dialog neither reads nor changes any state of the IO object.
ScriptString* ioOpenDialog(IoRecord*, ScriptString* title, ScriptString* initialFile, ScriptString* filter) {
  return runDialog(false, title, initialFile, filter);
}

ScriptString* ioSaveAsDialog(IoRecord*, ScriptString* title, ScriptString* initialFile, ScriptString* filter) {
  return runDialog(true, title, initialFile, filter);
}

}  // namespace quarix
