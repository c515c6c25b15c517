/*
 * Describes the SYSTEM record to the script side and gives it its starting values. Constant tables
 * hold script names, types, byte offsets and optional change callbacks, and a further table maps
 * extra names onto parts of SYSTEM members by index, so table order matters as much as content.
 * initSystem fills a record in one pass from fixed defaults, the display, the locale, the platform
 * folders and the start-up facts, using the same initialisers that TUNING and STATE offer on their
 * own. STATE can be read again later through the refresh functions, which keep the old values when
 * a reading fails.
 */
#include "objects/system/system_record.h"

#include <iterator>

#include "script/type_code.h"
#include "objects/system/locale_info.h"
#include "objects/system/system_natives.h"
#include "objects/time/tween.h"
#include "objects/system/platform_services.h"
#include "support/locale_ids.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/process_info.h"
#include "support/service_registry.h"
#include "support/special_folders.h"

namespace quarix {

namespace {

// Erases the callback's signature so that it fits the single void* column of RecordMember. The
// type is lost at this point, so code that calls through the pointer has to cast it back to the
// exact function type first. C++ supports this cast only conditionally; POSIX and Windows both
// allow it.
template <typename F>
void* onSet(F* callback) {
  return reinterpret_cast<void*>(callback);
}

// Row order is part of the contract: kSystemFields refers to these rows by position, counted from
// 0, while the numbers beside the struct members count from 1, so "path" is 24 there and index 23
// here. The type code has to match the C++ type at the offset, since the offset alone carries no
// type. Embedded records use kTypeNone plus a class name. Both workarea members share one
// callback, so a change to either runs the same routine. A null last column means that no change
// routine is registered for the member.
const RecordMember kSystemMembers[] = {
    {"window_position", kTypeVec2, nullptr, offsetof(SystemRecord, windowPosition), onSet(systemOnSetWindowPosition)},
    {"window_size", kTypeVec2, nullptr, offsetof(SystemRecord, windowSize), onSet(systemOnSetWindowSize)},
    {"progress_bar_position", kTypeVec2, nullptr, offsetof(SystemRecord, progressBarPosition), nullptr},
    {"cursor_position", kTypeVec2, nullptr, offsetof(SystemRecord, cursorPosition), nullptr},
    {"syscursor_position", kTypeVec2, nullptr, offsetof(SystemRecord, syscursorPosition), nullptr},
    {"mouse0_position", kTypeVec2, nullptr, offsetof(SystemRecord, mouse0Position), nullptr},
    {"mouse1_position", kTypeVec2, nullptr, offsetof(SystemRecord, mouse1Position), nullptr},
    {"desktop_size", kTypeVec2, nullptr, offsetof(SystemRecord, desktopSize), nullptr},
    {"window_scale", kTypeVec2, nullptr, offsetof(SystemRecord, windowScale), onSet(systemOnSetWindowScale)},
    {"desktop_position", kTypeVec2, nullptr, offsetof(SystemRecord, desktopPosition), nullptr},
    {"mouse_scale", kTypeVec2, nullptr, offsetof(SystemRecord, mouseScale), nullptr},
    {"mouse_offset", kTypeVec2, nullptr, offsetof(SystemRecord, mouseOffset), nullptr},
    {"workarea_position", kTypeVec2, nullptr, offsetof(SystemRecord, workareaPosition), onSet(systemOnSetWorkarea)},
    {"workarea_size", kTypeVec2, nullptr, offsetof(SystemRecord, workareaSize), onSet(systemOnSetWorkarea)},
    {"touch_scale", kTypeVec2, nullptr, offsetof(SystemRecord, touchScale), nullptr},
    {"touch_offset", kTypeVec2, nullptr, offsetof(SystemRecord, touchOffset), nullptr},
    {"window_color", kTypeColor, nullptr, offsetof(SystemRecord, windowColor), onSet(systemOnSetWindowColor)},
    {"debug_color", kTypeColor, nullptr, offsetof(SystemRecord, debugColor), nullptr},
    {"window_title", kTypeString, nullptr, offsetof(SystemRecord, windowTitle), onSet(systemOnSetWindowTitle)},
    {"locale", kTypeString, nullptr, offsetof(SystemRecord, locale), onSet(systemOnSetLocale)},
    {"locale_info", kTypeNone, "locale_info", offsetof(SystemRecord, localeInfo), nullptr},
    {"tuning", kTypeNone, "TUNING", offsetof(SystemRecord, tuning), nullptr},
    {"state", kTypeNone, "STATE", offsetof(SystemRecord, state), nullptr},
    {"path", kTypeString, nullptr, offsetof(SystemRecord, path), nullptr},
    {"path_personal", kTypeString, nullptr, offsetof(SystemRecord, pathPersonal), nullptr},
    {"path_doc", kTypeString, nullptr, offsetof(SystemRecord, pathDoc), nullptr},
    {"path_my_documents", kTypeString, nullptr, offsetof(SystemRecord, pathMyDocuments), nullptr},
    {"path_my_music", kTypeString, nullptr, offsetof(SystemRecord, pathMyMusic), nullptr},
    {"path_my_video", kTypeString, nullptr, offsetof(SystemRecord, pathMyVideo), nullptr},
    {"path_my_pictures", kTypeString, nullptr, offsetof(SystemRecord, pathMyPictures), nullptr},
    {"path_my_appdata", kTypeString, nullptr, offsetof(SystemRecord, pathMyAppdata), nullptr},
    {"path_my_desktop", kTypeString, nullptr, offsetof(SystemRecord, pathMyDesktop), nullptr},
    {"path_shared_documents", kTypeString, nullptr, offsetof(SystemRecord, pathSharedDocuments), nullptr},
    {"path_shared_music", kTypeString, nullptr, offsetof(SystemRecord, pathSharedMusic), nullptr},
    {"path_shared_video", kTypeString, nullptr, offsetof(SystemRecord, pathSharedVideo), nullptr},
    {"path_shared_pictures", kTypeString, nullptr, offsetof(SystemRecord, pathSharedPictures), nullptr},
    {"path_shared_appdata", kTypeString, nullptr, offsetof(SystemRecord, pathSharedAppdata), nullptr},
    {"path_shared_desktop", kTypeString, nullptr, offsetof(SystemRecord, pathSharedDesktop), nullptr},
    {"path_windows", kTypeString, nullptr, offsetof(SystemRecord, pathWindows), nullptr},
    {"path_program_files", kTypeString, nullptr, offsetof(SystemRecord, pathProgramFiles), nullptr},
    {"path_program_files_x86", kTypeString, nullptr, offsetof(SystemRecord, pathProgramFilesX86), nullptr},
    {"path_fonts", kTypeString, nullptr, offsetof(SystemRecord, pathFonts), nullptr},
    {"hostname", kTypeString, nullptr, offsetof(SystemRecord, hostname), nullptr},
    {"default_font", kTypeString, nullptr, offsetof(SystemRecord, defaultFont), nullptr},
    {"os", kTypeString, nullptr, offsetof(SystemRecord, os), nullptr},
    {"version", kTypeString, nullptr, offsetof(SystemRecord, version), nullptr},
    {"desktop_device", kTypeString, nullptr, offsetof(SystemRecord, desktopDevice), onSet(systemOnSetDesktopDevice)},
    {"cursor", kTypeInt32, nullptr, offsetof(SystemRecord, cursor), onSet(systemOnSetCursor)},
    {"window_state", kTypeInt32, nullptr, offsetof(SystemRecord, windowState), onSet(systemOnSetWindowState)},
    {"window_decorations", kTypeInt32, nullptr, offsetof(SystemRecord, windowDecorations), onSet(systemOnSetWindowDecorations)},
    {"target_fps", kTypeInt32, nullptr, offsetof(SystemRecord, targetFps), onSet(systemOnSetTargetFps)},
    {"background_fps", kTypeInt32, nullptr, offsetof(SystemRecord, backgroundFps), nullptr},
    {"proxy", kTypeString, nullptr, offsetof(SystemRecord, proxy), nullptr},
    {"proxy_port", kTypeInt32, nullptr, offsetof(SystemRecord, proxyPort), nullptr},
    {"proxy_user", kTypeString, nullptr, offsetof(SystemRecord, proxyUser), nullptr},
    {"proxy_password", kTypeString, nullptr, offsetof(SystemRecord, proxyPassword), nullptr},
    {"PROXY_AUTH", kTypeString, nullptr, offsetof(SystemRecord, proxyAuth), nullptr},
    {"PROXY_AUTH_USER_PASSWORD", kTypeString, nullptr, offsetof(SystemRecord, proxyAuthUserPassword), nullptr},
    {"show_frames_per_second", kTypeBool, nullptr, offsetof(SystemRecord, showFramesPerSecond), nullptr},
    {"show_bounding_rectangle", kTypeBool, nullptr, offsetof(SystemRecord, showBoundingRectangle), nullptr},
    {"show_wireframe", kTypeBool, nullptr, offsetof(SystemRecord, showWireframe), nullptr},
    {"show_normals", kTypeBool, nullptr, offsetof(SystemRecord, showNormals), nullptr},
    {"show_skeleton", kTypeBool, nullptr, offsetof(SystemRecord, showSkeleton), nullptr},
    {"show_lights", kTypeBool, nullptr, offsetof(SystemRecord, showLights), nullptr},
    {"show_splash", kTypeBool, nullptr, offsetof(SystemRecord, showSplash), nullptr},
    {"show_progress_bar", kTypeBool, nullptr, offsetof(SystemRecord, showProgressBar), nullptr},
    {"show_spline_controls", kTypeBool, nullptr, offsetof(SystemRecord, showSplineControls), nullptr},
    {"is_tablet", kTypeBool, nullptr, offsetof(SystemRecord, isTablet), nullptr},
    {"has_ink_support", kTypeBool, nullptr, offsetof(SystemRecord, hasInkSupport), nullptr},
    {"cursor_visible", kTypeBool, nullptr, offsetof(SystemRecord, cursorVisible), nullptr},
    {"fullscreen", kTypeBool, nullptr, offsetof(SystemRecord, fullscreen), nullptr},
    {"vsync", kTypeBool, nullptr, offsetof(SystemRecord, vsync), nullptr},
    {"fsaa", kTypeBool, nullptr, offsetof(SystemRecord, fsaa), nullptr},
    {"has_quicktime", kTypeBool, nullptr, offsetof(SystemRecord, hasQuicktime), nullptr},
    {"allow_flicks", kTypeBool, nullptr, offsetof(SystemRecord, allowFlicks), nullptr},
    {"allow_screen_saver", kTypeBool, nullptr, offsetof(SystemRecord, allowScreenSaver), nullptr},
    {"allow_auto_play", kTypeBool, nullptr, offsetof(SystemRecord, allowAutoPlay), onSet(systemOnSetAllowAutoPlay)},
    {"ignore_touch_generated_mouse_events", kTypeBool, nullptr, offsetof(SystemRecord, ignoreTouchGeneratedMouseEvents), nullptr},
    {"user", kTypeString, nullptr, offsetof(SystemRecord, user), nullptr},
    {"sid", kTypeString, nullptr, offsetof(SystemRecord, sid), nullptr},
};
// Catches a row that was added or dropped, but not two rows that were swapped. After any
// reordering, check the path indices in kSystemFields by hand.
static_assert(std::size(kSystemMembers) == 80);

// Each path starts with a row index into kSystemMembers, and count says how many path entries are
// used. For example, "window_height" is {1, 1}: row 1 is window_size and component 1 is its second
// value. "geographical_location" is {20, 1}, member 1 of the embedded locale_info record.
// "path_desktop" has a count of 1, so it is simply another name for row 31, path_my_desktop, and
// its trailing 0 is filler.
const RecordField kSystemFields[] = {
    {"window_x", kTypeReal32, 2, {0, 0}},
    {"window_y", kTypeReal32, 2, {0, 1}},
    {"window_width", kTypeReal32, 2, {1, 0}},
    {"window_height", kTypeReal32, 2, {1, 1}},
    {"progress_bar_x", kTypeReal32, 2, {2, 0}},
    {"progress_bar_y", kTypeReal32, 2, {2, 1}},
    {"cursor_x", kTypeReal32, 2, {3, 0}},
    {"cursor_y", kTypeReal32, 2, {3, 1}},
    {"syscursor_x", kTypeReal32, 2, {4, 0}},
    {"syscursor_y", kTypeReal32, 2, {4, 1}},
    {"mouse0_x", kTypeReal32, 2, {5, 0}},
    {"mouse0_y", kTypeReal32, 2, {5, 1}},
    {"mouse1_x", kTypeReal32, 2, {6, 0}},
    {"mouse1_y", kTypeReal32, 2, {6, 1}},
    {"desktop_width", kTypeReal32, 2, {7, 0}},
    {"desktop_height", kTypeReal32, 2, {7, 1}},
    {"window_scale_width", kTypeReal32, 2, {8, 0}},
    {"window_scale_height", kTypeReal32, 2, {8, 1}},
    {"desktop_x", kTypeReal32, 2, {9, 0}},
    {"desktop_y", kTypeReal32, 2, {9, 1}},
    {"mouse_scale_x", kTypeReal32, 2, {10, 0}},
    {"mouse_scale_y", kTypeReal32, 2, {10, 1}},
    {"mouse_offset_x", kTypeReal32, 2, {11, 0}},
    {"mouse_offset_y", kTypeReal32, 2, {11, 1}},
    {"workarea_x", kTypeReal32, 2, {12, 0}},
    {"workarea_y", kTypeReal32, 2, {12, 1}},
    {"workarea_width", kTypeReal32, 2, {13, 0}},
    {"workarea_height", kTypeReal32, 2, {13, 1}},
    {"touch_scale_x", kTypeReal32, 2, {14, 0}},
    {"touch_scale_y", kTypeReal32, 2, {14, 1}},
    {"touch_offset_x", kTypeReal32, 2, {15, 0}},
    {"touch_offset_y", kTypeReal32, 2, {15, 1}},
    {"geographical_location", kTypeString, 2, {20, 1}},
    {"path_desktop", kTypeString, 1, {31, 0}},
};
// 16 Vec2 members with two components each give 32 entries, and the two string entries at the end
// make 34.
static_assert(std::size(kSystemFields) == 34);

// Offsets here are relative to StateRecord, not to SystemRecord. To reach one of these members
// from a SYSTEM pointer, add the offset of the embedded state record first. No row has a callback,
// so the table registers no reaction to a script writing these values.
const RecordMember kStateMembers[] = {
    {"battery_life_percent", kTypeInt32, nullptr, offsetof(StateRecord, batteryLifePercent), nullptr},
    {"battery_life_time", kTypeInt32, nullptr, offsetof(StateRecord, batteryLifeTime), nullptr},
    {"battery_full_life_time", kTypeInt32, nullptr, offsetof(StateRecord, batteryFullLifeTime), nullptr},
    {"is_battery_charging", kTypeBool, nullptr, offsetof(StateRecord, isBatteryCharging), nullptr},
    {"is_on_battery", kTypeBool, nullptr, offsetof(StateRecord, isOnBattery), nullptr},
};

// Offsets are relative to TuningRecord, as with kStateMembers. Signedness matters in the type
// codes: enable_gc_in_frames starts at -1 and so needs kTypeInt32, while the delays and the touch
// limit are unsigned fields.
const RecordMember kTuningMembers[] = {
    {"async_delay_when_empty", kTypeUint32, nullptr, offsetof(TuningRecord, asyncDelayWhenEmpty), nullptr},
    {"async_delay_between_requests", kTypeUint32, nullptr, offsetof(TuningRecord, asyncDelayBetweenRequests),
     nullptr},
    {"reclaim_in_frames", kTypeInt32, nullptr, offsetof(TuningRecord, reclaimInFrames), nullptr},
    {"enable_gc_in_frames", kTypeInt32, nullptr, offsetof(TuningRecord, enableGcInFrames), nullptr},
    {"ignore_raw_mouse_events", kTypeBool, nullptr, offsetof(TuningRecord, ignoreRawMouseEvents), nullptr},
    {"start_with_gc_disabled", kTypeBool, nullptr, offsetof(TuningRecord, startWithGcDisabled), nullptr},
    {"use_mipmapping", kTypeBool, nullptr, offsetof(TuningRecord, useMipmapping), nullptr},
    {"touch_events_per_frame_limit", kTypeUint32, nullptr, offsetof(TuningRecord, touchEventsPerFrameLimit),
     nullptr},
};

// Shared fallback for runs where no host has registered an environment. It has static storage, so
// the reference that systemEnvironment returns to it stays valid while the program runs.
SystemEnvironment defaultEnvironment;

ScriptString* textOf(std::u16string_view text) { return scriptStringFromWide(text); }

}  // namespace

// The four accessors return views of constant arrays with static storage, so callers may keep the
// spans but can't change the rows.
std::span<const RecordMember> systemMembers() { return kSystemMembers; }
std::span<const RecordField> systemFields() { return kSystemFields; }
std::span<const RecordMember> stateMembers() { return kStateMembers; }
std::span<const RecordMember> tuningMembers() { return kTuningMembers; }

// The one operation whose default is defined out of line. Without a host there is no layer clock
// to ask, so the time comes from ticks().
uint32_t SystemEnvironment::runningLayerTime() { return ticks(); }

// The registry is searched on every call, so an environment installed after start-up is picked up
// by the next call. A reference kept from an earlier call would go on pointing at the earlier
// object.
SystemEnvironment& systemEnvironment() {
  SystemEnvironment* installed = services().find<SystemEnvironment>();
  return installed ? *installed : defaultEnvironment;
}

// Works on a standalone record as well as on the one embedded in SYSTEM. A null pointer is
// ignored, and the object header is left as it was, because only the script-visible members are
// written.
void initTuning(TuningRecord* tuning) {
  if (!tuning) return;
  tuning->asyncDelayWhenEmpty = 250;
  tuning->asyncDelayBetweenRequests = 0;
  tuning->reclaimInFrames = 250;
  tuning->enableGcInFrames = -1;
  tuning->ignoreRawMouseEvents = false;
  tuning->startWithGcDisabled = false;
  tuning->useMipmapping = true;
  tuning->touchEventsPerFrameLimit = 0;
}

namespace {

// Common path for both the system's power source and one read from a given root. The reading goes
// into a local first, so a failed read logs a warning and leaves every member of the record at its
// previous value.
void refreshPowerStatusWith(StateRecord* state, platform::Power& source) {
  if (!state) return;
  platform::PowerStatus status;
  if (!source.readStatus(&status)) {
    logLastError(kLogWarning, "readPowerStatus");
    return;
  }
  // Narrows a 64-bit second count to the 32-bit member. Negative values and values too large for
  // int32_t both become -1, the unknown marker: 7200 stays 7200, while 3000000000 turns into -1
  // instead of wrapping.
  auto seconds = [](int64_t value) { return value < 0 || value > INT32_MAX ? -1 : static_cast<int32_t>(value); };
  // The platform has its own marker for an unknown percentage, which is translated to the -1 that
  // scripts see.
  state->batteryLifePercent = status.batteryPercent == platform::kPowerUnknown ? -1 : status.batteryPercent;
  state->batteryLifeTime = seconds(status.batterySeconds);
  state->batteryFullLifeTime = seconds(status.batteryFullSeconds);
  state->isBatteryCharging = status.charging;
  // Only an acLine of exactly 0 counts as running on battery; every other value gives false.
  state->isOnBattery = status.acLine == 0;
}

// The unknown values must be stored before the refresh, because a failed refresh writes nothing.
// Without them, a machine whose power status can't be read would show whatever the memory held
// before.
void initStateWith(StateRecord* state, platform::Power& source) {
  if (!state) return;
  state->batteryLifePercent = -1;
  state->batteryLifeTime = -1;
  state->batteryFullLifeTime = -1;
  state->isBatteryCharging = false;
  state->isOnBattery = false;
  refreshPowerStatusWith(state, source);
}

}  // namespace

// The reader for the given root is used for this one refresh and is not kept here, so each call
// asks for it again.
void refreshPowerStatusFrom(StateRecord* state, const std::string& powerSupplyRoot) {
  refreshPowerStatusWith(state, *platform::systemPowerReadingFrom(powerSupplyRoot));
}

// Same refresh, with the source that power() supplies.
void refreshPowerStatus(StateRecord* state) { refreshPowerStatusWith(state, power()); }

// Counterpart of initState for a chosen root; initSystem takes this route when the start-up facts
// name one.
void initStateFrom(StateRecord* state, const std::string& powerSupplyRoot) {
  initStateWith(state, *platform::systemPowerReadingFrom(powerSupplyRoot));
}

void initState(StateRecord* state) { initStateWith(state, power()); }

// A null record is ignored. The assignments are plain stores, so the change callbacks registered
// in kSystemMembers are not triggered by them: setting windowSize here does not resize a window.
// The object header is not written either. Members are set one by one with no catch-all clearing,
// so a new member of SystemRecord needs its own line here or it starts with whatever the memory
// held.
void initSystem(SystemRecord* system, const SystemStartup& startup) {
  if (!system) return;
  system->windowPosition = {0, 0};
  system->windowSize = {800, 600};
  system->progressBarPosition = {20, 20};
  system->cursorPosition = system->syscursorPosition = {0, 0};
  system->mouse0Position = system->mouse1Position = {0, 0};
  system->windowScale = {1, 1};
  system->mouseScale = {1, 1};
  system->mouseOffset = {0, 0};
  system->touchScale = {1, 1};
  system->touchOffset = {0, 0};
  // Zero first, so that a failed display query leaves a defined position and size.
  system->desktopPosition = system->desktopSize = {0, 0};
  int32_t x = 0, y = 0, width = 0, height = 0, bits = 0;
  // A result of 0 means success. The colour depth in bits is required by the call but not kept.
  if (currentDisplayMode(x, y, width, height, bits) == 0) {
    system->desktopPosition = {static_cast<float>(x), static_cast<float>(y)};
    system->desktopSize = {static_cast<float>(width), static_cast<float>(height)};
  }
  // Cleared before systemWorkareaUnread is handed the record, so that function never meets
  // uninitialised values.
  system->workareaPosition = system->workareaSize = {0, 0};
  systemWorkareaUnread(system);
  system->windowColor = 0xFFFFFFFF;
  system->debugColor = 0x4682B4FF;
  system->windowTitle = scriptStringFromUtf8("Glimmerdesk Viewer");

  // The locale name on the next line is derived from the lcid that this call fills in, so the two
  // lines can't be swapped.
  initLocaleInfo(&system->localeInfo);
  system->locale = scriptStringFromStdString(languageNameFromLcid(system->localeInfo.lcid));
  initTuning(&system->tuning);
  // An empty root selects the system's own power source; anything else is used as the place to
  // read from.
  if (startup.powerSupplyRoot.empty()) {
    initState(&system->state);
  } else {
    initStateFrom(&system->state, startup.powerSupplyRoot);
  }

  // Slashes are unified before dirName splits the path, so the folder is cut from one consistent
  // form.
  const std::u16string exe = toForwardSlashes(startup.executablePath);
  const std::u16string workingDirectory = toForwardSlashes(startup.workingDirectory);
  const std::u16string exeFolder = dirName(exe);
  // A folder of "." means that the executable path named no folder of its own, as when the program
  // is started by bare name. The working directory is stored in that case; otherwise the
  // executable's folder is.
  system->path = textOf(exeFolder == u"." ? workingDirectory : exeFolder);
  // Takes the same folder number as pathMyDocuments below, so both members start with the same
  // location.
  system->pathPersonal = textOf(specialFolder(1));
  // String members may be null after construction: this one, the default font, os, the desktop
  // device and the proxy strings. Code that reads them has to allow for that.
  system->pathDoc = nullptr;
  system->pathMyDocuments = textOf(specialFolder(1));
  system->pathMyMusic = textOf(specialFolder(2));
  system->pathMyVideo = textOf(specialFolder(3));
  system->pathMyPictures = textOf(specialFolder(4));
  // Folder numbers don't follow member order: application data comes first in each group. A shared
  // folder's number is the personal one plus 6, so application data goes from 0 to 6, documents
  // from 1 to 7 and the desktop from 5 to 11.
  system->pathMyAppdata = textOf(specialFolder(0));
  system->pathMyDesktop = textOf(specialFolder(5));
  system->pathSharedDocuments = textOf(specialFolder(7));
  system->pathSharedMusic = textOf(specialFolder(8));
  system->pathSharedVideo = textOf(specialFolder(9));
  system->pathSharedPictures = textOf(specialFolder(10));
  system->pathSharedAppdata = textOf(specialFolder(6));
  system->pathSharedDesktop = textOf(specialFolder(11));
  system->pathWindows = textOf(specialFolder(12));
  system->pathProgramFiles = textOf(specialFolder(13));
  system->pathProgramFilesX86 = textOf(specialFolder(14));
  system->pathFonts = textOf(specialFolder(15));
  system->hostname = textOf(computerName());
  system->defaultFont = nullptr;
  system->os = nullptr;
  system->version = textOf(startup.version);
  system->desktopDevice = nullptr;

  system->cursor = 1;
  system->windowState = 1;
  system->windowDecorations = 1;
  // Stored without running systemOnSetTargetFps, so this line alone applies no frame rate.
  system->targetFps = 90;
  system->backgroundFps = 90;
  system->proxy = nullptr;
  system->proxyPort = 0;
  system->proxyUser = system->proxyPassword = system->proxyAuth = system->proxyAuthUserPassword = nullptr;

  system->showFramesPerSecond = system->showBoundingRectangle = system->showWireframe = false;
  system->showNormals = system->showSkeleton = system->showLights = false;
  system->showSplash = true;
  system->showProgressBar = system->showSplineControls = false;
  system->isTablet = system->hasInkSupport = false;
  system->cursorVisible = true;
  system->fullscreen = system->vsync = system->fsaa = system->hasQuicktime = false;
  system->allowFlicks = system->allowScreenSaver = system->allowAutoPlay = true;
  system->ignoreTouchGeneratedMouseEvents = false;

  // The account object lasts only until the end of this function, so both texts are turned into
  // script strings while it still exists.
  QuarixRuntime::UserAccount account;
  system->user = textOf(account.userName());
  system->sid = textOf(account.userSid());
}

// Takes void* so that one routine can serve several record types. It releases neither the record
// nor the strings it points to.
void systemRecordDestroy(void*) {}

}  // namespace quarix
