// What the host hears of the changes KELVOR makes itself, and what "Revert to
// Original" and EDIT mean after the host restored a state: the engine with a
// real library in a temporary bank folder, called through its effect record
// as a host calls it.

#include "LibraryFixture.h"
#include "core/engine/APlugin.h"
#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "sys/Dialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace kelvor;
using presettest::BankFolder;

struct HostCall
{
    int opcode;
    int index;
    float value;
};

/// What the plug-in under test asked of its host (the tests call in from one thread).
std::vector<HostCall>& hostCalls()
{
    static std::vector<HostCall> calls;
    return calls;
}

/// The product the host names: "QX-MERIDO" gets the state as a chunk, any
/// other one as parameter values.
std::string& hostProduct()
{
    static std::string product;
    return product;
}

vst2::VstIntPtr VSTCALLBACK recordingHost (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr, void* ptr,
                                           float opt)
{
    switch (opcode)
    {
        case vst2::audioMasterVersion: return 2400;
        case vst2::audioMasterGetProductString: std::strcpy (static_cast<char*> (ptr), hostProduct().c_str()); return 1;
        case vst2::audioMasterGetVendorString: std::strcpy (static_cast<char*> (ptr), "Test"); return 1;
        case vst2::audioMasterAutomate:
        case vst2::audioMasterUpdateDisplay:
        case vst2::audioMasterNeedIdle: hostCalls().push_back ({ opcode, index, opt }); return 1;
        default: return 0;
    }
}

/// An engine on a small library, driven as a host drives it.
class HostedEngine
{
public:
    explicit HostedEngine (const std::string& product = "Test Host")
    {
        hostProduct() = product;
        for (const char* special : { "001 Favorites", "999 Unsaved Presets", "999 Overflow Presets" })
            bank.addFolder (special);
        bank.addPreset ("000 Introduction", "01 First", 0.61f);
        for (int i = 0; i < 5; ++i)
            bank.addPreset ("010 Five", "P" + std::to_string (i), 0.1f + 0.01f * (float) i);
        SettingsStore (config.path()).writeText (settings::kBankFolderDir, bank.path());
        APlugin::Options options;
        auto d = std::make_unique<sys::ScriptedDialogs>();
        dialogs = d.get();
        options.dialogs = std::move (d);
        options.configDir = config.path();
        fx = std::make_unique<APlugin> (&recordingHost, std::move (options));
        dispatch (vst2::effOpen);
        fx->setSampleRate (44100.0f);
        process();
        hostIdle();
        hostCalls().clear();
    }

    vst2::VstIntPtr dispatch (vst2::VstInt32 opcode, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0, void* ptr = nullptr)
    {
        vst2::AEffect* e = fx->getAeffect();
        return e->dispatcher (e, opcode, index, value, ptr, 0.0f);
    }
    /// The host's idle call while no editor is open (after the library's
    /// worker finished, so that the library is free when the call looks).
    void hostIdle()
    {
        ASSERT_TRUE (fx->presetLibrary().waitUntilIdle (std::chrono::seconds (20)));
        dispatch (vst2::effIdle);
    }
    void hostSets (int index, float value)
    {
        vst2::AEffect* e = fx->getAeffect();
        e->setParameter (e, index, value);
    }
    /// Blocks of silence on an audio thread of their own, as a host runs them.
    void process (int blocks = 1)
    {
        std::thread audio ([this, blocks] {
            std::vector<float> in (256), out (256);
            float* ins[2] = { in.data(), in.data() };
            float* outs[2] = { out.data(), out.data() };
            for (int b = 0; b < blocks; ++b)
                fx->processReplacing (ins, outs, 256);
        });
        audio.join();
    }
    /// A deferred load read by the library's worker and applied by the next block.
    void applyLoads()
    {
        ASSERT_TRUE (fx->presetLibrary().waitUntilIdle (std::chrono::seconds (20)));
        process();
    }
    std::string current() const
    {
        return fx->decodeText (kFolderNameFirstSlot, kFolderNameSlots, TextPlace::programRecord) + "||"
               + fx->decodeText (kPresetNameFirstSlot, kPresetNameSlots, TextPlace::programRecord);
    }
    std::vector<unsigned char> chunk()
    {
        void* data = nullptr;
        const auto size = dispatch (vst2::effGetChunk, 0, 0, &data);
        const auto* bytes = static_cast<const unsigned char*> (data);
        return size > 0 ? std::vector<unsigned char> (bytes, bytes + size) : std::vector<unsigned char> {};
    }

