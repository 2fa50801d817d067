// The engine shell: parameter set/get with change tracking, the helper
// operations, program switching, typed values and the editor/host links.

#include "EngineFixture.h"

#include "core/model/VendorRequests.h"

#include <gtest/gtest.h>

#include <cstring>

namespace enginetest
{
// A function-local static, so every Engine and test shares one record; the Engine constructor
// clears it, and tests that count calls clear it again right before the calls they check.
std::vector<HostCall>& hostCalls()
{
    static std::vector<HostCall> calls;
    return calls;
}

// Answers version 2400 and writes "test" as vendor and product; any other opcode returns 0.
vst2::VstIntPtr VSTCALLBACK recordingHost (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr,
                                           void* ptr, float opt)
{
    switch (opcode)
    {
        case vst2::audioMasterVersion: return 2400;
        case vst2::audioMasterGetVendorString:
        case vst2::audioMasterGetProductString: std::strcpy (static_cast<char*> (ptr), "test"); return 1;
        case vst2::audioMasterAutomate:
        case vst2::audioMasterBeginEdit:
        // Only these three opcodes are recorded, with the opcode, index and opt they came with, so
        // the counts in the tests below measure automation and edit gestures alone.
        case vst2::audioMasterEndEdit: hostCalls().push_back ({ opcode, index, opt }); return 1;
        default: return 0;
    }
}

Engine::Engine()
{
    hostCalls().clear();
    auto d = std::make_unique<sys::ScriptedDialogs>();
    // The raw pointer is taken before the move, because d is empty afterwards; the plug-in owns
    // the dialogs and dialogs() reaches them through this pointer.
    scripted = d.get();
    kelvor::APlugin::Options options;
    options.dialogs = std::move (d);
    options.configDir = dir.path() / "config";
    // The plug-in is declared after the temporary folder, so it is destroyed first and never
    // outlives its config directory.
    plugin = std::make_unique<kelvor::APlugin> (&recordingHost, std::move (options));
    // There is no bank folder here: construction reports that; tests start after it.
    scripted->clearLog();
}
} // namespace enginetest

using enginetest::Engine;
using enginetest::hostCalls;

namespace
{
// Records what the engine tells the editor; open decides isOpen, and onWheel keeps the last
// distance and always takes the wheel.
class RecordingEditor final : public kelvor::EditorLink
{
public:
    bool open = true;
    std::vector<std::pair<int, float>> parameters;
    std::vector<int> edited;
    float wheel = 0.0f;

    bool isOpen() const noexcept override { return open; }
    void setParameter (int index, float value) noexcept override { parameters.emplace_back (index, value); }
    void refreshControls() noexcept override {}
    void setEditedControl (int index) noexcept override { edited.push_back (index); }
    void setMeterLevels (float, float, float, float) noexcept override {}
    bool onWheel (float distance) noexcept override
    {
        wheel = distance;
        return true;
    }
};
} // namespace

// Slot 50 reads 0.0 as its default, the same value the vendor default request reports for it
// further down.
TEST (EngineShell, StartsWithDefaultsAndUnmodified)
{
    Engine e;
    EXPECT_FLOAT_EQ (e->getParameter (1), 0.75f);
    EXPECT_FLOAT_EQ (e->getParameter (7), 0.672f);
    EXPECT_FLOAT_EQ (e->getParameter (8), 0.367f);
    EXPECT_FLOAT_EQ (e->getParameter (14), 1.0f);
    EXPECT_FLOAT_EQ (e->getParameter (50), 0.0f);
    EXPECT_FALSE (e->isModified());
}

TEST (EngineShell, ModifiedFlagFollowsReferenceValue)
{
    Engine e;
    // 5e-6 lies inside the 1e-5 tolerance, so the flag stays clear.
    e->setParameter (1, 0.75f + 5e-6f); // within 1e-5 of the reference: not a change
    EXPECT_FALSE (e->isModified());
    e->setParameter (1, 0.5f);
    EXPECT_TRUE (e->isModified());
    // The program switch keeps 0.5 and makes it the new reference, so setting 0.5 again is no
    // change.
    e->setProgram (0); // a program switch clears it and takes the values as reference
    EXPECT_FALSE (e->isModified());
    EXPECT_FLOAT_EQ (e->getParameter (1), 0.5f);
    e->setParameter (1, 0.5f);
    EXPECT_FALSE (e->isModified());
}

