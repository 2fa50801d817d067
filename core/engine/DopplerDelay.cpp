#include "core/engine/DopplerDelay.h"

#include "core/engine/FloatLimits.h"

#include <algorithm>
#include <cstring>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace kelvor
{
namespace
{
/// The delay the line works with: 1..262143 samples.
float limitDelay (float delay) noexcept { return clampFloat (delay, DopplerDelay::kMinDelay, DopplerDelay::kMaxDelay); }

/// Accumulator advance per sample at a delay: 100 units in `effective` samples.
double stepFor (float effective) noexcept { return DopplerDelay::kSpan / (double) effective; }

/// The reads' (left, right) pairs as floats into the two outputs, four
/// samples at a time.
void splitPairs (const DopplerDelay::Pair* pairs, float* outL, float* outR, int count) noexcept
{
    using Two = float __attribute__ ((vector_size (8)));
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const Two p0 = __builtin_convertvector (pairs[k], Two), p1 = __builtin_convertvector (pairs[k + 1], Two);
        const Two p2 = __builtin_convertvector (pairs[k + 2], Two), p3 = __builtin_convertvector (pairs[k + 3], Two);
        const Lanes first = __builtin_shufflevector (p0, p1, 0, 1, 2, 3), second = __builtin_shufflevector (p2, p3, 0, 1, 2, 3);
        storeLanes (outL + k, __builtin_shufflevector (first, second, 0, 2, 4, 6));
        storeLanes (outR + k, __builtin_shufflevector (first, second, 1, 3, 5, 7));
    }
    for (; k < count; ++k)
    {
        outL[k] = (float) pairs[k][0];
        outR[k] = (float) pairs[k][1];
    }
}

std::size_t wrap (std::size_t i) noexcept
{
    return i >= DopplerDelay::kCapacity ? i - DopplerDelay::kCapacity : i;
}

/// Writes one byte of every page of a fresh allocation, so that the pages are
/// mapped now and not by the audio thread's first write to them (the ring is
/// about 6 MB: a page fault for every 4 KB the first time round).
template <typename T>
std::unique_ptr<T[]> allocateTouched (std::size_t count)
{
    auto block = std::make_unique_for_overwrite<T[]> (count);
#ifdef _WIN32
    const long pageSize = 4096; // the page size of every x86-64 Windows
#else
    const long pageSize = ::sysconf (_SC_PAGESIZE);
#endif
    const std::size_t stride = pageSize > 0 ? (std::size_t) pageSize : 4096;
    volatile unsigned char* bytes = reinterpret_cast<unsigned char*> (block.get());
    for (std::size_t i = 0; i < count * sizeof (T); i += stride)
        bytes[i] = 0;
    return block;
}
} // namespace

DopplerDelay::DopplerDelay() : stamps_ (allocateTouched<double> (kCapacity)), samples_ (allocateTouched<double> (2 * kCapacity))
{
    initialize (44100.0f);
}

void DopplerDelay::initialize (float sampleRate) noexcept
{
    sampleRate_ = std::max (sampleRate, 1000.0f);
    // Keep only the oldest entry (a fresh line gets a silent one). Its stamp
    // belongs to the old time axis and could lie at or after the new stamps,
    // which would make the first interpolation divide by a zero or negative
    // span; it is put at the start of the new axis, where the accumulator
    // restarts, so the stamps never decrease.
    const double left = count_ > 0 ? samples_[2 * head_] : 0.0;
    const double right = count_ > 0 ? samples_[2 * head_ + 1] : 0.0;
    head_ = 0;
    count_ = 0;
    pushBack (head_, count_, 0.0, left, right);
    acc_ = 0.0;
    step_ = 0.0;
    requested_ = 100.0f;
    effective_ = 0.0f;
    delaySet_ = false;
}

void DopplerDelay::setDelay (float delay) noexcept
{
    requested_ = delay;
    effective_ = limitDelay (delay);
    step_ = stepFor (effective_);
    delaySet_ = true;
}

inline void DopplerDelay::pushBack (std::size_t& head, std::size_t& stored, double stamp, double left, double right) noexcept
{
    // The queue cannot fill while a delay is set (see kCapacity); only a line
    // processed with no delay set, whose accumulator stands still, keeps
    // growing. Its oldest entry is dropped then instead of overrunning the ring.
    if (stored == kCapacity)
    {
        head = wrap (head + 1);
        --stored;
    }
    const std::size_t at = wrap (head + stored);
    stamps_[at] = stamp;
    samples_[2 * at] = left;
    samples_[2 * at + 1] = right;
    ++stored;
}

