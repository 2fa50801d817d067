/*
 * Loads, splits, matches and writes the star list. readStarList reads the file up to
 * kMaxStarListSize and passes the text to splitStarList, which returns its lines without endings.
 * matchStarLines walks those lines, asking the caller's callback to accept a folder/preset split,
 * and joins following lines only when a line alone matches nothing. writeStarList builds the whole
 * text first, then replaces the file in a single atomic write.
 */
#include "core/presets/StarList.h"

#include "sys/Files.h"
#include "sys/Paths.h"

namespace kelvor
{
namespace
{
constexpr size_t kShortestLine = 2;

/// Tries every "||" of the line as the separator, the first one first.
bool starLine (std::string_view line, const StarPreset& star)
{
    if (line.size() < kShortestLine)
        return false;
    const std::string_view separator = library::kKeySeparator;
    // Each search restarts one past the last hit, so overlapping bars are all tried: "a|||b" tries
    // "a" with "|b", then "a|" with "b".
    for (size_t at = line.find (separator); at != std::string_view::npos; at = line.find (separator, at + 1))
        if (star (line.substr (0, at), line.substr (at + separator.size())))
            return true;
    return false;
}
} // namespace

std::vector<std::string> readStarList (const std::string& path)
{
    const auto text = sys::files::readWhole (sys::pathFromUtf8 (path), kMaxStarListSize);
    return text ? splitStarList (*text) : std::vector<std::string> {};
}

std::vector<std::string> splitStarList (std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find ('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr (start, end - start);
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        lines.emplace_back (line);
        // Stepping past the LF means a final trailing LF adds no empty last line.
        start = end + 1;
    }
    return lines;
}

void matchStarLines (const std::vector<std::string>& lines, int maxLineBreaks, const StarPreset& star)
{
    size_t i = 0;
    while (i < lines.size())
    {
        std::string joined = lines[i];
        size_t used = starLine (joined, star) ? 1 : 0;
        for (size_t extra = 1; used == 0 && (int) extra <= maxLineBreaks && i + extra < lines.size(); ++extra)
        {
            joined += '\n';
            joined += lines[i + extra];
            if (starLine (joined, star))
                used = extra + 1;
        }
        // A match made by joining skips every line it used; otherwise only one line is skipped, so
        // the next line is tried as a start.
        i += used > 0 ? used : 1;
    }
}

bool writeStarList (const std::string& path, const std::vector<library::KeyParts>& entries)
{
    std::string text;
    for (const auto& e : entries)
        text += library::makeKey (e.folder, e.preset) + "\r\n";
    return sys::files::writeAtomically (sys::pathFromUtf8 (path), text);
}
} // namespace kelvor
