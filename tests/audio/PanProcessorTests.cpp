// The pan processor: gains, volume law, bypass and clip, limits, spring
// return, lazy mode and the Doppler stage, mostly through the entry point;
// the editor hand-over and the quantized pan on APlugin itself.

#include "Rigs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace audiotest;
namespace slot = kelvor::slot;

namespace
{
// Fed both as an input sample and as a parameter value, to check that neither leaves a NaN in the
// output or in the stored parameters.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Steps of the stepped parameters used below.
constexpr int kSpringOff = 0, kSpringInstant = 1, kSpringQuarter = 12; // "1/4 QB"
constexpr int kRestLeft = 0;
constexpr int kModeLeftToRight = 0, kModeRightToLeftSaw = 11;
constexpr int kTriggerHost = 1;
constexpr float kSpeedQuarter = (20 + 0.5f) / 30.99f; // tempo-synced "1/4"

// Starts at zero phase. For example, 0.01 cycles per sample gives a period of 100 samples.
std::vector<float> sine (int n, float amplitude, float cyclesPerSample)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * std::sin (6.2831853f * cyclesPerSample * (float) i);
    return v;
}

// Gives the largest absolute sample difference from index `from` to the end of `a`, or 0 when that
// range is empty. `b` must be at least as long as `a`.
float maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    float worst = 0.0f;
    for (size_t i = from; i < a.size(); ++i)
        worst = std::max (worst, std::fabs (a[i] - b[i]));
    return worst;
}

/// Lazy mode on with a tempo-synced "1/4" sweep, free-running, limits 0..1.
void lazyQuarter (HostRig& rig, int mode)
{
    rig.set (slot::lazyModeOn, 1.0f);
    rig.set (slot::lazyMode, stepValue (slot::lazyMode, mode));
    rig.set (slot::lazyConstantTime, 0.0f);
    rig.set (slot::lazySpeed, kSpeedQuarter);
}
} // namespace

// The two channels carry different amplitudes and frequencies, so a swapped or mixed channel would
// fail as well as a changed gain. The blocks are 256 samples long.
TEST (PanProcessor, DefaultsPassTheInputThroughUnchanged)
{
    HostRig rig;
    const auto left = sine (8192, 0.5f, 0.01f), right = sine (8192, -0.3f, 0.0037f);
    const Stereo out = rig.process (left, right, 256);
    EXPECT_LT (maxDifference (out.left, left), 1e-6f);
    EXPECT_LT (maxDifference (out.right, right), 1e-6f);
}

TEST (PanProcessor, BalancePanLawSettlesAtItsGainsWithTheSlowSmoothing)
{
    struct Case
    {
        float pan, gainL, gainR;
    };
    // The channel on the side the pan moves away from falls linearly to 0, and the other stays at
    // 1. At 0.25 that gives left 1 and right 0.5.
    for (const Case c : { Case { 0.0f, 1.0f, 0.0f }, Case { 0.25f, 1.0f, 0.5f }, Case { 0.75f, 0.5f, 1.0f }, Case { 1.0f, 0.0f, 1.0f } })
    {
        HostRig rig;
        // A silent block runs first, so the pan change starts from a settled engine and sample
        // indices count from the change.
        rig.process (std::vector<float> (512, 0.0f));
        rig.set (slot::disruptAmount, c.pan);
        const Stereo out = rig.process (std::vector<float> (20000, 0.5f));
        EXPECT_NEAR (out.left.back(), 0.5f * c.gainL, 1e-5f) << "pan " << c.pan;
        EXPECT_NEAR (out.right.back(), 0.5f * c.gainR, 1e-5f) << "pan " << c.pan;
        // At sample 999 the gain has decayed for 1000 samples, to 0.997^1000 ≈ 0.0496. The right
        // output there is about 0.0248.
        if (c.pan == 0.0f)
        {
            // The right gain decays by 0.997 per sample.
            EXPECT_NEAR (out.right[999], 0.5 * std::pow (0.997, 1000), 2e-5) << "pan 0";
        }
    }
}

