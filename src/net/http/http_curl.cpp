/*
 * Carries out HTTP and FTP requests on a libcurl easy handle and keeps the answer for later
 * reading. `open` makes the handle; get and the posts prepare referrer and cookies through
 * `startRequest`, then choose the method and block in `perform`. During that call libcurl runs the
 * header and body callbacks, which fill the length, body and refusal fields without a lock.
 * Status, content type and date are answered only after a transfer succeeded, which `requested_`
 * records.
 */
#include "net/http/http_curl.h"

#include <curl/curl.h>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <strings.h>
#include <sys/mman.h>

#include "support/log.h"

namespace quarix::net {
namespace {

CURL* handleOf(void* curl) { return static_cast<CURL*>(curl); }

void initialiseCurlOnce() {
  // Clients may be made on several threads: the others wait here until the global set-up is done,
  // which has to come before any handle.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The header lines of a header text, without their line ends.
std::vector<std::string> headerLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    // A last line without "\r\n" ends at the text's size, and a start two beyond that ends the
    // loop.
    start = end + 2;
  }
  return lines;
}

// Without a colon the whole line is the name, as find then answers npos.
std::string headerName(const std::string& line) { return line.substr(0, line.find(':')); }

bool sameHeaderName(const std::string& a, const std::string& b) {
  std::string left = headerName(a);
  std::string right = headerName(b);
  // Header names ignore case: "accept: a" and "Accept: b" are the same header.
  return left.size() == right.size() && strncasecmp(left.c_str(), right.c_str(), left.size()) == 0;
}

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Quotation marks would end the quoted name early.
std::string quotedForDisposition(const std::string& text) {
  std::string quoted;
  for (char c : text) quoted += c == '"' ? std::string("%22") : std::string(1, c);
  return quoted;
}

std::string baseNameOf(const std::string& path) {
  // Both separators count, so "C:\pics\a.png" gives "a.png" as "/pics/a.png" does.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Large bodies take huge pages where the system allows: a 100 MB body
// otherwise costs some 25,000 page faults.
void reserveBody(std::vector<uint8_t>& body, size_t size) {
  body.reserve(size);
  constexpr size_t kHugePage = size_t{2} << 20;
  if (size < 4 * kHugePage) return;
  // Only whole huge pages inside the buffer are advised: the start is rounded up, the end down. A
  // 9 MiB buffer at 3 MiB gives 4 to 12 MiB. This has to happen before the bytes are written,
  // since the first write brings the pages in. A refused advice just leaves ordinary pages, so its
  // result is not read.
  auto start = (reinterpret_cast<uintptr_t>(body.data()) + kHugePage - 1) & ~(kHugePage - 1);
  auto end = (reinterpret_cast<uintptr_t>(body.data()) + size) & ~(kHugePage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// Room for a block of a body: up to the length the answer announced (and
// the 0 byte the downloader adds) at once, but never more than this beyond
// what has arrived, so that no Content-Length decides what is allocated.
constexpr size_t kReserveAhead = size_t{64} << 20;

void makeRoom(std::vector<uint8_t>& body, size_t needed, int64_t announced) {
  if (needed <= body.capacity()) return;
  // Doubling keeps the number of moves low when no length is known. With 100 MiB announced and 1
  // MiB needed, room is 100 MiB and a byte, cut to 65 MiB below. The cut never goes under what is
  // needed.
  size_t room = std::max(needed, body.capacity() * 2);
  if (announced > 0) room = std::max(room, static_cast<size_t>(announced) + 1);
  reserveBody(body, std::min(room, needed + kReserveAhead));
}

bool readWholeFile(const std::string& path, std::string& bytes) {
  // The "e" closes the file in a child process that executes another program.
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) return false;
  char block[1024];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  return true;
}

}  // namespace

HttpCurl::HttpCurl() { initialiseCurlOnce(); }

HttpCurl::~HttpCurl() {
  if (curl_ != nullptr) curl_easy_cleanup(handleOf(curl_));
}

bool HttpCurl::connected() const { return curl_ != nullptr; }

void HttpCurl::recordError(int code) { lastError_ = code; }

int HttpCurl::open(const std::string& url, const std::string& user, const std::string& password,
                   const std::string& agent) {
  // Comes first because it fills `scheme_`, and it lets unknown schemes through for the test below
  // to refuse.
  if (HttpCommon::open(url, user, password, agent) != 0) return -1;
  if (scheme_ != "ftp" && scheme_ != "http" && scheme_ != "https") {
    logPrintf(kLogWarning, "%s", "Unsupported protocol.");
    return -1;
  }
  // A fresh handle drops the earlier one's options, so the time-out and the proxy have to be set
  // after open, not before.
  if (curl_ != nullptr) curl_easy_cleanup(handleOf(curl_));
  curl_ = curl_easy_init();
  if (curl_ == nullptr) {
    recordError(CURLE_FAILED_INIT);
    return -1;
  }
  CURL* curl = handleOf(curl_);
  // libcurl writes its message straight into this buffer during a transfer, so the string must
  // keep its storage while the handle is in use.
  errorBuffer_.assign(CURL_ERROR_SIZE, '\0');
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer_.data());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  // Redirects are held to the same protocols: one that leads to a "file:" URL fails the transfer.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  // Without this libcurl does not keep the document's date, and `lastModified` would have nothing
  // to read.
  curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024L);
  // Keeps libcurl from using signals for time-outs, which does not work with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpCurl::receiveBody);
  // The handle keeps this address for both callbacks, so the object must stay where it is; the
  // base class forbids copying.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpCurl::receiveHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  if (!agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  // Cookies count only when added after open.
  clearCookies();
  return 0;
}

