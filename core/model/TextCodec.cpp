#include "core/model/TextCodec.h"

#include "core/model/Utf8Text.h"

namespace kelvor
{
float encodeChar (unsigned char ch) noexcept
{
    if (ch < 32)
        return 0.0f;
    return (float) ch * 0.0039064027f + 0.0019532014f;
}

unsigned char decodeChar (float v) noexcept
{
    return (unsigned char) ((int) (v * 255.99f + 0.1f) & 0xFF);
}

void encodeText (const std::string& text, float* slots, int first, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        slots[first + i] = 0.0f;
    // The text ends at its first control byte or at the first byte that does
    // not begin a well-formed UTF-8 character (Latin-1, say), and a text too
    // long for the slots is cut between whole characters: what the slots
    // hold is always UTF-8.
    const std::size_t room = (std::size_t) (n - 1);
    std::size_t count = 0;
    while (count < text.size())
    {
        const std::size_t length = utf8::characterLength (text, count);
        if (length == 0 || (unsigned char) text[count] < 32 || count + length > room)
            break;
        count += length;
    }
    for (std::size_t i = 0; i < count; ++i)
        slots[first + (int) i] = encodeChar ((unsigned char) text[i]);
}

std::string decodeText (const float* slots, int first, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
    {
        const unsigned char ch = decodeChar (slots[first + i]);
        if (ch == 0)
            break;
        out.push_back ((char) ch);
    }
    return out;
}
} // namespace kelvor
