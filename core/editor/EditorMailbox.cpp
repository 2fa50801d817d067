/*
 * Producers set a per-slot flag plus a summary flag, overwrite the four meter levels and add up
 * wheel distance; the user-interface side takes each value with an exchange that also resets it.
 */
#include "core/editor/EditorMailbox.h"

namespace kelvor
{
static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free
               && std::atomic<bool>::is_always_lock_free);

void EditorMailbox::parameterChanged (int index) noexcept
{
    if (index < 0 || index >= kNumParams)
        return;
    // The slot flag is stored before the summary flag is released, so a taker whose acquiring
    // exchange of anyChanged sees true also sees this slot's flag.
    changed[(std::size_t) index].store (true, std::memory_order_release);
    anyChanged.store (true, std::memory_order_release);
}

void EditorMailbox::setMeterLevels (float inL, float inR, float outL, float outR) noexcept
{
    const float levels[4] = { inL, inR, outL, outR };
    for (std::size_t i = 0; i < 4; ++i)
        meters[i].store (levels[i], std::memory_order_relaxed);
}

void EditorMailbox::addWheel (float distance) noexcept
{
    float now = wheel.load (std::memory_order_relaxed);
    // The add uses compare-exchange: on failure `now` receives the current value and the sum is
    // retried, so turns from concurrent callers all add up.
    while (! wheel.compare_exchange_weak (now, now + distance, std::memory_order_acq_rel, std::memory_order_relaxed))
    {
    }
}

std::array<float, 4> EditorMailbox::meterLevels() const noexcept
{
    return { meters[0].load (std::memory_order_relaxed), meters[1].load (std::memory_order_relaxed),
             meters[2].load (std::memory_order_relaxed), meters[3].load (std::memory_order_relaxed) };
}

float EditorMailbox::takeWheel() noexcept
{
    return wheel.exchange (0.0f, std::memory_order_acq_rel);
}

void EditorMailbox::clear() noexcept
{
    anyChanged.store (false, std::memory_order_release);
    for (auto& c : changed)
        c.store (false, std::memory_order_relaxed);
    refresh.store (false, std::memory_order_release);
    editRequest.store (kNoEditRequest, std::memory_order_release);
    wheel.store (0.0f, std::memory_order_release);
}
} // namespace kelvor
