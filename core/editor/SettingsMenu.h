#pragma once
// The settings menu behind the three-bar button (TControlMenu) of the front
// and manager screens: the screen size for the next opening, tool-tips,
// computer keyboard, the MIDI preset and bank switches, the MIDI input
// channel, the external MIDI capture mode, "Reset Everything", the about
// message, the maker's web site and the update check. Built anew from the
// current settings at every click; each toggle shows the state before the
// choice and switches to the opposite.
//
// A choice writes only the setting it names, and cancelling writes nothing,
// so a menu opened in one instance never overwrites what another instance
// chose meanwhile.

#include <string>
#include <string_view>
#include <vector>

namespace kelvor
{
class uEditor;

namespace settingsMenu
{
inline constexpr char kTitle[] = "-GControl Menu";
inline constexpr char kScreenSizeLine[] = "-GScreen Size: ";
inline constexpr char kSetTo100[] = "Set to 100% Screen Size";
inline constexpr char kSetTo150[] = "Set to 150% Screen Size";
inline constexpr char kSetTo200[] = "Set to 200% Screen Size";
inline constexpr char kToolTipsTitle[] = "-GTool-Tips";
inline constexpr char kToolTipsOn[] = "Tool-Tips: On";
inline constexpr char kToolTipsOff[] = "Tool-Tips: Off";
inline constexpr char kKeyboardTitle[] = "-GComputer Keyboard";
inline constexpr char kKeyboardOn[] = "Computer Keyboard: On";
inline constexpr char kKeyboardOff[] = "Computer Keyboard: Off";
inline constexpr char kMidiPresetTitle[] = "-GMIDI Preset Change";
inline constexpr char kMidiPresetOn[] = "MIDI Preset: On";
inline constexpr char kMidiPresetOff[] = "MIDI Preset: Off";
inline constexpr char kMidiBankTitle[] = "-GMIDI Bank Change";
inline constexpr char kMidiBankOn[] = "MIDI Bank: On";
inline constexpr char kMidiBankOff[] = "MIDI Bank: Off";
inline constexpr char kChannelLine[] = "-GMIDI Input Channel: ";
inline constexpr char kSetChannel[] = "Set MIDI Input Channel";
inline constexpr char kCaptureTitle[] = "-GExternal MIDI Capture Mode";
inline constexpr char kCaptureOn[] = "External MIDI Capture Mode: On";
inline constexpr char kCaptureOff[] = "External MIDI Capture Mode: Off";
inline constexpr char kResetEverything[] = "Reset Everything";
inline constexpr char kAbout[] = "About KELVOR";
inline constexpr char kWebsite[] = "Goto Tolvane Website";
inline constexpr char kDownloadLatest[] = "Download Latest";

/// The name of a stored "Midi Channel": "Omni" for 0, "CH 01" … "CH 16";
/// a number outside 0..16, which the engine takes as Omni, shows as "Omni".
std::string channelName (int stored);

/// The entries as the menu shows them now.
std::vector<std::string> entries (uEditor& editor);
/// Carries out a chosen entry; other texts do nothing.
void choose (uEditor& editor, std::string_view text);
} // namespace settingsMenu
} // namespace kelvor
