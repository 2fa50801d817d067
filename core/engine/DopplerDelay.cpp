#include "core/engine/DopplerDelay.h"

#include <algorithm>
#include <unistd.h>

namespace kelvor
{
namespace
{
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
    const long pageSize = ::sysconf (_SC_PAGESIZE);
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
    pushBack (0.0, left, right);
    acc_ = 0.0;
    step_ = 0.0;
    requested_ = 100.0f;
    effective_ = 0.0f;
    delaySet_ = false;
}

void DopplerDelay::setDelay (float delay) noexcept
{
    requested_ = delay;
    effective_ = std::clamp (delay, kMinDelay, kMaxDelay);
    step_ = kSpan / (double) effective_;
    delaySet_ = true;
}

void DopplerDelay::popFront() noexcept
{
    head_ = wrap (head_ + 1);
    --count_;
}

void DopplerDelay::pushBack (double stamp, double left, double right) noexcept
{
    // The queue cannot fill while a delay is set (see kCapacity); only a line
    // processed with no delay set, whose accumulator stands still, keeps
    // growing. Its oldest entry is dropped then instead of overrunning the ring.
    if (count_ == kCapacity)
        popFront();
    const std::size_t at = wrap (head_ + count_);
    stamps_[at] = stamp;
    samples_[2 * at] = left;
    samples_[2 * at + 1] = right;
    ++count_;
}

inline void DopplerDelay::step (float inL, float inR, float& outL, float& outR) noexcept
{
    acc_ += step_;
    outL = outR = 0.0f;
    if (acc_ >= kSpan)
    {
        const double t = acc_ - kSpan;
        // Drop the entries older than the read time; a read needs the entry
        // before it, the one after it and the one being written.
        while (count_ >= 3 && t >= stamps_[wrap (head_ + 1)])
            popFront();
        if (count_ >= 3)
        {
            const std::size_t i0 = head_, i1 = wrap (head_ + 1);
            const double s0 = stamps_[i0], span = stamps_[i1] - s0, into = t - s0;
            const double* a = &samples_[2 * i0];
            const double* b = &samples_[2 * i1];
            outL = (float) (a[0] + into * (b[0] - a[0]) / span);
            outR = (float) (a[1] + into * (b[1] - a[1]) / span);
        }
    }
    const float left = std::clamp (inL + kBias, -kSampleLimit, kSampleLimit);
    const float right = std::clamp (inR + kBias, -kSampleLimit, kSampleLimit);
    pushBack (acc_, (double) left, (double) right);
}

void DopplerDelay::process (float inL, float inR, float& outL, float& outR) noexcept
{
    step (inL, inR, outL, outR);
}

void DopplerDelay::process (const float* inL, const float* inR, const float* delays, float* outL, float* outR, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        // A delay equal to the one set changes nothing: skip its division.
        if (! delaySet_ || delays[k] != requested_)
            setDelay (delays[k]);
        step (inL[k], inR[k], outL[k], outR[k]);
    }
}
} // namespace kelvor
