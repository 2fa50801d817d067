// The audio path: the pan processor the engine runs once per block, the
// spring return, and the requests other threads leave for the audio loop.
//
// The sound is defined sample by sample: MIDI servicing, pan position (lazy
// modulator, spring return or the stored value, confined between the
// limits), optional Doppler delay, volume, balance pan law, bypass, clip,
// meters. `process` computes it in runs: a run is at most 16 samples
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

#include "core/engine/PanProcessor.h"

#include "core/engine/AudioPathConstants.h"
#include "core/engine/AudioRun.h"
#include "core/engine/DenormalGuard.h"
#include "core/engine/EditorLink.h"
#include "core/engine/FloatLimits.h"
#include "core/engine/HostReport.h"
#include "core/engine/LazyTables.h"
#include "core/engine/MidiEventPool.h"
#include "core/engine/ParameterValues.h"
#include "core/midi/ControllerMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kelvor
{
namespace
{
constexpr int kRun = audio::kRunLength;

float clamp (float x, float lo, float hi) noexcept { return clampFloat (x, lo, hi); }
float clamp01 (float x) noexcept { return clamp (x, 0.0f, 1.0f); }

using audio::kCentre;
using audio::kInstantCentreHigh;
using audio::kInstantCentreLow;
using audio::kInstantCentreSide;
using audio::kSpringArrived;

/// ±0.999; a NaN becomes −0.999.
float clipOutput (float x) noexcept { return clipFloat (x, audio::kClip); }

Lanes clamp01 (Lanes x) noexcept { return clampLanes (x, splat (0.0f), splat (1.0f)); }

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

/// A float slot that other threads may also write (at a program switch):
/// the run's result replaces what the run started from, and a value another
/// thread stored meanwhile stays.
void storeUnlessReplaced (float& slotValue, float seen, float value) noexcept
{
    if (value == seen)
        return;
    std::atomic_ref<float> (slotValue).compare_exchange_strong (seen, value, std::memory_order_relaxed);
}

/// y ← a·y + bx for `count` samples, bx being b·x of an input that is
/// constant for the run; the lane gets y after each sample. A recurrence that
/// one more step leaves unchanged (to the bit) is steady for the whole run,
/// and once one settles on the way the rest of the run is filled.
void smooth (float& y, float a, float bx, RunLane& out, int count) noexcept
{
    if (a * y + bx == y)
    {
        out.setSteady (y);
        return;
    }
    out.steady = false;
    int k = 0;
    for (; k < count; ++k)
    {
        const float next = a * y + bx;
        if (next == y)
            break;
        y = next;
        out.at[k] = y;
    }
    for (; k < count; ++k)
        out.at[k] = y;
}
/// out[k] = clip((from[k] · gain) · panGain) for `count` samples, each gain
/// steady or per sample; four samples at a time (the products are never
/// denormal, which the flush to zero rules out, so the lanes' clip is the
/// same as one float's).
template <bool gainPerSample, bool panPerSample>
void applyGains (float* out, const float* from, const RunLane& gain, const RunLane& panGain, int count) noexcept
{
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const Lanes g = gainPerSample ? loadLanes (gain.at + k) : splat (gain.value);
        const Lanes p = panPerSample ? loadLanes (panGain.at + k) : splat (panGain.value);
        storeLanes (out + k, clipLanes (loadLanes (from + k) * g * p, audio::kClip));
    }
    for (; k < count; ++k)
        out[k] = clipOutput (from[k] * (gainPerSample ? gain.at[k] : gain.value) * (panPerSample ? panGain.at[k] : panGain.value));
}
} // namespace

// ---------------------------------------------------------------- requests from other threads

PanProcessor::PanProcessor (ParameterValues& v, HostReport& r, MidiEventPool& midi, AudioPathLink& l) noexcept
    : values (v), report (r), midiPool (midi), link (l)
{
    // The modulator's output smoothing is the same for every sample (0.6).
    lazy.setSmoothing (audio::kLazySmoothing);
}

