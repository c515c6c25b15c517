#pragma once
// What a drag offers, in the terms scripts see: the data types a drag
// source names ("UTF8_STRING", "STRING", "text/uri-list", ...) become the
// format names "Unicode Text", "Text" and "Files", and the bytes of the
// chosen type become the drop text. Everything here reads bytes of another
// program: a malformed list is refused whole, never read past its end.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

enum class DropType : uint8_t { Other, UnicodeText, Text, Files };

// The kind of one offered type name (MIME names compared without case).
DropType dropTypeOfName(std::string_view name);
// The script's name of a kind: "Unicode Text", "Text", "Files"; empty for Other.
std::u16string dropFormatName(DropType type);
// The format names of the offered types, in their order, each once.
std::vector<std::u16string> dropFormatNames(std::span<const DropType> offered);
// The offered type whose data is the drop text: Unicode text before text
// before files; -1 when none is offered.
int dropTextSource(std::span<const DropType> offered);

// The drop text of the data of one type: UTF-8 for Unicode text, Latin-1
// for text, and for files the local paths of a URI list joined by "\n".
// False (text left empty) for a malformed list.
bool dropTextOf(DropType type, std::span<const uint8_t> data, std::u16string& text);

// The local file paths of a text/uri-list: comment lines skipped, only
// "file:" URIs on this machine (no host or "localhost"), percent escapes
// decoded. False for a bad escape or a decoded NUL.
bool pathsOfUriList(std::span<const uint8_t> data, std::vector<std::string>& paths);

}  // namespace quarix
