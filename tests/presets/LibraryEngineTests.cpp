// The library inside the engine: start-up, deferred loads carried out by the
// worker and applied by the audio thread at a block start, MIDI program
// change and bank select, names that arrive in host chunks, and the rule
// that processReplacing neither allocates, locks nor touches a file.
//
// This binary counts allocations, locks and file calls (CallAudit) only on a thread
// inside an audit, so the library's worker thread (which reads files and
// allocates by design) does not disturb the figures.

#include "CallAudit.h"
#include "LibraryFixture.h"
#include "core/engine/APlugin.h"
#include "core/model/TextCodec.h"
#include "core/presets/PresetFile.h"
#include "core/settings/SettingsNames.h"
#include "sys/Dialogs.h"
#include "sys/Files.h"
#include "sys/Paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

using testsupport::callCounts;
using Audit = testsupport::CallAudit;

namespace
{
namespace fs = std::filesystem;
using namespace kelvor;
using presettest::BankFolder;

// kPatience bounds every wait in these tests (the library's waitUntilIdle, the polling loops, the
// dialog waits and finishesOnItsOwn), so a stuck engine fails a test instead of hanging the run.
constexpr auto kPatience = std::chrono::seconds (20);
// Frames per block. The bank-select test uses it to cover the 16384-sample mark: 16384 / 256 + 1 =
// 65 blocks, or 16640 samples.
constexpr int kBlock = 256;

// Host callback given to the engine. It answers only the version, product and vendor queries and
// returns 0 to every other opcode. Its own comment marks the product string as a chunk host's
// name.
vst2::VstIntPtr VSTCALLBACK ownHost (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void* ptr, float)
{
    // The strcpy calls write into the buffer the engine passes in ptr.
    switch (opcode)
    {
        case vst2::audioMasterVersion: return 2400;
        case vst2::audioMasterGetProductString: std::strcpy (static_cast<char*> (ptr), "QX-MERIDO"); return 1; // a chunk host
        case vst2::audioMasterGetVendorString: std::strcpy (static_cast<char*> (ptr), "Test"); return 1;
        default: return 0;
    }
}

/// One MIDI event for processEvents.
struct OneEvent
{
    vst2::VstMidiEvent midi {};
    // Laid out like VstEvents: a count, a reserved word, then the pointer array. The second
    // pointer stays null, and events() reinterprets the whole struct as VstEvents.
    struct
    {
        vst2::VstInt32 numEvents = 1;
        vst2::VstIntPtr reserved = 0;
        vst2::VstEvent* events[2] {};
    } list;

    // Takes a status byte and two data bytes, for example 0xC0,3,0 for program 3 or 0xB0,32,2 for
    // bank select to folder 2. Every other field stays zero from the braces, so deltaFrames is 0
    // and the event falls at the block start.
    OneEvent (unsigned char status, unsigned char data1, unsigned char data2)
    {
        midi.type = vst2::kVstMidiType;
        midi.byteSize = sizeof (midi);
        midi.midiData[0] = (char) status;
        midi.midiData[1] = (char) data1;
        midi.midiData[2] = (char) data2;
        list.events[0] = reinterpret_cast<vst2::VstEvent*> (&midi);
    }
    // The pointer refers into this object, so each caller passes it to processEvents while the
    // OneEvent is still in scope.
    vst2::VstEvents* events() { return reinterpret_cast<vst2::VstEvents*> (&list); }
};

/// An engine whose settings name a temporary bank folder.
class LibraryEngine
{
public:
    // Temporary bank folder. Its path is written into the settings unless start is given another
    // directory.
    BankFolder bank;
    // Points at the scripted dialogs that fx owns. It is null when start received ownDialogs, so
    // those tests keep their own reference.
    sys::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<APlugin> fx;

