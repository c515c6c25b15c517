/*
 * Wraps the XInput 2 calls that select events, describe devices and turn raw pointer events into
 * reports. The selection functions share one helper that builds the event mask, and the device
 * functions walk the class lists the server returns and free them before returning. A touch
 * screen's USB id flows from its device property through directTouchDevices into systemTouchName,
 * which picks the source's name. Nothing is cached, so device questions go to the server on each
 * call.
 */
#include "window/x11/xi2_input.h"
#include "window/window_manager.h"


#include <X11/Xatom.h>

#include <cmath>

namespace quarix {
namespace {

constexpr int32_t kWheelStep = 120;

struct TouchMaker {
  uint32_t vendor;
  uint32_t product;  // 0: any product of the vendor
  const char* name;
};

// Tried in this order: the first maker seen among the devices names the source.
constexpr TouchMaker kTouchMakers[] = {
    {0x1B96, 0, "_touch_ntrig_windows_7"},
    {0x0408, 0x3001, "_touch_quanta_windows_7"},
    {0x1926, 0, "_touch_nextwindow_windows_7"},
};

// The new mask replaces whatever this client had selected for the master devices on the window. An
// empty list therefore leaves all bits clear and switches the events off.
bool select(Display* display, Window window, std::span<const int> types) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  for (int type : types) XISetMask(bits, type);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
  return XISelectEvents(display, window, &mask, 1) == Success;
}

// Guards the casts to int32_t, which are undefined for NaN, infinities and values out of range.
// The bound is symmetric, so -2147483648 is refused as well.
bool inInt32(double value) { return std::isfinite(value) && std::fabs(value) <= 2147483647.0; }

// The device's USB vendor and product as its driver publishes them.
UsbId usbIdOf(Display* display, int deviceId) {
  UsbId id;
  // True means only an existing atom is looked up: if the name was never interned on this server,
  // no device can carry the property.
  const Atom property = XInternAtom(display, "Device Product ID", True);
  if (property == None) return id;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so 2 covers exactly vendor and product. Any other shape
  // leaves the id at 0, 0.
  if (XIGetProperty(display, deviceId, property, 0, 2, False, XA_INTEGER, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32 && count == 2) {
    // Xlib hands format 32 data over as an array of long, even where long is 64 bits wide, so the
    // values must be read with that stride.
    const auto* values = reinterpret_cast<const long*>(data);
    id.vendor = static_cast<uint32_t>(values[0]);
    id.product = static_cast<uint32_t>(values[1]);
  }
  // Data can come back even when the format or count was refused, so it is freed outside the
  // check.
  if (data != nullptr) XFree(data);
  return id;
}

}  // namespace

Xi2Version queryXi2(Display* display) {
  Xi2Version version;
  int event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &version.opcode, &event, &error)) {
    version.opcode = -1;
    return version;
  }
  // These are both request and answer: the call takes the version wanted and overwrites it with
  // the one the server agrees to.
  int major = 2, minor = 4;
  if (XIQueryVersion(display, &major, &minor) != Success) {
    // A negative opcode makes atLeast() false for every version, so callers need no separate check
    // for presence.
    version.opcode = -1;
    return version;
  }
  version.major = major;
  version.minor = minor;
  return version;
}

bool selectTouchEvents(Display* display, Window window, bool on, bool gestures) {
  static constexpr int kTouch[] = {XI_TouchBegin, XI_TouchUpdate, XI_TouchEnd};
  static constexpr int kTouchAndGestures[] = {XI_TouchBegin,         XI_TouchUpdate,        XI_TouchEnd,
                                              XI_GesturePinchBegin,  XI_GesturePinchUpdate, XI_GesturePinchEnd,
                                              XI_GestureSwipeBegin,  XI_GestureSwipeUpdate, XI_GestureSwipeEnd};
  if (!on) return select(display, window, std::span<const int>());
  return gestures ? select(display, window, kTouchAndGestures) : select(display, window, kTouch);
}

bool selectRawPointerEvents(Display* display, Window root) {
  static constexpr int kRaw[] = {XI_RawMotion, XI_RawButtonPress, XI_RawButtonRelease};
  return select(display, root, kRaw);
}

