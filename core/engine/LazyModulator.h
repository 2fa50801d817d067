#pragma once
// LazyModulator: the slow oscillator that sweeps the pan position in lazy
// mode. A phase in cycles (0 <= phase < 1) advances per sample while running
// and selects a value of a 131072-entry sine table; the twelve shapes turn it
// into an output in 0..1 (0 = left limit, 1 = right limit). The speed is free
// in hertz or a note value at the host tempo; a trigger decides whether a
// restart leaves it running or parks it at the shape's start until a note,
// the transport or a controller starts it.
//
// Audio thread: output, the cursor, start, stop, triggerValue and the
// setters never allocate. initialize allocates the sine table the first time
// only (the constructor already does so), so the engine may call it from any
// thread. A run of samples goes through a Cursor: a copy of the oscillator's
// state that the caller's own loop advances sample by sample, so that the
// state and the caller's work on each sample stay in registers.

#include "core/engine/LazyTables.h"

#include <cmath>
#include <cstdint>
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

    /// The position in the cycle (0 <= b < 1) of a phase shifted by an offset.
    static float cyclePosition (float phase, float offset) noexcept
    {
        const float x = 10.0f + phase + offset;
        // x − trunc(x); sums of phases and offsets lie in [0, 2^23), where
        // the integer conversion is the truncation.
        const float b = x - ((x >= 0.0f && x < 8388608.0f) ? (float) (int32_t) x : std::trunc (x));
        // b is in [0, 1) for every finite phase and offset; a non-finite one
        // must still not index outside the table.
        return b >= 0.0f ? b : 0.0f;
    }
    /// A shape's value at the cycle position b.
    static float shapeValue (const float* sine, const LazyShape& shape, float b) noexcept
    {
        return shape.at (shape.saw ? b : sine[(int) (kSineIndexScale * b)]);
    }

    /// `count` outputs, exactly as `count` calls of output() with the phase
    /// offsets offsets[k] (or `offset` for all when `offsets` is null): the
    /// phases sample by sample, the shape values four at a time, then the
    /// smoothing sample by sample.
    void outputs (int mode, const float* offsets, float offset, float* out, int count) noexcept;

    /// The oscillator's state for a run of samples in one mode: next(offset)
    /// gives the output of one sample exactly as output() would with that
    /// phase offset; LazyModulator::finish takes the state back.
    class Cursor
    {
    public:
        float next (float offset) noexcept
        {
            if (running)
            {
                phase += increment;
                if (phase >= 1.0f)
                    phase -= std::trunc (phase);
            }
            float y = shapeValue (sine, shape, cyclePosition (phase, offset));
            if (smoothing && ! fresh)
                y = y + (previous - y) * coefficient;
            previous = y;
            fresh = false;
            lastOffset = offset;
            return y;
        }

    private:
        friend class LazyModulator;
        const float* sine;
        LazyShape shape;
        bool running, smoothing, fresh;
        float increment, coefficient, phase, previous, lastOffset;
    };

    Cursor cursor (int mode) const noexcept
    {
        Cursor c;
        const int m = validLazyMode (mode);
        c.sine = sine_.get();
        c.shape = kLazyShapes[(size_t) m];
        c.running = running_;
        // The smoothed shapes are smoothed only while running.
        c.smoothing = lazyModeSmoothed (m) && running_;
        c.fresh = fresh_;
        c.increment = increment_;
        c.coefficient = coefficient_;
        c.phase = phase_;
        c.previous = previous_;
        c.lastOffset = phaseOffset_;
        return c;
    }
    void finish (const Cursor& c) noexcept
    {
        phase_ = c.phase;
        previous_ = c.previous;
        fresh_ = c.fresh;
        phaseOffset_ = c.lastOffset;
    }

    /// Advances one sample (when running) and returns the shape value, 0..1.
    float output (int mode) noexcept
    {
        Cursor c = cursor (mode);
        const float y = c.next (phaseOffset_);
        finish (c);
        return y;
    }

    bool isRunning() const noexcept { return running_; }
    float phase() const noexcept { return phase_; }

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
} // namespace kelvor
