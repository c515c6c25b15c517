#pragma once
// A frame pump for tests: loads a script text into a layer without a
// window, starts it as a windowed start would (resume, on_load aimed at the
// layer), and drives it turn by turn in the main loop's order from a manual
// time source, so that events, timers and tweens run without a window.
//
//   FramePump pump;
//   ASSERT_TRUE(pump.load("METHOD on_load()\nPRINTLN \"loaded\"\nEND\n"));
//   pump.start();
//   pump.turn(16);
//   EXPECT_EQ(pump.printed(), "loaded\n");

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gc/gc.h>

#include "common/temp_dir.h"
#include "script/name_table.h"
#include "host/engine_natives.h"
#include "host/layer_turn.h"
#include "host/process_records.h"
#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "host/root_layers.h"
#include "support/frame_clock.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/text_encoding.h"
#include "support/thread_slots.h"

namespace quarix::test {

// The script text with each placeholder word replaced by its value, so a
// case can write addresses and folders known only at run time.
inline std::string withPlaceholders(const std::string& body,
                                    const std::vector<std::pair<std::string, std::string>>& values) {
  std::string source;
  for (size_t at = 0; at < body.size();) {
    bool replaced = false;
    for (const auto& [word, value] : values) {
      if (body.compare(at, word.size(), word) != 0) continue;
      source += value;
      at += word.size();
      replaced = true;
      break;
    }
    if (!replaced) source += body[at++];
  }
  return source;
}

// What start-up does before the first layer loads, once per process.
inline void prepareEngineOnce() {
  static const bool prepared = [] {
    initThreadSlots();
    gcInit();
    QuarixContext& context = createContext();
    installBuiltinNatives();
    initProcessRecords(context);
    return true;
  }();
  (void)prepared;
}

class FramePump {
public:
  FramePump() : logPath_(dir_.file("log.txt")) {
    prepareEngineOnce();
    setLogFilePath(logPath_);
  }
  ~FramePump() { setLogFilePath(std::string()); }
  FramePump(const FramePump&) = delete;
  FramePump& operator=(const FramePump&) = delete;

  // Compiles the text as a program and runs its on_init and main; false
  // when it did not load (the log says why).
  bool load(const std::string& source) {
    const std::string path = dir_.file("fixture.q");
    writeFile(path, source);
    layer_ = new Layer();
    // The root list keeps the layer reachable, as it does in the engine.
    appendRootLayer(layer_);
    layer_->frameClock().setTimeSource(time_);
    layer_->setFrameRate(0);
    return layer_->load(utf8StringToWide(path), false) == 0;
  }

  // As a windowed start does after the load: resume, then on_load for the layer.
  void start() {
    layer_->resume();
    layer_->postLoad(nullptr);
  }

  // One main-loop turn after `milliseconds` of real time, then the
  // collector's finalisers, as the loop ends each turn.
  void turn(double milliseconds = 16) {
    time_.advanceMilliseconds(milliseconds);
    runLayerTurn(*layer_, 0);
    runTurnFinalizers();
  }

  Layer& layer() { return *layer_; }
  ManualFrameTimeSource& time() { return time_; }

  // The first object of the tree (pre-order) with that name, or null.
  const ScriptObject* object(const std::string& name) {
    const int32_t id = internName(name);
    for (const ScriptObject* candidate : layer_->objectTree().children(nullptr)) {
      if (candidate->nameRef == id) return candidate;
    }
    return nullptr;
  }

  // What was logged since the last call.
  std::string printed() {
    const std::string all = readFile(logPath_);
    std::string fresh = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    return fresh;
  }

  // Turns, with real time passing for worker threads, until what was logged
  // holds the marker or the seconds are up; what was logged meanwhile.
  std::string turnUntilPrinted(const std::string& marker, int seconds = 10) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (seen.find(marker) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      turn(16);
      seen += printed();
    }
    return seen;
  }

private:
  TempDir dir_;
  std::string logPath_;
  size_t seen_ = 0;
  ManualFrameTimeSource time_;
  Layer* layer_ = nullptr;
};

}  // namespace quarix::test
