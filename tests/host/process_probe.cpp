// A program for the process class's cases: writes its words, its folder and
// the descriptors it was given to $QUARIX_PROBE_DIR/<pid>.out.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* folder = std::getenv("QUARIX_PROBE_DIR");
  if (folder == nullptr) return 2;
  const std::string path = std::string(folder) + "/" + std::to_string(::getpid()) + ".out";
  FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return 3;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "[%s]", argv[i]);
  char cwd[4096] = {};
  std::fprintf(out, "\ncwd %s\nfds", ::getcwd(cwd, sizeof cwd) ? cwd : "?");
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return 4;
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd == ::dirfd(fds) || fd == ::fileno(out)) continue;
    std::fprintf(out, " %d", fd);
  }
  ::closedir(fds);
  std::fprintf(out, "\n");
  return std::fclose(out) == 0 ? 0 : 5;
}
