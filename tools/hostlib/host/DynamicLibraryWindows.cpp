/*
 * Windows side of the module loader: the UTF-8 path is widened to UTF-16 for LoadLibraryExW, and
 * the HMODULE travels as an opaque void* through findSymbol and closeLibrary.
 */
#include "host/DynamicLibrary.h"

#include <windows.h>

namespace host
{
namespace
{
std::wstring wide (const std::string& utf8)
{
    // The first call only measures the UTF-16 length; on failure or an empty path n is 0 and an
    // empty wide string is returned.
    const int n = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
    std::wstring out ((size_t) (n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), out.data(), n);
    return out;
}
} // namespace

void* openLibrary (const std::string& path, std::string& error)
{
    // LOAD_WITH_ALTERED_SEARCH_PATH: the module's own folder is searched for
    // what it imports, not the host's current folder.
    HMODULE module = LoadLibraryExW (wide (path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        error = "Windows error " + std::to_string (GetLastError());
    return reinterpret_cast<void*> (module);
}

void* findSymbol (void* library, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
}

void closeLibrary (void* library) { FreeLibrary (static_cast<HMODULE> (library)); }
} // namespace host
