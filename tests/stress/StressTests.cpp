// The engine under the three threads a host gives it, all at once, for a
// bounded time: an audio thread processing blocks with MIDI (notes,
// controllers, MIDI learn, program changes, bank select, pitch bend); a host
// thread moving chunks, programs, parameters and the sample rate; and a
// user-interface thread loading presets, running library commands, editing
// parameters and opening, idling and closing the real editor (offscreen).
//
// Built as usual it checks that nothing breaks; built with ThreadSanitizer
// (KELVOR_SANITIZE_THREAD, scripts/sanitize.sh) every data race among these
// threads is reported. KELVOR_STRESS_SECONDS sets the time (default 2).

#include "LibraryFixture.h"
#include "core/engine/APlugin.h"
#include "core/editor/uEditor.h"
#include "core/model/ParameterTable.h"
#include "core/settings/SettingsNames.h"
#include "sys/Dialogs.h"
#include "gui/OffscreenWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace
{
using namespace kelvor;
using presettest::BankFolder;
using Clock = std::chrono::steady_clock;

constexpr int kBlock = 256;

std::chrono::milliseconds stressTime()
{
    const char* seconds = std::getenv ("KELVOR_STRESS_SECONDS");
    const double s = seconds != nullptr ? std::atof (seconds) : 2.0;
    return std::chrono::milliseconds ((long) (1000.0 * (s > 0.0 ? s : 2.0)));
}

/// The maker's own host (the core keeps its state as a chunk), playing at 120 BPM.
vst2::VstIntPtr VSTCALLBACK ownHost (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void* ptr, float)
{
    static vst2::VstTimeInfo time = [] {
        vst2::VstTimeInfo t {};
        t.sampleRate = 44100.0;
        t.tempo = 120.0;
        t.timeSigNumerator = t.timeSigDenominator = 4;
        t.flags = vst2::kVstTempoValid | vst2::kVstTimeSigValid | vst2::kVstTransportPlaying;
        return t;
    }();
    switch (opcode)
    {
        case vst2::audioMasterVersion: return 2400;
        case vst2::audioMasterGetTime: return (vst2::VstIntPtr) &time;
        case vst2::audioMasterGetVendorString: std::strcpy (static_cast<char*> (ptr), "TOLV"); return 1;
        case vst2::audioMasterGetProductString: std::strcpy (static_cast<char*> (ptr), "QX-Merido"); return 1;
        default: return 0;
    }
}

/// A user who answers every question with Yes and types short names, on
/// whichever thread asks.
class AgreeingUser final : public sys::Dialogs
{
public:
    sys::Answer messageBox (const std::string& text, sys::Buttons) override
    {
        messages.fetch_add (1);
        if (text.find ("Problem") != std::string::npos)
        {
            problems.fetch_add (1);
            std::lock_guard lock (mutex);
            problemTexts.insert (text);
        }
        return sys::Answer::yes;
    }
    std::string textInput (const std::string&, const std::string&, const std::string&) override
    {
        return "Stress " + std::to_string (names.fetch_add (1) % 4);
    }
    std::string openFile (const std::string&, const sys::FileFilter&, const std::string&, const std::string&) override { return {}; }
    std::string saveFile (const std::string&, const sys::FileFilter&, const std::string&, const std::string&, const std::string&,
                          bool) override
    {
        return {};
    }
    std::string chooseFolder (const std::string&, const std::string&) override { return {}; }

    std::atomic<int> messages { 0 }, problems { 0 }, names { 0 };
    std::mutex mutex;
    std::set<std::string> problemTexts;
};

/// MIDI events for one block, built on the audio thread without allocating.
struct MidiBlock
{
    std::array<vst2::VstMidiEvent, 8> midi {};
    struct
    {
        vst2::VstInt32 numEvents = 0;
        vst2::VstIntPtr reserved = 0;
        vst2::VstEvent* events[8] {};
    } list;

    void add (int delta, int status, int data1, int data2)
    {
        auto& e = midi[(size_t) list.numEvents];
        e = {};
        e.type = vst2::kVstMidiType;
        e.byteSize = sizeof (e);
        e.deltaFrames = delta;
        e.midiData[0] = (char) status;
        e.midiData[1] = (char) data1;
        e.midiData[2] = (char) data2;
        list.events[list.numEvents++] = reinterpret_cast<vst2::VstEvent*> (&e);
    }
    vst2::VstEvents* events() { return reinterpret_cast<vst2::VstEvents*> (&list); }
};
} // namespace

