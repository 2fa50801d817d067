/*
 * Counts, by kind, the allocations, lock calls and file calls a thread makes while a CallAudit
 * object lives, and the page faults it takes meanwhile. Replacement global operators new and
 * delete and exported C library wrappers raise a shared atomic counter only while the calling
 * thread's auditing flag is set. They then pass the call on to malloc and free, or to the next
 * definition found through dlsym. Constructing a CallAudit sets the flag and notes the thread's
 * faults; destroying it clears the flag and adds the difference, so a nested audit's destructor
 * also ends the outer one's counting.
 */
#include "CallAudit.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace testsupport
{
namespace
{
// Per thread, so an audit on one thread never counts the calls other threads make at the same
// time.
thread_local bool auditing = false;
// One set of relaxed atomic counters shared by every thread and every audit, reached from outside
// through callCounts().
CallCounts counts;

void count (std::atomic<int>& counter) noexcept
{
    if (auditing)
        counter.fetch_add (1, std::memory_order_relaxed);
}

/// The next definition of a C library function (looked up once, with no
/// guard variable, whose own locking would come back into these wrappers).
template <typename F>
F next (std::atomic<void*>& cache, const char* name) noexcept
{
    // Two threads may both find null and both look the name up; they store the same pointer, so
    // this race costs only a repeated dlsym.
    void* f = cache.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = dlsym (RTLD_NEXT, name);
        cache.store (f, std::memory_order_release);
    }
    return reinterpret_cast<F> (f);
}

void* allocate (std::size_t size, std::size_t alignment = alignof (std::max_align_t)) noexcept
{
    count (counts.allocations);
    // malloc (0) may return null, which allocateOrThrow would take as failure and throw; asking
    // for one byte gives a usable pointer instead.
    if (size == 0)
        size = 1;
    // aligned_alloc wants a size that is a multiple of the alignment: size 100 at alignment 64
    // becomes (100 + 63) / 64 * 64 = 128. Both branches hand out memory that std::free releases,
    // which is why every delete form below just calls free.
    return alignment <= alignof (std::max_align_t) ? std::malloc (size)
                                                    : std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocateOrThrow (std::size_t size, std::size_t alignment = alignof (std::max_align_t))
{
    if (void* p = allocate (size, alignment))
        return p;
    // Throws at once on failure rather than calling a new-handler and retrying.
    throw std::bad_alloc();
}

/// The page faults of the calling thread so far.
long threadFaults() noexcept
{
    rusage usage {};
    // RUSAGE_THREAD limits the figures to the calling thread, so faults taken by other threads do
    // not enter an audit.
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

mode_t modeArgument (int flags, va_list list)
{
    // A mode is read from the variadic arguments only when these flags say one was passed; reading
    // it otherwise would take a value that is not there. Otherwise 0 goes to the real call.
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t) va_arg (list, int) : 0;
}
} // namespace

CallCounts& callCounts() noexcept { return counts; }
// The faults so far are taken before auditing starts, as the base the destructor subtracts.
CallAudit::CallAudit() noexcept : faultsAtStart (threadFaults())
{
    auditing = true;
}

CallAudit::~CallAudit()
{
    auditing = false;
    // Only faults between construction and here are added: 120 at the start and 123 now adds 3.
    counts.pageFaults.fetch_add (threadFaults() - faultsAtStart, std::memory_order_relaxed);
}
} // namespace testsupport

using testsupport::allocate;
using testsupport::allocateOrThrow;
using testsupport::counts;

// Every form of new goes through allocate, so plain, array, aligned and nothrow forms are all
// counted the same way; the nothrow forms return null instead of throwing.
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, (std::size_t) a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

// Exported (the build hides symbols by default) so that the calls of the
// C++ library and other shared libraries land here too.
#define KELVOR_COUNTED(kind, ret, name, params, args)                                                                   \
    extern "C" __attribute__ ((visibility ("default"))) ret name params                                                 \
    {                                                                                                                   \
        static std::atomic<void*> real { nullptr };                                                                     \
        testsupport::count (counts.kind);                                                                               \
        return testsupport::next<ret (*) params> (real, #name) args;                                                    \
    }
// Each expansion keeps its own cached pointer to the real function and counts before looking it
// up, so the first call is counted too. The locks kind covers waits on condition variables and
// semaphores as well as mutexes and read-write locks.
KELVOR_COUNTED (locks, int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
KELVOR_COUNTED (locks, int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
KELVOR_COUNTED (locks, int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
KELVOR_COUNTED (locks, int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
KELVOR_COUNTED (locks, int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
KELVOR_COUNTED (locks, int, sem_wait, (sem_t * s), (s))
KELVOR_COUNTED (locks, int, sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))
KELVOR_COUNTED (fileCalls, FILE*, fopen, (const char* path, const char* mode), (path, mode))
KELVOR_COUNTED (fileCalls, FILE*, fopen64, (const char* path, const char* mode), (path, mode))
KELVOR_COUNTED (fileCalls, DIR*, opendir, (const char* path), (path))
KELVOR_COUNTED (fileCalls, int, stat, (const char* path, struct stat* s), (path, s))
KELVOR_COUNTED (fileCalls, int, lstat, (const char* path, struct stat* s), (path, s))
KELVOR_COUNTED (fileCalls, int, mkstemp, (char* path), (path))
KELVOR_COUNTED (fileCalls, int, rename, (const char* from, const char* to), (from, to))
KELVOR_COUNTED (fileCalls, ssize_t, read, (int fd, void* buffer, size_t n), (fd, buffer, n))
KELVOR_COUNTED (fileCalls, ssize_t, write, (int fd, const void* buffer, size_t n), (fd, buffer, n))
#undef KELVOR_COUNTED

// open and openat take a mode only with O_CREAT or O_TMPFILE.
#define KELVOR_COUNTED_OPEN(name, params, args)                                                                         \
    extern "C" __attribute__ ((visibility ("default"))) int name params                                                 \
    {                                                                                                                   \
        static std::atomic<void*> real { nullptr };                                                                     \
        testsupport::count (counts.fileCalls);                                                                          \
        va_list list;                                                                                                   \
        va_start (list, flags);                                                                                         \
        const mode_t mode = testsupport::modeArgument (flags, list);                                                    \
        va_end (list);                                                                                                  \
        return testsupport::next<int (*) params> (real, #name) args;                                                    \
    }
KELVOR_COUNTED_OPEN (open, (const char* path, int flags, ...), (path, flags, mode))
KELVOR_COUNTED_OPEN (open64, (const char* path, int flags, ...), (path, flags, mode))
KELVOR_COUNTED_OPEN (openat, (int dir, const char* path, int flags, ...), (dir, path, flags, mode))
#undef KELVOR_COUNTED_OPEN
