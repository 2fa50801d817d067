#pragma once
// The Win32 edge (Windows only): KELVOR keeps every text in UTF-8 and
// converts to UTF-16 only where it calls the wide-character Win32 functions,
// in the system layer and in the toolkit's Win32 back end alike.

#include <string>
#include <string_view>

namespace sys::win
{
/// UTF-8 -> UTF-16 (invalid bytes become U+FFFD).
std::wstring wide (std::string_view utf8);
/// UTF-16 -> UTF-8 (unpaired surrogates become U+FFFD).
std::string utf8 (std::wstring_view text);
} // namespace sys::win
