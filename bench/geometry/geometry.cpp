// The geometry benchmark: runs named cases for a number of frames, several
// times, and prints triangles per second and CPU milliseconds per frame, of
// the whole process and of its main thread (the one that builds and makes
// the GL calls; the GL driver's own threads rasterise), the median of the
// repetitions and their range, with a checksum of the work.
//   bench_geometry [-r REPETITIONS] [-f FRAMES] [CASE...]   (default 5, 20, every case)
//   bench_geometry -l                                      (the cases)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry_cases.h"

namespace {

using quarix::bench::GeometryCase;
using quarix::bench::NamedCase;
using quarix::bench::geometryCases;

double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Spread {
  double median, low, high;
};

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

const NamedCase* findCase(const std::string& name) {
  for (const NamedCase& c : geometryCases()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

int usage() {
  std::fprintf(stderr, "usage: bench_geometry [-r REPETITIONS] [-f FRAMES] [CASE...] | -l\n");
  return 2;
}

// Runs one case; false when it could not run.
bool run(const NamedCase& named, int repetitions, int frames) {
  std::unique_ptr<GeometryCase> work = named.make();
  if (!work->setUp()) return false;
  uint64_t checksum = 0;
  uint64_t frameNumber = 0;
  const uint64_t trianglesPerFrame = work->frame(frameNumber++, checksum);  // warm-up
  std::vector<double> rates, cpuPerFrame, threadPerFrame;
  for (int r = 0; r < repetitions; ++r) {
    uint64_t triangles = 0;
    const double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread0 = seconds(CLOCK_THREAD_CPUTIME_ID);
    for (int f = 0; f < frames; ++f) triangles += work->frame(frameNumber++, checksum);
    const double wall = seconds(CLOCK_MONOTONIC) - wall0, cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double thread = seconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    rates.push_back(static_cast<double>(triangles) / wall);
    cpuPerFrame.push_back(1000.0 * cpu / frames);
    threadPerFrame.push_back(1000.0 * thread / frames);
  }
  const Spread rate = spreadOf(rates), cpu = spreadOf(cpuPerFrame), thread = spreadOf(threadPerFrame);
  std::printf("%-12s %10llu %10.2f (%.2f..%.2f) %9.3f (%.3f..%.3f) %9.3f (%.3f..%.3f)  %016llx\n", named.name,
              static_cast<unsigned long long>(trianglesPerFrame), rate.median / 1e6, rate.low / 1e6,
              rate.high / 1e6, cpu.median, cpu.low, cpu.high, thread.median, thread.low, thread.high,
              static_cast<unsigned long long>(checksum));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 5, frames = 20;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-l") == 0) {
      for (const NamedCase& c : geometryCases()) std::printf("%-12s %s\n", c.name, c.summary);
      return 0;
    }
    if ((std::strcmp(argv[i], "-r") == 0 || std::strcmp(argv[i], "-f") == 0) && i + 1 < argc) {
      const int value = std::atoi(argv[i + 1]);
      if (value < 1) return usage();
      (argv[i][1] == 'r' ? repetitions : frames) = value;
      ++i;
    } else if (argv[i][0] == '-') {
      return usage();
    } else {
      names.push_back(argv[i]);
    }
  }
  if (names.empty()) {
    for (const NamedCase& c : geometryCases()) names.push_back(c.name);
  }
  std::printf("bench_geometry: %d repetitions of %d frames; medians with the range of the repetitions\n",
              repetitions, frames);
  std::printf("%-12s %10s %28s %29s %29s  %s\n", "case", "tri/frame", "Mtriangles/s (range)",
              "CPU ms/frame (range)", "main thread ms/frame", "checksum");
  int failures = 0;
  for (const std::string& name : names) {
    const NamedCase* named = findCase(name);
    if (named == nullptr) {
      std::fprintf(stderr, "bench_geometry: no case \"%s\" (-l lists them)\n", name.c_str());
      ++failures;
    } else if (!run(*named, repetitions, frames)) {
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
