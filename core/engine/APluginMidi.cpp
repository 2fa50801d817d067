// MIDI intake of APlugin: processEvents fills the fixed event pool, and the
// pan processor services it sample by sample (MidiEventPool.h). A due event
// goes to the pan processor (notes, pitch bend and the trigger's controller
// start or stop the lazy modulator), records a preset or folder request for the library (program
// change, bank select), and drives the controller-to-parameter map with MIDI
// learn and capture.
//
// Everything here runs on the audio thread: settings come from the mirror's
// atomics, a learned mapping is handed to the mirror's worker to be written,
// and the library only receives requests.

#include "core/engine/APlugin.h"

namespace kelvor
{
namespace
{
// Status bytes (high nibble) of the channel messages the engine reads.
constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kControlChange = 0xB0;
constexpr int kProgramChange = 0xC0;
constexpr int kPitchBend = 0xE0;
} // namespace

vst2::VstInt32 APlugin::processEvents (vst2::VstEvents* events)
{
    midiPool.add (events);
    return 1;
}

void APlugin::serviceMidiEvent (const vst2::VstMidiEvent& e) noexcept
{
    const int status = (unsigned char) e.midiData[0];
    const int n = e.midiData[1] & 0x7F;
    const int v = e.midiData[2] & 0x7F;

    const int32_t channel = loadRelaxed (midiChannelFilter);
    if (channel != -1 && (status & 0x0F) != channel)
        return;

    switch (status & 0xF0)
    {
        case kNoteOn:
            if (v > 0)
            {
                processor.noteOn (n);
                break;
            }
            [[fallthrough]]; // note on with velocity 0 is a note off
        case kNoteOff:
            processor.noteOff (n);
            break;
        case kPitchBend:
            processor.pitchBend (v);
            lastControllerNumber = controller::kPitchBend;
            // 14 bits, LSB first: 0 … 0.99993896.
            mapController (controller::kPitchBend, ((float) n / 128.0f + (float) v) / 128.0f);
            break;
        case kProgramChange:
            if (mirror->midiPreset())
                requestProgramChange (n);
            break;
        case kControlChange: controllerEvent (n, v); break;
        default: break;
    }
}

void APlugin::controllerEvent (int number, int value) noexcept
{
    lastControllerNumber = number;
    lastControllerValue = value;

    if (! controller::isChannelModeMessage (number))
    {
        // Bank select asks for the folder of its value only when the value
        // differs from the previous bank select's: hosts send the same value
        // again at every start and locate (controller chase), which must not
        // undo the folder the user chose since. Comparing with controller
        // 32's own previous value (not with whatever controller came last)
        // lets the usual controller 0 + 32 pair at one value select a folder.
        if (number == controller::kBankSelectLsb)
        {
            const bool changed = value != lastBankSelectValue;
            lastBankSelectValue = value;
            if (changed && mirror->midiBank())
            {
                storeRelaxed (pendingBankFolder, (int32_t) value);
                storeRelaxed (pendingBankChange, true);
            }
        }
        mapController (number, (float) value * controller::kValueScale);
    }

    processor.controller (number, value);
}

void APlugin::mapController (int entry, float x) noexcept
{
    const ControllerMap::Result r = controllers.controllerValue (entry, x, mirror->midiCapture(), *this);
    // A learned binding is written to the settings by the mirror's worker, not here.
    if (r.learnedEntry >= 0)
        mirror->requestMapWrite (r.learnedEntry, r.learnedSlot);
    if (r.slot > 0)
        setParameter (r.slot, r.value);
}
} // namespace kelvor
