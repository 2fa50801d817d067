// MIDI control of APlugin on the user-interface thread: MIDI learn and the
// controller map as the parameter control menu edits it, controller-map
// files, the MIDI input channel dialog and "Set to Random".
//
// The in-memory map is what the audio thread uses; every change here is also
// written to the settings at once, after the learned bindings the audio
// thread queued for the settings mirror (so a later choice is never
// overwritten by an earlier learn). Dialog answers are checked before
// anything changes: an answer that is no number binds nothing and changes no
// setting.

#include "core/engine/APlugin.h"

#include "core/midi/EcsFile.h"
#include "core/settings/SettingsNames.h"

#include <algorithm>
#include <limits>

namespace kelvor
{
namespace
{
constexpr int kLastController = controller::kPitchBend; // 128 binds pitch bend
constexpr int kLastChannelSetting = 16;                 // "Midi Channel" 0 (Omni) .. 16

constexpr char kControllerCaption[] = "MIDI CC (0 - 127)";
constexpr char kControllerPrompt[] = "MIDI CC : ";
constexpr char kChannelCaption[] = "MIDI Input Channel";
constexpr char kChannelPrompt[] = "Set MIDI Input Channel (0 for Omni)";

const sys::FileFilter kEcsFilter { "*.ecs", "*.ecs" };
constexpr char kEcsExtension[] = "ecs";
constexpr char kLoadEcsTitle[] = "Load ECS";
constexpr char kSaveEcsTitle[] = "ECS Save";
constexpr char kSaveEcsName[] = "KELVOR.ecs";

/// A whole answer read as a decimal integer: blanks around it, an optional
/// sign, digits and nothing else. Values beyond the int range saturate.
std::optional<long long> dialogInteger (const std::string& answer)
{
    std::size_t p = 0, end = answer.size();
    while (p < end && (answer[p] == ' ' || answer[p] == '\t'))
        ++p;
    while (end > p && (answer[end - 1] == ' ' || answer[end - 1] == '\t'))
        --end;
    bool negative = false;
    if (p < end && (answer[p] == '+' || answer[p] == '-'))
        negative = answer[p++] == '-';
    if (p >= end)
        return std::nullopt;
    long long value = 0;
    constexpr long long kLimit = std::numeric_limits<int>::max();
    for (; p < end; ++p)
    {
        if (answer[p] < '0' || answer[p] > '9')
            return std::nullopt;
        value = std::min (kLimit, value * 10 + (answer[p] - '0'));
    }
    return negative ? -value : value;
}
} // namespace

// ---------------------------------------------------------------- MIDI learn and the map

void APlugin::latchToMidi (int index) noexcept
{
    if (! controller::isDrivableSlot (index))
        return;
    if (controllers.armedTarget() == index)
        controllers.cancelLearn(); // chosen again: the user gives the learn up
    else
        controllers.latchToMidi (index);
}

void APlugin::unlatchMidi (int index)
{
    if (! controller::isDrivableSlot (index))
        return;
    if (controllers.armedTarget() == index)
        controllers.cancelLearn();
    std::vector<MapEntryWrite> writes;
    for (const int n : controllers.unlatch (index))
        writes.push_back ({ n, 0 });
    // Entries another instance stored for this parameter go too: the menu
    // shows the stored bindings, and the user asked for none.
    const ControllerEntries stored = storedControllerMap();
    for (int n = 0; n < controller::kEntries; ++n)
        if (stored[(size_t) n] == index
            && std::none_of (writes.begin(), writes.end(), [n] (const MapEntryWrite& w) { return w.slot == n; }))
            writes.push_back ({ n, 0 });
    storeMapEntries (writes);
}

void APlugin::setMidiController (int index)
{
    if (! controller::isDrivableSlot (index))
        return;
    const std::string answer
        = dialogService->textInput (kControllerCaption, kControllerPrompt + std::string (parameterName (index)), "");
    if (answer.empty())
        return;
    const std::optional<long long> n = dialogInteger (answer);
    if (! n || *n < 0)
    {
        dialogService->messageBox ("\"" + answer + "\" is not a MIDI CC number.\nType 0 to 127 for a controller, or 128 for pitch bend.",
                                   sys::Buttons::ok);
        return;
    }
    // Numbers above 128 bind pitch bend, the last entry.
    const int entry = (int) std::min<long long> (*n, kLastController);
    controllers.bind (entry, index, *this);
    const MapEntryWrite write { entry, index };
    storeMapEntries ({ &write, 1 });
}

void APlugin::clearAllMidi()
{
    controllers.clearAll (*this);
    mirror->flushMapWrites();
    settings.writeMap (ControllerEntries {});
}

void APlugin::resetPickup() noexcept
{
    controllers.resetPickup (*this);
}

ControllerEntries APlugin::storedControllerMap()
{
    mirror->flushMapWrites();
    return settings.readMap();
}

void APlugin::storeMapEntries (std::span<const MapEntryWrite> entries)
{
    if (entries.empty())
        return;
    mirror->flushMapWrites();
    settings.writeMapEntries (entries); // a failed write is ignored: the map in memory has the change
}

// ---------------------------------------------------------------- controller-map files

void APlugin::loadEcsFile()
{
    const std::string path = dialogService->openFile (kLoadEcsTitle, kEcsFilter, kEcsExtension, startup.ecsDir);
    if (path.empty())
        return;
    // The file is read whole and checked first: a bad file changes nothing.
    const std::optional<ControllerMap::Entries> entries = ecs::readFile (path);
    if (! entries)
    {
        dialogService->messageBox (ecs::kProblemMessage, sys::Buttons::ok);
        return;
    }
    controllers.load (*entries);
    mirror->flushMapWrites();
    settings.writeMap (*entries);
    resetPickup();
}

void APlugin::saveEcsFile()
{
    const std::string path = dialogService->saveFile (kSaveEcsTitle, kEcsFilter, kEcsExtension, startup.ecsDir, kSaveEcsName, true);
    if (path.empty())
        return;
    if (! ecs::writeFile (path, controllers.entries()))
        dialogService->messageBox (ecs::kProblemMessage, sys::Buttons::ok);
}

// ---------------------------------------------------------------- MIDI input channel

void APlugin::askMidiInputChannel()
{
    const int32_t stored = settings.readNumber (settings::kMidiChannel);
    const std::string answer = dialogService->textInput (kChannelCaption, kChannelPrompt, std::to_string (stored));
    if (! answer.empty())
    {
        const std::optional<long long> n = dialogInteger (answer);
        if (n && *n >= 0 && *n <= kLastChannelSetting)
            settings.writeNumber (settings::kMidiChannel, (int32_t) *n);
        else
            dialogService->messageBox ("\"" + answer + "\" is not a MIDI input channel.\nType 1 to 16 for a channel, or 0 for Omni.",
                                       sys::Buttons::ok);
    }
    readMidiChannel();
}

void APlugin::readMidiChannel() noexcept
{
    storeRelaxed (midiChannelFilter, mirror->midiChannel());
}

// ---------------------------------------------------------------- values

float APlugin::randomValue()
{
    return (float) (random() & 0x7FFF) / 32767.0f;
}
} // namespace kelvor
