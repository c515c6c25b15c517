#pragma once
// The engine's log written to a file of the test's own while an instance
// lives, read back line by line ("warning: ...", "info: ...").

#include <cstdio>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "support/log.h"

namespace quarix::test {

class LogCapture {
public:
  LogCapture() : path_(folder_.file("log.txt")) { setLogFilePath(path_); }
  ~LogCapture() { setLogFilePath(""); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line written so far, without its line end; the log starts again.
  std::vector<std::string> take() {
    std::vector<std::string> lines;
    std::string text = readFile(path_);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    std::remove(path_.c_str());
    return lines;
  }

private:
  TempDir folder_;
  std::string path_;
};

}  // namespace quarix::test
