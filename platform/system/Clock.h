#pragma once
// Monotonic millisecond tick (the role of the system tick count).

#include <cstdint>

namespace sys
{
uint32_t tickMillis() noexcept;
} // namespace sys