TEST (EngineShell, StepsAndHelpers)
{
    Engine e;
    e->setStep (6, 99);
    // Stepped values are stored as (step + 0.1) / (last step + 0.99); slot 6 has steps 0..12, so
    // 99 is clamped to 12 and stored as 12.1 / 12.99.
    EXPECT_FLOAT_EQ (e->getParameter (6), (12 + 0.1f) / 12.99f);
    EXPECT_EQ (e->stepIndex (6), 12);
    e->setStep (6, -3);
    // Below zero clamps to step 0, stored as 0.1 / 12.99.
    EXPECT_FLOAT_EQ (e->getParameter (6), 0.1f / 12.99f);
    EXPECT_EQ (e->stepIndex (6), 0);

    e->setParameter (16, (20 + 0.1f) / 99.99f);
    EXPECT_EQ (e->stepIndex (16), 20);
    e->setParameter (16, 0.9f);
    // For slot 16, the value 0.9 still reads as step 20.
    EXPECT_EQ (e->stepIndex (16), 20);
    EXPECT_EQ (e->stepIndex (3), 0);   // continuous
    EXPECT_EQ (e->stepIndex (300), 0); // out of range
    EXPECT_FALSE (e->isOn (300));

    // A continuous slot ignores setStep, so slot 3 keeps its default 0.5.
    e->setStep (3, 5); // continuous: nothing
    EXPECT_FLOAT_EQ (e->getParameter (3), 0.5f);

    e->setParameter (1, 0.2f);
    e->setToDefault (1);
    EXPECT_FLOAT_EQ (e->getParameter (1), 0.75f);
    e->switchOn (2);
    EXPECT_TRUE (e->isOn (2));
    e->switchOff (2);
    EXPECT_FALSE (e->isOn (2));
}

TEST (EngineShell, AutomatedSettersTellTheHost)
{
    Engine e;
    hostCalls().clear();
    e->setStep (7, 3);
    e->setToDefault (1);
    e->switchOn (17);
    e->setParameter (5, 0.2f); // plain set: no automation
    ASSERT_EQ (hostCalls().size(), 3u);
    EXPECT_EQ (hostCalls()[0].opcode, vst2::audioMasterAutomate);
    EXPECT_EQ (hostCalls()[0].index, 7);
    // Slot 7 runs to step 17, so step 3 is sent to the host as 3.1 / 17.99.
    EXPECT_FLOAT_EQ (hostCalls()[0].opt, (3 + 0.1f) / 17.99f);
    EXPECT_EQ (hostCalls()[1].index, 1);
    EXPECT_EQ (hostCalls()[2].index, 17);
}

TEST (EngineShell, NudgeParameter)
{
    Engine e;
    hostCalls().clear();
    // A continuous slot moves 0.01 per unit and is clamped to 0..1; these nudges reach no host
    // call.
    e->nudgeParameter (13, 3); // continuous: +0.03, not automated
    EXPECT_NEAR (e->getParameter (13), 0.03f, 1e-6f);
    e->nudgeParameter (13, -10);
    EXPECT_FLOAT_EQ (e->getParameter (13), 0.0f);
    e->nudgeParameter (15, 2); // stepped: step 0 -> 2
    EXPECT_EQ (e->stepIndex (15), 2);
    e->nudgeParameter (15, -7); // floored at 0
    EXPECT_EQ (e->stepIndex (15), 0);
    e->nudgeParameter (6, 40); // capped at the last step
    EXPECT_EQ (e->stepIndex (6), 12);
    EXPECT_TRUE (hostCalls().empty());
    // Switch nudges are automated, which accounts for the two recorded calls below.
    e->nudgeParameter (9, 1); // a switch: switched on (automated)
    EXPECT_TRUE (e->isOn (9));
    e->nudgeParameter (9, -1);
    EXPECT_FALSE (e->isOn (9));
    EXPECT_EQ (hostCalls().size(), 2u);
}

