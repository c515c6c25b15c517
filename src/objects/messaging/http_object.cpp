/*
 * Runs HTTP requests for a script object and reports through its record. A request method stores
 * its arguments in the record, marks it in progress and takes a snapshot as an HttpJob; runJob
 * then sends that through the client, or through the uploader for putFile. This happens on the
 * calling thread or, when startRequest finds async set, on a worker that owns its own copy of the
 * job. The record's state and result are shared with the script, and the final state is what
 * publishes the result.
 */
#include "objects/messaging/http_object.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "net/http/http_curl.h"
#include "net/http/http_upload.h"
#include "net/http/replacement_file.h"
#include "net/http/system_proxy.h"
#include "objects/messaging/messaging.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/text_encoding.h"
#include "support/thread_slots.h"
#include "support/threads.h"

namespace quarix {
namespace {

// Picks the client call and the status rule. testFile and getLength have no call of their own:
// they take the default branch in runClientRequest, a plain get.
enum class HttpMethod : uint8_t { get, getFile, testFile, getLength, post, postFile, putFile };

// What a request needs, copied on the calling thread: a worker never reads
// the members a script may change meanwhile.
struct HttpJob {
  // The one part that is not a copy: state and result are written through it, so the record must
  // outlive the job.
  HttpRecord* record = nullptr;
  HttpMethod method = HttpMethod::get;
  bool async = false;
  std::string url, filename, body, headers, user, password, agent;
  uint32_t timeout = 0;
};

// "result" is written before "state": a script that sees the final state
// through the release store also sees the result.
void storeState(HttpRecord* record, int32_t state) {
  std::atomic_ref<int32_t>(record->state).store(state, std::memory_order_release);
}
// The acquire pairs with the release in storeState: a thread that reads kHttpComplete here also
// sees the result stored before it.
int32_t loadState(HttpRecord* record) {
  return std::atomic_ref<int32_t>(record->state).load(std::memory_order_acquire);
}

// Hands out the addresses of state and async, not their values, so a change made during a transfer
// is seen by the next progress call.
HttpProgressView progressView(HttpRecord* record) { return {&record->state, &record->async, record->header.layer}; }

// Adapts the body callback to the relay, which takes the total before the received count; the two
// upload figures are 0. Without report, the view's async points at a local false, so the record's
// own flag stays as the script set it. The local only has to live until the relay returns.
int relayBodyProgress(void* listener, int64_t received, int64_t total, bool report) {
  auto* record = static_cast<HttpRecord*>(listener);
  HttpProgressView view = progressView(record);
  bool quiet = false;
  if (!report) view.async = &quiet;
  return relayTransferProgress(record, view, static_cast<double>(total), static_cast<double>(received), 0, 0);
}

int relayUploadProgress(void* listener, double downloadTotal, double downloaded, double uploadTotal, double uploaded) {
  auto* record = static_cast<HttpRecord*>(listener);
  return relayTransferProgress(record, progressView(record), downloadTotal, downloaded, uploadTotal, uploaded);
}

// Without a messaging host the event is dropped; the record's state still tells the outcome.
void postError(const HttpJob& job, const std::string& text) {
  if (MessagingHost* host = messagingHost()) host->postError(job.record->header.layer, job.record, text);
}

void postComplete(const HttpJob& job) {
  if (MessagingHost* host = messagingHost()) host->postComplete(job.record->header.layer, job.record);
}

// A failed request: its state, its event when asynchronous, and for the
// two fetching methods a line in the log.
void fail(const HttpJob& job, int32_t state, const std::string& text) {
  // The state goes first, so a handler of the event finds the final state in the record.
  storeState(job.record, state);
  if (job.async) postError(job, text);
  if (job.method == HttpMethod::get || job.method == HttpMethod::getFile) logPrintf(kLogWarning, "%s", text.c_str());
}

// Prefixes are compared, so "text/html; charset=utf-8" counts as text. A missing content type
// counts as text too.
bool isTextual(const std::string& contentType) {
  return contentType.empty() || contentType.rfind("text/", 0) == 0 || contentType.rfind("application/json", 0) == 0;
}

// The status rule: 407 asks for proxy credentials; 304 (not for a file
// fetch, which keeps its file) and 400 or more fail.
bool statusFails(const HttpJob& job, int32_t status) {
  if (status == 304) return job.method != HttpMethod::getFile;
  return status >= 400;
}

// Used when a write fails during the transfer and when the final commit fails. It does not touch
// the file.
void incompleteWrite(const HttpJob& job) {
  logPrintf(kLogWarning, "%s", "Incomplete write.");
  if (job.async) postError(job, "Incomplete write.");
  storeState(job.record, kHttpError);
}

// A file fetch's body goes to its file as it arrives, so a large one is
// never held whole in memory. Bodies the status rule fails stay in memory
// (for "result") and never touch the file; textual ones go both ways.
class FetchedFile final : public net::HttpBodySink {
public:
  // Keeps a reference to the job, which therefore has to outlive the sink; runClientRequest holds
  // both for the whole transfer.
  explicit FetchedFile(const HttpJob& job) : job_(job), file_(job.filename) {}

