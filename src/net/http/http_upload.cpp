/*
 * Sends one local file as a POST and reports how it went. uploadFile opens and measures the file,
 * sets up a libcurl handle and blocks in curl_easy_perform until the transfer ends. During that
 * call libcurl reads the body from the FILE, gathers the answer in a Response and passes its
 * figures to the request's progress function. The request, the file and the Response are handed
 * over as bare pointers, so they must outlive the transfer. The HTTP status of a finished transfer
 * then decides the outcome.
 */
#include "net/http/http_upload.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace quarix::net {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
struct CurlCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The answer to an upload, held in memory; why taking it stopped, if it did.
struct Response {
  std::string body;
  std::string refusal;
};

// libcurl's callbacks are called from C: nothing may throw out of them, and
// returning short of a block fails the transfer.
size_t appendResponse(char* bytes, size_t size, size_t count, void* target) {
  auto& response = *static_cast<Response*>(target);
  const size_t length = size * count;
  // The limit is tested before the block is added, so the body never grows past it; a body of
  // exactly the limit still passes. The refusal text is kept because libcurl itself would report
  // no more than a failed write.
  if (response.body.size() + length > static_cast<uint64_t>(kHttpMemoryBodyLimit)) {
    response.refusal = kHttpBodyOverLimit;
    return 0;
  }
  try {
    response.body.append(bytes, length);
  } catch (...) {
    response.refusal = "out of memory";
    return 0;
  }
  return length;
}

int relayProgress(void* request, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                  curl_off_t uploaded) {
  const auto& upload = *static_cast<const UploadRequest*>(request);
  if (upload.progress == nullptr) return 0;
  try {
    return upload.progress(upload.context, static_cast<double>(downloadTotal), static_cast<double>(downloaded),
                           static_cast<double>(uploadTotal), static_cast<double>(uploaded));
  } catch (...) {
    // An exception from the caller's function ends the transfer, just as a non-zero answer from it
    // does.
    return 1;
  }
}

// A proxy's challenge makes libcurl send the body again from its start.
int rewindFile(void* file, curl_off_t offset, int origin) {
  return std::fseek(static_cast<FILE*>(file), static_cast<long>(offset), origin) == 0 ? CURL_SEEKFUNC_OK
                                                                                      : CURL_SEEKFUNC_CANTSEEK;
}

std::string formatted(const char* format, long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// A configured host wins and brings its own credentials. Without one the system's proxy is used,
// and the stored user and password stand in only when the system names no user. With neither, both
// strings stay empty, so stored credentials are not handed out without a server.
UploadProxy uploadProxy(const HttpProxySettings& settings, const SystemProxy& system) {
  UploadProxy proxy;
  if (settings.host.empty()) {
    proxy.server = system.server;
    if (proxy.server.empty()) return proxy;
    proxy.credentials = joinCredentials(system.user, system.password);
    if (proxy.credentials.empty()) proxy.credentials = joinCredentials(settings.user, settings.password);
    return proxy;
  }
  proxy.server = settings.host + ":" + std::to_string(settings.port);
  proxy.credentials = joinCredentials(settings.user, settings.password);
  return proxy;
}

UploadOutcome uploadStatusOutcome(long status) {
  // 407 is tested first because it would also match the test for 400 or more. So 200 and 302 are
  // successes, 304 and 404 status errors.
  if (status == 407) return UploadOutcome::proxyAuthentication;
  if (status == 304 || status >= 400) return UploadOutcome::statusError;
  return UploadOutcome::success;
}

UploadResult uploadFile(const UploadRequest& request) {
  UploadResult result;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(request.fileName.c_str(), "rb"));
  if (!file) {
    result.outcome = UploadOutcome::missingFile;
    result.text = "File doesn't exist";
    return result;
  }
  std::fseek(file.get(), 0, SEEK_END);
  const long size = std::ftell(file.get());
  std::fseek(file.get(), 0, SEEK_SET);

  std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
  if (!handle) {
    result.text = "HTTP error (" + std::string(curl_easy_strerror(CURLE_FAILED_INIT)) + ")";
    return result;
  }
  CURL* curl = handle.get();
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // libcurl leaves progress off by default; without this 0 relayProgress would not be called and
  // the caller could not abort.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &relayProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendResponse);
  Response response;
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // No read function is set, so libcurl's default one reads this FILE with fread, from the start
  // to which it was just rewound.
  curl_easy_setopt(curl, CURLOPT_READDATA, file.get());
  curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &rewindFile);
  curl_easy_setopt(curl, CURLOPT_SEEKDATA, file.get());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size > 0 ? size : 0));

  const UploadProxy proxy = uploadProxy(request.proxy, request.system);
  if (!proxy.server.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.server.c_str());
    if (!proxy.credentials.empty()) curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, proxy.credentials.c_str());
  }
  if (!request.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
  // libcurl keeps a pointer to this list and makes no copy, so its owner must live until the
  // transfer is over.
  std::unique_ptr<curl_slist, ListCleanup> headers(curl_slist_append(nullptr, "Content-Type: image/jpeg"));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    // The most exact cause wins: the refusal noted by appendResponse, then libcurl's detailed
    // message, then the general text for the code.
    const std::string why = !response.refusal.empty() ? response.refusal
                            : errorBuffer[0] != '\0' ? std::string(errorBuffer)
                                                      : std::string(curl_easy_strerror(code));
    result.text = "HTTP error (" + why + ")";
    return result;
  }
  result.body = std::move(response.body);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  curl_off_t speed = 0;
  curl_off_t microseconds = 0;
  curl_easy_getinfo(curl, CURLINFO_SPEED_UPLOAD_T, &speed);
  curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &microseconds);
  result.speed = static_cast<double>(speed);
  result.seconds = static_cast<double>(microseconds) / 1e6;
  result.outcome = uploadStatusOutcome(result.status);
  if (result.outcome == UploadOutcome::proxyAuthentication) result.text = "407: Proxy Authentication Required.";
  if (result.outcome == UploadOutcome::statusError) result.text = formatted("%ld: HTTP error.", result.status);
  return result;
}

}  // namespace quarix::net
