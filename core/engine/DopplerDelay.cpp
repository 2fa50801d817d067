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

template <bool setsDelay, typename DelayAt>
inline void DopplerDelay::run (const float* inL, const float* inR, DelayAt delayAt, float* outL, float* outR, int count) noexcept
{
    // Both channels' samples of an entry are one pair of doubles: the
    // interpolation computes them together, each exactly as on its own.
    using Pair = double __attribute__ ((vector_size (16)));
    const double* stamps = stamps_.get();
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

            float left = 0.0f, right = 0.0f;
            if (acc >= kSpan)
            {
                const double t = acc - kSpan;
                // Drop the entries older than the read time; a read needs the
                // entry before it, the one after it and the one being written.
                std::size_t next = wrap (head + 1);
                while (stored >= 3 && t >= stamps[next])
                {
                    head = next;
                    --stored;
                    next = wrap (head + 1);
                }
                if (stored >= 3)
                {
                    const double s0 = stamps[head];
                    const double into = t - s0, span = stamps[next] - s0;
                    Pair a, b;
                    std::memcpy (&a, &samples_[2 * head], sizeof a);
                    std::memcpy (&b, &samples_[2 * next], sizeof b);
                    const Pair read = a + Pair { into, into } * (b - a) / Pair { span, span };
                    left = (float) read[0];
                    right = (float) read[1];
                }
            }
            outL[done + k] = left;
            outR[done + k] = right;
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