inline void DopplerDelay::writePiece (std::size_t at, const double* stamps, const float* left, const float* right, int count) noexcept
{
    // In at most two stretches: up to the end of the ring, then from its start.
    const int first = (int) std::min ((std::size_t) count, kCapacity - at);
    writeStretch (at, stamps, left, right, first);
    writeStretch (0, stamps + first, left + first, right + first, count - first);
}

inline void DopplerDelay::writeStretch (std::size_t at, const double* stamps, const float* left, const float* right, int count) noexcept
{
    double* stamp = stamps_.get() + at;
    double* pair = samples_.get() + 2 * at;
    int k = 0;
    // Four samples of each channel at a time: interleaved into (left, right)
    // pairs and widened to doubles, exactly as one at a time.
    for (; k + 4 <= count; k += 4)
    {
        const Lanes l = loadLanes (left + k), r = loadLanes (right + k);
        const Lanes first = __builtin_shufflevector (l, r, 0, 4, 1, 5), second = __builtin_shufflevector (l, r, 2, 6, 3, 7);
        const Pair pairs[4] = { __builtin_convertvector (__builtin_shufflevector (first, first, 0, 1), Pair),
                                __builtin_convertvector (__builtin_shufflevector (first, first, 2, 3), Pair),
                                __builtin_convertvector (__builtin_shufflevector (second, second, 0, 1), Pair),
                                __builtin_convertvector (__builtin_shufflevector (second, second, 2, 3), Pair) };
        std::memcpy (pair + 2 * k, pairs, sizeof pairs);
        std::memcpy (stamp + k, stamps + k, 4 * sizeof (double));
    }
    for (; k < count; ++k)
    {
        stamp[k] = stamps[k];
        pair[2 * k] = (double) left[k];
        pair[2 * k + 1] = (double) right[k];
    }
}

inline DopplerDelay::Pair DopplerDelay::interpolate (std::size_t head, std::size_t next, double t) const noexcept
{
    const double s0 = stamps_[head];
    const double into = t - s0, span = stamps_[next] - s0;
    Pair a, b;
    std::memcpy (&a, &samples_[2 * head], sizeof a);
    std::memcpy (&b, &samples_[2 * next], sizeof b);
    return a + Pair { into, into } * (b - a) / Pair { span, span };
}

inline DopplerDelay::Pair DopplerDelay::read (std::size_t& head, std::size_t& next, std::size_t& stored, double acc) const noexcept
{
    if (acc < kSpan)
        return Pair { 0.0, 0.0 };
    const double t = acc - kSpan;
    // Drop the entries older than the read time; a read needs the entry
    // before it, the one after it and the one being written.
    const double* stamps = stamps_.get();
    while (stored >= 3 && t >= stamps[next])
    {
        head = next;
        --stored;
        next = wrap (head + 1);
    }
    if (stored < 3)
        return Pair { 0.0, 0.0 };
    return interpolate (head, next, t);
}

inline DopplerDelay::Pair DopplerDelay::readFilled (std::size_t& head, std::size_t& next, double acc) const noexcept
{
    const double t = acc - kSpan;
    const double* stamps = stamps_.get();
    while (t >= stamps[next])
    {
        head = next;
        next = wrap (head + 1);
    }
    return interpolate (head, next, t);
}

