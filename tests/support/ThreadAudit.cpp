/*
 * Counts allocations, lock and wait calls, file calls and page faults made by a thread while a
 * ThreadAudit lives on it. The global operator new and delete forms are replaced, and the listed C
 * library functions are wrapped. Each wrapper bumps a shared atomic counter through count(), which
 * does nothing unless the calling thread's auditing flag is set, then forwards to the next
 * definition found with dlsym. The ThreadAudit constructor samples the thread's fault count and
 * sets the flag. The destructor clears it and adds the difference, so counts gather over all
 * audited scopes until resetAuditCounts.
 */
#include "ThreadAudit.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
// One flag per thread, so calls from unaudited threads pass through count() and add nothing.
thread_local bool auditing = false;
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };
std::atomic<int> fileCalls { 0 };
std::atomic<long> pageFaults { 0 };

// Relaxed ordering suffices because each counter is an independent total that orders no other
// memory.
void count (std::atomic<int>& counter) noexcept
{
    if (auditing)
        counter.fetch_add (1, std::memory_order_relaxed);
}

// RUSAGE_THREAD limits the figures to the calling thread; minor and major faults are summed.
long threadFaults() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// RTLD_NEXT skips this binary's own definition, so the pointer is the C library's function that
// the wrapper replaces.
template <typename F>
F next (const char* name) noexcept
{
    return reinterpret_cast<F> (dlsym (RTLD_NEXT, name));
}

// A zero size becomes one byte, so a successful call still returns a distinct pointer.
// Over-aligned requests go to aligned_alloc, whose size must be a multiple of the alignment: size
// 100 with alignment 64 becomes (100 + 63) / 64 * 64 = 128.
void* allocate (std::size_t size, std::size_t alignment = alignof (std::max_align_t)) noexcept
{
    count (allocations);
    if (size == 0)
        size = 1;
    return alignment <= alignof (std::max_align_t) ? std::malloc (size)
                                                   : std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}

// The throwing forms of new report a null result as std::bad_alloc, as the standard requires.
void* allocateOrThrow (std::size_t size, std::size_t alignment = alignof (std::max_align_t))
{
    if (void* p = allocate (size, alignment))
        return p;
    throw std::bad_alloc();
}

/// The mode argument of the open functions (present with O_CREAT or O_TMPFILE).
#define KELVOR_OPEN_MODE(flags)                                                                  \
    mode_t mode = 0;                                                                             \
    if ((flags) & (O_CREAT | O_TMPFILE))                                                         \
    {                                                                                            \
        va_list args;                                                                            \
        va_start (args, flags);                                                                  \
        mode = (mode_t) va_arg (args, int);                                                      \
        va_end (args);                                                                           \
    }
} // namespace

namespace testsupport
{
// The fault count is sampled before auditing starts; the destructor subtracts it, so only faults
// made during the scope are added.
ThreadAudit::ThreadAudit() noexcept : faultsAtStart (threadFaults())
{
    auditing = true;
}

ThreadAudit::~ThreadAudit()
{
    // Audits do not nest: destroying an inner ThreadAudit clears the flag for the rest of an outer
    // one on the same thread.
    auditing = false;
    pageFaults.fetch_add (threadFaults() - faultsAtStart, std::memory_order_relaxed);
}

AuditCounts auditCounts() noexcept
{
    // Each counter is loaded on its own, so a snapshot taken while an audited thread runs may mix
    // moments.
    return { allocations.load(), locks.load(), fileCalls.load(), pageFaults.load() };
}

void resetAuditCounts() noexcept
{
    allocations = 0;
    locks = 0;
    fileCalls = 0;
    pageFaults = 0;
}
} // namespace testsupport

// Every form of new goes through allocate, so aligned, array and nothrow allocations all count
// alike. Every delete frees with std::free, which releases memory from both malloc and
// aligned_alloc.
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
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

// Exported (the build hides symbols by default) so that the C++ library's
// calls land here too.
#define KELVOR_INTERPOSE __attribute__ ((visibility ("default")))

namespace
{
// The C library's mutex functions, looked up once before main (single
// threaded): a look-up could itself take a mutex. A lock asked for while the
// look-up runs has nothing to wait for.
using MutexCall = int (*) (pthread_mutex_t*);
// Null until findMutexFunctions runs; until then the two mutex wrappers return 0 without calling
// anything.
MutexCall realMutexLock = nullptr, realMutexTrylock = nullptr;

[[gnu::constructor]] void findMutexFunctions()
{
    realMutexLock = next<MutexCall> ("pthread_mutex_lock");
    realMutexTrylock = next<MutexCall> ("pthread_mutex_trylock");
}
} // namespace

