/*
 * Turns slot values into the texts hosts and the editor show, and typed answers back into
 * normalized values. formatParameterDisplay maps each audio slot's 0..1 value into its unit, or
 * into a name from the ParameterTable tables, reading other slots through ValueSource where one
 * text depends on another. typedValueToNormalized inverts the same scalings after reducedAnswer
 * strips the answer down to number characters.
 */
#include "core/model/ParameterTexts.h"

#include "core/model/ParameterTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvor
{
namespace
{
// Copies at most size - 1 characters and always terminates; with size 0 nothing is written, not
// even the terminator.
void put (char* out, std::size_t size, std::string_view text) noexcept
{
    if (size == 0)
        return;
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = text[i];
    out[n] = 0;
}

std::string_view onOff (float v) noexcept { return v >= 0.5f ? "On" : "Off"; }

int stepOf (int index, const ValueSource& values) noexcept
{
    return stepIndexOf (descriptorOf (index), values.valueOf (index));
}

bool isSwitchSlot (int index) noexcept { return descriptorOf (index).isSwitch; }
} // namespace

std::string_view parameterName (int index) noexcept
{
    return descriptorOf (index).name;
}

void formatParameterDisplay (int index, const ValueSource& values, char* out, std::size_t size) noexcept
{
    // Slot 0 and every slot above lastAudio show empty text.
    if (index < 1 || index > slot::lastAudio)
    {
        put (out, size, "");
        return;
    }
    const float v = values.valueOf (index);
    switch (index)
    {
        // Maps 0..1 linearly onto -30..10 dB: 0.75 reads 0.0 dB, 0.5 reads -10.0 dB.
        case slot::volume: std::snprintf (out, size, "%.1f dB", (double) (v * 40.0f - 30.0f)); return;
        case slot::disruptAmount:
        {
            // The amount is bipolar, -1..1; with a quantization step other than 0 it is rounded to
            // the nearest 1/w, so with w = 4 a p of 0.3 becomes floor(1.7)/4 = 0.25 and reads 25
            // %.
            float p = 2.0f * v - 1.0f;
            const int q = stepOf (slot::quantization, values);
            if (q != 0)
            {
                const float w = (float) kQuantizationDivisors[(size_t) q];
                p = std::floor (p * w + 0.5f) / w;
            }
            // The int cast truncates toward zero, so -0.257 reads -25 %.
            std::snprintf (out, size, "%d %%", (int) (p * 100.0f));
            return;
        }
        case slot::disruptLeft: std::snprintf (out, size, "%d %% L", (int) (v * 100.0f)); return;
        // The right share is the complement of the value: 0.25 reads 75 % R.
        case slot::disruptRight: std::snprintf (out, size, "%d %% R", (int) (100.0f - v * 100.0f)); return;
        case slot::quantization: put (out, size, kQuantizationNames[(size_t) stepOf (index, values)]); return;
        case slot::springTime: put (out, size, kSpringTimeNames[(size_t) stepOf (index, values)]); return;
        case slot::restPosition: put (out, size, kRestPositionNames[(size_t) stepOf (index, values)]); return;
        case slot::lazySpeed:
            // Free running, the rate is 2^(10v) * 55/2048 Hz: 0 reads 0.03 Hz, 0.5 reads 0.86 Hz,
            // 1 reads 27.5 Hz.
            if (values.valueOf (slot::lazyTempoSync) >= 0.5f)
            {
                // With tempo sync on, the value picks one of 31 note names; the +0.1 lets 1.0
                // reach 31.09, which the clamp brings back to 30.
                int i = (int) (v * 30.99f + 0.1f);
                i = i < 0 ? 0 : (i > 30 ? 30 : i);
                put (out, size, kNoteValueNames[(size_t) i]);
            }
            else
                std::snprintf (out, size, "%.2f Hz", std::pow (2.0, 10.0 * (double) v) * 55.0 / 2048.0);
            return;
        case slot::lazyPhase: std::snprintf (out, size, "%d Deg", (int) (v * 360.0f)); return;
        case slot::lazyMode: put (out, size, kLazyModeNames[(size_t) stepOf (index, values)]); return;
        case slot::lazyTrigger: put (out, size, kLazyTriggerNames[(size_t) stepOf (index, values)]); return;
        case slot::dopplerAmount:
        case slot::dopplerVolume: std::snprintf (out, size, "%d %%", (int) (v * 100.0f)); return;
        // Any other slot in range shows On from 0.5 up and Off below.
        default: put (out, size, onOff (v)); return; // the switches
    }
}

std::string parameterDisplay (int index, const ValueSource& values)
{
    char text[64];
    formatParameterDisplay (index, values, text, sizeof (text));
    return text;
}

std::optional<TypedValueRule> typedValueRule (int index, float v)
{
    char text[64];
    switch (index)
    {
        case slot::volume:
            std::snprintf (text, sizeof (text), "%.1f", (double) (v * 40.0f - 30.0f));
            return TypedValueRule { "-30 to 10 dB", text, false };
        case slot::disruptAmount:
            std::snprintf (text, sizeof (text), "%.1f", (double) (v * 200.0f - 100.0f));
            return TypedValueRule { "-100 to 100%", text, false };
        case slot::disruptLeft:
        case slot::disruptRight:
        case slot::lazySpeed:
        case slot::lazyPhase:
        case slot::dopplerAmount:
        case slot::dopplerVolume:
            std::snprintf (text, sizeof (text), "%.1f", (double) (v * 100.0f));
            return TypedValueRule { "0 to 100%", text, false };
        default:
            // Switch slots beyond lastAudio and every other slot get no rule.
            if (isSwitchSlot (index) && index <= slot::lastAudio)
                return TypedValueRule { "0 for Off, 1 for On", std::string (onOff (v)), true };
            return std::nullopt;
    }
}

namespace
{
/// A typed answer reduced to its digits and the characters '+', '-' and '.'.
std::string reducedAnswer (const std::string& answer)
{
    std::string reduced;
    // Signs and points survive anywhere in the text, so "1-2" stays "1-2" and strtod later reads
    // only the 1.
    for (char c : answer)
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')
            reduced.push_back (c);
    return reduced;
}
} // namespace

bool typedAnswerHasNumber (const std::string& answer)
{
    const std::string reduced = reducedAnswer (answer);
    char* end = nullptr;
    // strtod leaves end at the start when no number begins the text, as with an empty reduction.
    std::strtod (reduced.c_str(), &end);
    return end != reduced.c_str();
}

std::optional<float> typedValueToNormalized (int index, const std::string& answer)
{
    if (answer.empty())
        return std::nullopt;
    const std::string reduced = reducedAnswer (answer);
    // An answer without any number characters, such as "abc", gives a switch no value; for other
    // slots the empty text reads as 0.
    if (isSwitchSlot (index) && reduced.empty())
        return std::nullopt;
    const double x = std::strtod (reduced.c_str(), nullptr);
    double v;
    switch (index)
    {
        // Each case inverts its display scaling: "-6 dB" reduces to "-6" and gives (-6 + 30) / 40
        // = 0.6; "50%" for the amount gives 0.75; other slots read percent, so "25" gives 0.25.
        case slot::volume: v = (x + 30.0) / 40.0; break;
        case slot::disruptAmount: v = x * 0.005 + 0.5; break;
        default:
            if (isSwitchSlot (index))
                v = x < 0.5 ? 0.0 : 1.0;
            else
                v = x * 0.01;
            break;
    }
    if (! (v >= 0.0)) // also catches NaN
        v = 0.0;
    // Values above 1 are cut to 1, so "20 dB" for the volume gives 1.
    return (float) (v > 1.0 ? 1.0 : v);
}
} // namespace kelvor
