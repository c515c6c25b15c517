#pragma once
// The SYSTEM record (with its embedded locale_info, TUNING and STATE
// records): engine-wide switches and facts about the machine and desktop.
// One process-wide record, made before any layer exists.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "script/record_layouts.h"
#include "script/type_code.h"
#include "objects/values/value_types.h"
#include "script/script_string.h"

namespace quarix {

struct MapHandle;

// The locale_info record (its own class fills it; SYSTEM embeds one).
struct LocaleInfoRecord {
  ObjectHeaderLayout header;
  int32_t lcid;                 // "LCID"
  ScriptString* friendlyName;   // "friendly_name"
  bool isMetric;                // "is_metric"
  int32_t geoId;                // "GEOID"
  float latitude;               // "latitude"
  float longitude;              // "longitude"
  ScriptString* iso2;           // "iso2"
  ScriptString* iso3;           // "iso3"
  ScriptString* location;       // "location"
};

struct TuningRecord {
  ObjectHeaderLayout header;
  uint32_t asyncDelayWhenEmpty;        // "async_delay_when_empty"
  uint32_t asyncDelayBetweenRequests;  // "async_delay_between_requests"
  int32_t reclaimInFrames;             // "reclaim_in_frames"
  int32_t enableGcInFrames;            // "enable_gc_in_frames"
  bool ignoreRawMouseEvents;           // "ignore_raw_mouse_events"
  bool startWithGcDisabled;            // "start_with_gc_disabled"
  bool useMipmapping;                  // "use_mipmapping"
  uint32_t touchEventsPerFrameLimit;   // "touch_events_per_frame_limit"
};

struct StateRecord {
  ObjectHeaderLayout header;
  int32_t batteryLifePercent;    // "battery_life_percent", -1 unknown
  int32_t batteryLifeTime;       // "battery_life_time", seconds, -1 unknown
  int32_t batteryFullLifeTime;   // "battery_full_life_time", seconds, -1 unknown
  bool isBatteryCharging;        // "is_battery_charging"
  bool isOnBattery;              // "is_on_battery"
};

struct SystemRecord {
  ObjectHeaderLayout header;
  Vec2 windowPosition;        // 1 "window_position"
  Vec2 windowSize;            // 2 "window_size"
  Vec2 progressBarPosition;   // 3
  Vec2 cursorPosition;        // 4
  Vec2 syscursorPosition;     // 5
  Vec2 mouse0Position;        // 6
  Vec2 mouse1Position;        // 7
  Vec2 desktopSize;           // 8
  Vec2 windowScale;           // 9
  Vec2 desktopPosition;       // 10
  Vec2 mouseScale;            // 11
  Vec2 mouseOffset;           // 12
  Vec2 workareaPosition;      // 13
  Vec2 workareaSize;          // 14
  Vec2 touchScale;            // 15
  Vec2 touchOffset;           // 16
  uint32_t windowColor;       // 17
  uint32_t debugColor;        // 18
  ScriptString* windowTitle;  // 19
  ScriptString* locale;       // 20
  LocaleInfoRecord localeInfo;  // 21
  TuningRecord tuning;        // 22
  StateRecord state;          // 23
  ScriptString* path;         // 24
  ScriptString* pathPersonal;
  ScriptString* pathDoc;
  ScriptString* pathMyDocuments;
  ScriptString* pathMyMusic;
  ScriptString* pathMyVideo;
  ScriptString* pathMyPictures;
  ScriptString* pathMyAppdata;
  ScriptString* pathMyDesktop;
  ScriptString* pathSharedDocuments;
  ScriptString* pathSharedMusic;
  ScriptString* pathSharedVideo;
  ScriptString* pathSharedPictures;
  ScriptString* pathSharedAppdata;
  ScriptString* pathSharedDesktop;
  ScriptString* pathWindows;
  ScriptString* pathProgramFiles;
  ScriptString* pathProgramFilesX86;
  ScriptString* pathFonts;    // 42
  ScriptString* hostname;     // 43
  ScriptString* defaultFont;
  ScriptString* os;
  ScriptString* version;
  ScriptString* desktopDevice;  // 47
  int32_t cursor;             // 48
  int32_t windowState;
  int32_t windowDecorations;
  int32_t targetFps;
  int32_t backgroundFps;      // 52
  ScriptString* proxy;        // 53
  int32_t proxyPort;
  ScriptString* proxyUser;
  ScriptString* proxyPassword;
  ScriptString* proxyAuth;
  ScriptString* proxyAuthUserPassword;  // 58
  bool showFramesPerSecond;   // 59
  bool showBoundingRectangle;
  bool showWireframe;
  bool showNormals;
  bool showSkeleton;
  bool showLights;
  bool showSplash;
  bool showProgressBar;
  bool showSplineControls;
  bool isTablet;
  bool hasInkSupport;
  bool cursorVisible;
  bool fullscreen;
  bool vsync;
  bool fsaa;
  bool hasQuicktime;
  bool allowFlicks;
  bool allowScreenSaver;
  bool allowAutoPlay;
  bool ignoreTouchGeneratedMouseEvents;  // 78
  ScriptString* user;         // 79
  ScriptString* sid;          // 80
};

// One script-visible member in declaration order. A member whose type is a
// record names its class instead of a basic type code.
struct RecordMember {
  const char* name;
  TypeCode code;          // kTypeNone for an embedded record
  const char* className;  // the embedded record's class, else null
  size_t offset;
  void* onSet;            // change callback (record) or null
};

// A member declared by index path: own-member numbers from 0, then the
// component or the embedded record's member.
struct RecordField {
  const char* name;
  TypeCode code;
  int32_t count;
  int32_t path[2];
};

std::span<const RecordMember> systemMembers();   // 80
std::span<const RecordField> systemFields();     // 34
std::span<const RecordMember> stateMembers();
std::span<const RecordMember> tuningMembers();

// What SYSTEM needs from the rest of the engine: the WINDOW record and io
// object it forwards to, the window manager, the layers. Every operation
// defaults to doing nothing (a windowless run); the host installs its own.
class SystemEnvironment {
public:
  virtual ~SystemEnvironment() = default;
  // WINDOW record: the member is set, then its change routine runs.
  virtual void windowSetPosition(float /*x*/, float /*y*/) {}
  virtual void windowSetSize(float /*width*/, float /*height*/) {}
  virtual void windowSetScale(float /*width*/, float /*height*/) {}
  virtual void windowSetColor(uint32_t /*color*/) {}
  virtual void windowSetTitle(ScriptString* /*title*/) {}
  virtual void windowSetDecorations(int32_t /*decorations*/) {}
  virtual void windowRestore() {}
  virtual void windowMinimize() {}
  virtual void windowMaximize() {}
  virtual void windowToFront() {}
  virtual void windowToBack() {}
  virtual void windowToFrontmost() {}
  virtual void windowMove(int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/) {}
  virtual void windowGlassMargins(int32_t /*left*/, int32_t /*top*/, int32_t /*right*/, int32_t /*bottom*/) {}
  // The io object's natives.
  virtual int32_t ioDriveUnmount(ScriptString* /*drive*/) { return -1; }
  virtual MapHandle* ioAllDrives() { return nullptr; }
  virtual MapHandle* ioRemovableDrives() { return nullptr; }
  virtual MapHandle* ioCdromDrives() { return nullptr; }
  // The window manager, when a renderer and a window manager exist.
  virtual void setCursor(int32_t /*cursor*/) {}
  virtual void setAutoPlayAllowed(bool /*allowed*/) {}
  virtual void quit() {}
  virtual void setTouchMode(int32_t /*mode*/) {}
  virtual void resetTouchMode() {}
  // SYSTEM's ignore_touch_generated_mouse_events, for input that reaches
  // the window past SYSTEM (a page's).
  virtual bool ignoresTouchGeneratedMouse() { return false; }
  // Layers.
  virtual uint32_t runningLayerTime();
  virtual void setRunningLayerFrameRate(int32_t /*framesPerSecond*/) {}
  virtual void postLocaleChangeToRootLayers() {}
  // Fonts of the text subsystem.
  virtual bool fontFamilyExists(const std::string& /*family*/) { return false; }
};
// The one installed in the service registry, else the default.
SystemEnvironment& systemEnvironment();

// Facts from start-up that SYSTEM keeps.
struct SystemStartup {
  std::u16string executablePath;    // first command-line argument
  std::u16string workingDirectory;  // at start-up
  std::u16string version;           // "a.b.c.d"
  std::string powerSupplyRoot;      // empty: the system's
};

// Constructors.
void initSystem(SystemRecord* system, const SystemStartup& startup);
void initTuning(TuningRecord* tuning);
void initState(StateRecord* state);
void initStateFrom(StateRecord* state, const std::string& powerSupplyRoot);
// The STATE members from the power status; on failure they keep their
// values and the failure is logged at level 2.
void refreshPowerStatus(StateRecord* state);
void refreshPowerStatusFrom(StateRecord* state, const std::string& powerSupplyRoot);
void systemRecordDestroy(void* record);  // "D1" of all three: nothing

}  // namespace quarix
