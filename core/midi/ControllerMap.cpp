#include "core/midi/ControllerMap.h"

#include "core/model/Slots.h"

#include <cmath>

namespace kelvor
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

bool isSlot (int32_t p) noexcept { return p > 0 && p < kNumParams; }
} // namespace

void ControllerMap::load (const Entries& entries) noexcept
{
    for (size_t n = 0; n < map.size(); ++n)
        map[n].store (entries[n], relaxed);
}

int32_t ControllerMap::entry (int n) const noexcept
{
    return (n >= 0 && n < controller::kEntries) ? map[(size_t) n].load (relaxed) : 0;
}

void ControllerMap::latchToMidi (int slot) noexcept
{
    if (slot < 0 || slot >= kNumParams)
        return;
    learnTarget.store (slot, relaxed);
    armed.store (true, relaxed);
}

void ControllerMap::resetPickup (const ValueSource& values) noexcept
{
    for (size_t i = 0; i < (size_t) kNumParams; ++i)
    {
        pickupReference[i].store (values.valueOf ((int) i), relaxed);
        latched[i].store (false, relaxed);
    }
}

void ControllerMap::resetPickup (const std::array<float, kNumParams>& slots) noexcept
{
    for (size_t i = 0; i < (size_t) kNumParams; ++i)
    {
        pickupReference[i].store (loadSlot (slots[i]), relaxed);
        latched[i].store (false, relaxed);
    }
}

ControllerMap::Result ControllerMap::controllerValue (int n, float x, bool capture, const ValueSource& values) noexcept
{
    Result result;
    if (n < 0 || n >= controller::kEntries)
        return result;
    if (armed.load (relaxed))
    {
        // Learn: this controller now drives the target and picks up from the
        // target's present value.
        const int32_t target = learnTarget.load (relaxed);
        if (target >= 0 && target < kNumParams)
        {
            map[(size_t) n].store (target, relaxed);
            pickupReference[(size_t) target].store (values.valueOf (target), relaxed);
            latched[(size_t) target].store (false, relaxed);
            result.learnedEntry = n;
            result.learnedSlot = target;
        }
        armed.store (false, relaxed);
    }

    const int32_t p = map[(size_t) n].load (relaxed);
    if (! isSlot (p))
        return result;
    if (capture && ! latched[(size_t) p].load (relaxed))
    {
        if (std::fabs (x - pickupReference[(size_t) p].load (relaxed)) >= controller::kCaptureWindow)
            return result;
        latched[(size_t) p].store (true, relaxed);
    }
    result.slot = p;
    result.value = x;
    return result;
}
} // namespace kelvor
