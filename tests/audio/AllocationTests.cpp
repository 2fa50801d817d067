// The audio thread never allocates, locks, waits or touches files: this
// binary replaces the global allocation functions with counting ones, puts
// counting wrappers around the C library's lock and file calls, and runs
// blocks with MIDI, mapped and learned controllers, lazy mode, the Doppler
// stage and an editor whose window opens, idles and closes on another
// thread meanwhile. Only calls made on the testing thread while `counting` is
// set count, so the other threads (the editor's, the settings mirror's, the
// library's worker) do not disturb the figures.

#include "Rigs.h"

#include "core/editor/uEditor.h"
#include "core/settings/SettingsNames.h"
#include "gui/OffscreenWindow.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };
std::atomic<int> fileCalls { 0 };

/// The C library's own function of that name (looked up once; no guard
/// variable, whose locking would come back here).
template <typename F>
F realFunction (std::atomic<void*>& cache, const char* name)
{
    void* f = cache.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = dlsym (RTLD_NEXT, name);
        cache.store (f, std::memory_order_release);
    }
    return reinterpret_cast<F> (f);
}

void countLock()
{
    if (counting)
        locks.fetch_add (1, std::memory_order_relaxed);
}

void countFileCall()
{
    if (counting)
        fileCalls.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size, std::size_t alignment = alignof (std::max_align_t))
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    void* p = alignment <= alignof (std::max_align_t) ? std::malloc (size)
                                                       : std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
    return p;
}

void* allocateOrThrow (std::size_t size, std::size_t alignment = alignof (std::max_align_t))
{
    if (void* p = allocate (size, alignment))
        return p;
    throw std::bad_alloc();
}

/// Counts what a scope allocates on this thread.
struct CountScope
{
    CountScope() { counting = true; }
    ~CountScope() { counting = false; }
};
} // namespace

// Lock and wait calls.
#define KELVOR_COUNTED(ret, name, params, args, count)                                                                 \
    extern "C" ret name params                                                                                          \
    {                                                                                                                   \
        static std::atomic<void*> real { nullptr };                                                                     \
        count();                                                                                                        \
        return realFunction<ret (*) params> (real, #name) args;                                                         \
    }
KELVOR_COUNTED (int, pthread_mutex_lock, (pthread_mutex_t * m), (m), countLock)
KELVOR_COUNTED (int, pthread_mutex_trylock, (pthread_mutex_t * m), (m), countLock)
KELVOR_COUNTED (int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l), countLock)
KELVOR_COUNTED (int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l), countLock)
KELVOR_COUNTED (int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m), countLock)
KELVOR_COUNTED (int, sem_wait, (sem_t * s), (s), countLock)
KELVOR_COUNTED (int, sem_timedwait, (sem_t * s, const struct timespec* t), (s, t), countLock)
// File calls.
KELVOR_COUNTED (FILE*, fopen, (const char* path, const char* mode), (path, mode), countFileCall)
KELVOR_COUNTED (FILE*, fopen64, (const char* path, const char* mode), (path, mode), countFileCall)
KELVOR_COUNTED (ssize_t, read, (int fd, void* buffer, size_t n), (fd, buffer, n), countFileCall)
KELVOR_COUNTED (ssize_t, write, (int fd, const void* buffer, size_t n), (fd, buffer, n), countFileCall)
KELVOR_COUNTED (int, stat, (const char* path, struct stat* s), (path, s), countFileCall)
#undef KELVOR_COUNTED
// open and openat take a mode only with O_CREAT or O_TMPFILE.
namespace
{
mode_t modeArgument (int flags, va_list list)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t) va_arg (list, int) : 0;
}
} // namespace

extern "C" int open (const char* path, int flags, ...)
{
    static std::atomic<void*> real { nullptr };
    countFileCall();
    va_list list;
    va_start (list, flags);
    const mode_t mode = modeArgument (flags, list);
    va_end (list);
    return realFunction<int (*) (const char*, int, ...)> (real, "open") (path, flags, mode);
}

extern "C" int open64 (const char* path, int flags, ...)
{
    static std::atomic<void*> real { nullptr };
    countFileCall();
    va_list list;
    va_start (list, flags);
    const mode_t mode = modeArgument (flags, list);
    va_end (list);
    return realFunction<int (*) (const char*, int, ...)> (real, "open64") (path, flags, mode);
}

extern "C" int openat (int dir, const char* path, int flags, ...)
{
    static std::atomic<void*> real { nullptr };
    countFileCall();
    va_list list;
    va_start (list, flags);
    const mode_t mode = modeArgument (flags, list);
    va_end (list);
    return realFunction<int (*) (int, const char*, int, ...)> (real, "openat") (dir, path, flags, mode);
}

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

using namespace audiotest;
namespace slot = kelvor::slot;

namespace
{
class QuietEditor final : public kelvor::EditorLink
{
public:
    int calls = 0;
    bool isOpen() const noexcept override { return true; }
    void setParameter (int, float) noexcept override { ++calls; }
    void refreshControls() noexcept override { ++calls; }
    void setEditedControl (int) noexcept override {}
    void setMeterLevels (float, float, float, float) noexcept override { ++calls; }
    bool onWheel (float) noexcept override { return false; }
};
} // namespace

