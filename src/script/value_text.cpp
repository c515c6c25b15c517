/*
 * Turns type codes, boxed values and raw array elements into text. valueDebugText locates an
 * element by the size of its type, copies it out and formats it; for a var element it passes the
 * box on to varToText and typeCodeName. varToText keeps dates, times and colors as plain numbers,
 * while valueDebugText spells them out. Type names that the local table lacks come from the
 * TypeNameLookup in the service registry, which may be absent.
 */
#include "script/value_text.h"

#include <cstdio>

#include "support/datetime.h"
#include "support/number_text.h"
#include "support/service_registry.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {


// The suffix carries its own dash, so typeCodeName appends it to "variant" as it stands.
struct TypeSuffix {
  TypeCode code;
  const char* suffix;
};

// The names of the codes typeCodeName knows by itself; every other code is
// looked up in the running layer.
constexpr TypeSuffix kTypeSuffixes[] = {
    {kTypeNone, "-unknown"},     {kTypeVoid, "-void"},       {kTypeBool, "-bool"},
    {kTypeUint8, "-uint8"},      {kTypeUint16, "-uint16"},   {kTypeUint32, "-uint32"},
    {kTypeUint64, "-uint64"},    {kTypeInt8, "-int8"},       {kTypeInt16, "-int16"},
    {kTypeInt32, "-int32"},      {kTypeInt64, "-int64"},     {kTypeReal32, "-real32"},
    {kTypeReal64, "-real64"},    {kTypeColor, "-color"},     {kTypeDatetime, "-datetime"},
    {kTypeTimeUnix, "-time_unix"}, {kTypeString, "-string"},
};

// A null string gives '' here, as toUtf8OrEmpty turns null into empty text.
std::string quotedEscaped(const ScriptString* string) {
  std::string text = "'";
  text += escapeForDisplay(toUtf8OrEmpty(string).c_str());
  text += '\'';
  return text;
}

// The byte size of one array element of a type; 0 for types without one.
constexpr size_t elementSize(TypeCode code) {
  switch (code) {
    case kTypeBool:
    case kTypeUint8:
    case kTypeInt8: return 1;
    case kTypeUint16:
    case kTypeInt16: return 2;
    case kTypeUint32:
    case kTypeInt32:
    case kTypeReal32:
    case kTypeColor: return 4;
    case kTypeUint64:
    case kTypeInt64:
    case kTypeReal64:
    case kTypeDatetime:
    case kTypeTimeUnix: return 8;
    // The array holds pointers, so the step is the pointer size and not the size of the record
    // behind it.
    case kTypeString:
    case kTypeVar: return sizeof(void*);
    default: return 0;
  }
}

// Copying the bytes puts no alignment demand on the element's address; T must be trivially
// copyable.
template <typename T>
T readElement(const void* element) {
  T value;
  std::memcpy(&value, element, sizeof(T));
  return value;
}

constexpr bool isPrintableAscii(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

// Red is the highest byte and alpha the lowest: 0xFF8000C0 gives "#ff8000c0 (r=255, g=128, b=0,
// alpha=192)". The longest result has 42 characters, so the buffer never truncates it.
std::string colorText(uint32_t word) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "#%08x (r=%d, g=%d, b=%d, alpha=%d)", word, static_cast<int>(word >> 24),
                static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF),
                static_cast<int>(word & 0xFF));
  return buffer;
}

std::string dateTimeText(int64_t calendarSeconds) { return wideStringToUtf8(formatDateTime(calendarSeconds, 24)); }

}  // namespace

std::string typeCodeName(const TypeCode* code) {
  std::string name = "variant";
  if (code == nullptr) return name;
  for (const TypeSuffix& entry : kTypeSuffixes) {
    if (entry.code == *code) return name + entry.suffix;
  }
  std::string descriptorName;
  // Basic codes without a table entry, such as kTypeVec2, also come here. The lookup is fetched
  // anew on each call, and a missing one is treated like an unknown code.
  TypeNameLookup* lookup = services().find<TypeNameLookup>();
  if (lookup == nullptr || !lookup->nameOf(*code, &descriptorName)) return name + "-unknown";
  return name + "-" + descriptorName;
}

std::string typeCodeName(const VAR* box) { return typeCodeName(box == nullptr ? nullptr : &box->type); }

