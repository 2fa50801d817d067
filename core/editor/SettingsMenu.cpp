/*
 * Builds the settings menu's texts from the editor and the stored settings, and carries out a
 * chosen text. entries reads the current state to pick each line's text, and choose matches a
 * chosen text back against the same constants. The two functions therefore must use identical
 * strings. A text that matches nothing, such as a title or a separator, does nothing.
 */
#include "core/editor/SettingsMenu.h"

#include "core/editor/uEditor.h"
#include "core/settings/SettingsNames.h"

#include <cstdio>

namespace kelvor::settingsMenu
{
namespace
{
constexpr char kSeparator[] = "-";
constexpr const char* kSizeEntries[] = { kSetTo100, kSetTo150, kSetTo200 };

const char* toggle (bool on, const char* onText, const char* offText) { return on ? onText : offText; }
} // namespace

std::string channelName (int stored)
{
    // Stored values 1 to 16 are channels and anything else reads Omni. For example, 5 gives "CH
    // 05", while 0 or 17 give "Omni".
    if (stored < 1 || stored > 16)
        return "Omni";
    char text[8];
    std::snprintf (text, sizeof (text), "CH %02d", stored);
    return text;
}

std::vector<std::string> entries (uEditor& editor)
{
    const SettingsStore& settings = editor.engine().settingsStore();
    // A scale index outside 0 to 2 shows as the first size.
    const int scale = editor.scaleIndex() >= 0 && editor.scaleIndex() <= 2 ? editor.scaleIndex() : 0;
    // The screen-size line appends the current size's entry text to its label. Each toggle line
    // shows the state as it is now, which choose then reads as the state to switch away from.
    return {
        kTitle,
        kSeparator,
        kScreenSizeLine + std::string (kSizeEntries[scale]),
        kSetTo100,
        kSetTo150,
        kSetTo200,
        kSeparator,
        kToolTipsTitle,
        toggle (settings.readFlag (settings::kToolTip, true), kToolTipsOn, kToolTipsOff),
        kSeparator,
        kKeyboardTitle,
        toggle (editor.keyboardOn(), kKeyboardOn, kKeyboardOff),
        kSeparator,
        kMidiPresetTitle,
        toggle (settings.readFlag (settings::kMidiPreset, true), kMidiPresetOn, kMidiPresetOff),
        kSeparator,
        kMidiBankTitle,
        toggle (settings.readFlag (settings::kMidiBank, true), kMidiBankOn, kMidiBankOff),
        kSeparator,
        kChannelLine + channelName (settings.readNumber (settings::kMidiChannel)),
        kSetChannel,
        kSeparator,
        kCaptureTitle,
        toggle (settings.readFlag (settings::kMidiCapture, true), kCaptureOn, kCaptureOff),
        kSeparator,
        kResetEverything,
        kAbout,
        kWebsite,
        kDownloadLatest,
    };
}

void choose (uEditor& editor, std::string_view text)
{
    EditorEngine& engine = editor.engine();
    SettingsStore& settings = engine.settingsStore();
    // Size entries are matched first and map to indices 0 to 2.
    for (int i = 0; i < 3; ++i)
        if (text == kSizeEntries[i])
            return editor.setScreenSize (i);

    // Each toggle shows the state before the choice and switches to the opposite.
    if (text == kToolTipsOn || text == kToolTipsOff)
    {
        // The stored flag takes the editor's state after the call, not the value that was
        // requested.
        editor.setToolTips (text == kToolTipsOff);
        settings.writeFlag (settings::kToolTip, editor.toolTipsOn());
    }
    else if (text == kKeyboardOn || text == kKeyboardOff)
        editor.setKeyboard (text == kKeyboardOff);
    else if (text == kMidiPresetOn || text == kMidiPresetOff)
        settings.writeFlag (settings::kMidiPreset, text == kMidiPresetOff);
    else if (text == kMidiBankOn || text == kMidiBankOff)
        settings.writeFlag (settings::kMidiBank, text == kMidiBankOff);
    else if (text == kCaptureOn || text == kCaptureOff)
    {
        // Controllers pick up afresh from the parameters as they are now.
        settings.writeFlag (settings::kMidiCapture, text == kCaptureOff);
        engine.resetPickup();
    }
    else if (text == kSetChannel)
        engine.askMidiInputChannel();
    else if (text == kResetEverything)
        engine.resetEverything();
    else if (text == kAbout)
        editor.showAbout();
    else if (text == kWebsite)
        editor.openHomePage();
    else if (text == kDownloadLatest)
        editor.startUpdateCheck();
}
} // namespace kelvor::settingsMenu
