// kelvor-render's bounded readers (Standard MIDI Files, VST preset files)
// and its command line.

#include "render/MidiFile.h"
#include "render/Options.h"
#include "render/ProgramFile.h"
#include "render/RenderError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>

using namespace render;

namespace
{
using Bytes = std::vector<uint8_t>;

// Each int is truncated to its low byte.
void append (Bytes& b, std::initializer_list<int> values)
{
    for (int v : values)
        b.push_back ((uint8_t) v);
}

// Appends the low `count` bytes of v, most significant first. For example, appendBig(b, 6, 4) adds
// 0, 0, 0, 6.
void appendBig (Bytes& b, uint32_t v, int count)
{
    for (int i = count - 1; i >= 0; --i)
        b.push_back ((uint8_t) (v >> (8 * i)));
}

// The division is copied through unchanged, so a value with its top bit set, as in the SMPTE case,
// reaches the parser exactly as given.
Bytes header (int format, int tracks, int division)
{
    Bytes b { 'M', 'T', 'h', 'd' };
    appendBig (b, 6, 4);
    appendBig (b, (uint32_t) format, 2);
    appendBig (b, (uint32_t) tracks, 2);
    appendBig (b, (uint32_t) division, 2);
    return b;
}

// The chunk length is taken from events.size(), so chunks built here are always consistent. The
// "overlong" case builds its chunk by hand for that reason.
void track (Bytes& file, const Bytes& events)
{
    append (file, { 'M', 'T', 'r', 'k' });
    appendBig (file, (uint32_t) events.size(), 4);
    file.insert (file.end(), events.begin(), events.end());
}

// Returns the message of a RenderError thrown by f, or "(no error)" if f returns normally. Other
// exception types propagate to the test. Since no expected message appears in "(no error)", a case
// that parses without error fails its find.
std::string errorOf (const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const RenderError& e)
    {
        return e.what();
    }
    return "(no error)";
}
} // namespace

TEST (MidiFile, Format0WithRunningStatusSysexAndATempoChange)
{
    Bytes events;
    append (events, { 0x00, 0x90, 60, 100 });           // tick 0: note on
    append (events, { 0x83, 0x60, 64, 90 });            // tick 480: running status, another note on
    append (events, { 0x00, 0xF0, 0x03, 1, 2, 0xF7 });  // sysex: skipped, ends running status
    append (events, { 0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40 }); // tick 960: 60 BPM
    append (events, { 0x83, 0x60, 0xB0, 1, 127 });      // tick 1440
    append (events, { 0x00, 0xC0, 5 });                 // one data byte
    append (events, { 0x00, 0xFF, 0x2F, 0x00 });
    Bytes file = header (0, 1, 480);
    track (file, events);

    // Only channel events come back: the sysex, the tempo meta event and the end-of-track event
    // are not returned, which leaves 4 events.
    const auto midi = parseMidiFile (file, "f0.mid");
    ASSERT_EQ (midi.size(), 4u);
    // At the default 120 BPM with 480 ticks per quarter, tick 480 is 0.5 s and tick 960 is 1.0 s.
    // After the change to 60 BPM, 480 more ticks take 1.0 s, so tick 1440 is 2.0 s. The program
    // change has delta 0, so it is also at 2.0 s.
    const double seconds[] = { 0.0, 0.5, 2.0, 2.0 };
    const int status[] = { 0x90, 0x90, 0xB0, 0xC0 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ (midi[i].seconds, seconds[i]) << i;
        EXPECT_EQ (midi[i].status, status[i]) << i;
    }
    EXPECT_EQ (midi[1].data1, 64);
    // A one-data-byte event such as a program change carries its byte in data1.
    EXPECT_EQ (midi[3].data1, 5);
}

