/*
 * Turns a memory fault into one fatal log line and an immediate exit. installFaultGuard prepares
 * what the handler reads, the script name and the lowest stack address, before it registers
 * onFault; the handler compares the fault address with that stack end to tell overflow from other
 * faults.
 */
#include "host/fault_guard.h"

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/threads.h"
#include "support/log.h"

namespace quarix {
namespace {

constexpr int kFaultExitStatus = 255;
// A fault this close below the lowest stack address is taken for overflow.
constexpr uintptr_t kOverflowReach = 1u << 20;

char scriptName[1024];
uintptr_t stackLowest = 0;

bool nearStackEnd(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  // Zero means the end is unknown. With the end at 0x10000000, addresses strictly between
  // 0x0FF00000 and 0x10100000 match; adding on the left avoids unsigned underflow.
  return stackLowest != 0 && at < stackLowest + kOverflowReach && at + kOverflowReach > stackLowest;
}

void onFault(int signal, siginfo_t* info, void*) {
  const bool overflow = signal == SIGSEGV && info != nullptr && nearStackEnd(info->si_addr);
  if (overflow) {
    logPrintf(kLogFatal, "%s: stack overflow (calls nested too deeply), exiting.", scriptName);
  } else {
    logPrintf(kLogFatal, "%s: invalid memory access (signal %d), exiting.", scriptName, signal);
  }
  // Ends the process without running exit handlers or static destructors.
  _exit(kFaultExitStatus);
}

void findStackEnd() { stackLowest = platform::callingThreadStackLowest(); }

}  // namespace

void installFaultGuard(const std::string& script) {
  // A longer name is cut; the array's zeroed last byte stays as terminator.
  std::strncpy(scriptName, script.c_str(), sizeof scriptName - 1);
  findStackEnd();
  // The handler's own stack: the overflowed one has no room left.
  static const size_t kAlternateSize = 64 * 1024;
  stack_t alternate{};
  alternate.ss_sp = std::malloc(kAlternateSize);
  alternate.ss_size = kAlternateSize;
  // Without the alternate stack no handler is registered.
  if (alternate.ss_sp == nullptr || sigaltstack(&alternate, nullptr) != 0) return;
  struct sigaction action{};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
}

}  // namespace quarix