    BankFolder bank;
    sys::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<APlugin> fx;

private:
    testsupport::TempDir config;
};

std::vector<HostCall> callsOf (int opcode)
{
    std::vector<HostCall> found;
    for (const HostCall& c : hostCalls())
        if (c.opcode == opcode)
            found.push_back (c);
    return found;
}
} // namespace

TEST (HostReport, TheEngineAsksForIdleCallsWhenOpened)
{
    hostCalls().clear();
    HostedEngine e;
    hostCalls().clear();
    e.dispatch (vst2::effOpen);
    ASSERT_EQ (callsOf (vst2::audioMasterNeedIdle).size(), 1u);
}

TEST (HostReport, OwnChangesReachTheHostAtItsIdleWithAutomationWhereTheUserMadeThem)
{
    struct Case
    {
        const char* change;
        std::function<void (HostedEngine&)> make;
        float volume;   ///< the value the host must hear for slot 1
        bool automated; ///< as automation (the user's change), or the display update alone
    };
    const Case cases[] = {
        { "preset chosen in the editor",
          [] (HostedEngine& e) {
              ASSERT_TRUE (e.fx->presetLibrary().requestLoadByName ("010 Five", "P3"));
              e.applyLoads();
          },
          0.13f, true },
        { "MIDI program change",
          [] (HostedEngine& e) {
              e.fx->presetLibrary().session().store.selectFolderByName ("010 Five");
              e.hostIdle();
              hostCalls().clear();
              struct
              {
                  vst2::VstInt32 numEvents = 1;
                  vst2::VstIntPtr reserved = 0;
                  vst2::VstEvent* events[2] {};
              } list;
              vst2::VstMidiEvent midi {};
              midi.type = vst2::kVstMidiType;
              midi.byteSize = sizeof (midi);
              midi.midiData[0] = (char) 0xC0;
              midi.midiData[1] = 2;
              list.events[0] = reinterpret_cast<vst2::VstEvent*> (&midi);
              std::thread audio ([&] { e.fx->processEvents (reinterpret_cast<vst2::VstEvents*> (&list)); });
              audio.join();
              e.process();
              e.applyLoads();
              ASSERT_EQ (e.current(), "010 Five||P2");
          },
          0.12f, false },
        { "the wheel over Volume", [] (HostedEngine& e) { e.fx->nudgeParameter (1, 3); }, 0.64f, true },
        { "\"Set to Value\"",
          [] (HostedEngine& e) {
              e.dialogs->answerText ("-6");
              e.fx->askParameterValue (1);
          },
          -1.0f, true },
        { "\"Revert to Original\"",
          [] (HostedEngine& e) {
              e.fx->setParameterAutomated (1, 0.3f);
              hostCalls().clear();
              e.fx->presetLibrary().session().commands.revertToOriginal();
          },
          0.61f, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.change);
        HostedEngine e;
        c.make (e);
        // Nothing reaches the host from the thread that made the change (the
        // audio thread, for loads and MIDI): only its idle call reports.
        EXPECT_TRUE (callsOf (vst2::audioMasterAutomate).empty());
        EXPECT_TRUE (callsOf (vst2::audioMasterUpdateDisplay).empty());

        e.hostIdle();
        const float volume = c.volume >= 0.0f ? c.volume : e.fx->getParameter (1);
        EXPECT_FLOAT_EQ (e.fx->getParameter (1), volume);
        EXPECT_EQ (callsOf (vst2::audioMasterUpdateDisplay).size(), 1u);
        const auto automation = callsOf (vst2::audioMasterAutomate);
        if (c.automated)
        {
            ASSERT_EQ (automation.size(), 1u);
            EXPECT_EQ (automation[0].index, 1);
            EXPECT_FLOAT_EQ (automation[0].value, volume);
        }
        else
            EXPECT_TRUE (automation.empty());
        for (const HostCall& call : automation)
            EXPECT_LE (call.index, slot::lastAudio) << "the name texts are not automation";

        // Reported once.
        hostCalls().clear();
        e.hostIdle();
        EXPECT_TRUE (hostCalls().empty());
    }
}

