// Outside XML into xml_node values: any bytes either parse into records
// (attributes, text) or fail with Expat's line; neither crashes. No layer
// host: the records are made and placed nowhere.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/xml_node_natives.h"
#include "support/memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quarix::gcInit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::XmlNodeRecord root{};
  quarix::xmlNodeInit(&root);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quarix::parseXmlInto(&root, nullptr, bytes, quarix::XmlEncoding::declared);
  quarix::parseXmlInto(&root, nullptr, bytes, quarix::XmlEncoding::utf8);
  return 0;
}
