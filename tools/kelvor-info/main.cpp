// kelvor-info: shows what a host's plug-in scanner sees of a VST 2.4 plug-in:
// identity, pins, capabilities and every parameter with its name, value text
// and label, all read through the plug-in's entry point.
//
//   kelvor-info [path/to/KELVOR.so]

#include "host/Host.h"

#include <cstdio>
#include <string>

namespace
{
// The capability strings put to the plug-in's canDo. Each prints as yes only when the answer is
// above zero, so both 0 and -1 read as no.
const char* const kCapabilities[] = { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "plugAsChannelInsert",
                                      "1in1out", "1in2out", "2in2out", "sendVstEvents", "sendVstMidiEvent", "offline",
                                      "bypass", "midiProgramNames" };

// Prints the pins the plug-in describes. Indices for which the properties call returns false are
// skipped, and each label is followed by active and stereo when those flag bits are set.
void printPins (const host::Plugin& p, bool inputs, int count)
{
    for (int i = 0; i < count + 1; ++i)
    {
        vst2::VstPinProperties pin;
        const bool ok = inputs ? p.inputProperties (i, pin) : p.outputProperties (i, pin);
        if (! ok)
            continue;
        std::printf ("  %s pin %d: \"%s\"%s%s\n", inputs ? "input" : "output", i, pin.label,
                     (pin.flags & vst2::kVstPinIsActive) ? " active" : "", (pin.flags & vst2::kVstPinIsStereo) ? " stereo" : "");
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Without an argument, the path compiled in as KELVOR_DEFAULT_PLUGIN is used.
    const std::string path = argc > 1 ? argv[1] : KELVOR_DEFAULT_PLUGIN;
    try
    {
        // Declared in this order so that they are destroyed in reverse. The plug-in, whose
        // destructor sends effClose, goes before the host it calls back into, and both go before
        // the module whose code they run.
        host::Module module (path);
        host::Host host;
        auto plugin = host.instantiate (module);
        // instantiate gives null when the entry point declines to create an effect. That case is
        // reported on standard error and exits with 1.
        if (! plugin)
        {
            std::fprintf (stderr, "kelvor-info: \"%s\" created no effect\n", path.c_str());
            return 1;
        }
        const vst2::AEffect* fx = plugin->effect();
        std::printf ("Plug-in      %s\n", path.c_str());
        std::printf ("Effect name  %s\n", plugin->effectName().c_str());
        std::printf ("Vendor       %s\n", plugin->vendor().c_str());
        std::printf ("Product      %s\n", plugin->product().c_str());
        std::printf ("Version      0x%X\n", plugin->vendorVersion());
        // The unique ID is shown as its four characters, with '?' for any byte that is not
        // printable.
        std::printf ("Unique ID    %s\n", host::fourCharText ((uint32_t) fx->uniqueID).c_str());
        std::printf ("VST version  %d\n", (int) plugin->dispatch (vst2::effGetVstVersion));
        std::printf ("Programs %d, parameters %d, inputs %d, outputs %d\n", fx->numPrograms, fx->numParams, fx->numInputs,
                     fx->numOutputs);
        std::printf ("Program      %s\n", plugin->programName().c_str());
        // The last item prints synth or effect, so the line always names one of the two.
        std::printf ("Flags       %s%s%s%s\n", (fx->flags & vst2::effFlagsHasEditor) ? " editor" : "",
                     (fx->flags & vst2::effFlagsCanReplacing) ? " replacing" : "",
                     (fx->flags & vst2::effFlagsProgramChunks) ? " chunks" : "",
                     (fx->flags & vst2::effFlagsIsSynth) ? " synth" : " effect");
        std::printf ("Pins\n");
        printPins (*plugin, true, fx->numInputs);
        printPins (*plugin, false, fx->numOutputs);
        std::printf ("Can do\n");
        for (const char* c : kCapabilities)
            std::printf ("  %-22s %s\n", c, plugin->canDo (c) > 0 ? "yes" : "no");
        std::printf ("Parameters\n");
        for (int i = 0; i < fx->numParams; ++i)
            std::printf ("  %3d  %-32s %-12s label \"%s\"\n", i, ("\"" + plugin->parameterName (i) + "\"").c_str(),
                         plugin->parameterDisplay (i).c_str(), plugin->parameterLabel (i).c_str());
        return 0;
    }
    catch (const std::exception& e)
    {
        // A HostError from loading the module, or any other exception, ends the run with its
        // message on standard error and exit status 1.
        std::fprintf (stderr, "kelvor-info: %s\n", e.what());
        return 1;
    }
}
