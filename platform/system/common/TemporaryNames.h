#pragma once
// The names of the temporary files of sys::files::writeAtomically, the same
// on every system: "." + target name + ".tmp-" + six random characters.

#include <cstddef>
#include <string_view>

namespace sys::files
{
inline constexpr std::string_view kTemporaryMarker = ".tmp-";
inline constexpr std::size_t kTemporaryRandomChars = 6;
} // namespace sys::files
