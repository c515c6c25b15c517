// What a drag source hands the window, as arbitrary bytes: the client
// messages of the drag protocol, its type list, and the data of each type
// (texts and URI lists) as the drop text is made of them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "window/drop_data.h"
#include "window/x11/xdnd_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarix;
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::span<const uint8_t> rest(data + 1, size - 1);

  long fields[5] = {};
  std::memcpy(fields, rest.data(), rest.size() < sizeof(fields) ? rest.size() : sizeof(fields));
  XdndMessage message;
  readXdndMessage(static_cast<XdndKind>(selector % 4), (selector & 0x10) != 0 ? 32 : 8,
                  std::span<const long, 5>(fields), message);

  std::vector<unsigned long> atoms(rest.size() / sizeof(unsigned long));
  if (!atoms.empty()) std::memcpy(atoms.data(), rest.data(), atoms.size() * sizeof(unsigned long));
  xdndTypeList(atoms, 256);

  const std::string name(reinterpret_cast<const char*>(rest.data()), rest.size() < 64 ? rest.size() : 64);
  dropTypeOfName(name);

  std::u16string text;
  const DropType types[] = {DropType::UnicodeText, DropType::Text, DropType::Files, DropType::Other};
  dropTextOf(types[selector % 4], rest, text);
  std::vector<std::string> paths;
  pathsOfUriList(rest, paths);
  return 0;
}
