#include "core/presets/PresetLibrary.h"

#include "sys/Dialogs.h"

#include <cerrno>

namespace kelvor
{
PresetLibrary::Session::Session (PresetLibrary& library)
    : store (library.bankStore), commands (library.presetCommands), lock (library.mutex)
{
}

PresetLibrary::PresetLibrary (std::string bankFolder, sys::Dialogs& dialogs, ProgramPort& program, FolderOpener opener)
    : bankStore (std::move (bankFolder), dialogs, program), presetCommands (bankStore, std::move (opener))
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
    bankStore.scanAll();
    const int intro = bankStore.folderIndex (library::kIntroductionFolder);
    if (intro < 0)
    {
        bankStore.dialogs().messageBox ("Problem With Bank Folders, please re-install", sys::Buttons::ok);
        return false;
    }
    bankStore.selectFolder (intro);
    return true;
}

bool PresetLibrary::requestLoadByIndex (int folder, int slot)
{
    std::lock_guard lock (mutex);
    if (! bankStore.requestLoadByIndex (folder, slot))
        return false;
    pendingLoads.store (true, std::memory_order_release);
    wake();
    return true;
}

bool PresetLibrary::requestLoadByName (const std::string& folder, const std::string& preset)
{
    std::lock_guard lock (mutex);
    if (! bankStore.requestLoadByName (folder, preset))
        return false;
    pendingLoads.store (true, std::memory_order_release);
    wake();
    return true;
}

// ---------------------------------------------------------------- audio thread

void PresetLibrary::wake() noexcept
{
    sem_post (&wakeUp); // async-signal-safe: no lock, no allocation
}

void PresetLibrary::requestProgramChange (int program) noexcept
{
    pendingProgram.store (program, std::memory_order_release); // a later one replaces it
    wake();
}

void PresetLibrary::requestBankChange (int folder) noexcept
{
    pendingBank.store (folder, std::memory_order_release);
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
    return &staged;
}

void PresetLibrary::stagedApplied() noexcept
{
    staging.store (kEmpty, std::memory_order_release);
    pendingApplied.store (true, std::memory_order_release);
    wake();
}

void PresetLibrary::discardStaged() noexcept
{
    int expected = kReady;
    staging.compare_exchange_strong (expected, kEmpty, std::memory_order_acq_rel, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- worker

bool PresetLibrary::hasWork() const noexcept
{
    return pendingProgram.load (std::memory_order_acquire) >= 0 || pendingBank.load (std::memory_order_acquire) >= 0
           || pendingRecent.load (std::memory_order_acquire) || pendingApplied.load (std::memory_order_acquire)
           || pendingLoads.load (std::memory_order_acquire);
}

void PresetLibrary::run()
{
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
    if (pendingRecent.exchange (false, std::memory_order_acq_rel))
        bankStore.addCurrentToRecent();
    if (pendingApplied.exchange (false, std::memory_order_acq_rel))
        bankStore.selectCurrentOnly();

    // Program change: a load by name of that slot of the current folder.
    const int program = pendingProgram.exchange (-1, std::memory_order_acq_rel);
    if (program >= 0)
    {
        const int folder = bankStore.currentFolderIndex();
        if (program < bankStore.presetCount (folder))
            bankStore.requestLoadByName (bankStore.folderName (folder), bankStore.presetName (folder, program));
    }

    // Bank change: select that folder unless it is missing or current.
    const int bank = pendingBank.exchange (-1, std::memory_order_acq_rel);
    if (bank >= 0)
        if (const auto folder = bankStore.folderToSelect (bank))
            if (const auto first = bankStore.prepareFolderSelection (*folder))
                readAndStage (*first);

    pendingLoads.store (false, std::memory_order_release);
    for (const library::KeyParts& key : bankStore.takePendingLoads())
        readAndStage (key);
}

void PresetLibrary::readAndStage (const library::KeyParts& key)
{
    ProgramRecord record;
    if (! bankStore.presetFiles().read (bankStore.presetPath (key.folder, key.preset), key.folder, key.preset, record, true))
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