TEST (MidiFile, Format1MergesTracksOnTheFirstTracksTempoAndSmpteTimeWorks)
{
    Bytes tempo, first, second;
    append (tempo, { 0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x00, 0xFF, 0x2F, 0x00 }); // 100 BPM
    append (first, { 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0 });                         // ticks 0 and 96
    append (second, { 0x30, 0xB0, 7, 99 });                                             // tick 48
    // At 100 BPM with 96 ticks per quarter, a quarter lasts 0.6 s, so tick 48 is 0.3 s and tick 96
    // is 0.6 s.
    Bytes file = header (1, 3, 96);
    track (file, tempo);
    track (file, first);
    track (file, second);
    const auto midi = parseMidiFile (file, "f1.mid");
    // The three tracks are merged in time order, so the third track's controller event at 0.3 s
    // sorts between the first track's two notes. The tempo track contributes no events.
    ASSERT_EQ (midi.size(), 3u);
    EXPECT_DOUBLE_EQ (midi[0].seconds, 0.0);
    EXPECT_NEAR (midi[1].seconds, 0.3, 1e-12);
    EXPECT_EQ (midi[1].status, 0xB0);
    EXPECT_NEAR (midi[2].seconds, 0.6, 1e-12);

    Bytes smpte = header (0, 1, 0xE728); // 25 frames per second, 40 ticks per frame
    Bytes events;
    append (events, { 0x83, 0x74, 0x90, 60, 1 }); // tick 500
    track (smpte, events);
    // 25 frames per second times 40 ticks per frame is 1000 ticks per second, so tick 500 is 0.5
    // s. The BPM tempo plays no part here.
    EXPECT_DOUBLE_EQ (parseMidiFile (smpte, "smpte.mid").at (0).seconds, 0.5);
}

TEST (MidiFile, MalformedFilesAreRefusedWithoutReadingPastTheData)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // Declares `tracks` tracks but appends exactly one chunk; the "missing track" case relies on
    // this to declare 2 and supply 1.
    const auto withTrack = [] (int tracks, const Bytes& events) {
        Bytes f = header (0, tracks, 96);
        track (f, events);
        return f;
    };
    Bytes overlong = header (0, 1, 96);
    // The hand-written MTrk length is far larger than the three event bytes that follow it. The
    // parser must report this from the header alone.
    append (overlong, { 'M', 'T', 'r', 'k', 0, 0, 0x10, 0, 0x00, 0x90, 60 });
    std::vector<Case> cases {
        { "empty", {}, "not a Standard MIDI File" },
        { "other file", { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0 }, "not a Standard MIDI File" },
        { "format 2", header (2, 1, 96), "format 2" },
        { "track longer than the file", overlong, "declares 4096 bytes" },
        { "five-byte number", withTrack (1, { 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1 }), "longer than four bytes" },
        { "data byte first", withTrack (1, { 0x00, 60, 100 }), "running status" },
        { "event cut short", withTrack (1, { 0x00, 0x90, 60 }), "truncated" },
        { "meta longer than its track", withTrack (1, { 0x00, 0xFF, 0x01, 0x20, 'a' }), "truncated" },
        { "sysex longer than its track", withTrack (1, { 0x00, 0xF0, 0x7F, 1 }), "truncated" },
        { "missing track", withTrack (2, { 0x00, 0xFF, 0x2F, 0x00 }), "2 tracks declared, 1 found" },
        { "zero division", header (0, 0, 0), "time division of 0" },
    };
    // errorOf runs twice; the second call only builds the failure text that names the case.
    for (const Case& c : cases)
        EXPECT_NE (errorOf ([&] { parseMidiFile (c.bytes, "x.mid"); }).find (c.message), std::string::npos)
            << c.what << ": " << errorOf ([&] { parseMidiFile (c.bytes, "x.mid"); });
}

namespace
{
// Builds a single-program preset with the given four-character format and plug-in ID. The header
// declares `count` values, but only `valuesWritten` big-endian floats follow: index 3 holds
// `value` and every other index holds 0.5.
Bytes programFile (const char* format, const char* id, uint32_t count, size_t valuesWritten, float value = 0.25f)
{
    Bytes b { 'C', 'c', 'n', 'K' };
    appendBig (b, 1072, 4);
    append (b, { format[0], format[1], format[2], format[3] });
    appendBig (b, 1, 4);
    append (b, { id[0], id[1], id[2], id[3] });
    appendBig (b, 1, 4);
    appendBig (b, count, 4);
    // 28 bytes: "Wide Sweep" followed by zero padding. The parsed name must end at the first zero.
    const char name[28] = "Wide Sweep";
    b.insert (b.end(), name, name + 28);
    for (size_t i = 0; i < valuesWritten; ++i)
    {
        uint32_t bits;
        const float v = i == 3 ? value : 0.5f;
        std::memcpy (&bits, &v, 4);
        appendBig (b, bits, 4);
    }
    return b;
}
// The plug-in ID that parseProgramFile is told to expect. The tests show that a file built with
// "KlVr" matches it and one built with "Abcd" does not.
constexpr int32_t kKlVr = 0x4B6C5672;
} // namespace

