#pragma once
// Parameter slots are plain floats shared between the host's threads, the
// editor and the audio thread. Every access goes through these relaxed atomic
// loads and stores of one float, so each value is written whole without locks
// and without data races.

#include <atomic>

namespace kelvor
{
inline float loadSlot (const float& v) noexcept
{
    return std::atomic_ref<float> (const_cast<float&> (v)).load (std::memory_order_relaxed);
}

inline void storeSlot (float& v, float x) noexcept
{
    std::atomic_ref<float> (v).store (x, std::memory_order_relaxed);
}

template <typename T>
inline T loadRelaxed (const std::atomic<T>& a) noexcept
{
    return a.load (std::memory_order_relaxed);
}

template <typename T>
inline void storeRelaxed (std::atomic<T>& a, T x) noexcept
{
    a.store (x, std::memory_order_relaxed);
}
} // namespace kelvor
