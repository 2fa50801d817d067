#pragma once
// DenormalGuard: flushes denormal numbers to zero while it lives and restores
// the thread's previous setting afterwards. The audio path holds one for the
// duration of every processing call: its smoothing states decay
// geometrically (the quantized pan at the centre, a pan gain at a hard pan,
// the meters in silence) and would otherwise spend their tail in slow
// denormal arithmetic; values below 1e-38 are inaudible either way.

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kelvor
{
class DenormalGuard
{
public:
#if defined(__SSE__)
    DenormalGuard() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | kFlushToZero | kDenormalsAreZero); }
    ~DenormalGuard() { _mm_setcsr (saved); }
    DenormalGuard (const DenormalGuard&) = delete;
    DenormalGuard& operator= (const DenormalGuard&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    unsigned saved;
#endif
};
} // namespace kelvor
