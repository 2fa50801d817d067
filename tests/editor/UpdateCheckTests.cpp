// The update check against an HTTPS server of the test's own on the loopback
// interface: what each answer of the server (or its silence, or no server at
// all) makes the check say, and the whole way from the settings menu's
// "Download Latest" to the browser. No test reaches outside the machine.

#include "EditorRig.h"
#include "HttpsTestServer.h"

#include "core/editor/SettingsMenu.h"
#include "core/editor/UpdateCheck.h"
#include "core/editor/WebAddresses.h"
#include "core/settings/SettingsNames.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using kelvor::UpdateCheck;
using updatetest::HttpsTestServer;

namespace
{
// Each test serves its version file under this path, and configFor builds the check's versionUrl
// from it, so a body served here is what the check reads.
constexpr char kVersionPath[] = "/tvdl/kelvr/KELVOR_Version.txt";

// Points a check at the test's own server, trusting the server's CA file so its certificate
// verifies, with 5 s connect and total timeouts well inside the 20 s that checkQuietly waits.
UpdateCheck::Config configFor (const HttpsTestServer& server)
{
    UpdateCheck::Config c;
    c.versionUrl = server.url (kVersionPath);
    c.downloadPage = server.url ("/tvdl/kelvr/");
    c.webDomain = "www.tolvane.com";
    // Served tags are compared against this one: 1.0.1b is newer and brings an offer, while 0.9.0a
    // and 1.0.0a bring none.
    c.currentTag = "KELVOR_1_0_0a";
    // The "certificate nobody vouches for" case clears this, so the same server's certificate then
    // fails verification.
    c.fetch.caFile = server.caFile();
    c.fetch.connectTimeout = 5000ms;
    c.fetch.totalTimeout = 5000ms;
    return c;
}

/// Runs one check to its end and answers what it would show (nothing for a
/// check that ends silently).
std::optional<UpdateCheck::Answer> checkQuietly (const UpdateCheck::Config& config)
{
    UpdateCheck updates;
    EXPECT_TRUE (updates.start (config));
    // The check runs on its own; polling every 5 ms until this deadline turns a hung check into a
    // failed expectation rather than a hung test.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (updates.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (5ms);
    EXPECT_FALSE (updates.running()) << "the check ended";
    // Taken only after running() is false; an empty optional means the check ended without
    // anything to show.
    return updates.takeAnswer();
}

UpdateCheck::Answer check (const UpdateCheck::Config& config)
{
    auto answer = checkQuietly (config);
    EXPECT_TRUE (answer.has_value()) << "the check answered";
    // A default Answer instead of value() lets the callers' expectations fail on empty text rather
    // than throw bad_optional_access.
    return answer.value_or (UpdateCheck::Answer {});
}

/// A loopback port on which nothing listens.
int closedPort()
{
    // Binding to port 0 lets the kernel pick a free loopback port, read back with getsockname; the
    // socket is closed without ever listening.
    const int fd = socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    bind (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname (fd, reinterpret_cast<sockaddr*> (&addr), &len);
    close (fd);
    return ntohs (addr.sin_port);
}

// rfind starting at position 0 can only match at index 0, so this is a prefix test.
bool startsWith (const std::string& text, const std::string& prefix) { return text.rfind (prefix, 0) == 0; }
} // namespace

TEST (VersionTag, MatchesOnlyTheExactPatternAndOrdersByVersion)
{
    using kelvor::VersionTag;
    // Rejected: empty, truncated, extra or uppercase suffix letters, a trailing space, lowercase
    // name, dots, a non-numeric part, HTML, and a part as large as 99999.
    for (const char* bad : { "", "KELVO", "KELVOR_", "KELVOR_1_0", "KELVOR_1_0_0ab", "KELVOR_1_0_0A", "KELVOR_1_0_0a ",
                             "kelvor_1_0_0a", "KELVOR_1.0.0a", "KELVOR_1_0_x", "<!DOCTYPE html>", "KELVOR_99999_0_0" })
        EXPECT_FALSE (VersionTag::parse (bad).has_value()) << bad;
    const auto tag = [] (const char* t) { return *VersionTag::parse (t); };
    EXPECT_EQ (tag ("KELVOR_1_0_1b").display(), "1.0.1b");
    EXPECT_EQ (tag ("KELVOR_2_10_0").display(), "2.10.0");
    // A suffix letter orders within the same numbers, and no suffix sorts before 'a'.
    EXPECT_LT (tag ("KELVOR_1_0_0a"), tag ("KELVOR_1_0_0b"));
    EXPECT_LT (tag ("KELVOR_1_0_0"), tag ("KELVOR_1_0_0a"));
    // Parts compare as numbers: 10 beats 9 even though "1_10" sorts before "1_9" as text.
    EXPECT_LT (tag ("KELVOR_1_9_9z"), tag ("KELVOR_1_10_0"));
    EXPECT_LT (tag ("KELVOR_0_9_0a"), tag ("KELVOR_1_0_0a"));
}

TEST (UpdateCheck, AnswersWhatTheServersVersionFileSays)
{
    HttpsTestServer server;
    struct Case
    {
        const char* body;
        std::string expect; ///< the start of the message
        bool offered;
    };
    const std::string problem = "Problem with update file\n";
    for (const Case& c : {
             // Only the first line counts: a CRLF ending is accepted, later lines are ignored, and
             // a newer first line wins over an older second one.
             Case { "KELVOR_1_0_0a\n", "You have the latest version of KELVOR (1.0.0a)", false },
             Case { "KELVOR_1_0_0a\r\nnotes follow\r\n", "You have the latest version of KELVOR (1.0.0a)", false },
             Case { "KELVOR_1_0_1b\nKELVOR_1_0_0a\n", "There is a new version of KELVOR (1.0.1b) available.\n", true },
             Case { "KELVOR_0_9_0a\n", "You have the latest version of KELVOR (1.0.0a)", false }, // older: no offer
             Case { "<!DOCTYPE html><html><body>Moved</body></html>\n", problem, false },
             Case { "KELVOR_1_0_1b.exe\n", problem, false },
         })
    {
        server.serve (kVersionPath, c.body);
        const UpdateCheck::Answer a = check (configFor (server));
        EXPECT_TRUE (startsWith (a.text, c.expect)) << "served \"" << c.body << "\": " << a.text;
        // Only an offer asks OK or Cancel; every other answer has OK alone.
        EXPECT_EQ (a.buttons, c.offered ? sys::Buttons::okCancel : sys::Buttons::ok) << c.body;
        // The offer opens the download page: never an installer's address.
        EXPECT_EQ (a.openOnOk, c.offered ? server.url ("/tvdl/kelvr/") : "") << c.body;
    }
    // A first line too short to name a release (5 characters, or an empty
    // file) ends the check without a word.
    for (const char* body : { "KELVO\nKELVOR_9_0_0a\n", "" })
    {
        server.serve (kVersionPath, body);
        EXPECT_FALSE (checkQuietly (configFor (server)).has_value()) << "served \"" << body << "\"";
    }
}

TEST (UpdateCheck, SaysSoWhenTheVersionFileCannotBeHad)
{
    HttpsTestServer server;
    server.serve (kVersionPath, "KELVOR_9_0_0a\n");
    const std::string problem = "Problem with update file\n";
    struct Case
    {
        const char* what;
        std::function<void (UpdateCheck::Config&)> setUp;
        std::string expect;
    };
    for (const Case& c : {
             // Connecting to the closed port gives the no-connection message, which names the
             // configured webDomain.
             Case { "no server", [] (auto& cfg) { cfg.versionUrl = "https://127.0.0.1:" + std::to_string (closedPort()) + kVersionPath; },
                    "No internet connection.\nPlease check your internet connection.\n"
                    "And then login to www.tolvane.com for available updates.\n" },
             Case { "a certificate nobody vouches for", [&] (auto& cfg) { cfg.fetch.caFile.clear(); }, problem },
             Case { "a redirect to plain http", [&] (auto&) { server.setMode (HttpsTestServer::Mode::redirectToHttp); }, problem },
             Case { "a missing file", [&] (auto& cfg) { cfg.versionUrl = server.url ("/tvdl/kelvr/missing.txt"); }, problem },
             Case { "a file far too large", [&] (auto&) { server.serve (kVersionPath, "KELVOR_9_0_0a\n" + std::string (200000, 'x')); },
                    problem },
         })
    {
        // Reset on each pass, because the redirect case leaves the server in redirectToHttp mode.
        server.setMode (HttpsTestServer::Mode::serve);
        UpdateCheck::Config config = configFor (server);
        c.setUp (config);
        const UpdateCheck::Answer a = check (config);
        EXPECT_TRUE (startsWith (a.text, c.expect)) << c.what << ": " << a.text;
        // For the update-file problems the text must run past the heading to a reason; for the
        // no-server case the bound is 0, so the text must just be non-empty.
        EXPECT_GT (a.text.size(), c.expect.size() == problem.size() ? problem.size() : 0) << c.what << ": the reason follows";
        EXPECT_TRUE (a.openOnOk.empty()) << c.what;
        EXPECT_EQ (a.buttons, sys::Buttons::ok) << c.what;
    }
    // Leaves the server serving again after the last case.
    server.setMode (HttpsTestServer::Mode::serve);
}

TEST (UpdateCheck, ASilentServerEndsInTheTimeOut)
{
    HttpsTestServer server;
    server.setMode (HttpsTestServer::Mode::silent);
    UpdateCheck::Config config = configFor (server);
    // In silent mode the connection is made but no reply comes, so only this 800 ms total timeout
    // ends the check.
    config.fetch.totalTimeout = 800ms;
    const UpdateCheck::Answer a = check (config);
    EXPECT_NE (a.text.find ("timed out"), std::string::npos) << a.text;
    // Exactly one request shows the failure came after connecting, not from a refused connection.
    EXPECT_EQ (server.requests(), 1) << "the connection was made, the answer never came";
}

TEST (UpdateCheck, FromTheSettingsMenuToTheBrowserWithoutBlockingTheEditor)
{
    HttpsTestServer server;
    server.serve (kVersionPath, "KELVOR_1_0_1b\n");
    sys::FetchOptions fetch;
    fetch.caFile = server.caFile();
    // The fetch options carry the test server's CA file, so the editor's own check accepts that
    // server's certificate.
    editortest::EditorRig rig (0, true, {}, fetch);
    // The opened page is expected under this server, at /tvdl/kelvr/.
    ASSERT_TRUE (rig.engine.settings().writeText (kelvor::settings::kDownloadServer, server.url ("/")));

    // Queued before the menu is chosen, so the stub dialogs answer OK when the offer is shown, and
    // the page is then opened.
    rig.dialogs().answer (sys::Answer::ok);
    kelvor::settingsMenu::choose (*rig.editor, kelvor::settingsMenu::kDownloadLatest);
    // The menu returns at once; the answer comes from a later idle cycle.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Only idle() delivers the answer, so the loop drives the editor's idle cycle while it waits.
    while (rig.dialogs().messages().empty() && std::chrono::steady_clock::now() < deadline)
    {
        rig.idle();
        std::this_thread::sleep_for (5ms);
    }
    ASSERT_EQ (rig.dialogs().messages().size(), 1u);
    EXPECT_TRUE (startsWith (rig.dialogs().messages()[0], "There is a new version of KELVOR (1.0.1b) available.\n"));
    EXPECT_EQ (rig.dialogs().shown().back().buttons, sys::Buttons::okCancel);
    ASSERT_EQ (rig.openedOnDesktop.size(), 1u);
    EXPECT_EQ (rig.openedOnDesktop[0], server.url ("/tvdl/kelvr/"));

    // Cancel opens nothing.
    rig.dialogs().answer (sys::Answer::cancel);
    kelvor::settingsMenu::choose (*rig.editor, kelvor::settingsMenu::kDownloadLatest);
    // Reuses the first deadline, so both checks share one 20 s budget.
    while (rig.dialogs().messages().size() < 2 && std::chrono::steady_clock::now() < deadline)
    {
        rig.idle();
        std::this_thread::sleep_for (5ms);
    }
    ASSERT_EQ (rig.dialogs().messages().size(), 2u);
    // Still one opened page: the second offer was cancelled.
    EXPECT_EQ (rig.openedOnDesktop.size(), 1u);
}

TEST (UpdateCheck, TheDownloadServerIsAnHttpsSettingWithADefault)
{
    testsupport::TempDir dir;
    kelvor::SettingsStore settings (dir.path());
    // With nothing stored, the built-in https address is used.
    EXPECT_EQ (kelvor::downloadServerAddress (settings), "https://download.tolvane.com");
    struct Case
    {
        const char* stored;
        const char* used;
    };
    // A trailing slash is dropped; plain http, a missing host, a space in the host or a non-https
    // scheme fall back to the default.
    for (const Case c : { Case { "https://mirror.example.org/", "https://mirror.example.org" },
                          Case { "http://mirror.example.org", "https://download.tolvane.com" },
                          Case { "https://", "https://download.tolvane.com" },
                          Case { "https://a b.org", "https://download.tolvane.com" },
                          Case { "file:///etc/passwd", "https://download.tolvane.com" } })
    {
        ASSERT_TRUE (settings.writeText (kelvor::settings::kDownloadServer, c.stored));
        EXPECT_EQ (kelvor::downloadServerAddress (settings), c.used) << c.stored;
    }
    // hostOf keeps only the host, without scheme or path.
    EXPECT_EQ (kelvor::hostOf ("https://www.tolvane.com/"), "www.tolvane.com");
}
