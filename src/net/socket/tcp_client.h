#pragma once
// The TCP client of the network object: an IPv4 connect by address only,
// whole sends, and the cutting of received blocks into texts.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarix::net {

// A new IPv4 stream socket (close-on-exec), or -1 with errno's value in error.
int openTcpSocket(int& error);
// Connects the socket: 0, or errno's value; a host that is no dotted IPv4
// address (no name is looked up) fails as EINVAL.
int connectIpv4(int socket, const std::string& host, int32_t port);

// How long a send may wait for a peer that takes no data.
inline constexpr std::chrono::milliseconds kSendTimeLimit{5000};

// Sends every byte (a short send goes on where it stopped; a closed peer
// gives EPIPE, never a signal) within the time limit, or ETIMEDOUT after it
// with part of the bytes sent. 0, or errno's value.
int sendAll(int socket, std::string_view bytes);

// Turns received blocks into texts: a block counts up to its first zero
// byte, and a UTF-8 sequence cut at a block's end waits for the next one.
class ReceivedText {
public:
  std::string take(const char* bytes, size_t count);

private:
  std::string carry_;
};

}  // namespace quarix::net