TEST (Stress, AudioHostAndUserInterfaceThreadsAtOnce)
{
    BankFolder bank;
    for (const char* special : { "001 Favorites", "999 Unsaved Presets", "999 Overflow Presets" })
        bank.addFolder (special);
    for (int i = 0; i < 6; ++i)
    {
        bank.addPreset ("000 Introduction", "Intro " + std::to_string (i), 0.1f * (float) i);
        bank.addPreset ("010 Other", "Other " + std::to_string (i), 0.05f * (float) i);
    }
    testsupport::TempDir config;
    SettingsStore (config.path()).writeText (settings::kBankFolderDir, bank.path());

    auto user = std::make_unique<AgreeingUser>();
    AgreeingUser& answers = *user;
    APlugin::Options options;
    options.dialogs = std::move (user);
    options.configDir = config.path();
    APlugin fx (&ownHost, std::move (options));
    ASSERT_TRUE (fx.hostClass().usesChunks());
    // The real editor, drawn offscreen: the same controls, mailbox and idle
    // cycle as in a host's window.
    uEditor::Options editorOptions;
    editorOptions.makeWindow = [] (gui::Frame& frame, void*, std::string*) { return std::make_unique<gui::OffscreenWindow> (frame); };
    editorOptions.openOnDesktop = [] (const std::string&) { return false; };
    uEditor editor (fx, std::move (editorOptions));
    fx.setSampleRate (44100.0f);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, hostCalls { 0 }, userCalls { 0 }, openings { 0 };
    std::atomic<int> badSamples { 0 };

    std::thread audio ([&] {
        std::vector<float> in ((size_t) kBlock), outL ((size_t) kBlock), outR ((size_t) kBlock);
        float* ins[2] = { in.data(), in.data() };
        float* outs[2] = { outL.data(), outR.data() };
        std::minstd_rand random (1);
        for (int b = 0; ! stop.load (std::memory_order_relaxed); ++b)
        {
            MidiBlock midi;
            switch (random() % 8)
            {
                case 0: midi.add (3, 0x90, 60, 100); midi.add (200, 0x80, 60, 0); break;
                case 1: midi.add (0, 0xB0, 1, (int) (random() % 128)); break;
                case 2: midi.add (10, 0xC0, (int) (random() % 8), 0); break;
                case 3: midi.add (0, 0xB0, 0, 1); midi.add (1, 0xB0, 32, (int) (random() % 3)); break;
                case 4: midi.add (5, 0xE0, 0, (int) (random() % 128)); break;
                case 5: midi.add (7, 0xB0, 7, (int) (random() % 128)); break;
                default: break;
            }
            fx.processEvents (midi.events());
            for (int i = 0; i < kBlock; ++i)
                in[(size_t) i] = 0.5f * std::sin (0.01f * (float) (b * kBlock + i));
            fx.processReplacing (ins, outs, kBlock);
            for (int i = 0; i < kBlock; ++i)
                if (! (std::fabs (outL[(size_t) i]) <= 1.0f && std::fabs (outR[(size_t) i]) <= 1.0f))
                    badSamples.fetch_add (1, std::memory_order_relaxed);
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    });

    std::thread host ([&] {
        std::minstd_rand random (2);
        std::vector<uint8_t> saved;
        while (! stop.load (std::memory_order_relaxed))
        {
            switch (random() % 9)
            {
                case 0:
                {
                    void* data = nullptr;
                    const auto n = fx.getChunk (&data, false);
                    if (n > 0 && data != nullptr)
                        saved.assign (static_cast<uint8_t*> (data), static_cast<uint8_t*> (data) + n);
                    break;
                }
                case 1:
                    if (! saved.empty())
                        fx.setChunk (saved.data(), (vst2::VstInt32) saved.size(), false);
                    break;
                case 2: fx.setProgram (0); break;
                case 3: fx.latchToMidi (1 + (int) (random() % 19)); break;
                case 4:
                {
                    char text[64];
                    fx.getProgramName (text);
                    fx.getParameterDisplay ((vst2::VstInt32) (random() % 20), text);
                    break;
                }
                case 5: fx.setSampleRate (random() % 2 ? 44100.0f : 48000.0f); break;
                default:
                {
                    // Any slot but the name slots (text a host writes there
                    // names folders that do not exist, and saving into them
                    // rightly fails with a message).
                    auto index = (vst2::VstInt32) (random() % 256);
                    if (index >= kPresetNameFirstSlot && index < kFolderNameFirstSlot + kFolderNameSlots)
                        index = 1 + index % 19;
                    fx.setParameter (index, (float) (random() % 1000) / 999.0f);
                    break;
                }
            }
            fx.getParameter ((vst2::VstInt32) (random() % 256));
            hostCalls.fetch_add (1, std::memory_order_relaxed);
        }
    });

    std::thread userInterface ([&] {
        std::minstd_rand random (3);
        int parent = 1;
        PresetLibrary& library = fx.presetLibrary();
        // The window opens while the other threads already run.
        if (fx.dispatcher (vst2::effEditOpen, 0, 0, &parent, 0.0f) != 0)
            openings.fetch_add (1, std::memory_order_relaxed);
        while (! stop.load (std::memory_order_relaxed))
        {
            // Opening the window builds the whole skin: one call in 40 opens
            // it and one closes it, so that library and parameter calls
            // keep coming between them.
            const unsigned what = random() % 40;
            switch (what)
            {
                case 0: library.requestLoadByIndex (0, (int) (random() % 6)); break;
                case 1: library.requestLoadByName ("010 Other", "Other " + std::to_string (random() % 6)); break;
                case 2: fx.presetLibrary().session().commands.savePreset(); break;
                case 3: fx.presetLibrary().session().commands.savePresetAs(); break;
                case 4:
                {
                    auto session = fx.presetLibrary().session();
                    const int folder = session.store.currentFolderIndex();
                    if (session.store.presetCount (folder) > 0)
                        session.store.toggleStar (folder, (int) (random() % (unsigned) session.store.presetCount (folder)));
                    break;
                }
                case 5: fx.presetLibrary().session().commands.refresh(); break;
                case 6: fx.presetLibrary().session().commands.revertToOriginal(); break;
                case 7:
                    if (! editor.isOpen() && fx.dispatcher (vst2::effEditOpen, 0, 0, &parent, 0.0f) != 0)
                        openings.fetch_add (1, std::memory_order_relaxed);
                    break;
                case 8: fx.dispatcher (vst2::effEditClose, 0, 0, nullptr, 0.0f); break;
                default:
                    if (what < 20)
                        fx.dispatcher (vst2::effEditIdle, 0, 0, nullptr, 0.0f);
                    else if (what < 30)
                        fx.nudgeParameter (1 + (int) (random() % 19), random() % 2 ? 1 : -1);
                    else
                        fx.setToDefault (1 + (int) (random() % 19));
                    break;
            }
            userCalls.fetch_add (1, std::memory_order_relaxed);
        }
    });

    const auto deadline = Clock::now() + stressTime();
    while (Clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    stop = true;
    audio.join();
    host.join();
    userInterface.join();
    fx.dispatcher (vst2::effEditClose, 0, 0, nullptr, 0.0f);
    ASSERT_TRUE (fx.presetLibrary().waitUntilIdle (std::chrono::seconds (10)));

    std::printf ("stress: %ld blocks (%.1f s of audio), %ld host calls, %ld user-interface calls (%ld editor openings), %d messages (%d problems)\n",
                 blocks.load(), (double) blocks.load() * kBlock / 44100.0, hostCalls.load(), userCalls.load(), openings.load(),
                 answers.messages.load(),
                 answers.problems.load());
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (hostCalls.load(), 0);
    EXPECT_GT (userCalls.load(), 0);
    EXPECT_GT (openings.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);
    // Every preset the library lists loads. (A save may meet a program the
    // host is replacing at that moment, slot by slot, and refuse a folder
    // name made of two: "Problem saving file". The program is a set of
    // single values written whole, not one record under a lock.)
    for (const std::string& text : answers.problemTexts)
        EXPECT_EQ (text.find ("Problem loading"), std::string::npos) << text;
    for (int i = 0; i < kNumParams; ++i)
    {
        const float v = fx.getParameter (i);
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << i;
    }
}
