/*
 * Reduces the system's interface entries to link-layer ones, formats their hardware addresses as
 * text, and decides from an entry list whether the machine is online.
 */
#include "platform/network_interfaces.h"

#include <cstdio>

namespace quarix::platform {

bool readInterfaceAddresses(std::vector<InterfaceAddress>* interfaces) {
  // Entries are read into a local list first, so a failed read leaves the caller's vector as it
  // was.
  std::vector<InterfaceAddress> entries;
  if (!readInterfaceEntries(&entries)) return false;
  interfaces->clear();
  for (InterfaceAddress& entry : entries) {
    if (entry.linkLayer) interfaces->push_back(std::move(entry));
  }
  return true;
}

std::vector<std::string> macAddressTexts(const std::vector<InterfaceAddress>& interfaces) {
  std::vector<std::string> texts;
  for (const InterfaceAddress& item : interfaces) {
    if (!item.linkLayer || item.loopback || item.hardware.size() != 6) continue;
    const std::vector<uint8_t>& a = item.hardware;
    // Six pairs of hex digits, five dashes and the terminating zero make exactly 18 characters.
    char text[18];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", a[0], a[1], a[2], a[3], a[4], a[5]);
    texts.emplace_back(text);
  }
  return texts;
}

bool anyInterfaceOnline(const std::vector<InterfaceAddress>& entries) {
  for (const InterfaceAddress& entry : entries) {
    if (entry.up && entry.running && !entry.loopback) return true;
  }
  return false;
}

}  // namespace quarix::platform
