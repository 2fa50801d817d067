// uEditor: what the controls' changes do (the control routes), edit gestures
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

// The one route from a control to the engine and the editor: each role's
// handler and when it acts. Buttons act when pressed (the front and back
// screens) or when released (the manager's buttons, Find and Clear); menus,
// switches and fields act on every change.
const uEditor::ControlRoute* uEditor::routeOf (Role role) noexcept
{
    using Act = ControlRoute::Act;
    static constexpr ControlRoute kControlRoutes[] = {
        { Role::none, Act::always, [] (uEditor& e, gui::Control& c, float v) { e.parameterChanged (c, v); } },
        { Role::presetMenu, Act::always, [] (uEditor& e, gui::Control& c, float) { e.libraryMenuChosen (c, Role::presetMenu); } },
        { Role::folderMenu, Act::always, [] (uEditor& e, gui::Control& c, float) { e.libraryMenuChosen (c, Role::folderMenu); } },
        { Role::settingsButton, Act::never, nullptr }, // its menu opens from the button itself
        { Role::versionReadout, Act::never, nullptr },
        { Role::ecsMenu, Act::always,
          [] (uEditor& e, gui::Control& c, float) {
              if (auto* menu = dynamic_cast<gui::OptionMenu*> (&c))
                  e.ecsCommand (menu->getCurrentIndex());
          } },
        { Role::orig, Act::pressed, [] (uEditor& e, gui::Control&, float) { e.plugin.presetLibrary().session().commands.revertToOriginal(); } },
        { Role::edit, Act::pressed, [] (uEditor& e, gui::Control&, float) { e.plugin.presetLibrary().session().commands.revertToEdited(); } },
        { Role::help, Act::pressed, [] (uEditor& e, gui::Control&, float) { e.openHelp(); } },
        { Role::backArea, Act::pressed, [] (uEditor& e, gui::Control&, float) { e.showBackScreen(); } },
        { Role::fullFrameArea, Act::pressed, [] (uEditor& e, gui::Control&, float) { e.showFrontScreen(); } },
        { Role::manager, Act::pressed,
          [] (uEditor& e, gui::Control&, float) {
              if (e.shownScreen == Screen::manager)
                  e.showFrontScreen();
              else
                  e.showManagerScreen();
          } },
        { Role::webArea, Act::pressed, [] (uEditor& e, gui::Control&, float) { e.openHomePage(); } },
        { Role::resetLeft, Act::pressed, [] (uEditor& e, gui::Control&, float) { e.resetPan (e.plugin.programValue (slot::disruptLeft) * 0.5f); } },
        { Role::resetCentre, Act::pressed, [] (uEditor& e, gui::Control&, float) { e.resetPan (0.5f); } },
        { Role::resetRight, Act::pressed,
          [] (uEditor& e, gui::Control&, float) { e.resetPan (e.plugin.programValue (slot::disruptRight) * 0.5f + 0.5f); } },
        { Role::resetLimits, Act::pressed,
          [] (uEditor& e, gui::Control&, float) {
              e.plugin.setToDefault (slot::disruptLeft);
              e.plugin.setToDefault (slot::disruptRight);
          } },
        { Role::keyboardSwitch, Act::always, [] (uEditor& e, gui::Control&, float v) { e.setKeyboard (v > 0.5f); } },
        { Role::midiPresetSwitch, Act::always,
          [] (uEditor& e, gui::Control&, float v) { e.plugin.settingsStore().writeFlag (settings::kMidiPreset, v > 0.5f); } },
        { Role::midiBankSwitch, Act::always,
          [] (uEditor& e, gui::Control&, float v) { e.plugin.settingsStore().writeFlag (settings::kMidiBank, v > 0.5f); } },
        // The pick-up state stays as it is.
        { Role::midiCaptureSwitch, Act::always,
          [] (uEditor& e, gui::Control&, float v) { e.plugin.settingsStore().writeFlag (settings::kMidiCapture, v > 0.5f); } },
        { Role::screenSizeMenu, Act::always,
          [] (uEditor& e, gui::Control& c, float) {
              if (auto* menu = dynamic_cast<TOptionMenu*> (&c))
              {
                  e.setScreenSize (menu->getCurrentIndex());
                  menu->setCaption (menu->getCurrentText());
              }
          } },
        // The manager screen (uEditorManager.cpp).
        { Role::listModeRadio, Act::always, [] (uEditor& e, gui::Control&, float v) { e.managerModeChosen (false, v); } },
        { Role::findModeRadio, Act::always, [] (uEditor& e, gui::Control&, float v) { e.managerModeChosen (true, v); } },
        { Role::starSwitch, Act::always, [] (uEditor& e, gui::Control&, float v) { e.managerOrderChanged (Role::starSwitch, v); } },
        { Role::dateOrderSwitch, Act::always, [] (uEditor& e, gui::Control&, float v) { e.managerOrderChanged (Role::dateOrderSwitch, v); } },
        { Role::searchField, Act::always, [] (uEditor& e, gui::Control&, float) { e.searchFieldChanged(); } },
        { Role::findButton, Act::released, [] (uEditor& e, gui::Control&, float) { e.findClicked(); } },
        { Role::clearButton, Act::released, [] (uEditor& e, gui::Control&, float) { e.clearClicked(); } },
        { Role::managerButton, Act::released, [] (uEditor& e, gui::Control& c, float) { e.managerButtonReleased (c); } },
    };
    for (const ControlRoute& route : kControlRoutes)
        if (route.role == role)
            return &route;
    return nullptr;
}

bool uEditor::ControlRoute::actsOn (float value) const noexcept
{
    switch (act)
    {
        case Act::always: return true;
        case Act::pressed: return value > 0.5f;
        case Act::released: return value < 0.5f;
        case Act::never: return false;
    }
    return false;
}

void uEditor::valueChanged (gui::Control* control)
{
    if (! frameObject || ! screenSet || control == nullptr)
        return;
    const float value = control->getValue();
    const ControlRoute* route = routeOf (screenSet->roleOf (control));
    if (route != nullptr && route->handler != nullptr && route->actsOn (value))
        route->handler (*this, *control, value);
}

void uEditor::libraryMenuChosen (gui::Control& control, Role role)
{
    auto* menu = dynamic_cast<TOptionMenu*> (&control);
    if (menu == nullptr || ! presetMenuSet)
        return;
    if (role == Role::presetMenu)
        presetMenuSet->presetChosen (menu->getLastChoice());
    else
        presetMenuSet->folderChosen (menu->getLastChoice());
    // The menus, captions and values show what the entry did.
    refreshNow();
}

void uEditor::parameterChanged (gui::Control& control, float value)
{
    const int tag = control.getTag();
    if (tag == slot::leftRightLock)
    {
        // Locking makes the right limit the mirror of the left one first.
        if (value > 0.5f)
            plugin.setParameterAutomated (slot::disruptRight, 1.0f - plugin.getParameter (slot::disruptLeft));
        plugin.setParameterAutomated (slot::leftRightLock, value);
        return;
    }
    if (auto* menu = dynamic_cast<TOptionMenu*> (&control); menu != nullptr && menu == screenSet->parameterMenu (tag))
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
