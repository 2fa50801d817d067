#pragma once
// Limits of floats for the audio path, one float at a time and four at a
// time (Lanes), each exact: the same result, a NaN included, as the
// comparison written beside it. Where the processor has SSE they are its min
// and max instructions, with no branch and no mask arithmetic.

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kelvor
{
/// Four floats computed at once by the audio path's elementwise stages; the
/// compiler's vector type, so + − · act lane by lane exactly as on one float.
using Lanes = float __attribute__ ((vector_size (16)));

inline Lanes splat (float x) noexcept { return Lanes { x, x, x, x }; }
inline Lanes loadLanes (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
inline void storeLanes (float* p, Lanes v) noexcept { std::memcpy (p, &v, sizeof v); }

/// hi < x ? hi : x, lane by lane.
inline Lanes minOf (Lanes hi, Lanes x) noexcept
{
#if defined(__SSE__)
    return (Lanes) _mm_min_ps ((__m128) hi, (__m128) x);
#else
    return hi < x ? hi : x;
#endif
}

/// lo > x ? lo : x, lane by lane.
inline Lanes maxOf (Lanes lo, Lanes x) noexcept
{
#if defined(__SSE__)
    return (Lanes) _mm_max_ps ((__m128) lo, (__m128) x);
#else
    return lo > x ? lo : x;
#endif
}

/// |x|, lane by lane (the sign bit cleared).
inline Lanes absLanes (Lanes x) noexcept
{
    using Bits = unsigned __attribute__ ((vector_size (16)));
    return (Lanes) ((Bits) x & (Bits) { 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu });
}

/// The correctly rounded square root, lane by lane.
inline Lanes sqrtLanes (Lanes x) noexcept
{
#if defined(__SSE__)
    return (Lanes) _mm_sqrt_ps ((__m128) x);
#else
    return Lanes { __builtin_sqrtf (x[0]), __builtin_sqrtf (x[1]), __builtin_sqrtf (x[2]), __builtin_sqrtf (x[3]) };
#endif
}

/// x < lo ? lo : (x > hi ? hi : x) for lo ≤ hi, lane by lane: a NaN stays a NaN.
inline Lanes clampLanes (Lanes x, Lanes lo, Lanes hi) noexcept { return maxOf (lo, minOf (hi, x)); }

/// The same for one float.
inline float clampFloat (float x, float lo, float hi) noexcept
{
    const float upper = hi < x ? hi : x;
    return lo > upper ? lo : upper;
}

/// x > hi ? hi : (x >= −hi ? x : −hi), lane by lane: ±hi, and a NaN becomes −hi.
inline Lanes clipLanes (Lanes x, float hi) noexcept { return minOf (maxOf (x, splat (-hi)), splat (hi)); }

/// The same for one float.
inline float clipFloat (float x, float hi) noexcept
{
    if (x > hi)
        return hi;
    return x >= -hi ? x : -hi;
}
} // namespace kelvor
