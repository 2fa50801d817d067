/*
 * Checks UTF-8 one character at a time and finds cut points that do not split a character;
 * isWellFormed walks characterLength to the end of the text.
 */
#include "core/model/Utf8Text.h"

namespace kelvor::utf8
{
namespace
{
bool isContinuation (unsigned char b) noexcept { return (b & 0xC0) == 0x80; }
} // namespace

std::size_t characterLength (std::string_view text, std::size_t at) noexcept
{
    if (at >= text.size())
        return 0;
    const auto lead = (unsigned char) text[at];
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t cp = 0, least = 0;
    // The lead byte's high bits give the length, its low bits the first code point bits, and least
    // the smallest value that length may hold.
    if ((lead & 0xE0) == 0xC0)
        length = 2, cp = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, cp = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, cp = lead & 0x07, least = 0x10000;
    else
        return 0;
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        const auto b = (unsigned char) text[at + i];
        if (! isContinuation (b))
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms such as C0 80 for U+0000, surrogates, and values past U+10FFFF.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

bool isWellFormed (std::string_view text) noexcept
{
    for (std::size_t at = 0; at < text.size();)
    {
        const std::size_t n = characterLength (text, at);
        if (n == 0)
            return false;
        at += n;
    }
    return true;
}

std::size_t cutLength (std::string_view text, std::size_t limit) noexcept
{
    if (text.size() <= limit)
        return text.size();
    std::size_t cut = limit;
    // text[cut] is the first byte dropped; for "aé" (61 C3 A9) with limit 2 it is A9, so the cut
    // moves back to 1.
    while (cut > 0 && isContinuation ((unsigned char) text[cut]))
        --cut;
    return cut;
}
} // namespace kelvor::utf8
