#pragma once
// The persistent settings store: the user's settings, shared by
// every instance in every process, kept in files by sys::SettingsFile (one per
// registry key). There is no cache: every read reads the file, every write
// rewrites it atomically. Thread-safe; never to be called on the audio thread
// (the audio thread reads SettingsMirror instead).
//
// Failures never throw and are never reported to the user: reads give their
// documented fallback (empty text, 0, the flag's default), writes return false.

#include "core/settings/SettingsNames.h"
#include "sys/SettingsFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor
{
/// The controller map as stored: entry n (0..127 a controller, 128 pitch bend)
/// holds the parameter slot it drives, 0 = free.
using ControllerEntries = std::array<int32_t, settings::kControllerSlots>;

/// One stored controller map entry.
struct MapEntryWrite
{
    int slot;          ///< 0..128
    int32_t parameter; ///< the parameter slot, 0 = free
};

/// What an engine instance reads once when it starts.
struct StartupSettings
{
    std::string bankFolderDir; ///< always ends with '/'
    std::string helpDir;
    std::string ecsDir;
    ControllerEntries controllerMap {};
    int32_t midiChannel = -1; ///< channel filter: -1 = omni, 0..15 = one channel
};

/// The MIDI values read on the audio thread, read together from one file read.
struct MidiSwitches
{
    bool midiPreset = true;
    bool midiBank = true;
    bool midiCapture = true;
    int32_t midiChannel = -1; ///< decoded filter
};

class SettingsStore
{
public:
    /// Told after every successful write to the main key through this store
    /// (on the writing thread). SettingsMirror uses it to refresh at once.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mainKeyWritten() noexcept = 0;
    };

    /// The store under sys::configDir().
    SettingsStore();
    /// The store under `directory` (tests).
    explicit SettingsStore (const std::filesystem::path& directory);
    SettingsStore (const SettingsStore&) = delete;
    SettingsStore& operator= (const SettingsStore&) = delete;

    const std::filesystem::path& directory() const noexcept { return dir; }

    // Operations on the main key.
    /// The text, or empty when it is missing, is not a text, or does not fit
    /// `bufferSize` bytes together with a terminating zero.
    std::string readText (std::string_view name, size_t bufferSize) const;
    bool writeText (std::string_view name, std::string_view text);
    /// The number, or 0 when it is missing or not a number.
    int32_t readNumber (std::string_view name) const;
    bool writeNumber (std::string_view name, int32_t value);
    /// Default yes: no only for exactly "N". Default no: yes only for exactly "Y".
    bool readFlag (std::string_view name, bool defaultValue) const;
    /// Stores "Y" or "N".
    bool writeFlag (std::string_view name, bool on);

    // The controller map key: values "0".."128".
    /// The entry of `slot` (0..128), 0 when missing, not a number or out of range.
    int32_t readMapEntry (int slot) const;
    bool writeMapEntry (int slot, int32_t parameter);
    /// Every entry from one read of the file (missing ones and non-numbers read as 0).
    ControllerEntries readMap() const;
    /// Several entries with one rewrite of the file; false (and nothing
    /// written) when a slot is out of range or the write failed.
    bool writeMapEntries (std::span<const MapEntryWrite> entries);
    /// All 129 entries with one rewrite of the file.
    bool writeMap (const ControllerEntries& entries);

    // The adapter key.
    /// `VST Path` (at most 255 characters), empty when missing.
    std::string readVstPath() const;

    // Composite reads and writes used by several Parts.
    /// `Midi Channel` decoded into the engine's channel filter.
    int32_t readMidiChannelFilter() const;
    /// Stored `Midi Channel` -> filter: stored - 1; outside 0..16 counts as 0 (-> -1, omni).
    static int32_t decodeMidiChannel (int32_t stored) noexcept;
    /// MidiPreset, MidiBank, MidiCapture (default yes) and the channel filter, from one read.
    MidiSwitches readMidiSwitches() const;
    /// The editor's scale index: 1 if Big150 is yes, 2 if Big200 is yes (it wins), else 0.
    int readScreenSize() const;
    /// Writes "N" to Big100, Big150 and Big200, then "Y" to the one of `index`
    /// (0, 1 or 2; another index writes only the three "N"). True when all succeeded.
    bool setScreenSize (int index);

    /// Start-up of the engine (once per plug-in instance): reads the folders
    /// (writing the defaults back when empty), the controller map and the channel.
    StartupSettings startUp();

    /// The change stamp of the main key's file (cheap: one stat).
    sys::SettingsStamp mainStamp() const noexcept;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /// The reading rules applied to a value as read (exposed for the mirror and tests).
    static std::string textOf (const sys::SettingsValue* value, size_t bufferSize);
    static bool flagOf (const sys::SettingsValue* value, bool defaultValue);

private:
    bool writeMain (std::string_view name, const sys::SettingsValue& value);
    void notifyListeners() noexcept;

    std::filesystem::path dir;
    sys::SettingsFile mainFile;
    sys::SettingsFile mapFile;
    sys::SettingsFile adapterFile;

    std::mutex listenerMutex;
    std::vector<Listener*> listeners;
};
} // namespace kelvor
