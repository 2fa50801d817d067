#pragma once
// The preset library of one plug-in instance: the bank store, the commands
// and the worker thread that keeps file access off the audio thread.
//
// Threads:
// - The user-interface thread works on the store and runs commands inside a
//   Session, which holds the library's lock.
// - The audio thread only records requests (program change, bank change, a
//   program selection for the recent list) in atomics and wakes the worker
//   with a semaphore post; it never locks, waits, allocates or touches files.
// - The worker thread carries the requests out under the lock: it reads the
//   preset file of a deferred load into the staging record and marks it
//   ready. At the start of its next block the audio thread takes the ready
//   record (an atomic hand-over), copies it into the program and selects it,
//   so the load still takes effect between two blocks.

#include "core/model/ProgramRecord.h"
#include "core/presets/BankStore.h"
#include "core/presets/FolderOpener.h"
#include "sys/Process.h"
#include "core/presets/PresetCommands.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <semaphore.h>
#include <string>
#include <thread>

namespace kelvor
{
class PresetLibrary
{
public:
    /// Sets the store up (nothing is read yet) and starts the worker.
    PresetLibrary (std::string bankFolder, sys::Dialogs& dialogs, ProgramPort& program, FolderOpener opener = sys::openWithDesktop);
    /// Stops and joins the worker.
    ~PresetLibrary();
    PresetLibrary (const PresetLibrary&) = delete;
    PresetLibrary& operator= (const PresetLibrary&) = delete;

    /// Exclusive access to the store and the commands (non-audio threads).
    class Session
    {
    public:
        BankStore& store;
        PresetCommands& commands;

    private:
        friend class PresetLibrary;
        Session (PresetLibrary& library);
        std::unique_lock<std::recursive_mutex> lock;
    };
    Session session() { return Session (*this); }

    /// Start-up: scans the library and loads the first preset of
    /// "000 Introduction"; when that folder is missing, tells the user to
    /// re-install and leaves the program as it is. False in that case.
    bool startUp();

    // ---- deferred loads from the user-interface thread ----
    /// The same checks as the store's requests; the worker reads the file.
    bool requestLoadByIndex (int folder, int slot);
    bool requestLoadByName (const std::string& folder, const std::string& preset);

    // ---- audio thread: record and wake, nothing else ----
    /// MIDI program change: a deferred load of that preset of the current folder.
    void requestProgramChange (int program) noexcept;
    /// MIDI bank change at the 16384-sample mark: select that folder.
    void requestBankChange (int folder) noexcept;
    /// A program was selected on the audio thread: add it to the recent list.
    void programSelected() noexcept;
    /// The staged record when one is ready; the caller applies it and then
    /// calls stagedApplied(). Null otherwise. Wait-free.
    const ProgramRecord* takeStaged() noexcept;
    void stagedApplied() noexcept;
    /// The program was just replaced on another thread (a command, a chunk):
    /// a staged record that was not applied yet is older and is dropped.
    void discardStaged() noexcept;

    /// Tests and tools: waits until the worker has nothing left to do (a
    /// staged record may still wait for the audio thread). False on timeout.
    bool waitUntilIdle (std::chrono::milliseconds timeout);
    /// A staged record waits for the audio thread.
    bool hasStaged() const noexcept { return staging.load (std::memory_order_acquire) == kReady; }
    /// A preset load is asked for, being read by the worker, or read and
    /// waiting for the audio thread (the editor holds back what depends on
    /// the preset meanwhile).
    bool loadInProgress() const noexcept
    {
        return hasWork() || busy.load (std::memory_order_acquire) || staging.load (std::memory_order_acquire) != kEmpty;
    }

private:
    enum StagingState : int
    {
        kEmpty,
        kWriting,
        kReady,
        kApplying
    };

    void wake() noexcept;
    void run();
    bool hasWork() const noexcept;
    void doWork();
    void readAndStage (const library::KeyParts& key);

    std::recursive_mutex mutex;
    BankStore bankStore;
    PresetCommands presetCommands;

    // Requests (written by any thread, taken by the worker).
    std::atomic<int> pendingProgram { -1 };
    std::atomic<int> pendingBank { -1 };
    std::atomic<bool> pendingRecent { false };
    std::atomic<bool> pendingApplied { false };
    std::atomic<bool> pendingLoads { false };
    std::atomic<bool> busy { false };

    // The staging record and its hand-over between worker and audio thread.
    ProgramRecord staged {};
    std::atomic<int> staging { kEmpty };
    static_assert (std::atomic<int>::is_always_lock_free);

    sem_t wakeUp {};
    std::atomic<bool> stopping { false };
    std::thread worker;
};
} // namespace kelvor
