#include "core/model/ParameterTable.h"

namespace kelvor
{
// Defaults are single-precision constants exactly as designed (0.672 and
// 0.367 are deliberate: they sit inside the "1/4 QB" and "Center" steps).
const std::array<ParameterDescriptor, 20> kAudioParameters { {
    { "", 0.0f, -1, 0.0f, false },
    { "Volume", 0.75f, -1, 0.0f, false },
    { "Bypass On", 0.0f, -1, 0.0f, true },
    { "Disrupt Amount", 0.5f, -1, 0.0f, false },
    { "Disrupt Left", 0.0f, -1, 0.0f, false },
    { "Disrupt Right", 1.0f, -1, 0.0f, false },
    { "Disrupt Quantization", 0.0f, 13, 12.99f, false },
    { "Disrupt Spring Time", 0.672f, 18, 17.99f, false },
    { "", 0.367f, 3, 2.99f, false },
    { "Disrupt Lazy Mode On", 0.0f, -1, 0.0f, true },
    { "Disrupt Left / Right Lock", 0.0f, -1, 0.0f, true },
    { "Disrupt Lazy Constant Time", 1.0f, -1, 0.0f, true },
    { "Disrupt Lazy Mode Speed", 0.56f, -1, 0.0f, false },
    { "Disrupt Lazy Mode Phase", 0.0f, -1, 0.0f, false },
    { "Disrupt Lazy Mode Tempo Sync On", 1.0f, -1, 0.0f, true },
    { "Disrupt Lazy Mode", 0.01f, 12, 11.99f, false },
    // 21 steps on a scale of 99.99: the index reaches 20 at about 0.2 and stays there.
    { "Disrupt Lazy Trigger", 0.0f, 21, 99.99f, false },
    { "Doppler On", 0.0f, -1, 0.0f, true },
    { "Doppler Amount", 0.5f, -1, 0.0f, false },
    { "Doppler Volume Amount", 0.5f, -1, 0.0f, false },
} };
} // namespace kelvor
