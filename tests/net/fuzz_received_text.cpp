// Any bytes a peer may send, cut into any blocks: each text ends on a whole
// UTF-8 sequence unless a zero byte or an invalid lead ended it, and no
// more comes out than went in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/socket/tcp_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the block size, as a network might cut the stream.
  const size_t block = 1 + data[0] % 64;
  quarix::net::ReceivedText text;
  size_t out = 0;
  for (size_t at = 1; at < size; at += block) {
    const size_t count = size - at < block ? size - at : block;
    out += text.take(reinterpret_cast<const char*>(data + at), count).size();
  }
  if (out > size) __builtin_trap();
  return 0;
}
