#pragma once
// What hosts and the editor show for each slot: names, value texts and labels,
// and the conversion of a value typed in the parameter's own unit back to a
// normalized value ("Set to Value").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvor
{
/// Reads the current value of any slot; the value texts of some slots depend
/// on others (the pan text on the quantization, the speed text on tempo sync).
class ValueSource
{
public:
    virtual ~ValueSource() = default;
    virtual float valueOf (int index) const noexcept = 0;
};

/// Name of a slot ("" for slot 0, slot 8 and every slot without function).
std::string_view parameterName (int index) noexcept;

/// Writes the value text of `index` into out (always terminated, cut to size).
void formatParameterDisplay (int index, const ValueSource& values, char* out, std::size_t size) noexcept;
std::string parameterDisplay (int index, const ValueSource& values);

/// The label of every slot: one space.
constexpr std::string_view kParameterLabel = " ";

/// The typed-value rule of a slot: the dialog's prompt and initial text, and
/// how an answer becomes a value. Only slots 1–5, 9–14, 17–19 have one.
struct TypedValueRule
{
    std::string prompt;
    std::string initialText;
    bool isSwitch = false;
};
std::optional<TypedValueRule> typedValueRule (int index, float currentValue);

/// Applies a typed answer: the text is reduced to digits, '+', '-' and '.',
/// read as a decimal number (no leading number reads 0) and converted to the
/// normalized value, clamped to 0..1. No value for an empty answer, or for a
/// switch whose answer is empty after the reduction.
std::optional<float> typedValueToNormalized (int index, const std::string& answer);
/// Whether a typed answer holds a number once reduced as above (so that a
/// caller can refuse an answer such as "abc" instead of reading it as 0).
bool typedAnswerHasNumber (const std::string& answer);
} // namespace kelvor
