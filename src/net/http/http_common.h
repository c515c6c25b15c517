#pragma once
// The HTTP client family: what every client holds (the request URL split
// into its parts, the cookies, the progress listener) and the operations a
// back end implements. One client serves one request: open, optionally a
// receive time-out, the proxy, one request, then status, headers and body.
// Strings are UTF-8 bytes; header texts are whole lines ending in "\r\n".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarix::net {

struct HttpCookie {
  std::string name;
  std::string value;
};

class HttpCommon {
public:
  HttpCommon() = default;
  virtual ~HttpCommon() = default;
  HttpCommon(const HttpCommon&) = delete;
  HttpCommon& operator=(const HttpCommon&) = delete;

  virtual int32_t statusCode() { return -1; }
  virtual std::string contentType() { return {}; }
  virtual std::string url() const { return url_; }
  // Splits the URL; a back end then prepares its connection. 0 or -1.
  virtual int open(const std::string& url, const std::string& user, const std::string& password,
                   const std::string& agent);
  virtual int get(const std::string& /*extraHeaders*/, const std::string& /*referrer*/) { return -1; }
  virtual int postForm(const std::string& /*body*/, const std::string& /*extraHeaders*/,
                       const std::string& /*referrer*/) {
    return -1;
  }
  virtual std::string readBody() { return {}; }
  virtual std::string errorText() { return {}; }
  virtual int lastModified(int64_t& /*stamp*/) { return -1; }
  virtual void clearCookies() { cookies_.clear(); }
  virtual void addCookie(const std::string& name, const std::string& value) { cookies_.push_back({name, value}); }
  virtual int addHeaders(const std::string& /*headers*/) { return -1; }
  virtual int replaceHeaders(const std::string& /*headers*/) { return -1; }
  virtual int setReceiveTimeout(uint32_t /*milliseconds*/) { return -1; }
  virtual void setProgressListener(void* listener) { progressListener_ = listener; }

  const std::string& scheme() const { return scheme_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  const std::string& host() const { return host_; }
  int32_t port() const { return port_; }
  const std::string& path() const { return path_; }
  const std::vector<HttpCookie>& cookies() const { return cookies_; }
  void* progressListener() const { return progressListener_; }

protected:
  std::string url_;
  std::string scheme_ = "http";
  std::string user_;
  std::string password_;
  std::string host_;
  int32_t port_ = 0;
  std::string path_;
  std::vector<HttpCookie> cookies_;
  void* progressListener_ = nullptr;
};

// The proxy the host's SYSTEM record names ("proxy", "proxy_port",
// "proxy_user", "proxy_password"); an empty host leaves the choice to the
// http_proxy / https_proxy environment.
struct HttpProxySettings {
  std::string host;
  int32_t port = 0;
  std::string user;
  std::string password;
};
using HttpProxySource = HttpProxySettings (*)();
void setHttpProxySource(HttpProxySource source);
HttpProxySettings currentHttpProxySettings();
// Stores a proxy host and port in the host's SYSTEM record.
using HttpProxyTarget = void (*)(const std::string& host, int32_t port);
void setHttpProxyTarget(HttpProxyTarget target);
void adoptHttpProxy(const std::string& host, int32_t port);

// Reports a body's progress for a listener (the http object's relay): with
// report false it only asks whether the transfer is to go on. 0 goes on,
// anything else aborts the transfer.
using HttpProgressSink = int (*)(void* listener, int64_t received, int64_t total, bool report);
void setHttpProgressSink(HttpProgressSink sink);
HttpProgressSink currentHttpProgressSink();

// The default port of a scheme: 21 ftp, 80 http, 443 https, else 0.
int32_t defaultPortForScheme(const std::string& scheme);

// A response body held in memory (a fetch into "result", a post's answer,
// the download cache's copy) is refused beyond this size; a file fetch's
// body goes to its file and is bounded only by the disk.
inline constexpr int64_t kHttpMemoryBodyLimit = int64_t{256} << 20;
// The error text of a request whose body went over that limit.
inline constexpr const char* kHttpBodyOverLimit = "the body is over the 256 MiB limit of a body held in memory";

}  // namespace quarix::net
