#include "platform/network_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

namespace quarix::platform {

bool readInterfaceEntries(std::vector<InterfaceAddress>* entries) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  entries->clear();
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr) continue;
    InterfaceAddress item;
    item.name = entry->ifa_name ? entry->ifa_name : "";
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    item.up = (entry->ifa_flags & IFF_UP) != 0;
    item.running = (entry->ifa_flags & IFF_RUNNING) != 0;
    item.linkLayer = entry->ifa_addr->sa_family == AF_PACKET;
    if (item.linkLayer) {
      const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
      const size_t length = link->sll_halen <= sizeof link->sll_addr ? link->sll_halen : sizeof link->sll_addr;
      item.hardware.assign(link->sll_addr, link->sll_addr + length);
    }
    entries->push_back(std::move(item));
  }
  freeifaddrs(list);
  return true;
}

}  // namespace quarix::platform
