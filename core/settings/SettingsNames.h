#pragma once
// Keys, value names and read-buffer sizes of the persistent settings
// each named once. The keys keep their registry names; on Linux
// each key is one file under sys::configDir() (see sys/SettingsFile.h).

#include <cstddef>

namespace kelvor::settings
{
// Keys.
inline constexpr char kMainKey[] = "SOFTWARE\\Tolvane\\Kelvr";          // -> Kelvr.conf
inline constexpr char kControllerMapKey[] = "SOFTWARE\\Tolvane\\Kelvr\\Midi"; // -> Kelvr.Midi.conf
inline constexpr char kAdapterKey[] = "SOFTWARE\\Tolvane\\KELVOR";      // -> KELVOR.conf

// Values of the main key.
inline constexpr char kBankFolderDir[] = "BankFolderDir"; // text, at most 254 characters
inline constexpr char kHelpDir[] = "HelpDir";             // text, at most 126 characters
inline constexpr char kEcsDir[] = "ECSDir";               // text, at most 126 characters
inline constexpr char kMidiChannel[] = "Midi Channel";    // number 0..16, 0 = omni
inline constexpr char kMidiPreset[] = "MidiPreset";       // flag, default yes
inline constexpr char kMidiBank[] = "MidiBank";           // flag, default yes
inline constexpr char kMidiCapture[] = "MidiCapture";     // flag, default yes
inline constexpr char kToolTip[] = "ToolTip";             // flag, default yes
inline constexpr char kKey[] = "Key";                     // flag, default yes
inline constexpr char kBig100[] = "Big100";               // flag, default no (never read)
inline constexpr char kBig150[] = "Big150";               // flag, default no
inline constexpr char kBig200[] = "Big200";               // flag, default no
inline constexpr char kHomePage[] = "HomePage";           // text, the maker's home page (web address)
inline constexpr char kDownloadServer[] = "DownloadServer"; // text, the maker's download server (https address)

// Value of the adapter key.
inline constexpr char kVstPath[] = "VST Path"; // text, at most 255 characters

// Read-buffer sizes in bytes (a text must fit with its terminating zero).
inline constexpr size_t kBankFolderDirBufferSize = 255;
inline constexpr size_t kShortTextBufferSize = 127; // HelpDir, ECSDir and the flag readers
inline constexpr size_t kVstPathBufferSize = 256;
inline constexpr size_t kHomePageBufferSize = 256;
inline constexpr size_t kDownloadServerBufferSize = 256;

// The controller map key holds values "0".."128".
inline constexpr int kControllerSlots = 129;

// Start-up defaults.
inline constexpr char kBadFolder[] = "BAD_FOLDER";
/// The home page the editor's web-site area opens while `HomePage` holds no web address.
inline constexpr char kDefaultHomePage[] = "https://www.tolvane.com/";
/// The download server the update check asks while `DownloadServer` holds no https address.
inline constexpr char kDefaultDownloadServer[] = "https://download.tolvane.com";
} // namespace kelvor::settings
