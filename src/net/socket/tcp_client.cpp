#include "net/socket/tcp_client.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quarix::net {
namespace {

// The length of the sequence a UTF-8 lead byte starts (1 for anything else).
size_t sequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// Where an unfinished sequence at the end of text starts, or its size.
size_t completePrefix(const std::string& text) {
  const size_t size = text.size();
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    return sequenceLength(byte) > back ? size - back : size;
  }
  return size;
}

// Bytes in the socket's send queue the peer has not acknowledged, or -1
// where the kernel doesn't say.
long long unacknowledgedBytes(int socket) {
  int queued = 0;
  if (::ioctl(socket, SIOCOUTQ, &queued) != 0) return -1;
  return queued;
}

}  // namespace

int openTcpSocket(int& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  error = fd < 0 ? errno : 0;
  return fd;
}

int connectIpv4(int socket, const std::string& host, int32_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_aton(host.c_str(), &address.sin_addr) == 0) return EINVAL;
  while (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int sendAll(int socket, std::string_view bytes) {
  // The limit counts from the last byte the peer took: a slow reader is
  // served, one that stopped reading is not. What the peer took is what it
  // acknowledged (the kernel may still take bytes into a send buffer it
  // grows, which would otherwise hold a deaf peer's send up for good).
  auto deadline = std::chrono::steady_clock::now() + kSendTimeLimit;
  // Bytes of earlier sends may still wait in the queue: what the peer takes
  // of them counts as well.
  const long long queuedBefore = unacknowledgedBytes(socket);
  const bool counted = queuedBefore >= 0;
  long long pushed = 0;
  long long acknowledged = counted ? -queuedBefore : 0;
  const auto tookMore = [&] {
    const long long queued = unacknowledgedBytes(socket);
    if (queued < 0) return false;
    const long long now = pushed - queued;
    if (now <= acknowledged) return false;
    acknowledged = now;
    return true;
  };
  while (!bytes.empty()) {
    // Never blocking in the send itself: a peer that stops reading would
    // hold the caller (the window thread) for good.
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
      pushed += sent;
      // Without the kernel's count, a byte taken counts as the peer's.
      if (counted ? tookMore() : sent > 0) deadline = std::chrono::steady_clock::now() + kSendTimeLimit;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (counted && tookMore()) deadline = std::chrono::steady_clock::now() + kSendTimeLimit;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    // The socket says it is writable only once a third of its buffer is
    // free: a slow peer's acknowledgements are looked at between.
    pollfd writable{socket, POLLOUT, 0};
    const int wait = static_cast<int>(std::min<long long>(left.count(), 200));
    if (::poll(&writable, 1, wait) < 0 && errno != EINTR) return errno;
  }
  return 0;
}

std::string ReceivedText::take(const char* bytes, size_t count) {
  const void* zero = std::memchr(bytes, 0, count);
  const size_t used = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : count;
  std::string text = std::move(carry_);
  carry_.clear();
  text.append(bytes, used);
  // A zero byte ends the block's text: nothing after it completes a sequence.
  if (zero != nullptr) return text;
  const size_t complete = completePrefix(text);
  carry_ = text.substr(complete);
  text.resize(complete);
  return text;
}

}  // namespace quarix::net
