#pragma once
// The natives and member change callbacks of SYSTEM. The receiver is the
// SYSTEM record; the natives do not read it unless they say so.

#include <cstdint>

#include "objects/system/system_record.h"

namespace quarix {

// Change callbacks ("on_set_<member>"), each called with the record after
// a store to its member.
void systemOnSetWindowPosition(SystemRecord* system);   // deprecated forward
void systemOnSetWindowSize(SystemRecord* system);       // deprecated forward
void systemOnSetWindowScale(SystemRecord* system);      // deprecated forward
void systemOnSetWindowColor(SystemRecord* system);      // deprecated forward
void systemOnSetWindowTitle(SystemRecord* system);      // deprecated forward
void systemOnSetWindowDecorations(SystemRecord* system);  // deprecated forward
void systemOnSetWindowState(SystemRecord* system);      // deprecated forward
// The work area belongs to the window manager on this platform: setting it
// changes nothing outside the record.
void systemOnSetWorkarea(SystemRecord* system);
// Read callback of the work area ("on_get_workarea_..."): asking the window
// system costs a connection to it, so the record holds zeros until code
// first reads or writes the work area, which is then read once.
void systemOnGetWorkarea(SystemRecord* system);
// Leaves the work area of a record (re)initialised to zeros to be read on
// its first use.
void systemWorkareaUnread(SystemRecord* system);
// The locale by its English language name: the locale_info's LCID (0 when
// unknown) and language, then "on_locale_change" to every root layer.
void systemOnSetLocale(SystemRecord* system);
// The desktop position and size of the named display, then the work area.
void systemOnSetDesktopDevice(SystemRecord* system);
void systemOnSetCursor(SystemRecord* system);
void systemOnSetTargetFps(SystemRecord* system);
void systemOnSetAllowAutoPlay(SystemRecord* system);

// Natives.
uint32_t systemTime(SystemRecord* system);                       // "time"
void systemQuit(SystemRecord* system);                           // "quit"
void systemSuspendGsa(SystemRecord* system, bool suspend);       // "suspend_gsa": no such service here
bool systemIsGsaRunning(SystemRecord* system);                   // "is_gsa_running": false
void systemSetTouchMode(SystemRecord* system, int32_t mode);     // "set_touch_mode", "set_touch_reporting_mode"
void systemRestoreTouchMode(SystemRecord* system);               // "restore_touch_mode", "restore_touch_reporting_mode"
MapHandle* systemMacAddresses(SystemRecord* system);             // "mac_addresses"
MapHandle* systemDesktopDevices(SystemRecord* system);           // "desktop_devices"
bool systemFontFamilyExists(SystemRecord* system, ScriptString* family);  // "font_family_exists"
ScriptString* systemDx10DefaultEffect(SystemRecord* system);     // "dx10_default_effect": no such renderer, null
// "set_suspend_state": through the login manager when it permits; false
// otherwise.
bool systemSetSuspendState(SystemRecord* system, bool hibernate, bool force, bool disableWakeEvents);
void systemWindowToFront(SystemRecord* system);                  // deprecated forwards
void systemWindowToBack(SystemRecord* system);
void systemWindowToFrontmost(SystemRecord* system);
void systemWindowMove(SystemRecord* system, int32_t x, int32_t y, int32_t width, int32_t height);
void systemSetGlassMargins(SystemRecord* system, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t systemDriveUnmount(SystemRecord* system, ScriptString* drive);
MapHandle* systemAllDrives(SystemRecord* system);
MapHandle* systemRemovableDrives(SystemRecord* system);
MapHandle* systemCdromDrives(SystemRecord* system);

}  // namespace quarix
