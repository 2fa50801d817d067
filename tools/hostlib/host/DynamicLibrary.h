#pragma once
// Loading a plug-in module and finding its entry point: dlopen on Linux,
// LoadLibraryW on Windows (the path is UTF-8 on both).

#include <string>

namespace host
{
/// The loaded module, or nullptr with `error` set.
void* openLibrary (const std::string& path, std::string& error);
/// The address of an exported function, or nullptr.
void* findSymbol (void* library, const char* name);
void closeLibrary (void* library);
} // namespace host
