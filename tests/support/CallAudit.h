#pragma once
// Counting what one thread does: a test binary that compiles CallAudit.cpp in
// gets replacements of the global allocation functions and counting wrappers
// around the C library's lock, wait and file calls, and the page faults of
// the audited thread (getrusage) (exported, so that calls
// from shared libraries land there too: link it with ENABLE_EXPORTS). They
// count only on a thread inside a CallAudit scope, so other threads (workers
// that allocate and read files by design) do not disturb the figures.

#include <atomic>

namespace testsupport
{
struct CallCounts
{
    std::atomic<int> allocations { 0 };
    std::atomic<int> locks { 0 };     ///< mutex and rwlock locks, condition and semaphore waits
    std::atomic<int> fileCalls { 0 }; ///< opening, reading, writing, listing, status, renaming files
    std::atomic<long> pageFaults { 0 }; ///< minor and major faults of the audited thread

    void reset() noexcept
    {
        allocations = 0;
        locks = 0;
        fileCalls = 0;
        pageFaults = 0;
    }
};

/// Whether the audited thread's page faults are its own doing. Under
/// AddressSanitizer they are not: its allocator poisons, quarantines and hands
/// memory back to the system for every thread, so a thread that only touches
/// its own buffers can still fault on their shadow pages. Allocations, locks
/// and file calls count in every build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool pageFaultsAreCounted = false;
#else
inline constexpr bool pageFaultsAreCounted = true;
#endif

/// The counts of every audited scope since the last reset.
CallCounts& callCounts() noexcept;

/// Counts the calls of this thread while it lives.
class CallAudit
{
public:
    CallAudit() noexcept;
    ~CallAudit();
    CallAudit (const CallAudit&) = delete;
    CallAudit& operator= (const CallAudit&) = delete;

private:
    long faultsAtStart;
};
} // namespace testsupport
