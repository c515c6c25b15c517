/*
 * Carries out the methods and member callbacks of SYSTEM, mostly by passing them on to the
 * environment, the display service or the power service. A change callback runs after the store,
 * so it reads the new value from the record and pushes it outward. The callbacks that read the
 * record check it with present first, while the natives ignore their receiver. The one piece of
 * shared state is workAreaRead, which marks the record whose work area has been read: a read or a
 * change of display sets it, and systemWorkareaUnread clears it.
 */
#include "objects/system/system_natives.h"

#include <atomic>
#include <string>
#include <vector>

#include "objects/core/map_support.h"
#include "objects/system/platform_services.h"
#include "platform/network_interfaces.h"
#include "objects/system/locale_info.h"
#include "support/locale_ids.h"
#include "support/log.h"
#include "support/process_info.h"

namespace quarix {

namespace {

// The text is passed as an argument and not as the format, so a percent sign in it would print as
// it stands.
void warnDeprecated(const char* text) { logPrintf(kLogWarning, "%s", text); }

ScriptString* textOf(const std::string& utf8) { return scriptStringFromStdString(utf8); }

// Keeps the order of the texts. An empty vector still goes to stringList, as an empty list of
// items.
MapHandle* listOf(const std::vector<std::string>& texts) {
  std::vector<ScriptString*> items;
  items.reserve(texts.size());
  for (const std::string& text : texts) items.push_back(textOf(text));
  return stringList(items);
}

// The record whose work area has been read (there is one SYSTEM record in
// a process).
std::atomic<const SystemRecord*> workAreaRead{nullptr};

void readWorkAreaInto(SystemRecord* system) {
  // The mark is set before the reading is tried. A failed reading therefore counts as done: the
  // record keeps the values it had, and later gets do not ask the window system again.
  workAreaRead.store(system);
  platform::WorkArea area;
  if (!displayInfo().readWorkArea(&area)) return;
  system->workareaPosition = Vec2{static_cast<float>(area.left), static_cast<float>(area.top)};
  // The service reports edges, and the record holds a corner and a size. Edges of left 0, top 25,
  // right 1920 and bottom 1080 give the position (0, 25) and the size (1920, 1055).
  system->workareaSize =
      Vec2{static_cast<float>(area.right - area.left), static_cast<float>(area.bottom - area.top)};
}

// Guards the callbacks that use the record. The name goes into the log to tell which callback was
// called without one, and the caller then returns without doing anything.
bool present(const SystemRecord* system, const char* name) {
  if (system) return true;
  logPrintf(kLogError, "%s: no SYSTEM record", name);
  return false;
}

}  // namespace

void systemOnSetWindowPosition(SystemRecord* system) {
  // The warning comes before the check of the record, so it is logged on each call, even one
  // without a record. The other deprecated window callbacks keep this order.
  warnDeprecated("system.window_position deprecated, use window.position instead.");
  if (!present(system, "on_set_window_position")) return;
  systemEnvironment().windowSetPosition(system->windowPosition.x, system->windowPosition.y);
}

void systemOnSetWindowSize(SystemRecord* system) {
  warnDeprecated("system.window_size deprecated, use window.size instead.");
  if (!present(system, "on_set_window_size")) return;
  systemEnvironment().windowSetSize(system->windowSize.x, system->windowSize.y);
}

void systemOnSetWindowScale(SystemRecord* system) {
  warnDeprecated("system.window_scale deprecated, use window.scale instead.");
  if (!present(system, "on_set_window_scale")) return;
  systemEnvironment().windowSetScale(system->windowScale.x, system->windowScale.y);
}

void systemOnSetWindowColor(SystemRecord* system) {
  warnDeprecated("system.window_color deprecated, use window.color instead.");
  if (!present(system, "on_set_window_color")) return;
  systemEnvironment().windowSetColor(system->windowColor);
}

void systemOnSetWindowTitle(SystemRecord* system) {
  warnDeprecated("system.window_title deprecated, use window.title instead.");
  if (!present(system, "on_set_window_title")) return;
  systemEnvironment().windowSetTitle(system->windowTitle);
}

void systemOnSetWindowDecorations(SystemRecord* system) {
  warnDeprecated("system.window_decorations deprecated, use window.decorations instead.");
  if (!present(system, "on_set_window_decorations")) return;
  systemEnvironment().windowSetDecorations(system->windowDecorations);
}

void systemOnSetWindowState(SystemRecord* system) {
  warnDeprecated(
      "system.window_state deprecated, use window.minimize(), window.maximize(), window.restore(), and "
      "window.state instead.");
  if (!present(system, "on_set_window_state")) return;
  SystemEnvironment& environment = systemEnvironment();
  // 0 restores, 1 minimizes and 2 maximizes the window. Another number leaves the window alone
  // without a message, though the record still holds it, since the store came before the callback.
  switch (system->windowState) {
    case 0: return environment.windowRestore();
    case 1: return environment.windowMinimize();
    case 2: return environment.windowMaximize();
    default: return;
  }
}

void systemOnSetWorkarea(SystemRecord*) {}

void systemOnGetWorkarea(SystemRecord* system) {
  if (!present(system, "on_get_workarea")) return;
  // Only the first get for a record reaches the window system; later ones use the stored values
  // until the mark is cleared or moves to another record.
  if (workAreaRead.load() != system) readWorkAreaInto(system);
}

void systemWorkareaUnread(SystemRecord* system) {
  const SystemRecord* expected = system;
  // Clears the mark only if it names this record, so resetting one record does not disturb
  // another's reading. Without this step, a record set back to zeros at the same address would
  // still count as read and keep its zeros.
  workAreaRead.compare_exchange_strong(expected, nullptr);
}

void systemOnSetLocale(SystemRecord* system) {
  if (!present(system, "on_set_locale")) return;
  // The LCID has to be stored first, because localeInfoReadLanguage gets only the locale_info and
  // not the locale name. The layers are told last, so their handlers find the new values.
  system->localeInfo.lcid = lcidFromLanguageName(toUtf8OrEmpty(system->locale));
  localeInfoReadLanguage(&system->localeInfo);
  // The process-wide record belongs to no layer: every root layer hears it.
  systemEnvironment().postLocaleChangeToRootLayers();
}

void systemOnSetDesktopDevice(SystemRecord* system) {
  if (!present(system, "on_set_desktop_device")) return;
  int32_t x = 0, y = 0, width = 0, height = 0, bits = 0;
  // A result of 0 means the mode was read. With another result, the desktop position and size keep
  // their earlier values.
  if (currentDisplayMode(x, y, width, height, bits, toWideOrEmpty(system->desktopDevice)) == 0) {
    system->desktopPosition = Vec2{static_cast<float>(x), static_cast<float>(y)};
    system->desktopSize = Vec2{static_cast<float>(width), static_cast<float>(height)};
  }
  // Runs even when the mode could not be read, and reads the work area again although the record
  // may already be marked as read.
  readWorkAreaInto(system);
}

void systemOnSetCursor(SystemRecord* system) {
  if (!present(system, "on_set_cursor")) return;
  systemEnvironment().setCursor(system->cursor);
}

void systemOnSetTargetFps(SystemRecord* system) {
  if (!present(system, "on_set_target_fps")) return;
  // The rate goes to the running layer, just as systemTime asks the running layer for its time.
  systemEnvironment().setRunningLayerFrameRate(system->targetFps);
}

void systemOnSetAllowAutoPlay(SystemRecord* system) {
  if (!present(system, "on_set_allow_auto_play")) return;
  systemEnvironment().setAutoPlayAllowed(system->allowAutoPlay);
}

uint32_t systemTime(SystemRecord*) { return systemEnvironment().runningLayerTime(); }

void systemQuit(SystemRecord*) { systemEnvironment().quit(); }

void systemSuspendGsa(SystemRecord*, bool) {}

bool systemIsGsaRunning(SystemRecord*) { return false; }

void systemSetTouchMode(SystemRecord*, int32_t mode) { systemEnvironment().setTouchMode(mode); }

void systemRestoreTouchMode(SystemRecord*) { systemEnvironment().resetTouchMode(); }

MapHandle* systemMacAddresses(SystemRecord*) {
  std::vector<platform::InterfaceAddress> interfaces;
  // A failure gives null and a log entry, while a successful reading without addresses gives an
  // empty list, so a script can tell the two apart.
  if (!platform::readInterfaceAddresses(&interfaces)) {
    logLastError(kLogWarning, "getifaddrs");
    return nullptr;
  }
  return listOf(platform::macAddressTexts(interfaces));
}

// The names come from displayInfo(), so a display service installed in the registry also decides
// this list.
MapHandle* systemDesktopDevices(SystemRecord*) { return listOf(displayInfo().displayDeviceNames()); }

bool systemFontFamilyExists(SystemRecord*, ScriptString* family) {
  return systemEnvironment().fontFamilyExists(toUtf8OrEmpty(family));
}

ScriptString* systemDx10DefaultEffect(SystemRecord*) { return nullptr; }

// Only hibernate has an effect. The last two parameters keep the script signature but are not
// used.
bool systemSetSuspendState(SystemRecord*, bool hibernate, bool, bool) {
  const platform::SuspendResult result = power().suspend(hibernate);
  // The reason for a refusal goes only to the log. The script gets nothing but true or false.
  if (!result.refusal.empty()) logPrintf(kLogWarning, "set_suspend_state: %s", result.refusal.c_str());
  return result.done;
}

void systemWindowToFront(SystemRecord*) {
  // This method and those below it log a warning on each call and then forward to the environment.
  // They do not touch the record, so they need no check for it.
  warnDeprecated("system.window_to_front() deprecated, use window.to_front() instead.");
  systemEnvironment().windowToFront();
}

void systemWindowToBack(SystemRecord*) {
  warnDeprecated("system.window_to_back() deprecated, use window.to_back() instead.");
  systemEnvironment().windowToBack();
}

void systemWindowToFrontmost(SystemRecord*) {
  warnDeprecated("system.window_to_frontmost() deprecated, use window.to_frontmost() instead.");
  systemEnvironment().windowToFrontmost();
}

void systemWindowMove(SystemRecord*, int32_t x, int32_t y, int32_t width, int32_t height) {
  warnDeprecated("system.window_move() deprecated, use window.move() instead.");
  systemEnvironment().windowMove(x, y, width, height);
}

void systemSetGlassMargins(SystemRecord*, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  warnDeprecated("system.set_glass_margins() deprecated, use window.glass_margins() instead.");
  systemEnvironment().windowGlassMargins(left, top, right, bottom);
}

int32_t systemDriveUnmount(SystemRecord*, ScriptString* drive) {
  warnDeprecated("system.drive_unmount() deprecated, use io.drive_unmount() instead.");
  // The drive is handed on as a script string, without conversion, and the result comes back
  // unchanged.
  return systemEnvironment().ioDriveUnmount(drive);
}

MapHandle* systemAllDrives(SystemRecord*) {
  warnDeprecated("system.all_drives() deprecated, use io.all_drives() instead.");
  // The map comes from the environment and is passed on as it is, unlike the lists above, which
  // listOf builds here.
  return systemEnvironment().ioAllDrives();
}

MapHandle* systemRemovableDrives(SystemRecord*) {
  warnDeprecated("system.removable_drives() deprecated, use io.removable_drives() instead.");
  return systemEnvironment().ioRemovableDrives();
}

MapHandle* systemCdromDrives(SystemRecord*) {
  warnDeprecated("system.cdrom_drives() deprecated, use io.cdrom_drives() instead.");
  return systemEnvironment().ioCdromDrives();
}

}  // namespace quarix
