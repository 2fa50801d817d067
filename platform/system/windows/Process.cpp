// Starting programs on Windows: CreateProcessW with a command line quoted by
// the rules the C runtime uses to split it again (so every argument arrives
// as one argument, whatever it holds), never through cmd.exe; documents,
// folders and web addresses are opened with the shell's "open" verb.

#include "sys/Process.h"

#include "WideText.h"
#include "sys/Paths.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>

namespace sys
{
namespace
{
namespace fs = std::filesystem;

constexpr size_t kMaxOutput = 64 * 1024;

/// One argument as CommandLineToArgvW and the C runtime read it back.
void appendQuoted (std::wstring& line, const std::wstring& arg)
{
    if (! line.empty())
        line += L' ';
    if (! arg.empty() && arg.find_first_of (L" \t\n\v\"") == std::wstring::npos)
    {
        line += arg;
        return;
    }
    line += L'"';
    for (size_t i = 0;; ++i)
    {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\')
        {
            ++i;
            ++backslashes;
        }
        if (i == arg.size())
        {
            line.append (backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"')
            line.append (backslashes * 2 + 1, L'\\');
        else
            line.append (backslashes, L'\\');
        line += arg[i];
    }
    line += L'"';
}

std::wstring commandLine (const std::vector<std::string>& argv)
{
    std::wstring line;
    for (const std::string& a : argv)
        appendQuoted (line, win::wide (a));
    return line;
}

struct Started
{
    PROCESS_INFORMATION info {};
    bool ok = false;
    ~Started()
    {
        if (ok)
        {
            CloseHandle (info.hThread);
            CloseHandle (info.hProcess);
        }
    }
};

/// Starts argv[0] (a full path) with the given standard output (or none).
bool start (const std::vector<std::string>& argv, HANDLE output, DWORD flags, Started& s)
{
    if (argv.empty())
        return false;
    std::wstring line = commandLine (argv);
    const std::wstring program = win::wide (argv[0]);
    STARTUPINFOW si {};
    si.cb = sizeof si;
    BOOL inherit = FALSE;
    if (output != nullptr)
    {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = output;
        si.hStdError = GetStdHandle (STD_ERROR_HANDLE);
        inherit = TRUE;
    }
    s.ok = CreateProcessW (program.c_str(), line.data(), nullptr, nullptr, inherit, flags | CREATE_UNICODE_ENVIRONMENT,
                           nullptr, nullptr, &si, &s.info)
           != 0;
    return s.ok;
}
} // namespace

std::string findProgram (const std::string& name)
{
    if (name.empty() || name.find_first_of ("/\\:") != std::string::npos)
        return {};
    const std::string path = win::environment (L"PATH");
    size_t from = 0;
    while (from <= path.size())
    {
        const size_t cut = std::min (path.find (';', from), path.size());
        const fs::path folder = pathFromUtf8 (path.substr (from, cut - from));
        from = cut + 1;
        // Only absolute folders: an empty or relative entry would mean the current folder.
        if (folder.empty() || ! folder.is_absolute())
            continue;
        for (const char* extension : { "", ".exe" })
        {
            std::error_code ec;
            const fs::path candidate = folder / pathFromUtf8 (name + extension);
            if (fs::is_regular_file (candidate, ec))
                return utf8FromPath (candidate);
        }
    }
    return {};
}

ProgramResult runProgram (const std::vector<std::string>& argv)
{
    ProgramResult result;
    SECURITY_ATTRIBUTES inheritable { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (! CreatePipe (&readEnd, &writeEnd, &inheritable, 0))
        return result;
    // Only the child's end is inherited.
    SetHandleInformation (readEnd, HANDLE_FLAG_INHERIT, 0);
    Started s;
    result.started = start (argv, writeEnd, CREATE_NO_WINDOW, s);
    CloseHandle (writeEnd);
    if (result.started)
    {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile (readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
            if (result.output.size() < kMaxOutput)
                result.output.append (buffer, std::min<size_t> (n, kMaxOutput - result.output.size()));
        WaitForSingleObject (s.info.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess (s.info.hProcess, &code))
            result.exitCode = (int) code;
    }
    CloseHandle (readEnd);
    return result;
}

bool startDetached (const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    std::vector<std::string> resolved = argv;
    resolved[0] = findProgram (argv[0]);
    if (resolved[0].empty())
        return false;
    Started s;
    return start (resolved, nullptr, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, s);
}

bool openWithDesktop (const std::string& target)
{
    if (target.empty())
        return false;
    const std::wstring wide = win::wide (target);
    // The shell's "open" verb, in a normal window; the result is larger than
    // 32 when the shell accepted the target.
    const auto rc = (INT_PTR) ShellExecuteW (nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return rc > 32;
}

std::vector<std::string> programArguments (int, char**)
{
    std::vector<std::string> out;
    int count = 0;
    wchar_t** args = CommandLineToArgvW (GetCommandLineW(), &count);
    if (args == nullptr)
        return out;
    for (int i = 1; i < count; ++i)
        out.push_back (win::utf8 (args[i]));
    LocalFree (args);
    return out;
}
} // namespace sys