    /// `layout` fills the bank folder before the engine starts. With
    /// `ownDialogs` the engine uses those, otherwise scripted ones (`dialogs`).
    void start (const std::function<void (BankFolder&)>& layout = {}, const std::string& bankFolderDir = {},
                std::unique_ptr<sys::Dialogs> ownDialogs = {})
    {
        if (layout)
            layout (bank);
        // Written before the engine is built, so the engine finds the bank folder setting at
        // start-up. An empty bankFolderDir means the temporary bank; any other text, such as
        // "BAD_FOLDER", is stored exactly as given.
        SettingsStore (config.path()).writeText (settings::kBankFolderDir, bankFolderDir.empty() ? bank.path() : bankFolderDir);
        auto d = std::make_unique<sys::ScriptedDialogs>();
        // The raw pointer is taken before d is moved into the options; d is then either moved or
        // destroyed at the end of start.
        dialogs = ownDialogs ? nullptr : d.get();
        APlugin::Options options;
        options.dialogs = ownDialogs ? std::move (ownDialogs) : std::move (d);
        options.configDir = config.path();
        fx = std::make_unique<APlugin> (&ownHost, std::move (options));
        // Set before any block is processed.
        fx->setSampleRate (44100.0f);
    }

    /// One block of silence.
    void process (int frames = kBlock)
    {
        // Fresh zeroed buffers on every call, so each block is silence. These allocations happen
        // outside any audit.
        std::vector<float> inL ((size_t) frames), inR ((size_t) frames), outL ((size_t) frames), outR ((size_t) frames);
        float* ins[2] = { inL.data(), inR.data() };
        float* outs[2] = { outL.data(), outR.data() };
        fx->processReplacing (ins, outs, frames);
    }

