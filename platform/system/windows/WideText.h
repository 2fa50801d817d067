#pragma once
// The Win32 edge: KELVOR keeps every text in UTF-8 and converts to UTF-16 only
// where it calls the wide-character Win32 functions.

#include <string>
#include <string_view>

namespace sys::win
{
/// UTF-8 -> UTF-16 (invalid bytes become U+FFFD).
std::wstring wide (std::string_view utf8);
/// UTF-16 -> UTF-8 (unpaired surrogates become U+FFFD).
std::string utf8 (std::wstring_view text);
/// An environment variable in UTF-8, empty when unset or empty.
std::string environment (const wchar_t* name);
} // namespace sys::win
