#pragma once
// The parameter model's fixed tables: which slots are audio parameters, their
// names, kinds, step counts, scales and defaults, and the value-name tables of
// the stepped parameters. Shared by the engine, the texts, the editor and the
// factory preset generator.

#include <array>
#include <string_view>

namespace kelvor
{
/// Slot numbers of the nineteen audio parameters.
namespace slot
{
constexpr int volume = 1;
constexpr int bypass = 2;
constexpr int disruptAmount = 3;   // the pan position
constexpr int disruptLeft = 4;
constexpr int disruptRight = 5;
constexpr int quantization = 6;
constexpr int springTime = 7;
constexpr int restPosition = 8;
constexpr int lazyModeOn = 9;
constexpr int leftRightLock = 10;
constexpr int lazyConstantTime = 11;
constexpr int lazySpeed = 12;
constexpr int lazyPhase = 13;
constexpr int lazyTempoSync = 14;
constexpr int lazyMode = 15;
constexpr int lazyTrigger = 16;
constexpr int dopplerOn = 17;
constexpr int dopplerAmount = 18;
constexpr int dopplerVolume = 19;
constexpr int lastAudio = 19;
} // namespace slot

/// How one slot behaves: continuous (stepCount −1, scale 0), stepped, or a switch.
struct ParameterDescriptor
{
    std::string_view name;
    float defaultValue = 0.0f;
    int stepCount = -1;
    float stepScale = 0.0f;
    bool isSwitch = false;
};

/// Descriptors of slots 0..19; every other slot is continuous with default 0.
extern const std::array<ParameterDescriptor, 20> kAudioParameters;

/// The descriptor of any slot 0..255 (slots without function get the blank
/// one). Inline: the audio path reads step indices every 16 samples.
inline const ParameterDescriptor& descriptorOf (int index) noexcept
{
    static constexpr ParameterDescriptor blank {};
    if (index >= 0 && index < (int) kAudioParameters.size())
        return kAudioParameters[(size_t) index];
    return blank;
}

// Value-name tables, index = step index.
constexpr std::array<std::string_view, 13> kQuantizationNames { "Off", "32", "24", "20", "16", "12", "10", "8", "6", "5", "4", "3", "2" };
/// Divisor w of each quantization step ("8" uses 6, not 7).
constexpr std::array<int, 13> kQuantizationDivisors { 0, 31, 23, 19, 15, 11, 9, 6, 5, 4, 3, 2, 1 };

constexpr std::array<std::string_view, 18> kSpringTimeNames { "Off", "Instant", "1/32T QB", "1/32 QB", "1/32* QB", "1/16T QB",
                                                              "1/16 QB", "1/16* QB", "1/8T QB", "1/8 QB", "1/8* QB", "1/4T QB",
                                                              "1/4 QB", "1/4* QB", "1/2T QB", "1/2 QB", "1/2* QB", "1 QB" };
/// Spring durations as fractions of a whole note (0 for "Off" and "Instant").
constexpr std::array<double, 18> kSpringTimeFractions { 0.0, 0.0, 1.0 / 48, 1.0 / 32, 3.0 / 64, 1.0 / 24, 1.0 / 16, 3.0 / 32, 1.0 / 12,
                                                        1.0 / 8, 3.0 / 16, 1.0 / 6, 1.0 / 4, 3.0 / 8, 1.0 / 3, 1.0 / 2, 3.0 / 4, 1.0 };

constexpr std::array<std::string_view, 3> kRestPositionNames { "Left", "Center", "Right" };
/// Pan target of each rest position.
constexpr std::array<float, 3> kRestPositionTargets { 0.0f, 0.5f, 1.0f };

constexpr std::array<std::string_view, 12> kLazyModeNames { "L > R", "R > L", "C > L", "L > C", "C > R", "R > C",
                                                            "C > L > R", "C > R > L", "L Saw", "R Saw", "L > R Saw", "R > L Saw" };

constexpr std::array<std::string_view, 21> kLazyTriggerNames { "Free", "Host", "Note", "Mod Wheel", "Pitch Bend", "Breath", "Foot",
                                                               "Expression", "CC16", "CC17", "CC18", "CC19", "CC20", "CC21",
                                                               "CC84", "CC85", "CC86", "CC87", "CC88", "CC89", "CC90" };

constexpr std::array<std::string_view, 31> kNoteValueNames { "32/1", "16/1*", "16/1", "16/1T", "8/1*", "8/1", "8/1T", "4/1*",
                                                             "4/1", "4/1T", "2/1*", "2/1", "2/1T", "1/1*", "1/1", "1/1T",
                                                             "1/2*", "1/2", "1/2T", "1/4*", "1/4", "1/4T", "1/8*", "1/8",
                                                             "1/8T", "1/16*", "1/16", "1/16T", "1/32*", "1/32", "1/32T" };

/// Steps of "Disrupt Spring Time" with a meaning of their own; from
/// `firstTimed` on the spring glides over a fraction of a whole note.
namespace springStep
{
constexpr int off = 0;
constexpr int instant = 1;
constexpr int firstTimed = 2;
} // namespace springStep

/// Steps of the rest position (slot 8).
namespace restStep
{
constexpr int left = 0;
constexpr int centre = 1;
constexpr int right = 2;
} // namespace restStep

/// Trigger steps with a fixed meaning (the rest are MIDI controllers).
namespace trigger
{
constexpr int free = 0;
constexpr int host = 1;
constexpr int note = 2;
constexpr int modWheel = 3;
constexpr int pitchBend = 4;
} // namespace trigger

/// Step index of a value for a stepped descriptor: clamp(trunc(v·scale + 0.1), 0, steps − 1).
inline int stepIndexOf (const ParameterDescriptor& d, float value) noexcept
{
    if (d.stepCount <= 0)
        return 0;
    int s = (int) (value * d.stepScale + 0.1f);
    if (s < 0)
        s = 0;
    if (s > d.stepCount - 1)
        s = d.stepCount - 1;
    return s;
}
} // namespace kelvor