    // Folder and preset names decoded from the program record's text slots and joined with "||".
    // This is the same form as the library keys checked in recentKeys.
    std::string current()
    {
        return fx->decodeText (kFolderNameFirstSlot, kFolderNameSlots, TextPlace::programRecord) + "||"
               + fx->decodeText (kPresetNameFirstSlot, kPresetNameSlots, TextPlace::programRecord);
    }
    // True once the worker has nothing left to do; false if kPatience runs out first.
    bool idle() { return fx->presetLibrary().waitUntilIdle (std::chrono::duration_cast<std::chrono::milliseconds> (kPatience)); }

private:
    // Temporary configuration directory. It holds the settings file and is passed to the engine as
    // configDir.
    testsupport::TempDir config;
};

// The special folders stay empty. "000 Introduction" holds 01 First (0.61) and 02 Second (0.62).
// "010 Five" holds P0..P4 with volumes 0.10..0.14, for example P3 = 0.1 + 0.01·3 = 0.13.
void factoryLike (BankFolder& b)
{
    for (const char* special : { "001 Favorites", "999 Unsaved Presets", "999 Overflow Presets" })
        b.addFolder (special);
    b.addPreset ("000 Introduction", "01 First", 0.61f);
    b.addPreset ("000 Introduction", "02 Second", 0.62f);
    for (int i = 0; i < 5; ++i)
        b.addPreset ("010 Five", "P" + std::to_string (i), 0.1f + 0.01f * (float) i);
    b.addFolder ("020 Empty");
}

TEST (LibraryStartUp, LoadsTheFirstIntroductionPresetOrSaysToReinstallWithoutADialog)
{
    LibraryEngine good;
    good.start (factoryLike);
    // The first Introduction preset is applied during start itself, before any block or worker
    // wait.
    EXPECT_EQ (good.current(), "000 Introduction||01 First");
    EXPECT_FLOAT_EQ (good.fx->getParameter (1), 0.61f);
    EXPECT_TRUE (good.dialogs->shown().empty());
    // The recent list is read only after the worker is idle.
    ASSERT_TRUE (good.idle());
    auto session = good.fx->presetLibrary().session();
    EXPECT_EQ (session.store.recentEntryText (0), "000 Introduction : 01 First");

    // A host constructing the plug-in is never held up by a dialog: the
    // problems go to standard error and wait for the editor's window (shown
    // at its first idle: tests/editor).
    struct Case
    {
        std::function<void (BankFolder&)> layout;
        std::string bankFolderDir;
        std::vector<std::string> messages;
    };
    // First case: a bank with only an "Other" folder. Second case: a setting that names an
    // unusable folder, which gives both messages.
    const Case cases[] = {
        { [] (BankFolder& b) { b.addPreset ("Other", "P", 0.9f); }, {}, { "Problem With Bank Folders, please re-install" } },
        { {}, "BAD_FOLDER", { "Problem with Bank Folder", "Problem With Bank Folders, please re-install" } },
    };
    for (const Case& c : cases)
    {
        LibraryEngine e;
        // Start-up problems are reported on standard error, so it is captured around start.
        testing::internal::CaptureStderr();
        e.start (c.layout, c.bankFolderDir);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE (e.dialogs->shown().empty()) << "a dialog inside the plug-in's construction";
        for (const std::string& m : c.messages)
            EXPECT_NE (said.find (m), std::string::npos) << m;
        // With no usable library, slot 1 keeps its descriptor default.
        EXPECT_FLOAT_EQ (e.fx->getParameter (1), descriptorOf (1).defaultValue);
        // An editor idle with no window open must not turn the stored problems into dialogs.
        e.fx->dispatcher (vst2::effEditIdle, 0, 0, nullptr, 0.0f); // no window yet
        EXPECT_TRUE (e.dialogs->shown().empty());
    }
}

TEST (LibraryStartUp, WithoutAUsableBankFolderTheInstalledFactoryLibraryIsUsed)
{
    // The install step's factory library in the data folder.
    const fs::path factory = sys::dataDir() / "KELVOR Bank Folder";
    // The factory library is created under sys::dataDir() so the engine can use it as the
    // fallback.
    fs::create_directories (factory / "000 Introduction");
    // Removed deletes the factory folder when the test leaves scope, including when an ASSERT
    // returns early.
    struct Removed
    {
        fs::path path;
        ~Removed() { fs::remove_all (path); }
    } removed { factory };
    {
        // Zeroed record with only slot 1 set, so the volume 0.33 identifies this file.
        ProgramRecord r {};
        r.values[1] = 0.33f;
        ASSERT_TRUE (sys::files::writeAtomically ((factory / "000 Introduction" / "01 Factory.fxp").string(),
                                                  kelvor::encodePresetFile (r, "01 Factory")));
    }

    // A relative name and an absolute path that does not exist. Both must fall back to the factory
    // library without reporting a problem.
    for (const std::string& configured : { std::string ("BAD_FOLDER"), std::string ("/nowhere/KELVOR Bank Folder") })
    {
        LibraryEngine e;
        testing::internal::CaptureStderr();
        e.start ({}, configured);
        EXPECT_EQ (testing::internal::GetCapturedStderr().find ("Problem"), std::string::npos) << configured;
        EXPECT_EQ (e.current(), "000 Introduction||01 Factory") << configured;
        EXPECT_FLOAT_EQ (e.fx->getParameter (1), 0.33f);
        // The setting keeps the user's choice.
        EXPECT_EQ (e.fx->settingsStore().readText (settings::kBankFolderDir, settings::kBankFolderDirBufferSize), configured);
    }

    // A usable library of the user's own is used, not the factory one.
    LibraryEngine own;
    own.start (factoryLike);
    EXPECT_EQ (own.current(), "000 Introduction||01 First");
}

TEST (DeferredLoads, AreReadByTheWorkerAndAppliedOnlyByTheAudioThread)
{
    LibraryEngine e;
    e.start (factoryLike);
    // True means the request was accepted; the worker reads and stages the file in the background.
    ASSERT_TRUE (e.fx->presetLibrary().requestLoadByName ("010 Five", "P3"));
    ASSERT_TRUE (e.idle());
    EXPECT_TRUE (e.fx->presetLibrary().hasStaged());
    // A staged preset is applied only by processReplacing, so the names are unchanged until a
    // block runs.
    EXPECT_EQ (e.current(), "000 Introduction||01 First"); // no block yet: nothing changed

    e.process();
    EXPECT_EQ (e.current(), "010 Five||P3");
    EXPECT_FLOAT_EQ (e.fx->getParameter (1), 0.13f);
    ASSERT_TRUE (e.idle());
    auto session = e.fx->presetLibrary().session();
    // Two entries: 01 First from start-up and P3.
    EXPECT_EQ (session.store.recentCount(), 2); // recorded from the audio thread's request
    ASSERT_EQ (session.store.selectionDisplay().size(), 1u);
    EXPECT_EQ (session.store.selectionDisplay()[0].preset, "P3");
    // P9 does not exist in "010 Five", so the request is refused at once.
    EXPECT_FALSE (e.fx->presetLibrary().requestLoadByName ("010 Five", "P9"));
    // Folder 0 is "000 Introduction", which has presets 0 and 1, so index 2 is out of range.
    EXPECT_FALSE (e.fx->presetLibrary().requestLoadByIndex (0, 2));
}

TEST (DeferredLoads, ALoadMadeNowWinsOverAnOlderStagedOne)
{
    LibraryEngine e;
    e.start (factoryLike);
    ASSERT_TRUE (e.fx->presetLibrary().requestLoadByName ("010 Five", "P3"));
    ASSERT_TRUE (e.idle());
    ASSERT_TRUE (e.fx->presetLibrary().hasStaged());
    // loadPresetNow applies P1 immediately; the block that follows must not apply the older staged
    // P3 over it.
    e.fx->presetLibrary().session().store.loadPresetNow ("010 Five", "P1");
    e.process();
    EXPECT_EQ (e.current(), "010 Five||P1");
}

TEST (DeferredLoads, ProgramChangeLoadsASlotOfTheCurrentFolderAndTheLaterOneWins)
{
    LibraryEngine e;
    e.start (factoryLike);
    {
        // The session is scoped so that it ends before any block; a held session keeps the worker
        // waiting.
        auto session = e.fx->presetLibrary().session();
        session.store.selectFolderByName ("010 Five");
    }
    ASSERT_EQ (e.current(), "010 Five||P0");

    // Program numbers index the current folder's presets 0..4.
    OneEvent five (0xC0, 5, 0); // five presets: program 5 does not exist
    e.fx->processEvents (five.events());
    // The first block hands the request to the worker, the wait lets it stage, and the second
    // block applies it. For program 5 nothing is staged.
    e.process();
    ASSERT_TRUE (e.idle());
    e.process();
    EXPECT_EQ (e.current(), "010 Five||P0");

    // Two program changes before one block: only the later one, program 4, is loaded.
    OneEvent two (0xC0, 2, 0), four (0xC0, 4, 0);
    e.fx->processEvents (two.events());
    e.fx->processEvents (four.events());
    e.process();
    ASSERT_TRUE (e.idle());
    e.process();
    EXPECT_EQ (e.current(), "010 Five||P4");
}

TEST (DeferredLoads, BankSelectChangesFolderAtTheMarkAndFillsAnEmptyFolder)
{
    LibraryEngine e;
    e.start (factoryLike);
    // Folders: 000 Introduction, 001 Favorites, 010 Five, 020 Empty, ...
    for (int folder : { 2, 3 })
    {
        SCOPED_TRACE (folder);
        // Controller 32 with the folder index as its value. Folder 2 is "010 Five" and folder 3 is
        // "020 Empty".
        OneEvent bank (0xB0, 32, (unsigned char) folder);
        e.fx->processEvents (bank.events());
        // 65 blocks carry the count past the 16384-sample mark at which the bank change is
        // requested.
        for (int i = 0; i < 16384 / kBlock + 1; ++i)
            e.process();
        ASSERT_TRUE (e.idle());
        e.process();
        if (folder == 2)
        {
            EXPECT_EQ (e.current(), "010 Five||P0");
        }
    }
    // Selecting an empty folder creates and loads a "Default" preset in it.
    EXPECT_EQ (e.current(), "020 Empty||Default");
    EXPECT_TRUE (e.bank.exists ("020 Empty/Default.fxp"));
}

// A load that arrives while the editor is being built waits for a block
// after the building and then applies whole: the program record (which the
// caption shows) never names a preset whose values the sound does not have.
TEST (DeferredLoads, WaitWhileTheEditorIsBeingBuiltThenApplyWhole)
{
    struct Case
    {
        const char* what;
        std::function<void (LibraryEngine&)> request;
        const char* loaded;
        float volume;
    };
    const Case cases[] = {
        { "MIDI program change",
          [] (LibraryEngine& e) {
              OneEvent three (0xC0, 3, 0);
              e.fx->processEvents (three.events());
              e.process();
          },
          "010 Five||P3", 0.13f },
        { "a load from the editor",
          [] (LibraryEngine& e) { ASSERT_TRUE (e.fx->presetLibrary().requestLoadByName ("010 Five", "P2")); }, "010 Five||P2",
          0.12f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        LibraryEngine e;
        e.start (factoryLike);
        e.fx->presetLibrary().session().store.selectFolderByName ("010 Five");
        ASSERT_EQ (e.current(), "010 Five||P0");

        // While the editor is being built, a staged load stays staged through blocks.
        e.fx->setEditorBuilding (true);
        // The program-change case runs one block itself so that the request reaches the worker.
        c.request (e);
        ASSERT_TRUE (e.idle());
        ASSERT_TRUE (e.fx->presetLibrary().hasStaged());
        e.process();
        // The block during the building leaves both the names and slot 1 (0.10, the value of P0)
        // unchanged.
        EXPECT_EQ (e.current(), "010 Five||P0");
        EXPECT_FLOAT_EQ (e.fx->getParameter (1), 0.10f);

        e.fx->setEditorBuilding (false);
        // The first block after the building applies names and values together.
        e.process();
        EXPECT_EQ (e.current(), c.loaded);
        EXPECT_FLOAT_EQ (e.fx->getParameter (1), c.volume);
        // A load applied this way leaves the program unmodified.
        EXPECT_FALSE (e.fx->isModified());
    }
}

TEST (DeferredLoads, NoAllocationAndNoFileAccessInsideProcessReplacing)
{
    // The counters see what they should: a self-check of the interposition.
    {
        // Counting happens only while an Audit is alive on this thread. This block proves the
        // counters see a file call, an open and an allocation.
        Audit audit;
        std::error_code ec;
        EXPECT_TRUE (fs::exists ("/", ec));
        std::FILE* f = std::fopen ("/dev/null", "r");
        if (f)
            std::fclose (f);
        int* volatile p = new int (1); // volatile: the allocation cannot be left out
        delete p;
    }
    ASSERT_GE (callCounts().fileCalls.load(), 2);
    ASSERT_GE (callCounts().allocations.load(), 1);
    // Cleared so that only the audited audio blocks count from here on.
    callCounts().reset();

    LibraryEngine e;
    e.start (factoryLike);
    // This block runs outside any audit.
    e.process(); // the first block may set up what the audio path keeps

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> programChange { -1 };
    std::thread audio ([&] {
        std::vector<float> inL (kBlock), inR (kBlock), outL (kBlock), outR (kBlock);
        float* ins[2] = { inL.data(), inR.data() };
        float* outs[2] = { outL.data(), outR.data() };
        OneEvent change (0xC0, 0, 0);
        while (running.load())
        {
            // exchange takes a pending program number exactly once and resets it to -1.
            const int p = programChange.exchange (-1);
            // The audit covers only processEvents and processReplacing. The buffer setup and the
            // loop's atomics fall outside it.
            Audit audit;
            if (p >= 0)
            {
                change.midi.midiData[1] = (char) p;
                e.fx->processEvents (change.events());
            }
            e.fx->processReplacing (ins, outs, kBlock);
            blocks.fetch_add (1);
        }
    });

    // Polls slot 1 from this thread until it matches the preset's volume or kPatience runs out.
    auto waitFor = [&] (float volume) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::fabs (e.fx->getParameter (1) - volume) > 1e-6f && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return std::fabs (e.fx->getParameter (1) - volume) <= 1e-6f;
    };

    // From the editor's thread, by name and by index, while blocks run.
    EXPECT_TRUE (e.fx->presetLibrary().requestLoadByName ("010 Five", "P2"));
    EXPECT_TRUE (waitFor (0.12f));
    // Folder 0, index 1 is "02 Second", volume 0.62.
    EXPECT_TRUE (e.fx->presetLibrary().requestLoadByIndex (0, 1));
    EXPECT_TRUE (waitFor (0.62f));
    EXPECT_TRUE (e.fx->presetLibrary().requestLoadByName ("010 Five", "P1"));
    EXPECT_TRUE (waitFor (0.11f));
    // From MIDI on the audio thread.
    programChange = 4;
    EXPECT_TRUE (waitFor (0.14f));

    running = false;
    audio.join();
    // More than four blocks ran, so the audits covered real processing.
    EXPECT_GT (blocks.load(), 4);
    EXPECT_EQ (e.current(), "010 Five||P4");
    EXPECT_EQ (callCounts().allocations.load(), 0);
    EXPECT_EQ (callCounts().locks.load(), 0);
    EXPECT_EQ (callCounts().fileCalls.load(), 0);
}

/// What a host restores: "Restored State" of "Host Folder", volume 0.77.
ProgramRecord restoredState()
{
    // Starts from the default program, so only slot 1 and the names differ.
    ProgramRecord r = makeDefaultProgram();
    r.values[1] = 0.77f;
    storeRecordNames (r, "Host Folder", "Restored State");
    r.setName ("Restored State");
    return r;
}

TEST (HostChoices, WinOverEveryPresetLoadRequestedBeforeThem)
{
    const struct
    {
        std::string name;
        std::function<void (LibraryEngine&)> request;
    } requests[] = {
        { "editor", [] (LibraryEngine& e) { EXPECT_TRUE (e.fx->presetLibrary().requestLoadByName ("010 Five", "P3")); } },
        { "program change",
          [] (LibraryEngine& e) {
              OneEvent change (0xC0, 1, 0);
              e.fx->processEvents (change.events());
              e.process();
          } },
        { "bank select",
          [] (LibraryEngine& e) {
              OneEvent bank (0xB0, 32, 2); // "010 Five"
              e.fx->processEvents (bank.events());
              e.process();
              // bankChangePending stays true until the block that crosses the 16384-sample mark
              // sends the request on.
              while (e.fx->bankChangePending()) // the request leaves with the block of the 16384-sample mark
                  e.process();
          } },
    };
    const struct
    {
        std::string name;
        std::function<void (LibraryEngine&)> call;
        std::string current;
        float volume;
    } hostCalls[] = {
        { "setChunk",
          [] (LibraryEngine& e) {
              ProgramRecord chunk = restoredState();
              e.fx->setChunk (&chunk, (vst2::VstInt32) sizeof chunk, false);
          },
          "Host Folder||Restored State", 0.77f },
        { "setProgram", [] (LibraryEngine& e) { e.fx->setProgram (0); }, "000 Introduction||01 First", 0.61f },
    };
    // 3 requests × 2 host calls × staged or not = 12 cases, each on a fresh engine.
    for (const auto& request : requests)
        for (const auto& host : hostCalls)
            for (const bool staged : { false, true })
            {
                SCOPED_TRACE (request.name + " then " + host.name + (staged ? ", the load staged" : ", the load still requested"));
                LibraryEngine e;
                e.start (factoryLike);
                if (staged)
                {
                    request.request (e);
                    ASSERT_TRUE (e.idle());
                    ASSERT_TRUE (e.fx->presetLibrary().hasStaged());
                    host.call (e);
                }
                else
                {
                    // Holding a session keeps the worker from running, so the request is still
                    // only requested when the host call arrives.
                    auto session = e.fx->presetLibrary().session(); // the worker waits
                    request.request (e);
                    host.call (e);
                }
                // Two rounds of idle and process give any leftover request every chance to be
                // staged and applied. The host's choice must still be current.
                ASSERT_TRUE (e.idle());
                e.process();
                ASSERT_TRUE (e.idle());
                e.process();
                EXPECT_EQ (e.current(), host.current);
                EXPECT_FLOAT_EQ (e.fx->getParameter (1), host.volume);
            }
}

/// Dialogs of a person who has not answered yet: every caller waits until
/// the test releases it.
class WaitingDialogs final : public sys::Dialogs
{
public:
    // Logs the text and blocks until release. The answer depends on the buttons: ok for an ok-only
    // box, no otherwise.
    sys::Answer messageBox (const std::string& text, sys::Buttons buttons) override
    {
        wait (text);
        return buttons == sys::Buttons::ok ? sys::Answer::ok : sys::Answer::no;
    }
    std::string textInput (const std::string& caption, const std::string&, const std::string&) override { return wait (caption); }
    std::string openFile (const std::string& title, const sys::FileFilter&, const std::string&, const std::string&) override
    {
        return wait (title);
    }
    std::string saveFile (const std::string& title, const sys::FileFilter&, const std::string&, const std::string&, const std::string&,
                          bool) override
    {
        return wait (title);
    }
    std::string chooseFolder (const std::string& title, const std::string&) override { return wait (title); }

