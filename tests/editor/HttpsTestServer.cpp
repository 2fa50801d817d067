#include "HttpsTestServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace updatetest
{
namespace
{
/// A self-signed certificate for 127.0.0.1 with its key, written to `pemFile`.
SSL_CTX* makeContext (const std::string& pemFile)
{
    // The same key signs the certificate and is the server's TLS key; subject and issuer get the
    // same name, which makes the certificate self-signed.
    EVP_PKEY* key = EVP_EC_gen ("P-256");
    X509* cert = X509_new();
    if (key == nullptr || cert == nullptr)
        throw std::runtime_error ("no key or certificate");
    // The value 2 selects X.509 version 3, which the extensions below require.
    X509_set_version (cert, 2);
    ASN1_INTEGER_set (X509_get_serialNumber (cert), 1);
    // Valid from an hour ago until a day ahead, so a slightly skewed clock does not reject it.
    X509_gmtime_adj (X509_getm_notBefore (cert), -3600);
    X509_gmtime_adj (X509_getm_notAfter (cert), 24 * 3600);
    X509_set_pubkey (cert, key);
    X509_NAME* name = X509_get_subject_name (cert);
    X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*> ("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name (cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb (&v3);
    X509V3_set_ctx (&v3, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : { std::pair { NID_subject_alt_name, "IP:127.0.0.1" }, std::pair { NID_basic_constraints, "critical,CA:TRUE" },
                               std::pair { NID_key_usage, "critical,digitalSignature,keyCertSign" } })
    {
        X509_EXTENSION* ext = X509V3_EXT_nconf_nid (nullptr, &v3, nid, value);
        X509_add_ext (cert, ext, -1);
        X509_EXTENSION_free (ext);
    }
    X509_sign (cert, key, EVP_sha256());

    // The file is written before the constructor returns, so caFile() exists before any client
    // reads it.
    BIO* out = BIO_new_file (pemFile.c_str(), "w");
    PEM_write_bio_X509 (out, cert);
    BIO_free (out);

    SSL_CTX* ctx = SSL_CTX_new (TLS_server_method());
    SSL_CTX_use_certificate (ctx, cert);
    SSL_CTX_use_PrivateKey (ctx, key);
    X509_free (cert);
    EVP_PKEY_free (key);
    return ctx;
}

/// Waits until `fd` is readable, in steps, while not stopping; false when stopping.
bool waitReadable (int fd, const std::atomic<bool>& stopping)
{
    while (! stopping.load())
    {
        pollfd p { fd, POLLIN, 0 };
        // The 50 ms timeout bounds how long a stop request waits.
        if (poll (&p, 1, 50) > 0)
            return true;
    }
    return false;
}
} // namespace

HttpsTestServer::HttpsTestServer()
{
    std::signal (SIGPIPE, SIG_IGN); // a client that hangs up must not end the test
    context = makeContext (caFile());
    listenFd = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads the chosen number back.
    addr.sin_port = 0;
    if (bind (listenFd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0 || listen (listenFd, 8) != 0)
        throw std::runtime_error ("cannot listen on the loopback interface");
    socklen_t len = sizeof addr;
    getsockname (listenFd, reinterpret_cast<sockaddr*> (&addr), &len);
    listenPort = ntohs (addr.sin_port);
    // Started last, so the thread sees every field already set.
    thread = std::thread ([this] { run(); });
}

HttpsTestServer::~HttpsTestServer()
{
    stopping = true;
    // Joining before close keeps the thread from polling a closed descriptor.
    thread.join();
    close (listenFd);
    SSL_CTX_free (static_cast<SSL_CTX*> (context));
}

void HttpsTestServer::serve (const std::string& path, std::string text)
{
    std::lock_guard<std::mutex> g (mutex);
    servedPath = path;
    body = std::move (text);
}

void HttpsTestServer::setMode (Mode m)
{
    std::lock_guard<std::mutex> g (mutex);
    mode = m;
}

std::string HttpsTestServer::url (const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string (listenPort) + path;
}

void HttpsTestServer::run()
{
    while (waitReadable (listenFd, stopping))
    {
        // Connections are served one after another, so a silent-mode client delays every later one
        // until it hangs up or the server stops.
        const int client = accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        handle (client);
        close (client);
    }
}

void HttpsTestServer::handle (int client)
{
    SSL* ssl = SSL_new (static_cast<SSL_CTX*> (context));
    SSL_set_fd (ssl, client);
    std::string request;
    if (SSL_accept (ssl) == 1)
    {
        char buffer[2048];
        // Reads only until the blank line ending the headers; any request body is ignored.
        while (request.find ("\r\n\r\n") == std::string::npos && waitReadable (client, stopping))
        {
            const int n = SSL_read (ssl, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append (buffer, (size_t) n);
        }
    }
    if (request.find ("\r\n\r\n") != std::string::npos)
    {
        // Counted only when the headers arrived complete, so failed handshakes are not counted.
        ++requestCount;
        // The path is the text between the first two spaces, e.g. "GET /a HTTP/1.1" gives "/a".
        const std::size_t start = request.find (' ') + 1;
        const std::string path = request.substr (start, request.find (' ', start) - start);
        Mode m;
        std::string response;
        {
            std::lock_guard<std::mutex> g (mutex);
            // The mode is copied under the lock, so the silent wait below runs without holding it.
            m = mode;
            if (m == Mode::serve && path == servedPath)
                response = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string (body.size())
                           + "\r\nConnection: close\r\n\r\n" + body;
            else if (m == Mode::serve)
                response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            else if (m == Mode::redirectToHttp)
                response = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string (listenPort) + path
                           + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        if (m == Mode::silent)
        {
            // Holds the connection without a word until the client gives up.
            char byte;
            while (waitReadable (client, stopping) && SSL_read (ssl, &byte, 1) > 0)
            {
            }
        }
        else
            SSL_write (ssl, response.data(), (int) response.size());
    }
    // Also reached when the handshake or read failed.
    SSL_shutdown (ssl);
    SSL_free (ssl);
}
} // namespace updatetest
