/*
 * Converts between UTF-8 and UTF-16 with the Windows code-page calls and reads environment
 * variables as UTF-8. Each conversion measures first, then fills; empty input or a failed
 * conversion gives an empty string.
 */
#include "WideText.h"

#include <windows.h>

namespace sys::win
{
std::wstring wide (std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
    std::wstring out ((size_t) (n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), out.data(), n);
    return out;
}

std::string utf8 (std::wstring_view text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr);
    std::string out ((size_t) (n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), out.data(), n, nullptr, nullptr);
    return out;
}

std::string environment (const wchar_t* name)
{
    const DWORD n = GetEnvironmentVariableW (name, nullptr, 0);
    // The size query counts the terminator: 0 means unset, 1 means empty; "ab" gives 3.
    if (n <= 1)
        return {};
    std::wstring value (n, L'\0');
    const DWORD got = GetEnvironmentVariableW (name, value.data(), n);
    // A larger result means the value grew between the two calls, so it reads as unset.
    if (got == 0 || got >= n)
        return {};
    value.resize (got);
    return utf8 (value);
}
} // namespace sys::win
