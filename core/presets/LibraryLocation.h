#pragma once
// Where the preset library is: the bank folder the settings name, or, when
// that is no usable library, the factory library that the install step puts
// into the user's data folder.

#include <filesystem>
#include <string>

namespace kelvor::library
{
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
} // namespace kelvor::library
