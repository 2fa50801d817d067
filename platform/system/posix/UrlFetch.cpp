/*
 * Downloads one https address into memory with libcurl. fetchHttps sets up a transfer that allows
 * https only, redirects included, checks the server's certificate and host name, and bounds both
 * time and size. collect gathers the body into a Transfer up to its limit, and progress lets
 * another thread cancel through the shared atomic flag. A failed transfer is mapped by outcomeOf
 * to the caller's outcome, and a completed one with a status outside 200 to 299 becomes httpError.
 */
#include "sys/UrlFetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace sys
{
namespace
{
constexpr long kMaxRedirects = 5;

/// libcurl's global set-up, once per process. It is never undone: the host
/// (or another plug-in) may use libcurl too.
bool initialiseCurl() noexcept
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once (once, [] { ok = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// collect and progress share this through libcurl's user pointer. cancel may be null, and then the
// transfer cannot be cancelled.
struct Transfer
{
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

// libcurl treats any return other than n as a write error. With maxBytes 10, 8 bytes held and a
// 4-byte chunk, the total of 12 exceeds 10, so tooLarge is set and none of that chunk is kept.
size_t collect (char* data, size_t size, size_t count, void* user) noexcept
{
    auto& t = *static_cast<Transfer*> (user);
    const size_t n = size * count;
    if (t.body.size() + n > t.maxBytes)
    {
        t.tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    try
    {
        t.body.append (data, n);
    }
    catch (...)
    {
        return 0;
    }
    return n;
}

// A non-zero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which outcomeOf reports as
// cancelled.
int progress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
    const auto& t = *static_cast<const Transfer*> (user);
    return (t.cancel != nullptr && t.cancel->load (std::memory_order_relaxed)) ? 1 : 0;
}

FetchResult::Outcome outcomeOf (CURLcode code, CURL* curl, const Transfer& t)
{
    using O = FetchResult::Outcome;
    switch (code)
    {
        case CURLE_UNSUPPORTED_PROTOCOL: return O::notHttps;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return O::noConnection;
        case CURLE_OPERATION_TIMEDOUT:
        {
            // Without a connection the network is the problem, with one the server.
            curl_off_t connected = 0;
            curl_easy_getinfo (curl, CURLINFO_CONNECT_TIME_T, &connected);
            return connected > 0 ? O::timedOut : O::noConnection;
        }
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return O::securityError;
        case CURLE_FILESIZE_EXCEEDED: return O::tooLarge;
        // The outcome is tooLarge only when collect set the flag. A failed append in collect also
        // ends as a write error and is reported as failed.
        case CURLE_WRITE_ERROR: return t.tooLarge ? O::tooLarge : O::failed;
        case CURLE_ABORTED_BY_CALLBACK: return O::cancelled;
        default: return O::failed;
    }
}
} // namespace

FetchResult fetchHttps (const std::string& url, const FetchOptions& options)
{
    FetchResult result;
    if (url.rfind ("https://", 0) != 0)
    {
        result.outcome = FetchResult::Outcome::notHttps;
        result.detail = "not an https address";
        return result;
    }
    if (! initialiseCurl())
    {
        result.detail = "the network library could not start";
        return result;
    }
    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);
    if (! curl)
    {
        result.detail = "the network library could not start";
        return result;
    }
    Transfer transfer;
    transfer.maxBytes = options.maxBytes;
    transfer.cancel = options.cancel;
    char error[CURL_ERROR_SIZE] = {};

    CURL* c = curl.get();
    curl_easy_setopt (c, CURLOPT_URL, url.c_str());
    // A redirect to any other scheme fails with CURLE_UNSUPPORTED_PROTOCOL, which outcomeOf
    // reports as notHttps.
    curl_easy_setopt (c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt (c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt (c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (! options.caFile.empty())
        curl_easy_setopt (c, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt (c, CURLOPT_CONNECTTIMEOUT_MS, (long) options.connectTimeout.count());
    curl_easy_setopt (c, CURLOPT_TIMEOUT_MS, (long) options.totalTimeout.count());
    curl_easy_setopt (c, CURLOPT_NOSIGNAL, 1L); // no signals in a host's threads
    // When the server announces a length above maxBytes, libcurl stops with
    // CURLE_FILESIZE_EXCEEDED. collect still enforces the limit for answers that give no length.
    curl_easy_setopt (c, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) options.maxBytes);
    curl_easy_setopt (c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt (c, CURLOPT_WRITEDATA, &transfer);
    // This setting is needed for libcurl to call progress at all, and so for cancel to be checked.
    curl_easy_setopt (c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt (c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt (c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt (c, CURLOPT_USERAGENT, options.userAgent.c_str());

    const CURLcode code = curl_easy_perform (c);
    // The status is read after a failure too, so the result keeps what the server answered before
    // a failure such as a size overrun.
    curl_easy_getinfo (c, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    if (code != CURLE_OK)
    {
        result.outcome = outcomeOf (code, c, transfer);
        // libcurl's detailed message is used when it wrote one; a size overrun gets a fixed text
        // in its place.
        result.detail = error[0] != 0 ? error : curl_easy_strerror (code);
        if (result.outcome == FetchResult::Outcome::tooLarge)
            result.detail = "the answer is larger than expected";
        return result;
    }
    if (result.httpStatus < 200 || result.httpStatus > 299)
    {
        result.outcome = FetchResult::Outcome::httpError;
        result.detail = "the server answered " + std::to_string (result.httpStatus);
        return result;
    }
    result.outcome = FetchResult::Outcome::ok;
    result.body = std::move (transfer.body);
    return result;
}
} // namespace sys
