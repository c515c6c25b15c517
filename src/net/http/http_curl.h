#pragma once
// The HTTP client on libcurl. The request is made when get or a post is
// called; status, headers and body are read from what it received.

#include <string>
#include <string_view>
#include <vector>

#include "net/http/http_common.h"

namespace quarix::net {

// The multipart boundary as the content type names it; each part starts
// with "--" and it, the body ends with "--", it, "--" and CRLF.
inline constexpr const char* kMultipartBoundary = "--MULTI-PARTS-FORM-DATA-BOUNDARY";

// Where a response body goes, asked before its first block.
enum class HttpBodyRoute : uint8_t { memory, sink, both };

// Takes a response body block by block as it arrives, in place of (or
// besides) the client's memory.
class HttpBodySink {
public:
  virtual ~HttpBodySink() = default;
  virtual HttpBodyRoute route(int32_t status, const std::string& contentType) = 0;
  // False fails the transfer.
  virtual bool write(const char* bytes, size_t length) = 0;
};

class HttpCurl : public HttpCommon {
public:
  HttpCurl();
  ~HttpCurl() override;

  int32_t statusCode() override;
  std::string contentType() override;
  int open(const std::string& url, const std::string& user, const std::string& password,
           const std::string& agent) override;
  int get(const std::string& extraHeaders, const std::string& referrer) override;
  int postForm(const std::string& body, const std::string& extraHeaders, const std::string& referrer) override;
  std::string readBody() override;
  // The body where it lies, valid until the next request.
  std::string_view bodyView() const;
  // The body moved out (no copy), followed by a 0 byte that is not part of it.
  void takeBody(std::vector<uint8_t>& body);
  std::string errorText() override;
  int lastModified(int64_t& stamp) override;
  int addHeaders(const std::string& headers) override;
  int replaceHeaders(const std::string& headers) override;
  int setReceiveTimeout(uint32_t milliseconds) override;

  int setProxy(const std::string& host, int32_t port, const std::string& user, const std::string& password);
  int contentLength(int32_t& length);
  // The multipart body of the form fields ("a=1&b=2") and the file; false
  // when a name or the file name holds a line break or a value holds the boundary.
  bool buildMultipart(const std::string& fields, const std::string& fileName, std::string& body);
  int postMultipart(const std::string& fields, const std::string& extraHeaders, const std::string& referrer,
                    const std::string& fileName);
  int applyCookies();
  // The next requests' bodies go through the sink (not owned; null for none).
  void setBodySink(HttpBodySink* sink) { sink_ = sink; }

  // The headers the next request sends, for tests.
  const std::vector<std::string>& requestHeaders() const { return headers_; }

private:
  bool connected() const;
  int startRequest(const std::string& referrer);
  int perform(const std::string& extraHeaders);
  void recordError(int code);
  void chooseRoute();
  // One block of the body; false stops the transfer.
  bool takeBlock(const char* bytes, size_t length);
  bool keepInMemory(const char* bytes, size_t length);
  static size_t receiveBody(char* bytes, size_t size, size_t count, void* self);
  static size_t receiveHeader(char* bytes, size_t size, size_t count, void* self);

  void* curl_ = nullptr;
  bool requested_ = false;
  std::vector<std::string> headers_;
  std::vector<uint8_t> body_;
  std::string postBody_;
  std::string responseContentType_;
  int64_t expectedLength_ = -1;
  int64_t received_ = 0;
  HttpBodySink* sink_ = nullptr;
  bool routed_ = false;
  HttpBodyRoute route_ = HttpBodyRoute::memory;
  int lastError_ = 0;
  std::string errorBuffer_;
  // Why the client itself stopped the transfer, when it did.
  std::string refusal_;
};

// A GET of the URL with the host's proxy settings: true for a status below
// 400 with the body (followed by a 0 byte, not counted in its size) and the
// Last-Modified time (left as given when the response has none).
bool httpDownload(const std::u16string& url, std::vector<uint8_t>& body, int64_t& stamp);

// True when an interface other than loopback is up with an address and the
// system has a default route.
bool isInternetConnected();

}  // namespace quarix::net
