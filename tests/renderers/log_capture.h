#pragma once
// Points the log at a fresh file for the life of the object and reads it back.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/log.h"

namespace quarix {

class LogCapture {
public:
  LogCapture() {
    char pattern[] = "/tmp/quarix-renderer-log-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path_ = pattern;
    setLogFilePath(path_);
  }
  ~LogCapture() {
    setLogFilePath("");
    std::remove(path_.c_str());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string text() const {
    std::ifstream in(path_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool contains(const std::string& line) const { return text().find(line) != std::string::npos; }

private:
  std::string path_;
};

}  // namespace quarix