void PanProcessor::setSampleRate (float rate) noexcept
{
    storeSlot (wholeNoteSamples, 240.0f * rate / loadSlot (tempoBpm));
    // The modulator and the delay line belong to the audio thread: it
    // re-initializes them for the new rate at the start of its next block.
    pendingRate.store (rate, std::memory_order_relaxed);
    rateChangePending.store (true, std::memory_order_release);
}

void PanProcessor::resetToProgram() noexcept
{
    // Most of the state belongs to the audio thread, which applies the reset
    // at the start of its next block (applyPendingProgramReset); what other
    // threads may read is set here at once.
    const float pan = clamp01 (values.programValue (slot::disruptAmount));
    storeSlot (quantizedPanValue, 2.0f * pan - 1.0f);
    storeSlot (springPosition, pan);
    programResetPending.store (true, std::memory_order_release);
}

void PanProcessor::applyPendingRateChange() noexcept
{
    if (! rateChangePending.exchange (false, std::memory_order_acquire))
        return;
    audioRate = pendingRate.load (std::memory_order_relaxed);
    lazy.initialize (audioRate);
    lazy.setSmoothing (audio::kLazySmoothing);
    lazy.restart (values.step (slot::lazyMode), values.step (slot::lazyTrigger));
    rateSpeed = -1.0f; // the increment was cleared: set the rate again
    doppler.initialize (audioRate);
}

void PanProcessor::applyPendingProgramReset() noexcept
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
    cachedLazyMode = values.step (slot::lazyMode);
    lazy.setPhaseOffset (0.0f);
    rateSpeed = values.current (slot::lazySpeed);
    rateSync = values.isOn (slot::lazyTempoSync);
    rateTempo = loadSlot (tempoBpm);
    lazy.setRate (rateSpeed, rateSync, rateTempo, 1.0f);
    transportState = -1;
    lazy.restart (cachedLazyMode, values.step (slot::lazyTrigger));
    releaseNotes();
}

void PanProcessor::applyPendingRuntimeReset() noexcept
{
    if (! runtimeResetPending.exchange (false, std::memory_order_acquire))
        return;
    // "Reset Everything": the MIDI-related run-time state starts afresh; the
    // parameters, the program and the settings stay as they are.
    transportState = -1; // the next transport start is detected again
    cachedLazyMode = values.step (slot::lazyMode);
    cachedLazyTrigger = values.step (slot::lazyTrigger);
    lazy.restart (cachedLazyMode, cachedLazyTrigger);
    releaseNotes();
}

// ---------------------------------------------------------------- block and housekeeping

void PanProcessor::beginBlock() noexcept
{
    hostTimeAsked = hostTimeApplied = false;
    displayShown = link.visibleEditor() != nullptr;
    applyPendingRateChange();
    // Deferred preset loads run here, between two blocks.
    link.blockStarts();
    applyPendingProgramReset();
    applyPendingRuntimeReset();

    const int trigger = values.step (slot::lazyTrigger);
    if (trigger != cachedLazyTrigger)
    {
        cachedLazyTrigger = trigger;
        lazy.restart (cachedLazyMode, trigger);
        releaseNotes();
    }
}

void PanProcessor::refreshModeCaches() noexcept
{
    cachedTempoSync = values.isOn (slot::lazyTempoSync);
    const int mode = values.step (slot::lazyMode);
    if (mode != cachedLazyMode)
    {
        lazy.restart (mode, cachedLazyTrigger);
        cachedLazyMode = mode;
    }
}

