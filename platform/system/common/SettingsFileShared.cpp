// What the registry store and the settings files share: value-name matching
// and the one-value writes.

#include "sys/common/SettingsValueNames.h"

#include "sys/SettingsFile.h"

namespace sys
{
// Only ASCII A–Z are folded. Every other byte, UTF-8 bytes included, must match exactly: "Midi
// Channel" equals "MIDI CHANNEL", but "é" never equals "É". Names of different lengths fail at
// once.
bool sameValueName (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char> (a[i]), y = static_cast<unsigned char> (b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char> (x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char> (y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The first match in file order. The pointer points into `entries` and lives only as long as it
// does.
const SettingsValue* SettingsFile::find (const Entries& entries, std::string_view name) noexcept
{
    for (const Entry& e : entries)
        if (sameValueName (e.name, name))
            return &e.value;
    return nullptr;
}

bool SettingsFile::writeText (std::string_view name, std::string_view text) noexcept
{
    // Building the text value's std::string can throw; the catch keeps the function noexcept.
    try
    {
        return write (name, SettingsValue::ofText (text));
    }
    catch (...)
    {
        return false;
    }
}

bool SettingsFile::writeNumber (std::string_view name, int32_t number) noexcept
{
    // A number value needs no allocation, so no try is needed here.
    return write (name, SettingsValue::ofNumber (number));
}
} // namespace sys