int HttpCurl::setReceiveTimeout(uint32_t milliseconds) {
  if (!connected()) return -1;
  // A receive that stalls (under one byte a second) for that long fails.
  long seconds = static_cast<long>((milliseconds + 999) / 1000);
  curl_easy_setopt(handleOf(curl_), CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Rounded up to whole seconds: 1500 ms gives 2. Zero would switch the check off in libcurl, so a
  // time-out of 0 gives one second.
  curl_easy_setopt(handleOf(curl_), CURLOPT_LOW_SPEED_TIME, seconds > 0 ? seconds : 1L);
  return 0;
}

int HttpCurl::setProxy(const std::string& host, int32_t port, const std::string& user, const std::string& password) {
  if (!connected()) {
    logPrintf(kLogWarning, "%s", "Connection not open.");
    return -1;
  }
  // No host leaves libcurl on the http_proxy / https_proxy environment.
  if (host.empty()) return 0;
  CURL* curl = handleOf(curl_);
  // A port of 0 is left out, for libcurl to choose; host "p" with 8080 gives "p:8080". libcurl
  // copies this string, so a local is enough.
  std::string server = port != 0 ? host + ":" + std::to_string(port) : host;
  curl_easy_setopt(curl, CURLOPT_PROXY, server.c_str());
  // Empty credentials would still be sent (as ":"): a proxy without a user gets none.
  if (!user.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str());
  }
  // HTTPS goes through the proxy too, tunnelled so the proxy sees no content.
  if (scheme_ == "https") curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
  return 0;
}

// The header already held wins, also over a second one of the same name within this text. A line
// without a colon ends the call with -1, but the lines before it stay added.
int HttpCurl::addHeaders(const std::string& headers) {
  for (const std::string& line : headerLines(headers)) {
    if (line.find(':') == std::string::npos) return -1;
    bool present = false;
    for (const std::string& existing : headers_) present = present || sameHeaderName(existing, line);
    if (!present) headers_.push_back(line);
  }
  return 0;
}

int HttpCurl::replaceHeaders(const std::string& headers) {
  for (const std::string& line : headerLines(headers)) {
    if (line.find(':') == std::string::npos) return -1;
    bool replaced = false;
    // Each header of that name is overwritten where it stands, so the order of sending is kept; a
    // new name goes to the end.
    for (std::string& existing : headers_) {
      if (!sameHeaderName(existing, line)) continue;
      existing = line;
      replaced = true;
    }
    if (!replaced) headers_.push_back(line);
  }
  return 0;
}

int HttpCurl::applyCookies() {
  if (cookies_.empty()) return 0;
  std::string text;
  for (const HttpCookie& cookie : cookies_) {
    // A cookie that could end the header line or start another cookie is refused.
    if (hasLineBreak(cookie.name) || hasLineBreak(cookie.value) || cookie.name.find_first_of(";=") != std::string::npos ||
        cookie.value.find(';') != std::string::npos) {
      recordError(CURLE_BAD_FUNCTION_ARGUMENT);
      return -1;
    }
    // Cookies a=1 and b=2 are sent as "a=1; b=2". An equals sign is allowed in a value but not in
    // a name, because the first one ends the name.
    if (!text.empty()) text += "; ";
    text += cookie.name + "=" + cookie.value;
  }
  curl_easy_setopt(handleOf(curl_), CURLOPT_COOKIE, text.c_str());
  return 0;
}

