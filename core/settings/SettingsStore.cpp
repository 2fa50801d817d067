/*
 * Reads and writes the settings files through sys::SettingsFile, applying the buffer-size limits
 * and flag rules to every value read, so that a failed read yields a fallback value and never
 * throws. Writes to the main key go through writeMain, which tells every registered listener after
 * each successful write; map writes notify no one. startUp gathers the reads an engine needs and
 * writes defaults back for empty folders.
 */
#include "core/settings/SettingsStore.h"

#include "sys/Paths.h"

#include <algorithm>

namespace kelvor
{
namespace
{
using sys::SettingsValue;

/// A folder path as used in memory: ends with the Linux separator (the
/// original appends a backslash).
std::string withSeparator (std::string path)
{
    // An empty path becomes "/", and a path already ending with '/' is left as is, so the
    // separator is never doubled.
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}
} // namespace

SettingsStore::SettingsStore() : SettingsStore (sys::configDir()) {}

SettingsStore::SettingsStore (const std::filesystem::path& directory)
    : dir (directory),
      mainFile (sys::SettingsFile::forKey (directory, settings::kMainKey)),
      mapFile (sys::SettingsFile::forKey (directory, settings::kControllerMapKey)),
      adapterFile (sys::SettingsFile::forKey (directory, settings::kAdapterKey))
{
}

std::string SettingsStore::textOf (const SettingsValue* value, size_t bufferSize)
{
    // Missing or non-text values give empty text. Example: with bufferSize 127 a 126-byte text is
    // kept, but a 127-byte text returns empty rather than being truncated. An embedded zero byte
    // cuts the text there.
    if (value == nullptr || value->kind != SettingsValue::Kind::text)
        return {};
    // The whole stored text and a terminating zero must fit the buffer.
    if (value->text.size() + 1 > bufferSize)
        return {};
    // The reader's buffer is zero-filled: the text ends at its first zero byte.
    return value->text.substr (0, value->text.find ('\0'));
}

bool SettingsStore::flagOf (const SettingsValue* value, bool defaultValue)
{
    // With default yes, a missing value, "Y", "yes" or "" all give true, and only exactly "N"
    // gives false. With default no, only exactly "Y" is true. A text too long for the short buffer
    // reads as empty and so gives the default.
    const std::string text = textOf (value, settings::kShortTextBufferSize);
    // The first two bytes of the zero-filled buffer, compared as a whole.
    if (defaultValue)
        return text != "N";
    return text == "Y";
}

std::string SettingsStore::readText (std::string_view name, size_t bufferSize) const
{
    // Each call reads the file again; the optional becomes a pointer so that a missing value takes
    // textOf's fallback.
    const auto value = mainFile.read (name);
    return textOf (value ? &*value : nullptr, bufferSize);
}

bool SettingsStore::writeText (std::string_view name, std::string_view text)
{
    // A registry text is written up to its first zero byte.
    return writeMain (name, SettingsValue::ofText (text.substr (0, text.find ('\0'))));
}

int32_t SettingsStore::readNumber (std::string_view name) const
{
    const auto value = mainFile.read (name);
    // A value of another kind, such as the text "5", reads as 0.
    return (value && value->kind == SettingsValue::Kind::number) ? value->number : 0;
}

bool SettingsStore::writeNumber (std::string_view name, int32_t v) { return writeMain (name, SettingsValue::ofNumber (v)); }

bool SettingsStore::readFlag (std::string_view name, bool defaultValue) const
{
    const auto value = mainFile.read (name);
    return flagOf (value ? &*value : nullptr, defaultValue);
}

// Flags are stored as text, so this write also reaches the listeners through writeText.
bool SettingsStore::writeFlag (std::string_view name, bool on) { return writeText (name, on ? "Y" : "N"); }

int32_t SettingsStore::readMapEntry (int slot) const
{
    // An out-of-range slot is rejected before the file is read; values are named by their decimal
    // slot, "0" to "128".
    if (slot < 0 || slot >= settings::kControllerSlots)
        return 0;
    const auto value = mapFile.read (std::to_string (slot));
    return (value && value->kind == SettingsValue::Kind::number) ? value->number : 0;
}

bool SettingsStore::writeMapEntry (int slot, int32_t parameter)
{
    if (slot < 0 || slot >= settings::kControllerSlots)
        return false;
    // Map writes bypass writeMain, so listeners are not told.
    return mapFile.writeNumber (std::to_string (slot), parameter);
}

ControllerEntries SettingsStore::readMap() const
{
    // One readAll followed by one lookup per slot, so all 129 entries come from the same read.
    const sys::SettingsFile::Entries map = mapFile.readAll();
    ControllerEntries entries {};
    for (int slot = 0; slot < settings::kControllerSlots; ++slot)
    {
        const SettingsValue* v = sys::SettingsFile::find (map, std::to_string (slot));
        entries[static_cast<size_t> (slot)] = (v != nullptr && v->kind == SettingsValue::Kind::number) ? v->number : 0;
    }
    return entries;
}

bool SettingsStore::writeMapEntries (std::span<const MapEntryWrite> entries)
{
    sys::SettingsFile::Entries values;
    values.reserve (entries.size());
    // Slots are checked while the list is built: the first out-of-range slot returns false before
    // mapFile.write is called, so nothing is written.
    for (const MapEntryWrite& e : entries)
    {
        if (e.slot < 0 || e.slot >= settings::kControllerSlots)
            return false;
        values.push_back ({ std::to_string (e.slot), SettingsValue::ofNumber (e.parameter) });
    }
    // An empty span succeeds without touching the file.
    return values.empty() || mapFile.write (values);
}

bool SettingsStore::writeMap (const ControllerEntries& entries)
{
    // Every slot is included, so free (zero) entries are stored too and are not skipped.
    std::array<MapEntryWrite, settings::kControllerSlots> writes {};
    for (int slot = 0; slot < settings::kControllerSlots; ++slot)
        writes[static_cast<size_t> (slot)] = { slot, entries[static_cast<size_t> (slot)] };
    return writeMapEntries (writes);
}

std::string SettingsStore::readVstPath() const
{
    const auto value = adapterFile.read (settings::kVstPath);
    return textOf (value ? &*value : nullptr, settings::kVstPathBufferSize);
}

int32_t SettingsStore::decodeMidiChannel (int32_t stored) noexcept
{
    // Worked values: stored 0 gives -1 (omni), 1 gives 0, and 16 gives 15; 17 or -3 count as 0 and
    // give -1.
    if (stored < 0 || stored > 16)
        stored = 0;
    return stored - 1;
}

int32_t SettingsStore::readMidiChannelFilter() const { return decodeMidiChannel (readNumber (settings::kMidiChannel)); }

MidiSwitches SettingsStore::readMidiSwitches() const
{
    // One readAll serves all four values, so they come from the same read; a missing or unreadable
    // flag reads as yes.
    const sys::SettingsFile::Entries entries = mainFile.readAll();
    MidiSwitches s;
    s.midiPreset = flagOf (sys::SettingsFile::find (entries, settings::kMidiPreset), true);
    s.midiBank = flagOf (sys::SettingsFile::find (entries, settings::kMidiBank), true);
    s.midiCapture = flagOf (sys::SettingsFile::find (entries, settings::kMidiCapture), true);
    const SettingsValue* channel = sys::SettingsFile::find (entries, settings::kMidiChannel);
    // A missing or non-number channel counts as stored 0, which gives omni.
    s.midiChannel = decodeMidiChannel ((channel != nullptr && channel->kind == SettingsValue::Kind::number) ? channel->number : 0);
    return s;
}

int SettingsStore::readScreenSize() const
{
    // Big150 is checked before Big200, so when both are yes Big200 wins with 2; Big100 is never
    // read, and 0 is the fallback.
    int index = 0;
    if (readFlag (settings::kBig150, false))
        index = 1;
    if (readFlag (settings::kBig200, false))
        index = 2;
    return index;
}

bool SettingsStore::setScreenSize (int index)
{
    // The write comes before && ok, so no write is skipped after an earlier failure. Each
    // successful write notifies the listeners separately.
    bool ok = writeFlag (settings::kBig100, false);
    ok = writeFlag (settings::kBig150, false) && ok;
    ok = writeFlag (settings::kBig200, false) && ok;
    static constexpr const char* chosen[] = { settings::kBig100, settings::kBig150, settings::kBig200 };
    // An index outside 0..2 leaves all three flags at "N", which readScreenSize then reads as 0.
    if (index >= 0 && index <= 2)
        ok = writeFlag (chosen[index], true) && ok;
    return ok;
}

StartupSettings SettingsStore::startUp()
{
    StartupSettings s;

    // Empty also covers a stored path of 255 bytes or more, which is then overwritten with the
    // marker.
    std::string bank = readText (settings::kBankFolderDir, settings::kBankFolderDirBufferSize);
    if (bank.empty())
    {
        bank = settings::kBadFolder;
        writeText (settings::kBankFolderDir, bank); // a failed write is ignored
    }
    // Example: "BAD_FOLDER" is kept in memory as "BAD_FOLDER/"; the stored value has no separator.
    s.bankFolderDir = withSeparator (std::move (bank));

    // The original's default "C:" (the top of the system drive) becomes the
    // user's home folder.
    const std::string home = sys::utf8FromPath (sys::homeDir());
    // Both folders follow one rule: an empty or overlong value is replaced by the home folder in
    // memory and written back, and a failed write is ignored.
    for (auto [name, target] : { std::pair { settings::kHelpDir, &s.helpDir }, std::pair { settings::kEcsDir, &s.ecsDir } })
    {
        *target = readText (name, settings::kShortTextBufferSize);
        if (target->empty())
        {
            *target = home;
            writeText (name, home);
        }
    }

    // The 129 entries from one read of the map file (the same values as 129
    // readMapEntry calls, without reading the file 129 times).
    s.controllerMap = readMap();

    // Reads the main file once more instead of reusing an earlier read.
    s.midiChannel = readMidiChannelFilter();
    return s;
}

sys::SettingsStamp SettingsStore::mainStamp() const noexcept { return mainFile.stamp(); }

bool SettingsStore::writeMain (std::string_view name, const SettingsValue& value)
{
    // A failed write notifies no one.
    const bool ok = mainFile.write (name, value);
    if (ok)
        notifyListeners();
    return ok;
}

void SettingsStore::addListener (Listener* listener)
{
    std::lock_guard<std::mutex> g (listenerMutex);
    // Null and duplicate listeners are ignored, so each listener is called at most once per write.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void SettingsStore::removeListener (Listener* listener)
{
    std::lock_guard<std::mutex> g (listenerMutex);
    // Removing a listener that was never added does nothing; because it takes the same mutex, a
    // removal waits for a notification in progress.
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void SettingsStore::notifyListeners() noexcept
{
    // Called under the mutex, so that a listener being removed is not called
    // afterwards; a listener must not add or remove listeners from here.
    try
    {
        // Holding the mutex makes writers on different threads notify one at a time; any exception
        // here is swallowed, so the write that was already made still reports success.
        std::lock_guard<std::mutex> g (listenerMutex);
        for (Listener* l : listeners)
            l->mainKeyWritten();
    }
    catch (...)
    {
    }
}
} // namespace kelvor
