/*
 * Native functions for scripts, each turning script strings and values into a call on the log, the
 * clock, the system or a host object. Message boxes, clipboard and drags ask for the window host
 * on each call; without one, a message box gets its default answer, the clipboard moves to a
 * string in this process, and a drag call returns -1. The in-process clipboard is shared under its
 * mutex, while the profile stack and table have no lock. Profiling needs a profileEnter before its
 * profileLeave, and both work on that shared stack.
 */
#include "objects/misc_natives.h"

#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <ifaddrs.h>
#include <net/if.h>

#include "objects/script_host.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/process_info.h"
#include "support/random_bytes.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

using ProfileClock = std::chrono::steady_clock;

// Start times of the sections still open, innermost last. Labels are not kept here, so a leave
// closes the latest enter whatever label either was given.
std::vector<ProfileClock::time_point> profileStack;
std::map<std::string, ProfileRecord> profileTable;

// The clipboard of a process without a window.
std::mutex localClipboardMutex;
std::u16string localClipboard;

std::string textOrNull(const ScriptString* text) { return text == nullptr ? "(null)" : toUtf8OrEmpty(text); }

// The count must match the pointers really passed, since va_arg cannot tell where the list ends.
// The caller keeps va_start and va_end around this call; a count of zero or less gives an empty
// text.
std::string joinedStrings(int32_t count, va_list parts) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) text += textOrNull(va_arg(parts, const ScriptString*));
  return text;
}

bool tracedByDebugger() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The prefix is 10 characters long and stoi skips the tab after it, so "TracerPid:\t0" reads
    // as 0 and means no tracer.
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  }
  return false;
}

// The button a message box answers with when nobody can click: its default
// button (MB_DEFBUTTON1..3) among the buttons of its set (MB_OK ...).
int32_t defaultMessageBoxAnswer(int32_t type) {
  // Rows are button sets and columns are button positions. Sets with fewer than three buttons
  // repeat one, so each column holds an answer the set can give.
  static constexpr int32_t kButtons[][3] = {
      {1, 1, 1},    // MB_OK: IDOK
      {1, 2, 2},    // MB_OKCANCEL: IDOK, IDCANCEL
      {3, 4, 5},    // MB_ABORTRETRYIGNORE
      {6, 7, 2},    // MB_YESNOCANCEL
      {6, 7, 7},    // MB_YESNO
      {4, 2, 2},    // MB_RETRYCANCEL
      {2, 10, 11},  // MB_CANCELTRYCONTINUE
  };
  // The low four bits pick the set and bits 8 to 11 the default button. For type 0x104 the set is
  // 4 and the button 1, which answers 7. An unknown set answers 1, and a button past the third
  // falls back to the first.
  const int32_t set = type & 0xF;
  const int32_t button = (type >> 8) & 0xF;
  if (set > 6) return 1;
  return kButtons[set][button > 2 ? 0 : button];
}

}  // namespace

void sourceLine(const char* file, int32_t line) { logPrintf(kLogAlways, "%s:%d", file ? file : "(null)", line); }

void printString(const ScriptString* text) { logPrintf(kLogRaw, "%s", textOrNull(text).c_str()); }

void printList(int32_t count, ...) {
  va_list parts;
  va_start(parts, count);
  const std::string text = joinedStrings(count, parts);
  va_end(parts);
  // The joined text goes in as an argument, not as the format, so a percent sign in a script's
  // string is printed as it stands.
  logPrintf(kLogRaw, "%s", text.c_str());
}

void printLine(int32_t count, ...) {
  va_list parts;
  va_start(parts, count);
  const std::string text = joinedStrings(count, parts);
  va_end(parts);
  logPrintf(kLogRaw, "%s\n", text.c_str());
}

void debugString(const ScriptString* text) { logPrintf(kLogAlways, "%s", textOrNull(text).c_str()); }

void flushAll() { std::fflush(nullptr); }

// SIGTRAP ends a process by default when no debugger takes it, hence the check before raising.
void debugBreak() {
  if (tracedByDebugger()) {
    std::raise(SIGTRAP);
    return;
  }
  logPrintf(kLogWarning, "debugbreak: no debugger is attached; going on.");
}

void profileEnter(const char*) { profileStack.push_back(ProfileClock::now()); }