    // Releasing is permanent: every later call returns at once, which lets effClose and late
    // callers finish.
    void release()
    {
        std::lock_guard lock (mutex);
        released = true;
        changed.notify_all();
    }
    std::vector<std::string> shown() const
    {
        std::lock_guard lock (mutex);
        return log;
    }
    // True as soon as any caller has logged something; false after kPatience.
    bool waitUntilShown()
    {
        std::unique_lock lock (mutex);
        return changed.wait_for (lock, kPatience, [&] { return ! log.empty(); });
    }

private:
    // The log entry and notify_all come before the wait, so waitUntilShown sees the caller that is
    // already blocked. Every call returns an empty string.
    std::string wait (const std::string& what)
    {
        std::unique_lock lock (mutex);
        log.push_back (what);
        changed.notify_all();
        changed.wait (lock, [&] { return released; });
        return {};
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::string> log;
};

/// Runs `call` on a thread of its own, as a host would, and says whether it
/// finished within the test's patience. A call that waits on a person is let
/// go by `unblock` before its thread is joined.
bool finishesOnItsOwn (const std::function<void()>& call, const std::function<void()>& unblock)
{
    // done is captured by reference and read only before the join, so the thread never outlives
    // it.
    std::atomic<bool> done { false };
    std::thread host ([&] {
        call();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (! done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // The result is decided before unblock, so a call that only finished after the release still
    // counts as not finished.
    const bool finished = done;
    if (! finished)
        unblock();
    // The thread is always joined, after unblock has run if the call was still waiting.
    host.join();
    return finished;
}

/// The library lists a folder's files when they are first needed; the tests
/// below take a listed file away behind its back.
void listFolder (PresetLibrary& library, const std::string& folder)
{
    // presetCount on the folder's index makes the library list that folder's files.
    auto session = library.session();
    session.store.presetCount (session.store.folderIndex (folder));
}

// Selects program 0 and then sets the restored chunk through the dispatcher, as a host restoring
// its state would.
void hostRestores (vst2::AEffect* effect)
{
    ProgramRecord chunk = restoredState();
    effect->dispatcher (effect, vst2::effSetProgram, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, vst2::effSetChunk, 0, (vst2::VstIntPtr) sizeof chunk, &chunk, 0.0f);
}

TEST (HostCalls, NeverWaitForAProblemTheWorkerMeetsWhileTheUserIsAway)
{
    LibraryEngine e;
    auto own = std::make_unique<WaitingDialogs>();
    WaitingDialogs& dialogs = *own;
    e.start (factoryLike, {}, std::move (own));
    // Listed, but the file went away: the worker cannot read it.
    listFolder (e.fx->presetLibrary(), "010 Five");
    // The file stays in the library's listing but is gone from disk, so the worker's read fails.
    fs::remove (e.bank / "010 Five/P3.fxp");
    ASSERT_TRUE (e.fx->presetLibrary().requestLoadByName ("010 Five", "P3"));
    // Polls in 10 ms steps until a dialog appears or the worker is idle.
    while (dialogs.shown().empty() && ! e.fx->presetLibrary().waitUntilIdle (std::chrono::milliseconds (10)))
    {
    }

    vst2::AEffect* effect = e.fx->getAeffect();
    EXPECT_TRUE (finishesOnItsOwn ([&] { hostRestores (effect); }, [&] { dialogs.release(); }));
    // The worker's failure must not reach the dialogs at all.
    EXPECT_TRUE (dialogs.shown().empty()); // the worker's problem never became a dialog
    // The unique_ptr lets go without deleting, because effClose deletes the plug-in.
    e.fx.release(); // effClose destroys the plug-in and its dialogs
    EXPECT_TRUE (finishesOnItsOwn ([&] { effect->dispatcher (effect, vst2::effClose, 0, 0, nullptr, 0.0f); }, [&] { dialogs.release(); }));
}

TEST (HostCalls, NeverWaitForTheAnswerToACommandsDialog)
{
    LibraryEngine e;
    auto own = std::make_unique<WaitingDialogs>();
    WaitingDialogs& dialogs = *own;
    e.start (factoryLike, {}, std::move (own));
    // The command holds a session and sits in its dialog, so a host call meets a library that is
    // busy.
    std::thread userInterface ([&] {
        auto session = e.fx->presetLibrary().session();
        session.commands.renamePreset(); // waits in "Rename Preset" until released
    });
    ASSERT_TRUE (dialogs.waitUntilShown());

    EXPECT_TRUE (finishesOnItsOwn ([&] { hostRestores (e.fx->getAeffect()); }, [&] { dialogs.release(); }));
    // Released again in case the host call finished and unblock never ran, so the UI thread can
    // end.
    dialogs.release();
    userInterface.join();
    EXPECT_EQ (e.current(), "Host Folder||Restored State");
    ASSERT_TRUE (e.idle());
    auto session = e.fx->presetLibrary().session(); // the recent list caught up
    // After the worker catches up, the host's restore appears in the recent keys.
    EXPECT_TRUE (session.store.recentKeys().contains ("Host Folder||Restored State"));
}

TEST (WorkerMessages, WaitForTheEditorOrGoToStandardError)
{
    LibraryEngine e;
    e.start (factoryLike);
    PresetLibrary& library = e.fx->presetLibrary();
    listFolder (library, "010 Five");
    auto failToLoad = [&] (const std::string& preset) {
        fs::remove (e.bank / ("010 Five/" + preset + ".fxp"));
        ASSERT_TRUE (library.requestLoadByName ("010 Five", preset));
        ASSERT_TRUE (e.idle());
    };

    testing::internal::CaptureStderr();
    // With no editor open, the failure goes straight to standard error.
    failToLoad ("P1"); // no editor open
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("Problem loading file 010 Five:P1"), std::string::npos);

    // With the editor open, messages queue until taken; a second take returns nothing.
    library.setEditorOpen (true);
    failToLoad ("P2");
    EXPECT_EQ (library.takePendingMessages(), std::vector<std::string> { "Problem loading file 010 Five:P2" });
    EXPECT_TRUE (library.takePendingMessages().empty());
    failToLoad ("P3");
    // showPendingMessages shows the queued message through the engine's dialogs.
    library.showPendingMessages(); // the editor's idle
    EXPECT_EQ (e.dialogs->messages(), std::vector<std::string> { "Problem loading file 010 Five:P3" });

    failToLoad ("P4");
    testing::internal::CaptureStderr();
    // Closing the editor sends a message it never showed to standard error instead; the dialog
    // count stays at 1.
    library.setEditorOpen (false); // closed before its idle took the message
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("Problem loading file 010 Five:P4"), std::string::npos);
    EXPECT_EQ (e.dialogs->messages().size(), 1u);
}

TEST (PathSafety, FolderNamesFromAHostChunkNeverLeaveTheBankFolder)
{
    LibraryEngine e;
    e.start (factoryLike);
    // Each name contains a separator or "..". The current folder must fall back to "999 Unsaved
    // Presets", where savePreset writes and deleteFolder has no effect.
    for (const std::string folder : { "../../escape", "a/b", ".." })
    {
        ProgramRecord chunk = e.fx->programSnapshot();
        storeRecordNames (chunk, folder, "Smuggled");
        e.fx->setChunk (&chunk, (vst2::VstInt32) sizeof chunk, false);
        auto session = e.fx->presetLibrary().session();
        EXPECT_EQ (session.store.currentFolderName(), "999 Unsaved Presets") << folder;
        session.commands.savePreset();
        session.commands.deleteFolder(); // the unsaved folder is protected
    }
    EXPECT_TRUE (e.bank.exists ("999 Unsaved Presets/Smuggled.fxp"));
    EXPECT_FALSE (fs::exists (e.bank.path() + "../../escape"));
    EXPECT_FALSE (fs::exists (e.bank.path() + "a"));
    EXPECT_TRUE (e.dialogs->shown().empty());
}

TEST (EngineCommands, RevertClearAndDefaultWorkOnTheEngineValues)
{
    LibraryEngine e;
    e.start (factoryLike);
    // Changing slot 1 marks the program modified. The commands below check both the values and
    // that flag.
    e.fx->setParameter (1, 0.3f);
    EXPECT_TRUE (e.fx->isModified());
    auto session = e.fx->presetLibrary().session();

    // Back to the loaded 0.61, unmodified. revertToEdited then restores the 0.3 edit and the
    // modified flag.
    session.commands.revertToOriginal();
    EXPECT_FLOAT_EQ (e.fx->getParameter (1), 0.61f);
    EXPECT_FALSE (e.fx->isModified());
    session.commands.revertToEdited();
    EXPECT_FLOAT_EQ (e.fx->getParameter (1), 0.3f);
    EXPECT_TRUE (e.fx->isModified());

    // Clearing resets the values to their defaults but keeps the folder and preset names.
    session.commands.clearPreset();
    EXPECT_FLOAT_EQ (e.fx->getParameter (1), descriptorOf (1).defaultValue);
    EXPECT_EQ (e.current(), "000 Introduction||01 First"); // names untouched

    session.commands.savePreset();
    EXPECT_FALSE (e.fx->isModified());
    // defaultPreset writes Default.fxp into the current folder and names it in both the program
    // record and the current values.
    session.commands.defaultPreset();
    EXPECT_EQ (e.current(), "000 Introduction||Default");
    EXPECT_TRUE (e.bank.exists ("000 Introduction/Default.fxp"));
    EXPECT_EQ (e.fx->decodeText (kPresetNameFirstSlot, kPresetNameSlots, TextPlace::currentValues), "Default");
}
} // namespace
