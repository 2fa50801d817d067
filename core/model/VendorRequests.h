#pragma once
// What the core answers to its own hosts (the JUCE adapter) beyond the VST 2.4
// calls: requests through effVendorSpecific whose `index` is one of the
// four-character codes below. A host that does not know them never sends them,
// and the core answers 0 to codes it does not know, so either side may be
// older than the other.
//
// The VST 2.4 interface has no way to report a parameter's default value, to
// format a value other than the current one, or to name the bypass switch;
// a VST3 host needs all three.

#include <cstddef>
#include <cstdint>

namespace kelvor::vendor
{
constexpr int32_t code (const char (&c)[5]) noexcept
{
    return (int32_t) (((uint32_t) (uint8_t) c[0] << 24) | ((uint32_t) (uint8_t) c[1] << 16) | ((uint32_t) (uint8_t) c[2] << 8)
                      | (uint32_t) (uint8_t) c[3]);
}

/// value: a slot; ptr: a float that receives the slot's default value.
/// Answers 1, or 0 for a slot out of range.
constexpr int32_t kDefaultValue = code ("KlDv");

/// value: a slot; opt: a normalized value; ptr: kTextBytes bytes that receive
/// the value text the slot shows at that value (the other slots as they are).
/// Answers 1, or 0 for a slot out of range.
constexpr int32_t kValueText = code ("KlVt");
constexpr std::size_t kTextBytes = 64;

/// value: a slot; ptr: a TextToValue. A text typed in the slot's own unit
/// (the editor's "Set to Value" rules) becomes a normalized value. Answers 1
/// with `value` set, or 0 when the slot has no such rule or the text gives
/// no value.
constexpr int32_t kTextToValue = code ("KlTv");
struct TextToValue
{
    const char* text = nullptr; ///< zero-terminated
    float value = 0.0f;
};

/// Answers the slot of the core's bypass switch ("Bypass On").
constexpr int32_t kBypassSlot = code ("KlBy");
} // namespace kelvor::vendor
