#pragma once
// The process-wide table of interned names: text to a small integer id and
// back. Ids are handed out from 1 in first-seen order and never reused;
// 0 is never an id.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarix {

int32_t internName(std::string_view text);
// The text of an id; "" for an id the table does not hold.
const std::string& internedName(int32_t id);

}  // namespace quarix
