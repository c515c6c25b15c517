// File dialogs drawn by GTK 3 (gtk_toolkit.h), run on the script's thread,
// which waits in the dialog's own loop until the user answers.
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/dynamic_library.h"
#include "platform/file_dialog_filter.h"
#include "platform/file_dialogs.h"
#include "platform/linux/gtk_toolkit.h"

namespace quarix::platform {

namespace {

// The toolkit's few entry points by their C signatures, objects opaque.
using Widget = void;
using Filter = void;
constexpr int kActionOpen = 0;
constexpr int kActionSave = 1;
constexpr int kResponseAccept = -3;
constexpr int kResponseCancel = -6;

struct Gtk {
  Widget* (*chooserDialogNew)(const char*, Widget*, int, const char*, ...) = nullptr;
  void (*widgetShow)(Widget*) = nullptr;
  void* (*widgetWindow)(Widget*) = nullptr;
  uint32_t (*serverTime)(void*) = nullptr;
  void (*windowPresentWithTime)(Widget*, uint32_t) = nullptr;
  int (*dialogRun)(Widget*) = nullptr;
  char* (*getFilename)(Widget*) = nullptr;
  int (*setFilename)(Widget*, const char*) = nullptr;
  int (*setCurrentFolder)(Widget*, const char*) = nullptr;
  void (*setCurrentName)(Widget*, const char*) = nullptr;
  void (*setOverwriteConfirmation)(Widget*, int) = nullptr;
  Filter* (*filterNew)() = nullptr;
  void (*filterSetName)(Filter*, const char*) = nullptr;
  void (*filterAddPattern)(Filter*, const char*) = nullptr;
  void (*addFilter)(Widget*, Filter*) = nullptr;
  void (*widgetDestroy)(Widget*) = nullptr;
  int (*eventsPending)() = nullptr;
  int (*mainIteration)() = nullptr;
  void (*freeText)(void*) = nullptr;
  bool loaded = false;
};

const Gtk& gtk() {
  return bindOnce<Gtk>("libgtk-3.so.0", [](const DynamicLibrary& so, Gtk& g) {
    // GDK's and GLib's entry points come through GTK's own dependencies.
    return so.bind("gtk_file_chooser_dialog_new", &g.chooserDialogNew) && so.bind("gtk_widget_show", &g.widgetShow) &&
           so.bind("gtk_widget_get_window", &g.widgetWindow) && so.bind("gdk_x11_get_server_time", &g.serverTime) &&
           so.bind("gtk_window_present_with_time", &g.windowPresentWithTime) &&
           so.bind("gtk_dialog_run", &g.dialogRun) && so.bind("gtk_file_chooser_get_filename", &g.getFilename) &&
           so.bind("gtk_file_chooser_set_filename", &g.setFilename) &&
           so.bind("gtk_file_chooser_set_current_folder", &g.setCurrentFolder) &&
           so.bind("gtk_file_chooser_set_current_name", &g.setCurrentName) &&
           so.bind("gtk_file_chooser_set_do_overwrite_confirmation", &g.setOverwriteConfirmation) &&
           so.bind("gtk_file_filter_new", &g.filterNew) && so.bind("gtk_file_filter_set_name", &g.filterSetName) &&
           so.bind("gtk_file_filter_add_pattern", &g.filterAddPattern) &&
           so.bind("gtk_file_chooser_add_filter", &g.addFilter) && so.bind("gtk_widget_destroy", &g.widgetDestroy) &&
           so.bind("gtk_events_pending", &g.eventsPending) && so.bind("gtk_main_iteration", &g.mainIteration) &&
           so.bind("g_free", &g.freeText);
  });
}

// The desktop's patterns match without case: each letter becomes a class
// of both its cases.
std::string caselessPattern(std::string_view pattern) {
  std::string result;
  for (const char c : pattern) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && std::isalpha(byte)) {
      result += '[';
      result += static_cast<char>(std::tolower(byte));
      result += static_cast<char>(std::toupper(byte));
      result += ']';
    } else {
      result += c;
    }
  }
  return result;
}

void addFilters(Widget* dialog, const std::string& text) {
  const Gtk& g = gtk();
  for (const FileDialogFilter& filter : parseFileDialogFilter(text)) {
    Filter* entry = g.filterNew();
    g.filterSetName(entry, filter.description.c_str());
    for (const std::string& pattern : filter.patterns) g.filterAddPattern(entry, caselessPattern(pattern).c_str());
    g.addFilter(dialog, entry);
  }
}

bool isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The dialog opens where the initial file lies: in it when it is a folder,
// on it when it exists, else in its folder with its name offered for saving.
// Relative names are taken from the working directory, which stays put.
void placeInitialFile(Widget* dialog, const std::string& initialFile, bool save) {
  if (initialFile.empty()) return;
  const Gtk& g = gtk();
  std::error_code ignored;
  const std::filesystem::path file = std::filesystem::absolute(initialFile, ignored).lexically_normal();
  if (file.empty()) return;
  if (isDirectory(file)) {
    g.setCurrentFolder(dialog, file.c_str());
    return;
  }
  if (std::filesystem::exists(file, ignored)) {
    g.setFilename(dialog, file.c_str());
    return;
  }
  const std::filesystem::path folder = file.parent_path();
  if (isDirectory(folder)) g.setCurrentFolder(dialog, folder.c_str());
  if (save && file.has_filename()) g.setCurrentName(dialog, file.filename().c_str());
}

class GtkFileDialogs final : public FileDialogs {
public:
  FileDialogOutcome run(const FileDialogRequest& request, std::string* path) override {
    // One dialog at a time: GTK is not to be entered from two threads.
    const std::lock_guard<std::mutex> guard(gtkLock());
    if (!gtkStarted()) return FileDialogOutcome::unavailable;
    const Gtk& g = gtk();
    Widget* dialog = g.chooserDialogNew(request.title.c_str(), nullptr, request.save ? kActionSave : kActionOpen,
                                        "_Cancel", kResponseCancel, request.save ? "_Save" : "_Open", kResponseAccept,
                                        static_cast<const char*>(nullptr));
    if (dialog == nullptr) return FileDialogOutcome::unavailable;
    if (request.save) g.setOverwriteConfirmation(dialog, 1);
    addFilters(dialog, request.filter);
    placeInitialFile(dialog, request.initialFile, request.save);
    // Shown, then raised and given the keyboard: without a window manager
    // nobody else moves the focus off the engine's window. The request
    // carries the server's time now: the toolkit's own last time (from an
    // earlier dialog) is older than the engine's latest focus change, and
    // the server would ignore it.
    g.widgetShow(dialog);
    void* shown = g.widgetWindow(dialog);
    g.windowPresentWithTime(dialog, shown ? g.serverTime(shown) : 0);
    FileDialogOutcome outcome = FileDialogOutcome::cancelled;
    if (g.dialogRun(dialog) == kResponseAccept) {
      if (char* chosen = g.getFilename(dialog)) {
        *path = chosen;
        g.freeText(chosen);
        outcome = FileDialogOutcome::chosen;
      }
    }
    g.widgetDestroy(dialog);
    // Let the dialog's window actually go before the caller draws again.
    while (g.eventsPending()) g.mainIteration();
    return outcome;
  }
};

}  // namespace

FileDialogs& systemFileDialogs() {
  static GtkFileDialogs service;
  return service;
}

}  // namespace quarix::platform
