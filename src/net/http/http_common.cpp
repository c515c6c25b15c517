/*
 * Splits a request URL into the fields the clients read, and keeps three process-wide hooks: the
 * source of proxy settings, the store for a proxy, and the sink for body progress. The hooks are
 * function pointers held in atomics; with none installed, callers get default settings, no call,
 * or null. `HttpCommon::open` only parses and makes no connection.
 */
#include "net/http/http_common.h"

#include <atomic>

#include <curl/curl.h>

#include "support/log.h"

namespace quarix::net {
namespace {

// Installed on the window thread (the sink again by every http object
// made) while request workers read them.
std::atomic<HttpProxySource> proxySource{nullptr};
std::atomic<HttpProgressSink> progressSink{nullptr};
std::atomic<HttpProxyTarget> proxyTarget{nullptr};

// One part of a parsed URL; "" when the URL has none.
std::string urlPart(CURLU* handle, CURLUPart part) {
  // libcurl allocates the text, so it is copied and given back. Decoding turns a user "a%40b" into
  // "a@b".
  char* text = nullptr;
  if (curl_url_get(handle, part, &text, CURLU_URLDECODE) != CURLUE_OK || text == nullptr) return {};
  std::string value = text;
  curl_free(text);
  return value;
}

std::string rawUrlPart(CURLU* handle, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
  std::string value = text;
  curl_free(text);
  return value;
}

}  // namespace

void setHttpProxySource(HttpProxySource source) { proxySource.store(source); }
HttpProxySettings currentHttpProxySettings() {
  // Loaded once, so the pointer tested is the one called even if another thread stores in between.
  const HttpProxySource source = proxySource.load();
  return source ? source() : HttpProxySettings{};
}
void setHttpProxyTarget(HttpProxyTarget target) { proxyTarget.store(target); }
void adoptHttpProxy(const std::string& host, int32_t port) {
  if (const HttpProxyTarget target = proxyTarget.load()) target(host, port);
}
void setHttpProgressSink(HttpProgressSink sink) { progressSink.store(sink); }
HttpProgressSink currentHttpProgressSink() { return progressSink.load(); }

int32_t defaultPortForScheme(const std::string& scheme) {
  if (scheme == "ftp") return 21;
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return 0;
}

int HttpCommon::open(const std::string& url, const std::string& /*user*/, const std::string& /*password*/,
                     const std::string& /*agent*/) {
  // Set before parsing: `url` answers this text even when open fails.
  url_ = url;
  CURLU* handle = curl_url();
  if (handle == nullptr) return -1;
  // The flag accepts unknown schemes too; refusing them is left to the back end.
  CURLUcode code = curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (code != CURLUE_OK) {
    logPrintf(kLogWarning, "%s failed with error %d: %s", "curl_url_set", static_cast<int>(code),
              curl_url_strerror(code));
    curl_url_cleanup(handle);
    return -1;
  }
  scheme_ = "http";
  user_.clear();
  password_.clear();
  host_.clear();
  path_.clear();
  port_ = 0;
  if (std::string scheme = urlPart(handle, CURLUPART_SCHEME); !scheme.empty()) scheme_ = scheme;
  user_ = urlPart(handle, CURLUPART_USER);
  password_ = urlPart(handle, CURLUPART_PASSWORD);
  host_ = urlPart(handle, CURLUPART_HOST);
  // The object path is sent as written: it stays escaped.
  path_ = rawUrlPart(handle, CURLUPART_PATH);
  if (std::string query = rawUrlPart(handle, CURLUPART_QUERY); !query.empty()) path_ += "?" + query;
  if (std::string port = rawUrlPart(handle, CURLUPART_PORT); !port.empty()) port_ = std::stoi(port);
  curl_url_cleanup(handle);
  if (port_ == 0) port_ = defaultPortForScheme(scheme_);
  return 0;
}

}  // namespace quarix::net
