/*
 * Millisecond ticks from the steady clock, cut to 32 bits so the count wraps about every 49.7
 * days.
 */
#include "sys/Clock.h"

#include <chrono>

namespace sys
{
uint32_t tickMillis() noexcept
{
    using namespace std::chrono;
    return (uint32_t) duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}
} // namespace sys
