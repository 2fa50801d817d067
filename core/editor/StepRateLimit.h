#pragma once
// StepRateLimit: the one rate limit of every preset and folder step the
// editor makes on its own (keys, menu arrows, wheel): a step is carried out
// only when at least 333 ms passed since the last one carried out, so a held
// key or a fast wheel loads at most three presets a second.

#include <cstdint>

namespace kelvor
{
class StepRateLimit
{
public:
    static constexpr std::uint32_t kIntervalMs = 333;

    /// The window opens: the next step waits a full interval from `now`.
    void reset (std::uint32_t now) noexcept { lastKey = lastStep = now; }

    /// A step is asked for at `now` (milliseconds): true when it may be carried out.
    bool accept (std::uint32_t now) noexcept
    {
        lastKey = now;
        // The tick counter wrapped: count the last step as one interval ago.
        if (now < lastStep)
            lastStep = now - (kIntervalMs + 1);
        if (now - lastStep < kIntervalMs)
            return false;
        lastStep = now;
        return true;
    }

    /// When a step was last asked for.
    std::uint32_t lastRequest() const noexcept { return lastKey; }

private:
    std::uint32_t lastKey = 0;
    std::uint32_t lastStep = 0;
};
} // namespace kelvor