std::vector<int> selectedEventTypes(Display* display, Window window) {
  std::vector<int> types;
  int count = 0;
  XIEventMask* masks = XIGetSelectedEvents(display, window, &count);
  if (masks == nullptr) return types;
  for (int i = 0; i < count; ++i) {
    if (masks[i].deviceid != XIAllMasterDevices) continue;
    // mask_len is in bytes, with one bit per event type: a 4-byte mask covers types 0 to 31.
    for (int type = 0; type < masks[i].mask_len * 8; ++type) {
      if (XIMaskIsSet(masks[i].mask, type)) types.push_back(type);
    }
  }
  XFree(masks);
  return types;
}

bool deviceIsAbsolute(Display* display, int deviceId) {
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, deviceId, &count);
  if (devices == nullptr) return false;
  bool absolute = false;
  for (int c = 0; count > 0 && c < devices[0].num_classes; ++c) {
    const XIAnyClassInfo* info = devices[0].classes[c];
    if (info->type != XIValuatorClass) continue;
    const auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(info);
    // Only valuator 0, the first axis, decides; a device without it counts as relative.
    if (valuator->number == 0) absolute = valuator->mode == XIModeAbsolute;
  }
  XIFreeDeviceInfo(devices);
  return absolute;
}

std::vector<UsbId> directTouchDevices(Display* display) {
  std::vector<UsbId> found;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  if (devices == nullptr) return found;
  for (int d = 0; d < count; ++d) {
    // Master devices are passed over because they mirror the classes of their slaves and would
    // list the same screen twice.
    if (devices[d].use != XISlavePointer && devices[d].use != XIFloatingSlave) continue;
    for (int c = 0; c < devices[d].num_classes; ++c) {
      const XIAnyClassInfo* info = devices[d].classes[c];
      if (info->type != XITouchClass) continue;
      if (reinterpret_cast<const XITouchClassInfo*>(info)->mode != XIDirectTouch) continue;
      found.push_back(usbIdOf(display, devices[d].deviceid));
      // One touch class is enough; going on could add the device again.
      break;
    }
  }
  XIFreeDeviceInfo(devices);
  return found;
}

std::string systemTouchName(std::span<const UsbId> devices) {
  // The table is the outer loop, so its order wins over the device order: with 0x1926 listed
  // before 0x1B96, the name is still the one for 0x1B96. Ids of 0, 0 match no row and end at the
  // general name.
  for (const TouchMaker& maker : kTouchMakers) {
    for (const UsbId& id : devices) {
      if (id.vendor == maker.vendor && (maker.product == 0 || id.product == maker.product)) return maker.name;
    }
  }
  return "_touch_windows_7";
}

bool rawMouseReportFromEvent(const XIRawEvent& event, bool absolute, RawMouseReport& report) {
  report = RawMouseReport{};
  report.device = static_cast<uint64_t>(static_cast<uint32_t>(event.sourceid));
  report.absolute = absolute;
  report.axes = 0;
  switch (event.evtype) {
    case XI_RawMotion: {
      const double* value = event.raw_values;
      const int axes = event.valuators.mask != nullptr ? event.valuators.mask_len * 8 : 0;
      for (int axis = 0; axis < axes && value != nullptr; ++axis) {
        if (!XIMaskIsSet(event.valuators.mask, axis)) continue;
        // raw_values is packed, with one double per set mask bit. With axes 1 and 3 set, the first
        // value belongs to axis 1 and the second to axis 3, so the pointer must advance even for
        // an axis that is then ignored.
        const double reported = *value++;
        // A value no int32 holds is no position: that axis stays put.
        if (axis > 1 || !inInt32(reported)) continue;
        (axis == 0 ? report.x : report.y) = static_cast<int32_t>(std::trunc(reported));
        // Bit 0 marks x and bit 1 marks y, which tells an axis reported as 0 from one not
        // reported.
        report.axes |= static_cast<uint8_t>(1 << axis);
      }
      return true;
    }
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
      const bool press = event.evtype == XI_RawButtonPress;
      switch (event.detail) {
        case Button1: (press ? report.pressed : report.released) = kButtonLeft; return true;
        case Button2: (press ? report.pressed : report.released) = kButtonMiddle; return true;
        case Button3: (press ? report.pressed : report.released) = kButtonRight; return true;
        // A wheel notch arrives as a press and a release; only the press returns true, so each
        // notch counts once.
        case Button4: report.wheel = kWheelStep; return press;
        case Button5: report.wheel = -kWheelStep; return press;
        default: return false;
      }
    }
    default: return false;
  }
}

}  // namespace quarix