extern "C" {
// ---- locks ----
KELVOR_INTERPOSE int pthread_mutex_lock (pthread_mutex_t* m)
{
    // count() touches only a thread_local flag and an atomic, so counting a lock takes no lock
    // itself.
    count (locks);
    return realMutexLock != nullptr ? realMutexLock (m) : 0;
}
KELVOR_INTERPOSE int pthread_mutex_trylock (pthread_mutex_t* m)
{
    count (locks);
    return realMutexTrylock != nullptr ? realMutexTrylock (m) : 0;
}
KELVOR_INTERPOSE int pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* t)
{
    count (locks);
    // Resolved on the first call through a function-local static; the two mutex functions are
    // instead looked up before main, as explained above.
    static const auto real = next<int (*) (pthread_mutex_t*, const struct timespec*)> ("pthread_mutex_timedlock");
    return real (m, t);
}
KELVOR_INTERPOSE int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    count (locks);
    static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    return real (l);
}
KELVOR_INTERPOSE int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    count (locks);
    static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    return real (l);
}
KELVOR_INTERPOSE int pthread_spin_lock (pthread_spinlock_t* l)
{
    count (locks);
    static const auto real = next<int (*) (pthread_spinlock_t*)> ("pthread_spin_lock");
    return real (l);
}
KELVOR_INTERPOSE int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
{
    count (locks);
    // dlvsym asks for the GLIBC_2.3.2 version of the symbol, so the current condition variable
    // implementation is reached rather than an older versioned one.
    static const auto real = reinterpret_cast<int (*) (pthread_cond_t*, pthread_mutex_t*)> (dlvsym (RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
    return real (c, m);
}
KELVOR_INTERPOSE int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    count (locks);
    static const auto real = reinterpret_cast<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> (
        dlvsym (RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2"));
    return real (c, m, t);
}
KELVOR_INTERPOSE int sem_wait (sem_t* s)
{
    count (locks);
    static const auto real = next<int (*) (sem_t*)> ("sem_wait");
    return real (s);
}
KELVOR_INTERPOSE int sem_timedwait (sem_t* s, const struct timespec* t)
{
    count (locks);
    static const auto real = next<int (*) (sem_t*, const struct timespec*)> ("sem_timedwait");
    return real (s, t);
}

// ---- files ----
KELVOR_INTERPOSE int open (const char* path, int flags, ...)
{
    count (fileCalls);
    // The mode is read from the variadic arguments only when O_CREAT or O_TMPFILE is set;
    // otherwise 0 is forwarded.
    KELVOR_OPEN_MODE (flags)
    static const auto real = next<int (*) (const char*, int, ...)> ("open");
    return real (path, flags, mode);
}
KELVOR_INTERPOSE int open64 (const char* path, int flags, ...)
{
    count (fileCalls);
    KELVOR_OPEN_MODE (flags)
    static const auto real = next<int (*) (const char*, int, ...)> ("open64");
    return real (path, flags, mode);
}
KELVOR_INTERPOSE int openat (int dir, const char* path, int flags, ...)
{
    count (fileCalls);
    KELVOR_OPEN_MODE (flags)
    static const auto real = next<int (*) (int, const char*, int, ...)> ("openat");
    return real (dir, path, flags, mode);
}
KELVOR_INTERPOSE FILE* fopen (const char* path, const char* mode)
{
    count (fileCalls);
    static const auto real = next<FILE* (*) (const char*, const char*)> ("fopen");
    return real (path, mode);
}
KELVOR_INTERPOSE FILE* fopen64 (const char* path, const char* mode)
{
    count (fileCalls);
    static const auto real = next<FILE* (*) (const char*, const char*)> ("fopen64");
    return real (path, mode);
}
KELVOR_INTERPOSE DIR* opendir (const char* path)
{
    count (fileCalls);
    static const auto real = next<DIR* (*) (const char*)> ("opendir");
    return real (path);
}
KELVOR_INTERPOSE int stat (const char* path, struct stat* st)
{
    count (fileCalls);
    static const auto real = next<int (*) (const char*, struct stat*)> ("stat");
    return real (path, st);
}
KELVOR_INTERPOSE int lstat (const char* path, struct stat* st)
{
    count (fileCalls);
    static const auto real = next<int (*) (const char*, struct stat*)> ("lstat");
    return real (path, st);
}
KELVOR_INTERPOSE int fstatat (int dir, const char* path, struct stat* st, int flags)
{
    count (fileCalls);
    static const auto real = next<int (*) (int, const char*, struct stat*, int)> ("fstatat");
    return real (dir, path, st, flags);
}
KELVOR_INTERPOSE int access (const char* path, int how)
{
    count (fileCalls);
    static const auto real = next<int (*) (const char*, int)> ("access");
    return real (path, how);
}
KELVOR_INTERPOSE int mkstemp (char* path)
{
    count (fileCalls);
    static const auto real = next<int (*) (char*)> ("mkstemp");
    return real (path);
}
KELVOR_INTERPOSE int rename (const char* from, const char* to)
{
    count (fileCalls);
    static const auto real = next<int (*) (const char*, const char*)> ("rename");
    return real (from, to);
}
// Like every wrapper here, this one counts before forwarding, so a failing call counts just as a
// successful one does.
KELVOR_INTERPOSE int unlink (const char* path)
{
    count (fileCalls);
    static const auto real = next<int (*) (const char*)> ("unlink");
    return real (path);
}
}
