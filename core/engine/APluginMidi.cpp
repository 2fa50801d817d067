// MIDI intake of APlugin: processEvents fills the fixed event pool, and the
// audio loop services it sample by sample (MidiEventPool.h). A due event
// starts or stops the lazy modulator (notes, pitch bend, the trigger's
// controller), records a preset or folder request for the library (program
// change, bank select), and drives the controller-to-parameter map with MIDI
// learn and capture.
//
// Everything here runs on the audio thread: settings come from the mirror's
// atomics, a learned mapping is handed to the mirror's worker to be written,
// and the library only receives requests.

#include "core/engine/APlugin.h"

#include "core/engine/LazyTables.h"

#include <cmath>

namespace kelvor
{
namespace
{
constexpr int kPitchBendSlot = 128; // the controller map's entry for pitch bend
constexpr int kBankSelectLsb = 32;
constexpr int kPitchBendCentre = 64;
constexpr float kControllerScale = 0.007874016f; // 1/127: value 127 gives exactly 1
constexpr float kCaptureWindow = 0.01f;

// Channel-mode messages (all sound off, reset all controllers, all notes
// off): never mapped, never a bank select.
bool isChannelModeMessage (int number) noexcept { return number == 120 || number == 121 || number == 123; }
} // namespace

vst2::VstInt32 APlugin::processEvents (vst2::VstEvents* events)
{
    midiPool.add (events);
    return 1;
}

void APlugin::latchToMidi (int index) noexcept
{
    if (index < 0 || index >= kNumParams)
        return;
    storeRelaxed (midiLearnTarget, (int32_t) index);
    storeRelaxed (midiLearnArmed, true);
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
        case 0x90:
            if (v > 0)
            {
                heldNotes[(size_t) n] = true;
                if (cachedLazyTrigger == trigger::note)
                    lazy.start (cachedLazyMode);
                break;
            }
            [[fallthrough]]; // note on with velocity 0 is a note off
        case 0x80:
        {
            heldNotes[(size_t) n] = false;
            bool anyHeld = false;
            for (bool held : heldNotes)
                anyHeld = anyHeld || held;
            if (! anyHeld && cachedLazyTrigger == trigger::note)
                lazy.stop();
            break;
        }
        case 0xE0:
            if (cachedLazyTrigger == trigger::pitchBend)
                lazy.triggerValue (v - kPitchBendCentre, cachedLazyMode);
            lastControllerNumber = kPitchBendSlot;
            // 14 bits, LSB first: 0 … 0.99993896.
            mapController (kPitchBendSlot, ((float) n / 128.0f + (float) v) / 128.0f);
            break;
        case 0xC0:
            if (mirror->midiPreset())
                requestProgramChange (n);
            break;
        case 0xB0: controllerEvent (n, v); break;
        default: break;
    }
}

void APlugin::controllerEvent (int number, int value) noexcept
{
    lastControllerNumber = number;
    lastControllerValue = value;

    if (! isChannelModeMessage (number))
    {
        // Bank select: every controller 32 asks for the folder of its value,
        // so the usual controller 0 + 32 pair works whatever came before it
        // (selecting the current folder again changes nothing).
        if (number == kBankSelectLsb && mirror->midiBank())
        {
            storeRelaxed (pendingBankFolder, (int32_t) value);
            storeRelaxed (pendingBankChange, true);
        }
        mapController (number, (float) value * kControllerScale);
    }

    const int t = cachedLazyTrigger;
    if (t >= trigger::modWheel && kLazyTriggerController[(size_t) t] == number)
        lazy.triggerValue (value, cachedLazyMode);
}

void APlugin::mapController (int cc, float x) noexcept
{
    if (loadRelaxed (midiLearnArmed))
    {
        // Learn: this controller now drives the target; it picks up from the
        // target's present value. The settings file is written by the
        // mirror's worker, not here.
        const int32_t target = loadRelaxed (midiLearnTarget);
        if (cc >= 0 && cc <= kPitchBendSlot && target >= 0 && target < kNumParams)
        {
            storeRelaxed (controllerMap[(size_t) cc], target);
            storeSlot (pickupReference[(size_t) target], valueOf (target));
            storeRelaxed (latched[(size_t) target], false);
            mirror->requestMapWrite (cc, target);
        }
        storeRelaxed (midiLearnArmed, false);
    }

    const int32_t p = loadRelaxed (controllerMap[(size_t) cc]);
    if (p <= 0 || p >= kNumParams)
        return;
    if (mirror->midiCapture() && ! loadRelaxed (latched[(size_t) p]))
    {
        // Capture: the controller takes over only once it has come close to
        // the parameter's value.
        if (std::fabs (x - loadSlot (pickupReference[(size_t) p])) >= kCaptureWindow)
            return;
        storeRelaxed (latched[(size_t) p], true);
    }
    setParameter (p, x);
}
} // namespace kelvor
