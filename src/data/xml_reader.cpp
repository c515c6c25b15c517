/*
 * Runs Expat over a document held in memory and passes its C callbacks on to an XmlBuilder. The
 * builder travels as the parser's user data, so it is registered before the first block is parsed.
 * Callbacks run inside XML_Parse, and the views they hand over are good only during that event.
 * Events delivered before an error are not taken back.
 */
#include "data/xml_reader.h"

#include <expat.h>

#include <climits>

namespace quarix {
namespace {

XmlBuilder& builderOf(void* userData) { return *static_cast<XmlBuilder*>(userData); }

void XMLCALL onStart(void* userData, const XML_Char* tag, const XML_Char** attributes) {
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  // Names and values alternate up to a null name: {"a", "1", "b", "2", null} gives two pairs.
  for (const XML_Char** pair = attributes; pair != nullptr && pair[0] != nullptr; pair += 2) {
    pairs.emplace_back(pair[0], pair[1] ? pair[1] : "");
  }
  builderOf(userData).startElement(tag, pairs);
}

void XMLCALL onEnd(void* userData, const XML_Char*) { builderOf(userData).endElement(); }

void XMLCALL onText(void* userData, const XML_Char* text, int length) {
  // Expat's text has no terminating null, so its length alone bounds the view.
  if (length <= 0) return;
  builderOf(userData).characterData(std::string_view(text, static_cast<size_t>(length)));
}

// Frees the parser on each way out of readXml; a copy would free it twice.
struct ParserHandle {
  XML_Parser parser;
  explicit ParserHandle(const XML_Char* encoding) : parser(XML_ParserCreate(encoding)) {}
  ParserHandle(const ParserHandle&) = delete;
  ParserHandle& operator=(const ParserHandle&) = delete;
  ~ParserHandle() {
    if (parser) XML_ParserFree(parser);
  }
};

}  // namespace

bool readXml(std::string_view bytes, XmlEncoding encoding, XmlBuilder& builder, XmlReadError* error) {
  // A name given here overrides the document's own declaration; null leaves the choice to Expat.
  ParserHandle handle(encoding == XmlEncoding::utf8 ? "UTF-8" : nullptr);
  XML_Parser parser = handle.parser;
  if (parser == nullptr) {
    if (error) *error = {"out of memory", 0};
    return false;
  }
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  // Parameter entities and the external subset stay unread as well.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // Expat takes one block of at most INT_MAX bytes; longer text is fed in parts.
  const char* next = bytes.data();
  size_t left = bytes.size();
  // The body runs once even for empty input, so Expat gets its final call and can report the
  // missing element. With INT_MAX + 10 bytes, the first call is not final and the second passes 10
  // bytes as the last.
  do {
    const int length = left > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
    left -= static_cast<size_t>(length);
    if (XML_Parse(parser, next, length, left == 0) == XML_STATUS_ERROR) {
      if (error) {
        const char* text = XML_ErrorString(XML_GetErrorCode(parser));
        *error = {text ? text : "unknown error", static_cast<unsigned long>(XML_GetCurrentLineNumber(parser))};
      }
      return false;
    }
    next += length;
  } while (left > 0);
  return true;
}

}  // namespace quarix
