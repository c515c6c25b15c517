/*
 * Reads the proxy setting from the environment, splits it into server, user and password, and
 * joins the last two again for libcurl.
 */
#include "net/http/system_proxy.h"

#include <cstdlib>

namespace quarix::net {

SystemProxy parseProxySetting(std::string_view setting) {
  if (size_t scheme = setting.find("://"); scheme != std::string_view::npos) setting.remove_prefix(scheme + 3);
  while (!setting.empty() && setting.back() == '/') setting.remove_suffix(1);
  SystemProxy proxy;
  // The host part never holds '@', a password may: the last one ends the credentials.
  if (size_t at = setting.rfind('@'); at != std::string_view::npos) {
    std::string_view credentials = setting.substr(0, at);
    setting.remove_prefix(at + 1);
    // The first ':' ends the user, so a password may hold more of them: "u:p@q@host:80" gives user
    // "u", password "p@q" and server "host:80".
    size_t colon = credentials.find(':');
    proxy.user = std::string(credentials.substr(0, colon));
    if (colon != std::string_view::npos) proxy.password = std::string(credentials.substr(colon + 1));
  }
  proxy.server = std::string(setting);
  return proxy;
}

SystemProxy systemProxy() {
  const char* setting = std::getenv("http_proxy");
  // An http_proxy that is set but empty counts as unset.
  if (setting == nullptr || *setting == '\0') setting = std::getenv("HTTP_PROXY");
  return parseProxySetting(setting != nullptr ? setting : "");
}

std::string joinCredentials(const std::string& user, const std::string& password) {
  if (user.empty()) return {};
  return password.empty() ? user : user + ":" + password;
}

}  // namespace quarix::net
