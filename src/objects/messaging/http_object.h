#pragma once
// The http class: requests over the HTTP client, synchronous on the
// calling thread or on one worker thread per request, with the outcome in
// "state" and "result" and, when asynchronous, in the record's layer events.

#include <cstddef>
#include <cstdint>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

struct HttpRecord {
  ObjectHeaderLayout header;
  ScriptString* url;
  ScriptString* result;
  ScriptString* filename;
  ScriptString* useragent;
  ScriptString* user;
  ScriptString* password;
  int32_t state;
  ScriptString* postData;
  ScriptString* additionalHeaders;
  ScriptString* additionalPostData;
  int32_t receiveTimeout;  // milliseconds; 0 keeps the client's default
  bool async;
};
static_assert(offsetof(HttpRecord, url) == sizeof(ObjectHeaderLayout));

// The values of "state".
inline constexpr int32_t kHttpInProgress = 1;
inline constexpr int32_t kHttpComplete = 2;
inline constexpr int32_t kHttpAuthenticationRequired = 3;
inline constexpr int32_t kHttpError = 4;
// 5 stop_pending and 6 stopped are messaging.h's (the upload relay's).

// Positions of "post_data" and "async" among the members, for their second names.
inline constexpr int32_t kHttpPostDataMember = 7;
inline constexpr int32_t kHttpAsyncMember = 11;

void httpInit(HttpRecord* record);     // "C1"
void httpDestroy(HttpRecord* record);  // "D1": nothing

bool httpGet(HttpRecord* record, ScriptString* url);
bool httpGetFile(HttpRecord* record, ScriptString* url, ScriptString* filename);
bool httpTestFile(HttpRecord* record, ScriptString* url, ScriptString* filename);
int32_t httpGetLength(HttpRecord* record, ScriptString* url);
bool httpPost(HttpRecord* record, ScriptString* url, ScriptString* data);
bool httpPutFile(HttpRecord* record, ScriptString* url, ScriptString* filename);
bool httpPostFile(HttpRecord* record, ScriptString* url, ScriptString* fields, ScriptString* filename);
bool httpStop(HttpRecord* record);
void httpAddAdditionalHeader(HttpRecord* record, ScriptString* name, ScriptString* value);
void httpAddAdditionalPostData(HttpRecord* record, ScriptString* name, ScriptString* value);
void httpClearAdditionalHeaders(HttpRecord* record);
void httpClearAdditionalPostData(HttpRecord* record);

// The first construction's proxy discovery, once per process: true when it
// ran now. Exposed for tests, which reset it.
bool discoverSystemProxyOnce();
void resetSystemProxyDiscoveryForTesting();

}  // namespace quarix
