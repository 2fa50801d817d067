#include "core/model/TextCodec.h"

namespace kelvor
{
float encodeChar (unsigned char ch) noexcept
{
    if (ch < 32 || ch > 127)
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
    const int count = (int) text.size() < n - 1 ? (int) text.size() : n - 1;
    for (int i = 0; i < count; ++i)
        slots[first + i] = encodeChar ((unsigned char) text[(size_t) i]);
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
