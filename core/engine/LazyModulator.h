#pragma once
// LazyModulator: the slow oscillator that sweeps the pan position in lazy
// mode. A phase in cycles (0 <= phase < 1) advances per sample while running
// and selects a value of a 131072-entry sine table; the twelve shapes turn it
// into an output in 0..1 (0 = left limit, 1 = right limit). The speed is free
// in hertz or a note value at the host tempo; a trigger decides whether a
// restart leaves it running or parks it at the shape's start until a note,
// the transport or a controller starts it.
//
// Audio thread: output, render, start, stop, triggerValue and the setters
// never allocate. initialize allocates the sine table the first time only
// (the constructor already does so), so the engine may call it from any
// thread. output and render are defined here so that the audio path inlines
// them and keeps the oscillator's state in registers across a run.

#include "core/engine/LazyTables.h"

#include <cmath>
#include <memory>

namespace kelvor
{
class LazyModulator
{
public:
    static constexpr int kTableSize = 131072;

    LazyModulator();

    /// Sample rate (below 1000 means 44100); clears the whole state, stopped.
    void initialize (float sampleRate);

    /// Parks the phase at the mode's start; only the "Free" trigger (0) leaves
    /// it running, every other trigger waits for its start event.
    void restart (int mode, int trigger) noexcept;
    /// Runs from the mode's start phase (also when already running).
    void start (int mode) noexcept;
    /// Freezes the phase; the output stays at the current shape value.
    void stop() noexcept;
    /// A trigger controller's value: 0 stops a running modulator, any other
    /// value starts a stopped one; otherwise nothing changes.
    void triggerValue (int value, int mode) noexcept;

    /// Shift of the whole shape in cycles (the smoothed phase parameter, 0..1).
    void setPhaseOffset (float offset) noexcept { phaseOffset_ = offset; }
    /// Output smoothing of the smoothed shapes: coefficient 1 - 2^(-16 x).
    void setSmoothing (float x) noexcept;
    /// Speed v (0..1): with tempo sync a note value of the table in
    /// LazyTables.h, one cycle lasting 2 note values plus one sample;
    /// without, 2^(10 v) * 55/4096 cycles per second. `multiplier` scales it.
    void setRate (float speed, bool tempoSync, float tempoBpm, float multiplier) noexcept;

    /// Advances one sample (when running) and returns the shape value, 0..1.
    float output (int mode) noexcept
    {
        float out;
        render (mode, &phaseOffset_, 0, &out, 1);
        return out;
    }

    /// `count` samples of output at once, exactly as many output calls would
    /// give them: sample k uses the phase offset offsets[k * offsetStride]
    /// (a stride of 0 keeps one offset for the whole run). The offset last
    /// used stays set.
    void render (int mode, const float* offsets, int offsetStride, float* out, int count) noexcept;

    bool isRunning() const noexcept { return running_; }
    float phase() const noexcept { return phase_; }

    /// Modes come from clamped step indices; a stray value stays inside the tables.
    static int validMode (int mode) noexcept { return mode < 0 ? 0 : (mode >= kLazyModeCount ? kLazyModeCount - 1 : mode); }

private:
    bool running_ = false;
    bool fresh_ = false; // first output after a start is not smoothed
    float sampleRate_ = 44100.0f;
    float phaseOffset_ = 0.0f;
    float increment_ = 0.0f;
    float phase_ = 0.0f;
    float previous_ = 0.0f;
    float coefficient_ = 0.0f;
    std::unique_ptr<float[]> sine_;
};

inline void LazyModulator::render (int mode, const float* offsets, int offsetStride, float* out, int count) noexcept
{
    if (count <= 0)
        return;
    const int m = validMode (mode);
    // Every shape is base + scale * v, v being the sine value or the saw b.
    const LazyShape shape = kLazyShapes[(size_t) m];
    const bool smoothed = lazyModeSmoothed (m) && running_;
    const float* sine = sine_.get();
    const float increment = increment_, coefficient = coefficient_;
    float phase = phase_, previous = previous_;
    bool fresh = fresh_;
    for (int k = 0; k < count; ++k)
    {
        if (running_)
        {
            phase += increment;
            if (phase >= 1.0f)
                phase -= std::trunc (phase);
        }
        const float x = 10.0f + phase + offsets[k * offsetStride];
        float b = x - std::trunc (x);
        // b is in [0, 1) for every finite phase and offset; a non-finite one
        // (a broken tempo from the host) must still not index outside the table.
        if (! (b >= 0.0f))
            b = 0.0f;
        const float v = shape.saw ? b : sine[(int) (kSineIndexScale * b)];
        float y = shape.base + shape.scale * v;
        if (smoothed && ! fresh)
            y = y + (previous - y) * coefficient;
        previous = y;
        fresh = false;
        out[k] = y;
    }
    phase_ = phase;
    previous_ = previous;
    fresh_ = false;
    phaseOffset_ = offsets[(count - 1) * offsetStride];
}
} // namespace kelvor
