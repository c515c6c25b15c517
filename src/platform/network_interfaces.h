#pragma once
// The network interfaces: one walk of the system's list serves both the
// hardware addresses and the "is the machine online" question.

#include <cstdint>
#include <string>
#include <vector>

namespace quarix::platform {

// One entry of the system's list: an interface can appear once per address
// it has; its link-layer entry carries the hardware address.
struct InterfaceAddress {
  std::string name;
  bool loopback = false;
  std::vector<uint8_t> hardware;  // as many bytes as the link layer has
  bool linkLayer = true;          // false: an entry of a network-layer address
  bool up = false;
  bool running = false;
};

// Every entry that has an address, in the system's order; false (errno set)
// when the list cannot be read.
bool readInterfaceEntries(std::vector<InterfaceAddress>* entries);

// The link-layer entries only: one per interface with a hardware address.
bool readInterfaceAddresses(std::vector<InterfaceAddress>* interfaces);

// "%02x-%02x-%02x-%02x-%02x-%02x" for each link-layer entry with a six-byte
// address (loopback and other lengths are skipped), in list order; as many
// as there are.
std::vector<std::string> macAddressTexts(const std::vector<InterfaceAddress>& interfaces);

// True when some entry belongs to an interface that is up and running and
// is not the loopback.
bool anyInterfaceOnline(const std::vector<InterfaceAddress>& entries);

// True when the routing table has a default route (IPv4, or IPv6 with a
// next hop) through an interface other than the loopback.
bool hasDefaultRoute();

}  // namespace quarix::platform