TEST (PanProcessor, VolumeLawFromSilenceToPlusTenDecibelsBeforeTheClip)
{
    struct Case
    {
        float volume, input, output;
    };
    // The gain is 0 at volume 0 and still 0 at 0.0005. Volume 0.5 gives 0.316, which is −10 dB.
    // Volume 1 gives 3.162, which is +10 dB: 0.1 becomes 0.316, and 0.5 would be 1.58, so it is
    // clipped to ±0.999.
    for (const Case c : { Case { 0.0f, 0.5f, 0.0f }, Case { 0.0005f, 0.5f, 0.0f }, Case { 0.5f, 0.5f, 0.5f * 0.31622777f },
                          Case { 1.0f, 0.1f, 0.31622777f }, Case { 1.0f, 0.5f, 0.999f }, Case { 1.0f, -0.5f, -0.999f } })
    {
        HostRig rig;
        rig.set (slot::volume, c.volume);
        const Stereo out = rig.process (std::vector<float> (1024, c.input));
        // Sample 10 is checked as well as the last one, so the volume gain must already be within
        // 1e-5 of its final value ten samples in.
        EXPECT_NEAR (out.left[10], c.output, 1e-5f) << "volume " << c.volume << " input " << c.input;
        EXPECT_NEAR (out.right.back(), c.output, 1e-5f) << "volume " << c.volume << " input " << c.input;
    }
}

TEST (PanProcessor, BypassGivesTheUnprocessedInputClippedAndNaNBecomesTheNegativeLimit)
{
    const std::vector<float> input { 0.2f, -0.4f, 1.5f, -1.5f, 0.999f, 1.0f, kNaN, 0.25f };
    // Everything at or beyond ±1, exactly 1.0 included, is limited to ±0.999. NaN maps to the
    // negative limit.
    const std::vector<float> clipped { 0.2f, -0.4f, 0.999f, -0.999f, 0.999f, 0.999f, -0.999f, 0.25f };
    {
        HostRig rig; // bypass with the Doppler stage on: no delay, no gain
        rig.set (slot::bypass, 1.0f);
        rig.set (slot::dopplerOn, 1.0f);
        rig.set (slot::disruptAmount, 0.9f);
        // Three-sample blocks make the eight samples cross block boundaries, so the clip must hold
        // across blocks.
        const Stereo out = rig.process (input, 3);
        for (size_t i = 0; i < input.size(); ++i)
        {
            EXPECT_EQ (out.left[i], clipped[i]) << "sample " << i;
            EXPECT_EQ (out.right[i], clipped[i]) << "sample " << i;
        }
    }
    {
        HostRig rig; // processed: a NaN input still leaves as −0.999
        const Stereo out = rig.process (input);
        EXPECT_EQ (out.left[6], -0.999f);
        EXPECT_EQ (out.right[2], 0.999f);
    }
}

// After the NaN values have been read back as 0, volume 0.75 with the pan at 0.5 must again give
// unity gain on both channels. The 20000 samples leave time for the slow pan smoothing.
TEST (PanProcessor, AParameterSetToNaNIsStoredAsZeroAndTheSoundRecovers)
{
    HostRig rig;
    rig.process (std::vector<float> (512, 0.5f));
    rig.set (slot::volume, kNaN);
    rig.set (slot::disruptAmount, kNaN);
    EXPECT_EQ (rig.get (slot::volume), 0.0f);
    EXPECT_EQ (rig.get (slot::disruptAmount), 0.0f);
    rig.process (std::vector<float> (512, 0.5f));
    rig.set (slot::volume, 0.75f);
    rig.set (slot::disruptAmount, 0.5f);
    const Stereo out = rig.process (std::vector<float> (20000, 0.5f));
    EXPECT_NEAR (out.left.back(), 0.5f, 1e-4f);
    EXPECT_NEAR (out.right.back(), 0.5f, 1e-4f);
}

// The spring is off so that no glide moves the pan. With these limits, the stored pan itself reads
// back as 0.5, not only the sound.
TEST (PanProcessor, LimitsOneAndZeroPinThePanToTheCentre)
{
    HostRig rig;
    rig.set (slot::disruptLeft, 1.0f);
    rig.set (slot::disruptRight, 0.0f);
    rig.set (slot::springTime, stepValue (slot::springTime, kSpringOff));
    for (float pan : { 0.1f, 0.9f })
    {
        rig.set (slot::disruptAmount, pan);
        const Stereo out = rig.process (std::vector<float> (4096, 0.5f));
        EXPECT_FLOAT_EQ (rig.get (slot::disruptAmount), 0.5f);
        EXPECT_NEAR (out.left.back(), 0.5f, 1e-5f);
        EXPECT_NEAR (out.right.back(), 0.5f, 1e-5f);
    }
}