template <bool setsDelay, typename DelayAt>
inline void DopplerDelay::run (const float* inL, const float* inR, DelayAt delayAt, float* outL, float* outR, int count) noexcept
{
    std::size_t head = head_, stored = count_;
    double acc = acc_, step = step_;
    float requested = requested_, effective = effective_;
    bool delaySet = delaySet_;

    // In pieces of up to 16 samples: the inputs limited to ±100 (with the
    // bias) four at a time, then the line sample by sample.
    constexpr int kPiece = 16;
    alignas (16) float limitedL[kPiece], limitedR[kPiece];
    alignas (16) float effectiveAt[kPiece] = {};
    alignas (16) double stepAt[kPiece];
    alignas (16) double accAt[kPiece];
    Pair readAt[kPiece];
    for (int done = 0; done < count; done += kPiece)
    {
        const int n = count - done < kPiece ? count - done : kPiece;
        int k = 0;
        for (; k + 4 <= n; k += 4)
        {
            const Lanes bias = splat (kBias), low = splat (-kSampleLimit), high = splat (kSampleLimit);
            storeLanes (limitedL + k, clampLanes (loadLanes (inL + done + k) + bias, low, high));
            storeLanes (limitedR + k, clampLanes (loadLanes (inR + done + k) + bias, low, high));
        }
        for (; k < n; ++k)
        {
            limitedL[k] = clampFloat (inL[done + k] + kBias, -kSampleLimit, kSampleLimit);
            limitedR[k] = clampFloat (inR[done + k] + kBias, -kSampleLimit, kSampleLimit);
        }
        if constexpr (setsDelay)
        {
            // Each sample's limited delay and step, two divisions at a time.
            for (k = 0; k < n; ++k)
                effectiveAt[k] = limitDelay (delayAt (done + k));
            for (k = 0; k < n; k += 2)
            {
                const Pair steps = Pair { kSpan, kSpan } / Pair { (double) effectiveAt[k], (double) effectiveAt[k + 1] };
                std::memcpy (stepAt + k, &steps, sizeof steps);
            }
        }

        if ((setsDelay || delaySet) && stored + (std::size_t) n <= kCapacity)
        {
            // The usual case: a delay is set and the piece fits in the ring.
            // The accumulator's steps come first, then the piece's entries are
            // written, then the reads: a read looks only at the entries before
            // its own sample's (`stored` counts them), so writing ahead
            // changes no read, and no entry is dropped to make room.
            if constexpr (setsDelay)
            {
                // A step is a function of the delay alone, so a delay equal to
                // the one set has the step it had: every sample takes its own.
                for (k = 0; k < n; ++k)
                {
                    acc += stepAt[k];
                    accAt[k] = acc;
                }
                requested = delayAt (done + n - 1);
                effective = effectiveAt[n - 1];
                step = stepAt[n - 1];
                delaySet = true;
            }
            else
            {
                for (k = 0; k < n; ++k)
                {
                    acc += step;
                    accAt[k] = acc;
                }
            }
            const std::size_t tail = wrap (head + stored);
            writePiece (tail, accAt, limitedL, limitedR, n);
            std::size_t next = wrap (head + 1);
            // A read drops entries only up to the one two before its own
            // sample's (the entry before the read time, the one after it, the
            // one being written). When the line has filled, holds at least
            // three entries and the piece's reads all lie more than 100 units
            // after the stamp two before the piece (delays above about 18
            // samples), no read comes near that limit: the reads need no
            // count of the entries and are never silent.
            if (stored >= 3 && accAt[0] >= kSpan && accAt[n - 1] - kSpan < stamps_[wrap (tail + kCapacity - 2)])
            {
                const std::size_t headBefore = head;
                for (k = 0; k < n; ++k)
                    readAt[k] = readFilled (head, next, accAt[k]);
                stored += (std::size_t) n - wrap (head + kCapacity - headBefore);
            }
            else
            {
                for (k = 0; k < n; ++k)
                {
                    readAt[k] = read (head, next, stored, accAt[k]);
                    ++stored; // the entry of this sample, written above
                }
            }
            splitPairs (readAt, outL + done, outR + done, n);
            continue;
        }

        for (k = 0; k < n; ++k)
        {
            if constexpr (setsDelay)
            {
                // A delay equal to the one set changes nothing: skip its division.
                const float delay = delayAt (done + k);
                if (! delaySet || delay != requested)
                {
                    requested = delay;
                    effective = effectiveAt[k];
                    step = stepAt[k];
                    delaySet = true;
                }
            }
            acc += step;
            std::size_t next = wrap (head + 1);
            const Pair r = read (head, next, stored, acc);
            outL[done + k] = (float) r[0];
            outR[done + k] = (float) r[1];
            pushBack (head, stored, acc, (double) limitedL[k], (double) limitedR[k]);
        }
    }
    head_ = head;
    count_ = stored;
    acc_ = acc;
    step_ = step;
    requested_ = requested;
    effective_ = effective;
    delaySet_ = delaySet;
}

void DopplerDelay::process (float inL, float inR, float& outL, float& outR) noexcept
{
    run<false> (&inL, &inR, [] (int) { return 0.0f; }, &outL, &outR, 1);
}

void DopplerDelay::process (const float* inL, const float* inR, const float* delays, float* outL, float* outR, int count) noexcept
{
    run<true> (inL, inR, [delays] (int k) { return delays[k]; }, outL, outR, count);
}

void DopplerDelay::process (const float* inL, const float* inR, float delay, float* outL, float* outR, int count) noexcept
{
    // A delay equal to the one set changes nothing: skip its division.
    if (! delaySet_ || delay != requested_)
        setDelay (delay);
    run<false> (inL, inR, [] (int) { return 0.0f; }, outL, outR, count);
}
} // namespace kelvor
