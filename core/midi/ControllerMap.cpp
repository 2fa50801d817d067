/*
 * Holds the controller-to-slot map, the learn target and the per-slot capture state as separate
 * atomics. Other threads arm learn, edit entries and reset pick-up references. The audio thread
 * calls controllerValue, which first completes a pending learn and then turns the incoming value
 * into a slot and value to set. Under capture, a slot is latched once a controller comes close to
 * its reference, and it stays latched until bind, a learn or a reset clears it.
 */
#include "core/midi/ControllerMap.h"

#include "core/model/Slots.h"

#include <cmath>

namespace kelvor
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

} // namespace

void ControllerMap::load (const Entries& entries) noexcept
{
    // Entries are stored unchecked; any that names a slot outside the drivable range is ignored
    // later by controllerValue.
    for (size_t n = 0; n < map.size(); ++n)
        map[n].store (entries[n], relaxed);
}

int32_t ControllerMap::entry (int n) const noexcept
{
    return (n >= 0 && n < controller::kEntries) ? map[(size_t) n].load (relaxed) : 0;
}

ControllerMap::Entries ControllerMap::entries() const noexcept
{
    Entries out {};
    for (size_t n = 0; n < map.size(); ++n)
        out[n] = map[n].load (relaxed);
    return out;
}

void ControllerMap::latchToMidi (int slot) noexcept
{
    if (! controller::isDrivableSlot (slot))
        return;
    learnTarget.store (slot, relaxed);
    // This release store pairs with the acquiring exchange in controllerValue, so the audio thread
    // reads the target written just before.
    armed.store (true, std::memory_order_release); // the audio thread sees the target with the flag
}

void ControllerMap::cancelLearn() noexcept
{
    armed.store (false, relaxed);
}

int32_t ControllerMap::armedTarget() const noexcept
{
    return learnArmed() ? learnTarget.load (relaxed) : 0;
}

std::vector<int> ControllerMap::unlatch (int slot)
{
    std::vector<int> freed;
    for (size_t n = 0; n < map.size(); ++n)
    {
        // expected is reset on every pass because a failed compare_exchange overwrites it with the
        // entry's actual value.
        int32_t expected = slot;
        // Only an entry that still drives the slot is freed (the audio thread
        // may bind an entry meanwhile).
        if (map[n].compare_exchange_strong (expected, 0, relaxed))
            freed.push_back ((int) n);
    }
    return freed;
}

bool ControllerMap::bind (int n, int slot, const ValueSource& values) noexcept
{
    // Any slot in range is accepted, including 0 and slots that cannot be driven; such an entry is
    // stored but drives nothing.
    if (n < 0 || n >= controller::kEntries || slot < 0 || slot >= kNumParams)
        return false;
    map[(size_t) n].store (slot, relaxed);
    // Clearing latched means that, under capture, the newly bound controller must first come
    // within the window of the slot's present value.
    pickupReference[(size_t) slot].store (values.valueOf (slot), relaxed);
    latched[(size_t) slot].store (false, relaxed);
    return true;
}

void ControllerMap::clearAll (const ValueSource& values) noexcept
{
    for (auto& e : map)
        e.store (0, relaxed);
    resetPickup (values);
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
    // Disarmed in one step, so that a learn armed again meanwhile on another
    // thread is not lost.
    if (armed.load (relaxed) && armed.exchange (false, std::memory_order_acq_rel))
    {
        // Learn: this controller now drives the target and picks up from the
        // target's present value.
        const int32_t target = learnTarget.load (relaxed);
        // The target is checked again because this thread reads it on its own after the exchange.
        if (controller::isDrivableSlot (target))
        {
            map[(size_t) n].store (target, relaxed);
            pickupReference[(size_t) target].store (values.valueOf (target), relaxed);
            latched[(size_t) target].store (false, relaxed);
            result.learnedEntry = n;
            result.learnedSlot = target;
        }
    }

    // After a learn this is the just-bound target, so the arriving value is applied at once,
    // subject to capture like any other.
    const int32_t p = map[(size_t) n].load (relaxed);
    if (! controller::isDrivableSlot (p))
        return result;
    if (capture && ! latched[(size_t) p].load (relaxed))
    {
        // With reference 0.5, an x of 0.505 lies within 0.01 and latches, while 0.52 is dropped;
        // once latched, every later value passes.
        if (std::fabs (x - pickupReference[(size_t) p].load (relaxed)) >= controller::kCaptureWindow)
            return result;
        latched[(size_t) p].store (true, relaxed);
    }
    result.slot = p;
    // x is passed on as given, with no clamping.
    result.value = x;
    return result;
}
} // namespace kelvor
