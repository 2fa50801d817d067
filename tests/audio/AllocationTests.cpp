// The audio thread never allocates: this binary replaces the global
// allocation functions with counting ones and runs blocks with MIDI, mapped
// and learned controllers, lazy mode, the Doppler stage and an open editor.
// Only allocations made on the testing thread while `counting` is set count,
// so the settings mirror's own worker thread does not disturb the figure.

#include "Rigs.h"

#include "core/settings/SettingsNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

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

TEST (AudioThread, CountingCatchesAnAllocation)
{
    allocations = 0;
    {
        CountScope scope;
        delete new int (7);
    }
    EXPECT_EQ (allocations.load(), 1);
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
