#pragma once
// Compile-time texts of constant operands, shared by the conversions and the
// operators: the bytes of a cstr literal and the printed form of a number.

#include <optional>
#include <string>

#include "compiler/binding/type_descriptor.h"

namespace quarix {

class Types;

// The text of a cstr literal (a constant global holding its bytes); none
// for any other value, a cstr made from a native address included.
std::optional<std::string> constantCstrText(const TypedValue* value);
// A constant number as text: "%I64d" for signed types, "%I64u" for unsigned
// ones and bool, "%.7g" for real32, "%.15g" for real64, "" for other
// constants; none when the value is not a constant number.
std::optional<std::string> constantNumberText(const Types& types, const TypedValue* value);
// Either of the two, by the value's type.
std::optional<std::string> constantOperandText(const Types& types, const TypedValue* value);

}  // namespace quarix