// A literal nullptr would fit both pointer overloads equally well and not compile without this
// one.
std::string typeCodeName(std::nullptr_t) { return typeCodeName(static_cast<const TypeCode*>(nullptr)); }

std::string varToText(const VAR* box) {
  if (box == nullptr) return "";
  switch (box->type) {
    case kTypeBool: return formatInt64(readPayload<uint8_t>(*box));
    case kTypeInt8: return formatInt64(readPayload<int8_t>(*box));
    case kTypeInt16: return formatInt64(readPayload<int16_t>(*box));
    case kTypeInt32: return formatInt64(readPayload<int32_t>(*box));
    case kTypeUint8: return formatUint32(readPayload<uint8_t>(*box));
    case kTypeUint16: return formatUint32(readPayload<uint16_t>(*box));
    case kTypeUint32:
    case kTypeColor: return formatUint32(readPayload<uint32_t>(*box));
    case kTypeUint64: return formatUint64(readPayload<uint64_t>(*box));
    // These three fill the whole payload, so the integer member is read directly; narrower types
    // go through readPayload, because a recycled box may hold old bytes above the value.
    case kTypeInt64:
    case kTypeDatetime:
    case kTypeTimeUnix: return formatInt64(box->payload.integer);
    case kTypeReal32: return formatReal32(readPayload<float>(*box));
    case kTypeReal64: return formatReal64(box->payload.real);
    case kTypeString: return quotedEscaped(box->payload.string);
    default: return "";  // cstr and every code outside bool..string
  }
}

std::string valueDebugText(TypeCode code, const void* base, int32_t index) {
  const size_t size = elementSize(code);
  // Each code with a nonzero size has a case in the switch below. A new element type needs both,
  // or it shows as "(unknown)".
  if (size == 0 || base == nullptr) return "(unknown)";
  // The index is widened before multiplying, so a large offset is not cut to 32 bits. Element 3 of
  // an int32 array lies 12 bytes after base. Nothing here knows the array's length: the caller
  // must keep the index within it.
  const void* element = static_cast<const char*>(base) + static_cast<ptrdiff_t>(index) * static_cast<ptrdiff_t>(size);
  switch (code) {
    case kTypeBool: return formatInt64(readElement<uint8_t>(element));
    case kTypeInt8: return formatInt64(readElement<int8_t>(element));
    case kTypeInt16: return formatInt64(readElement<int16_t>(element));
    case kTypeInt32: return formatInt64(readElement<int32_t>(element));
    case kTypeUint8: {
      const auto byte = readElement<uint8_t>(element);
      std::string text = formatUint32(byte);
      // Byte 65 becomes "65 ('A')", while byte 10 stays "10".
      if (isPrintableAscii(byte)) text += std::string(" ('") + static_cast<char>(byte) + "')";
      return text;
    }
    case kTypeUint16: return formatUint32(readElement<uint16_t>(element));
    case kTypeUint32: return formatUint32(readElement<uint32_t>(element));
    case kTypeUint64: return formatUint64(readElement<uint64_t>(element));
    case kTypeInt64: return formatInt64(readElement<int64_t>(element));
    case kTypeReal32: return formatReal32(readElement<float>(element));
    case kTypeReal64: return formatReal64(readElement<double>(element));
    case kTypeColor: return colorText(readElement<uint32_t>(element));
    case kTypeDatetime: return dateTimeText(readElement<int64_t>(element));
    case kTypeTimeUnix: {
      // A time_unix value must first become calendar seconds, the form dateTimeText takes; a
      // datetime already holds them.
      const auto time = readElement<int64_t>(element);
      return dateTimeText(calendarSecondsFromLocalTime(&time));
    }
    case kTypeString: {
      const auto* string = readElement<const ScriptString*>(element);
      // Null and empty strings look the same here, unlike in varToText, which shows both as ''.
      if (isEmptyString(string)) return "(null)";
      return quotedEscaped(string);
    }
    case kTypeVar: {
      const auto* box = readElement<const VAR*>(element);
      if (box == nullptr) return "(null)";
      // An int32 box holding 7 gives "7 (typeof='variant-int32')". A box whose type varToText
      // can't show still gets its type name.
      return varToText(box) + " (typeof='" + typeCodeName(box) + "')";
    }
    default: return "(unknown)";
  }
}

}  // namespace quarix
