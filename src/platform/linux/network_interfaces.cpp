/*
 * Asks the kernel about the network in two independent ways: the interface list comes from
 * getifaddrs, and the default route from the text tables under /proc/net. Nothing is kept between
 * calls, so each answer reflects the moment it was read.
 */
#include "platform/network_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quarix::platform {

// An interface appears once for each of its addresses, so names can repeat. On failure the
// caller's list is left untouched.
bool readInterfaceEntries(std::vector<InterfaceAddress>* entries) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  entries->clear();
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An interface may be listed without an address.
    if (!entry->ifa_addr) continue;
    InterfaceAddress item;
    item.name = entry->ifa_name ? entry->ifa_name : "";
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    item.up = (entry->ifa_flags & IFF_UP) != 0;
    item.running = (entry->ifa_flags & IFF_RUNNING) != 0;
    item.linkLayer = entry->ifa_addr->sa_family == AF_PACKET;
    if (item.linkLayer) {
      const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
      // The stated length can exceed the array, so it is capped: 6 copies six bytes, 20 copies
      // only the 8 that sll_addr holds.
      const size_t length = link->sll_halen <= sizeof link->sll_addr ? link->sll_halen : sizeof link->sll_addr;
      item.hardware.assign(link->sll_addr, link->sll_addr + length);
    }
    entries->push_back(std::move(item));
  }
  freeifaddrs(list);
  return true;
}

bool hasDefaultRoute() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // the column titles
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string device, destination;
    fields >> device >> destination;
    if (destination == "00000000" && device != "lo") return true;
  }
  std::ifstream routes6("/proc/net/ipv6_route");
  while (std::getline(routes6, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, sourcePrefix, nextHop, metric, references, use, flags, device;
    fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> references >> use >> flags >> device;
    // The IPv6 default is ::/0, written as 32 zeros and prefix 00. Entries without a gateway,
    // whose next hop is all zeros, do not count.
    if (destination == std::string(32, '0') && prefix == "00" && device != "lo" && nextHop != std::string(32, '0'))
      return true;
  }
  return false;
}

}  // namespace quarix::platform
