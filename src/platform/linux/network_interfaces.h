#pragma once
// Hardware (link-layer) addresses of the network interfaces.

#include <cstdint>
#include <string>
#include <vector>

namespace quarix::platform {

struct InterfaceAddress {
  std::string name;
  bool loopback = false;
  std::vector<uint8_t> hardware;  // as many bytes as the link layer has
};

// One entry per interface with a link-layer address, in the system's
// order; false (errno set) when the list cannot be read.
bool readInterfaceAddresses(std::vector<InterfaceAddress>* interfaces);

// "%02x-%02x-%02x-%02x-%02x-%02x" for each interface with a six-byte
// address (loopback and other lengths are skipped), in list order; as
// many as there are.
std::vector<std::string> macAddressTexts(const std::vector<InterfaceAddress>& interfaces);

}  // namespace quarix::platform
