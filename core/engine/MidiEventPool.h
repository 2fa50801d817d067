#pragma once
// MidiEventPool: the fixed pool of MIDI event records between processEvents
// and the audio loop. processEvents copies each host MIDI event into the
// lowest free record; the audio loop services the pool once per sample, so
// each event takes effect at its own sample position inside the block.
//
// Record 0 is never used; records 1..250 carry events. A free record has
// deltaFrames −99. Each sample, every queued record with deltaFrames > 0
// counts down by one; a record whose count is (then) 0 is due: it is handed
// to the caller and freed. An event with deltaFrames d is therefore serviced
// at sample max(d − 1, 0) of its block, and one with d beyond the block keeps
// counting down in the following blocks.
//
// Audio thread only; no allocation, no locks.

#include "vst2/Abi.h"

#include <array>
#include <cstdint>

namespace kelvor
{
class MidiEventPool
{
public:
    static constexpr int kRecords = 251;  ///< record 0 unused
    static constexpr int kCapacity = 250; ///< events queued at most
    static constexpr int32_t kFree = -99; ///< deltaFrames of a free record

    MidiEventPool() noexcept;

    /// Copies the MIDI events of a host list into free records; events that do
    /// not fit (a full pool) and events of other types are dropped.
    void add (const vst2::VstEvents* events) noexcept;

    /// Records holding an event, 0..250.
    int queued() const noexcept { return count; }

    /// One sample of servicing: counts down and hands every due record, in
    /// ascending record order, to `due` (called as due(const VstMidiEvent&)).
    template <typename Handler>
    void serviceSample (Handler&& due) noexcept
    {
        for (int r = 1; r <= highest; ++r)
        {
            vst2::VstMidiEvent& e = records[(size_t) r];
            int32_t d = e.deltaFrames;
            if (d > 0)
                e.deltaFrames = --d;
            if (d != 0)
                continue;
            if (count > 0)
                --count;
            due (static_cast<const vst2::VstMidiEvent&> (e));
            e.deltaFrames = kFree;
        }
        while (highest > 0 && records[(size_t) highest].deltaFrames == kFree)
            --highest;
    }

private:
    void addOne (const vst2::VstMidiEvent& e) noexcept;

    std::array<vst2::VstMidiEvent, kRecords> records {};
    int count = 0;
    // Highest record index that may hold an event: records are taken lowest
    // first, so servicing never needs to look above it.
    int highest = 0;
};
} // namespace kelvor
