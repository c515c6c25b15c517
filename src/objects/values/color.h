#pragma once
// The natives of the color type: a 32-bit 0xRRGGBBAA word (red in the top
// byte, alpha in the low byte).

#include <cstdint>

#include "script/script_string.h"
#include "script/var.h"

namespace quarix {

// Colour text: "0x" and up to eight hex digits; "color."/"colour." and a
// constant's name; else a decimal number whose low 32 bits are the colour
// (so the decimal text of any colour parses back to it). Null or "" is 0.
uint32_t parseColorText(std::u16string_view text);

ScriptString* colorToString(uint32_t color);               // "to": "%u"
ScriptString* colorReferenceToString(const uint32_t* color);  // "to": "0" for null
ScriptString* colorTypeOf(uint32_t color);                 // "typeof"
ScriptString* colorReferenceTypeOf(const uint32_t* color); // "typeof"
uint32_t colorFromString(const ScriptString* text);        // "to" from string
VAR* colorToVar(uint32_t color);                           // "to" var
uint32_t colorFromVar(const VAR* box);                     // "to" from var: low 32 bits of the number
uint32_t colorFromUint32(uint32_t bits);                   // "to"
uint32_t colorToUint32(uint32_t color);                    // "to"
uint32_t colorReferenceToUint32(const uint32_t* color);    // "to": 0 for null
void colorAssign(uint32_t* target, uint32_t color);        // "aS"
// "to_monochrome", "to_grey_scale", "to_gray_scale": grey of the weighted
// channels, alpha kept.
uint32_t colorToMonochrome(uint32_t color);
uint32_t colorToSepia(uint32_t color);                     // "to_sepia"

// The number held by a var as int64 (reals truncated, strings read as
// decimal text, other types 0); shared by the value-type conversions.
int64_t varNumberAsInt64(const VAR* box);

}  // namespace quarix
