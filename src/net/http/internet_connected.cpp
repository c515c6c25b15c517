#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <sstream>
#include <string>

#include "net/http/http_curl.h"

namespace quarix::net {
namespace {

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
    if (destination == std::string(32, '0') && prefix == "00" && device != "lo" && nextHop != std::string(32, '0'))
      return true;
  }
  return false;
}

bool hasUpInterface() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* item = list; item != nullptr && !found; item = item->ifa_next) {
    if (item->ifa_addr == nullptr || (item->ifa_flags & IFF_LOOPBACK)) continue;
    found = (item->ifa_flags & IFF_UP) && (item->ifa_flags & IFF_RUNNING);
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace

bool isInternetConnected() { return hasUpInterface() && hasDefaultRoute(); }

}  // namespace quarix::net
