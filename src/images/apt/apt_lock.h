#pragma once
// Every APT1 decode and encode runs under one process-wide lock, so that
// large codings on the loader threads do not all hold their work maps at once.

namespace quarix::apt {

class CodecLock {
public:
  CodecLock();
  ~CodecLock();
  CodecLock(const CodecLock&) = delete;
  CodecLock& operator=(const CodecLock&) = delete;
};

}  // namespace quarix::apt
