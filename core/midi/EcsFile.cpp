#include "core/midi/EcsFile.h"

#include "sys/Files.h"

namespace kelvor::ecs
{
namespace
{
/// The whitespace the C library's isspace knows in the "C" locale.
constexpr bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

/// Reads an optionally signed decimal integer at `pos`, moving past it.
/// Nothing when there is no digit or the value leaves the entry range by
/// more than it could ever be accepted (so no digit string can overflow).
std::optional<int64_t> readNumber (std::string_view text, std::size_t& pos) noexcept
{
    std::size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    if (p >= text.size() || ! isDigit (text[p]))
        return std::nullopt;
    int64_t value = 0;
    while (p < text.size() && isDigit (text[p]))
    {
        value = value * 10 + (text[p++] - '0');
        if (value > kMaxValue)
            return std::nullopt; // out of range however many digits follow
    }
    pos = p;
    return negative ? -value : value;
}

void skipSpace (std::string_view text, std::size_t& pos) noexcept
{
    while (pos < text.size() && isSpace (text[pos]))
        ++pos;
}
} // namespace

std::optional<ControllerMap::Entries> parse (std::string_view bytes) noexcept
{
    ControllerMap::Entries entries {};
    std::size_t pos = 0;
    skipSpace (bytes, pos);
    for (int32_t& entry : entries)
    {
        if (pos >= bytes.size())
            return std::nullopt; // too few numbers
        const std::optional<int64_t> value = readNumber (bytes, pos);
        // A word, a sign alone, a negative number (-0 is 0) or one above 256.
        if (! value || *value < 0 || *value > kMaxValue)
            return std::nullopt;
        entry = (int32_t) *value;
        skipSpace (bytes, pos);
    }
    if (pos != bytes.size())
        return std::nullopt; // a 130th number or anything else after the last
    return entries;
}

std::string format (const ControllerMap::Entries& entries)
{
    std::string out;
    out.reserve (entries.size() * 4);
    for (const int32_t e : entries)
    {
        out += std::to_string (e);
        out += '\n';
    }
    return out;
}

std::optional<ControllerMap::Entries> readFile (const std::filesystem::path& path)
{
    const std::optional<std::string> bytes = sys::files::readWhole (path, kMaxFileBytes);
    if (! bytes)
        return std::nullopt;
    return parse (*bytes);
}

bool writeFile (const std::filesystem::path& path, const ControllerMap::Entries& entries)
{
    return sys::files::writeAtomically (path, format (entries));
}
} // namespace kelvor::ecs