TEST (PanProcessor, QuarterNoteSpringGlidesToTheCentreInAQuarterOfAWholeNote)
{
    struct Case
    {
        float rate;
        double tempo;
        // For example, 44100 Hz at 120 BPM gives a whole note of 88200 samples, and a quarter of
        // it is 22050. At 90 BPM it is 117600, and a quarter is 29400.
        int samples; // a quarter of 240 · rate / tempo
    };
    for (const Case c : { Case { 44100.0f, 120.0, 22050 }, Case { 48000.0f, 120.0, 24000 }, Case { 44100.0f, 90.0, 29400 } })
    {
        HostRig rig ("Tolvane Test Host", "kelvor-host", c.rate);
        rig.host().setTransport (c.tempo, c.rate, false);
        rig.set (slot::springTime, stepValue (slot::springTime, kSpringOff));
        // These samples let the spring-off setting take effect before the pan is moved to 1.
        rig.panTrace (32);
        rig.set (slot::disruptAmount, 1.0f);
        rig.set (slot::springTime, stepValue (slot::springTime, kSpringQuarter)); // starts the spring at the next 16-sample mark
        const auto trace = rig.panTrace (c.samples + 100);
        // The glide sums a single-precision step: rounding moves the end by
        // up to about 0.2 %.
        const auto reached = std::find (trace.begin(), trace.end(), 0.5f) - trace.begin();
        EXPECT_NEAR (reached, c.samples, c.samples * 0.002) << c.rate << " Hz, " << c.tempo << " BPM";
        // Halfway through, the pan lies midway between 1 and 0.5.
        EXPECT_NEAR (trace[(size_t) c.samples / 2], 0.75f, 0.002f); // linear glide

        // The spring has ended: the pan stays where it is put.
        rig.set (slot::disruptAmount, 0.8f);
        EXPECT_EQ (rig.panTrace (64).back(), 0.8f);
    }
}

TEST (PanProcessor, InstantSpringJumpsToTheLeftLimitAndStaysThere)
{
    HostRig rig;
    rig.set (slot::springTime, stepValue (slot::springTime, kSpringInstant));
    rig.set (slot::disruptLeft, 0.4f); // L = 0.2
    rig.panTrace (32);
    rig.set (slot::disruptAmount, 0.6f);
    rig.set (slot::restPosition, stepValue (slot::restPosition, kRestLeft)); // starts the spring at the next mark
    const auto trace = rig.panTrace (4000);
    // If 0.2 never appears, `jump` equals the trace length and the assertion fails. Before the
    // mark the pan keeps its set value of 0.6 exactly.
    const auto jump = std::find (trace.begin(), trace.end(), 0.2f) - trace.begin();
    ASSERT_LE (jump, 16);
    EXPECT_TRUE (std::all_of (trace.begin(), trace.begin() + jump, [] (float p) { return p == 0.6f; }));
    EXPECT_TRUE (std::all_of (trace.begin() + jump, trace.end(), [] (float p) { return p == 0.2f; }));
}

TEST (PanProcessor, LazyLeftToRightSweepsFromZeroToOneInHalfACycleWithoutAutomation)
{
    HostRig rig;
    lazyQuarter (rig, kModeLeftToRight);
    // One full cycle of 44101 samples plus 44 for the phase-sum stretch: the sweep rises to 1 and
    // comes back down to 0.
    const auto trace = rig.panTrace (44101 + 44);
    EXPECT_LT (trace.front(), 1e-3f);
    const auto top = std::max_element (trace.begin(), trace.end());
    EXPECT_GT (*top, 0.9999f);
    // Half of 0.25·480·44100/120 + 1 samples; the single-precision phase sum
    // stretches it by under 0.1 %.
    EXPECT_NEAR (top - trace.begin(), 22050, 22);
    EXPECT_LT (trace.back(), 1e-3f);
    EXPECT_TRUE (rig.host().automation.empty()); // the moving pan is not automation

    // Lazy mode off with the spring off: the pan stays where the sweep left it.
    rig.set (slot::springTime, stepValue (slot::springTime, kSpringOff));
    // About a quarter cycle into the next sweep, the pan sits well above the left end. The check
    // against 0.3 demands this.
    rig.panTrace (11025);
    const float left = rig.get (slot::disruptAmount);
    rig.set (slot::lazyModeOn, 0.0f);
    const auto after = rig.panTrace (4096);
    EXPECT_GT (left, 0.3f);
    EXPECT_NEAR (after.back(), left, 0.01f);
}