void profileLeave(const char* label) {
  // Read before any other work, so the bookkeeping below is not counted in the section.
  const ProfileClock::time_point now = ProfileClock::now();
  if (profileStack.empty()) {
    logPrintf(kLogWarning, "profile_leave('%s') without a matching profile_enter.", label ? label : "(null)");
    return;
  }
  const ProfileClock::time_point start = profileStack.back();
  profileStack.pop_back();
  // The first leave of a label creates its zeroed record, and a null label counts under the empty
  // one. Time includes nested sections: enter at 0 s, enter at 2 s, leave "b" at 5 s and leave "a"
  // at 6 s add 3 to b and 6 to a.
  ProfileRecord& record = profileTable[label ? label : ""];
  record.seconds += std::chrono::duration<float>(now - start).count();
  record.calls += 1;
}

ProfileRecord profileRecord(const std::string& label) {
  // Looks up with find because indexing the map would add an empty record for each label asked
  // about.
  auto entry = profileTable.find(label);
  return entry == profileTable.end() ? ProfileRecord{} : entry->second;
}

uint32_t uptimeNative() { return currentMilliseconds(); }
double fuptimeNative() { return elapsedMilliseconds(); }
void sleepNative(uint32_t milliseconds) { sleepMilliseconds(milliseconds); }

ScriptString* createGuid() {
  uint8_t bytes[16];
  randomBytes(sizeof bytes, bytes);
  // Only the high four bits are replaced: 0xAB becomes 0x4B. The next line replaces the top two
  // bits of its byte, so 0xFF becomes 0xBF.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
  char text[40];
  std::snprintf(text, sizeof text,
                "{%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x}", bytes[0], bytes[1],
                bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11],
                bytes[12], bytes[13], bytes[14], bytes[15]);
  return scriptStringFromUtf8(text);
}

// True when some interface other than loopback is up and running; no remote host is contacted. A
// failed query counts as offline.
bool isOnline() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  bool online = false;
  for (const ifaddrs* entry = interfaces; entry != nullptr && !online; entry = entry->ifa_next) {
    // getifaddrs may list an interface without an address; such entries do not count.
    if (entry->ifa_addr == nullptr) continue;
    const unsigned flags = entry->ifa_flags;
    online = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(interfaces);
  return online;
}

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
      // Together with the loop's own step this passes all three characters of "(c)". Near the end
      // compare sees a shorter remainder, which never matches.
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
    // A failed read gives empty text, the same as an empty clipboard.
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

int32_t evalNative(const ScriptString* text) {
  ScriptLayerHost* layer = runningLayerHost();
  if (layer == nullptr) {
    logPrintf(kLogWarning, "eval: no layer is running.");
    return -1;
  }
  return layer->eval(toUtf8OrEmpty(text) + "\n");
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

VAR* raiseNative(int32_t count, const char* method, ...) {
  std::vector<VAR*> values;
  va_list arguments;
  va_start(arguments, method);
  // The count includes the method name, so a count of 3 reads two values: the target and one
  // argument.
  for (int32_t i = 1; i < count; ++i) values.push_back(va_arg(arguments, VAR*));
  va_end(arguments);

  // The target must hold a record of a class (class codes are not negative).
  const VAR* target = values.empty() ? nullptr : values.front();
  void* record = target != nullptr && target->type >= 0 ? target->payload.pointer : nullptr;
  ScriptLayerHost* layer = nullptr;
  if (record != nullptr) {
    // The layer that owns the object gets the call; an object without one uses the running layer.
    void* owner = static_cast<ObjectHeaderLayout*>(record)->layer;
    layer = owner != nullptr ? layerHostOf(owner) : runningLayerHost();
  }
  const std::string name = method != nullptr ? method : "";
  // The target is dropped from the arguments because it travels as the record. A missing layer and
  // a refused call end in the same warning.
  if (layer == nullptr || !layer->invokeByName(record, name, std::vector<VAR*>(values.begin() + (values.empty() ? 0 : 1), values.end()))) {
    logPrintf(kLogWarning, "raise('%s'): can only raise object methods.", name.c_str());
  }
  return nullptr;
}

// These four answer null or false without logging, unlike encrypt and decrypt below.
ScriptString* quoteNative(const ScriptString*) { return nullptr; }
ScriptString* unquoteNative(const ScriptString*) { return nullptr; }
ScriptString* eregReplace(const ScriptString*, const ScriptString*, const ScriptString*, bool) { return nullptr; }
bool eregNative(const ScriptString*, const ScriptString*) { return false; }

ScriptString* encryptNative(const ScriptString*, const ScriptString*) {
  logPrintf(kLogWarning, "encrypt is not available.");
  return nullptr;
}

ScriptString* decryptNative(const ScriptString*, const ScriptString*) {
  logPrintf(kLogWarning, "decrypt is not available.");
  return nullptr;
}

}  // namespace quarix
