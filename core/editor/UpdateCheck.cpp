/*
 * Parses version tags and runs one update check at a time on a worker thread. start joins a
 * finished worker, marks the check busy, points the fetch's cancel flag at stopping and launches
 * run. run fetches the version file, turns the result into an Answer through answerFor and stores
 * it under answerMutex. takeAnswer hands out that answer once. The destructor sets stopping so a
 * fetch in progress can give up, then joins.
 */
#include "core/editor/UpdateCheck.h"

#include "core/editor/VersionText.h"

namespace kelvor
{
namespace
{
/// The numbers of a tag have at most this many digits (no overflow).
constexpr std::size_t kMaxNumberDigits = 4;

constexpr char kProblemWithUpdateFile[] = "Problem with update file";

/// Reads 1..kMaxNumberDigits digits at `pos`.
std::optional<int> readNumber (std::string_view text, std::size_t& pos)
{
    // At pos 0 of "12_3" this reads 12 and leaves pos at 2. For "12345" it stops after "1234", so
    // the '5' left behind makes parse reject the line.
    const std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < kMaxNumberDigits)
        value = value * 10 + (text[pos++] - '0');
    if (pos == start)
        return std::nullopt;
    return value;
}

/// The first line of a text, without its line feed and a carriage return before it.
std::string_view firstLine (std::string_view text)
{
    std::string_view line = text.substr (0, text.find ('\n'));
    if (! line.empty() && line.back() == '\r')
        line.remove_suffix (1);
    return line;
}
} // namespace

std::optional<VersionTag> VersionTag::parse (std::string_view line)
{
    const std::string_view prefix = kVersionTagPrefix;
    // On a line shorter than the prefix, substr returns the shorter view, which cannot match.
    if (line.substr (0, prefix.size()) != prefix)
        return std::nullopt;
    std::size_t pos = prefix.size();
    VersionTag tag;
    // The pointers let one loop fill major, minor and patch in order.
    int* parts[] = { &tag.major, &tag.minor, &tag.patch };
    for (std::size_t i = 0; i < 3; ++i)
    {
        // A '_' must come before the second and third numbers, and pos++ steps over it.
        if (i > 0 && (pos >= line.size() || line[pos++] != '_'))
            return std::nullopt;
        const std::optional<int> n = readNumber (line, pos);
        if (! n)
            return std::nullopt;
        *parts[i] = *n;
    }
    // "KELVOR_1_0_1b" gives 1, 0, 1 and 'b'; only one lower-case letter is taken.
    if (pos < line.size() && line[pos] >= 'a' && line[pos] <= 'z')
        tag.letter = line[pos++];
    // Anything left over rejects the whole line: an upper-case letter, a blank or a second letter.
    if (pos != line.size())
        return std::nullopt;
    return tag;
}

std::string VersionTag::display() const
{
    std::string text = std::to_string (major) + "." + std::to_string (minor) + "." + std::to_string (patch);
    if (letter != 0)
        text += letter;
    return text;
}

UpdateCheck::~UpdateCheck()
{
    // The fetch polls this flag through config.fetch.cancel, the pointer that start sets.
    stopping.store (true, std::memory_order_relaxed);
    if (worker.joinable())
        worker.join();
}

bool UpdateCheck::start (Config config)
{
    if (running())
        return false;
    // A worker that is joinable but no longer running has finished. It must be joined first,
    // because assigning to a joinable std::thread terminates the program.
    if (worker.joinable())
        worker.join(); // the last check has finished
    // busy is set before the thread exists, so running() is true at once; it is cleared again if
    // the thread cannot be made.
    busy.store (true, std::memory_order_release);
    config.fetch.cancel = &stopping;
    try
    {
        // The config is moved into the lambda, and run receives its own copy.
        worker = std::thread ([this, c = std::move (config)] { run (c); });
    }
    catch (...)
    {
        busy.store (false, std::memory_order_release);
        return false;
    }
    return true;
}

void UpdateCheck::run (Config config)
{
    const sys::FetchResult fetched = sys::fetchHttps (config.versionUrl, config.fetch);
    // A cancelled fetch stores nothing, so any earlier answer stays in place.
    if (fetched.outcome != sys::FetchResult::Outcome::cancelled)
    {
        // answerFor runs outside the lock; only the store holds answerMutex.
        std::optional<Answer> a = answerFor (fetched, config);
        std::lock_guard<std::mutex> g (answerMutex);
        answer = std::move (a);
    }
    // busy is cleared last with release order. A caller that sees running() false, read with
    // acquire order, therefore also sees the stored answer.
    busy.store (false, std::memory_order_release);
}

std::optional<UpdateCheck::Answer> UpdateCheck::takeAnswer()
{
    std::lock_guard<std::mutex> g (answerMutex);
    // Moving from an optional leaves it holding a moved-from value, so reset makes the answer
    // count as taken.
    std::optional<Answer> a = std::move (answer);
    answer.reset();
    return a;
}

std::optional<UpdateCheck::Answer> UpdateCheck::answerFor (const sys::FetchResult& fetched, const Config& config)
{
    using Outcome = sys::FetchResult::Outcome;
    const auto message = [] (std::string text) { return Answer { std::move (text), sys::Buttons::ok, {} }; };
    if (fetched.outcome == Outcome::noConnection)
        return message ("No internet connection.\n"
                        "Please check your internet connection.\n"
                        "And then login to "
                        + config.webDomain + " for available updates.\n");
    // Every outcome other than ok or noConnection, except cancelled, which never reaches here,
    // becomes the problem message with the fetch's detail.
    if (fetched.outcome != Outcome::ok)
        return message (std::string (kProblemWithUpdateFile) + "\nThe version file could not be downloaded: " + fetched.detail + ".");

    const std::string_view line = firstLine (fetched.body);
    // Too short to name any release (an empty file among them): the check ends without a word.
    if (line.size() < std::string_view (kVersionTagPrefix).size())
        return std::nullopt;
    const std::optional<VersionTag> offered = VersionTag::parse (line);
    const std::optional<VersionTag> current = VersionTag::parse (config.currentTag);
    // A bad currentTag also produces the problem message, even when the file's tag is valid.
    if (! offered || ! current)
        return message (std::string (kProblemWithUpdateFile) + "\nThe version file names no KELVOR version.");
    // Only a newer release is offered; the same or an older one means this is the latest.
    if (*offered <= *current)
        return message ("You have the latest version of KELVOR (" + current->display() + ")");
    // Only this answer carries a page to open on OK.
    return Answer { "There is a new version of KELVOR (" + offered->display() + ") available.\n"
             "Press Ok to download this version.\n"
             "Its download page will open in your web browser.\n"
             "You will need to run its installer to install this latest version.\n"
             "Please close your music program ahead of running the installer!.\n"
             "Press Cancel to not download this version.\n",
             sys::Buttons::okCancel, config.downloadPage };
}
} // namespace kelvor
