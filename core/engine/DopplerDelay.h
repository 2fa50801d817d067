#pragma once
// DopplerDelay: the variable delay of the Doppler stage, two channels.
//
// The line keeps a queue of (stamp, left sample, right sample) entries. The
// stamp is a time accumulator that advances by 100 / delay per sample; the
// output is read 100 accumulator units back, by linear interpolation between
// the two stored entries around that time. With a constant delay of D samples
// this is the input D samples ago; while the delay shrinks the read runs
// faster (pitch up), while it grows slower (pitch down), the way a passing
// sound source sounds.
//
// Both channels always get the same delay (the pan processor sets one delay
// from the pan position), so they share one accumulator and one stamp per
// stored pair: each channel reads exactly what a line of its own would.
//
// The queue is a ring allocated and written once at construction, large
// enough for the longest delay (262143 samples) plus the pairs around the
// read time, so processing never allocates and never meets a page of memory
// for the first time.

#include <cstddef>
#include <memory>

namespace kelvor
{
class DopplerDelay
{
public:
    /// A stereo pair of samples, computed together.
    using Pair = double __attribute__ ((vector_size (16)));

    static constexpr float kMinDelay = 1.0f;
    static constexpr float kMaxDelay = 262143.0f;
    /// Entries the queue can hold: the longest delay plus the entry before
    /// the read time, the new entry and a margin for rounding of the stamps.
    static constexpr std::size_t kCapacity = 262143 + 16;
    /// Accumulator units between the write time and the read time.
    static constexpr double kSpan = 100.0;
    /// Added to every stored sample so that a silent line does not decay
    /// into denormal numbers.
    static constexpr float kBias = 1e-15f;
    /// Stored samples are limited to ±100.
    static constexpr float kSampleLimit = 100.0f;

    DopplerDelay();

    /// Sample rate (at least 1000). Cuts the queue to its oldest entry, which
    /// is moved to the start of the restarted time axis; the accumulator
    /// restarts at 0 and the delay must be set again before processing.
    void initialize (float sampleRate) noexcept;

    /// Delay of both channels in samples, limited to 1..262143.
    void setDelay (float delay) noexcept;

    /// One stereo sample in, one out, at the delay last set. The output is
    /// silent until the line has filled for the first time and whenever a
    /// read finds fewer than three stored entries (delays below 3 samples).
    void process (float inL, float inR, float& outL, float& outR) noexcept;

    /// `count` samples; sample k first sets the delay delays[k] (unless it is
    /// the delay already set), then processes like the call above.
    void process (const float* inL, const float* inR, const float* delays, float* outL, float* outR, int count) noexcept;
    /// `count` samples at one delay, set first (unless it is set already).
    void process (const float* inL, const float* inR, float delay, float* outL, float* outR, int count) noexcept;

    float sampleRate() const noexcept { return sampleRate_; }
    /// Stored entries.
    std::size_t queueLength() const noexcept { return count_; }

private:
    /// The loop of every process call; with `setsDelay`, delayAt(k) is the
    /// delay of sample k, otherwise the delay set stays.
    template <bool setsDelay, typename DelayAt>
    void run (const float* inL, const float* inR, DelayAt delayAt, float* outL, float* outR, int count) noexcept;
    /// Writes `count` entries from the ring's index `at` on (the caller
    /// makes sure they fit).
    void writePiece (std::size_t at, const double* stamps, const float* left, const float* right, int count) noexcept;
    /// The same without a wrap: the entries fit before the ring's end.
    void writeStretch (std::size_t at, const double* stamps, const float* left, const float* right, int count) noexcept;
    /// Both channels at the read time t, between the entries `head` and `next`.
    Pair interpolate (std::size_t head, std::size_t next, double t) const noexcept;
    /// The output of a read at the accumulator value `acc` (both channels),
    /// after dropping the entries older than its time from the queue given
    /// by `head` (`next` the index after it) and `stored`. Silent before the
    /// line has filled and with fewer than three entries.
    Pair read (std::size_t& head, std::size_t& next, std::size_t& stored, double acc) const noexcept;
    /// The same read where the caller knows that the line has filled and
    /// that the read stays clear of the newest entries (no count needed).
    Pair readFilled (std::size_t& head, std::size_t& next, double acc) const noexcept;
    /// Appends an entry to the queue given by `head` and `stored`.
    void pushBack (std::size_t& head, std::size_t& stored, double stamp, double left, double right) noexcept;

    float sampleRate_ = 44100.0f;
    std::unique_ptr<double[]> stamps_;  // kCapacity stamps
    std::unique_ptr<double[]> samples_; // kCapacity (left, right) pairs
    std::size_t head_ = 0;              // index of the oldest entry
    std::size_t count_ = 0;             // entries stored
    bool delaySet_ = false;             // a delay was set since initialize
    float requested_ = 100.0f;
    float effective_ = 0.0f;
    double step_ = 0.0;
    double acc_ = 0.0;
};
} // namespace kelvor
