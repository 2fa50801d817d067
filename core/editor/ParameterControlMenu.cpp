/*
 * Builds a parameter's right-click entries from the engine's name, value, stored controller map
 * and learn target, and maps a chosen text back to an engine call. Both functions use the header's
 * text constants, so a command is recognised only when its text matches exactly.
 */
#include "core/editor/ParameterControlMenu.h"

#include "core/engine/EditorEngine.h"
#include "core/model/ProgramRecord.h"

namespace kelvor::parameterMenu
{
namespace
{
constexpr char kSeparator[] = "-";
constexpr char kDisabled[] = "-G";
} // namespace

std::vector<std::string> entries (EditorEngine& engine, int slot)
{
    char name[kProgramNameSize + 1] = {}, display[kProgramNameSize + 1] = {};
    engine.getParameterName (slot, name);
    engine.getParameterDisplay (slot, display);
    // Name and value lines carry the "-G" prefix, so they are shown but cannot be chosen.
    std::vector<std::string> out { kDisabled + std::string (name), kDisabled + std::string (display), kSeparator };

    const ControllerEntries stored = engine.storedControllerMap();
    bool latched = false;
    // The controller number is the index in the stored map, and every index mapped to this slot
    // gets a line. For example, a slot stored at 1 and 74 gives "MIDI CC :1" and "MIDI CC :74".
    for (std::size_t n = 0; n < stored.size(); ++n)
        if (stored[n] == slot)
        {
            out.push_back (kDisabled + std::string (kMidiCcPrefix) + std::to_string (n));
            latched = true;
        }
    if (! latched)
        out.push_back (kDisabled + std::string (kNotLatched));
    // The waiting line appears only while the engine's learn target is this slot.
    if (engine.learnTarget() == slot)
        out.push_back (kDisabled + std::string (kWaitingForMidi));
    out.push_back (kSeparator);

    for (const char* command : { kSetToDefault, kSetToMinimum, kSetToMaximum, kSetToMid, kSetToValue, kSetToRandom, kIncrease,
                                 kDecrease })
        out.push_back (command);
    out.push_back (kSeparator);
    for (const char* command : { kLatchToMidi, kUnlatchMidi, kSetMidiCc, kClearAllMidi })
        out.push_back (command);
    return out;
}

// Separator and "-G" lines never equal a command text, so choosing them reaches no branch and does
// nothing.
void choose (EditorEngine& engine, int slot, std::string_view text)
{
    if (text == kSetToDefault)
        engine.setToDefault (slot);
    else if (text == kSetToMinimum)
        engine.setParameterAutomated (slot, 0.0f);
    else if (text == kSetToMaximum)
        engine.setParameterAutomated (slot, 1.0f);
    else if (text == kSetToMid)
        engine.setParameterAutomated (slot, 0.5f);
    else if (text == kSetToValue)
        engine.askParameterValue (slot);
    else if (text == kSetToRandom)
        engine.setParameterAutomated (slot, engine.randomValue());
    else if (text == kIncrease)
        engine.nudgeParameter (slot, +1);
    else if (text == kDecrease)
        engine.nudgeParameter (slot, -1);
    else if (text == kLatchToMidi)
        engine.latchToMidi (slot);
    else if (text == kUnlatchMidi)
        engine.unlatchMidi (slot);
    else if (text == kSetMidiCc)
        engine.setMidiController (slot);
    else if (text == kClearAllMidi)
        engine.clearAllMidi();
}
} // namespace kelvor::parameterMenu