void PanProcessor::readHostTime() noexcept
{
    // The host is asked once per block, at its first 16-sample mark; its
    // answer holds for the whole block, so once applied it changes nothing.
    if (hostTimeApplied)
        return;
    if (! hostTimeAsked)
    {
        hostTimeAsked = true;
        const vst2::VstTimeInfo* time = link.hostTime (audio::kTimeInfoFilter);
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
    hostTimeApplied = true;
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

void PanProcessor::refreshControlCaches() noexcept
{
    readHostTime();

    // The caches below (and what their changes start) follow four slots; a
    // mark that finds them as the last one did changes nothing.
    const std::array<float, 4> seen { values.current (slot::quantization), values.current (slot::springTime),
                                      values.current (slot::restPosition), values.current (slot::lazyModeOn) };
    if (seen == controlValuesSeen)
        return;
    controlValuesSeen = seen;

    cachedQuantization = values.step (slot::quantization);
    quantizationDivisor = kQuantizationDivisors[(size_t) cachedQuantization];

    const int springTime = values.step (slot::springTime);
    const bool springWasOff = cachedSpringTime == springStep::off;
    cachedSpringTime = springTime;
    if (springWasOff && springTime != springStep::off)
        startSpring();

    const int rest = values.step (slot::restPosition);
    if (rest != cachedRestPosition && cachedSpringTime != springStep::off)
        startSpring();
    cachedRestPosition = rest;

    const bool lazyOn = values.isOn (slot::lazyModeOn);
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

void PanProcessor::lazyPositions (float left, float right) noexcept
{
    const int n = run.length;
    RunLane& offsets = run.work;
    smooth (smoothedLazyPhase, audio::kParamSmoothA, audio::kParamSmoothB * values.current (slot::lazyPhase), offsets, n);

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
    lazy.outputs (cachedLazyMode, offsets.steady ? nullptr : offsets.at, offsets.value, x, n);

    // From the modulator's 0..1 to the position between the limits.
    if (values.isOn (slot::lazyConstantTime))
    {
        // Both halves of the sweep take the same time, however far apart the
        // limits are from the centre.
        const Lanes l = splat (left), r = splat (right), half = splat (0.5f), one = splat (1.0f);
        const Lanes leftSpan = splat (1.0f - 2.0f * left), rightSpan = splat (1.0f - 2.0f * right);
        for (int k = 0; k < kRun; k += 4)
        {
            const Lanes v = loadLanes (x + k);
            storeLanes (x + k, v < half ? l + leftSpan * v : r + rightSpan * (one - v));
        }
    }
    else
    {
        const Lanes l = splat (left), width = splat (right - left);
        for (int k = 0; k < kRun; k += 4)
            storeLanes (x + k, l + loadLanes (x + k) * width);
    }
    run.moving = n;
}

void PanProcessor::springPositions (float left, float right) noexcept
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

void PanProcessor::panPositions (float panBefore) noexcept
{
    // The limits come from the program record: L ≤ 0.5 ≤ R.
    const float left = 0.5f * values.programValue (slot::disruptLeft);
    const float right = 0.5f * values.programValue (slot::disruptRight) + 0.5f;

    run.moving = 0;
    const int n = run.length;
    if (cachedLazyOn)
        lazyPositions (left, right);
    else if (loadRelaxed (springRunning))
        springPositions (left, right);

    if (run.moving <= 1)
    {
        // One value for the whole run: after the first sample (or from the
        // start) the slot keeps its value, held inside the limits. A value
        // inside them stays as it is, bit for bit: written as a clamp, the
        // compiler would make it a min and a max instruction, which turn a
        // denormal value into 0 (the editor would be handed that).
        const float raw = run.moving == 1 ? run.position[0] : panBefore;
        const bool outside = raw < left || raw > right;
        const float slotValue = outside ? (raw < left ? left : right) : raw;
        run.panSlot.setSteady (slotValue);
        run.pan.setSteady (clamp01 (slotValue));
    }
    else
    {
        float* slotAt = run.panSlot.overwrite();
        float* panAt = run.pan.overwrite();
        for (int k = 0; k < kRun; k += 4)
        {
            const Lanes slotValue = clampLanes (loadLanes (run.position + k), splat (left), splat (right));
            storeLanes (slotAt + k, slotValue);
            storeLanes (panAt + k, clamp01 (slotValue));
        }
        // After a spring that ended within the run the slot keeps its value.
        for (int k = run.moving; k < n; ++k)
        {
            slotAt[k] = slotAt[run.moving - 1];
            panAt[k] = panAt[run.moving - 1];
        }
    }

    // The moving position goes straight into the value arrays (no automation,
    // no modified flag); a position outside the limits is replaced by the
    // limit in the current values and the program.
    const float last = run.panSlot.steady ? run.panSlot.value : run.panSlot.at[n - 1];
    if (run.moving > 0)
    {
        const float moved = run.position[run.moving - 1];
        values.storeMoving (slot::disruptAmount, moved);
        if (last != moved)
            values.storeLimited (slot::disruptAmount, last);
    }
    else if (last != panBefore)
        values.storeLimited (slot::disruptAmount, last);
    else
        return;
    // The engine's own movement is never reported to the host.
    report.heard (slot::disruptAmount, values.value (slot::disruptAmount));
}

void PanProcessor::quantizedPanRun (float panBefore, int quantizationBefore, int divisorBefore) noexcept
{
    // Each sample's display target comes from the pan slot as the sample
    // finds it: the first from the slot before the run (and the quantization
    // cached before this run's mark), the others from the previous sample.
    const int n = run.length;
    const int quantization = cachedQuantization, divisor = quantizationDivisor;
    float* target = run.shownTarget;
    target[0] = quantizedTarget (panBefore, quantizationBefore, divisorBefore);
    if (! displayShown)
    {
        // No editor shows the slider: its value is the last sample's target
        // at once (the smoothing only animates the slider).
        const float lastSlot = run.panSlot.steady ? run.panSlot.value : run.panSlot.at[n > 1 ? n - 2 : 0];
        const float last = n > 1 ? quantizedTarget (lastSlot, quantization, divisor) : target[0];
        storeUnlessReplaced (quantizedPanValue, loadSlot (quantizedPanValue), last);
        run.displayDone = true;
        return;
    }
    if (! run.panSlot.steady)
    {
        // A moving pan: the targets now; the smoothing runs beside the pan
        // gains' (panGainRun).
        if (quantization == 0)
            for (int k = 0; k < kRun; k += 4) // target k + 1 from slot k
                storeLanes (target + k + 1,
                            clampLanes (splat (2.0f) * loadLanes (run.panSlot.at + k) - splat (1.0f), splat (-1.0f), splat (1.0f)));
        else
            for (int k = 1; k < n; ++k)
                target[k] = quantizedTarget (run.panSlot.at[k - 1], quantization, divisor);
        return;
    }
    const float c = audio::kQuantizedPanSmooth;
    const float seen = loadSlot (quantizedPanValue);
    float shown = (seen - target[0]) * c + target[0];
    const float q = quantizedTarget (run.panSlot.value, quantization, divisor);
    for (int k = 1; k < n; ++k)
    {
        const float next = (shown - q) * c + q;
        if (next == shown)
            break;
        shown = next;
    }
    storeUnlessReplaced (quantizedPanValue, seen, shown);
}

void PanProcessor::dopplerRun () noexcept
{
    // The delay grows with the distance from the centre, the level falls
    // with it by the "Doppler Volume Amount".
    const int n = run.length;
    RunLane& amount = run.work;
    smooth (smoothedDopplerAmount, audio::kParamSmoothA, audio::kParamSmoothB * values.current (slot::dopplerAmount), amount, n);
    const float decline = values.current (slot::dopplerVolume);
    const float rate = audioRate;
    const auto distance = [] (float pan) { return clamp01 (2.0f * std::fabs (pan - kCentre)); };
    const auto delayFor = [rate] (float d, float smoothedAmount) {
        const float delay = std::sqrt (d * d + 1.0f) * audio::kDopplerSeconds * smoothedAmount * rate;
        return delay >= audio::kDopplerMinDelay ? delay : audio::kDopplerMinDelay;
    };
    const auto levelFor = [decline] (float d) { return clamp01 ((1.0f - d) * decline + (1.0f - decline)); };

    if (run.pan.steady)
    {
        const float d = distance (run.pan.value);
        run.distanceGain.setSteady (levelFor (d));
        if (amount.steady)
        {
            doppler.process (run.inL, run.inR, delayFor (d, amount.value), run.dopplerL, run.dopplerR, n);
            return;
        }
        for (int k = 0; k < n; ++k)
            run.delay[k] = delayFor (d, amount.at[k]);
    }
    else
    {
        // The same four samples at a time.
        const float* pan = run.pan.at;
        const float* smoothedAmount = amount.perSample();
        float* level = run.distanceGain.overwrite();
        const Lanes centre = splat (kCentre), one = splat (1.0f), keep = splat (1.0f - decline);
        for (int k = 0; k < kRun; k += 4)
        {
            const Lanes d = clamp01 (splat (2.0f) * absLanes (loadLanes (pan + k) - centre));
            const Lanes delay = sqrtLanes (d * d + one) * splat (audio::kDopplerSeconds) * loadLanes (smoothedAmount + k) * splat (rate);
            storeLanes (run.delay + k, maxOf (delay, splat (audio::kDopplerMinDelay)));
            storeLanes (level + k, clamp01 ((one - d) * splat (decline) + keep));
        }
    }
    doppler.process (run.inL, run.inR, run.delay, run.dopplerL, run.dopplerR, n);
}

float PanProcessor::volumeGain (float smoothed) noexcept
{
    const float u = clamp01 (smoothed);
    if (u != gainVolume)
    {
        gainVolume = u;
        gainValue = u < audio::kVolumeSilence ? 0.0f : std::exp2 (audio::kVolumeLawA * u - audio::kVolumeLawB);
    }
    return gainValue;
}

void PanProcessor::volumeRun () noexcept
{
    RunLane& gain = run.gain;
    smooth (smoothedVolume, audio::kParamSmoothA, audio::kParamSmoothB * values.current (slot::volume), gain, run.length);
    if (gain.steady)
        gain.value = volumeGain (gain.value);
    else
        for (int k = 0; k < run.length; ++k)
            gain.at[k] = volumeGain (gain.at[k]);
}

void PanProcessor::panGainRun () noexcept
{
    // Balance pan law: the centre leaves both channels at full gain; the
    // gains follow their targets (times the Doppler level) with the slow
    // smoothing: g ← a·g + (b·level)·target.
    const int n = run.length;
    const float a = audio::kPanSmoothA;
    const auto targetL = [] (float pan) { return clamp01 (2.0f - 2.0f * pan); };
    const auto targetR = [] (float pan) { return clamp01 (2.0f * pan); };
    float gl = leftGain, gr = rightGain;
    if (run.pan.steady && run.distanceGain.steady)
    {
        const float scaled = audio::kPanSmoothB * run.distanceGain.value;
        const float addL = scaled * targetL (run.pan.value), addR = scaled * targetR (run.pan.value);
        if (a * gl + addL == gl && a * gr + addR == gr)
        {
            run.gainL.setSteady (gl);
            run.gainR.setSteady (gr);
            return;
        }
        float* outL = run.gainL.overwrite();
        float* outR = run.gainR.overwrite();
        int k = 0;
        for (; k < n; ++k)
        {
            const float nextL = a * gl + addL, nextR = a * gr + addR;
            if (nextL == gl && nextR == gr)
                break;
            gl = nextL;
            gr = nextR;
            outL[k] = gl;
            outR[k] = gr;
        }
        for (; k < n; ++k)
        {
            outL[k] = gl;
            outR[k] = gr;
        }
    }
    else
    {
        const float* pan = run.pan.perSample();
        float* addL = run.gainL.overwrite();
        float* addR = run.gainR.overwrite();
        if (run.distanceGain.steady)
        {
            const Lanes scaled = splat (audio::kPanSmoothB * run.distanceGain.value), two = splat (2.0f);
            for (int k = 0; k < kRun; k += 4)
            {
                const Lanes p = loadLanes (pan + k);
                storeLanes (addL + k, scaled * clamp01 (two - two * p));
                storeLanes (addR + k, scaled * clamp01 (two * p));
            }
        }
        else
        {
            const float* level = run.distanceGain.at;
            const Lanes b = splat (audio::kPanSmoothB), two = splat (2.0f);
            for (int k = 0; k < kRun; k += 4)
            {
                const Lanes p = loadLanes (pan + k), scaled = b * loadLanes (level + k);
                storeLanes (addL + k, scaled * clamp01 (two - two * p));
                storeLanes (addR + k, scaled * clamp01 (two * p));
            }
        }
        // The moving pan's recurrences side by side: the pan gains and the
        // pan slider's display value (targets from quantizedPanRun).
        const float c = audio::kQuantizedPanSmooth;
        const float* target = run.shownTarget;
        const float seen = loadSlot (quantizedPanValue);
        float shown = seen;
        if (run.displayDone)
        {
            for (int k = 0; k < n; ++k)
            {
                gl = a * gl + addL[k];
                gr = a * gr + addR[k];
                addL[k] = gl;
                addR[k] = gr;
            }
        }
        else
        {
            for (int k = 0; k < n; ++k)
            {
                gl = a * gl + addL[k];
                gr = a * gr + addR[k];
                shown = (shown - target[k]) * c + target[k];
                addL[k] = gl;
                addR[k] = gr;
            }
            storeUnlessReplaced (quantizedPanValue, seen, shown);
        }
    }
    leftGain = gl;
    rightGain = gr;
}

void PanProcessor::outputRun (bool bypassed, const float* fromL, const float* fromR) noexcept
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
    // out = (in · volume gain) · pan gain, one loop for each way the gains
    // came (steady or per sample).
    const bool gainPerSample = ! run.gain.steady;
    if (! gainPerSample && run.gainL.steady && run.gainR.steady)
    {
        applyGains<false, false> (run.outL, fromL, run.gain, run.gainL, n);
        applyGains<false, false> (run.outR, fromR, run.gain, run.gainR, n);
        return;
    }
    run.gainL.perSample();
    run.gainR.perSample();
    if (gainPerSample)
    {
        applyGains<true, true> (run.outL, fromL, run.gain, run.gainL, n);
        applyGains<true, true> (run.outR, fromR, run.gain, run.gainR, n);
    }
    else
    {
        applyGains<false, true> (run.outL, fromL, run.gain, run.gainL, n);
        applyGains<false, true> (run.outR, fromR, run.gain, run.gainR, n);
    }
}

void PanProcessor::processRun (const float* inL, const float* inR, float* outL, float* outR, int length) noexcept
{
    run.length = length;
    run.displayDone = false;
    run.inL = inL;
    run.inR = inR;
    run.outL = outL;
    run.outR = outR;

    // Marks fall on the first sample of a run, in the order of the
    // per-sample definition: bank change and editor refresh, mode caches,
    // the first sample's quantized pan (with the quantization cached before
    // the mark), control caches.
    const uint32_t n = sampleCounter;
    if ((n & audio::kHousekeepingMask) == 0)
        link.housekeepingMark();
    if ((n & audio::kModeCacheMask) == 0)
        refreshModeCaches();
    const float panBefore = values.current (slot::disruptAmount);
    const int quantizationBefore = cachedQuantization, divisorBefore = quantizationDivisor;
    if ((n & audio::kControlCacheMask) == 0)
        refreshControlCaches();

    panPositions (panBefore);
    quantizedPanRun (panBefore, quantizationBefore, divisorBefore);
    if ((n & audio::kModeCacheMask) == 0)
        if (EditorLink* editor = link.visibleEditor())
            editor->setParameter (slot::disruptAmount, run.panSlot.steady ? run.panSlot.value : run.panSlot.at[0]);

    const float* fromL = inL;
    const float* fromR = inR;
    if (values.isOn (slot::dopplerOn))
    {
        dopplerRun();
        fromL = run.dopplerL;
        fromR = run.dopplerR;
    }
    else
        run.distanceGain.setSteady (1.0f);

    volumeRun();
    panGainRun();
    // The meters take the first sample's input before the output may
    // overwrite it (a host may process in place).
    const float inputLevelL = audio::meterInput (inL[0]), inputLevelR = audio::meterInput (inR[0]);
    outputRun (values.isOn (slot::bypass), fromL, fromR);

    if ((n & audio::kMeterMask) == 0)
    {
        const float levels[4] = { inputLevelL, inputLevelR, audio::meterInput (outL[0]), audio::meterInput (outR[0]) };
        for (size_t k = 0; k < 4; ++k)
            meters[k] = audio::kMeterA * meters[k] + audio::kMeterB * levels[k];
        if ((n & audio::kMeterEditorMask) == 0)
            if (EditorLink* editor = link.visibleEditor())
                editor->setMeterLevels (meters[0] * audio::kMeterDisplayScale, meters[1] * audio::kMeterDisplayScale,
                                        meters[2] * audio::kMeterDisplayScale, meters[3] * audio::kMeterDisplayScale);
    }
    sampleCounter += (uint32_t) length;
}

// ---------------------------------------------------------------- the audio callbacks

void PanProcessor::process (const float* const* inputs, float* const* outputs, int frames) noexcept
{
    const DenormalGuard noDenormals;
    beginBlock();
    if (frames <= 0 || inputs == nullptr || outputs == nullptr)
        return;
    midiPool.limitToBlock (frames);
    const float* in0 = inputs[0];
    const float* in1 = inputs[1];
    float* out0 = outputs[0];
    float* out1 = outputs[1];
    const auto due = [this] (const vst2::VstMidiEvent& e) { link.midiEvent (e); };

    for (int i = 0; i < frames;)
    {
        // MIDI is serviced at the first sample of a run; the run ends before
        // the next event is due.
        if (midiPool.queued() > 0)
            midiPool.serviceSample (due);
        int length = std::min (frames - i, kRun - (int) (sampleCounter & audio::kControlCacheMask));
        const bool queued = midiPool.queued() > 0;
        if (queued && midiPool.callsUntilDue() < (uint64_t) length)
            length = (int) midiPool.callsUntilDue() + 1;
        processRun (in0 + i, in1 + i, out0 + i, out1 + i, length);
        if (queued)
            midiPool.skip ((uint64_t) length - 1);
        i += length;
    }
}

// ---------------------------------------------------------------- MIDI reactions

void PanProcessor::noteOn (int note) noexcept
{
    heldNotes[(size_t) (note & 0x7F)] = true;
    if (cachedLazyTrigger == trigger::note)
        lazy.start (cachedLazyMode);
}

void PanProcessor::noteOff (int note) noexcept
{
    heldNotes[(size_t) (note & 0x7F)] = false;
    // The last held note released: a held note is a byte of 1.
    static_assert (sizeof (bool) == 1);
    if (cachedLazyTrigger == trigger::note && std::memchr (heldNotes.data(), 1, heldNotes.size()) == nullptr)
        lazy.stop();
}

void PanProcessor::pitchBend (int msb) noexcept
{
    if (cachedLazyTrigger == trigger::pitchBend)
        lazy.triggerValue (msb - controller::kPitchBendCentre, cachedLazyMode);
}

void PanProcessor::controller (int number, int value) noexcept
{
    const int t = cachedLazyTrigger;
    if (t >= trigger::modWheel && kLazyTriggerController[(size_t) t] == number)
        lazy.triggerValue (value, cachedLazyMode);
}

// ---------------------------------------------------------------- spring return

void PanProcessor::startSpring() noexcept
{
    const int time = values.step (slot::springTime);
    const int rest = values.step (slot::restPosition);
    const float target = kRestPositionTargets[(size_t) rest];
    const float from = values.value (slot::disruptAmount);
    if (time == springStep::off || std::fabs (from - target) < kSpringArrived)
    {
        storeSlot (springRate, 0.0f);
        storeRelaxed (springRunning, false);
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
    springRunning.store (true, std::memory_order_release);
}

void PanProcessor::stopSpring() noexcept
{
    storeRelaxed (springRunning, false);
}

float PanProcessor::quantizedPan() const noexcept
{
    return clamp (loadSlot (quantizedPanValue), -1.0f, 1.0f);
}
} // namespace kelvor
