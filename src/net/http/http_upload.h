#pragma once
// The file upload: the file's bytes as the body of a POST through libcurl,
// with libcurl's transfer figures handed to a callback that may abort it.

#include <cstdint>
#include <string>

#include "net/http/http_common.h"
#include "net/http/system_proxy.h"

namespace quarix::net {

// libcurl's figures (download total, downloaded, upload total, uploaded):
// 0 to go on, anything else aborts the transfer.
using UploadProgress = int (*)(void* context, double downloadTotal, double downloaded, double uploadTotal,
                               double uploaded);

struct UploadRequest {
  std::string url;
  std::string fileName;
  std::string userAgent;
  HttpProxySettings proxy;  // the host's SYSTEM settings
  SystemProxy system;       // the system's configured proxy
  UploadProgress progress = nullptr;
  void* context = nullptr;
};

enum class UploadOutcome : uint8_t { missingFile, transportError, statusError, proxyAuthentication, success };

struct UploadResult {
  UploadOutcome outcome = UploadOutcome::transportError;
  std::string text;  // the failure's text
  std::string body;  // the response body
  long status = 0;
  double speed = 0;    // bytes a second
  double seconds = 0;
};

// CURLOPT_PROXY and CURLOPT_PROXYUSERPWD for the request ("" for none).
struct UploadProxy {
  std::string server;
  std::string credentials;
};
UploadProxy uploadProxy(const HttpProxySettings& settings, const SystemProxy& system);

// The outcome of a response status: 407 asks for proxy credentials, 304
// and 400 or more are failures.
UploadOutcome uploadStatusOutcome(long status);

UploadResult uploadFile(const UploadRequest& request);

}  // namespace quarix::net
