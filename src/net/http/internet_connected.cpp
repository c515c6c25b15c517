/*
 * Reports a connection only when the interface entries can be read, one is online and a default
 * route exists.
 */
#include "net/http/http_curl.h"

#include <vector>

#include "platform/network_interfaces.h"

namespace quarix::net {

bool isInternetConnected() {
  std::vector<platform::InterfaceAddress> entries;
  return platform::readInterfaceEntries(&entries) && platform::anyInterfaceOnline(entries) &&
         platform::hasDefaultRoute();
}

}  // namespace quarix::net
