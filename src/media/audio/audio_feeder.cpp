#include "media/audio/audio_feeder.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "media/audio/audio_player.h"
#include "support/system_heap_threads.h"
#include "support/threads.h"

namespace quarix {
namespace {

// Well below one buffer's time, so that a voice never runs dry.
constexpr int kPassMilliseconds = 5;

class Feeder final : public AThread {
public:
  Feeder() : AThread("audio feeder") {}
  ~Feeder() override { stop(); }

  int run() override {
    // Nothing the feeding makes refers to a script record.
    useSystemHeapOnThisThread();
    while (!shouldStop(0)) {
      {
        std::lock_guard<std::mutex> hold(lock);
        for (AudioPlayer* player : players) player->feed();
      }
      std::unique_lock<std::mutex> waiting(wakeLock);
      wakeSignal.wait_for(waiting, std::chrono::milliseconds(kPassMilliseconds), [this] { return woken; });
      woken = false;
    }
    return 0;
  }

  std::mutex lock;
  std::vector<AudioPlayer*> players;
  // The window thread's own copy, which the per-turn update walks without
  // waiting for a pass.
  std::vector<AudioPlayer*> windowThreadPlayers;
  std::mutex wakeLock;
  std::condition_variable wakeSignal;
  bool woken = false;
};

// Made with the first player and kept to the end of the process.
Feeder& feeder() {
  static Feeder* made = [] {
    auto* thread = new Feeder();
    thread->start();
    return thread;
  }();
  return *made;
}

}  // namespace

void addAudioPlayer(AudioPlayer* player) {
  Feeder& thread = feeder();
  thread.windowThreadPlayers.push_back(player);
  std::lock_guard<std::mutex> hold(thread.lock);
  thread.players.push_back(player);
}

void removeAudioPlayer(AudioPlayer* player) {
  Feeder& thread = feeder();
  auto& own = thread.windowThreadPlayers;
  own.erase(std::remove(own.begin(), own.end(), player), own.end());
  std::lock_guard<std::mutex> hold(thread.lock);
  thread.players.erase(std::remove(thread.players.begin(), thread.players.end(), player), thread.players.end());
}

std::vector<AudioPlayer*> audioPlayers() { return feeder().windowThreadPlayers; }

void wakeAudioFeeder() {
  Feeder& thread = feeder();
  {
    std::lock_guard<std::mutex> hold(thread.wakeLock);
    thread.woken = true;
  }
  thread.wakeSignal.notify_one();
}

}  // namespace quarix
