/*
 * Parses a Standard MIDI File in two stages. A bounded Reader walks the header and the chunks, and
 * readTrack turns each MTrk chunk's bytes into tick-stamped channel events and tempo changes,
 * gathered across all tracks. Both lists are then sorted by tick, and events at the same tick keep
 * the order in which they were read. Ticks are converted to seconds either from the SMPTE frame
 * rate or by walking the tempo changes in step with the events. readMidiFile only loads the bytes
 * from disk and hands them to parseMidiFile.
 */
#include "render/MidiFile.h"

#include "render/RenderError.h"
#include "sys/Paths.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace render
{
namespace
{
// With 480 ticks per quarter note and no tempo event yet, tick 960 falls at 960 × 500000 / 1e6 /
// 480 = 1.0 s.
constexpr uint32_t kDefaultMicrosPerQuarter = 500000; // 120 BPM until the first tempo event

/// A bounded cursor over the file's bytes; every read checks what is left.
class Reader
{
public:
    // Holds references to the data and the name, so both must outlive the reader. Reads are
    // confined to [begin, end), which for a track reader is its chunk rather than the whole file.
    Reader (const std::vector<uint8_t>& data, size_t begin, size_t end, const std::string& name)
        : bytes (data), pos (begin), limit (end), file (name)
    {
    }

    bool atEnd() const noexcept { return pos >= limit; }
    size_t offset() const noexcept { return pos; }

    uint8_t byte (const char* what)
    {
        need (1, what);
        return bytes[pos++];
    }

    // Reads count bytes most significant first, so 00 00 01 E0 gives 480. The calls here read 2, 3
    // or 4 bytes, which fit in 32 bits.
    uint32_t big (int count, const char* what)
    {
        need ((size_t) count, what);
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 8) | bytes[pos++];
        return v;
    }

    /// A variable-length quantity: at most four bytes of seven bits.
    uint32_t varLength (const char* what)
    {
        // Each byte adds its low seven bits, and a set top bit means another byte follows. For
        // example, 81 00 gives (1 << 7) | 0 = 128, and 7F alone gives 127. A fourth byte that
        // still has its top bit set is refused.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
        {
            const uint8_t b = byte (what);
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return v;
        }
        fail (std::string ("a variable-length number longer than four bytes (") + what + ")");
    }

    void skip (size_t count, const char* what)
    {
        need (count, what);
        pos += count;
    }

    // The byte offset in the message is the cursor's position when the failure is found, which can
    // lie past the start of the bad item.
    [[noreturn]] void fail (const std::string& why) const
    {
        throw RenderError ("malformed MIDI file \"" + file + "\": " + why + " at byte " + std::to_string (pos));
    }

private:
    void need (size_t count, const char* what) const
    {
        // Written as limit - pos < count so that a large count cannot wrap around. The message
        // says file when the bound is the data's end and track otherwise.
        if (pos > limit || limit - pos < count)
            throw RenderError ("truncated MIDI file \"" + file + "\": " + what + " runs past the end of its "
                               + (limit == bytes.size() ? "file" : "track") + " at byte " + std::to_string (pos));
    }

    const std::vector<uint8_t>& bytes;
    size_t pos, limit;
    const std::string& file;
};

struct TickEvent
{
    uint64_t tick;
    // Taken as the sum of both lists' sizes when the item is recorded, so the order is unique
    // across all tracks and across events and tempo changes.
    size_t order; // file order, so equal ticks keep their sequence
    uint8_t status, data1, data2;
};

struct TempoChange
{
    uint64_t tick;
    size_t order;
    uint32_t microsPerQuarter;
};

// Program change (Cn) and channel pressure (Dn) carry one data byte; every other channel message
// carries two.
int dataBytesOf (uint8_t status) noexcept
{
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

void readTrack (Reader& in, std::vector<TickEvent>& events, std::vector<TempoChange>& tempos)
{
    // Event times are deltas, so tick accumulates through the track. Each track starts again at
    // tick 0, which lines the tracks of a format 1 file up in time.
    uint64_t tick = 0;
    uint8_t running = 0;
    while (! in.atEnd())
    {
        tick += in.varLength ("an event time");
        uint8_t status = in.byte ("an event");
        if (status == 0xFF)
        {
            const uint8_t type = in.byte ("a meta event");
            const uint32_t length = in.varLength ("a meta event length");
            // A tempo meta event whose length is not 3 is skipped like any other meta event.
            if (type == 0x51 && length == 3)
                tempos.push_back ({ tick, events.size() + tempos.size(), in.big (3, "a tempo") });
            else
                in.skip (length, "a meta event");
            // Meta and system exclusive events cancel running status, so a data byte right after
            // them is refused below.
            running = 0;
            // End of track stops reading even if bytes remain in the chunk; the caller skips the
            // whole chunk regardless.
            if (type == 0x2F) // end of track
                return;
            continue;
        }
        if (status == 0xF0 || status == 0xF7)
        {
            in.skip (in.varLength ("a system exclusive length"), "a system exclusive message");
            running = 0;
            continue;
        }
        uint8_t first;
        if (status & 0x80)
        {
            // Of the status bytes from F0 up, only FF, F0 and F7 are accepted inside a track.
            if (status >= 0xF0)
                in.fail ("a system message inside a track");
            running = status;
            first = in.byte ("a channel message");
        }
        else
        {
            // A byte below 80 is the first data byte of a message that reuses the previous status.
            // For example, 90 3C 64 followed by 3E 64 is a second note-on.
            if (running == 0)
                in.fail ("a data byte without a status (running status not set)");
            first = status;
            status = running;
        }
        const uint8_t second = dataBytesOf (status) == 2 ? in.byte ("a channel message") : 0;
        // Data bytes are masked to seven bits, so a stray high bit never reaches the event.
        events.push_back ({ tick, events.size() + tempos.size(), status, (uint8_t) (first & 0x7F), (uint8_t) (second & 0x7F) });
    }
}
} // namespace

std::vector<TimedMidi> parseMidiFile (const std::vector<uint8_t>& bytes, const std::string& name)
{
    Reader file (bytes, 0, bytes.size(), name);
    // The size test comes first, so the header is never read from data shorter than the 14 bytes
    // of MThd, its length and its three fields.
    if (bytes.size() < 14 || file.big (4, "the header") != 0x4D546864) // "MThd"
        throw RenderError ("\"" + name + "\" is not a Standard MIDI File (no MThd header)");
    const uint32_t headerLength = file.big (4, "the header");
    if (headerLength < 6)
        file.fail ("a header shorter than 6 bytes");
    const uint32_t format = file.big (2, "the header");
    const uint32_t tracks = file.big (2, "the header");
    const uint32_t division = file.big (2, "the header");
    // Extra header bytes are skipped. The subtraction cannot wrap, because lengths below 6 were
    // refused above.
    file.skip (headerLength - 6, "the header");
    if (format > 1)
        throw RenderError ("MIDI file \"" + name + "\" has format " + std::to_string (format)
                           + "; only formats 0 and 1 are supported");
    if (division == 0)
        file.fail ("a time division of 0");

    std::vector<TickEvent> events;
    std::vector<TempoChange> tempos;
    uint32_t found = 0;
    // Stops after the declared number of MTrk chunks; any bytes after them are not read.
    while (found < tracks && ! file.atEnd())
    {
        const uint32_t type = file.big (4, "a chunk header");
        const uint32_t length = file.big (4, "a chunk header");
        // The chunk length is checked against the file before the track reader is built, so that
        // reader's end never lies past the data.
        if (bytes.size() - file.offset() < length)
            throw RenderError ("truncated MIDI file \"" + name + "\": track " + std::to_string (found + 1)
                               + " declares " + std::to_string (length) + " bytes but only "
                               + std::to_string (bytes.size() - file.offset()) + " remain");
        if (type == 0x4D54726B) // "MTrk"
        {
            Reader track (bytes, file.offset(), file.offset() + length, name);
            readTrack (track, events, tempos);
            ++found;
        }
        // The outer cursor moves past the whole chunk, whatever the track reader consumed.
        file.skip (length, "a chunk"); // unknown chunks are skipped
    }
    if (found < tracks)
        throw RenderError ("truncated MIDI file \"" + name + "\": " + std::to_string (tracks) + " tracks declared, "
                           + std::to_string (found) + " found");

    const auto byTick = [] (const auto& a, const auto& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; };
    std::stable_sort (events.begin(), events.end(), byTick);
    std::stable_sort (tempos.begin(), tempos.end(), byTick);

    // Ticks to seconds: SMPTE frames, or quarter notes at the current tempo.
    std::vector<TimedMidi> timed;
    timed.reserve (events.size());
    if (division & 0x8000)
    {
        // The high byte holds a negative frame rate and the low byte holds ticks per frame.
        // Division E728 gives 25 frames of 40 ticks each, so tick 500 lands at 500 / 1000 = 0.5 s.
        const int framesPerSecond = -(int) (int8_t) (division >> 8);
        const int ticksPerFrame = (int) (division & 0xFF);
        if (framesPerSecond <= 0 || ticksPerFrame == 0)
            file.fail ("an invalid SMPTE time division");
        for (const TickEvent& e : events)
            timed.push_back ({ (double) e.tick / ((double) framesPerSecond * ticksPerFrame), e.status, e.data1, e.data2 });
        return timed;
    }
    const double ticksPerQuarter = (double) division;
    double seconds = 0.0;
    uint64_t lastTick = 0;
    uint32_t micros = kDefaultMicrosPerQuarter;
    size_t nextTempo = 0;
    for (const TickEvent& e : events)
    {
        // Each tempo change at or before the event adds the time up to it at the old tempo. With
        // 480 ticks per quarter and a change to 250000 at tick 480, an event at tick 960 gets 0.5
        // + 480 × 0.25 / 480 = 0.75 s. Tempo changes after the last event have no effect.
        while (nextTempo < tempos.size() && tempos[nextTempo].tick <= e.tick)
        {
            seconds += (double) (tempos[nextTempo].tick - lastTick) * micros / 1e6 / ticksPerQuarter;
            lastTick = tempos[nextTempo].tick;
            micros = tempos[nextTempo].microsPerQuarter;
            ++nextTempo;
        }
        timed.push_back ({ seconds + (double) (e.tick - lastTick) * micros / 1e6 / ticksPerQuarter, e.status, e.data1, e.data2 });
    }
    return timed;
}

std::vector<TimedMidi> readMidiFile (const std::string& path)
{
    std::ifstream in (sys::pathFromUtf8 (path), std::ios::binary);
    if (! in)
        throw RenderError ("cannot open MIDI file \"" + path + "\"");
    const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    // Only a stream error is refused here. An empty or short file reaches parseMidiFile, which
    // refuses it for having no MThd header.
    if (in.bad())
        throw RenderError ("cannot read MIDI file \"" + path + "\"");
    return parseMidiFile (bytes, path);
}
} // namespace render
