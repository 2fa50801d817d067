#pragma once
// What one thread does that an audio thread must not: allocations, lock
// waits, file calls and page faults, counted while a ThreadAudit lives on
// that thread. Other threads (the library's worker, the settings mirror) go
// uncounted.
//
// A test binary that uses this gets replacement allocation functions and
// counting wrappers of the C library's lock and file functions; it must
// export its symbols (ENABLE_EXPORTS) so that calls from the shared C++
// library land in the wrappers too.

namespace testsupport
{
struct AuditCounts
{
    int allocations = 0;
    int locks = 0;     ///< mutex, read-write lock, semaphore, condition and spin lock waits
    int fileCalls = 0; ///< opening, listing, status, renaming and temporary files
    long pageFaults = 0; ///< minor and major faults of the thread (getrusage)
};

/// Counts this thread's calls from construction to destruction.
class ThreadAudit
{
public:
    ThreadAudit() noexcept;
    ~ThreadAudit();
    ThreadAudit (const ThreadAudit&) = delete;
    ThreadAudit& operator= (const ThreadAudit&) = delete;

private:
    long faultsAtStart;
};

/// Everything counted since the last reset.
AuditCounts auditCounts() noexcept;
void resetAuditCounts() noexcept;
} // namespace testsupport
