#pragma once
// MidiEventPool: the fixed pool of MIDI event records between processEvents
// and the audio loop. processEvents copies each host MIDI event into the
// lowest free record; the audio loop services the pool once per sample, so
// each event takes effect at its own sample position inside the block.
//
// Record 0 is never used; records 1..250 carry events; a free record has
// deltaFrames −99. An event with deltaFrames d is due at the servicing call
// max(d − 1, 0) after it arrived (the record counts d down by one per call
// and is due when its count is 0), that is at sample max(d − 1, 0) of its
// block. An event whose offset lies beyond its block is due at the block's
// last sample (limitToBlock): held over, it would keep its record for as long
// as its offset says, and a few such events would fill the pool for hours.
// Due records are handed over in ascending record order and freed.
//
// Instead of counting every record down on every sample, the pool keeps the
// call number at which each record is due and the earliest of them, so a
// sample with nothing due costs one comparison.
//
// Audio thread only; no allocation, no locks.

#include "vst2/Abi.h"

#include <array>
#include <cstdint>
#include <limits>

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

    /// Called before the first servicing call of a block of `frames` samples:
    /// every queued event due after the block's last sample becomes due at it.
    void limitToBlock (int frames) noexcept;

    /// One sample of servicing: hands every record that is due now, in
    /// ascending record order, to `due` (called as due(const VstMidiEvent&)).
    template <typename Handler>
    void serviceSample (Handler&& due) noexcept
    {
        const uint64_t now = clock++;
        if (now < nextDue)
            return;
        // A free record is due never, so one comparison tells a due record
        // from a later or a free one.
        uint64_t earliest = kNever;
        for (int r = 1; r <= highest; ++r)
        {
            const uint64_t at = dueAt[(size_t) r];
            if (at > now)
            {
                earliest = at < earliest ? at : earliest;
                continue;
            }
            if (count > 0)
                --count;
            vst2::VstMidiEvent& e = records[(size_t) r];
            due (static_cast<const vst2::VstMidiEvent&> (e));
            e.deltaFrames = kFree;
            dueAt[(size_t) r] = kNever;
        }
        nextDue = earliest;
        while (highest > 0 && records[(size_t) highest].deltaFrames == kFree)
            --highest;
    }

    /// Servicing calls after the last one made before the next event is due
    /// (the audio loop can run that many samples without servicing); only
    /// meaningful while events are queued.
    uint64_t callsUntilDue() const noexcept { return nextDue - clock; }

    /// Counts `calls` servicing calls in which nothing is due (at most
    /// callsUntilDue()): the samples of a run that follows a serviced sample.
    void skip (uint64_t calls) noexcept { clock += calls; }

private:
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

    void addOne (const vst2::VstMidiEvent& e) noexcept;

    std::array<vst2::VstMidiEvent, kRecords> records {};
    /// Servicing call at which each record is due (never for a free record).
    std::array<uint64_t, kRecords> dueAt {};
    int count = 0;
    // Highest record index that may hold an event: records are taken lowest
    // first, so servicing never needs to look above it.
    int highest = 0;
    uint64_t clock = 0;        ///< servicing calls so far
    uint64_t nextDue = kNever; ///< the earliest due call of any queued record
};
} // namespace kelvor
