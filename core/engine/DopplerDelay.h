#pragma once
// DopplerDelay: the variable delay of the Doppler stage, two channels.
//
// Each channel keeps a queue of (stamp, sample) pairs. The stamp is a time
// accumulator that advances by 100 / delay per sample; the output is read 100
// accumulator units back, by linear interpolation between the two stored
// pairs around that time. With a constant delay of D samples this is the input
// D samples ago; while the delay shrinks the read runs faster (pitch up), while
// it grows slower (pitch down), the way a passing sound source sounds.
//
// The queues are rings allocated once at construction, large enough for the
// longest delay (262143 samples) plus the pairs around the read time, so
// nothing is ever allocated while processing.

#include <cstddef>
#include <memory>

namespace kelvor
{
class DopplerDelay
{
public:
    static constexpr float kMinDelay = 1.0f;
    static constexpr float kMaxDelay = 262143.0f;
    /// Pairs a queue can hold: the longest delay plus the pair before the
    /// read time, the new pair and a margin for rounding of the stamps.
    static constexpr std::size_t kCapacity = 262143 + 16;

    DopplerDelay();

    /// Sample rate (at least 1000). Cuts each queue to its oldest pair, which
    /// is moved to the start of the restarted time axis; the accumulators
    /// restart at 0 and the delays must be set again before processing.
    void initialize (float sampleRate) noexcept;

    /// Delay of each channel in samples, limited to 1..262143.
    void setDelay (float delayL, float delayR) noexcept;

    /// One stereo sample in, one out. The output is silent until the line has
    /// filled for the first time and whenever a read finds fewer than three
    /// stored pairs (delays below 3 samples).
    void process (float inL, float inR, float& outL, float& outR) noexcept;

    float sampleRate() const noexcept { return sampleRate_; }
    /// Stored pairs of channel 0 (left) or 1 (right).
    std::size_t queueLength (int channel) const noexcept;

private:
    struct Pair
    {
        double stamp;
        double sample;
    };

    struct Channel
    {
        std::unique_ptr<Pair[]> ring;
        std::size_t head = 0;  // index of the oldest pair
        std::size_t count = 0; // pairs stored
        float requested = 100.0f;
        float effective = 0.0f;
        double step = 0.0;
        double acc = 0.0;

        const Pair& at (std::size_t i) const noexcept;
        void popFront() noexcept;
        void pushBack (double stamp, double sample) noexcept;
        float read() noexcept;
        void setDelay (float delay) noexcept;
        void reset() noexcept;
    };

    float sampleRate_ = 44100.0f;
    Channel channels_[2];
};
} // namespace kelvor
