#pragma once
// Value names of the settings compare without regard to ASCII case, as the
// registry compares them; the same rule for the registry and the settings files.

#include <string_view>

namespace sys
{
bool sameValueName (std::string_view a, std::string_view b) noexcept;
} // namespace sys
