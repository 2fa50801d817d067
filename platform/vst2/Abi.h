#pragma once
// The VST 2.4 binary interface in KELVOR's own namespace. The definitions live
// in the include-safe headers under pluginterfaces/vst2.x/, which JUCE's VST 2
// hosting also includes (inside its own namespace) when the adapter is built.

#include <cstddef>
#include <cstdint>

namespace vst2
{
#include "pluginterfaces/vst2.x/aeffect.h"
#include "pluginterfaces/vst2.x/aeffectx.h"

/// The VST version a 2.4 plug-in reports for effGetVstVersion.
constexpr VstInt32 kVstVersion = 2400;

/// Four characters as the big-endian 32-bit code the interface uses for IDs.
constexpr VstInt32 fourCC (const char (&c)[5])
{
    return (VstInt32) (((uint32_t) (unsigned char) c[0] << 24) | ((uint32_t) (unsigned char) c[1] << 16)
                       | ((uint32_t) (unsigned char) c[2] << 8) | (uint32_t) (unsigned char) c[3]);
}

/// Copies at most maxLen - 1 bytes of src and terminates: the usual string
/// answer between host and plug-in, safe for any source length.
inline void copyString (char* dst, const char* src, int maxLen) noexcept
{
    if (dst == nullptr || maxLen <= 0)
        return;
    int i = 0;
    if (src != nullptr)
        for (; i < maxLen - 1 && src[i] != 0; ++i)
            dst[i] = src[i];
    dst[i] = 0;
}

static_assert (sizeof (AEffect) == 192, "effect record layout");
static_assert (offsetof (AEffect, object) == 96, "effect record layout");
static_assert (offsetof (AEffect, uniqueID) == 112, "effect record layout");
static_assert (offsetof (AEffect, processReplacing) == 120, "effect record layout");
static_assert (sizeof (VstMidiEvent) == 32, "MIDI event layout");
static_assert (sizeof (VstTimeInfo) == 88, "time info layout");
static_assert (sizeof (VstPinProperties) == 128, "pin properties layout");
static_assert (offsetof (VstEvents, events) == 16, "event list layout");
static_assert (sizeof (ERect) == 8, "editor rectangle layout");
} // namespace vst2