int HttpCurl::startRequest(const std::string& referrer) {
  if (!connected()) {
    logPrintf(kLogWarning, "%s", "Connection not open.");
    return -1;
  }
  if (!referrer.empty()) curl_easy_setopt(handleOf(curl_), CURLOPT_REFERER, referrer.c_str());
  // Set before `perform` merges the caller's extra headers, so an Accept given there wins, while
  // one given earlier through `addHeaders` is overwritten.
  if (replaceHeaders("Accept: */*\r\n") != 0) return -1;
  return applyCookies();
}

namespace {
// libcurl's callbacks are called from C: nothing may throw out of them.
int consultListener(void* listener, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  try {
    // libcurl's own counts are ignored: zeros with report false only ask whether to go on. Without
    // a sink the transfer goes on.
    HttpProgressSink sink = currentHttpProgressSink();
    return sink != nullptr ? sink(listener, 0, 0, false) : 0;
  } catch (...) {
    // Anything but 0 makes libcurl abort the transfer.
    return 1;
  }
}
}  // namespace

int HttpCurl::perform(const std::string& extraHeaders) {
  // The extra headers are merged into `headers_` and stay there for later requests of this client.
  if (replaceHeaders(extraHeaders) != 0) {
    recordError(CURLE_BAD_FUNCTION_ARGUMENT);
    return -1;
  }
  curl_slist* list = nullptr;
  for (const std::string& line : headers_) list = curl_slist_append(list, line.c_str());
  CURL* curl = handleOf(curl_);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  // What the last request received is dropped before the transfer starts, since the callbacks only
  // add to it or set single fields.
  body_.clear();
  responseContentType_.clear();
  expectedLength_ = -1;
  received_ = 0;
  routed_ = false;
  refusal_.clear();
  // libcurl does not write a message for every failure; an old one would otherwise be answered by
  // `errorText`.
  errorBuffer_[0] = '\0';
  // A stalled transfer delivers no blocks: the listener is also asked
  // between them whether the request was stopped.
  if (progressListener_ != nullptr) {
    // libcurl calls the progress function only when NOPROGRESS is off, and it is on by default.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &consultListener);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, progressListener_);
  }
  CURLcode code = curl_easy_perform(curl);
  // libcurl keeps only the pointer to the list: the list must live through the transfer, and the
  // handle must let go of it before it is freed.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(list);
  // A status such as 404 is still CURLE_OK, so its status and body can be read; only a failed
  // transfer leaves this false.
  requested_ = code == CURLE_OK;
  if (code != CURLE_OK) {
    recordError(code);
    return -1;
  }
  return 0;
}

int HttpCurl::get(const std::string& extraHeaders, const std::string& referrer) {
  if (startRequest(referrer) != 0) return -1;
  // Puts the handle back to GET after a post made on it.
  curl_easy_setopt(handleOf(curl_), CURLOPT_HTTPGET, 1L);
  return perform(extraHeaders);
}

int HttpCurl::postForm(const std::string& body, const std::string& extraHeaders, const std::string& referrer) {
  if (startRequest(referrer) != 0) return -1;
  std::string headers = extraHeaders;
  if (headers.find("Content-Type: ") == std::string::npos)
    headers += "Content-Type: application/x-www-form-urlencoded\r\n";
  // libcurl does not copy the post data, so it is kept in a member that outlives the transfer. The
  // size is passed on its own, which lets the body hold 0 bytes.
  postBody_ = body;
  CURL* curl = handleOf(curl_);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody_.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
  return perform(headers);
}

// Each field becomes one part and the file the last, named "photo". "a=1&b=2" gives parts a and b
// with the values 1 and 2. Values go out as written, without decoding escapes. On false `body` may
// hold the parts built so far.
bool HttpCurl::buildMultipart(const std::string& fields, const std::string& fileName, std::string& body) {
  const std::string delimiter = std::string("--") + kMultipartBoundary;
  body.clear();
  size_t start = 0;
  while (start < fields.size()) {
    size_t end = fields.find('&', start);
    if (end == std::string::npos) end = fields.size();
    std::string piece = fields.substr(start, end - start);
    // The first equals sign splits: "a=b=c" is a with the value "b=c", and "a" alone has an empty
    // value.
    size_t equals = piece.find('=');
    std::string name = piece.substr(0, equals);
    std::string value = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
    // A line break would end the part's header line early, and the delimiter inside a value would
    // end the part.
    if (hasLineBreak(name) || value.find(delimiter) != std::string::npos) return false;
    body += delimiter + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + quotedForDisposition(name) + "\"\r\n\r\n";
    body += value + "\r\n";
    start = end + 1;
  }
  if (hasLineBreak(fileName)) return false;
  body += delimiter + "\r\n";
  // Only the file's own name goes out: the local folders are nobody's business.
  body += "Content-Disposition: form-data; name=\"photo\"; filename=\"" + quotedForDisposition(baseNameOf(fileName)) +
          "\"\r\n\r\n";
  // A file that does not open adds nothing, not even the part's line end.
  std::string bytes;
  if (readWholeFile(fileName, bytes)) body += bytes + "\r\n";
  body += delimiter + "--\r\n";
  return true;
}

