// The audio path of APlugin: the pan processor run by processReplacing, the
// spring return, and the housekeeping the audio loop does for other threads.
//
// Per sample: MIDI servicing, pan position (lazy modulator, spring return or
// the stored value, confined between the limits), optional Doppler delay,
// volume, balance pan law, bypass, clip, meters. Steps that other threads
// request (rate change, program switch, deferred loads, bank change, editor
// refresh) are picked up at the start of a block or at the 16384-sample mark.
// Nothing here allocates, locks or waits.

#include "core/engine/APlugin.h"

#include "core/engine/AudioPathConstants.h"
#include "core/engine/LazyTables.h"

#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kelvor
{
namespace
{
/// Flushes denormal numbers to zero while it lives and restores the host
/// thread's setting afterwards. The smoothing states decay geometrically
/// (the quantized pan at the centre, a pan gain at a hard pan, the meters in
/// silence) and would otherwise spend their tail in slow denormal arithmetic;
/// values below 1e-38 are inaudible either way.
class DenormalGuard
{
public:
#if defined(__SSE__)
    DenormalGuard() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | kFlushToZero | kDenormalsAreZero); }
    ~DenormalGuard() { _mm_setcsr (saved); }

private:
    static constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    unsigned saved;
#endif
};

float clamp (float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }
float clamp01 (float x) noexcept { return clamp (x, 0.0f, 1.0f); }

/// The pan position of the centre, and the window around it in which the
/// instant spring stays put.
constexpr float kCentre = 0.5f;
constexpr float kInstantCentreLow = 0.49f;
constexpr float kInstantCentreHigh = 0.51f;
constexpr float kInstantCentreSide = 0.501f;
/// A spring whose target is nearer than this does not start.
constexpr float kSpringArrived = 0.001f;

/// ±0.999; a NaN becomes −0.999.
float clipOutput (float x) noexcept
{
    if (x > audio::kClip)
        return audio::kClip;
    if (! (x >= -audio::kClip))
        return -audio::kClip;
    return x;
}
} // namespace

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
    dopplerDelay = -1.0f; // so was the delay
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

void APlugin::applyPendingRuntimeReset() noexcept
{
    if (! runtimeResetPending.exchange (false, std::memory_order_acquire))
        return;
    // "Reset Everything": the MIDI-related run-time state starts afresh; the
    // parameters, the program and the settings stay as they are.
    transportState = -1; // the next transport start is detected again
    cachedLazyMode = stepIndex (slot::lazyMode);
    cachedLazyTrigger = stepIndex (slot::lazyTrigger);
    lazy.restart (cachedLazyMode, cachedLazyTrigger);
    heldNotes.fill (false);
    readMidiChannel();
}

// ---------------------------------------------------------------- block and housekeeping

