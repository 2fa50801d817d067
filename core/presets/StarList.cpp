#include "core/presets/StarList.h"

#include "sys/Files.h"

namespace kelvor
{
std::vector<library::KeyParts> readStarList (const std::string& path)
{
    std::vector<library::KeyParts> entries;
    const auto text = sys::files::readWhole (path, kMaxStarListSize);
    if (! text)
        return entries;
    size_t start = 0;
    while (start < text->size())
    {
        size_t end = text->find ('\n', start);
        if (end == std::string::npos)
            end = text->size();
        std::string_view line (text->data() + start, end - start);
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        if (line.size() >= 2)
            entries.push_back (library::splitKey (line));
        start = end + 1;
    }
    return entries;
}

bool writeStarList (const std::string& path, const std::vector<library::KeyParts>& entries)
{
    std::string text;
    for (const auto& e : entries)
        text += library::makeKey (e.folder, e.preset) + "\r\n";
    return sys::files::writeAtomically (path, text);
}
} // namespace kelvor
