#pragma once
// Where the adapter looks for the core, KELVOR.so (KELVOR.dll on Windows), in
// this order:
//   1. beside the adapter's module: a file named like the module with the
//      core's extension, in the module's folder; never the module itself (a
//      VST3 bundle's module, Contents/x86_64-linux/KELVOR.so, has the core's
//      own name; on Windows it is Contents/x86_64-win/KELVOR.vst3, and
//      KELVOR.dll beside it is a candidate);
//   2. inside the adapter's bundle: <bundle>/Contents/Resources/KELVOR.so for
//      a VST3 bundle, <bundle>/Resources/KELVOR.so for an LV2 bundle, whose
//      binary lies directly in the bundle folder (KELVOR.lv2/libKELVOR.so);
//      the install step puts a copy there, so that each bundle works on its
//      own;
//   3. the core of the installation a program belongs to: for a program in
//      <prefix>/bin (the standalone app of a package, /usr/bin/KELVOR),
//      <prefix>/lib/vst/Tolvane/KELVOR/KELVOR.so, so that a system-wide app
//      uses the system's core even when a user installed another one (not on
//      Windows, where the installer puts the app beside its core);
//   4. the install folder: the `VST Path` value of the adapter settings key
//      (default ~/.vst/Tolvane, on Windows
//      C:\Program Files\Steinberg\VSTplugins\Tolvane); when it contains
//      "Tolvane", everything after the last occurrence is dropped; then
//      KELVOR/KELVOR.so (KELVOR\KELVOR.dll).
//
// Plain path arithmetic on std::filesystem; no JUCE.

#include <filesystem>
#include <string>
#include <vector>

namespace kelvor::adapter
{
struct CoreLocation
{
    /// The core's file name.
#ifdef _WIN32
    static constexpr const char* kCoreFileName = "KELVOR.dll";
#else
    static constexpr const char* kCoreFileName = "KELVOR.so";
#endif
    /// The extension of an LV2 bundle's folder.
    static constexpr const char* kLv2BundleExtension = ".lv2";

    /// Candidate 1, or empty when it would be the module itself.
    static std::filesystem::path besideModule (const std::filesystem::path& module);
    /// Candidate 2.
    static std::filesystem::path insideBundle (const std::filesystem::path& module);
    /// Candidate 3, or empty for a module not in a bin folder.
    static std::filesystem::path besideProgram (const std::filesystem::path& module);
    /// Candidate 4 for a `VST Path` text (empty text: the default folder).
    static std::filesystem::path installFolder (const std::string& vstPathSetting);

    /// The `VST Path` value of the adapter key under sys::configDir(): empty
    /// when it is missing, not a text or longer than 255 characters.
    static std::string readVstPathSetting();
    /// The default install folder, Tolvane in the VST 2 folder (sys::vst2Dir()).
    static std::filesystem::path defaultInstallFolder();

    /// The candidates for `module`, in search order (empty ones left out).
    static std::vector<std::filesystem::path> candidates (const std::filesystem::path& module,
                                                          const std::string& vstPathSetting);
};
} // namespace kelvor::adapter
