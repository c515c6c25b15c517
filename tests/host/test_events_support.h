#pragma once
// Shared by the event tests: script objects labelled by one letter, and a
// handler invoker that writes each call as text, e.g.
// on_mouse_click(T, 10, 20, 1).

#include <cstdio>
#include <functional>
#include <mutex>
#include <new>
#include <utility>

#include <gc/gc.h>
#include <span>
#include <string>
#include <vector>

#include "host/quarix_event.h"
#include "support/memory.h"

namespace quarix::test {

// A T in memory the collector scans but never frees, as the layer's
// members are: the lists inside T hold their collected nodes through it.
template <typename T>
class Scanned {
public:
  template <typename... Arguments>
  explicit Scanned(Arguments&&... arguments)
      : value_(new (gcMallocUncollectable(sizeof(T))) T(std::forward<Arguments>(arguments)...)) {}
  ~Scanned() {
    value_->~T();
    GC_FREE(value_);
  }
  Scanned(const Scanned&) = delete;
  Scanned& operator=(const Scanned&) = delete;
  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

private:
  T* value_;
};

// A stand-in for the owning layer of fixture objects.
inline int fixtureLayer = 0;

// An object whose name id is the letter that labels it in the recordings.
inline ScriptObject labelledObject(char label, int32_t type = 0, bool owned = true) {
  return ScriptObject{label, owned ? &fixtureLayer : nullptr, type};
}

inline std::string describeArgument(const HandlerArgument& a) {
  char buffer[64];
  switch (a.type) {
    case HandlerArgument::Type::Object:
      return a.object == nullptr ? std::string("null") : std::string(1, static_cast<char>(a.object->nameRef));
    case HandlerArgument::Type::Int32: std::snprintf(buffer, sizeof buffer, "%d", a.int32); return buffer;
    case HandlerArgument::Type::Real32: std::snprintf(buffer, sizeof buffer, "%g", a.real32); return buffer;
    case HandlerArgument::Type::Text: return std::string("\"").append(a.text).append("\"");
  }
  return "?";
}

class RecordingInvoker : public HandlerInvoker {
public:
  void invokeHandler(const char* name, std::span<const HandlerArgument> arguments) override {
    std::string call = std::string(name) + "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
      if (i > 0) call += ", ";
      call += describeArgument(arguments[i]);
    }
    call += ")";
    {
      std::lock_guard<std::mutex> guard(mutex_);
      calls.push_back(call);
    }
    if (onCall) onCall(name, arguments);
  }

  std::vector<std::string> calls;
  // Runs inside the handler call, after it was recorded.
  std::function<void(const char*, std::span<const HandlerArgument>)> onCall;

private:
  std::mutex mutex_;
};

}  // namespace quarix::test
