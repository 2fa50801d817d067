// The audio thread never allocates, waits on a lock, touches a file or meets
// a page of memory for the first time: every mode of the audio path runs
// hundreds of blocks past the 16384-sample marks with MIDI (notes, mapped and
// learned controllers, pitch bend, program change, bank select) and an open
// editor, counted by ThreadAudit from the second block on.

#include "Rigs.h"
#include "ThreadAudit.h"

#include "core/settings/SettingsNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <sys/mman.h>

using namespace audiotest;
using testsupport::auditCounts;
using testsupport::resetAuditCounts;
using testsupport::ThreadAudit;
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

/// A block's worth of MIDI: notes, the trigger controller, controllers that
/// are learned and then mapped (with capture on), pitch bend, program change
/// and bank select.
host::MidiEventList busyMidi()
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

struct Mode
{
    const char* name;
    std::function<void (EngineRig&)> before;      ///< before the first block
    std::function<void (EngineRig&)> afterFirst;  ///< after it, unaudited
};
} // namespace

TEST (AudioThread, TheCountersSeeWhatTheyCount)
{
    resetAuditCounts();
    std::mutex m;
    void* fresh = mmap (nullptr, 1 << 16, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE (fresh, MAP_FAILED);
    {
        ThreadAudit audit;
        int* volatile allocated = new int (7);
        delete allocated;
        std::lock_guard lock (m);
        if (std::FILE* f = std::fopen ("/dev/null", "r"))
            std::fclose (f);
        static_cast<volatile char*> (fresh)[0] = 1;
        static_cast<volatile char*> (fresh)[1 << 15] = 1;
    }
    munmap (fresh, 1 << 16);
    const testsupport::AuditCounts c = auditCounts();
    EXPECT_EQ (c.allocations, 1);
    EXPECT_EQ (c.locks, 1);
    EXPECT_GE (c.fileCalls, 1);
    EXPECT_GE (c.pageFaults, 2);
}

TEST (AudioThread, NoAllocationLockFileCallOrPageFaultAfterTheFirstBlockInEveryMode)
{
    const auto step = [] (EngineRig& rig, int index, int s) { rig.setStep (index, s); };
    const Mode modes[] = {
        { "static pan", [&] (EngineRig& r) { step (r, slot::springTime, 0), r.set (slot::disruptAmount, 0.3f); }, {} },
        { "default program", {}, {} },
        { "spring return and quantization", [&] (EngineRig& r) { step (r, slot::quantization, 5), r.set (slot::disruptAmount, 0.9f); },
          [] (EngineRig& r) { r->startSpring(); } },
        { "lazy mode", [&] (EngineRig& r) { r.set (slot::lazyModeOn, 1.0f), step (r, slot::lazyMode, 10), step (r, slot::lazyTrigger, 3); }, {} },
        { "Doppler on", [] (EngineRig& r) { r.set (slot::dopplerOn, 1.0f), r.set (slot::disruptAmount, 0.8f); }, {} },
        // The line's memory is first written here, long after the first block.
        { "Doppler switched on after the first block", {}, [] (EngineRig& r) { r.set (slot::dopplerOn, 1.0f), r.set (slot::dopplerAmount, 1.0f); } },
        { "lazy mode and Doppler",
          [&] (EngineRig& r) { r.set (slot::lazyModeOn, 1.0f), r.set (slot::dopplerOn, 1.0f), r.set (slot::lazySpeed, 0.9f); }, {} },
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
        host::MidiEventList list = busyMidi();
        vst2::VstEvents* events = list.events();

        rig.process (512, 0.25f); // the first block
        if (mode.afterFirst)
            mode.afterFirst (rig);
        resetAuditCounts();
        for (int block = 0; block < 300; ++block) // past several 16384-sample marks
        {
            if (block % 50 == 0)
                rig->latchToMidi (20 + block / 50); // the next controller is learned on the audio thread
            ThreadAudit audit;
            rig->processEvents (events);
            rig.process (512, 0.25f);
        }
        const testsupport::AuditCounts c = auditCounts();
        EXPECT_EQ (c.allocations, 0);
        EXPECT_EQ (c.locks, 0);
        EXPECT_EQ (c.fileCalls, 0);
        EXPECT_EQ (c.pageFaults, 0);
        EXPECT_GT (editor.calls, 0);
        EXPECT_EQ (rig->queuedMidiEvents(), 0);
    }
}
