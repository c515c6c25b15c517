#include "objects/system/desktop_natives.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "net/http/http_curl.h"
#include "objects/core/script_host.h"
#include "support/log.h"
#include "support/process_info.h"
#include "support/random_bytes.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

// The clipboard of a process without a window.
std::mutex localClipboardMutex;
std::u16string localClipboard;

}  // namespace

// The button a message box answers with when nobody can click: its default
// button (MB_DEFBUTTON1..3) among the buttons of its set (MB_OK ...).
int32_t defaultMessageBoxAnswer(int32_t type) {
  static constexpr int32_t kButtons[][3] = {
      {1, 1, 1},    // MB_OK: IDOK
      {1, 2, 2},    // MB_OKCANCEL: IDOK, IDCANCEL
      {3, 4, 5},    // MB_ABORTRETRYIGNORE
      {6, 7, 2},    // MB_YESNOCANCEL
      {6, 7, 7},    // MB_YESNO
      {4, 2, 2},    // MB_RETRYCANCEL
      {2, 10, 11},  // MB_CANCELTRYCONTINUE
  };
  const int32_t set = type & 0xF;
  const int32_t button = (type >> 8) & 0xF;
  if (set > 6) return 1;
  return kButtons[set][button > 2 ? 0 : button];
}

ScriptString* createGuid() {
  uint8_t bytes[16];
  randomBytes(sizeof bytes, bytes);
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
  char text[40];
  std::snprintf(text, sizeof text,
                "{%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x}", bytes[0], bytes[1],
                bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11],
                bytes[12], bytes[13], bytes[14], bytes[15]);
  return scriptStringFromUtf8(text);
}

// An interface up with an address and a default route: the machine can
// reach beyond its own network.
bool isOnline() { return net::isInternetConnected(); }

int32_t messageBox(const ScriptString* caption, const ScriptString* text, int32_t type) {
  if (ScriptWindowHost* window = scriptWindowHost()) {
    return window->messageBox(toWideOrEmpty(caption), toWideOrEmpty(text), type);
  }
  const int32_t answer = defaultMessageBoxAnswer(type);
  logPrintf(kLogWarning, "message_box without a window: '%s': '%s'; answered %d.", toUtf8OrEmpty(caption).c_str(),
            toUtf8OrEmpty(text).c_str(), answer);
  return answer;
}

ScriptString* copyrightInfo() {
  const std::u16string banner = versionBanner();
  std::u16string text;
  for (size_t i = 0; i < banner.size(); ++i) {
    if (banner.compare(i, 3, u"(c)") == 0) {
      text += u'\u00A9';
      i += 2;
    } else {
      text += banner[i];
    }
  }
  return scriptStringFromWide(text);
}

void setClipboardText(const std::u16string& text) {
  if (ScriptWindowHost* window = scriptWindowHost()) {
    window->setClipboardText(text);
    return;
  }
  std::lock_guard<std::mutex> lock(localClipboardMutex);
  localClipboard = text;
}

std::u16string getClipboardText() {
  if (ScriptWindowHost* window = scriptWindowHost()) {
    std::u16string text;
    return window->getClipboardText(&text) ? text : std::u16string();
  }
  std::lock_guard<std::mutex> lock(localClipboardMutex);
  return localClipboard;
}

void toClipboard(const ScriptString* text) { setClipboardText(toWideOrEmpty(text)); }

ScriptString* fromClipboard() {
  const std::u16string text = getClipboardText();
  // The text up to its terminating zero, as the clipboard holds it.
  return scriptStringFromWide(std::u16string_view(text).substr(0, text.find(u'\0')));
}

int32_t dragText(const ScriptString* text) {
  ScriptWindowHost* window = scriptWindowHost();
  return window == nullptr ? -1 : window->startDrag(toWideOrEmpty(text));
}

int32_t setDragImage(void* imageSource) {
  ScriptWindowHost* window = scriptWindowHost();
  return window == nullptr ? -1 : window->setDragImage(imageSource);
}

int32_t setDragDescription(const ScriptString* text) {
  ScriptWindowHost* window = scriptWindowHost();
  return window == nullptr ? -1 : window->setDragDescription(toWideOrEmpty(text));
}

}  // namespace quarix