TEST (HostReport, ValuesTheHostSetAndThePanTheEngineMovesAreNotReported)
{
    HostedEngine e;
    e.hostSets (1, 0.2f);
    e.hostSets (19, 0.9f);
    e.hostIdle();
    EXPECT_TRUE (hostCalls().empty());

    // The lazy sweep (free-running) moves the pan position by itself.
    e.hostSets (slot::lazyTrigger, 0.0f);
    e.hostSets (slot::lazyModeOn, 1.0f);
    const float before = e.fx->getParameter (slot::disruptAmount);
    e.process (200);
    ASSERT_NE (e.fx->getParameter (slot::disruptAmount), before);
    e.hostIdle();
    EXPECT_TRUE (hostCalls().empty());

    // An editor change meanwhile reports that change, not the moving pan.
    e.fx->nudgeParameter (1, 1);
    e.process (50);
    e.hostIdle();
    const auto automation = callsOf (vst2::audioMasterAutomate);
    ASSERT_EQ (automation.size(), 1u);
    EXPECT_EQ (automation[0].index, 1);
}

TEST (RestoredState, OriginalIsTheNamedLibraryPresetAndEditedTheRestoredValues)
{
    // A session saved with "010 Five||P3" and Volume moved to 0.9, restored
    // as a chunk and as parameter values; once with the preset still in the
    // library, once after it was removed.
    struct Case
    {
        const char* host;
        bool presetKept;
    };
    for (const Case c : { Case { "QX-MERIDO", true }, Case { "QX-MERIDO", false }, Case { "Test Host", true }, Case { "Test Host", false } })
    {
        SCOPED_TRACE (std::string (c.host) + (c.presetKept ? ", preset in the library" : ", preset removed"));
        std::vector<float> saved;
        std::vector<unsigned char> chunk;
        {
            HostedEngine before (c.host);
            ASSERT_TRUE (before.fx->presetLibrary().requestLoadByName ("010 Five", "P3"));
            before.applyLoads();
            before.fx->setParameterAutomated (1, 0.9f);
            for (int i = 0; i < kNumParams; ++i)
                saved.push_back (before.fx->getParameter (i));
            chunk = before.chunk();
        }

        HostedEngine after (c.host);
        if (! c.presetKept)
            std::filesystem::remove (after.bank / "010 Five" / "P3.fxp");
        if (! chunk.empty())
            after.dispatch (vst2::effSetChunk, 0, (vst2::VstIntPtr) chunk.size(), chunk.data());
        else
            for (int i = 0; i < kNumParams; ++i)
                after.hostSets (i, saved[(size_t) i]);
        ASSERT_EQ (after.current(), "010 Five||P3");
        after.hostIdle();
        EXPECT_FLOAT_EQ (after.fx->getParameter (1), 0.9f);
        EXPECT_TRUE (callsOf (vst2::audioMasterAutomate).empty()) << "the host restored these values itself";

        // EDIT: the restored values differ from the library's preset; without
        // the preset they are their own reference.
        EXPECT_EQ (after.fx->isModified(), c.presetKept);
        auto session = after.fx->presetLibrary().session();
        session.commands.revertToOriginal();
        EXPECT_FLOAT_EQ (after.fx->getParameter (1), c.presetKept ? 0.13f : 0.9f);
        EXPECT_FALSE (after.fx->isModified());
        session.commands.revertToEdited();
        EXPECT_FLOAT_EQ (after.fx->getParameter (1), 0.9f);
    }
}
