// The asset benchmark's engine side: one process per measurement, as the
// `cat` and `curl` it is compared with.
//   quarix_assets_bench pack DIR COUNT OUT.qvx   files r0000.txt.. into a package
//   quarix_assets_bench disk DIR COUNT           read them through the file cache
//   quarix_assets_bench package FILE.qvx COUNT   read them from the mounted package
//   quarix_assets_bench download URL             one download through httpDownload
// Each prints the total byte count, so that runs can be checked against each other.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/file_cache.h"
#include "assets/package.h"
#include "net/http/http_curl.h"
#include "support/paths.h"

namespace {

using namespace quarix;

std::u16string wide(const std::string& text) { return detail::pathFromUtf8(text); }

std::string resourceName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "r%04d.txt", index);
  return name;
}

unsigned long long readAll(const std::string& prefix, int count) {
  unsigned long long total = 0;
  for (int index = 0; index < count; ++index) {
    FileCachePointer entry = getOrCreateFileEntry(wide(prefix + resourceName(index)));
    if (!entry->load()) {
      std::fprintf(stderr, "cannot read %s\n", (prefix + resourceName(index)).c_str());
      std::exit(1);
    }
    total += entry->size();
  }
  return total;
}

int pack(const std::string& dir, int count, const std::string& out) {
  Qvx package(wide(out));
  for (int index = 0; index < count; ++index) {
    FileCachePointer entry = getOrCreateFileEntry(wide(dir + "/" + resourceName(index)));
    if (!entry->load()) return 1;
    package.addPackageResource(0, wide(resourceName(index)), entry->data(), entry->size(), entry->stamp());
  }
  return package.writePackage() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  if (mode == "pack" && argc == 5) return pack(argv[2], std::atoi(argv[3]), argv[4]);
  if (mode == "disk" && argc == 4) {
    std::printf("%llu\n", readAll(std::string(argv[2]) + "/", std::atoi(argv[3])));
    return 0;
  }
  if (mode == "package" && argc == 4) {
    std::printf("%llu\n", readAll(std::string(argv[2]) + "/", std::atoi(argv[3])));
    return 0;
  }
  if (mode == "download" && argc == 3) {
    std::vector<uint8_t> body;
    int64_t stamp = -1;
    if (!net::httpDownload(wide(argv[2]), body, stamp)) return 1;
    std::printf("%zu\n", body.size() - 1);
    return 0;
  }
  return 2;
}
