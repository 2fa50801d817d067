#include "core/engine/DopplerDelay.h"

#include <algorithm>

namespace kelvor
{
namespace
{
std::size_t wrap (std::size_t i) noexcept
{
    return i >= DopplerDelay::kCapacity ? i - DopplerDelay::kCapacity : i;
}

// Accumulator units between the write time and the read time.
constexpr double kSpan = 100.0;
// Added to every stored sample so that a silent line does not decay into
// denormal numbers.
constexpr float kBias = 1e-15f;
constexpr float kSampleLimit = 100.0f;
} // namespace

const DopplerDelay::Pair& DopplerDelay::Channel::at (std::size_t i) const noexcept
{
    return ring[wrap (head + i)];
}

void DopplerDelay::Channel::popFront() noexcept
{
    head = wrap (head + 1);
    --count;
}

void DopplerDelay::Channel::pushBack (double stamp, double sample) noexcept
{
    // The queue cannot fill while the delay is set (see kCapacity); only a
    // line processed with no delay set, whose accumulator stands still, keeps
    // growing. Its oldest pair is dropped then instead of overrunning the ring.
    if (count == kCapacity)
        popFront();
    ring[wrap (head + count)] = Pair { stamp, sample };
    ++count;
}

float DopplerDelay::Channel::read() noexcept
{
    const double t = acc - kSpan;
    for (;;)
    {
        if (count < 3)
            return 0.0f;
        const Pair& p0 = at (0);
        const Pair& p1 = at (1);
        if (t >= p1.stamp)
        {
            popFront();
            continue;
        }
        return (float) (p0.sample + (t - p0.stamp) * (p1.sample - p0.sample) / (p1.stamp - p0.stamp));
    }
}

void DopplerDelay::Channel::setDelay (float delay) noexcept
{
    requested = delay;
    effective = std::clamp (delay, kMinDelay, kMaxDelay);
    step = kSpan / (double) effective;
}

void DopplerDelay::Channel::reset() noexcept
{
    // Keep only the oldest pair (a fresh line gets a silent one). Its stamp
    // belongs to the old time axis and could lie at or after the new stamps,
    // which would make the first interpolation divide by a zero or negative
    // span; it is put at the start of the new axis, where the accumulator
    // restarts, so the stamps never decrease.
    const double sample = count > 0 ? at (0).sample : 0.0;
    head = 0;
    count = 0;
    pushBack (0.0, sample);
    acc = 0.0;
    step = 0.0;
    requested = 100.0f;
    effective = 0.0f;
}

DopplerDelay::DopplerDelay()
{
    for (Channel& c : channels_)
        c.ring = std::make_unique_for_overwrite<Pair[]> (kCapacity);
    initialize (44100.0f);
}

void DopplerDelay::initialize (float sampleRate) noexcept
{
    sampleRate_ = std::max (sampleRate, 1000.0f);
    for (Channel& c : channels_)
        c.reset();
}

void DopplerDelay::setDelay (float delayL, float delayR) noexcept
{
    channels_[0].setDelay (delayL);
    channels_[1].setDelay (delayR);
}

void DopplerDelay::process (float inL, float inR, float& outL, float& outR) noexcept
{
    const float in[2] = { inL, inR };
    float out[2] = { 0.0f, 0.0f };
    for (int ch = 0; ch < 2; ++ch)
    {
        Channel& c = channels_[ch];
        c.acc += c.step;
        if (c.acc >= kSpan)
            out[ch] = c.read();
        const float v = std::clamp (in[ch] + kBias, -kSampleLimit, kSampleLimit);
        c.pushBack (c.acc, (double) v);
    }
    outL = out[0];
    outR = out[1];
}

std::size_t DopplerDelay::queueLength (int channel) const noexcept
{
    return channels_[channel == 0 ? 0 : 1].count;
}
} // namespace kelvor
