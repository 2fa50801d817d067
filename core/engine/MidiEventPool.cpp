#include "core/engine/MidiEventPool.h"

namespace kelvor
{
namespace
{
constexpr char kReserved1Marker = 99;
}

MidiEventPool::MidiEventPool() noexcept
{
    dueAt.fill (kNever);
    for (vst2::VstMidiEvent& e : records)
    {
        e.type = vst2::kVstMidiType;
        e.deltaFrames = kFree;
        e.reserved1 = kReserved1Marker;
    }
}

void MidiEventPool::add (const vst2::VstEvents* events) noexcept
{
    if (events == nullptr)
        return;
    for (vst2::VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const vst2::VstEvent* e = events->events[i];
        if (e != nullptr && e->type == vst2::kVstMidiType)
            addOne (*reinterpret_cast<const vst2::VstMidiEvent*> (e));
    }
}

void MidiEventPool::limitToBlock (int frames) noexcept
{
    if (count == 0 || frames <= 0)
        return;
    const uint64_t last = clock + (uint64_t) (frames - 1);
    if (nextDue > last)
        nextDue = last;
    for (int r = 1; r <= highest; ++r)
        if (records[(size_t) r].deltaFrames != kFree && dueAt[(size_t) r] > last)
            dueAt[(size_t) r] = last;
}

void MidiEventPool::addOne (const vst2::VstMidiEvent& e) noexcept
{
    // The lowest free record: the one above the highest taken when every
    // record below it holds an event (the usual case), else the first gap.
    int free = 0;
    if (count == highest)
        free = highest + 1 < kRecords ? highest + 1 : 0;
    else
        for (int r = 1; r < highest; ++r)
            if (records[(size_t) r].deltaFrames == kFree)
            {
                free = r;
                break;
            }
    if (free == 0 || count >= kCapacity)
        return;
    ++count;

    vst2::VstMidiEvent& to = records[(size_t) free];
    to.type = vst2::kVstMidiType;
    to.byteSize = e.byteSize;
    // A negative offset (a faulty host) would never count down to 0: the
    // record would stay queued for good and −99 would even look free. Such an
    // event is due at once instead.
    to.deltaFrames = e.deltaFrames < 0 ? 0 : e.deltaFrames;
    to.flags = e.flags;
    to.noteLength = e.noteLength;
    to.noteOffset = e.noteOffset;
    to.midiData[0] = e.midiData[0];
    to.midiData[1] = e.midiData[1];
    to.midiData[2] = e.midiData[2];
    to.midiData[3] = 0;
    to.detune = e.detune;
    to.noteOffVelocity = e.noteOffVelocity;
    to.reserved1 = kReserved1Marker;
    to.reserved2 = e.reserved2;
    if (free > highest)
        highest = free;
    // Counting d down by one per servicing call reaches 0 at call d − 1 (an
    // event of offset 0 is due at once).
    const uint64_t at = clock + (uint64_t) (to.deltaFrames > 0 ? to.deltaFrames - 1 : 0);
    dueAt[(size_t) free] = at;
    if (at < nextDue)
        nextDue = at;
}
} // namespace kelvor
