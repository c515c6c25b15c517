// What the runtime natives ask of the window: focus, the clipboard and
// message boxes go to the window manager, on its thread, and so does a
// drag of a text out of the window. No drag image or caption is drawn yet
// (-1).
#include "window/script/script_window_host.h"

#include "objects/core/script_host.h"
#include "objects/system/desktop_natives.h"
#include "support/log.h"
#include "support/text_encoding.h"
#include "support/service_registry.h"
#include "window/script/window_record.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

class WindowScriptHost : public ScriptWindowHost {
public:
  void focus() override {
    if (WindowManager* manager = actingWindowManager()) manager->focus(true);
  }
  int32_t startDrag(const std::u16string& text) override {
    WindowManager* manager = actingWindowManager();
    if (manager == nullptr) return -1;
    int32_t result = -1;
    manager->runOnWindowThread([&] { result = manager->startDrag(text); });
    // The drag runs on; it starting or not, the call itself has done its part.
    return result == 0 ? 0 : -1;
  }
  int32_t setDragImage(void*) override { return -1; }
  int32_t setDragDescription(const std::u16string&) override { return -1; }
  bool setClipboardText(const std::u16string& text) override {
    WindowManager* manager = actingWindowManager();
    if (manager == nullptr) return false;
    int32_t result = -1;
    manager->runOnWindowThread([&] { result = manager->setClipboardText(text); });
    return result == 0;
  }
  bool getClipboardText(std::u16string* text) override {
    WindowManager* manager = actingWindowManager();
    if (manager == nullptr || text == nullptr) return false;
    bool read = false;
    manager->runOnWindowThread([&] { read = manager->clipboardText(*text); });
    return read;
  }
  int32_t messageBox(const std::u16string& caption, const std::u16string& text, int32_t type) override {
    int32_t answer = -1;
    if (WindowManager* manager = actingWindowManager()) {
      manager->runOnWindowThread([&] { answer = manager->messageBox(caption, text, type); });
    }
    if (answer >= 0) return answer;
    answer = defaultMessageBoxAnswer(type);
    logPrintf(kLogWarning, "message_box without a window: '%s': '%s'; answered %d.", wideStringToUtf8(caption).c_str(),
              wideStringToUtf8(text).c_str(), answer);
    return answer;
  }
};

}  // namespace

void installScriptWindowHost() {
  static WindowScriptHost host;
  services().install<ScriptWindowHost>(&host);
}

}  // namespace quarix
