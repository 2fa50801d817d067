/*
 * Runs the reference pan processor one sample at a time. process calls beginBlock once, which
 * applies a deferred sample rate, a program reset and a trigger change, then calls processSample
 * for each frame. processSample services queued MIDI, refreshes cached modes on counter masks,
 * moves the pan with the modulator or the spring, runs the Doppler line, applies volume and pan
 * gains, clips, and meters. Host and editor calls made between blocks only write the parameter
 * arrays and set pending flags, which beginBlock consumes. setParameter keeps current and program
 * equal, and the pan position written back into both is what the next sample reads.
 */
#include "ReferenceEngine.h"

#include "core/engine/AudioPathConstants.h"
#include "core/engine/DenormalGuard.h"
#include "core/engine/DopplerDelay.h"
#include "core/engine/LazyModulator.h"
#include "core/engine/LazyTables.h"
#include "core/midi/ControllerMap.h"
#include "core/model/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace audiotest
{
namespace
{
namespace slot = kelvor::slot;
namespace audio = kelvor::audio;

float clamp (float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
float clamp01 (float x) { return clamp (x, 0.0f, 1.0f); }
float frac (float x) { return x - std::trunc (x); }

using Line = kelvor::DopplerDelay;

// Brings any host value into the parameter range: clamped to [0, 1], and a switch slot snapped at
// 0.5, so 0.49 becomes 0 and 0.5 becomes 1.
float normalized (int index, float value)
{
    const float v = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; // NaN becomes 0
    if (kelvor::descriptorOf (index).isSwitch)
        return v < 0.5f ? 0.0f : 1.0f;
    return v;
}
} // namespace

// ---------------------------------------------------------------- modulator

ReferenceEngine::Modulator::Modulator() : sine ((size_t) kelvor::LazyModulator::kTableSize)
{
    // Fills one sine period in table steps; output indexes it with kSineIndexScale times a
    // position in [0, 1).
    for (size_t k = 0; k < sine.size(); ++k)
        sine[k] = std::sin ((float) k * kelvor::kSineTableStep);
    initialize (44100.0f);
}

void ReferenceEngine::Modulator::initialize (float sampleRate)
{
    // A rate below 1000 Hz falls back to 44100, so setRate never divides by a tiny rate.
    rate = sampleRate < 1000.0f ? 44100.0f : sampleRate;
    running = fresh = false;
    offset = increment = phase = previous = coefficient = 0.0f;
}

void ReferenceEngine::Modulator::restart (int mode, int trigger)
{
    // The phase goes to the mode's start phase, and only the free trigger runs at once; the others
    // wait for start or triggerValue. fresh keeps the first output from gliding toward a stale
    // previous value.
    phase = kelvor::kLazyStartPhase[(size_t) mode];
    running = false;
    if (trigger == kelvor::trigger::free)
        running = fresh = true;
}

void ReferenceEngine::Modulator::start (int mode)
{
    running = fresh = true;
    phase = kelvor::kLazyStartPhase[(size_t) mode];
}

void ReferenceEngine::Modulator::triggerValue (int value, int mode)
{
    // Works on edges: zero stops a running modulator, nonzero starts a stopped one, and repeated
    // equal values change nothing.
    if (running && value == 0)
        running = false;
    else if (! running && value != 0)
        start (mode);
}

void ReferenceEngine::Modulator::setSmoothing (float x)
{
    // Maps x in [0, 1] to a one-pole coefficient: x = 0 gives 0 (no glide), x = 0.5 gives 1 -
    // 2^-8, about 0.996.
    coefficient = 1.0f - std::exp2 (-16.0f * clamp01 (x));
}

void ReferenceEngine::Modulator::setRate (float speed, bool sync, float tempoBpm, float multiplier)
{
    // Tempo sync turns the speed into a note value and derives the per-sample increment from its
    // length in whole notes, the rate and the tempo. Free running doubles the rate for each tenth
    // of speed, from kFreeRunningBaseHz at speed 0 to 1024 times that at speed 1.
    if (sync)
    {
        const double wholeNotes = kelvor::kNoteValueWholeNotes[(size_t) kelvor::noteValueRateIndex (speed)];
        increment = (float) ((double) multiplier / (wholeNotes * 480.0 * (double) rate / (double) tempoBpm + 1.0));
    }
    else
        increment = std::exp2 (10.0f * speed) * kelvor::kFreeRunningBaseHz * multiplier / rate;
}

float ReferenceEngine::Modulator::output (int mode)
{
    // Only a running modulator advances; a stopped one keeps returning the shape at its held
    // phase.
    if (running)
    {
        phase += increment;
        // Wraps to the fractional part, so even an increment above 1 leaves phase in [0, 1).
        if (phase >= 1.0f)
            phase -= std::trunc (phase);
    }
    // Adding 10 keeps the sum positive for any offset above -10, so subtracting trunc wraps it
    // into [0, 1); phase 0.9 with offset 0.3 gives 0.2.
    float b = frac (10.0f + phase + offset);
    // Catches NaN, so the table index is then computed from 0.
    if (! (b >= 0.0f))
        b = 0.0f;
    const float s = sine[(size_t) (int) (kelvor::kSineIndexScale * b)];
    float out = 0.0f;
    // Modes 0, 1, 6 and 7 swing over [0, 1], modes 2 and 3 stay in [0, 0.5], modes 4 and 5 in
    // [0.5, 1], and modes 8 to 11 follow the phase as straight ramps.
    switch (mode)
    {
        case 0: out = 0.5f + 0.5f * s; break;
        case 1: out = 0.5f - 0.5f * s; break;
        case 2: out = 0.25f + 0.25f * s; break;
        case 3: out = 0.25f - 0.25f * s; break;
        case 4: out = 0.75f + 0.25f * s; break;
        case 5: out = 0.75f - 0.25f * s; break;
        case 6: out = 0.5f - 0.5f * s; break;
        case 7: out = 0.5f + 0.5f * s; break;
        case 8: out = 0.5f - 0.5f * b; break;
        case 9: out = 0.5f + 0.5f * b; break;
        case 10: out = b; break;
        default: out = 1.0f - b; break;
    }
    // From mode 6 on, a running modulator glides toward its previous output, except on the first
    // sample after a start or restart.
    if (mode >= 6 && running && ! fresh)
        out = out + (previous - out) * coefficient;
    previous = out;
    fresh = false;
    return out;
}

// ---------------------------------------------------------------- Doppler line

void ReferenceEngine::DelayLine::initialize (float sampleRate)
{
    rate = std::max (sampleRate, 1000.0f);
    for (Channel& c : channels)
    {
        // The oldest pair stays, moved to the start of the new time axis.
        const double kept = c.samples.empty() ? 0.0 : c.samples.front();
        // Each channel restarts with one pair at stamp 0 and its accumulator at 0, so its output
        // stays 0 until the accumulator reaches kSpan again.
        c.stamps.assign (1, 0.0);
        c.samples.assign (1, kept);
        c.acc = 0.0;
        c.step = 0.0;
        c.effective = 0.0f;
    }
}

void ReferenceEngine::DelayLine::setDelay (float delayL, float delayR)
{
    const float delays[2] = { delayL, delayR };
    for (int ch = 0; ch < 2; ++ch)
    {
        // step is the stamp advance per sample, so kSpan is covered in exactly effective samples;
        // effective 100 gives step kSpan/100.
        channels[ch].effective = std::clamp (delays[ch], Line::kMinDelay, Line::kMaxDelay);
        channels[ch].step = Line::kSpan / (double) channels[ch].effective;
    }
}

void ReferenceEngine::DelayLine::process (float inL, float inR, float& outL, float& outR)
{
    const float in[2] = { inL, inR };
    float out[2] = { 0.0f, 0.0f };
    for (int ch = 0; ch < 2; ++ch)
    {
        Channel& c = channels[ch];
        // The read point lags the write stamp by kSpan, which is effective samples at the current
        // step. A changed delay changes the stamp spacing, and with it how fast the read point
        // moves through the stored samples.
        c.acc += c.step;
        if (c.acc >= Line::kSpan)
        {
            const double t = c.acc - Line::kSpan;
            while (true)
            {
                // With fewer than three pairs there is nothing to interpolate, and the output
                // stays 0.
                if (c.stamps.size() < 3)
                    break;
                // Pairs wholly before the read time are dropped from the front until the read time
                // lies between the first two stamps.
                if (t >= c.stamps[1])
                {
                    c.stamps.pop_front();
                    c.samples.pop_front();
                    continue;
                }
                // Linear interpolation: t halfway between stamps[0] and stamps[1] gives the mean
                // of their samples.
                out[ch] = (float) (c.samples[0] + (t - c.stamps[0]) * (c.samples[1] - c.samples[0]) / (c.stamps[1] - c.stamps[0]));
                break;
            }
        }
        c.stamps.push_back (c.acc);
        // The stored value is the input plus kBias, clamped to plus or minus kSampleLimit.
        c.samples.push_back ((double) std::clamp (in[ch] + Line::kBias, -Line::kSampleLimit, Line::kSampleLimit));
    }
    outL = out[0];
    outR = out[1];
}

// ---------------------------------------------------------------- parameters and programs

ReferenceEngine::ReferenceEngine()
{
    // Every slot starts at its descriptor default; setProgram then copies these into the live
    // values.
    for (int i = 0; i < kelvor::kNumParams; ++i)
        program[(size_t) i] = kelvor::descriptorOf (i).defaultValue;
    lazy.setSmoothing (audio::kLazySmoothing);
    setProgram();
}

int ReferenceEngine::step (int index) const
{
    // Turns the slot's live normalized value into a step index through its descriptor.
    return kelvor::stepIndexOf (kelvor::descriptorOf (index), current[(size_t) index]);
}

void ReferenceEngine::setParameter (int index, float value)
{
    // An out-of-range index is ignored. A valid write goes to both the live value and the program
    // record, so a later setProgram keeps it.
    if (index < 0 || index >= kelvor::kNumParams)
        return;
    current[(size_t) index] = program[(size_t) index] = normalized (index, value);
}

float ReferenceEngine::parameter (int index) const
{
    return clamp01 (current[(size_t) index]);
}

void ReferenceEngine::setSampleRate (float rate)
{
    // A rate within 1e-5 of the current one is ignored, so the modulator and the Doppler line are
    // not re-initialised.
    if (std::fabs (sampleRate - rate) < 1e-5f)
        return;
    sampleRate = std::max (rate, 100.0f);
    // Samples per whole note at the current tempo: 88200 at 44100 Hz and 120 bpm. The rate itself
    // reaches the audio objects only in the next beginBlock.
    wholeNote = 240.0f * sampleRate / tempo;
    pendingRate = sampleRate;
    ratePending = true;
}

void ReferenceEngine::setProgram()
{
    // Switches are snapped first, so current and pickup only ever see 0 or 1 for them.
    for (int i = 0; i < kelvor::kNumParams; ++i)
        if (kelvor::descriptorOf (i).isSwitch)
            program[(size_t) i] = program[(size_t) i] < 0.5f ? 0.0f : 1.0f;
    current = program;
    pickup = program;
    latched.fill (false);
    // Sends every value through setParameter again, which clamps it and turns NaN into 0.
    for (int i = 0; i < kelvor::kNumParams; ++i)
        setParameter (i, program[(size_t) i]);
    const float pan = clamp01 (program[slot::disruptAmount]);
    // The displayed pan spans -1 to 1, so pan 0.75 shows 0.5.
    shownPan = 2.0f * pan - 1.0f;
    springPosition = pan;
    // The next beginBlock then sets volume, gains, phase and Doppler amount straight to the new
    // values instead of gliding to them.
    resetPending = true;
    stopSpring();
    refreshPending = true;
}

void ReferenceEngine::setChunk (const kelvor::ProgramRecord& record)
{
    program = record.values;
    setProgram();
}

void ReferenceEngine::latchToMidi (int slotIndex)
{
    // Only the audio parameters can be learned; choosing the slot a learn
    // waits for again gives that learn up.
    if (! kelvor::controller::isDrivableSlot (slotIndex))
        return;
    if (learnArmed && learnTarget == slotIndex)
    {
        learnArmed = false;
        return;
    }
    learnTarget = slotIndex;
    learnArmed = true;
}

void ReferenceEngine::startSpring()
{
    // Sets up a glide of disruptAmount toward the rest target. The glide stays stopped when the
    // spring is off or the pan is already within kSpringArrived of the target.
    const int time = step (slot::springTime);
    const int rest = step (slot::restPosition);
    const float target = kelvor::kRestPositionTargets[(size_t) rest];
    const float from = parameter (slot::disruptAmount);
    if (time == kelvor::springStep::off || std::fabs (from - target) < audio::kSpringArrived)
    {
        springRate = 0.0f;
        springActive = false;
        return;
    }
    // Timed steps spread the distance over a fraction of a whole note: from 0 to 0.5 with
    // wholeNote 88200 and fraction 0.25, the rate is 0.5/22050 per sample. Untimed steps use plus
    // or minus 1, which the bound clamp in processSample turns into a one-sample move. A centre
    // rest moves toward the centre unless the pan is already inside the centre window.
    if (time >= kelvor::springStep::firstTimed)
        springRate = (target - from) / (wholeNote * (float) kelvor::kSpringTimeFractions[(size_t) time]);
    else if (rest == kelvor::restStep::left)
        springRate = -1.0f;
    else if (rest == kelvor::restStep::right)
        springRate = 1.0f;
    else if (from > audio::kInstantCentreLow && from < audio::kInstantCentreHigh)
        springRate = 0.0f;
    else
        springRate = from < audio::kInstantCentreSide ? 1.0f : -1.0f;
    springPosition = from;
    springActive = true;
}

float ReferenceEngine::quantizedPan() const
{
    return clamp (shownPan, -1.0f, 1.0f);
}

// ---------------------------------------------------------------- MIDI

void ReferenceEngine::addMidi (int deltaFrames, unsigned char status, unsigned char data1, unsigned char data2)
{
    // Takes the first free record, one marked -99; a negative delta counts as 0. When 250 events
    // are queued, or no record is free, the event is dropped.
    for (size_t r = 1; r < records.size(); ++r)
        if (records[r].deltaFrames == -99)
        {
            if (queued >= 250)
                return;
            ++queued;
            records[r] = { deltaFrames < 0 ? 0 : deltaFrames, status, data1, data2 };
            return;
        }
}

void ReferenceEngine::serviceMidi()
{
    // A record with delta d > 0 fires on the d-th call and one with delta 0 on the first;
    // afterwards it is marked free again. Free records, at -99, are passed over.
    for (size_t r = 1; r < records.size(); ++r)
    {
        MidiRecord& e = records[r];
        if (e.deltaFrames > 0)
            --e.deltaFrames;
        if (e.deltaFrames != 0)
            continue;
        if (queued > 0)
            --queued;
        midiEvent (e);
        e.deltaFrames = -99;
    }
}

void ReferenceEngine::midiEvent (const MidiRecord& e)
{
    // Only the low seven bits of each data byte count, and the status is matched without its
    // channel.
    const int n = e.data1 & 0x7F, v = e.data2 & 0x7F;
    switch (e.status & 0xF0)
    {
        case 0x90:
            // A note-on with velocity 0 is handled as a note-off.
            if (v > 0)
            {
                held[(size_t) n] = true;
                if (lazyTrigger == kelvor::trigger::note)
                    lazy.start (lazyMode);
                break;
            }
            [[fallthrough]];
        case 0x80:
            held[(size_t) n] = false;
            // With the note trigger, the modulator stops only once no note is held.
            if (std::none_of (held.begin(), held.end(), [] (bool h) { return h; }) && lazyTrigger == kelvor::trigger::note)
                lazy.stop();
            break;
        case 0xE0:
            if (lazyTrigger == kelvor::trigger::pitchBend)
                lazy.triggerValue (v - kelvor::controller::kPitchBendCentre, lazyMode);
            // Combines the 14-bit bend into [0, 1): LSB 0 with MSB 64 gives 0.5.
            mapController (kelvor::controller::kPitchBend, ((float) n / 128.0f + (float) v) / 128.0f);
            break;
        case 0xB0:
            if (! kelvor::controller::isChannelModeMessage (n))
                mapController (n, (float) v * kelvor::controller::kValueScale);
            // With a controller trigger, the assigned controller number toggles the modulator on
            // the zero/nonzero edge of its value.
            if (lazyTrigger >= kelvor::trigger::modWheel && kelvor::kLazyTriggerController[(size_t) lazyTrigger] == n)
                lazy.triggerValue (v, lazyMode);
            break;
        default: break; // program change and bank select only ask the library for work
    }
}

void ReferenceEngine::mapController (int cc, float x)
{
    // An armed learn binds this controller to the waiting slot, takes the slot's present value as
    // the pickup point and unlatches the slot; this same message then drives the slot.
    if (learnArmed)
    {
        map[(size_t) cc] = learnTarget;
        pickup[(size_t) learnTarget] = parameter (learnTarget);
        latched[(size_t) learnTarget] = false;
        learnArmed = false;
    }
    const int p = map[(size_t) cc];
    // Unmapped controllers hold 0 in map and are ignored.
    if (p <= 0 || p >= kelvor::kNumParams)
        return;
    // With capture on, an unlatched slot ignores the controller until its value comes within
    // kCaptureWindow of the pickup value; from then on the slot follows freely.
    if (capture && ! latched[(size_t) p])
    {
        if (std::fabs (x - pickup[(size_t) p]) >= kelvor::controller::kCaptureWindow)
            return;
        latched[(size_t) p] = true;
    }
    setParameter (p, x);
    if (editorOpen)
        editorCalls.push_back ({ EditorCall::parameter, p, { current[(size_t) p], 0, 0, 0 } });
}

// ---------------------------------------------------------------- processing

void ReferenceEngine::beginBlock()
{
    // The deferred rate is applied first, so any restart later in this block runs on an
    // initialised modulator.
    if (ratePending)
    {
        ratePending = false;
        audioRate = pendingRate;
        lazy.initialize (audioRate);
        lazy.setSmoothing (audio::kLazySmoothing);
        lazy.restart (step (slot::lazyMode), step (slot::lazyTrigger));
        doppler.initialize (audioRate);
    }
    if (resetPending)
    {
        resetPending = false;
        const float pan = clamp01 (current[slot::disruptAmount]);
        volume = current[slot::volume];
        leftGain = clamp01 (2.0f - 2.0f * pan);
        rightGain = clamp01 (2.0f * pan);
        lazyPhase = current[slot::lazyPhase];
        dopplerAmount = current[slot::dopplerAmount];
        lazyMode = step (slot::lazyMode);
        // -1 makes the next playing report count as a transport start.
        transport = -1;
        lazy.restart (lazyMode, step (slot::lazyTrigger));
        held.fill (false);
    }
    // A changed trigger restarts the modulator and clears the held notes.
    const int trigger = step (slot::lazyTrigger);
    if (trigger != lazyTrigger)
    {
        lazyTrigger = trigger;
        lazy.restart (lazyMode, trigger);
        held.fill (false);
    }
}

void ReferenceEngine::readHostTime (const vst2::VstTimeInfo* time)
{
    if (time == nullptr)
        return;
    // Only a valid, positive, finite tempo is taken, and wholeNote follows it at the audio rate.
    if (time->flags & vst2::kVstTempoValid)
    {
        const float t = (float) time->tempo;
        if (t > 0.0f && std::isfinite (t))
        {
            tempo = t;
            wholeNote = audioRate * 240.0f / t;
        }
    }
    const bool playing = (time->flags & vst2::kVstTransportPlaying) != 0;
    // On the edge into playing, including from the unknown state -1, a non-free modulator
    // restarts, the host trigger starts it, and any spring glide stops.
    if (playing && transport != 1)
    {
        if (lazyTrigger != kelvor::trigger::free)
        {
            lazy.restart (lazyMode, lazyTrigger);
            if (lazyTrigger == kelvor::trigger::host)
                lazy.start (lazyMode);
        }
        stopSpring();
    }
    transport = playing ? 1 : 0;
}

void ReferenceEngine::process (const float* inL, const float* inR, float* outL, float* outR, int frames, const vst2::VstTimeInfo* time)
{
    // Denormal handling is set for the whole block.
    const kelvor::DenormalGuard noDenormals;
    beginBlock();
    for (int i = 0; i < frames; ++i)
        processSample (inL[i], inR[i], outL[i], outR[i], time);
}

void ReferenceEngine::processSample (float inL, float inR, float& outL, float& outR, const vst2::VstTimeInfo* time)
{
    if (queued > 0)
        serviceMidi();
    const uint32_t n = counter;

    // counter counts samples since construction, and the masks pick the samples that do the less
    // frequent work. The counter is incremented last, so the very first sample does all of it.
    if ((n & audio::kHousekeepingMask) == 0 && refreshPending)
    {
        refreshPending = false;
        if (editorOpen)
            editorCalls.push_back ({ EditorCall::refresh, 0, {} });
    }
    if ((n & audio::kModeCacheMask) == 0)
    {
        tempoSync = on (slot::lazyTempoSync);
        if (step (slot::lazyMode) != lazyMode)
        {
            lazyMode = step (slot::lazyMode);
            lazy.restart (lazyMode, lazyTrigger);
        }
    }

    // The pan slider's display value.
    float q = clamp (2.0f * current[slot::disruptAmount] - 1.0f, -1.0f, 1.0f);
    // Rounds to the nearest 1/divisor: divisor 4 and q 0.3 give floor(1.7)/4 = 0.25. The divisor
    // used is the one cached at the last control pass.
    if (quantization != 0)
        q = std::floor (q * (float) divisor + 0.5f) / (float) divisor;
    // Smoothed for an open editor; without one it is the target itself.
    shownPan = editorOpen ? (shownPan - q) * audio::kQuantizedPanSmooth + q : q;

    if ((n & audio::kControlCacheMask) == 0)
    {
        readHostTime (time);
        quantization = step (slot::quantization);
        divisor = kelvor::kQuantizationDivisors[(size_t) quantization];
        const int spring = step (slot::springTime);
        // The spring starts when its time step leaves off, or when the rest position changes while
        // the spring is on.
        const bool wasOff = springTime == kelvor::springStep::off;
        springTime = spring;
        if (wasOff && spring != kelvor::springStep::off)
            startSpring();
        const int rest = step (slot::restPosition);
        if (rest != restPosition && springTime != kelvor::springStep::off)
            startSpring();
        restPosition = rest;
        // Turning the modulator on restarts it; turning it off hands the pan to the spring.
        if (on (slot::lazyModeOn) != lazyOn)
        {
            lazyOn = on (slot::lazyModeOn);
            if (lazyOn)
                lazy.restart (lazyMode, lazyTrigger);
            else
                startSpring();
        }
    }

    // Pan position.
    const float left = 0.5f * program[slot::disruptLeft];
    // left lies in [0, 0.5] and right in [0.5, 1], set by the two disrupt slots.
    const float right = 0.5f * program[slot::disruptRight] + 0.5f;
    float pos;
    if (lazyOn)
    {
        lazy.setSmoothing (audio::kLazySmoothing);
        lazyPhase = audio::kParamSmoothA * lazyPhase + audio::kParamSmoothB * current[slot::lazyPhase];
        lazy.offset = lazyPhase;
        lazy.setRate (current[slot::lazySpeed], tempoSync, tempo, 1.0f);
        const float x = lazy.output (lazyMode);
        // Constant time maps each half of the cycle onto one side, and both halves meet at 0.5
        // whatever the width: with left 0.2, x 0.25 gives 0.35 and x 0.5 gives 0.5.
        if (on (slot::lazyConstantTime))
            pos = x < 0.5f ? left + (1.0f - 2.0f * left) * x : right + (1.0f - 2.0f * right) * (1.0f - x);
        else
            pos = left + x * (right - left);
        current[slot::disruptAmount] = program[slot::disruptAmount] = pos;
    }
    else if (springActive)
    {
        const float from = springPosition;
        pos = from + springRate;
        // When resting at the centre, a step that reaches or crosses 0.5 from either side snaps
        // there and ends the glide.
        if (restPosition == kelvor::restStep::centre && ((pos >= audio::kCentre && from < audio::kCentre) || (pos <= audio::kCentre && from > audio::kCentre)))
        {
            pos = audio::kCentre;
            stopSpring();
        }
        pos = clamp (pos, left, right);
        springPosition = pos;
        current[slot::disruptAmount] = program[slot::disruptAmount] = pos;
    }
    else
        pos = current[slot::disruptAmount];
    // A position outside the bounds is pulled to the nearer bound in the parameter, and the gains
    // below use that bounded value.
    if (pos < left)
        current[slot::disruptAmount] = program[slot::disruptAmount] = left;
    if (pos > right)
        current[slot::disruptAmount] = program[slot::disruptAmount] = right;

    if ((n & audio::kModeCacheMask) == 0 && editorOpen)
        editorCalls.push_back ({ EditorCall::parameter, slot::disruptAmount, { current[slot::disruptAmount], 0, 0, 0 } });
    const float pan = clamp01 (current[slot::disruptAmount]);

    // Doppler.
    float dL = inL, dR = inR, vf = 1.0f;
    if (on (slot::dopplerOn))
    {
        // d is 0 at the centre and 1 at either edge, so pan 0.75 gives 0.5. The delay grows by
        // sqrt(d² + 1), about 1.41 times at the edges.
        const float d = clamp01 (2.0f * std::fabs (pan - audio::kCentre));
        dopplerAmount = audio::kParamSmoothA * dopplerAmount + audio::kParamSmoothB * current[slot::dopplerAmount];
        const float delay = std::max (audio::kDopplerMinDelay, std::sqrt (d * d + 1.0f) * audio::kDopplerSeconds * dopplerAmount * audioRate);
        doppler.setDelay (delay, delay);
        doppler.process (inL, inR, dL, dR);
        const float p19 = current[slot::dopplerVolume];
        // With the Doppler volume slot at 1, the level is 1 - d, silent at the edges; at 0 the
        // level stays 1.
        vf = clamp01 ((1.0f - d) * p19 + (1.0f - p19));
    }

    // Volume.
    volume = audio::kParamSmoothA * volume + audio::kParamSmoothB * current[slot::volume];
    const float u = clamp01 (volume);
    // Below kVolumeSilence the output is muted; above it, the gain is exponential in the smoothed
    // volume.
    const float gain = u < audio::kVolumeSilence ? 0.0f : std::exp2 (audio::kVolumeLawA * u - audio::kVolumeLawB);

    // Pan law.
    leftGain = audio::kPanSmoothA * leftGain + (audio::kPanSmoothB * vf) * clamp01 (2.0f - 2.0f * pan);
    rightGain = audio::kPanSmoothA * rightGain + (audio::kPanSmoothB * vf) * clamp01 (2.0f * pan);

    // Bypass passes the input through, and the result is still clipped below.
    if (on (slot::bypass))
    {
        outL = inL;
        outR = inR;
    }
    else
    {
        outL = dL * gain * leftGain;
        outR = dR * gain * rightGain;
    }
    const float clip = audio::kClip;
    // NaN fails both comparisons and comes out as -clip.
    outL = outL > clip ? clip : (outL >= -clip ? outL : -clip);
    outR = outR > clip ? clip : (outR >= -clip ? outR : -clip);

    if ((n & audio::kMeterMask) == 0)
    {
        // Meters are smoothed on the samples kMeterMask picks; the editor gets them, scaled for
        // display, only on samples kMeterEditorMask also picks.
        const float levels[4] = { audio::meterInput (inL), audio::meterInput (inR), audio::meterInput (outL), audio::meterInput (outR) };
        for (size_t k = 0; k < 4; ++k)
            meter[k] = audio::kMeterA * meter[k] + audio::kMeterB * levels[k];
        const float scale = audio::kMeterDisplayScale;
        if ((n & audio::kMeterEditorMask) == 0 && editorOpen)
            editorCalls.push_back ({ EditorCall::meters, 0, { meter[0] * scale, meter[1] * scale, meter[2] * scale, meter[3] * scale } });
    }
    ++counter;
}
} // namespace audiotest
