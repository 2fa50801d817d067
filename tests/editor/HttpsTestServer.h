#pragma once
// A small HTTPS server of the test's own on the loopback interface, for the
// update check: a self-signed certificate made at start (for 127.0.0.1,
// written to a PEM file the client is told to trust), one connection at a
// time on a thread, and a few ways to answer. Nothing leaves the machine.

#include "TempDir.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace updatetest
{
class HttpsTestServer
{
public:
    enum class Mode
    {
        serve,          ///< 200 with the body for the served path, 404 for any other
        silent,         ///< completes the TLS handshake, reads the request, never answers
        redirectToHttp, ///< 302 to the same path over plain http
    };

    HttpsTestServer();
    ~HttpsTestServer();
    HttpsTestServer (const HttpsTestServer&) = delete;
    HttpsTestServer& operator= (const HttpsTestServer&) = delete;

    void serve (const std::string& path, std::string body);
    void setMode (Mode m);

    int port() const noexcept { return listenPort; }
    /// "https://127.0.0.1:<port>" followed by `path`.
    std::string url (const std::string& path = "") const;
    /// The server's certificate (PEM), to give the client as its only trusted one.
    std::string caFile() const { return (dir / "server.pem").string(); }
    int requests() const noexcept { return requestCount.load(); }

private:
    void run();
    void handle (int client);

    testsupport::TempDir dir;
    void* context = nullptr; // SSL_CTX
    int listenFd = -1;
    int listenPort = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> requestCount { 0 };
    std::mutex mutex;
    Mode mode = Mode::serve;
    std::string servedPath, body;
    std::thread thread;
};
} // namespace updatetest
