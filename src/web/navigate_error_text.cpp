/*
 * Turns the two kinds of navigation failure into English text for display. An HTTP status is
 * looked up in a constant table, and a load failure of the page host is mapped by a switch. The
 * two functions share no state and do not call each other; the caller picks one by the kind of
 * number it has. Both return string literals, which stay valid for the whole run and must not be
 * freed. Numbers without a text of their own give "Unknown error".
 */
#include "web/navigate_error_text.h"

#include "platform/page_host.h"

namespace quarix {
namespace {

struct StatusText {
  int32_t status;
  const char* text;
};

// Each text repeats its status at the front, so a new entry needs the number in both places. The
// order is free, because the lookup goes through the entries one by one.
constexpr StatusText kStatusTexts[] = {
    {400, "400 The request could not be processed by the server due to invalid syntax."},
    {401, "401 The requested resource requires user authentication."},
    {402, "402 Not currently implemented in the HTTP protocol."},
    {403, "403 The server understood the request, but is refusing to fulfill it."},
    {404, "404 The server has not found anything matching the requested URI."},
    {405, "405 The HTTP verb used is not allowed."},
    {406, "406 No responses acceptable to the client were found."},
    {407, "407 Proxy authentication required."},
    {408, "408 The server timed out waiting for the request."},
    {409, "409 The request could not be completed due to a conflict with the current state of the resource."},
    {410, "410 The requested resource is no longer available at the server, and no forwarding address is known."},
    {411, "411 The server refuses to accept the request without a defined content length."},
    {412, "412 The precondition given in one or more of the request header fields evaluated to false when it was "
          "tested on the server."},
    {413, "413 The server is refusing to process a request because the request entity is larger than the server is "
          "willing or able to process."},
    {414, "414 The server is refusing to service the request because the request URI is longer than the server is "
          "willing to interpret."},
    {415, "415 The server is refusing to service the request because the entity of the request is in a format not "
          "supported by the requested resource for the requested method."},
    {449, "449 The request should be retried after doing the appropriate action."},
    {500, "500 The server encountered an unexpected condition that prevented it from fulfilling the request."},
    {501, "501 The server does not support the functionality required to fulfill the request."},
    {502, "502 The server, while acting as a gateway or proxy, received an invalid response from the upstream server "
          "it accessed in attempting to fulfill the request."},
    {503, "503 The service is temporarily overloaded."},
    {504, "504 The request was timed out waiting for a gateway."},
    {505, "505 The server does not support, or refuses to support, the HTTP protocol version that was used in the "
          "request message."},
};

}  // namespace

// Returns the text of the first entry with this status and never null: 404 gives its sentence,
// while 418, which has no entry, gives "Unknown error".
const char* httpStatusErrorText(int32_t status) {
  for (const StatusText& entry : kStatusTexts) {
    if (entry.status == status) return entry.text;
  }
  return "Unknown error";
}

// Takes one of the platform's kLoad values, not an HTTP status. The result can be null, so callers
// have to test it before use.
const char* loadFailureText(int32_t failure) {
  switch (failure) {
    // A cancelled load is the one case without a text, which sets it apart from an unrecognised
    // failure.
    case platform::kLoadCancelled: return nullptr;
    case platform::kLoadHostNotFound: return "The server or proxy was not found.";
    case platform::kLoadConnectFailed: return "The attempt to connect to the Internet has failed.";
    case platform::kLoadTimedOut: return "The Internet connection has timed out.";
    case platform::kLoadUnknownProtocol:
      return "The protocol is not known and no pluggable protocols have been entered that match.";
    case platform::kLoadBadAddress: return "The URL could not be parsed.";
    case platform::kLoadCertificateInvalid: return "The Secure Sockets Layer (SSL) certificate is invalid.";
    // Same wording as the fallback of httpStatusErrorText, so a value without a case still gives a
    // text.
    default: return "Unknown error";
  }
}

}  // namespace quarix
