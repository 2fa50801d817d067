// Fetching a small file over HTTPS with WinHTTP, by the same rules as the
// libcurl fetch of other systems: https addresses only, redirects followed
// only to https, the server's certificate and host name checked by the
// system (no check is ever switched off), time-outs for the connection and
// the whole transfer, the body capped, cancellable between reads.
//
// On Windows only the system's certificate store is trusted: a certificate
// file named in FetchOptions::caFile is not used, so a server the system does
// not trust fails with securityError.

#include "sys/UrlFetch.h"

#include "WideText.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>

namespace sys
{
namespace
{
constexpr DWORD kMaxRedirects = 5;
/// Reads wait at most this long at a time, so that cancellation and the
/// total time-out are seen within about a second.
constexpr DWORD kSliceMs = 1000;

struct InternetHandle
{
    HINTERNET h = nullptr;
    ~InternetHandle()
    {
        if (h != nullptr)
            WinHttpCloseHandle (h);
    }
};

using Outcome = FetchResult::Outcome;

Outcome outcomeOf (DWORD error, bool connected)
{
    switch (error)
    {
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case ERROR_WINHTTP_CONNECTION_ERROR: return Outcome::noConnection;
        case ERROR_WINHTTP_TIMEOUT: return connected ? Outcome::timedOut : Outcome::noConnection;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return Outcome::securityError;
        case ERROR_WINHTTP_REDIRECT_FAILED: return Outcome::notHttps;
        default: return Outcome::failed;
    }
}

std::string describe (DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM
                                        | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    GetModuleHandleW (L"winhttp.dll"), error, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    std::string out = n > 0 ? win::utf8 (std::wstring_view (text, n)) : "network error " + std::to_string (error);
    LocalFree (text);
    while (! out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

FetchResult failure (Outcome outcome, std::string detail)
{
    FetchResult r;
    r.outcome = outcome;
    r.detail = std::move (detail);
    return r;
}

bool cancelled (const FetchOptions& o) { return o.cancel != nullptr && o.cancel->load (std::memory_order_relaxed); }
} // namespace

FetchResult fetchHttps (const std::string& url, const FetchOptions& options)
{
    if (url.rfind ("https://", 0) != 0)
        return failure (Outcome::notHttps, "not an https address");

    const std::wstring wurl = win::wide (url);
    URL_COMPONENTS parts {};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = (DWORD) -1;
    parts.dwUrlPathLength = (DWORD) -1;
    parts.dwExtraInfoLength = (DWORD) -1;
    if (! WinHttpCrackUrl (wurl.c_str(), (DWORD) wurl.size(), 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS)
        return failure (Outcome::notHttps, "not an https address");
    const std::wstring host (parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path (parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append (parts.lpszExtraInfo, parts.dwExtraInfoLength);

    const auto started = GetTickCount64();
    const auto deadline = started + (unsigned long long) options.totalTimeout.count();
    const int connectMs = (int) options.connectTimeout.count();

    InternetHandle session, connection, request;
    session.h = WinHttpOpen (win::wide (options.userAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0);
    if (session.h == nullptr)
        return failure (Outcome::failed, "the network library could not start");
    WinHttpSetTimeouts (session.h, connectMs, connectMs, (int) options.totalTimeout.count(), (int) kSliceMs);

    connection.h = WinHttpConnect (session.h, host.c_str(), parts.nPort, 0);
    if (connection.h == nullptr)
        return failure (outcomeOf (GetLastError(), false), describe (GetLastError()));
    request.h = WinHttpOpenRequest (connection.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    if (request.h == nullptr)
        return failure (Outcome::failed, describe (GetLastError()));

    // Redirects: at most five, and never from https to http.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    WinHttpSetOption (request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    DWORD redirects = kMaxRedirects;
    WinHttpSetOption (request.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);

    if (! WinHttpSendRequest (request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    {
        const DWORD e = GetLastError();
        return failure (outcomeOf (e, false), describe (e));
    }
    if (! WinHttpReceiveResponse (request.h, nullptr))
    {
        const DWORD e = GetLastError();
        return failure (outcomeOf (e, true), describe (e));
    }

    FetchResult result;
    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders (request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                         &status, &size, WINHTTP_NO_HEADER_INDEX);
    result.httpStatus = (long) status;
    if (status >= 300 && status < 400)
    {
        // A redirect that was not followed: to http, or one too many.
        result.outcome = Outcome::notHttps;
        result.detail = "the server redirects to an address that is not https";
        return result;
    }
    if (status < 200 || status > 299)
    {
        result.outcome = Outcome::httpError;
        result.detail = "the server answered " + std::to_string (status);
        return result;
    }

    // A declared length above the cap ends the fetch before reading.
    DWORD declared = 0;
    size = sizeof declared;
    if (WinHttpQueryHeaders (request.h, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &declared, &size, WINHTTP_NO_HEADER_INDEX)
        && declared > options.maxBytes)
        return failure (Outcome::tooLarge, "the answer is larger than expected");

    char buffer[8192];
    for (;;)
    {
        if (cancelled (options))
            return failure (Outcome::cancelled, "cancelled");
        if (GetTickCount64() > deadline)
            return failure (Outcome::timedOut, "the server did not answer in time");
        DWORD got = 0;
        if (! WinHttpReadData (request.h, buffer, sizeof buffer, &got))
        {
            const DWORD e = GetLastError();
            if (e == ERROR_WINHTTP_TIMEOUT && GetTickCount64() <= deadline)
                continue; // one slice without data; the deadline decides
            return failure (outcomeOf (e, true), describe (e));
        }
        if (got == 0)
            break;
        if (result.body.size() + got > options.maxBytes)
            return failure (Outcome::tooLarge, "the answer is larger than expected");
        result.body.append (buffer, got);
    }
    result.outcome = Outcome::ok;
    return result;
}
} // namespace sys