int HttpCurl::postMultipart(const std::string& fields, const std::string& extraHeaders, const std::string& referrer,
                            const std::string& fileName) {
  if (startRequest(referrer) != 0) return -1;
  std::string headers = extraHeaders;
  if (headers.find("Content-Type: ") == std::string::npos) {
    headers += std::string("Content-Type: multipart/form-data; boundary=") + kMultipartBoundary + "\r\n";
  }
  // Built straight into the member, because libcurl reads the body from there during the transfer.
  if (!buildMultipart(fields, fileName, postBody_)) {
    recordError(CURLE_BAD_FUNCTION_ARGUMENT);
    return -1;
  }
  CURL* curl = handleOf(curl_);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody_.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
  return perform(headers);
}

void HttpCurl::chooseRoute() {
  // Decided at the first block, when the header lines are in and the status is known.
  // `receiveHeader` clears the flag at each status line, so a further response is asked about
  // anew.
  routed_ = true;
  route_ = HttpBodyRoute::memory;
  // Without a sink the route stays memory, which is why `takeBlock` can use `sink_` untested on
  // the other routes.
  if (sink_ == nullptr) return;
  long status = 0;
  char* type = nullptr;
  curl_easy_getinfo(handleOf(curl_), CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(handleOf(curl_), CURLINFO_CONTENT_TYPE, &type);
  route_ = sink_->route(static_cast<int32_t>(status), type != nullptr ? std::string(type) : std::string());
}

// Returning short of a block makes libcurl fail the transfer; so does
// anything that would throw, which must not cross libcurl's frames.
size_t HttpCurl::receiveBody(char* bytes, size_t size, size_t count, void* self) {
  // `self` is the client `open` gave libcurl as the callback's data.
  auto& client = *static_cast<HttpCurl*>(self);
  try {
    return client.takeBlock(bytes, size * count) ? size * count : 0;
  } catch (const std::bad_alloc&) {
    client.refusal_ = "out of memory";
  } catch (...) {
    client.refusal_ = "the body could not be taken";
  }
  return 0;
}

bool HttpCurl::takeBlock(const char* bytes, size_t length) {
  if (!routed_) chooseRoute();
  // Memory comes first: `keepInMemory` may turn the route from both to sink, and the next line
  // reads the route again, so the same block still reaches the sink.
  if (route_ != HttpBodyRoute::sink && !keepInMemory(bytes, length)) return false;
  if (route_ != HttpBodyRoute::memory && !sink_->write(bytes, length)) return false;
  received_ += static_cast<int64_t>(length);
  if (length != 0 && progressListener_ != nullptr) {
    if (HttpProgressSink sink = currentHttpProgressSink()) {
      // The listener gets a total of 0 when no length was announced. Its count already includes
      // this block.
      const int64_t total = expectedLength_ > 0 ? expectedLength_ : 0;
      if (sink(progressListener_, received_, total, true) != 0) return false;
    }
  }
  return true;
}

bool HttpCurl::keepInMemory(const char* bytes, size_t length) {
  const auto limit = static_cast<uint64_t>(kHttpMemoryBodyLimit);
  // The announced length is tested first, so a body of 300 MiB is refused at its first block and
  // not after 256. The running sum catches one that announced nothing or too little. Exactly 256
  // MiB still passes.
  if (static_cast<uint64_t>(std::max<int64_t>(expectedLength_, 0)) > limit || body_.size() + length > limit) {
    if (route_ != HttpBodyRoute::both) {
      refusal_ = kHttpBodyOverLimit;
      return false;
    }
    // A file fetch goes on into its file alone.
    logPrintf(kLogInfo, "%s", "HTTP: the body is over the 256 MiB held in memory; only its file gets it.");
    route_ = HttpBodyRoute::sink;
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<uint8_t>().swap(body_);
    return true;
  }
  // Grown here and not by the insert, so that the bound on reserving ahead holds.
  makeRoom(body_, body_.size() + length, expectedLength_);
  // Same element type on both sides: one block copy, not a byte loop.
  const auto* first = reinterpret_cast<const uint8_t*>(bytes);
  body_.insert(body_.end(), first, first + length);
  return true;
}

size_t HttpCurl::receiveHeader(char* bytes, size_t size, size_t count, void* self) {
  auto& client = *static_cast<HttpCurl*>(self);
  const size_t length = size * count;
  const std::string_view line(bytes, length);
  static constexpr std::string_view kLengthHeader = "content-length:";
  // A new response (after a redirect) starts with its status line.
  if (line.starts_with("HTTP/")) {
    client.expectedLength_ = -1;
    client.received_ = 0;
    client.routed_ = false;
  }
  if (line.size() > kLengthHeader.size() && strncasecmp(line.data(), kLengthHeader.data(), kLengthHeader.size()) == 0) {
    // The line is not terminated: its digits are read from a copy.
    char digits[32] = {};
    line.substr(kLengthHeader.size()).copy(digits, sizeof digits - 1);
    // strtoll skips the blank after the colon and stops at the line end: " 1234\r\n" gives 1234.
    client.expectedLength_ = std::strtoll(digits, nullptr, 10);
  }
  // Any other number than the line's length would make libcurl fail the transfer.
  return length;
}

std::string HttpCurl::readBody() { return std::string(bodyView()); }

std::string_view HttpCurl::bodyView() const {
  return {reinterpret_cast<const char*>(body_.data()), body_.size()};
}

void HttpCurl::takeBody(std::vector<uint8_t>& body) {
  body = std::move(body_);
  // A vector moved from has no promised content; cleared, it makes `bodyView` empty afterwards.
  body_.clear();
  // A body of 3 bytes comes out with size 4. `makeRoom` counts this byte in for an announced
  // length, which usually spares a copy here.
  body.push_back(0);
}

int32_t HttpCurl::statusCode() {
  if (!requested_) {
    logPrintf(kLogWarning, "%s", "Request handle invalid.");
    return -1;
  }
  long status = 0;
  curl_easy_getinfo(handleOf(curl_), CURLINFO_RESPONSE_CODE, &status);
  return static_cast<int32_t>(status);
}

int HttpCurl::contentLength(int32_t& length) {
  if (!requested_) {
    logPrintf(kLogWarning, "%s", "Request handle invalid.");
    return -1;
  }
  // This is the announced length, not the received one. When it is missing or does not fit 32
  // bits, `length` is left as given.
  if (expectedLength_ < 0 || expectedLength_ > INT32_MAX) return -1;
  length = static_cast<int32_t>(expectedLength_);
  return 0;
}

std::string HttpCurl::contentType() {
  if (!requested_) {
    logPrintf(kLogWarning, "%s", "Request handle invalid.");
    return {};
  }
  char* type = nullptr;
  curl_easy_getinfo(handleOf(curl_), CURLINFO_CONTENT_TYPE, &type);
  // The text belongs to the handle, hence the copy; it is null when the response named no type.
  return type != nullptr ? std::string(type) : std::string();
}

int HttpCurl::lastModified(int64_t& stamp) {
  if (!requested_) {
    logPrintf(kLogWarning, "%s", "Request handle invalid.");
    return -1;
  }
  // libcurl reads the header's date as the UTC time it is.
  curl_off_t time = -1;
  // libcurl answers -1 for an unknown date; `stamp` then stays as given.
  if (curl_easy_getinfo(handleOf(curl_), CURLINFO_FILETIME_T, &time) != CURLE_OK || time < 0) return -1;
  stamp = static_cast<int64_t>(time);
  return 0;
}

std::string HttpCurl::errorText() {
  // The most exact reason comes first: a block refused by the client shows in libcurl only as a
  // general write error. Then come libcurl's message for this transfer, the general text of the
  // recorded code, and "0" when no error was recorded.
  if (!refusal_.empty()) return refusal_;
  if (!errorBuffer_.empty() && errorBuffer_[0] != '\0') return std::string(errorBuffer_.c_str());
  if (lastError_ == 0) return "0";
  const char* text = curl_easy_strerror(static_cast<CURLcode>(lastError_));
  return text != nullptr && *text != '\0' ? std::string(text) : std::to_string(lastError_);
}

}  // namespace quarix::net