TEST (ProgramFile, ReadsParameterPresetsAndRefusesEverythingElse)
{
    const ProgramFile p = parseProgramFile (programFile ("FxCk", "KlVr", 256, 256), kKlVr, "a.fxp");
    EXPECT_EQ (p.name, "Wide Sweep");
    ASSERT_EQ (p.values.size(), 256u);
    EXPECT_EQ (p.values[3], 0.25f);
    EXPECT_EQ (p.values[255], 0.5f);

    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    Bytes noMagic = programFile ("FxCk", "KlVr", 256, 256);
    // Changes only the first magic byte and leaves the rest of the file valid.
    noMagic[0] = 'X';
    // "header only" is 20 zero bytes, too short to hold the header. "short" declares 256 values
    // but holds 200. "huge count" declares 0xFFFFFFFF values with 4 present, and must be reported
    // as truncated instead of being read. A NaN in slot 3 is refused with that parameter's index.
    for (const Case& c : { Case { "other magic", noMagic, "not a VST preset file" },
                           Case { "header only", Bytes (20, 0), "not a VST preset file" },
                           Case { "opaque chunk", programFile ("FPCh", "KlVr", 256, 256), "opaque program chunk" },
                           Case { "bank", programFile ("FxBk", "KlVr", 256, 256), "not a single-program preset" },
                           Case { "other plug-in", programFile ("FxCk", "Abcd", 256, 256), "another plug-in (ID Abcd" },
                           Case { "short", programFile ("FxCk", "KlVr", 256, 200), "truncated" },
                           Case { "huge count", programFile ("FxCk", "KlVr", 0xFFFFFFFF, 4), "truncated" },
                           Case { "not a number",
                                  programFile ("FxCk", "KlVr", 256, 256, std::numeric_limits<float>::quiet_NaN()),
                                  "not a number (parameter 3)" } })
        EXPECT_NE (errorOf ([&] { parseProgramFile (c.bytes, kKlVr, "b.fxp"); }).find (c.message), std::string::npos)
            << c.what << ": " << errorOf ([&] { parseProgramFile (c.bytes, kKlVr, "b.fxp"); });
}

TEST (Options, ParsesTheCommandLineAndNamesEachMistake)
{
    // Options and the two file names may be interleaved, and repeated --set values accumulate in
    // order. The plugin comes from the second argument, since none is given on the command line.
    const Options o = parseArguments ({ "--set", "Volume=1", "in.wav", "--block", "64", "--stopped", "--tempo", "90", "out.flac",
                                        "--set", "3=0.2", "--tail", "1.5", "--host-product", "MASCHINE HOST" },
                                      "KELVOR.so");
    EXPECT_EQ (o.input, "in.wav");
    EXPECT_EQ (o.output, "out.flac");
    EXPECT_EQ (o.sets, (std::vector<std::string> { "Volume=1", "3=0.2" }));
    EXPECT_EQ (o.block, 64);
    // --stopped clears `playing`.
    EXPECT_FALSE (o.playing);
    EXPECT_EQ (o.tempo, 90.0);
    EXPECT_EQ (o.tailSeconds, 1.5);
    EXPECT_EQ (o.hostProduct, "MASCHINE HOST");
    EXPECT_EQ (o.plugin, "KELVOR.so");

    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case must raise a RenderError whose text names the specific mistake. The --block cases
    // show that its range is 1 to 65536 and that fractions are refused.
    for (const Case& c : { Case { { "in.wav" }, "expected an input and an output file, got 1" },
                           Case { { "a.wav", "b.wav", "c.wav" }, "got 3" },
                           Case { { "--bogus", "a.wav", "b.wav" }, "unknown option --bogus" },
                           Case { { "a.wav", "b.wav", "--block", "0" }, "--block must be a number from 1 to 65536" },
                           Case { { "a.wav", "b.wav", "--block", "1.5" }, "--block must be a whole number" },
                           Case { { "a.wav", "b.wav", "--tempo", "fast" }, "--tempo must be a number" },
                           Case { { "a.wav", "b.wav", "--set", "Volume" }, "--set needs NAME=VALUE" },
                           Case { { "a.wav", "b.wav", "--plot" }, "--plot needs a value" } })
        EXPECT_NE (errorOf ([&] { parseArguments (c.args, "KELVOR.so"); }).find (c.message), std::string::npos)
            << errorOf ([&] { parseArguments (c.args, "KELVOR.so"); });
}
