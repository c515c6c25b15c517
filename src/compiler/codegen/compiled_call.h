#pragma once
// The result of running a compiled script function from C++: its type code
// and the bytes of its value, as the function returned it.

#include <cstdint>
#include <cstring>
#include <vector>

#include "script/type_code.h"

namespace quarix {

struct CompiledResult {
  TypeCode code = kTypeNone;  // kTypeNone: nothing was returned
  std::vector<unsigned char> bytes;

  bool present() const { return code != kTypeNone && code != kTypeVoid && !bytes.empty(); }

  // The value read as T; a zero T when the result is smaller than T.
  template <typename T>
  T as() const {
    T value{};
    if (bytes.size() >= sizeof(T)) std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
  }
};

}  // namespace quarix
