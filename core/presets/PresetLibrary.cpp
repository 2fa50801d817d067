#include "core/presets/PresetLibrary.h"

#include "core/presets/FactoryUpdate.h"

#include "sys/Dialogs.h"

#include <cerrno>

namespace kelvor
{
namespace
{
uint32_t generationOf (uint64_t request) noexcept { return (uint32_t) (request >> 32); }
int valueOf (uint64_t request) noexcept { return (int) (uint32_t) request; }
} // namespace

PresetLibrary::Session::Session (PresetLibrary& library, bool wait, bool changing)
    : store (library.bankStore), commands (library.presetCommands), owner (library),
      lock (wait ? std::unique_lock (library.mutex) : std::unique_lock (library.mutex, std::try_to_lock)), changes (changing)
{
}

PresetLibrary::Session::~Session()
{
    if (changes && lock.owns_lock())
        owner.revisionCount.fetch_add (1, std::memory_order_acq_rel);
}

PresetLibrary::PresetLibrary (std::string bankFolder, sys::Dialogs& dialogs, ProgramPort& program, FolderOpener opener)
    : userDialogs (dialogs), bankStore (std::move (bankFolder), libraryDialogs, program),
      presetCommands (bankStore, std::move (opener))
{
    sem_init (&wakeUp, 0, 0);
    worker = std::thread ([this] { run(); });
}

PresetLibrary::~PresetLibrary()
{
    stopping.store (true, std::memory_order_release);
    wake();
    worker.join();
    sem_destroy (&wakeUp);
}

bool PresetLibrary::startUp()
{
    std::lock_guard lock (mutex);
    // Start-up runs inside the plug-in's construction: its messages wait for
    // the editor instead of blocking the host in a dialog.
    libraryDialogs.setStartingThread (std::this_thread::get_id());
    struct Started
    {
        LibraryDialogs& dialogs;
        ~Started() { dialogs.setStartingThread ({}); }
    } started { libraryDialogs };
    bankStore.scanAll();
    // The stars of earlier sessions; the first star toggle rewrites the list from these.
    bankStore.readStars();
    const int intro = bankStore.folderIndex (library::kIntroductionFolder);
    if (intro < 0)
    {
        bankStore.dialogs().messageBox ("Problem With Bank Folders, please re-install", sys::Buttons::ok);
        return false;
    }
    bankStore.selectFolder (intro);
    return true;
}

void PresetLibrary::forgetStaleStoreRequests()
{
    const uint32_t now = generation.load (std::memory_order_acquire);
    if (storeRequestGeneration == now)
        return;
    bankStore.takePendingLoads();
    storeRequestGeneration = now;
}

bool PresetLibrary::requestLoadByIndex (int folder, int slot)
{
    std::lock_guard lock (mutex);
    forgetStaleStoreRequests();
    if (! bankStore.requestLoadByIndex (folder, slot))
        return false;
    pendingLoads.store (true, std::memory_order_release);
    wake();
    return true;
}

bool PresetLibrary::requestLoadByName (const std::string& folder, const std::string& preset)
{
    std::lock_guard lock (mutex);
    forgetStaleStoreRequests();
    if (! bankStore.requestLoadByName (folder, preset))
        return false;
    pendingLoads.store (true, std::memory_order_release);
    wake();
    return true;
}

void PresetLibrary::showPendingMessages()
{
    const std::vector<std::string> texts = messages.takeAll();
    for (const std::string& text : texts)
        userDialogs.messageBox (text, sys::Buttons::ok);
    if (! texts.empty() && ! noticeFile.empty())
    {
        std::error_code ignored; // a notice that stays is shown again: nothing is lost
        std::filesystem::remove (noticeFile, ignored);
        noticeFile.clear();
    }
}

void PresetLibrary::holdNotice (const std::filesystem::path& file)
{
    const std::string text = library::FactoryNotice (file).waiting();
    if (text.empty())
        return;
    messages.holdForEditor (text);
    noticeFile = file;
}

// ---------------------------------------------------------------- audio thread

void PresetLibrary::wake() noexcept
{
    sem_post (&wakeUp); // async-signal-safe: no lock, no allocation
}

uint64_t PresetLibrary::makeRequest (int value) const noexcept
{
    return ((uint64_t) generation.load (std::memory_order_acquire) << 32) | (uint32_t) value;
}

void PresetLibrary::requestProgramChange (int program) noexcept
{
    pendingProgram.store (makeRequest (program), std::memory_order_release); // a later one replaces it
    wake();
}

void PresetLibrary::requestBankChange (int folder) noexcept
{
    pendingBank.store (makeRequest (folder), std::memory_order_release);
    wake();
}

void PresetLibrary::programSelected() noexcept
{
    pendingRecent.store (true, std::memory_order_release);
    wake();
}

const ProgramRecord* PresetLibrary::takeStaged() noexcept
{
    int expected = kReady;
    if (! staging.compare_exchange_strong (expected, kApplying, std::memory_order_acquire, std::memory_order_relaxed))
        return nullptr;
    // Read before a host call replaced the program: that call wins.
    if (stagedGeneration != generation.load (std::memory_order_acquire))
    {
        staging.store (kEmpty, std::memory_order_release);
        return nullptr;
    }
    return &staged;
}

void PresetLibrary::stagedApplied() noexcept
{
    staging.store (kEmpty, std::memory_order_release);
    pendingApplied.store (true, std::memory_order_release);
    wake();
}

// ---------------------------------------------------------------- host threads

void PresetLibrary::discardRequestedLoads() noexcept
{
    generation.fetch_add (1, std::memory_order_acq_rel);
    int expected = kReady;
    staging.compare_exchange_strong (expected, kEmpty, std::memory_order_acq_rel, std::memory_order_relaxed);
    // A record the audio thread took before this call is being copied right
    // now (microseconds): let it finish, so the caller's program comes last.
    while (staging.load (std::memory_order_acquire) == kApplying)
        std::this_thread::yield();
}

void PresetLibrary::recordRecentWithoutWaiting()
{
    std::unique_lock lock (mutex, std::try_to_lock);
    if (! lock.owns_lock())
    {
        programSelected();
        return;
    }
    bankStore.addCurrentToRecent();
}

// ---------------------------------------------------------------- worker

bool PresetLibrary::hasWork() const noexcept
{
    return pendingProgram.load (std::memory_order_acquire) != kNoRequest || pendingBank.load (std::memory_order_acquire) != kNoRequest
           || pendingRecent.load (std::memory_order_acquire) || pendingApplied.load (std::memory_order_acquire)
           || pendingLoads.load (std::memory_order_acquire);
}

void PresetLibrary::run()
{
    libraryDialogs.setWorker (std::this_thread::get_id());
    while (true)
    {
        while (sem_wait (&wakeUp) != 0 && errno == EINTR)
        {
        }
        if (stopping.load (std::memory_order_acquire))
            return;
        busy.store (true, std::memory_order_release);
        while (hasWork() && ! stopping.load (std::memory_order_acquire))
            doWork();
        busy.store (false, std::memory_order_release);
    }
}

void PresetLibrary::doWork()
{
    std::lock_guard lock (mutex);
    // What the worker does (recent list, selection, loads) shows in the editor's lists.
    revisionCount.fetch_add (1, std::memory_order_acq_rel);
    if (pendingRecent.exchange (false, std::memory_order_acq_rel))
        bankStore.addCurrentToRecent();
    if (pendingApplied.exchange (false, std::memory_order_acq_rel))
        bankStore.selectCurrentOnly();
    forgetStaleStoreRequests();
    const uint32_t now = storeRequestGeneration;

    // Program change: a load by name of that slot of the current folder.
    const uint64_t program = pendingProgram.exchange (kNoRequest, std::memory_order_acq_rel);
    if (program != kNoRequest && generationOf (program) == now)
    {
        const int folder = bankStore.currentFolderIndex();
        if (valueOf (program) < bankStore.presetCount (folder))
            bankStore.requestLoadByName (bankStore.folderName (folder), bankStore.presetName (folder, valueOf (program)));
    }

    // Bank change: select that folder unless it is missing or current.
    const uint64_t bank = pendingBank.exchange (kNoRequest, std::memory_order_acq_rel);
    if (bank != kNoRequest && generationOf (bank) == now)
        if (const auto folder = bankStore.folderToSelect (valueOf (bank)))
            if (const auto first = bankStore.prepareFolderSelection (*folder))
                readAndStage (*first, now);

    pendingLoads.store (false, std::memory_order_release);
    for (const library::KeyParts& key : bankStore.takePendingLoads())
        readAndStage (key, now);
}

void PresetLibrary::readAndStage (const library::KeyParts& key, uint32_t requestGeneration)
{
    ProgramRecord record;
    if (! bankStore.presetFiles().read (bankStore.presetPath (key.folder, key.preset), key.folder, key.preset, record, true))
        return;
    // A host call replaced the program while the file was read: it wins.
    if (requestGeneration != generation.load (std::memory_order_acquire))
        return;
    // Take the staging record unless the audio thread is copying it right
    // now (that takes microseconds); a ready record not yet applied is
    // replaced by this newer one.
    while (true)
    {
        int state = staging.load (std::memory_order_acquire);
        if (state == kApplying)
        {
            std::this_thread::yield();
            continue;
        }
        if (staging.compare_exchange_weak (state, kWriting, std::memory_order_acquire, std::memory_order_relaxed))
            break;
    }
    staged = record;
    stagedGeneration = requestGeneration;
    staging.store (kReady, std::memory_order_release);
}

bool PresetLibrary::waitUntilIdle (std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (hasWork() || busy.load (std::memory_order_acquire))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace kelvor
