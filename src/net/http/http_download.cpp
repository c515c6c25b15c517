#include "net/http/http_curl.h"
#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix::net {

bool httpDownload(const std::u16string& url, std::vector<uint8_t>& body, int64_t& stamp) {
  HttpCurl client;
  HttpProxySettings proxy = currentHttpProxySettings();
  if (client.open(wideStringToUtf8(url), "", "", "") != 0 ||
      client.setProxy(proxy.host, proxy.port, proxy.user, proxy.password) != 0 || client.get("", "") != 0) {
    logPrintf(kLogInfo, "HTTP error (%s)", client.errorText().c_str());
    return false;
  }
  int32_t status = client.statusCode();
  if (status < 0) {
    logPrintf(kLogInfo, "HTTP error (%s)", client.errorText().c_str());
    return false;
  }
  if (status == 407) {
    logPrintf(kLogInfo, "%s", "407: Proxy Authentication Required.");
    return false;
  }
  // Only a 2xx answer carries the resource: a 304 or another redirect's
  // body is no copy of it and must not enter the download cache.
  if (status < 200 || status >= 300) {
    logPrintf(kLogInfo, "%d: HTTP error.", status);
    return false;
  }
  client.takeBody(body);
  int64_t modified = 0;
  if (client.lastModified(modified) == 0) stamp = modified;
  return true;
}

}  // namespace quarix::net
