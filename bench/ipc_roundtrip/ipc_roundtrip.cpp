// Round trips between two engine hubs in two processes over their real
// channels: the driver sends "<its channel> <n>", the echo side answers
// with "<n>" to that channel. Prints the median and the tail of the round
// trips and how many took 10 ms or more (a polling wait would show there).
//   ipc_roundtrip [COUNT]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "net/ipc/ipc.h"

namespace {

using quarix::Ipc;
using Clock = std::chrono::steady_clock;

// The answering side. Text with a space is a request, split at the first one: "chan 7" sends "7"
// to "chan". Text without a space ends the wait in waitForQuit.
class Echo : public Ipc::IpcListener {
public:
  explicit Echo(Ipc& hub) : hub_(hub) {}
  void onMessage(const std::string& text) override {
    const size_t space = text.find(' ');
    if (space == std::string::npos) {
      std::lock_guard<std::mutex> guard(lock_);
      quit_ = true;
      done_.notify_all();
      return;
    }
    hub_.send(text.substr(0, space), text.substr(space + 1), quarix::kIpcInBand);
  }
  void waitForQuit() {
    std::unique_lock<std::mutex> guard(lock_);
    done_.wait(guard, [this] { return quit_; });
  }

private:
  Ipc& hub_;
  std::mutex lock_;
  std::condition_variable done_;
  bool quit_ = false;
};

// Counts replies without reading them. The count never goes back, so waitFor takes a running
// total, and a reply that lands before the wait begins is not lost.
class Replies : public Ipc::IpcListener {
public:
  void onMessage(const std::string&) override {
    std::lock_guard<std::mutex> guard(lock_);
    ++count_;
    arrived_.notify_all();
  }
  bool waitFor(long count) {
    std::unique_lock<std::mutex> guard(lock_);
    // A lost reply ends the wait with false after two seconds.
    return arrived_.wait_for(guard, std::chrono::seconds(2), [&] { return count_ >= count; });
  }

private:
  std::mutex lock_;
  std::condition_variable arrived_;
  long count_ = 0;
};

int runEcho(int announce) {
  Ipc hub;
  if (!hub.start()) return 1;
  Echo echo(hub);
  hub.addListener(&echo);
  hub.setDispatchEnabled(true);
  // The name goes out only once the listener is in place and dispatch is on, because the driver
  // starts sending soon after reading it. The newline marks its end.
  const std::string name = hub.name() + "\n";
  if (::write(announce, name.data(), name.size()) != static_cast<ssize_t>(name.size())) return 1;
  ::close(announce);
  echo.waitForQuit();
  hub.stop();
  return 0;
}

// Expects an ascending, non-empty list. The index is rounded down: with 10000 samples a share of
// 0.99 gives 0.99 * 9999 = 9899.01, so element 9899.
double percentile(std::vector<double> sorted, double share) {
  return sorted[static_cast<size_t>(share * static_cast<double>(sorted.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 10000;
  char folder[] = "/tmp/quarix-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  quarix::installUnixIpcTransport();
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return 1;
  // Forked after the environment and transport are set up, so both sides share them, and before
  // either hub exists, so each process starts its own.
  const pid_t echo = ::fork();
  if (echo == 0) {
    ::close(pipeEnds[0]);
    // _Exit leaves without running atexit handlers or flushing stdio buffers copied from the
    // parent.
    std::_Exit(runEcho(pipeEnds[1]));
  }
  ::close(pipeEnds[1]);
  // Reading stops at the newline or at end of file, which needs the parent's write end closed
  // above. An echo side that failed to start leaves the name empty.
  std::string peer;
  char c = 0;
  while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') peer += c;
  ::close(pipeEnds[0]);

  Ipc hub;
  Replies replies;
  if (peer.empty() || !hub.start()) return 1;
  hub.addListener(&replies);
  hub.setDispatchEnabled(true);
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) {
    const auto start = Clock::now();
    if (!hub.send(peer, hub.name() + " " + std::to_string(i), quarix::kIpcInBand) || !replies.waitFor(i + 1)) {
      std::fprintf(stderr, "ipc_roundtrip: round trip %ld failed\n", i);
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  // No space in the text, so Echo takes it as the end. It is sent after a failed round trip too,
  // since waitpid blocks until the echo process exits.
  hub.send(peer, "quit", quarix::kIpcInBand);
  ::waitpid(echo, nullptr, 0);
  hub.stop();
  ::rmdir((std::string(folder) + "/quarix").c_str());
  ::rmdir(folder);
  if (micros.size() != static_cast<size_t>(count)) return 1;
  std::sort(micros.begin(), micros.end());
  const long slow = std::count_if(micros.begin(), micros.end(), [](double us) { return us >= 10000; });
  const double median = percentile(micros, 0.5);
  std::printf("ipc_roundtrip: %ld round trips, median %.1f us, p90 %.1f us, p99 %.1f us, max %.1f us, %ld of 10 ms or more\n",
              count, median, percentile(micros, 0.9), percentile(micros, 0.99), micros.back(), slow);
  std::printf("ipc_roundtrip: target median under 100 us and no 10 ms steps: %s\n",
              median < 100 && slow == 0 ? "met" : "missed");
  return 0;
}
