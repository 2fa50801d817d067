// uEditor: what the controls' changes do (the command table), edit gestures
// towards the host, the wheel, and the help document and home page.

#include "core/editor/uEditor.h"

#include "core/editor/WebAddresses.h"
#include "core/settings/SettingsNames.h"
#include "sys/Files.h"


namespace kelvor
{
namespace
{
bool isSlot (int index) { return index >= 0 && index < kNumParams; }
/// One wheel notch moves a parameter this much.
constexpr float kWheelStep = 0.05f;

} // namespace

void uEditor::valueChanged (gui::Control* control)
{
    if (! frameObject || ! screenSet || control == nullptr)
        return;
    const float value = control->getValue();
    const bool pressed = value > 0.5f;
    SettingsStore& settings = plugin.settingsStore();
    if (managerValueChanged (control, screenSet->roleOf (control)))
        return;
    switch (screenSet->roleOf (control))
    {
        case Role::presetMenu:
        case Role::folderMenu:
            if (auto* menu = dynamic_cast<TOptionMenu*> (control); menu != nullptr && presetMenuSet)
            {
                if (screenSet->roleOf (control) == Role::presetMenu)
                    presetMenuSet->presetChosen (menu->getLastChoice());
                else
                    presetMenuSet->folderChosen (menu->getLastChoice());
                // The menus, captions and values show what the entry did.
                refreshNow();
            }
            return;
        case Role::settingsButton:
        case Role::versionReadout:
            return;
        case Role::ecsMenu:
            if (auto* menu = dynamic_cast<gui::OptionMenu*> (control))
                ecsCommand (menu->getCurrentIndex());
            return;
        case Role::orig:
            if (pressed)
                plugin.presetLibrary().session().commands.revertToOriginal();
            return;
        case Role::edit:
            if (pressed)
                plugin.presetLibrary().session().commands.revertToEdited();
            return;
        case Role::help:
            if (pressed)
                openHelp();
            return;
        case Role::backArea:
            if (pressed)
                showBackScreen();
            return;
        case Role::fullFrameArea:
            if (pressed)
                showFrontScreen();
            return;
        case Role::manager:
            if (pressed)
            {
                if (shownScreen == Screen::manager)
                    showFrontScreen();
                else
                    showManagerScreen();
            }
            return;
        case Role::webArea:
            if (pressed)
                openHomePage();
            return;
        case Role::resetLeft:
            if (pressed)
                resetPan (plugin.programValue (slot::disruptLeft) * 0.5f);
            return;
        case Role::resetCentre:
            if (pressed)
                resetPan (0.5f);
            return;
        case Role::resetRight:
            if (pressed)
                resetPan (plugin.programValue (slot::disruptRight) * 0.5f + 0.5f);
            return;
        case Role::resetLimits:
            if (pressed)
            {
                plugin.setToDefault (slot::disruptLeft);
                plugin.setToDefault (slot::disruptRight);
            }
            return;
        case Role::keyboardSwitch: setKeyboard (pressed); return;
        case Role::midiPresetSwitch: settings.writeFlag (settings::kMidiPreset, pressed); return;
        case Role::midiBankSwitch: settings.writeFlag (settings::kMidiBank, pressed); return;
        case Role::midiCaptureSwitch: settings.writeFlag (settings::kMidiCapture, pressed); return; // the pick-up state stays
        case Role::screenSizeMenu:
            if (auto* menu = dynamic_cast<TOptionMenu*> (control))
            {
                const int index = menu->getCurrentIndex();
                setScreenSize (index);
                menu->setCaption (menu->getCurrentText());
            }
            return;
        case Role::none: break;
        default: return; // the manager screen's own controls (above)
    }

    const int tag = control->getTag();
    if (tag == slot::leftRightLock)
    {
        // Locking makes the right limit the mirror of the left one first.
        if (pressed)
            plugin.setParameterAutomated (slot::disruptRight, 1.0f - plugin.getParameter (slot::disruptLeft));
        plugin.setParameterAutomated (slot::leftRightLock, value);
        return;
    }
    if (auto* menu = dynamic_cast<TOptionMenu*> (control); menu != nullptr && menu == screenSet->parameterMenu (tag))
    {
        plugin.setStep (tag, menu->getCurrentIndex());
        if (tag == slot::restPosition)
            plugin.startSpring();
        return;
    }
    if (tag >= 0 && tag <= skin::tagEcsMenu)
        plugin.setParameterAutomated (tag, value);
}

void uEditor::resetPan (float position)
{
    plugin.setParameterAutomated (slot::disruptAmount, position);
    plugin.startSpring();
}

void uEditor::beginEdit (int tag)
{
    // Only parameter slots are edit gestures for the host (buttons carry tag 9999).
    if (isSlot (tag))
        vst2::EditorBase::beginEdit (tag);
}

void uEditor::endEdit (int tag)
{
    if (isSlot (tag))
        vst2::EditorBase::endEdit (tag);
}

bool uEditor::wheelNow (float distance)
{
    if (! frameObject || ! screenSet)
        return true;
    gui::View* target = editedControl();
    const gui::Point mouse = frameObject->getCurrentMouseLocation();
    if (target == nullptr)
        target = frameObject->getViewAt (mouse);
    // The host's wheel over a list of the manager screen acts as the window's own wheel there.
    if (auto* list = dynamic_cast<TManagerList*> (target))
        return list->onWheel (mouse, distance, 0);
    if (const ControlRegistry::Entry* entry = controls.find (target); entry != nullptr && isSlot (entry->control->getTag()))
    {
        const int tag = entry->control->getTag();
        const float v = plugin.getParameter (tag) + distance * kWheelStep;
        plugin.setParameter (tag, v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v));
    }
    return true;
}

void uEditor::openHelp()
{
    // Only a readable regular file is handed to the desktop: a folder or a
    // device named by HelpDir is not opened.
    const std::string& path = plugin.startupSettings().helpDir;
    if (path.empty() || ! sys::files::readPrefix (path, 1))
    {
        plugin.dialogs().messageBox ("The KELVOR user guide cannot be found at \"" + path
                                         + "\".\nInstall KELVOR again to put the guide in place (the setting HelpDir names its file).",
                                     sys::Buttons::ok);
        return;
    }
    // Without a program to open it (xdg-open, from xdg-utils) the user is
    // told where the guide is, so the click is never silently lost.
    if (! openOnDesktop (path))
        plugin.dialogs().messageBox ("KELVOR cannot open its user guide: no program to open it was found (xdg-open, from xdg-utils).\n"
                                     "The guide is at \"" + path + "\".",
                                     sys::Buttons::ok);
}

void uEditor::openHomePage()
{
    openOnDesktop (homePageAddress (plugin.settingsStore()));
}
} // namespace kelvor
