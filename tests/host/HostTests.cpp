// KELVOR.so as a host sees it: loaded with dlopen, created through its entry
// point, asked through the dispatcher.

#include "host/Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Fields initialise in declaration order, so the module exists before the constructor body passes
// it to the host. They are destroyed in reverse, so the plugin goes before the host and the
// module.
struct Loaded
{
    host::Module module { KELVOR_SO_PATH };
    host::Host host;
    std::unique_ptr<host::Plugin> plugin;

    // Vendor and product are set before instantiate because the chunk flag is decided when the
    // plugin is created. With these defaults, IdentityCountsFlagsAndPins expects that flag off.
    explicit Loaded (const std::string& vendor = "Tolvane Test Host", const std::string& product = "kelvor-host")
    {
        host.vendor = vendor;
        host.product = product;
        // instantiate can return nullptr (see VersionAnswerZeroGivesNoEffect), so
        // IdentityCountsFlagsAndPins asserts the pointer is set before reading the effect.
        plugin = host.instantiate (module);
    }
};
} // namespace

TEST (Host, VersionAnswerZeroGivesNoEffect)
{
    host::Module module (KELVOR_SO_PATH);
    host::Host h;
    // A host that answers zero to the version query gets no plugin: instantiate returns nullptr.
    h.versionAnswer = 0;
    EXPECT_EQ (h.instantiate (module), nullptr);
}

TEST (Host, IdentityCountsFlagsAndPins)
{
    Loaded l;
    ASSERT_NE (l.plugin, nullptr);
    // The raw AEffect fields are read directly: one program, 256 parameter slots, stereo in and
    // out, replacing processing only, and no chunk flag for this default host.
    const vst2::AEffect* fx = l.plugin->effect();
    EXPECT_EQ (fx->uniqueID, vst2::fourCC ("KlVr"));
    EXPECT_EQ (fx->numPrograms, 1);
    EXPECT_EQ (fx->numParams, 256);
    EXPECT_EQ (fx->numInputs, 2);
    EXPECT_EQ (fx->numOutputs, 2);
    EXPECT_TRUE (fx->flags & vst2::effFlagsCanReplacing);
    EXPECT_FALSE (fx->flags & vst2::effFlagsIsSynth);
    EXPECT_FALSE (fx->flags & vst2::effFlagsCanDoubleReplacing);
    EXPECT_FALSE (fx->flags & vst2::effFlagsProgramChunks);
    // The same identity is asked through the plugin's helper queries. The vendor version is
    // compared as a raw number.
    EXPECT_EQ (l.plugin->effectName(), "KELVOR");
    EXPECT_EQ (l.plugin->vendor(), "Tolvane");
    EXPECT_EQ (l.plugin->product(), "KELVOR");
    EXPECT_EQ (l.plugin->vendorVersion(), 0x10000);
    EXPECT_EQ (l.plugin->dispatch (vst2::effGetVstVersion), 2400);

    // One row per pin query. When exists is false the query must fail, and label and flags are not
    // checked.
    struct Pin
    {
        bool input;
        int index;
        bool exists;
        const char* label;
    };
    // Index 2 is past the stereo pair on either side. Input 0 carries the pair label and input 1
    // an empty one, while each output has its own label.
    const Pin pins[] = { { true, 0, true, "In 1 + 2" }, { true, 1, true, "" },        { true, 2, false, "" },
                         { false, 0, true, "KELVOR 1" }, { false, 1, true, "KELVOR 2" }, { false, 2, false, "" } };
    for (const Pin& p : pins)
    {
        vst2::VstPinProperties props;
        const bool ok = p.input ? l.plugin->inputProperties (p.index, props) : l.plugin->outputProperties (p.index, props);
        EXPECT_EQ (ok, p.exists) << (p.input ? "input " : "output ") << p.index;
        if (! ok)
            continue;
        EXPECT_STREQ (props.label, p.label);
        // Every pin that exists, input or output, reports active and stereo.
        EXPECT_EQ (props.flags, vst2::kVstPinIsActive | vst2::kVstPinIsStereo);
    }
}

TEST (Host, CanDoAnswersSevenYeses)
{
    Loaded l;
    // Exactly these seven strings get 1. The no-list includes another channel layout and the empty
    // string, and every entry in it gets 0.
    for (const char* yes : { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "plugAsChannelInsert", "1in1out",
                             "1in2out", "2in2out" })
        EXPECT_EQ (l.plugin->canDo (yes), 1) << yes;
    for (const char* no : { "sendVstEvents", "offline", "bypass", "2in4out", "" })
        EXPECT_EQ (l.plugin->canDo (no), 0) << no;
}