TEST (EngineShell, TextInSlots)
{
    Engine e;
    const std::string bytes { 'A', 'b', (char) 0x07, (char) 0xE9 };
    // The control byte 0x07 ends the text, so 0xE9 is never stored: only "Ab" decodes and slots
    // 114 and 115, where the last two bytes would go, stay zero.
    e->encodeText (bytes, kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots, kelvor::TextPlace::programRecord);
    EXPECT_EQ (e->decodeText (kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots, kelvor::TextPlace::programRecord), "Ab");
    EXPECT_EQ (e->programValue (114), 0.0f);
    EXPECT_EQ (e->programValue (115), 0.0f);
    EXPECT_TRUE (e->hasPresetName());

    // Pre-filled so the test shows getProgramName overwrites the buffer.
    char name[64] = "garbage";
    e->getProgramName (name);
    EXPECT_STREQ (name, "Ab");

    // Hosts and validators list every program by name: a program without a
    // preset name is listed as an unnamed preset, never with an empty name.
    for (const std::string& none : { std::string ("UNKNOWN_PRESET"), std::string() })
    {
        e->encodeText (none, kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots, kelvor::TextPlace::programRecord);
        EXPECT_FALSE (e->hasPresetName());
        e->getProgramName (name);
        EXPECT_STREQ (name, "Unknown Preset");
        std::strcpy (name, "garbage");
        // Index 0 gets the same fallback name; index 1 is refused.
        EXPECT_TRUE (e->getProgramNameIndexed (0, 0, name));
        EXPECT_STREQ (name, "Unknown Preset");
        EXPECT_FALSE (e->getProgramNameIndexed (0, 1, name));
    }

    // A text longer than its field keeps a zero slot at the end.
    e->encodeText (std::string (40, 'x'), kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots, kelvor::TextPlace::programRecord);
    // Forty bytes keep 27, and the slot after them (139) is zero; with slots 114 and 115 above,
    // this places the name field at slots 112 to 139.
    EXPECT_EQ (e->decodeText (kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots, kelvor::TextPlace::programRecord).size(), 27u);
    EXPECT_EQ (e->programValue (139), 0.0f);
}

TEST (EngineShell, AskParameterValue)
{
    Engine e;
    struct Case
    {
        int index;
        const char* answer;
        float expect;
    };
    const Case cases[] = {
        { 1, "-6", 0.6f },        { 1, "20 dB", 1.0f },  { 3, "-50", 0.25f }, { 3, "abc", 0.25f }, // no number: refused
        { 4, "40%", 0.4f },       { 13, "250", 1.0f },   { 2, "1", 1.0f },    { 2, "Off", 1.0f }, // letters only: unchanged
        { 2, "0", 0.0f },         { 17, "0.7", 1.0f },   { 12, "", 0.56f },   // cancelled: unchanged
    };
    // The cases run in order on one engine, so a refused or cancelled answer is checked against
    // the value the case before it left, for example "abc" against the 0.25 from "-50".
    for (const Case& c : cases)
    {
        e.dialogs().answerText (c.answer);
        e->askParameterValue (c.index);
        // Slot 1 spans -30 to 10 dB, so "-6" becomes (-6 + 30) / 40 = 0.6 and "20 dB" clamps to
        // 1.0; on switch slot 2, "1" and "0" set it, and slot 17 treats "0.7" as on.
        EXPECT_FLOAT_EQ (e->getParameter (c.index), c.expect) << "slot " << c.index << " answer \"" << c.answer << "\"";
    }
    ASSERT_FALSE (e.dialogs().shown().empty());
    const auto& first = e.dialogs().shown().front();
    EXPECT_EQ (first.text, "Volume");
    EXPECT_EQ (first.label, "-30 to 10 dB");
    // The initial text is the current value in the slot's unit: 0.75 on slot 1 is 0 dB.
    EXPECT_EQ (first.initial, "0.0");

    const auto before = e.dialogs().shown().size();
    e->askParameterValue (6); // stepped slots have no typed value
    EXPECT_EQ (e.dialogs().shown().size(), before);
}