  net::HttpBodyRoute route(int32_t status, const std::string& contentType) override {
    // 304 is named here because statusFails lets it pass for a file fetch, yet its body must not
    // replace the file that is kept.
    if (status == 304 || status == 407 || statusFails(job_, status)) return net::HttpBodyRoute::memory;
    return isTextual(contentType) ? net::HttpBodyRoute::both : net::HttpBodyRoute::sink;
  }
  bool write(const char* bytes, size_t length) override {
    // The failure sticks: after one failed write the file is not written again, so no later piece
    // can land behind a gap.
    writeFailed_ = writeFailed_ || !file_.write(bytes, length);
    return !writeFailed_;
  }

  bool writeFailed() const { return writeFailed_; }
  net::ReplacementFile& file() { return file_; }

private:
  const HttpJob& job_;
  net::ReplacementFile file_;
  bool writeFailed_ = false;
};

// The success step of a file fetch; false when the file came out short.
bool storeFetchedFile(const HttpJob& job, net::HttpCurl& client, int32_t status, FetchedFile* fetched) {
  // Nothing new arrived, so there is nothing to commit and the existing file stays.
  if (status == 304) return true;
  int64_t modified = 0;
  client.lastModified(modified);
  // No sink was set up because the filename was empty; the fetch still counts as a success.
  if (fetched == nullptr) return true;
  if (!fetched->file().commit(modified)) {
    incompleteWrite(job);
    return false;
  }
  return true;
}

// SYSTEM's proxy; when it is the system's configured one and names no
// user, the credentials stored with that setting serve it.
net::HttpProxySettings requestProxy() {
  net::HttpProxySettings proxy = net::currentHttpProxySettings();
  // Without a host there is nothing to authenticate to, and a user set explicitly is not
  // overridden.
  if (proxy.host.empty() || !proxy.user.empty()) return proxy;
  const net::SystemProxy system = net::systemProxy();
  // A prefix match, because the system's server may still carry its port: host "proxy" matches
  // "proxy:8080".
  if (system.server.rfind(proxy.host, 0) == 0) {
    proxy.user = system.user;
    proxy.password = system.password;
  }
  return proxy;
}

// Runs a request over the client; the length of a get_length, 1 for
// another success, -1 for a failure.
int32_t runClientRequest(const HttpJob& job) {
  HttpRecord* record = job.record;
  net::HttpCurl client;
  client.setProgressListener(record);
  // Cleared before sending, so a request that fails early does not leave the previous request's
  // text in "result".
  record->result = nullptr;
  client.open(job.url, job.user, job.password, job.agent);
  // 0 means the script set no positive timeout, and the client keeps its own.
  if (job.timeout != 0) client.setReceiveTimeout(job.timeout);
  const net::HttpProxySettings proxy = requestProxy();
  client.setProxy(proxy.host, proxy.port, proxy.user, proxy.password);
  std::optional<FetchedFile> fetched;
  // The sink has to be in place before the request is sent, as the body is routed while it
  // arrives.
  if (job.method == HttpMethod::getFile && !job.filename.empty()) client.setBodySink(&fetched.emplace(job));
  int sent = -1;
  switch (job.method) {
    case HttpMethod::post: sent = client.postForm(job.body, job.headers, ""); break;
    case HttpMethod::postFile: sent = client.postMultipart(job.body, job.headers, "", job.filename); break;
    default: sent = client.get(job.headers, ""); break;
  }
  // A partial body is gone from the folder before anyone hears of the failure.
  auto failRequest = [&](int32_t state, const std::string& text) {
    if (fetched) fetched->file().discard();
    fail(job, state, text);
    return -1;
  };
  // Checked before the transfer's own outcome, so a write failure is reported as "Incomplete
  // write." and not as an HTTP error.
  if (fetched && fetched->writeFailed()) {
    fetched->file().discard();
    incompleteWrite(job);
    return -1;
  }
  // The status is read only after a successful transfer; -1 stands for no answer and leads to the
  // client's error text.
  const int32_t status = sent == 0 ? client.statusCode() : -1;
  if (status < 0) return failRequest(kHttpError, "HTTP error (" + client.errorText() + ")");
  const std::string_view body = client.bodyView();
  // Set before the status is judged, so a script can read the text of an error page. Any other
  // content type leaves "result" null.
  if (isTextual(client.contentType())) record->result = scriptStringFromStdString(body);
  if (status == 407) return failRequest(kHttpAuthenticationRequired, "407: Proxy Authentication Required.");
  if (statusFails(job, status)) return failRequest(kHttpError, std::to_string(status) + ": HTTP error.");
  int32_t outcome = 1;
  if (job.method == HttpMethod::getFile && !storeFetchedFile(job, client, status, fetched ? &*fetched : nullptr)) return -1;
  if (job.method == HttpMethod::testFile) {
    int64_t modified = 0;
    client.lastModified(modified);
  }
  if (job.method == HttpMethod::getLength) {
    int32_t length = 0;
    // A length the client cannot give becomes 0, which keeps it apart from the -1 of a failed
    // request.
    outcome = client.contentLength(length) == 0 ? length : 0;
  }
  // Last step on success: by now the result is set and the file committed, so a script that sees
  // "complete" can use both.
  storeState(record, kHttpComplete);
  return outcome;
}

// Returns nothing: the outcome is left in the record's state, where runJob picks it up. On failure
// "result" stays null.
void runUpload(const HttpJob& job) {
  net::UploadRequest request;
  request.url = job.url;
  request.fileName = job.filename;
  request.userAgent = job.agent;
  request.proxy = net::currentHttpProxySettings();
  request.system = net::systemProxy();
  request.progress = &relayUploadProgress;
  request.context = job.record;
  job.record->result = nullptr;
  const net::UploadResult result = net::uploadFile(request);
  switch (result.outcome) {
    case net::UploadOutcome::missingFile:
      // Told even to a synchronous caller: nothing else says the file is missing.
      postError(job, result.text);
      storeState(job.record, kHttpError);
      return;
    case net::UploadOutcome::proxyAuthentication:
      if (job.async) postError(job, result.text);
      storeState(job.record, kHttpAuthenticationRequired);
      return;
    case net::UploadOutcome::transportError:
    case net::UploadOutcome::statusError:
      if (job.async) postError(job, result.text);
      storeState(job.record, kHttpError);
      return;
    case net::UploadOutcome::success: break;
  }
  logPrintf(kLogInfo, "Upload speed %.3f bytes/sec during %.3f seconds", result.speed, result.seconds);
  job.record->result = scriptStringFromStdString(result.body);
  storeState(job.record, kHttpComplete);
}

// A request that runs out of memory (a body turned into "result", say)
// ends in "error" like any failed one: the object never stays "in progress".
int32_t runJob(const HttpJob& job) {
  try {
    if (job.method == HttpMethod::putFile) {
      runUpload(job);
      // Turns the state left by runUpload into the same 1 or -1 that runClientRequest returns.
      return loadState(job.record) == kHttpComplete ? 1 : -1;
    }
    return runClientRequest(job);
  } catch (const std::bad_alloc&) {
    job.record->result = nullptr;
    fail(job, kHttpError, "HTTP error (out of memory)");
    return -1;
  }
}

// The job lives in memory the collector scans, so the record it names stays
// reachable until the worker is done with it.
HttpJob* newSharedJob(const HttpJob& job) {
  void* memory = gcMallocUncollectable(sizeof(HttpJob));
  // The job is constructed in place in that memory, so it cannot be released with a plain delete;
  // deleteSharedJob is the counterpart.
  return memory != nullptr ? new (memory) HttpJob(job) : nullptr;
}

void deleteSharedJob(HttpJob* job) {
  // The destructor runs by hand to free the strings' buffers before the block itself is given
  // back.
  job->~HttpJob();
  trackedDelete(job, __FILE__, __LINE__);
}

// Owns the job it is given. The thread's slots are set up before the request and freed only after
// the last event is posted. The complete event comes from here alone, so a synchronous request
// posts none.
void runWorker(void* parameter) {
  auto* job = static_cast<HttpJob*>(parameter);
  initThreadSlots();
  runJob(*job);
  if (loadState(job->record) == kHttpComplete) postComplete(*job);
  freeThreadSlots();
  deleteSharedJob(job);
}

HttpJob jobOf(HttpRecord* record, HttpMethod method) {
  HttpJob job;
  job.record = record;
  job.method = method;
  job.async = record->async;
  job.url = toUtf8OrEmpty(record->url);
  job.filename = toUtf8OrEmpty(record->filename);
  job.headers = toUtf8OrEmpty(record->additionalHeaders);
  job.user = toUtf8OrEmpty(record->user);
  job.password = toUtf8OrEmpty(record->password);
  job.agent = toUtf8OrEmpty(record->useragent);
  // Negative timeouts become 0 instead of wrapping to a huge unsigned value.
  job.timeout = record->receiveTimeout > 0 ? static_cast<uint32_t>(record->receiveTimeout) : 0;
  if (method == HttpMethod::post || method == HttpMethod::postFile) {
    job.body = toUtf8OrEmpty(record->postData);
    // Post data "a=1" with additional data "b=2" is sent as "a=1&b=2". The record's members are
    // not changed, so additional data goes with later posts until it is cleared.
    if (!isEmptyString(record->additionalPostData)) job.body += "&" + toUtf8OrEmpty(record->additionalPostData);
  }
  return job;
}

// The refusable methods: nothing while a request runs; otherwise the
// request starts, on a worker when "async" is set. True whatever the outcome.
bool startRequest(HttpRecord* record, HttpMethod method) {
  // Set on the calling thread before a worker exists, so a second call made right after this one
  // is already refused.
  storeState(record, kHttpInProgress);
  HttpJob job = jobOf(record, method);
  if (!job.async) {
    runJob(job);
    return true;
  }
  HttpJob* shared = newSharedJob(job);
  if (shared == nullptr || !startThread(&runWorker, shared, 0)) {
    // No worker took the job, so it is still owned here. The failure is reported from the local
    // copy, which outlives the shared one.
    if (shared != nullptr) deleteSharedJob(shared);
    fail(job, kHttpError, "HTTP error (no worker thread)");
  }
  return true;
}

// Callers test this before they store arguments, so a refused call leaves the running request's
// members alone.
bool refused(HttpRecord* record) { return record == nullptr || loadState(record) == kHttpInProgress; }

std::atomic<bool> proxyDiscovered{false};

bool allDigits(const std::string& text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool discoverSystemProxyOnce() {
  // The exchange lets one caller through, even when several threads create their first object
  // together. The result tells whether this call was that one.
  if (proxyDiscovered.exchange(true)) return false;
  // A proxy that is already set wins over the system's.
  if (!net::currentHttpProxySettings().host.empty()) return true;
  std::string host = net::systemProxy().server;
  int32_t port = 0;
  const size_t colon = host.rfind(':');
  if (colon != std::string::npos && allDigits(host.substr(colon + 1))) {
    port = std::atoi(host.c_str() + colon + 1);
    host.resize(colon);
  }
  if (!host.empty()) net::adoptHttpProxy(host, port);
  return true;
}

void resetSystemProxyDiscoveryForTesting() { proxyDiscovered = false; }

// The progress sink is shared by all http objects, so setting it again for each one changes
// nothing. String members start null and read as empty when a job is made.
void httpInit(HttpRecord* record) {
  net::setHttpProgressSink(&relayBodyProgress);
  discoverSystemProxyOnce();
  record->url = record->result = record->filename = record->useragent = record->user = record->password = nullptr;
  record->state = 0;
  record->postData = record->additionalHeaders = record->additionalPostData = nullptr;
  record->receiveTimeout = 0;
  record->async = false;
}

void httpDestroy(HttpRecord*) {}

bool httpGet(HttpRecord* record, ScriptString* url) {
  if (refused(record)) return false;
  record->url = copyScriptString(url);
  return startRequest(record, HttpMethod::get);
}

bool httpGetFile(HttpRecord* record, ScriptString* url, ScriptString* filename) {
  if (refused(record)) return false;
  record->url = copyScriptString(url);
  record->filename = copyScriptString(filename);
  return startRequest(record, HttpMethod::getFile);
}

bool httpPost(HttpRecord* record, ScriptString* url, ScriptString* data) {
  if (refused(record)) return false;
  record->url = copyScriptString(url);
  record->postData = copyScriptString(data);
  return startRequest(record, HttpMethod::post);
}

bool httpPutFile(HttpRecord* record, ScriptString* url, ScriptString* filename) {
  if (refused(record)) return false;
  record->url = copyScriptString(url);
  record->filename = copyScriptString(filename);
  return startRequest(record, HttpMethod::putFile);
}

// The fields are kept as post data, so additional post data is joined to them as for a plain post.
bool httpPostFile(HttpRecord* record, ScriptString* url, ScriptString* fields, ScriptString* filename) {
  if (refused(record)) return false;
  record->url = copyScriptString(url);
  record->postData = copyScriptString(fields);
  record->filename = copyScriptString(filename);
  return startRequest(record, HttpMethod::postFile);
}

// Runs on the calling thread whatever "async" says: the job's flag is cleared, the record's is
// kept. The filename is only stored; no body is written to it.
bool httpTestFile(HttpRecord* record, ScriptString* url, ScriptString* filename) {
  if (record == nullptr) return false;
  record->url = copyScriptString(url);
  record->filename = copyScriptString(filename);
  storeState(record, kHttpInProgress);
  HttpJob job = jobOf(record, HttpMethod::testFile);
  job.async = false;
  return runJob(job) > 0;
}

// Synchronous like httpTestFile. -1 means a null record or a failed request, 0 can mean that the
// length is not known.
int32_t httpGetLength(HttpRecord* record, ScriptString* url) {
  if (record == nullptr) return -1;
  record->url = copyScriptString(url);
  storeState(record, kHttpInProgress);
  HttpJob job = jobOf(record, HttpMethod::getLength);
  job.async = false;
  return runJob(job);
}

// Does not wait or end the transfer itself: it changes the state that the progress callbacks are
// given a pointer to.
bool httpStop(HttpRecord* record) {
  if (record != nullptr) storeState(record, kHttpStopPending);
  return true;
}

void httpAddAdditionalHeader(HttpRecord* record, ScriptString* name, ScriptString* value) {
  if (record == nullptr) return;
  std::u16string text(stringView(record->additionalHeaders));
  // Each header ends its own line, so calls can be chained: "Accept" and "text/html" add "Accept:
  // text/html" and a line break.
  text.append(stringView(name)).append(u": ").append(stringView(value)).append(u"\r\n");
  record->additionalHeaders = scriptStringFromWide(text);
}

void httpAddAdditionalPostData(HttpRecord* record, ScriptString* name, ScriptString* value) {
  if (record == nullptr) return;
  std::u16string text(stringView(record->additionalPostData));
  // The separator goes only between pairs: the first call gives "a=1", the next "a=1&b=2".
  if (!text.empty()) text.push_back(u'&');
  text.append(stringView(name)).append(u"=").append(stringView(value));
  record->additionalPostData = scriptStringFromWide(text);
}

void httpClearAdditionalHeaders(HttpRecord* record) {
  if (record != nullptr) record->additionalHeaders = nullptr;
}

void httpClearAdditionalPostData(HttpRecord* record) {
  if (record != nullptr) record->additionalPostData = nullptr;
}

}  // namespace quarix
