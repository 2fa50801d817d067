#pragma once
// UTF-8 rules for the names the program carries: preset and folder names are
// UTF-8 text everywhere inside the program (the file system's names are
// converted at the system layer's edge), and every place that cuts a name to
// a length cuts between whole characters.

#include <cstddef>
#include <string_view>

namespace kelvor::utf8
{
/// The length in bytes of the well-formed UTF-8 character at `text[at]`
/// (1 for ASCII), or 0 when the bytes there are not one: a stray continuation
/// byte, an overlong form, a surrogate, a code point above U+10FFFF or a
/// sequence cut short.
std::size_t characterLength (std::string_view text, std::size_t at) noexcept;

/// The text is well-formed UTF-8 throughout.
bool isWellFormed (std::string_view text) noexcept;

/// The longest length of at most `limit` bytes that does not end inside a
/// character (a continuation byte at the cut moves it back).
std::size_t cutLength (std::string_view text, std::size_t limit) noexcept;
} // namespace kelvor::utf8
