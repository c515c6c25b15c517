#pragma once
// One XML document read through Expat into a builder's three events:
// start of an element (tag, attributes), its end, and character data.
// External entities are never read: no document can make the reader open a
// file or a URL.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarix {

class XmlBuilder {
public:
  virtual ~XmlBuilder() = default;
  // Attribute pairs in document order (UTF-8).
  virtual void startElement(std::string_view tag, const std::vector<std::pair<std::string_view, std::string_view>>& attributes) = 0;
  virtual void endElement() = 0;
  // A piece of character data; never empty.
  virtual void characterData(std::string_view utf8) = 0;
};

struct XmlReadError {
  std::string text;       // Expat's description
  unsigned long line = 0;
};

// How the bytes' encoding is found: from the document (its declaration,
// else UTF-8), or fixed at UTF-8 for text that was converted to UTF-8
// before, whatever its declaration still says.
enum class XmlEncoding { declared, utf8 };

// False, with the error filled, when the document is not well formed (or
// its entities expand beyond Expat's amplification limit).
bool readXml(std::string_view bytes, XmlEncoding encoding, XmlBuilder& builder, XmlReadError* error);

}  // namespace quarix
