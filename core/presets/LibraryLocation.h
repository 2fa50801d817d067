#pragma once
// Where the preset library is: the bank folder the settings name, or, when
// that is no usable library, the factory library that the install step puts
// into the user's data folder. A system-wide install keeps the factory
// library and the user guide under a system data folder
// (`<folder>/kelvor/`); each user's start brings the library into their own
// data folder (FactoryUpdate.h).

#include <filesystem>
#include <string>

namespace kelvor::library
{
/// The folder of KELVOR's shared files inside a system data folder.
inline constexpr char kSystemDataSubfolder[] = "kelvor";
/// The user guide's file name, in the user's and the system's data folders.
inline constexpr char kUserGuideFileName[] = "KELVOR User Guide.html";

/// `<data folder>/KELVOR Bank Folder`, where the install step puts the
/// factory library.
std::filesystem::path factoryBankFolder();

/// A library the plug-in can start with: a bank folder path it accepts (its
/// name ends in "Bank Folder") naming a folder that holds "000 Introduction".
bool isUsableLibrary (const std::string& bankFolderDir);

/// The bank folder to start with: `configured` (from the settings) when it is
/// a usable library; otherwise the factory library when that is installed
/// (the setting is left as it is, so a library on a drive that is missing
/// today is used again once it is back); otherwise `configured`, whose
/// problems the library then reports. The result ends with '/' when
/// `configured` does.
std::string startupBankFolder (const std::string& configured);

/// The factory library of a system-wide install: the first
/// `<system data folder>/kelvor/KELVOR Bank Folder` that is a usable
/// library, or empty when there is none.
std::filesystem::path systemFactoryBankFolder();

/// The file in the user's data folder where a message about their copy of
/// the factory library waits for an editor (FactoryNotice).
std::filesystem::path factoryNoticeFile();

/// With a system-wide install: brings its factory library into the user's
/// bank folder (factoryBankFolder(); a copy at the first start, the new and
/// changed factory presets after an update) and leaves what the user is to
/// be told in factoryNoticeFile(). Without one: nothing.
void provideUserLibrary();

/// The user guide the editor's HELP opens: `configured` (from HelpDir) when
/// it names a file; otherwise the guide in the user's data folder, else the
/// one of a system-wide install, when present; otherwise `configured`.
std::string startupHelpDocument (const std::string& configured);
} // namespace kelvor::library