TEST (PanProcessor, RightToLeftSawRampsOnceEvery44101Samples)
{
    HostRig rig;
    lazyQuarter (rig, kModeRightToLeftSaw);
    const auto trace = rig.panTrace (2 * 44101 + 500);
    EXPECT_GT (trace.front(), 0.999f);
    // The ramp falls; each jump back to the right (smoothed) begins a rise.
    std::vector<long> rises;
    // A rise is counted only at its first rising sample, where the one before did not rise. The
    // smoothed climb after each jump therefore counts once.
    for (size_t i = 2; i < trace.size(); ++i)
        if (trace[i] > trace[i - 1] && trace[i - 1] <= trace[i - 2])
            rises.push_back ((long) i);
    // The trace holds 2·44101 + 500 samples, so exactly two jumps back to the right fit into it.
    ASSERT_EQ (rises.size(), 2u);
    EXPECT_NEAR (rises[0], 44101, 44); // within 0.1 % (single-precision phase sum)
    EXPECT_NEAR (rises[1] - rises[0], 44101, 44);
}

TEST (PanProcessor, HostTriggerStartsTheSweepWhenTheTransportStarts)
{
    HostRig rig;
    lazyQuarter (rig, kModeLeftToRight);
    rig.set (slot::lazyTrigger, stepValue (slot::lazyTrigger, kTriggerHost));
    // With host triggering and a stopped transport, the sweep stays at its start of 0.
    const auto parked = rig.panTrace (4096);
    EXPECT_LT (*std::max_element (parked.begin(), parked.end()), 1e-6f); // at its start until the transport starts
    // The transport starts at 120 BPM and 44100 Hz.
    rig.host().setTransport (120.0, 44100.0, true);
    EXPECT_GT (rig.panTrace (4096).back(), 0.01f);
}

TEST (PanProcessor, DopplerDelaysTheInputBySevenTenthsOfItsMaximumAtTheCentre)
{
    HostRig rig;
    rig.set (slot::dopplerOn, 1.0f);
    rig.set (slot::dopplerAmount, 0.7f); // 1/7 s · 0.7 · 44100 = 4410 samples
    const auto input = sine (3 * 4410, 0.5f, 0.0023f);
    const Stereo out = rig.process (input, 512);
    // The delay line starts empty, so the first 4410 samples come out silent.
    for (size_t i = 0; i < 4410; ++i)
        ASSERT_NEAR (out.left[i], 0.0f, 1e-6f) << "sample " << i;
    float worst = 0.0f;
    for (size_t i = 4410; i < input.size(); ++i)
        worst = std::max ({ worst, std::fabs (out.left[i] - input[i - 4410]), std::fabs (out.right[i] - input[i - 4410]) });
    EXPECT_LT (worst, 1e-4f);
}

TEST (PanProcessor, DopplerSwitchedOffAndOnResumesFromTheStoredAudio)
{
    HostRig rig;
    rig.set (slot::dopplerOn, 1.0f);
    rig.set (slot::dopplerAmount, 0.7f);
    // Each ramp value is distinct (1e-5 to 0.1), so the sample read out shows its position in the
    // line.
    std::vector<float> ramp (10000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) (i + 1) * 1e-5f;
    rig.process (ramp);

    rig.set (slot::dopplerOn, 0.0f); // one second without the delay line: the input passes undelayed
    const Stereo off = rig.process (std::vector<float> (44100, 0.9f));
    EXPECT_NEAR (off.left.back(), 0.9f, 1e-5f);

    rig.set (slot::dopplerOn, 1.0f);
    const Stereo on = rig.process (std::vector<float> (1, 0.0f));
    // The first output after switching back on is ramp[5590], the sample 4410 before the ramp's
    // end. The second of 0.9 played while the line was off was not written into it.
    EXPECT_NEAR (on.left[0], ramp[10000 - 4410], 2e-5f);
}

