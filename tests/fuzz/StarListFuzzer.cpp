// "Star.txt" as a user or another program may leave it: its lines are matched
// against a small library without failing, every star goes to a preset the
// library holds, and a list written from the starred presets reads back as
// the same stars.

#include "FuzzCheck.h"

#include "core/presets/LibraryNames.h"
#include "core/presets/StarList.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Names with the separator and line breaks in them, as Linux allows.
// (A carriage return right before a line feed cannot be kept by the format:
// the reader takes CR LF as a line ending.)
const std::set<std::string> kLibrary = { "000 Introduction||01 Centre", "a||b||c", "Folder||Name\nwith break",
                                         "x||y", "Favs||||", "Line\rA||B" };
constexpr int kMaxLineBreaks = 2;

std::set<std::string> starsOf (const std::vector<std::string>& lines)
{
    std::set<std::string> starred;
    kelvor::matchStarLines (lines, kMaxLineBreaks, [&] (std::string_view folder, std::string_view preset) {
        const std::string key = kelvor::library::makeKey (folder, preset);
        if (! kLibrary.contains (key))
            return false;
        starred.insert (key);
        return true;
    });
    return starred;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    const std::vector<std::string> lines = kelvor::splitStarList (text);
    for (const std::string& line : lines)
        FUZZ_CHECK (line.find ('\n') == std::string::npos);
    const std::set<std::string> starred = starsOf (lines);
    for (const std::string& key : starred)
        FUZZ_CHECK (kLibrary.contains (key));

    // Written again (as writeStarList writes it), the list gives the same stars.
    std::string written;
    for (const std::string& key : starred)
        written += key + "\r\n";
    FUZZ_CHECK (starsOf (kelvor::splitStarList (written)) == starred);
    return 0;
}
