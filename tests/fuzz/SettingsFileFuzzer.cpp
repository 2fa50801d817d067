// The settings files as users and other programs may leave them: any text is
// parsed without failing, and what is parsed is written back and read again
// unchanged (a value the store reads is a value it keeps). The reading rules
// of the store (texts bounded by their buffers, flags) hold for every value.

#include "FuzzCheck.h"

#include "core/settings/SettingsStore.h"
#include "sys/SettingsFile.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    const sys::SettingsFile::Entries entries = sys::SettingsFile::parse (text);
    const sys::SettingsFile::Entries again = sys::SettingsFile::parse (sys::SettingsFile::format (entries, "fuzz"));
    FUZZ_CHECK (again.size() == entries.size());
    for (size_t i = 0; i < entries.size() && i < again.size(); ++i)
    {
        FUZZ_CHECK (again[i].name == entries[i].name);
        FUZZ_CHECK (again[i].value == entries[i].value);
    }

    for (const auto& e : entries)
    {
        for (const size_t buffer : { kelvor::settings::kShortTextBufferSize, kelvor::settings::kBankFolderDirBufferSize })
        {
            const std::string read = kelvor::SettingsStore::textOf (&e.value, buffer);
            FUZZ_CHECK (read.size() < buffer);
            FUZZ_CHECK (read.find ('\0') == std::string::npos);
        }
        kelvor::SettingsStore::flagOf (&e.value, true);
        kelvor::SettingsStore::flagOf (&e.value, false);
    }
    return 0;
}