TEST (Host, HostClassSwitchesChunkFlag)
{
    struct Case
    {
        const char* vendor;
        const char* product;
        bool chunks;
    };
    // The first two rows match on the vendor alone, in both its full and a short lowercase
    // spelling. Later pairs compare the product ignoring case, so the same product with a trailing
    // " 2" or " Pro" turns chunks off. One vendor's rule accepts two different products. An
    // unlisted host and an empty one get no chunks.
    const Case cases[] = {
        { "Propellerhead Software", "Reason", true }, { "propellerhead", "x", true },   { "Some Vendor", "Maschine Host", true },
        { "Some Vendor", "MASCHINE HOST 2", false },  { "Native", "KORE 2", true },     { "Native", "Kore Player", true },
        { "Tolvane", "QX-Merido", true },             { "Tolvane", "qx-merido", true }, { "Tolvane", "QX-Merido Pro", false },
        { "Cockos", "REAPER", false },                { "", "", false },
    };
    for (const Case& c : cases)
    {
        // A fresh instance for each row, since the flag is fixed when the host instantiates.
        Loaded l (c.vendor, c.product);
        EXPECT_EQ ((l.plugin->effect()->flags & vst2::effFlagsProgramChunks) != 0, c.chunks) << c.vendor << " / " << c.product;
    }
}

TEST (Host, ParameterValuesAreClampedAndSwitchesSnap)
{
    Loaded l;
    struct Case
    {
        int index;
        float set;
        float expect;
    };
    // Slots 2 and 9 act as switches that snap at 0.5: 0.49 gives 0, while 0.5 and 0.7 give 1. Slot
    // 1 is clamped into 0..1, so 1.7 gives 1 and -0.3 gives 0. Slots 13 and 40 keep the value set.
    const Case cases[] = { { 2, 0.49f, 0.0f }, { 2, 0.5f, 1.0f }, { 1, 1.7f, 1.0f }, { 1, -0.3f, 0.0f },
                           { 9, 0.7f, 1.0f },  { 13, 0.25f, 0.25f }, { 40, 0.3f, 0.3f } };
    for (const Case& c : cases)
    {
        l.plugin->setParameter (c.index, c.set);
        EXPECT_FLOAT_EQ (l.plugin->getParameter (c.index), c.expect) << "slot " << c.index << " set to " << c.set;
    }
    // Indices past either end of the slot range are ignored when set and read back as 0.
    l.plugin->setParameter (300, 0.5f);
    l.plugin->setParameter (-1, 0.5f);
    EXPECT_EQ (l.plugin->getParameter (300), 0.0f);
    EXPECT_EQ (l.plugin->getParameter (-1), 0.0f);
}

