#pragma once
// The parameter control menu: the right-click menu of every parameter
// control (knobs, switches, the parameter menus, the pan display). It names
// the parameter and its value, shows which controllers drive it as stored in
// the settings (and a learn that waits for one), and offers the value
// commands and the MIDI commands for it. The chosen entry is recognised by
// its text.

#include <string>
#include <string_view>
#include <vector>

namespace kelvor
{
class EditorEngine;

namespace parameterMenu
{
inline constexpr char kMidiCcPrefix[] = "MIDI CC :";
inline constexpr char kNotLatched[] = "Not Latched";
inline constexpr char kWaitingForMidi[] = "Waiting for MIDI: move a controller";
inline constexpr char kSetToDefault[] = "Set to Default";
inline constexpr char kSetToMinimum[] = "Set to Minimum";
inline constexpr char kSetToMaximum[] = "Set to Maximum";
inline constexpr char kSetToMid[] = "Set to Mid";
inline constexpr char kSetToValue[] = "Set to Value";
inline constexpr char kSetToRandom[] = "Set to Random";
inline constexpr char kIncrease[] = "Increase";
inline constexpr char kDecrease[] = "Decrease";
inline constexpr char kLatchToMidi[] = "Latch to MIDI";
inline constexpr char kUnlatchMidi[] = "Unlatch MIDI";
inline constexpr char kSetMidiCc[] = "Set MIDI CC";
inline constexpr char kClearAllMidi[] = "Clear All MIDI";

/// The entries for parameter `slot`, in the menu convention ("-" a
/// separator, "-G" a line that cannot be chosen).
std::vector<std::string> entries (EditorEngine& engine, int slot);
/// Carries out the entry chosen for `slot`; other texts do nothing.
void choose (EditorEngine& engine, int slot, std::string_view text);
} // namespace parameterMenu
} // namespace kelvor
