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
// - The worker never shows a dialog: its messages go to LibraryMessages, for
//   the user-interface thread to show (standard error with no editor open).
// - Host calls (setProgram, setChunk, closing) never wait for a person: they
//   drop requested loads through atomics, take the lock only when it is free
//   at once (the recent list), and the worker that closing stops never shows
//   a dialog. The only dialogs shown under the lock are the questions of the
//   user-interface thread's own commands, where that thread is the one
//   waiting for the answer.
//
// The latest choice wins: every load request carries the generation it was
// made in. A host's setChunk or setProgram, and every program the library's
// commands put in place, start a new generation (discardRequestedLoads); a
// load of an older generation is dropped wherever it is (still requested,
// being read, or staged).

#include "core/model/ProgramRecord.h"
#include "core/presets/BankStore.h"
#include "core/presets/FolderOpener.h"
#include "core/presets/LibraryMessages.h"
#include "sys/Process.h"
#include "core/presets/PresetCommands.h"

#include <atomic>
#include <filesystem>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore.h>
#include <string>
#include <thread>
#include <vector>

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
    /// Ending a session counts as a change of the library (revision()).
    class Session
    {
    public:
        BankStore& store;
        PresetCommands& commands;

        ~Session();
        /// False for a look (tryLook) that found the library busy: then the
        /// store must not be touched.
        bool ownsLibrary() const noexcept { return lock.owns_lock(); }

    private:
        friend class PresetLibrary;
        Session (PresetLibrary& library, bool wait, bool changes);
        PresetLibrary& owner;
        std::unique_lock<std::recursive_mutex> lock;
        bool changes;
    };
    Session session() { return Session (*this, true, true); }
    /// A look at the store that does not wait: the library is free (or this
    /// thread holds it already), or the session owns nothing. A look does not
    /// count as a change.
    Session tryLook() { return Session (*this, false, false); }
    /// Grows whenever a session or the worker may have changed the store.
    std::uint64_t revision() const noexcept { return revisionCount.load (std::memory_order_acquire); }

    /// Start-up: scans the library, reads the star list and loads the first
    /// preset of "000 Introduction"; when that folder is missing, tells the
    /// user to re-install and leaves the program as it is. False in that case.
    /// Shows no dialog: its messages go to standard error and wait for the
    /// editor (takePendingMessages, showPendingMessages).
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
    /// The staged record when one is ready and still current; the caller
    /// applies it and then calls stagedApplied(). Null otherwise. Wait-free.
    const ProgramRecord* takeStaged() noexcept;
    void stagedApplied() noexcept;

    // ---- host threads: never wait for a person ----
    /// The program was just replaced (a host's setChunk or setProgram, a
    /// command's load): every load requested before is dropped, whether it
    /// still waits, is being read or is staged. Any thread but the audio
    /// thread inside its block; waits at most for the audio thread to finish
    /// copying a staged record it already took.
    void discardRequestedLoads() noexcept;
    /// A program was selected on a thread that must not wait: the recent list
    /// gets it now when the library is free (or held by this thread), from
    /// the worker otherwise.
    void recordRecentWithoutWaiting();

    // ---- messages of the worker, for the user-interface thread ----
    /// The engine says whether an editor window is open. Without one (the
    /// default) messages go to standard error; closing sends those not yet
    /// taken there.
    void setEditorOpen (bool open) { messages.setEditorOpen (open); }
    /// The editor's idle: the messages waiting to be shown, oldest first
    /// (start-up's first).
    std::vector<std::string> takePendingMessages() { return messages.takeAll(); }
    /// The editor's idle, outside any Session: shows the waiting messages in
    /// OK boxes of the user's dialogs.
    void showPendingMessages();
    /// Construction: a message that waits in `file` (FactoryNotice) joins the
    /// start-up messages; once an editor has shown them the file is removed,
    /// so that the user reads it once.
    void holdNotice (const std::filesystem::path& file);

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

    /// A request of the audio thread: its value and the generation it was
    /// made in, in one atomic word.
    static constexpr uint64_t kNoRequest = ~uint64_t { 0 };
    uint64_t makeRequest (int value) const noexcept;

    void wake() noexcept;
    void run();
    bool hasWork() const noexcept;
    void doWork();
    /// Under the lock: drops the store's requests made before the latest host choice.
    void forgetStaleStoreRequests();
    void readAndStage (const library::KeyParts& key, uint32_t requestGeneration);

    sys::Dialogs& userDialogs;
    LibraryMessages messages;
    std::filesystem::path noticeFile; ///< holdNotice's file, until shown
    LibraryDialogs libraryDialogs { userDialogs, messages };

    std::recursive_mutex mutex;
    BankStore bankStore;
    PresetCommands presetCommands;

    // Requests (written by any thread, taken by the worker).
    std::atomic<uint32_t> generation { 0 };
    std::atomic<uint64_t> pendingProgram { kNoRequest };
    std::atomic<uint64_t> pendingBank { kNoRequest };
    std::atomic<bool> pendingRecent { false };
    std::atomic<bool> pendingApplied { false };
    std::atomic<bool> pendingLoads { false };
    std::atomic<bool> busy { false };
    static_assert (std::atomic<uint64_t>::is_always_lock_free);
    /// The generation of the store's pending requests (under the lock).
    uint32_t storeRequestGeneration = 0;

    // The staging record and its hand-over between worker and audio thread.
    ProgramRecord staged {};
    uint32_t stagedGeneration = 0;
    std::atomic<int> staging { kEmpty };
    static_assert (std::atomic<int>::is_always_lock_free);

    std::atomic<std::uint64_t> revisionCount { 0 };
    sem_t wakeUp {};
    std::atomic<bool> stopping { false };
    std::thread worker;
};
} // namespace kelvor
