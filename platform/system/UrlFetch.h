#pragma once
// Fetching a small file over HTTPS into memory (libcurl): the update check's
// version file. Only https addresses are fetched and only https redirects
// followed; the server's certificate and host name are checked against the
// system's certificates (or a file of certificates the caller names); the
// connection and the whole transfer have time-outs; the body is capped. The
// call blocks: run it on a thread of its own. Nothing here throws.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace sys
{
struct FetchOptions
{
    std::chrono::milliseconds connectTimeout { 10000 };
    std::chrono::milliseconds totalTimeout { 20000 };
    std::size_t maxBytes = 64 * 1024;
    /// Certificates to trust instead of the system's (a PEM file), empty for the system's.
    std::string caFile;
    /// When set to true (from another thread), the fetch stops within about a second.
    const std::atomic<bool>* cancel = nullptr;
    /// Sent as the User-Agent header.
    std::string userAgent = "KELVOR";
};

struct FetchResult
{
    enum class Outcome
    {
        ok,            ///< a 2xx answer; body holds it
        notHttps,      ///< the address, or a redirect, is not https
        noConnection,  ///< the host could not be found or reached
        timedOut,      ///< connected, but the answer did not arrive in time
        securityError, ///< the certificate or the TLS handshake failed
        httpError,     ///< the server answered with a status outside 2xx
        tooLarge,      ///< the body is larger than maxBytes
        cancelled,
        failed         ///< anything else
    };
    Outcome outcome = Outcome::failed;
    long httpStatus = 0;
    std::string body;
    std::string detail; ///< what went wrong, for the user (empty when ok)
};

FetchResult fetchHttps (const std::string& url, const FetchOptions& options);
} // namespace sys
