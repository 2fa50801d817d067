// The audio thread never allocates, locks, waits, touches files or meets a
// page of memory for the first time: this binary counts those (CallAudit)
// and runs every mode of the audio path for hundreds of blocks with MIDI
// (notes, mapped and learned controllers, pitch bend, program change, bank
// select) and an editor, also one whose window opens, idles and closes on
// another thread meanwhile. Only the audio thread's calls count, so the other
// threads (the editor's, the settings mirror's, the library's worker) do not
// disturb the figures; page faults count from the second block on.

#include "CallAudit.h"
#include "Rigs.h"

#include "core/editor/uEditor.h"
#include "core/settings/SettingsNames.h"
#include "gui/OffscreenWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

using testsupport::CallAudit;
using testsupport::callCounts;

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

namespace
{
/// A block's worth of MIDI: notes, the trigger controller, controllers that
/// are learned and then mapped (with capture on), pitch bend, program change
/// and bank select. Built before counting.
host::MidiEventList busyMidiBlock()
{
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
    return list;
}
} // namespace

TEST (AudioThread, CountingCatchesAnAllocationALockAFileCallAndAPageFault)
{
    callCounts().reset();
    std::mutex mutex;
    void* fresh = mmap (nullptr, 1 << 16, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE (fresh, MAP_FAILED);
    {
        CallAudit audit;
        static_cast<volatile char*> (fresh)[0] = 1; // two pages met for the first time
        static_cast<volatile char*> (fresh)[1 << 15] = 1;
        int* volatile p = new int (7); // volatile: the allocation cannot be left out
        delete p;
        std::lock_guard lock (mutex);
        if (FILE* f = std::fopen ("/dev/null", "r"))
            std::fclose (f);
        const int fd = ::open ("/dev/null", O_RDONLY);
        if (fd >= 0)
            ::close (fd);
    }
    munmap (fresh, 1 << 16);
    EXPECT_EQ (callCounts().allocations.load(), 1);
    EXPECT_EQ (callCounts().locks.load(), 1);
    EXPECT_GE (callCounts().fileCalls.load(), 2);
    EXPECT_GE (callCounts().pageFaults.load(), 2);
}

namespace
{
struct Mode
{
    const char* name;
    std::function<void (EngineRig&)> before;     ///< before the first block
    std::function<void (EngineRig&)> afterFirst; ///< after it, not counted
};
} // namespace

TEST (AudioThread, NoAllocationLockFileCallOrPageFaultAfterTheFirstBlockInEveryMode)
{
    const Mode modes[] = {
        { "static pan", [] (EngineRig& r) { r.setStep (slot::springTime, 0), r.set (slot::disruptAmount, 0.3f); }, {} },
        { "default program", {}, {} },
        { "spring return and quantization", [] (EngineRig& r) { r.setStep (slot::quantization, 5), r.set (slot::disruptAmount, 0.9f); },
          [] (EngineRig& r) { r->startSpring(); } },
        { "lazy mode", [] (EngineRig& r) { r.set (slot::lazyModeOn, 1.0f), r.setStep (slot::lazyMode, 10), r.setStep (slot::lazyTrigger, 3); }, {} },
        { "Doppler on", [] (EngineRig& r) { r.set (slot::dopplerOn, 1.0f), r.set (slot::disruptAmount, 0.8f); }, {} },
        // The line's memory is first written here, long after the first block.
        { "Doppler switched on after the first block", {}, [] (EngineRig& r) { r.set (slot::dopplerOn, 1.0f), r.set (slot::dopplerAmount, 1.0f); } },
        { "lazy mode and Doppler",
          [] (EngineRig& r) { r.set (slot::lazyModeOn, 1.0f), r.set (slot::dopplerOn, 1.0f), r.set (slot::lazySpeed, 0.9f); }, {} },
        { "bypass", [] (EngineRig& r) { r.set (slot::bypass, 1.0f), r.set (slot::dopplerOn, 1.0f); }, {} },
    };
    for (const Mode& mode : modes)
    {
        SCOPED_TRACE (mode.name);
        EngineRig rig;
        QuietEditor editor;
        rig->attachEditor (&editor, nullptr);
        rig->setEditorReady (true);
        if (mode.before)
            mode.before (rig);
        host::MidiEventList list = busyMidiBlock();
        vst2::VstEvents* events = list.events();

        rig.process (512, 0.25f); // the first block
        if (mode.afterFirst)
            mode.afterFirst (rig);
        callCounts().reset();
        for (int block = 0; block < 300; ++block) // past several 16384-sample marks
        {
            if (block % 50 == 0)
                rig->latchToMidi (20 + block / 50); // the next controller is learned on the audio thread
            CallAudit audit;
            rig->processEvents (events);
            rig.process (512, 0.25f);
        }
        EXPECT_EQ (callCounts().allocations.load(), 0);
        EXPECT_EQ (callCounts().locks.load(), 0);
        EXPECT_EQ (callCounts().fileCalls.load(), 0);
        if (testsupport::pageFaultsAreCounted)
        {
            EXPECT_EQ (callCounts().pageFaults.load(), 0);
        }
        EXPECT_GT (editor.calls, 0);
        EXPECT_EQ (rig->queuedMidiEvents(), 0);
    }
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

    host::MidiEventList list = busyMidiBlock();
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

    callCounts().reset();
    // Audio runs all the while the window opens and closes three times.
    for (int block = 0; block < 1000000 && openings < 3; ++block)
    {
        CallAudit audit;
        rig->processEvents (events);
        rig.process (512, 0.25f);
        if (block % 20 == 0)
            rig->requestEditorRefresh();
    }
    stop = true;
    ui.join();
    EXPECT_GE (openings.load(), 3);
    EXPECT_EQ (callCounts().allocations.load(), 0);
    EXPECT_EQ (callCounts().locks.load(), 0);
    EXPECT_EQ (callCounts().fileCalls.load(), 0);
    if (testsupport::pageFaultsAreCounted)
    {
        EXPECT_EQ (callCounts().pageFaults.load(), 0);
    }
}
