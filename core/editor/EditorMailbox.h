#pragma once
// What the engine hands its editor, from whichever thread it runs on — the
// audio thread every 256 and 2048 samples, any thread that sets a parameter.
// Every call only stores into atomics that the editor object owns (it lives
// as long as the engine, whether the window is open or not): one changed
// flag per parameter slot, a refresh request, the slot the host edits, the
// four meter levels and wheel turns. The editor's idle takes them on the
// user-interface thread; no control, menu or registry entry is ever touched
// from here. Nothing allocates, locks or waits.

#include "core/model/ProgramRecord.h"

#include <array>
#include <atomic>

namespace kelvor
{
class EditorMailbox
{
public:
    static constexpr int kNoEditRequest = -2;

    // ---- from any thread ----
    void parameterChanged (int index) noexcept;
    void requestRefresh() noexcept { refresh.store (true, std::memory_order_release); }
    /// The slot the host edits (−1: none).
    void setEditedSlot (int index) noexcept { editRequest.store (index, std::memory_order_release); }
    void setMeterLevels (float inL, float inR, float outL, float outR) noexcept;
    /// Wheel turns the host delivered; they add up until the idle takes them.
    void addWheel (float distance) noexcept;

    // ---- the user-interface thread ----
    /// Calls f(slot) for every slot that changed since the last call, in slot order.
    template <typename F>
    void takeChangedParameters (F&& f)
    {
        if (! anyChanged.exchange (false, std::memory_order_acq_rel))
            return;
        for (int i = 0; i < kNumParams; ++i)
            if (changed[(std::size_t) i].exchange (false, std::memory_order_acq_rel))
                f (i);
    }
    bool takeRefreshRequest() noexcept { return refresh.exchange (false, std::memory_order_acq_rel); }
    /// The latest edit request since the last call, or kNoEditRequest.
    int takeEditRequest() noexcept { return editRequest.exchange (kNoEditRequest, std::memory_order_acq_rel); }
    std::array<float, 4> meterLevels() const noexcept;
    float takeWheel() noexcept;
    /// Drops what is pending (a window that opens starts from a full refresh).
    void clear() noexcept;

private:
    std::array<std::atomic<bool>, kNumParams> changed {};
    std::atomic<bool> anyChanged { false };
    std::atomic<bool> refresh { false };
    std::atomic<int> editRequest { kNoEditRequest };
    std::array<std::atomic<float>, 4> meters {};
    std::atomic<float> wheel { 0.0f };
};
} // namespace kelvor
