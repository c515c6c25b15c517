/*
 * Makes a uniquely named folder on construction, builds paths inside it and deletes it on
 * destruction; the free functions read and write whole files as unchanged bytes.
 */
#pragma once
// A temporary folder for one test, removed with its contents afterwards.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace quarix::test {

class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarix-test-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so pattern must be writable and then holds
    // the real name; on failure path_ stays empty.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    // With an error code, remove_all reports a failed delete here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Two objects with one path would both delete it, the first while the other is still in use.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace quarix::test
