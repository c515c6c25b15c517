#pragma once
// The constants of the script class "key": the codes of the named keys, of
// the application commands and of the remote-control buttons, in their
// declaration order. Printable keys use their lower-case character codes
// and have no constant.

#include <cstdint>
#include <span>

namespace quarix {

struct KeyConstant {
  const char* name;
  int32_t value;
};

std::span<const KeyConstant> keyConstants();

}  // namespace quarix
