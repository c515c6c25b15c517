#pragma once
// The named colours of the color type, in declaration order.

#include <cstdint>
#include <span>
#include <string_view>

namespace quarix {

struct NamedColor {
  const char* name;
  uint32_t value;  // 0xRRGGBBAA
};

std::span<const NamedColor> namedColors();  // 148 entries
// The value of a constant by its exact (case-sensitive) name.
bool findNamedColor(std::string_view name, uint32_t* value);

}  // namespace quarix
