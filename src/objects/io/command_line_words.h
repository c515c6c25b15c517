#pragma once
// A Windows command line taken apart into words the way the C runtime of
// that system does it, so scripts written for it quote the same way here:
// white space separates words outside quotes; 2n backslashes before a quote
// give n backslashes and the quote opens or closes quoting; 2n+1 give n and
// a literal quote; other backslashes are literal; "" inside quotes is a
// literal quote. The program name (first word) is read without backslash
// rules: up to the closing quote, or up to white space.

#include <string>
#include <string_view>
#include <vector>

namespace quarix {

std::vector<std::u16string> splitCommandLine(std::u16string_view line);   // program name first
std::vector<std::u16string> splitArguments(std::u16string_view arguments); // every word by the argument rules

}  // namespace quarix
