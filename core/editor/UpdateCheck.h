#pragma once
// The update check of the settings menu's "Download Latest": a worker thread
// fetches the version file from the maker's download server over HTTPS (into
// memory, with time-outs and a size cap) and leaves an answer that the
// editor's idle cycle shows, so the host's window never waits for the
// network. The file's first line names the newest release with a version tag
// ("KELVOR_1_0_1b"); it is offered only when it is exactly such a tag and
// newer than this build by version ordering. Accepting the offer opens the
// download page in the web browser; nothing downloaded is ever run.

#include "sys/Dialogs.h"
#include "sys/UrlFetch.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace kelvor
{
/// Where the release files are on the download server.
namespace update
{
inline constexpr char kVersionFilePath[] = "/tvdl/kelvr/KELVOR_Version.txt";
inline constexpr char kDownloadFolderPath[] = "/tvdl/kelvr/";
} // namespace update

/// A version tag: "KELVOR_" then three numbers joined by "_", then an
/// optional lower-case release letter ("KELVOR_1_0_0a").
struct VersionTag
{
    int major = 0, minor = 0, patch = 0;
    char letter = 0; ///< 0 for none; none comes before 'a'

    /// The tag a line holds exactly, or nothing.
    static std::optional<VersionTag> parse (std::string_view line);
    /// "1.0.0a".
    std::string display() const;
    auto operator<=> (const VersionTag&) const = default;
};

class UpdateCheck
{
public:
    struct Config
    {
        std::string versionUrl;   ///< the version file's https address
        std::string downloadPage; ///< opened in the browser when the user takes the offer
        std::string webDomain;    ///< named in the no-connection message
        std::string currentTag;   ///< this build's version tag
        sys::FetchOptions fetch;
    };

    /// What the editor shows: a message box, and the page to open on OK.
    struct Answer
    {
        std::string text;
        sys::Buttons buttons = sys::Buttons::ok;
        std::string openOnOk; ///< empty: nothing to open
    };

    UpdateCheck() = default;
    /// Stops a check that still runs (within about a second) and waits for it.
    ~UpdateCheck();
    UpdateCheck (const UpdateCheck&) = delete;
    UpdateCheck& operator= (const UpdateCheck&) = delete;

    /// Starts a check on a worker thread; false while one runs.
    bool start (Config config);
    bool running() const noexcept { return busy.load (std::memory_order_acquire); }
    /// The answer of a finished check, once (a check that ends silently has none).
    std::optional<Answer> takeAnswer();

    /// The answer to a fetch of the version file; nothing when its first
    /// line is shorter than a version tag's prefix (an empty file says nothing).
    static std::optional<Answer> answerFor (const sys::FetchResult& fetched, const Config& config);

private:
    void run (Config config);

    std::thread worker;
    std::atomic<bool> busy { false };
    std::atomic<bool> stopping { false };
    std::mutex answerMutex;
    std::optional<Answer> answer;
};
} // namespace kelvor
