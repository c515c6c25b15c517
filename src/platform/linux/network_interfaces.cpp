#include "platform/linux/network_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <cstdio>

namespace quarix::platform {

bool readInterfaceAddresses(std::vector<InterfaceAddress>* interfaces) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  interfaces->clear();
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    InterfaceAddress item;
    item.name = entry->ifa_name ? entry->ifa_name : "";
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    const size_t length = link->sll_halen <= sizeof link->sll_addr ? link->sll_halen : sizeof link->sll_addr;
    item.hardware.assign(link->sll_addr, link->sll_addr + length);
    interfaces->push_back(std::move(item));
  }
  freeifaddrs(list);
  return true;
}

std::vector<std::string> macAddressTexts(const std::vector<InterfaceAddress>& interfaces) {
  std::vector<std::string> texts;
  for (const InterfaceAddress& item : interfaces) {
    if (item.loopback || item.hardware.size() != 6) continue;
    const std::vector<uint8_t>& a = item.hardware;
    char text[18];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", a[0], a[1], a[2], a[3], a[4], a[5]);
    texts.emplace_back(text);
  }
  return texts;
}

}  // namespace quarix::platform
