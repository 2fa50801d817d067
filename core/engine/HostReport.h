#pragma once
// HostReport: what the host has been told of the parameter values, and the
// changes KELVOR made itself that it has not been told yet.
//
// The host learns a value when it sets it (setParameter through the effect
// record), when it restores a state, and when the engine reports it. Every
// other change — a preset load, a revert, the editor's "Set to Value", the
// wheel, a MIDI-mapped controller — only marks the report pending (`changed`,
// from any thread, the audio thread included: one atomic store). A thread on
// which the host may be called (the host's idle calls) then runs `service`:
// each slot whose value differs from what the host was told is handed to the
// caller, which tells the host, and the host is asked once to update its
// display.
//
// The pan position that the spring return and the lazy sweep move is the
// engine's own animation: the audio path records it as told (`heard`), so it
// is never reported.

#include "core/model/ParameterTable.h"
#include "core/model/ParameterTexts.h"
#include "core/model/ProgramRecord.h"

#include <array>
#include <atomic>

namespace kelvor
{
class HostReport
{
public:
    HostReport() noexcept { told.fill (-1.0f); }

    /// KELVOR changed values itself. `automate`: the user made the change, so
    /// the host also gets each value as automation. Any thread.
    void changed (bool automate) noexcept;
    /// The host knows this value (it set it, or it was told). Any thread.
    void heard (int index, float value) noexcept;
    /// The host knows every current value (it restored a state, or the
    /// engine starts). Clears nothing that is pending.
    void heardAll (const ValueSource& values) noexcept;
    /// A report waits for `service`.
    bool pending() const noexcept { return reportPending.load (std::memory_order_acquire); }

    /// Host-callable thread only. When a report is pending: `tell(index,
    /// value, automate)` for every slot whose value differs from what the host
    /// was told, then `updateDisplay()`. False when nothing was pending.
    template <typename Tell, typename UpdateDisplay>
    bool service (const ValueSource& values, Tell&& tell, UpdateDisplay&& updateDisplay)
    {
        if (! reportPending.exchange (false, std::memory_order_acq_rel))
            return false;
        const bool automate = automatePending.exchange (false, std::memory_order_acq_rel);
        for (int i = 0; i < kNumParams; ++i)
        {
            const float v = values.valueOf (i);
            if (v == loadTold (i))
                continue;
            heard (i, v);
            tell (i, v, automate);
        }
        updateDisplay();
        return true;
    }

private:
    float loadTold (int index) const noexcept;

    std::array<float, kNumParams> told {};
    std::atomic<bool> reportPending { false };
    std::atomic<bool> automatePending { false };
};
} // namespace kelvor