TEST (AudioThread, CountingCatchesAnAllocationALockAndAFileCall)
{
    allocations = 0;
    locks = 0;
    fileCalls = 0;
    std::mutex mutex;
    {
        CountScope scope;
        delete new int (7);
        std::lock_guard lock (mutex);
        if (FILE* f = std::fopen ("/dev/null", "r"))
            std::fclose (f);
        const int fd = ::open ("/dev/null", O_RDONLY);
        if (fd >= 0)
            ::close (fd);
    }
    EXPECT_EQ (allocations.load(), 1);
    EXPECT_EQ (locks.load(), 1);
    EXPECT_GE (fileCalls.load(), 2);
}

TEST (AudioThread, ProcessingAndMidiDoNotAllocateAfterTheFirstBlock)
{
    EngineRig rig;
    QuietEditor editor;
    rig->attachEditor (&editor, nullptr);
    rig->setEditorReady (true);
    rig.set (slot::lazyModeOn, 1.0f);
    rig.setStep (slot::lazyMode, 10);   // "L > R Saw"
    rig.setStep (slot::lazyTrigger, 3); // mod wheel
    rig.set (slot::dopplerOn, 1.0f);
    rig.set (slot::lazySpeed, 0.9f);

    // A block's worth of MIDI: notes, the trigger controller, controllers
    // that are learned and then mapped (with capture on), pitch bend, program
    // change and bank select. The list is built before counting.
    host::MidiEventList list;
    for (int i = 0; i < 8; ++i)
    {
        list.add (i * 60, 0x90, (unsigned char) (60 + i), 100);
        list.add (i * 60 + 30, 0x80, (unsigned char) (60 + i), 0);
        list.add (i * 60 + 5, 0xB0, 1, (unsigned char) (i % 2 ? 0 : 90));
        list.add (i * 60 + 7, 0xB0, 7, (unsigned char) (i * 16));
        list.add (i * 60 + 9, 0xE0, 0, (unsigned char) (i * 16));
        list.add (i * 60 + 11, 0xC0, 3, 0);
        list.add (i * 60 + 13, 0xB0, 0, 2);
        list.add (i * 60 + 14, 0xB0, 32, 2);
    }
    vst2::VstEvents* events = list.events();

    rig.process (512, 0.25f); // the first block
    allocations = 0;
    for (int block = 0; block < 300; ++block) // past several 16384-sample marks
    {
        if (block % 50 == 0)
            rig->latchToMidi (20 + block / 50); // the next controller is learned on the audio thread
        CountScope scope;
        rig->processEvents (events);
        rig.process (512, 0.25f);
    }
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GT (editor.calls, 0);
    EXPECT_EQ (rig->queuedMidiEvents(), 0);
}

TEST (AudioThread, NothingIsAllocatedLockedOrReadWhileTheEditorOpensIdlesAndCloses)
{
    EngineRig rig;
    std::atomic<std::uint32_t> clock { 1000 };
    kelvor::uEditor::Options options;
    options.clock = [&] { return clock.load(); };
    options.makeWindow = [] (gui::Frame& frame, void*, std::string*) { return std::make_unique<gui::OffscreenWindow> (frame); };
    kelvor::uEditor editor (rig.fx(), std::move (options));
    rig.set (slot::lazyModeOn, 1.0f);
    rig.set (slot::dopplerOn, 1.0f);

    host::MidiEventList list;
    for (int i = 0; i < 8; ++i)
    {
        list.add (i * 60, 0x90, (unsigned char) (60 + i), 100);
        list.add (i * 60 + 30, 0x80, (unsigned char) (60 + i), 0);
        list.add (i * 60 + 5, 0xB0, 1, (unsigned char) (i * 16));
        list.add (i * 60 + 11, 0xC0, 3, 0);
    }
    vst2::VstEvents* events = list.events();
    rig.process (512, 0.25f);

    // The user-interface thread: the window opens, runs its idle cycle and
    // closes, over and over, while the audio thread hands it values.
    std::atomic<bool> stop { false };
    std::atomic<int> openings { 0 };
    std::thread ui ([&] {
        static int parent = 0;
        while (! stop)
        {
            editor.open (&parent);
            for (int i = 0; i < 10; ++i)
            {
                clock += 40;
                editor.idle();
            }
            editor.close();
            ++openings;
        }
    });

    allocations = 0;
    locks = 0;
    fileCalls = 0;
    // Audio runs all the while the window opens and closes three times.
    for (int block = 0; block < 1000000 && openings < 3; ++block)
    {
        CountScope scope;
        rig->processEvents (events);
        rig.process (512, 0.25f);
        if (block % 20 == 0)
            rig->requestEditorRefresh();
    }
    stop = true;
    ui.join();
    EXPECT_GE (openings.load(), 3);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (locks.load(), 0);
    EXPECT_EQ (fileCalls.load(), 0);
}
