#pragma once
// PanProcessor: the audio path. It owns the audio thread's state (the
// smoothing states, the lazy modulator, the spring return, the Doppler
// stage, the meters, the step caches, the run's work area) and computes a
// block in runs (PanProcessor.cpp). The engine owns one and calls `process`
// once per block; the other threads reach it only through the few calls
// below that store a value or set a flag for its next block.
//
// Threads: `process` and the MIDI reactions run on the audio thread.
// setSampleRate, resetToProgram, requestRuntimeReset, startSpring,
// stopSpring and the readers marked "any thread" may be called from any
// thread: the floats they share go through loadSlot/storeSlot, and work for
// the audio thread is handed over through flags taken at its next block.

#include "core/engine/AudioRun.h"
#include "core/engine/DopplerDelay.h"
#include "core/engine/LazyModulator.h"
#include "core/model/Slots.h"

#include "vst2/Abi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

namespace kelvor
{
class EditorLink;
class HostReport;
class MidiEventPool;
class ParameterValues;

/// What the pan processor asks of the engine that owns it. Every call comes
/// from the audio thread and must not allocate, lock or wait.
class AudioPathLink
{
public:
    virtual ~AudioPathLink() = default;
    /// The start of a block, after a new sample rate is taken and before a
    /// program switch is applied: the engine carries out deferred preset loads.
    virtual void blockStarts() noexcept = 0;
    /// The 16384-sample mark: the engine's own housekeeping (bank change,
    /// editor refresh).
    virtual void housekeepingMark() noexcept = 0;
    /// The host's time information (null when the host gives none).
    virtual const vst2::VstTimeInfo* hostTime (vst2::VstInt32 filter) noexcept = 0;
    /// The editor, when it is open and built (else null).
    virtual EditorLink* visibleEditor() const noexcept = 0;
    /// A MIDI event whose time has come.
    virtual void midiEvent (const vst2::VstMidiEvent& e) noexcept = 0;
};

class PanProcessor
{
public:
    PanProcessor (ParameterValues& values, HostReport& report, MidiEventPool& midi, AudioPathLink& link) noexcept;

    PanProcessor (const PanProcessor&) = delete;
    PanProcessor& operator= (const PanProcessor&) = delete;

    /// One block: the pending requests of other threads, then the runs
    /// (MIDI is serviced at the first sample of each run). Null buffers or
    /// no frames: only the requests.
    void process (const float* const* inputs, float* const* outputs, int frames) noexcept;

    // ---- requests from other threads ----
    /// A rate of at least 100 Hz; the modulator and the delay line follow at
    /// the next block.
    void setSampleRate (float rate) noexcept;
    /// After a program switch the audio state follows the new values without
    /// glide: the display value and the spring position at once, the rest at
    /// the next block.
    void resetToProgram() noexcept;
    /// "Reset Everything": forget the transport state, restart the modulator
    /// and release the held notes at the next block.
    void requestRuntimeReset() noexcept { runtimeResetPending.store (true, std::memory_order_release); }
    /// The spring return starts from the present pan towards the rest position.
    void startSpring() noexcept;
    void stopSpring() noexcept;

    // ---- MIDI reactions (audio thread) ----
    void noteOn (int note) noexcept;
    void noteOff (int note) noexcept;
    /// Pitch bend, by its most significant 7 bits.
    void pitchBend (int msb) noexcept;
    void controller (int number, int value) noexcept;

    // ---- readers (any thread) ----
    /// The pan slider's display value on −1..1.
    float quantizedPan() const noexcept;
    bool springActive() const noexcept { return springRunning.load (std::memory_order_relaxed); }
    float tempo() const noexcept { return loadSlot (tempoBpm); }
    float samplesPerWholeNote() const noexcept { return loadSlot (wholeNoteSamples); }

    // ---- readers (audio thread: tests and tools) ----
    const LazyModulator& lazyModulator() const noexcept { return lazy; }
    bool noteHeld (int note) const noexcept { return note >= 0 && note < 128 && heldNotes[(size_t) note]; }
    /// Meters: input L, input R, output L, output R (before the editor's ×4).
    const std::array<float, 4>& meterLevels() const noexcept { return meters; }

private:
    void beginBlock() noexcept;
    void applyPendingRateChange() noexcept;
    void applyPendingProgramReset() noexcept;
    void applyPendingRuntimeReset() noexcept;
    void refreshModeCaches() noexcept;
    void refreshControlCaches() noexcept;
    void readHostTime() noexcept;
    void releaseNotes() noexcept { heldNotes.fill (false); }
    void processRun (const float* inL, const float* inR, float* outL, float* outR, int length) noexcept;
    void panPositions (float panBefore) noexcept;
    void lazyPositions (float left, float right) noexcept;
    void springPositions (float left, float right) noexcept;
    void quantizedPanRun (float panBefore, int quantizationBefore, int divisorBefore) noexcept;
    void dopplerRun() noexcept;
    void volumeRun() noexcept;
    float volumeGain (float smoothed) noexcept;
    void panGainRun() noexcept;
    void outputRun (bool bypassed, const float* fromL, const float* fromR) noexcept;

    ParameterValues& values;
    HostReport& report;
    MidiEventPool& midiPool;
    AudioPathLink& link;

    // Shared with other threads (loadSlot/storeSlot or atomics).
    float tempoBpm = 120.0f;
    float wholeNoteSamples = 240.0f * 44100.0f / 120.0f;
    std::atomic<bool> springRunning { false };
    float springPosition = 0.5f;
    float springRate = 0.0f;
    float quantizedPanValue = 0.0f;
    std::atomic<float> pendingRate { 44100.0f };
    std::atomic<bool> rateChangePending { false };
    std::atomic<bool> programResetPending { false };
    std::atomic<bool> runtimeResetPending { false };

    // The audio thread's alone.
    float smoothedVolume = 0.75f;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    float smoothedLazyPhase = 0.0f;
    float smoothedDopplerAmount = 0.5f;
    int transportState = -1;

    LazyModulator lazy;
    DopplerDelay doppler;
    float audioRate = 44100.0f; ///< the rate the modulator and delay run at
    uint32_t sampleCounter = 0; ///< every processed sample; wraps freely
    AudioRun run;               ///< the work area of the current run
    std::array<float, 4> meters {};
    std::array<bool, 128> heldNotes {};

    // Step caches of the audio loop.
    int cachedQuantization = 0;
    int quantizationDivisor = 0;
    int cachedSpringTime = 0;
    int cachedRestPosition = 0;
    bool cachedLazyOn = false;
    bool cachedTempoSync = true;
    int cachedLazyMode = 0;
    int cachedLazyTrigger = 0;

    // Arguments of the modulator's last setRate and the gain of the last
    // volume: each is recomputed only when it changes.
    float rateSpeed = -1.0f;
    bool rateSync = false;
    float rateTempo = -1.0f;
    float gainVolume = -1.0f;
    float gainValue = 0.0f;

    // An editor shows the pan slider (asked once per block): only then is
    // its display value smoothed sample by sample.
    bool displayShown = false;

    // The host's time information, asked for once per block.
    bool hostTimeAsked = false;
    bool hostTimeApplied = false;
    bool hostTimeKnown = false;
    int32_t hostTimeFlags = 0;
    float hostTempo = 120.0f;
    /// Quantization, spring time, rest position and lazy mode as the control
    /// caches were last made from them (none yet: NaN, which equals nothing).
    static constexpr float kUnseen = std::numeric_limits<float>::quiet_NaN();
    std::array<float, 4> controlValuesSeen { kUnseen, kUnseen, kUnseen, kUnseen };
};
} // namespace kelvor