TEST (EngineShell, EditorLinkAndEditNotifications)
{
    Engine e;
    RecordingEditor editor;
    e->attachEditor (&editor, nullptr);

    // Forwarding to the editor needs both the ready flag and no build in progress; the 0.4 set
    // while building is not forwarded either.
    e->setParameter (4, 0.3f); // not ready yet: the editor is not told
    EXPECT_TRUE (editor.parameters.empty());
    e->setEditorReady (true);
    e->setParameter (4, 0.3f);
    ASSERT_EQ (editor.parameters.size(), 1u);
    EXPECT_EQ (editor.parameters[0].first, 4);
    e->setEditorBuilding (true);
    e->setParameter (4, 0.4f);
    EXPECT_EQ (editor.parameters.size(), 1u);
    e->setEditorBuilding (false);
    editor.open = false;
    EXPECT_FALSE (e->editorVisible());

    hostCalls().clear();
    e->beginEdit (5);
    e->endEdit (5);
    // The editor is told the edited slot on begin and -1 on end, while the host gets one begin and
    // one end gesture.
    EXPECT_EQ (editor.edited, (std::vector<int> { 5, -1 }));
    ASSERT_EQ (hostCalls().size(), 2u);
    EXPECT_EQ (hostCalls()[0].opcode, vst2::audioMasterBeginEdit);
    EXPECT_EQ (hostCalls()[1].opcode, vst2::audioMasterEndEdit);

    // With this code and index, opt is passed to the editor's onWheel and the answer is 1; with
    // index 0 the request is not answered.
    EXPECT_EQ (e->vendorSpecific (0x73744341, 0x57686565, nullptr, 2.5f), 1);
    EXPECT_FLOAT_EQ (editor.wheel, 2.5f);
    EXPECT_EQ (e->vendorSpecific (0x73744341, 0, nullptr, 1.0f), 0);
}

TEST (EngineShell, VendorRequestsTellTheAdapterDefaultsTextsAndTheBypassSlot)
{
    namespace vendor = kelvor::vendor;
    Engine e;
    // The vendor code travels as the dispatcher's index and the slot as its value argument.
    const auto ask = [&] (int32_t code, int slot, void* ptr, float opt = 0.0f) {
        return e->dispatcher (vst2::effVendorSpecific, code, slot, ptr, opt);
    };

    struct Default
    {
        int slot;
        float value;
    };
    for (const Default d : { Default { 1, 0.75f }, Default { 2, 0.0f }, Default { 3, 0.5f }, Default { 12, 0.56f }, Default { 50, 0.0f } })
    {
        float v = -1.0f;
        EXPECT_EQ (ask (vendor::kDefaultValue, d.slot, &v), 1);
        EXPECT_FLOAT_EQ (v, d.value) << "slot " << d.slot;
    }

    // Texts at any value, without changing the parameter.
    char text[vendor::kTextBytes] = {};
    struct Text
    {
        int slot;
        float value;
        const char* text;
    };
    for (const Text t : { Text { 1, 0.0f, "-30.0 dB" }, Text { 1, 1.0f, "10.0 dB" }, Text { 2, 0.7f, "On" }, Text { 3, 0.25f, "-50 %" },
                          Text { 25, 0.5f, "" } })
    {
        EXPECT_EQ (ask (vendor::kValueText, t.slot, text, t.value), 1);
        EXPECT_STREQ (text, t.text) << "slot " << t.slot;
    }
    // Asking for texts at other values left slot 1 at its default.
    EXPECT_FLOAT_EQ (e->getParameter (1), 0.75f);

    vendor::TextToValue typed { "-6", 0.0f };
    EXPECT_EQ (ask (vendor::kTextToValue, 1, &typed), 1);
    EXPECT_FLOAT_EQ (typed.value, 0.6f);
    typed.text = "fast";
    // "fast" has no digit, so the switch refuses it; slot 6 refuses any text because it is
    // stepped.
    EXPECT_EQ (ask (vendor::kTextToValue, 2, &typed), 0); // a switch needs a digit
    EXPECT_EQ (ask (vendor::kTextToValue, 6, &typed), 0); // stepped slots have no typed value

    EXPECT_EQ (ask (vendor::kBypassSlot, 0, nullptr), 2);
    // Slots out of range, missing buffers and unknown codes are not answered.
    float v = 0.0f;
    EXPECT_EQ (ask (vendor::kDefaultValue, 256, &v), 0);
    EXPECT_EQ (ask (vendor::kDefaultValue, -1, &v), 0);
    EXPECT_EQ (ask (vendor::kValueText, 1, nullptr), 0);
    EXPECT_EQ (ask (vendor::code ("KlXx"), 1, &v), 0);
}
