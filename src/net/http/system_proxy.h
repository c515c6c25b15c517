#pragma once
// The system's configured proxy: the http_proxy environment setting (else
// HTTP_PROXY), as "host:port" with any credentials taken apart.

#include <string>
#include <string_view>

namespace quarix::net {

struct SystemProxy {
  std::string server;    // "host:port", or "" when none is configured
  std::string user;      // from "user:password@", else ""
  std::string password;
};

// "scheme://" and trailing "/" are dropped; "user:password@" before the host
// gives the credentials.
SystemProxy parseProxySetting(std::string_view setting);
SystemProxy systemProxy();

// The stored credentials as libcurl takes them: "user", "user:password",
// or "" when there is no user.
std::string joinCredentials(const std::string& user, const std::string& password);

}  // namespace quarix::net