// ---------------------------------------------------------------- on APlugin itself

namespace
{
// Counts what the engine hands over. The boolean in `setParameter` adds 1 only for the pan slot,
// and `meters` keeps the last levels sent.
class CountingEditor final : public kelvor::EditorLink
{
public:
    bool open = true;
    int panUpdates = 0, meterUpdates = 0, refreshes = 0;
    float meters[4] {};

    bool isOpen() const noexcept override { return open; }
    void setParameter (int index, float) noexcept override { panUpdates += index == slot::disruptAmount; }
    void refreshControls() noexcept override { ++refreshes; }
    void setEditedControl (int) noexcept override {}
    void setMeterLevels (float a, float b, float c, float d) noexcept override
    {
        ++meterUpdates;
        meters[0] = a, meters[1] = b, meters[2] = c, meters[3] = d;
    }
    bool onWheel (float) noexcept override { return false; }
};
} // namespace

TEST (PanProcessor, EditorGetsThePanEvery256SamplesMetersEvery2048AndRefreshesAtThe16384Mark)
{
    EngineRig rig;
    CountingEditor editor;
    rig->attachEditor (&editor, nullptr);
    rig->setEditorReady (true);

    rig.process (20000, 0.5f); // the refresh asked for by the start-up program switch comes at sample 0
    // Pan updates at 0, 256, …, 19968 make 79 calls. Meter updates at 0, 2048, …, 18432 make 10.
    EXPECT_EQ (editor.panUpdates, (20000 + 255) / 256);
    EXPECT_EQ (editor.meterUpdates, (20000 + 2047) / 2048);
    EXPECT_EQ (editor.refreshes, 1);
    for (float m : editor.meters)
        EXPECT_NEAR (m, 4 * 0.5f, 1e-3f); // meters ×4

    rig->requestEditorRefresh();
    // The request made at sample 20000 is served at the next 16384 multiple, 32768. At 32000 it
    // has not come yet, and 33000 passes it.
    rig.process (12000, 0.5f);
    EXPECT_EQ (editor.refreshes, 1); // not before sample 32768
    rig.process (1000, 0.5f);
    EXPECT_EQ (editor.refreshes, 2);

    editor.open = false; // a closed window is not touched
    const int pans = editor.panUpdates;
    rig->requestEditorRefresh();
    // While `isOpen` returns false, neither the pending refresh nor the pan updates reach the
    // editor.
    rig.process (20000, 0.5f);
    EXPECT_EQ (editor.panUpdates, pans);
    EXPECT_EQ (editor.refreshes, 2);
}

TEST (PanProcessor, QuantizedPanFollowsThePositionRoundedToTheDivisor)
{
    struct Case
    {
        float pan;
        int step; // "Off", "3" (w = 2), "2" (w = 1)
        float shown;
    };
    // The cases fit a position of 2·pan − 1 rounded to the nearest multiple of 1/w. With Off, 0.8
    // shows 0.6. With w = 2, 0.6·2 = 1.2 rounds to 1, giving 0.5. With w = 1, 0.6 gives 1, 0.1
    // gives 0 and −0.8 gives −1.
    for (const Case c : { Case { 0.8f, 0, 0.6f }, Case { 0.8f, 11, 0.5f }, Case { 0.8f, 12, 1.0f }, Case { 0.55f, 12, 0.0f },
                          Case { 0.1f, 12, -1.0f } })
    {
        EngineRig rig;
        // With the spring off the pan stays at `c.pan`, and the 512 samples let the quantized
        // value follow it.
        rig.setStep (slot::springTime, kSpringOff);
        rig.setStep (slot::quantization, c.step);
        rig.set (slot::disruptAmount, c.pan);
        rig.process (512);
        EXPECT_NEAR (rig->quantizedPan(), c.shown, 1e-5f) << "pan " << c.pan << " step " << c.step;
    }
}
