// SYSTEM, STATE and TUNING: defaults, layout tables, change callbacks and
// the deprecated forwards with their texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "objects/core/map_support.h"
#include "objects/system/platform_services.h"
#include "objects/system/system_natives.h"
#include "objects/system/system_record.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

using test::TempDir;
using test::readFile;
using test::writeFile;

// Records what SYSTEM asked of the rest of the engine.
class RecordingEnvironment : public SystemEnvironment {
public:
  // Every noted call lands here as one line of text, in the order it was made. Tests compare the
  // whole vector, so both a missing call and an extra one show up.
  std::vector<std::string> calls;
  void windowSetPosition(float x, float y) override { note("position " + fmt(x) + " " + fmt(y)); }
  void windowSetSize(float w, float h) override { note("size " + fmt(w) + " " + fmt(h)); }
  void windowSetScale(float w, float h) override { note("scale " + fmt(w) + " " + fmt(h)); }
  void windowSetColor(uint32_t c) override { note("color " + std::to_string(c)); }
  void windowSetTitle(ScriptString* t) override { note("title " + toUtf8OrEmpty(t)); }
  void windowSetDecorations(int32_t d) override { note("decorations " + std::to_string(d)); }
  void windowRestore() override { note("restore"); }
  void windowMinimize() override { note("minimize"); }
  void windowMaximize() override { note("maximize"); }
  void windowToFront() override { note("to_front"); }
  void windowToBack() override { note("to_back"); }
  void windowToFrontmost() override { note("to_frontmost"); }
  void windowMove(int32_t x, int32_t y, int32_t w, int32_t h) override {
    note("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
  }
  void windowGlassMargins(int32_t l, int32_t t, int32_t r, int32_t b) override {
    note("glass " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " + std::to_string(b));
  }
  // The 7 is an arbitrary answer that DeprecatedNativeForwards looks for, to prove that the result
  // travels back through systemDriveUnmount.
  int32_t ioDriveUnmount(ScriptString* d) override {
    note("unmount " + toUtf8OrEmpty(d));
    return 7;
  }
  // The comma operator notes the call first and then yields the null map, so these three overrides
  // fit in a single return statement.
  MapHandle* ioAllDrives() override { return note("all_drives"), nullptr; }
  MapHandle* ioRemovableDrives() override { return note("removable_drives"), nullptr; }
  MapHandle* ioCdromDrives() override { return note("cdrom_drives"), nullptr; }
  void setCursor(int32_t c) override { note("cursor " + std::to_string(c)); }
  void setAutoPlayAllowed(bool a) override { note(a ? "auto_play on" : "auto_play off"); }
  void quit() override { note("quit"); }
  void setTouchMode(int32_t m) override { note("touch " + std::to_string(m)); }
  void resetTouchMode() override { note("touch reset"); }
  // Answers a fixed time without noting the call, so asking for the time leaves the recorded list
  // as it was. The font query below is silent in the same way.
  uint32_t runningLayerTime() override { return 4321; }
  void setRunningLayerFrameRate(int32_t f) override { note("fps " + std::to_string(f)); }
  void postLocaleChangeToRootLayers() override { note("locale change"); }
  bool fontFamilyExists(const std::string& f) override { return f == "DejaVu Sans"; }

private:
  // The cast drops the fraction, so 640.0f becomes "640" and 2.5f would become "2". Test values
  // should be whole numbers, or two different floats could give the same text.
  static std::string fmt(float v) { return std::to_string(static_cast<int>(v)); }
  void note(const std::string& call) { calls.push_back(call); }
};

// Gives each test a freshly initialised SystemRecord, a recording environment in the service
// registry and a log file in a temporary folder. Tests write a record field, call the matching
// callback or native, then look at environment.calls and log().
class SystemTest : public ::testing::Test {
protected:
  // Everything initSystem depends on has to be in place before the last line: the log path, the
  // environment, the battery files, the startup values and the locale variable. A change made to
  // startup later has no effect until a test calls initSystem again.
  void SetUp() override {
    setLogFilePath(dir.file("log.txt"));
    services().install<SystemEnvironment>(&environment);
    std::filesystem::create_directories(dir.file("power/BAT0"));
    writeFile(dir.file("power/BAT0/type"), "Battery\n");
    writeFile(dir.file("power/BAT0/status"), "Charging\n");
    writeFile(dir.file("power/BAT0/capacity"), "64\n");
    // The separators are mixed on purpose for the path check: the directory part must come out as
    // "C:/apps/viewer", with forward slashes and without the executable's name.
    startup.executablePath = u"C:\\apps\\viewer/quarix";
    startup.workingDirectory = u"/home/user/work";
    startup.version = u"2.1.0.7";
    startup.powerSupplyRoot = dir.file("power");
    // The locale record reads the user's locale: the C locale stands for
    // English (United States) wherever the tests run.
    setenv("LC_ALL", "C", 1);
    initSystem(&system, startup);
  }
  // The registry was given the address of a fixture member, so the entry is cleared here, before
  // that member is destroyed.
  void TearDown() override {
    unsetenv("LC_ALL");
    services().install<SystemEnvironment>(nullptr);
    setLogFilePath("");
  }
  // Reads the whole file again on each call. The text covers everything since SetUp, so a test
  // that wants only the newest lines has to remember the earlier length.
  std::string log() { return readFile(dir.file("log.txt")); }

  // Declared first and therefore destroyed last, so the folder outlives the other members.
  TempDir dir;
  RecordingEnvironment environment;
  SystemStartup startup;
  SystemRecord system{};
};

// The expected values come from three places: constants set by initSystem, the startup values of
// SetUp, and the prepared surroundings, such as the battery files and the C locale.
TEST_F(SystemTest, DefaultsAfterInitSystem) {
  EXPECT_EQ(system.windowSize.x, 800.0f);
  EXPECT_EQ(system.windowSize.y, 600.0f);
  EXPECT_EQ(system.progressBarPosition.x, 20.0f);
  EXPECT_EQ(system.windowScale.y, 1.0f);
  EXPECT_EQ(system.mouseScale.x, 1.0f);
  EXPECT_EQ(system.touchScale.x, 1.0f);
  EXPECT_EQ(system.windowColor, 0xFFFFFFFFu);
  EXPECT_EQ(system.debugColor, 0x4682B4FFu);
  EXPECT_EQ(toUtf8OrEmpty(system.windowTitle), "Glimmerdesk Viewer");
  EXPECT_EQ(system.localeInfo.lcid, 0x0409);
  EXPECT_EQ(toUtf8OrEmpty(system.locale), "English (United States)");
  EXPECT_EQ(toUtf8OrEmpty(system.path), "C:/apps/viewer");
  EXPECT_EQ(toUtf8OrEmpty(system.version), "2.1.0.7");
  EXPECT_EQ(system.pathDoc, nullptr);
  EXPECT_EQ(system.desktopDevice, nullptr);
  // The host name differs from machine to machine, so the check is only that there is one. The sid
  // further down is compared by its prefix for the same kind of reason.
  EXPECT_FALSE(isEmptyString(system.hostname));
  EXPECT_EQ(system.cursor, 1);
  EXPECT_EQ(system.windowState, 1);
  EXPECT_EQ(system.windowDecorations, 1);
  EXPECT_EQ(system.targetFps, 90);
  EXPECT_EQ(system.backgroundFps, 90);
  EXPECT_TRUE(system.showSplash);
  EXPECT_TRUE(system.cursorVisible);
  EXPECT_TRUE(system.allowFlicks);
  EXPECT_TRUE(system.allowScreenSaver);
  EXPECT_TRUE(system.allowAutoPlay);
  EXPECT_FALSE(system.showWireframe);
  EXPECT_FALSE(system.fullscreen);
  EXPECT_TRUE(toUtf8OrEmpty(system.sid).starts_with("S-1-22-1-"));
  // Embedded records.
  EXPECT_EQ(system.tuning.asyncDelayWhenEmpty, 250u);
  EXPECT_EQ(system.tuning.reclaimInFrames, 250);
  EXPECT_EQ(system.tuning.enableGcInFrames, -1);
  EXPECT_TRUE(system.tuning.useMipmapping);
  EXPECT_FALSE(system.tuning.ignoreRawMouseEvents);
  // These three follow from the BAT0 files: capacity 64 gives the percentage, and the status
  // "Charging" sets the charging flag and leaves isOnBattery false.
  EXPECT_EQ(system.state.batteryLifePercent, 64);
  EXPECT_TRUE(system.state.isBatteryCharging);
  EXPECT_FALSE(system.state.isOnBattery);
  EXPECT_TRUE(environment.calls.empty()) << "initialisation forwards nothing";
}

// An executable path without any separator has no directory part to use, so the record takes
// startup.workingDirectory. The record from SetUp is initialised a second time here, which
// replaces its old path.
TEST_F(SystemTest, PathFallsBackToTheWorkingDirectory) {
  startup.executablePath = u"quarix";
  initSystem(&system, startup);
  EXPECT_EQ(toUtf8OrEmpty(system.path), "/home/user/work");
}

TEST_F(SystemTest, DeprecatedMemberForwardsWarnEveryTime) {
  // Ties a callback to the exact warning text and to the one engine call it must cause.
  struct Case {
    void (*callback)(SystemRecord*);
    const char* warning;
    const char* call;
  };
  // The callbacks receive nothing but the record, so the new values must be stored in its fields
  // before any callback runs.
  system.windowPosition = {10, 20};
  system.windowSize = {640, 480};
  system.windowScale = {2, 3};
  // Decimal 4278190335 in the table below is this same value, because the recorder prints colors
  // with std::to_string.
  system.windowColor = 0xFF0000FF;
  system.windowTitle = scriptStringFromUtf8("Hello");
  system.windowDecorations = 0;
  // The window size row appears twice on purpose: a warning that was given only once per member
  // would fail on the second row.
  const Case cases[] = {
      {systemOnSetWindowPosition, "system.window_position deprecated, use window.position instead.", "position 10 20"},
      {systemOnSetWindowSize, "system.window_size deprecated, use window.size instead.", "size 640 480"},
      {systemOnSetWindowSize, "system.window_size deprecated, use window.size instead.", "size 640 480"},
      {systemOnSetWindowScale, "system.window_scale deprecated, use window.scale instead.", "scale 2 3"},
      {systemOnSetWindowColor, "system.window_color deprecated, use window.color instead.", "color 4278190335"},
      {systemOnSetWindowTitle, "system.window_title deprecated, use window.title instead.", "title Hello"},
      {systemOnSetWindowDecorations, "system.window_decorations deprecated, use window.decorations instead.",
       "decorations 0"},
  };
  for (const Case& c : cases) {
    environment.calls.clear();
    // The log file keeps growing through the loop, so its length before the callback marks where
    // this case's text begins. Comparing all of the remainder proves that exactly one warning was
    // written.
    const size_t before = log().size();
    c.callback(&system);
    EXPECT_EQ(log().substr(before), std::string("warning: ") + c.warning + "\n");
    // An assert rather than an expect, because the next line reads element 0 and must not run on
    // an empty vector.
    ASSERT_EQ(environment.calls.size(), 1u);
    EXPECT_EQ(environment.calls[0], c.call);
  }
}

// States 0, 1 and 2 select restore, minimize and maximize. State 3 has no window call of its own,
// yet the callback must accept it.
TEST_F(SystemTest, WindowStateChoosesTheWindowNative) {
  // Holds three entries for four states, so the state < 3 test below also keeps the index inside
  // the array.
  const char* expected[] = {"restore", "minimize", "maximize"};
  for (int32_t state = 0; state <= 3; ++state) {
    environment.calls.clear();
    system.windowState = state;
    systemOnSetWindowState(&system);
    if (state < 3) {
      ASSERT_EQ(environment.calls.size(), 1u);
      EXPECT_EQ(environment.calls[0], expected[state]);
    } else {
      EXPECT_TRUE(environment.calls.empty()) << "3 only warns";
    }
  }
  EXPECT_NE(log().find("warning: system.window_state deprecated, use window.minimize(), window.maximize(), "
                       "window.restore(), and window.state instead.\n"),
            std::string::npos);
}

// All calls are made first and compared afterwards as two complete lists, so the order of the
// calls here, in the vector and in the log text must stay the same.
TEST_F(SystemTest, DeprecatedNativeForwards) {
  systemWindowToFront(&system);
  systemWindowToBack(&system);
  systemWindowToFrontmost(&system);
  systemWindowMove(&system, 1, 2, 3, 4);
  systemSetGlassMargins(&system, 5, 6, 7, 8);
  EXPECT_EQ(systemDriveUnmount(&system, scriptStringFromUtf8("/media/usb")), 7);
  // The recorder returns null for the three drive lists, and the results are ignored: only the
  // forwarding and the warning matter here.
  systemAllDrives(&system);
  systemRemovableDrives(&system);
  systemCdromDrives(&system);
  const std::vector<std::string> calls = {"to_front", "to_back", "to_frontmost", "move 1 2 3 4",
                                          "glass 5 6 7 8", "unmount /media/usb", "all_drives",
                                          "removable_drives", "cdrom_drives"};
  EXPECT_EQ(environment.calls, calls);
  // Compares the entire log, so the test also relies on SetUp and initSystem writing nothing to
  // it.
  EXPECT_EQ(log(),
            "warning: system.window_to_front() deprecated, use window.to_front() instead.\n"
            "warning: system.window_to_back() deprecated, use window.to_back() instead.\n"
            "warning: system.window_to_frontmost() deprecated, use window.to_frontmost() instead.\n"
            "warning: system.window_move() deprecated, use window.move() instead.\n"
            "warning: system.set_glass_margins() deprecated, use window.glass_margins() instead.\n"
            "warning: system.drive_unmount() deprecated, use io.drive_unmount() instead.\n"
            "warning: system.all_drives() deprecated, use io.all_drives() instead.\n"
            "warning: system.removable_drives() deprecated, use io.removable_drives() instead.\n"
            "warning: system.cdrom_drives() deprecated, use io.cdrom_drives() instead.\n");
}

// The callback looks up the name in system.locale and refills localeInfo. An unknown name still
// counts as a change: the lcid falls to 0 and the root layers are told again, which is why two
// notifications are expected.
TEST_F(SystemTest, LocaleChangeReachesEveryRootLayer) {
  system.locale = scriptStringFromUtf8("German (Germany)");
  systemOnSetLocale(&system);
  EXPECT_EQ(system.localeInfo.lcid, 0x0407);
  EXPECT_EQ(toUtf8OrEmpty(system.localeInfo.friendlyName), "German (Germany)");
  system.locale = scriptStringFromUtf8("Klingon (Qo'noS)");
  systemOnSetLocale(&system);
  EXPECT_EQ(system.localeInfo.lcid, 0) << "an unknown name gives 0";
  EXPECT_EQ(environment.calls, (std::vector<std::string>{"locale change", "locale change"}));
}

// Covers the members and natives that are not deprecated: they reach the environment in the order
// called but leave the log empty.
TEST_F(SystemTest, SwitchesAndNativesReachTheEngine) {
  system.targetFps = 30;
  systemOnSetTargetFps(&system);
  system.cursor = 4;
  systemOnSetCursor(&system);
  system.allowAutoPlay = false;
  systemOnSetAllowAutoPlay(&system);
  systemSetTouchMode(&system, 2);
  systemRestoreTouchMode(&system);
  systemQuit(&system);
  EXPECT_EQ(environment.calls, (std::vector<std::string>{"fps 30", "cursor 4", "auto_play off", "touch 2",
                                                          "touch reset", "quit"}));
  EXPECT_EQ(systemTime(&system), 4321u);
  EXPECT_TRUE(systemFontFamilyExists(&system, scriptStringFromUtf8("DejaVu Sans")));
  // A null font name is answered with false.
  EXPECT_FALSE(systemFontFamilyExists(&system, nullptr));
  EXPECT_FALSE(systemIsGsaRunning(&system));
  EXPECT_EQ(systemDx10DefaultEffect(&system), nullptr);
  EXPECT_TRUE(log().empty()) << "no warnings for these";
}

// With no environment installed, the same natives and callbacks must still be callable and must
// not log anything.
TEST_F(SystemTest, WindowlessDefaultsDoNothing) {
  services().install<SystemEnvironment>(nullptr);
  systemSetTouchMode(&system, 1);
  systemQuit(&system);
  systemOnSetCursor(&system);
  // Written directly into the record. The callback that follows must leave the value in place even
  // though there is no window to apply it to.
  system.workareaPosition = {5, 5};
  systemOnSetWorkarea(&system);
  EXPECT_EQ(system.workareaPosition.x, 5.0f);
  EXPECT_TRUE(log().empty());
}

// Uses a separate StateRecord and explicit folders, so the battery prepared in SetUp plays no part
// in the results.
TEST_F(SystemTest, PowerStatusRefresh) {
  StateRecord state{};
  // A missing folder is a failed read: error 2 is ENOENT. The battery values become -1 for
  // unknown, and the record does not claim to run on battery.
  initStateFrom(&state, dir.file("no-such-folder"));
  EXPECT_EQ(state.batteryLifePercent, -1);
  EXPECT_EQ(state.batteryLifeTime, -1);
  EXPECT_FALSE(state.isOnBattery);
  EXPECT_NE(log().find("warning: readPowerStatus failed with error 2"), std::string::npos);

  // A battery that reports its status but has no capacity file. The read succeeds in part:
  // "Discharging" sets isOnBattery while the percentage stays unknown.
  std::filesystem::create_directories(dir.file("unknown/BAT0"));
  writeFile(dir.file("unknown/BAT0/type"), "Battery\n");
  writeFile(dir.file("unknown/BAT0/status"), "Discharging\n");
  refreshPowerStatusFrom(&state, dir.file("unknown"));
  EXPECT_EQ(state.batteryLifePercent, -1) << "no capacity: unknown, not 255";
  EXPECT_TRUE(state.isOnBattery);
}

// Platform services installed in the registry replace the system's own.
class FakeDisplay : public platform::DisplayInfo {
public:
  bool readWorkArea(platform::WorkArea* area) override {
    // Counts the reads, so the test can tell a fresh read from a remembered one.
    ++reads;
    *area = platform::WorkArea{10, 20, 110, 220};
    return true;
  }
  std::vector<std::string> displayDeviceNames() override { return {":5.0", ":5.1"}; }
  int reads = 0;
};

class FakePower : public platform::Power {
public:
  // acLine 0 means no mains power and must show up as isOnBattery. The status is reset first, so
  // fields not set here keep their defaults.
  bool readStatus(platform::PowerStatus* status) override {
    *status = platform::PowerStatus{};
    status->acLine = 0;
    status->batteryPercent = 42;
    status->batterySeconds = 600;
    return true;
  }
  // Refuses each request with a reason. The native has to return false and put that reason into
  // its warning.
  platform::SuspendResult suspend(bool hibernate) override {
    asked.push_back(hibernate);
    return {false, "not now"};
  }
  std::vector<bool> asked;
};

// Goes through the fake services first and then the null ones. The checks are all expects, not
// asserts, so a failure still reaches the last two lines, which clear the registry.
TEST_F(SystemTest, InstalledPlatformServicesAnswer) {
  FakeDisplay display;
  FakePower fake;
  services().install<platform::DisplayInfo>(&display);
  services().install<platform::Power>(&fake);
  SystemRecord other{};
  // An empty SystemStartup names no power folder, so the battery values checked below come from
  // the installed FakePower.
  initSystem(&other, SystemStartup{});
  EXPECT_EQ(display.reads, 0) << "the work area is read when code first uses it";
  EXPECT_EQ(other.workareaSize.y, 0.0f);
  systemOnGetWorkarea(&other);
  systemOnGetWorkarea(&other);
  EXPECT_EQ(display.reads, 1) << "and only then";
  EXPECT_EQ(other.workareaPosition.x, 10.0f);
  // The fake area is given as edges and the record stores a size: 220 - 20 = 200.
  EXPECT_EQ(other.workareaSize.y, 200.0f);
  // Initialising again must also forget that the work area was already read, otherwise the count
  // would stay at 1.
  initSystem(&other, SystemStartup{});
  systemOnGetWorkarea(&other);
  EXPECT_EQ(display.reads, 2) << "a record set up again reads it again";
  EXPECT_EQ(other.state.batteryLifePercent, 42);
  EXPECT_EQ(other.state.batteryLifeTime, 600);
  EXPECT_TRUE(other.state.isOnBattery);
  EXPECT_EQ(mapLength(systemDesktopDevices(&other)), 2);
  EXPECT_FALSE(systemSetSuspendState(&other, true, false, false));
  // Only the first of the three flags passed to systemSetSuspendState arrives as the hibernate
  // argument, so one true is recorded.
  EXPECT_EQ(fake.asked, std::vector<bool>{true});
  EXPECT_NE(log().find("warning: set_suspend_state: not now"), std::string::npos);

  // The null services are real objects that have nothing to report, which is different from
  // installing nullptr. They must lead to zero sizes, an unknown battery and an empty device map.
  // They also replace the pointers to the two local fakes.
  services().install<platform::DisplayInfo>(&platform::nullDisplayInfo());
  services().install<platform::Power>(&platform::nullPower());
  SystemRecord headless{};
  initSystem(&headless, SystemStartup{});
  systemOnGetWorkarea(&headless);
  EXPECT_EQ(headless.workareaSize.x, 0.0f) << "no display: no work area";
  EXPECT_EQ(headless.state.batteryLifePercent, -1);
  EXPECT_FALSE(headless.state.isOnBattery);
  EXPECT_EQ(mapLength(systemDesktopDevices(&headless)), 0);
  services().install<platform::DisplayInfo>(nullptr);
  services().install<platform::Power>(nullptr);
}

// Guards the tables that describe SystemRecord by position. Adding, removing or moving a member
// changes the counts and indexes here, and field paths that refer to members by index have to move
// with it.
TEST(SystemTables, MembersInDeclarationOrderWithRisingOffsets) {
  const auto members = systemMembers();
  ASSERT_EQ(members.size(), 80u);
  EXPECT_STREQ(members.front().name, "window_position");
  EXPECT_STREQ(members[20].name, "locale_info");
  EXPECT_STREQ(members[20].className, "locale_info");
  EXPECT_STREQ(members.back().name, "sid");
  // Strictly rising offsets catch entries that are swapped, repeated or bound to the wrong member.
  for (size_t i = 1; i < members.size(); ++i) EXPECT_GT(members[i].offset, members[i - 1].offset) << members[i].name;
  size_t withCallbacks = 0;
  // The comparison gives 0 or 1, so the sum is the number of members with a change callback.
  for (const RecordMember& m : members) withCallbacks += m.onSet != nullptr;
  EXPECT_EQ(withCallbacks, 14u);

  const auto fields = systemFields();
  ASSERT_EQ(fields.size(), 34u);
  // A field path starts with an index into members. The range is asserted for every field before
  // the lines below use such an index.
  for (const RecordField& f : fields) {
    ASSERT_GE(f.path[0], 0);
    ASSERT_LT(f.path[0], 80);
  }
  EXPECT_STREQ(members[fields[3].path[0]].name, "window_size");  // window_height
  // The second path step picks a component of the vector: 1 is y, the height.
  EXPECT_EQ(fields[3].path[1], 1);
  EXPECT_STREQ(members[fields[32].path[0]].name, "locale_info");  // geographical_location
  EXPECT_STREQ(members[fields[33].path[0]].name, "path_my_desktop");  // path_desktop
  EXPECT_EQ(stateMembers().size(), 5u);
  EXPECT_EQ(tuningMembers().size(), 8u);
}

}  // namespace
}  // namespace quarix
