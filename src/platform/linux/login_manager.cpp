// Suspend and hibernate through the login manager's bus interface.
#include <cstring>
#include <mutex>

#include "platform/dynamic_library.h"
#include "platform/linux/power_supply.h"

namespace quarix::platform {

namespace {

// The bus library's error record and the entry points used.
struct BusError {
  const char* name;
  const char* message;
  int needFree;
};
using Bus = void;
using BusMessage = void;

// The pointers may be called only when `loaded` is true.
struct BusLibrary {
  int (*openSystem)(Bus**) = nullptr;
  Bus* (*unref)(Bus*) = nullptr;
  int (*callMethod)(Bus*, const char*, const char*, const char*, const char*, BusError*, BusMessage**,
                    const char*, ...) = nullptr;
  int (*readMessage)(BusMessage*, const char*, ...) = nullptr;
  BusMessage* (*unrefMessage)(BusMessage*) = nullptr;
  void (*freeError)(BusError*) = nullptr;
  bool loaded = false;
};

const BusLibrary& busLibrary() {
  return bindOnce<BusLibrary>("libsystemd.so.0", [](const DynamicLibrary& so, BusLibrary& b) {
    // The chain stops at the first symbol that cannot be bound, and the binding then counts as
    // failed.
    return so.bind("sd_bus_open_system", &b.openSystem) && so.bind("sd_bus_unref", &b.unref) &&
           so.bind("sd_bus_call_method", &b.callMethod) && so.bind("sd_bus_message_read", &b.readMessage) &&
           so.bind("sd_bus_message_unref", &b.unrefMessage) && so.bind("sd_bus_error_free", &b.freeError);
  });
}

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

}  // namespace

// Asks first whether the action is possible, then requests it: hibernate = true calls CanHibernate
// and, on "yes", Hibernate. A missing library or bus, a failed query or another answer returns the
// default result; `refusal` is filled only when the action itself was requested and failed.
SuspendResult suspendThroughLoginManager(bool hibernate) {
  const BusLibrary& b = busLibrary();
  if (!b.loaded) return {};
  Bus* bus = nullptr;
  if (b.openSystem(&bus) < 0 || !bus) return {};
  SuspendResult result;
  BusError error{nullptr, nullptr, 0};
  BusMessage* reply = nullptr;
  if (b.callMethod(bus, kService, kPath, kManager, hibernate ? "CanHibernate" : "CanSuspend", &error, &reply, "") >=
      0) {
    // The string belongs to `reply`, so the reply is released only after the comparison.
    const char* answer = nullptr;
    // "yes" only: "challenge" would wait for an interactive authorisation.
    if (b.readMessage(reply, "s", &answer) >= 0 && answer && std::strcmp(answer, "yes") == 0) {
      BusError callError{nullptr, nullptr, 0};
      BusMessage* callReply = nullptr;
      // The signature "b" with 0 passes false for the method's interactive argument, so no
      // authorisation prompt is asked for.
      result.done = b.callMethod(bus, kService, kPath, kManager, hibernate ? "Hibernate" : "Suspend", &callError,
                                 &callReply, "b", 0) >= 0;
      // The message is read before freeError releases it.
      if (!result.done) result.refusal = callError.message ? callError.message : "refused";
      if (callReply) b.unrefMessage(callReply);
      b.freeError(&callError);
    }
  }
  if (reply) b.unrefMessage(reply);
  b.freeError(&error);
  // Gives back the connection opened above, after the reply and error are done with.
  b.unref(bus);
  return result;
}

}  // namespace quarix::platform
