// The audio path of APlugin: the pan processor run by processReplacing, the
// spring return, and the housekeeping the audio loop does for other threads.
//
// The sound is defined sample by sample: MIDI servicing, pan position (lazy
// modulator, spring return or the stored value, confined between the
// limits), optional Doppler delay, volume, balance pan law, bypass, clip,
// meters. processReplacing computes it in runs: a run is at most 16 samples
// and ends before the next housekeeping mark (every mark is a multiple of 16
// samples) and before the next due MIDI event, so everything that may change
// a value inside a block happens on the first sample of a run. A run reads the
// parameter values once and computes each stage over small arrays: positions,
// quantized pan, Doppler, volume, pan gains, output. The smoothing
// recurrences run sample by sample in the order and precision of the
// per-sample definition, so every output sample is the same bit for bit; a
// recurrence that has settled (one more step changes no bit) with an input
// that is constant for the run is filled instead of stepped.
//
// A value another thread writes during a block takes effect at the next run,
// which no host can tell from a write made a few samples later. Steps that
// other threads request (rate change, program switch, deferred loads, bank
// change, editor refresh) are picked up at the start of a block or at the
// 16384-sample mark. Nothing here allocates, locks or waits.

#include "core/engine/APlugin.h"

#include "core/engine/AudioPathConstants.h"
#include "core/engine/DenormalGuard.h"
#include "core/engine/LazyTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvor
{
namespace
{
constexpr int kRun = audio::kRunLength;

float clamp (float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }
float clamp01 (float x) noexcept { return clamp (x, 0.0f, 1.0f); }

using audio::kCentre;
using audio::kInstantCentreHigh;
using audio::kInstantCentreLow;
using audio::kInstantCentreSide;
using audio::kSpringArrived;

/// ±0.999; a NaN becomes −0.999.
float clipOutput (float x) noexcept
{
    if (x > audio::kClip)
        return audio::kClip;
    if (! (x >= -audio::kClip))
        return -audio::kClip;
    return x;
}

/// The pan slider's display target for a pan slot value: the pan on −1..1,
/// quantized to the divisor w when quantization is on.
float quantizedTarget (float panSlot, int quantization, int divisor) noexcept
{
    float q = clamp (2.0f * panSlot - 1.0f, -1.0f, 1.0f);
    if (quantization != 0)
    {
        const float w = (float) divisor;
        q = std::floor (q * w + 0.5f) / w;
    }
    return q;
}

/// y ← a·y + bx for `count` samples, bx being b·x of an input that is
/// constant for the run; out[k] is y after sample k. Once one more step
/// changes no bit the rest of the run is filled with y.
void smoothConstant (float& y, float a, float bx, float* out, int count) noexcept
{
    int k = 0;
    for (; k < count; ++k)
    {
        const float next = a * y + bx;
        if (next == y)
            break;
        y = next;
        out[k] = y;
    }
    for (; k < count; ++k)
        out[k] = y;
}

/// A float slot that other threads may also write (at a program switch):
/// the run's result replaces what the run started from, and a value another
/// thread stored meanwhile stays.
void storeUnlessReplaced (float& slotValue, float seen, float value) noexcept
{
    if (value == seen)
        return;
    std::atomic_ref<float> (slotValue).compare_exchange_strong (seen, value, std::memory_order_relaxed);
}
} // namespace

/// The arrays of one run.
struct APlugin::Run
{
    int length = 0;
    /// Samples at the start of the run whose position comes from the lazy
    /// modulator or the spring return; the rest keep the stored value.
    int moving = 0;
    alignas (16) float inL[kRun];
    alignas (16) float inR[kRun];
    alignas (16) float position[kRun]; // the source's position (moving samples)
    alignas (16) float panSlot[kRun];  // slot 3 after the limits
    alignas (16) float pan[kRun];      // 0..1
    alignas (16) float work[kRun];     // lazy phase offsets, Doppler amounts
    alignas (16) float delay[kRun];
    alignas (16) float distanceGain[kRun];
    alignas (16) float dopplerL[kRun];
    alignas (16) float dopplerR[kRun];
    alignas (16) float gain[kRun];
    alignas (16) float gainL[kRun];
    alignas (16) float gainR[kRun];
    alignas (16) float outL[kRun];
    alignas (16) float outR[kRun];
};

// ---------------------------------------------------------------- requests from other threads

void APlugin::setSampleRate (float sr)
{
    if (std::fabs (getSampleRate() - sr) < 1e-5f)
        return;
    const float rate = sr >= 100.0f ? sr : 100.0f;
    vst2::Effect::setSampleRate (rate);
    storeSlot (wholeNoteSamples, 240.0f * rate / loadSlot (tempoBpm));
    // The modulator and the delay line belong to the audio thread: it
    // re-initializes them for the new rate at the start of its next block.
    pendingRate.store (rate, std::memory_order_relaxed);
    rateChangePending.store (true, std::memory_order_release);
}

void APlugin::applyPendingRateChange() noexcept
{
    if (! rateChangePending.exchange (false, std::memory_order_acquire))
        return;
    audioRate = pendingRate.load (std::memory_order_relaxed);
    lazy.initialize (audioRate);
    lazy.setSmoothing (audio::kLazySmoothing);
    lazy.restart (stepIndex (slot::lazyMode), stepIndex (slot::lazyTrigger));
    rateSpeed = -1.0f; // the increment was cleared: set the rate again
    doppler.initialize (audioRate);
}

void APlugin::applyPendingProgramReset() noexcept
{
    if (! programResetPending.exchange (false, std::memory_order_acquire))
        return;
    // After a program switch the audio state follows the new values without
    // glide (the pan slider's value and the spring position were set by
    // setProgram already).
    const float pan = clamp01 (values.current (slot::disruptAmount));
    smoothedVolume = values.current (slot::volume);
    leftGain = clamp01 (2.0f - 2.0f * pan);
    rightGain = clamp01 (2.0f * pan);
    smoothedLazyPhase = values.current (slot::lazyPhase);
    smoothedDopplerAmount = values.current (slot::dopplerAmount);
    cachedLazyMode = stepIndex (slot::lazyMode);
    lazy.setPhaseOffset (0.0f);
    rateSpeed = values.current (slot::lazySpeed);
    rateSync = isOn (slot::lazyTempoSync);
    rateTempo = loadSlot (tempoBpm);
    lazy.setRate (rateSpeed, rateSync, rateTempo, 1.0f);
    transportState = -1;
    lazy.restart (cachedLazyMode, stepIndex (slot::lazyTrigger));
    heldNotes.fill (false);
}

// ---------------------------------------------------------------- block and housekeeping

void APlugin::beginBlock() noexcept
{
    hostTimeAsked = false;
    applyPendingRateChange();
    // Deferred preset loads run here, between two blocks, unless a program
    // switch is under way on another thread.
    if (! loadRelaxed (loadingGuard))
        serviceDeferredLoads();
    applyPendingProgramReset();

    const int trigger = stepIndex (slot::lazyTrigger);
    if (trigger != cachedLazyTrigger)
    {
        cachedLazyTrigger = trigger;
        lazy.restart (cachedLazyMode, trigger);
        heldNotes.fill (false);
    }
}

void APlugin::serviceHousekeeping() noexcept
{
    if (loadRelaxed (pendingBankChange))
    {
        storeRelaxed (pendingBankChange, false);
        applyBankChange (loadRelaxed (pendingBankFolder));
    }
    if (loadRelaxed (editorRefreshPending))
    {
        storeRelaxed (editorRefreshPending, false);
        if (editorVisible() && ! editorRefreshRunning.exchange (true))
        {
            editorLink->refreshControls();
            storeRelaxed (editorRefreshRunning, false);
        }
    }
}

void APlugin::refreshModeCaches() noexcept
{
    cachedTempoSync = isOn (slot::lazyTempoSync);
    const int mode = stepIndex (slot::lazyMode);
    if (mode != cachedLazyMode)
    {
        lazy.restart (mode, cachedLazyTrigger);
        cachedLazyMode = mode;
    }
}

void APlugin::readHostTime() noexcept
{
    // The host is asked once per block, at its first 16-sample mark; its
    // answer holds for the whole block.
    if (! hostTimeAsked)
    {
        hostTimeAsked = true;
        const vst2::VstTimeInfo* time = getTimeInfo (audio::kTimeInfoFilter);
        hostTimeKnown = time != nullptr;
        if (hostTimeKnown)
        {
            hostTimeFlags = time->flags;
            hostTempo = (float) time->tempo;
        }
    }
    if (! hostTimeKnown)
        return;
    if (hostTimeFlags & vst2::kVstTempoValid)
    {
        const float tempo = hostTempo;
        if (tempo > 0.0f && std::isfinite (tempo)) // a tempo of 0 would stall every tempo-based time
        {
            storeSlot (tempoBpm, tempo);
            storeSlot (wholeNoteSamples, audioRate * 240.0f / tempo);
        }
    }
    const bool playing = (hostTimeFlags & vst2::kVstTransportPlaying) != 0;
    if (playing && transportState != 1)
    {
        if (cachedLazyTrigger != trigger::free)
        {
            lazy.restart (cachedLazyMode, cachedLazyTrigger);
            if (cachedLazyTrigger == trigger::host)
                lazy.start (cachedLazyMode);
        }
        stopSpring();
    }
    transportState = playing ? 1 : 0;
}

void APlugin::refreshControlCaches() noexcept
{
    readHostTime();

    cachedQuantization = stepIndex (slot::quantization);
    quantizationDivisor = kQuantizationDivisors[(size_t) cachedQuantization];

    const int springTime = stepIndex (slot::springTime);
    const bool springWasOff = cachedSpringTime == springStep::off;
    cachedSpringTime = springTime;
    if (springWasOff && springTime != springStep::off)
        startSpring();

    const int rest = stepIndex (slot::restPosition);
    if (rest != cachedRestPosition && cachedSpringTime != springStep::off)
        startSpring();
    cachedRestPosition = rest;

    const bool lazyOn = isOn (slot::lazyModeOn);
    if (lazyOn != cachedLazyOn)
    {
        if (lazyOn)
            lazy.restart (cachedLazyMode, cachedLazyTrigger);
        else
            startSpring();
        cachedLazyOn = lazyOn;
    }
}

// ---------------------------------------------------------------- the stages of a run

void APlugin::lazyPositions (Run& run, float left, float right) noexcept
{
    const int n = run.length;
    smoothConstant (smoothedLazyPhase, audio::kParamSmoothA, audio::kParamSmoothB * values.current (slot::lazyPhase), run.work, n);

    const float speed = values.current (slot::lazySpeed);
    const float tempo = loadSlot (tempoBpm);
    if (speed != rateSpeed || cachedTempoSync != rateSync || tempo != rateTempo)
    {
        rateSpeed = speed;
        rateSync = cachedTempoSync;
        rateTempo = tempo;
        lazy.setRate (speed, cachedTempoSync, tempo, 1.0f);
    }

    float* x = run.position;
    lazy.render (cachedLazyMode, run.work, 1, x, n);
    if (isOn (slot::lazyConstantTime))
    {
        // Both halves of the sweep take the same time, however far apart the
        // limits are from the centre.
        const float leftSpan = 1.0f - 2.0f * left, rightSpan = 1.0f - 2.0f * right;
        for (int k = 0; k < n; ++k)
            x[k] = x[k] < 0.5f ? left + leftSpan * x[k] : right + rightSpan * (1.0f - x[k]);
    }
    else
    {
        for (int k = 0; k < n; ++k)
            x[k] = left + x[k] * (right - left);
    }
    run.moving = n;
}

void APlugin::springPositions (Run& run, float left, float right) noexcept
{
    const float seen = loadSlot (springPosition);
    const float rate = loadSlot (springRate);
    const bool towardsCentre = cachedRestPosition == restStep::centre;
    float from = seen;
    int k = 0;
    bool ended = false;
    while (k < run.length && ! ended)
    {
        float pos = from + rate;
        // Towards the centre the glide ends where it crosses it.
        if (towardsCentre && ((pos >= kCentre && from < kCentre) || (pos <= kCentre && from > kCentre)))
        {
            pos = kCentre;
            ended = true;
        }
        pos = clamp (pos, left, right);
        run.position[k++] = pos;
        from = pos;
    }
    storeUnlessReplaced (springPosition, seen, from);
    if (ended)
        stopSpring();
    run.moving = k;
}

void APlugin::panPositions (Run& run, float panBefore) noexcept
{
    // The limits come from the program record: L ≤ 0.5 ≤ R.
    const float left = 0.5f * values.programValue (slot::disruptLeft);
    const float right = 0.5f * values.programValue (slot::disruptRight) + 0.5f;

    run.moving = 0;
    if (cachedLazyOn)
        lazyPositions (run, left, right);
    else if (loadRelaxed (springActive))
        springPositions (run, left, right);

    const int n = run.length;
    for (int k = 0; k < run.moving; ++k)
    {
        const float pos = run.position[k];
        run.panSlot[k] = pos < left ? left : (pos > right ? right : pos);
    }
    // After the moving samples (or from the start) the slot keeps its value,
    // held inside the limits.
    const float held = run.moving > 0 ? run.panSlot[run.moving - 1] : panBefore;
    const float heldSlot = held < left ? left : (held > right ? right : held);
    for (int k = run.moving; k < n; ++k)
        run.panSlot[k] = heldSlot;
    for (int k = 0; k < n; ++k)
        run.pan[k] = clamp01 (run.panSlot[k]);

    // The moving position goes straight into the value arrays (no automation,
    // no modified flag); a position outside the limits is replaced by the
    // limit in the current values and the program.
    const float last = run.panSlot[n - 1];
    if (run.moving > 0)
    {
        const float moved = run.position[run.moving - 1];
        values.storeMoving (slot::disruptAmount, moved);
        if (last != moved)
            values.storeLimited (slot::disruptAmount, last);
    }
    else if (panBefore < left || panBefore > right)
        values.storeLimited (slot::disruptAmount, last);
}

void APlugin::quantizedPanRun (const Run& run, float panBefore, int quantizationBefore, int divisorBefore) noexcept
{
    // Each sample's display target comes from the pan slot as the sample
    // finds it: the first from the slot before the run (and the quantization
    // cached before this run's mark), the others from the previous sample.
    const float seen = loadSlot (quantizedPanValue);
    float shown = seen;
    float q = quantizedTarget (panBefore, quantizationBefore, divisorBefore);
    shown = (shown - q) * audio::kQuantizedPanSmooth + q;
    // From sample `steadyFrom` on the slot no longer changes.
    const int steadyFrom = std::max (run.moving, 1);
    for (int k = 1; k < run.length; ++k)
    {
        q = quantizedTarget (run.panSlot[k - 1], cachedQuantization, quantizationDivisor);
        const float next = (shown - q) * audio::kQuantizedPanSmooth + q;
        if (next == shown && k >= steadyFrom)
            break;
        shown = next;
    }
    storeUnlessReplaced (quantizedPanValue, seen, shown);
}

void APlugin::dopplerRun (Run& run) noexcept
{
    // The delay grows with the distance from the centre, the level falls with it.
    const int n = run.length;
    float* amount = run.work;
    smoothConstant (smoothedDopplerAmount, audio::kParamSmoothA, audio::kParamSmoothB * values.current (slot::dopplerAmount), amount, n);
    // The level falls with the distance by the "Doppler Volume Amount".
    const float decline = values.current (slot::dopplerVolume);
    const float rate = audioRate;
    for (int k = 0; k < n; ++k)
    {
        const float d = clamp01 (2.0f * std::fabs (run.pan[k] - kCentre));
        const float delay = std::sqrt (d * d + 1.0f) * audio::kDopplerSeconds * amount[k] * rate;
        run.delay[k] = delay >= audio::kDopplerMinDelay ? delay : audio::kDopplerMinDelay;
        run.distanceGain[k] = clamp01 ((1.0f - d) * decline + (1.0f - decline));
    }
    doppler.process (run.inL, run.inR, run.delay, run.dopplerL, run.dopplerR, n);
}

float APlugin::volumeGain (float smoothed) noexcept
{
    const float u = clamp01 (smoothed);
    if (u != gainVolume)
    {
        gainVolume = u;
        gainValue = u < audio::kVolumeSilence ? 0.0f : std::exp2 (audio::kVolumeLawA * u - audio::kVolumeLawB);
    }
    return gainValue;
}

void APlugin::volumeRun (Run& run) noexcept
{
    const float bx = audio::kParamSmoothB * values.current (slot::volume);
    float y = smoothedVolume;
    int k = 0;
    for (; k < run.length; ++k)
    {
        const float next = audio::kParamSmoothA * y + bx;
        if (next == y)
            break;
        y = next;
        run.gain[k] = volumeGain (y);
    }
    if (k < run.length)
    {
        const float settled = volumeGain (y);
        for (; k < run.length; ++k)
            run.gain[k] = settled;
    }
    smoothedVolume = y;
}

void APlugin::panGainRun (Run& run, bool constant) noexcept
{
    // Balance pan law: the centre leaves both channels at full gain; the
    // gains follow their targets (times the Doppler level) with the slow
    // smoothing. addL/addR are b·level·target of each sample.
    const int n = run.length;
    float* addL = run.gainL;
    float* addR = run.gainR;
    for (int k = 0; k < n; ++k)
    {
        const float pan = run.pan[k];
        const float scaled = audio::kPanSmoothB * run.distanceGain[k];
        addL[k] = scaled * clamp01 (2.0f - 2.0f * pan);
        addR[k] = scaled * clamp01 (2.0f * pan);
    }
    float gl = leftGain, gr = rightGain;
    int k = 0;
    for (; k < n; ++k)
    {
        const float nextL = audio::kPanSmoothA * gl + addL[k];
        const float nextR = audio::kPanSmoothA * gr + addR[k];
        if (constant && nextL == gl && nextR == gr)
            break;
        gl = nextL;
        gr = nextR;
        addL[k] = gl;
        addR[k] = gr;
    }
    for (; k < n; ++k)
    {
        addL[k] = gl;
        addR[k] = gr;
    }
    leftGain = gl;
    rightGain = gr;
}

void APlugin::outputRun (Run& run, bool bypassed, const float* fromL, const float* fromR) noexcept
{
    const int n = run.length;
    if (bypassed)
    {
        // The unprocessed inputs, even when the Doppler stage is on.
        for (int k = 0; k < n; ++k)
        {
            run.outL[k] = clipOutput (run.inL[k]);
            run.outR[k] = clipOutput (run.inR[k]);
        }
        return;
    }
    for (int k = 0; k < n; ++k)
    {
        run.outL[k] = clipOutput (fromL[k] * run.gain[k] * run.gainL[k]);
        run.outR[k] = clipOutput (fromR[k] * run.gain[k] * run.gainR[k]);
    }
}

void APlugin::processRun (const float* inL, const float* inR, float* outL, float* outR, int length) noexcept
{
    Run run;
    run.length = length;
    std::memcpy (run.inL, inL, sizeof (float) * (size_t) length);
    std::memcpy (run.inR, inR, sizeof (float) * (size_t) length);

    // Marks fall on the first sample of a run, in the order of the
    // per-sample definition: bank change and editor refresh, mode caches,
    // the first sample's quantized pan (with the quantization cached before
    // the mark), control caches.
    const uint32_t n = sampleCounter;
    if ((n & audio::kHousekeepingMask) == 0)
        serviceHousekeeping();
    if ((n & audio::kModeCacheMask) == 0)
        refreshModeCaches();
    const float panBefore = values.current (slot::disruptAmount);
    const int quantizationBefore = cachedQuantization, divisorBefore = quantizationDivisor;
    if ((n & audio::kControlCacheMask) == 0)
        refreshControlCaches();

    panPositions (run, panBefore);
    quantizedPanRun (run, panBefore, quantizationBefore, divisorBefore);
    if ((n & audio::kModeCacheMask) == 0 && editorVisible())
        editorLink->setParameter (slot::disruptAmount, run.panSlot[0]);

    // The pan stays where it is for the whole run unless something moves it.
    const bool steadyPan = run.moving <= 1;
    const float* fromL = run.inL;
    const float* fromR = run.inR;
    if (isOn (slot::dopplerOn))
    {
        dopplerRun (run);
        fromL = run.dopplerL;
        fromR = run.dopplerR;
    }
    else
        std::fill_n (run.distanceGain, length, 1.0f);

    volumeRun (run);
    panGainRun (run, steadyPan);
    outputRun (run, isOn (slot::bypass), fromL, fromR);

    if ((n & audio::kMeterMask) == 0)
    {
        const float levels[4] = { std::fabs (run.inL[0]), std::fabs (run.inR[0]), std::fabs (run.outL[0]), std::fabs (run.outR[0]) };
        for (size_t k = 0; k < 4; ++k)
            meters[k] = audio::kMeterA * meters[k] + audio::kMeterB * levels[k];
        if ((n & audio::kMeterEditorMask) == 0 && editorVisible())
            editorLink->setMeterLevels (meters[0] * audio::kMeterDisplayScale, meters[1] * audio::kMeterDisplayScale,
                                        meters[2] * audio::kMeterDisplayScale, meters[3] * audio::kMeterDisplayScale);
    }

    sampleCounter += (uint32_t) length;
    std::memcpy (outL, run.outL, sizeof (float) * (size_t) length);
    std::memcpy (outR, run.outR, sizeof (float) * (size_t) length);
}

// ---------------------------------------------------------------- the audio callbacks

void APlugin::serviceMidiSample() noexcept
{
    midiPool.serviceSample ([this] (const vst2::VstMidiEvent& e) { serviceMidiEvent (e); });
}

void APlugin::processReplacing (float** inputs, float** outputs, vst2::VstInt32 sampleFrames)
{
    const DenormalGuard noDenormals;
    beginBlock();
    if (sampleFrames <= 0 || inputs == nullptr || outputs == nullptr)
        return;
    const float* in0 = inputs[0];
    const float* in1 = inputs[1];
    float* out0 = outputs[0];
    float* out1 = outputs[1];

    for (vst2::VstInt32 i = 0; i < sampleFrames;)
    {
        // MIDI is serviced at the first sample of a run; the run ends before
        // the next event is due.
        if (midiPool.queued() > 0)
            serviceMidiSample();
        int length = std::min (sampleFrames - i, kRun - (int) (sampleCounter & audio::kControlCacheMask));
        const bool queued = midiPool.queued() > 0;
        if (queued && midiPool.callsUntilDue() < (uint64_t) length)
            length = (int) midiPool.callsUntilDue() + 1;
        processRun (in0 + i, in1 + i, out0 + i, out1 + i, length);
        if (queued)
            midiPool.skip ((uint64_t) length - 1);
        i += length;
    }
}

void APlugin::process (float**, float** outputs, vst2::VstInt32 sampleFrames)
{
    // The legacy accumulating call: MIDI is serviced sample by sample as in
    // processReplacing, the outputs are silent.
    if (outputs == nullptr)
        return;
    for (vst2::VstInt32 i = 0; i < sampleFrames; ++i)
    {
        if (midiPool.queued() > 0)
            serviceMidiSample();
        outputs[0][i] = 0.0f;
        outputs[1][i] = 0.0f;
    }
}

// ---------------------------------------------------------------- spring return

void APlugin::startSpring() noexcept
{
    const int time = stepIndex (slot::springTime);
    const int rest = stepIndex (slot::restPosition);
    const float target = kRestPositionTargets[(size_t) rest];
    const float from = valueOf (slot::disruptAmount);
    if (time == springStep::off || std::fabs (from - target) < kSpringArrived)
    {
        storeSlot (springRate, 0.0f);
        storeRelaxed (springActive, false);
        return;
    }
    float rate;
    if (time >= springStep::firstTimed)
        // A linear glide over the spring time, stopped by the limits (Left,
        // Right) or at the centre.
        rate = (target - from) / (loadSlot (wholeNoteSamples) * (float) kSpringTimeFractions[(size_t) time]);
    else if (rest == restStep::left)
        rate = -1.0f; // "Instant": one sample later the position is at the limit or the centre
    else if (rest == restStep::right)
        rate = 1.0f;
    else if (from > kInstantCentreLow && from < kInstantCentreHigh)
        rate = 0.0f;
    else
        rate = from < kInstantCentreSide ? 1.0f : -1.0f;
    storeSlot (springPosition, from);
    storeSlot (springRate, rate);
    springActive.store (true, std::memory_order_release);
}

void APlugin::stopSpring() noexcept
{
    storeRelaxed (springActive, false);
}

float APlugin::quantizedPan() const noexcept
{
    return clamp (loadSlot (quantizedPanValue), -1.0f, 1.0f);
}
} // namespace kelvor
