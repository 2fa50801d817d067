#pragma once
// A small reader of Standard MIDI Files (format 0 and 1): the channel
// messages of every track, merged in time order and placed in seconds by the
// file's tempo map (or its SMPTE time base). System exclusive and meta events
// other than tempo are skipped. Every read is bounded by the data's size; a
// malformed or truncated file is refused with a RenderError saying where.

#include <cstdint>
#include <string>
#include <vector>

namespace render
{
struct TimedMidi
{
    double seconds = 0.0;
    uint8_t status = 0, data1 = 0, data2 = 0;
};

/// Parses the bytes of a Standard MIDI File; `name` only labels errors.
std::vector<TimedMidi> parseMidiFile (const std::vector<uint8_t>& bytes, const std::string& name);

/// Reads and parses a file.
std::vector<TimedMidi> readMidiFile (const std::string& path);
} // namespace render