void APlugin::beginBlock() noexcept
{
    applyPendingRateChange();
    // Deferred preset loads run here, between two blocks, unless a program
    // switch is under way on another thread.
    if (! loadRelaxed (loadingGuard))
        serviceDeferredLoads();
    applyPendingProgramReset();
    applyPendingRuntimeReset();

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
    const vst2::VstTimeInfo* time = getTimeInfo (audio::kTimeInfoFilter);
    if (time == nullptr)
        return;
    if (time->flags & vst2::kVstTempoValid)
    {
        const float tempo = (float) time->tempo;
        if (tempo > 0.0f && std::isfinite (tempo)) // a tempo of 0 would stall every tempo-based time
        {
            storeSlot (tempoBpm, tempo);
            storeSlot (wholeNoteSamples, audioRate * 240.0f / tempo);
        }
    }
    const bool playing = (time->flags & vst2::kVstTransportPlaying) != 0;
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

// ---------------------------------------------------------------- pan position

float APlugin::lazyPosition (float left, float right) noexcept
{
    smoothedLazyPhase = audio::kParamSmoothA * smoothedLazyPhase + audio::kParamSmoothB * values.current (slot::lazyPhase);
    lazy.setPhaseOffset (smoothedLazyPhase);

    const float speed = values.current (slot::lazySpeed);
    const float tempo = loadSlot (tempoBpm);
    if (speed != rateSpeed || cachedTempoSync != rateSync || tempo != rateTempo)
    {
        rateSpeed = speed;
        rateSync = cachedTempoSync;
        rateTempo = tempo;
        lazy.setRate (speed, cachedTempoSync, tempo, 1.0f);
    }

    const float x = lazy.output (cachedLazyMode);
    if (isOn (slot::lazyConstantTime))
        // Both halves of the sweep take the same time, however far apart the
        // limits are from the centre.
        return x < 0.5f ? left + (1.0f - 2.0f * left) * x : right + (1.0f - 2.0f * right) * (1.0f - x);
    return left + x * (right - left);
}

float APlugin::springStep (float left, float right) noexcept
{
    const float from = loadSlot (springPosition);
    float pos = from + loadSlot (springRate);
    // Towards the centre the glide ends where it crosses it.
    if (cachedRestPosition == restStep::centre && ((pos >= kCentre && from < kCentre) || (pos <= kCentre && from > kCentre)))
    {
        pos = kCentre;
        stopSpring();
    }
    pos = clamp (pos, left, right);
    storeSlot (springPosition, pos);
    return pos;
}

float APlugin::panPosition() noexcept
{
    // The limits come from the program record: L ≤ 0.5 ≤ R.
    const float left = 0.5f * values.programValue (slot::disruptLeft);
    const float right = 0.5f * values.programValue (slot::disruptRight) + 0.5f;

    float pos;
    if (cachedLazyOn || loadRelaxed (springActive))
    {
        pos = cachedLazyOn ? lazyPosition (left, right) : springStep (left, right);
        // The moving position goes straight into the value arrays: no
        // automation, no modified flag.
        values.storeMoving (slot::disruptAmount, pos);
    }
    else
        pos = values.current (slot::disruptAmount);

    if (pos < left || pos > right)
        values.storeLimited (slot::disruptAmount, pos < left ? left : right);
    return clamp01 (values.current (slot::disruptAmount));
}

float APlugin::volumeGain() noexcept
{
    smoothedVolume = audio::kParamSmoothA * smoothedVolume + audio::kParamSmoothB * values.current (slot::volume);
    const float u = clamp01 (smoothedVolume);
    if (u != gainVolume)
    {
        gainVolume = u;
        gainValue = u < audio::kVolumeSilence ? 0.0f : std::exp2 (audio::kVolumeLawA * u - audio::kVolumeLawB);
    }
    return gainValue;
}

// ---------------------------------------------------------------- the audio callbacks

void APlugin::processReplacing (float** inputs, float** outputs, vst2::VstInt32 sampleFrames)
{
    const DenormalGuard noDenormals;
    beginBlock();
    if (sampleFrames <= 0 || inputs == nullptr || outputs == nullptr)
        return;
    midiPool.limitToBlock (sampleFrames);
    const float* in0 = inputs[0];
    const float* in1 = inputs[1];
    float* out0 = outputs[0];
    float* out1 = outputs[1];

    for (vst2::VstInt32 i = 0; i < sampleFrames; ++i)
    {
        if (midiPool.queued() > 0)
            midiPool.serviceSample ([this] (const vst2::VstMidiEvent& e) { serviceMidiEvent (e); });

        const float inL = in0[i];
        const float inR = in1[i];
        const uint32_t n = sampleCounter;

        if ((n & audio::kHousekeepingMask) == 0)
            serviceHousekeeping();
        if ((n & audio::kModeCacheMask) == 0)
            refreshModeCaches();

        // The pan slider's display value: the pan on −1..1, quantized.
        float q = clamp (2.0f * values.current (slot::disruptAmount) - 1.0f, -1.0f, 1.0f);
        if (cachedQuantization != 0)
        {
            const float w = (float) quantizationDivisor;
            q = std::floor (q * w + 0.5f) / w;
        }
        storeSlot (quantizedPanValue, (loadSlot (quantizedPanValue) - q) * audio::kQuantizedPanSmooth + q);

        if ((n & audio::kControlCacheMask) == 0)
            refreshControlCaches();

        const float pan = panPosition();
        if ((n & audio::kModeCacheMask) == 0 && editorVisible())
            editorLink->setParameter (slot::disruptAmount, values.current (slot::disruptAmount));

        // Doppler: the delay grows with the distance from the centre, the
        // level falls with it.
        float dL = inL, dR = inR, distanceGain = 1.0f;
        if (isOn (slot::dopplerOn))
        {
            const float d = clamp01 (2.0f * std::fabs (pan - kCentre));
            smoothedDopplerAmount = audio::kParamSmoothA * smoothedDopplerAmount
                                    + audio::kParamSmoothB * values.current (slot::dopplerAmount);
            float delay = std::sqrt (d * d + 1.0f) * audio::kDopplerSeconds * smoothedDopplerAmount * audioRate;
            if (! (delay >= audio::kDopplerMinDelay))
                delay = audio::kDopplerMinDelay;
            if (delay != dopplerDelay) // a settled delay need not be set again
            {
                dopplerDelay = delay;
                doppler.setDelay (delay, delay);
            }
            doppler.process (inL, inR, dL, dR);
            // The level falls with the distance by the "Doppler Volume Amount".
            const float decline = values.current (slot::dopplerVolume);
            distanceGain = clamp01 ((1.0f - d) * decline + (1.0f - decline));
        }

        const float gain = volumeGain();

        // Balance pan law: the centre leaves both channels at full gain.
        const float targetL = clamp01 (2.0f - 2.0f * pan);
        const float targetR = clamp01 (2.0f * pan);
        leftGain = audio::kPanSmoothA * leftGain + (audio::kPanSmoothB * distanceGain) * targetL;
        rightGain = audio::kPanSmoothA * rightGain + (audio::kPanSmoothB * distanceGain) * targetR;

        float outL, outR;
        if (isOn (slot::bypass))
        {
            outL = inL;
            outR = inR;
        }
        else
        {
            outL = dL * gain * leftGain;
            outR = dR * gain * rightGain;
        }
        outL = clipOutput (outL);
        outR = clipOutput (outR);

        if ((n & audio::kMeterMask) == 0)
        {
            const float levels[4] = { audio::meterInput (inL), audio::meterInput (inR), audio::meterInput (outL),
                                      audio::meterInput (outR) };
            for (size_t k = 0; k < 4; ++k)
                meters[k] = audio::kMeterA * meters[k] + audio::kMeterB * levels[k];
            if ((n & audio::kMeterEditorMask) == 0 && editorVisible())
                editorLink->setMeterLevels (meters[0] * audio::kMeterDisplayScale, meters[1] * audio::kMeterDisplayScale,
                                            meters[2] * audio::kMeterDisplayScale, meters[3] * audio::kMeterDisplayScale);
        }

        ++sampleCounter;
        out0[i] = outL;
        out1[i] = outR;
    }
}

void APlugin::process (float**, float** outputs, vst2::VstInt32 sampleFrames)
{
    // The legacy accumulating call: MIDI is serviced sample by sample as in
    // processReplacing, the outputs are silent.
    if (outputs == nullptr)
        return;
    midiPool.limitToBlock (sampleFrames);
    for (vst2::VstInt32 i = 0; i < sampleFrames; ++i)
    {
        if (midiPool.queued() > 0)
            midiPool.serviceSample ([this] (const vst2::VstMidiEvent& e) { serviceMidiEvent (e); });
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