TEST (Host, NamesValueTextsAndLabels)
{
    Loaded l;
    struct Case
    {
        int index;
        float value;
        const char* name;
        const char* display;
    };
    // Each case sets its slot, so later cases see the earlier settings.
    const Case cases[] = {
        { 1, 0.75f, "Volume", "0.0 dB" },
        { 1, 0.0f, "Volume", "-30.0 dB" },
        { 1, 1.0f, "Volume", "10.0 dB" },
        { 2, 1.0f, "Bypass On", "On" },
        { 2, 0.0f, "Bypass On", "Off" },
        { 3, 0.25f, "Disrupt Amount", "-50 %" },
        { 3, 0.5f, "Disrupt Amount", "0 %" },
        { 6, (12 + 0.1f) / 12.99f, "Disrupt Quantization", "2" },
        { 3, 0.2f, "Disrupt Amount", "-100 %" },   // quantized to divisor 1
        { 3, 0.25f, "Disrupt Amount", "0 %" },
        { 3, 0.74f, "Disrupt Amount", "0 %" },
        { 6, 0.0f, "Disrupt Quantization", "Off" },
        { 4, 0.4f, "Disrupt Left", "40 % L" },
        { 5, 1.0f, "Disrupt Right", "0 % R" },
        { 5, 0.0f, "Disrupt Right", "100 % R" },
        { 7, 0.672f, "Disrupt Spring Time", "1/4 QB" },
        { 7, 0.0f, "Disrupt Spring Time", "Off" },
        { 8, 0.367f, "", "Center" },
        { 8, 1.0f, "", "Right" },
        { 14, 0.0f, "Disrupt Lazy Mode Tempo Sync On", "Off" },
        { 12, 0.0f, "Disrupt Lazy Mode Speed", "0.03 Hz" },
        { 12, 1.0f, "Disrupt Lazy Mode Speed", "27.50 Hz" },
        { 14, 1.0f, "Disrupt Lazy Mode Tempo Sync On", "On" },
        { 12, 0.56f, "Disrupt Lazy Mode Speed", "1/2" },
        { 12, 0.5778f, "Disrupt Lazy Mode Speed", "1/2T" },
        { 13, 0.5f, "Disrupt Lazy Mode Phase", "180 Deg" },
        { 15, 0.01f, "Disrupt Lazy Mode", "L > R" },
        { 15, 1.0f, "Disrupt Lazy Mode", "R > L Saw" },
        { 16, 0.0f, "Disrupt Lazy Trigger", "Free" },
        { 16, (20 + 0.1f) / 99.99f, "Disrupt Lazy Trigger", "CC90" },
        { 16, 0.5f, "Disrupt Lazy Trigger", "CC90" },
        { 16, (3 + 0.1f) / 99.99f, "Disrupt Lazy Trigger", "Mod Wheel" },
        { 17, 1.0f, "Doppler On", "On" },
        { 18, 0.5f, "Doppler Amount", "50 %" },
        { 19, 0.259f, "Doppler Volume Amount", "25 %" },
        { 0, 0.5f, "", "" },
        { 25, 0.5f, "", "" },
        { 200, 0.5f, "", "" },
    };
    // Order matters. Slot 6's quantization changes how slot 3 displays: with it at 2, both 0.25
    // and 0.74 show 0 %. Slot 14's tempo sync switches slot 12 from Hz (0.03 to 27.50) to note
    // lengths such as 1/2 and 1/2T.
    for (const Case& c : cases)
    {
        // Volume maps 0 to -30 dB, 0.75 to 0 dB and 1 to 10 dB. Slot 5 reads inverted, with 1.0
        // showing 0 % R. Slots 0, 25 and 200 have neither name nor text, while slot 8 shows a
        // position with no name.
        l.plugin->setParameter (c.index, c.value);
        EXPECT_EQ (l.plugin->parameterName (c.index), c.name) << "slot " << c.index;
        EXPECT_EQ (l.plugin->parameterDisplay (c.index), c.display) << "slot " << c.index << " at " << c.value;
    }
    // Every slot, whether named, unnamed or the last index 255, reports a single space as its unit
    // label.
    for (int i : { 0, 1, 8, 19, 25, 255 })
        EXPECT_EQ (l.plugin->parameterLabel (i), " ");
}

TEST (Host, ProgramNameQueries)
{
    Loaded l;
    // Seeded with a non-empty value so the checks see the call overwrite it.
    std::string name = "x";
    // The default program carries no preset name: hosts still list it by a name.
    EXPECT_EQ (l.plugin->programName(), "Unknown Preset");
    EXPECT_TRUE (l.plugin->programNameIndexed (0, name));
    EXPECT_EQ (name, "Unknown Preset");
    // Only index 0 exists, so index 1 fails and reports false.
    EXPECT_FALSE (l.plugin->programNameIndexed (1, name));

    // A name written into slots 112.. through the parameter interface.
    const char* text = "Wide Sweep";
    // The name occupies 28 slots from 112. Each character code is scaled and offset into a
    // parameter value, and the slots past the text are set to 0.
    for (int i = 0; i < 28; ++i)
        l.plugin->setParameter (112 + i, i < (int) std::strlen (text) ? (float) text[i] * 0.0039064027f + 0.0019532014f : 0.0f);
    // Both program-name queries now read the name back from those slots.
    EXPECT_EQ (l.plugin->programName(), "Wide Sweep");
    EXPECT_TRUE (l.plugin->programNameIndexed (0, name));
    EXPECT_EQ (name, "Wide Sweep");
    EXPECT_FALSE (l.plugin->programNameIndexed (1, name));
}

TEST (Host, SetProgramOtherThanZeroChangesNothing)
{
    Loaded l;
    l.plugin->setParameter (1, 0.3f);
    // Only program 0 exists. Selecting 1 leaves the parameters and the current program as they
    // were.
    l.plugin->setProgram (1);
    EXPECT_FLOAT_EQ (l.plugin->getParameter (1), 0.3f);
    EXPECT_EQ (l.plugin->dispatch (vst2::effGetProgram), 0);
}
