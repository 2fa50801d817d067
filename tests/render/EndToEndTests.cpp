// kelvor-render as a user runs it: a generated input file, the rendered
// output read back and measured, the plot, and each error message.

#include "RunTool.h"
#include "TempDir.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

namespace
{
using testsupport::ToolRun;

// Sample rate of every generated input. Tests also use it as the frame count of one second, so
// kRate / 4 is a quarter second (11025 frames) and kRate / 2 is half a second (22050 frames).
constexpr int kRate = 44100;

// Decoded audio as readAudio returns it. A default-constructed value, with 0 channels, stands for
// a file that could not be opened.
struct Audio
{
    int channels = 0, rate = 0;
    std::vector<float> samples; // interleaved
    // Returns 0 when channels is 0, so a failed read gives zero frames instead of dividing by
    // zero.
    size_t frames() const { return channels ? samples.size() / (size_t) channels : 0; }
    // Indexes the interleaved buffer frame by frame: in stereo, frame 10 of channel 1 is
    // samples[21]. Nothing checks the range.
    float at (size_t frame, int channel) const { return samples[frame * (size_t) channels + (size_t) channel]; }
};

// Writes `frames` frames of `channels` channels at kRate, asking `sample` for the value at each
// (frame, channel). The default format is 32-bit float WAV. The ASSERT_NE below returns only from
// this helper, not from the calling test.
void writeAudio (const std::filesystem::path& path, int channels, size_t frames, const std::function<float (size_t, int)>& sample,
                 int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT)
{
    SF_INFO info {};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open (path.c_str(), SFM_WRITE, &info);
    ASSERT_NE (f, nullptr) << sf_strerror (nullptr);
    // Fills the buffer in frame-major interleaved order, so one sf_writef_float call writes every
    // frame.
    std::vector<float> data (frames * (size_t) channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[i * (size_t) channels + (size_t) c] = sample (i, c);
    sf_writef_float (f, data.data(), (sf_count_t) frames);
    sf_close (f);
}

// Returns an empty Audio when libsndfile cannot open the file. The callers' ASSERT_EQ on channels
// or frames then fails without indexing into an empty buffer.
Audio readAudio (const std::filesystem::path& path)
{
    Audio a;
    SF_INFO info {};
    SNDFILE* f = sf_open (path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return a;
    a.channels = info.channels;
    a.rate = info.samplerate;
    // Sized to the header's frame count times its channel count; sf_readf_float fills it
    // interleaved.
    a.samples.resize ((size_t) info.frames * (size_t) info.channels);
    sf_readf_float (f, a.samples.data(), info.frames);
    sf_close (f);
    return a;
}

/// Root mean square of one channel over frames [from, to).
double rms (const Audio& a, int channel, size_t from, size_t to)
{
    // The caller must pass to > from, because the sum is divided by their difference.
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += (double) a.at (i, channel) * a.at (i, channel);
    return std::sqrt (sum / (double) (to - from));
}

// A 330 Hz sine at amplitude 0.5 that ignores the channel. Over kRate frames it completes 330
// whole cycles, so the RMS of one second is 0.5 / √2, about 0.354.
float tone (size_t i, int) { return 0.5f * std::sin (6.2831853f * 330.0f * (float) i / kRate); }

// Each test gets its own temporary directory, and in.wav inside it is the default input path.
class Render : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
    std::filesystem::path input = dir / "in.wav";

    /// Runs kelvor-render with the built plug-in and no progress bar.
    ToolRun run (std::vector<std::string> args)
    {
        // Prepends the tool, the plug-in path and --quiet, so each test lists only its own
        // options. The tool runs with the temporary directory as its working directory.
        args.insert (args.begin(), { KELVOR_RENDER_PATH, "--plugin", KELVOR_SO_PATH, "--quiet" });
        return testsupport::runTool (std::move (args), dir.path());
    }
};
} // namespace

TEST_F (Render, HardLeftPanWritesTheInputLengthWithTheRightChannelSilentPlusTheTail)
{
    writeAudio (input, 1, kRate, tone);
    const auto output = dir / "left.wav";
    const ToolRun r = run ({ "--set", "Disrupt Spring Time=0", "--set", "Disrupt Amount=0", "--tail", "0.25", "--block", "300",
                         input.string(), output.string() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    // 55125 is kRate + kRate / 4: the 44100 input frames plus 11025 frames for the 0.25 s tail.
    EXPECT_NE (r.out.find ("55125 frames"), std::string::npos) << r.out;
    const Audio a = readAudio (output);
    ASSERT_EQ (a.channels, 2);
    EXPECT_EQ (a.rate, kRate);
    ASSERT_EQ (a.frames(), (size_t) kRate + kRate / 4);
    EXPECT_NEAR (rms (a, 0, 0, kRate), 0.5 / std::sqrt (2.0), 1e-3); // the mono input on the left at unity
    EXPECT_LT (rms (a, 1, 0, kRate), 1e-6);
    EXPECT_LT (rms (a, 0, kRate, a.frames()), 1e-6); // the tail is silence
    // Once the render has finished, no .part file may remain beside the output.
    EXPECT_FALSE (std::filesystem::exists (dir / "left.wav.part"));
}

TEST_F (Render, LazyModeSweepsThePanAndDrawsThePlot)
{
    // Two seconds of input, so the sweep has time to reach the right side at the one-second mark.
    writeAudio (input, 1, 2 * kRate, tone);
    const auto output = dir / "lazy.wav", plot = dir / "lazy.png";
    const ToolRun r = run ({ "--set", "disrupt lazy mode on=1", input.string(), output.string(), "--plot", plot.string() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const Audio a = readAudio (output);
    ASSERT_EQ (a.frames(), (size_t) 2 * kRate);
    // "L > R" at "1/2" and 120 BPM: left at the start (once the right gain
    // has faded from the stored centre position), right after one second.
    EXPECT_LT (rms (a, 1, 2000, 3000), 0.05 * rms (a, 0, 2000, 3000));
    // This window covers ±1000 frames around one second, about ±23 ms, where the right channel
    // must dominate the left by at least 20 to 1.
    EXPECT_LT (rms (a, 0, kRate - 1000, kRate + 1000), 0.05 * rms (a, 1, kRate - 1000, kRate + 1000));

    // cairo returns an error surface instead of null when loading fails, so the status is checked
    // before the size is read.
    cairo_surface_t* png = cairo_image_surface_create_from_png (plot.c_str());
    EXPECT_EQ (cairo_surface_status (png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ (cairo_image_surface_get_width (png), 1200);
    EXPECT_EQ (cairo_image_surface_get_height (png), 720);
    cairo_surface_destroy (png);
}

TEST_F (Render, MidiNoteStartsTheSweepAtItsTime)
{
    writeAudio (input, 1, kRate, tone);
    // One track at 120 BPM, 480 ticks per quarter: note on at 0.5 s, off at 1 s.
    const unsigned char midi[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 14,
                                   0x83, 0x60, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00 };
    // Written in binary mode so the bytes reach the file unchanged. The temporary stream is
    // flushed and closed at the end of the statement, before the tool runs.
    std::ofstream (dir / "note.mid", std::ios::binary).write ((const char*) midi, sizeof (midi));
    const auto output = dir / "note.wav";
    const ToolRun r = run ({ "--set", "Disrupt Lazy Mode On=1", "--set", "Disrupt Lazy Trigger=0.021", "--midi",
                         (dir / "note.mid").string(), "--block", "128", input.string(), output.string() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const Audio a = readAudio (output);
    // Parked at the left until the note (after the right gain's fade from the
    // stored centre position), moving right after it.
    EXPECT_LT (rms (a, 1, 8000, kRate / 2 - 200), 1e-6);
    // The last tenth of the second (frames 39690 to 44100) comes after the note, so the right
    // channel must already carry a fair share of the signal there.
    EXPECT_GT (rms (a, 1, kRate * 9 / 10, kRate), 0.3 * rms (a, 0, kRate * 9 / 10, kRate));
}

TEST_F (Render, PresetFileAndStereoFlac)
{
    // Stereo input with a tone on the left and a constant 0.25 on the right, so the right
    // channel's RMS is exactly 0.25 if it passes unchanged.
    writeAudio (input, 2, kRate / 2, [] (size_t i, int c) { return c == 0 ? tone (i, 0) : 0.25f; });
    // A preset holding "hard right" with the spring off.
    std::vector<unsigned char> fxp { 'C', 'c', 'n', 'K', 0, 0, 0x04, 0x30, 'F', 'x', 'C', 'k', 0, 0, 0, 1,
                                     'K', 'l', 'V', 'r', 0, 0, 0, 1, 0, 0, 1, 0 };
    // Zero-pads the header to 56 bytes; the 256 parameter values follow it.
    fxp.resize (56, 0);
    // Appends 256 big-endian floats: 0.75 in slot 1, 1.0 in slots 3 and 5, and 0 everywhere else.
    for (int slot = 0; slot < 256; ++slot)
    {
        const float v = slot == 1 ? 0.75f : (slot == 3 || slot == 5) ? 1.0f : 0.0f;
        uint32_t bits;
        // memcpy takes the float's bit pattern without breaking aliasing rules. The shifts from 24
        // down to 0 then emit the most significant byte first.
        std::memcpy (&bits, &v, 4);
        for (int shift = 24; shift >= 0; shift -= 8)
            fxp.push_back ((unsigned char) (bits >> shift));
    }
    std::ofstream (dir / "right.fxp", std::ios::binary).write ((const char*) fxp.data(), (std::streamsize) fxp.size());
    const auto output = dir / "right.flac";
    // The .flac extension of the output name chooses the format; the .mp3 case in the error test
    // shows that an unknown extension is refused.
    const ToolRun r = run ({ "--preset", (dir / "right.fxp").string(), input.string(), output.string() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const Audio a = readAudio (output);
    ASSERT_EQ (a.frames(), (size_t) kRate / 2);
    // A hard-right result leaves the left channel near silence even though the left input carried
    // the tone.
    EXPECT_LT (rms (a, 0, 0, a.frames()), 1e-4);
    EXPECT_NEAR (rms (a, 1, 0, a.frames()), 0.25, 1e-3); // the right input, unchanged
}

TEST_F (Render, EachMistakeGetsItsOwnMessageAndNoOutput)
{
    // A short, valid input, so cases that fail on a later check still have real audio to read.
    writeAudio (input, 1, 1000, tone);
    // The name ends in .wav but the content is text, which separates "cannot read" from "does not
    // exist".
    std::ofstream (dir / "text.wav") << "not audio\n";
    std::ofstream (dir / "bad.mid") << "MThd but nothing more";
    // Every case shares the same output path, so the check after each run also catches a file left
    // behind by an earlier case.
    const std::string in = input.string(), out = (dir / "out.wav").string();
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        { { (dir / "missing.wav").string(), out }, "input file \"" + (dir / "missing.wav").string() + "\" does not exist" },
        { { (dir / "text.wav").string(), out }, "cannot read input file" },
        { { "--set", "Nope=0.5", in, out }, "unknown parameter \"Nope\"" },
        { { "--set", "Volume=1.5", in, out }, "the value of \"Volume\" must be a number from 0 to 1, not \"1.5\"" },
        { { "--set", "Volume=-0.1", in, out }, "not \"-0.1\"" },
        { { "--set", "Volume=loud", in, out }, "not \"loud\"" },
        { { "--set", "300=0.5", in, out }, "there is no parameter slot 300" },
        { { "--preset", (dir / "none.fxp").string(), in, out }, "cannot open preset file" },
        { { "--midi", (dir / "bad.mid").string(), in, out }, "MIDI file" },
        { { in, (dir / "out.mp3").string() }, "cannot tell the output format" },
        { { in, in }, "must not be the input file" },
        { { "--plugin", (dir / "no.so").string(), in, out }, "cannot load plug-in" },
    };
    // Each case must exit with status 1, name its own mistake and create no output.
    for (const Case& c : cases)
    {
        const ToolRun r = run (c.args);
        EXPECT_EQ (r.exitCode, 1) << c.message;
        // The plug-in may have written its own messages first; the error is
        // kelvor-render's last line.
        const auto line = r.err.rfind ("kelvor-render: ");
        ASSERT_NE (line, std::string::npos) << r.err;
        EXPECT_NE (r.err.find (c.message, line), std::string::npos) << r.err;
        EXPECT_FALSE (std::filesystem::exists (out)) << c.message;
    }
}
