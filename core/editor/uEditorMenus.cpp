// uEditor: the pop-up menus of MIDI control and settings — the parameter
// control menu of every parameter control, the settings menu of the
// three-bar button and the ECS menu's commands — and what the idle cycle
// shows for them: the marker of a waiting MIDI learn and the answer of the
// update check.

#include "core/editor/uEditor.h"

#include "core/editor/AboutBox.h"
#include "core/editor/ParameterControlMenu.h"
#include "core/editor/SettingsMenu.h"
#include "core/editor/VersionText.h"
#include "core/editor/WebAddresses.h"
#include "core/settings/SettingsNames.h"
#include "gui/OptionMenu.h"
#include "core/midi/ControllerMap.h"

namespace kelvor
{
namespace
{
enum EcsEntry
{
    loadEcs = 0,
    saveEcs = 1,
    clearAllMidi = 2
};
} // namespace

std::string uEditor::runPopup (const std::vector<std::string>& entries, gui::Point where)
{
    if (! frameObject)
        return {};
    // A menu of the moment, in no screen: built from the entries, shown, gone.
    gui::OptionMenu menu ({}, nullptr, skin::tagNone);
    for (const std::string& entry : entries)
        menu.addEntry (entry);
    menuOpened();
    const std::optional<gui::MenuChoice> choice = frameObject->popupMenu (menu, where);
    menuClosed();
    if (! choice || choice->menu != &menu)
        return {};
    const gui::OptionMenu::Item* item = menu.getEntry (choice->index);
    return (item != nullptr && ! item->disabled) ? item->text : std::string();
}

void uEditor::openParameterControlMenu (gui::Control& control, gui::Point where)
{
    const int slot = control.getTag();
    if (! frameObject || ! controller::isDrivableSlot (slot))
        return;
    const std::string chosen = runPopup (parameterMenu::entries (plugin, slot), where);
    if (! chosen.empty())
        parameterMenu::choose (plugin, slot, chosen);
    control.setDirty();
}

void uEditor::showSettingsMenu (gui::Point where)
{
    if (! frameObject)
        return;
    const std::string chosen = runPopup (settingsMenu::entries (*this), where);
    if (! chosen.empty())
        settingsMenu::choose (*this, chosen);
    frameObject->setDirty();
}

void uEditor::ecsCommand (int index)
{
    switch (index)
    {
        case loadEcs: plugin.loadEcsFile(); break;
        case saveEcs: plugin.saveEcsFile(); break;
        case clearAllMidi: plugin.clearAllMidi(); break;
        default: break;
    }
}

void uEditor::setKeyboard (bool on)
{
    keyboard = on;
    plugin.settingsStore().writeFlag (settings::kKey, on);
}

void uEditor::showAbout()
{
    plugin.dialogs().messageBox (aboutText (plugin.getVendorVersion(), homePageAddress (plugin.settingsStore())), sys::Buttons::ok);
}

void uEditor::startUpdateCheck()
{
    const SettingsStore& settings = plugin.settingsStore();
    const std::string server = downloadServerAddress (settings);
    UpdateCheck::Config config;
    config.versionUrl = server + update::kVersionFilePath;
    config.downloadPage = server + update::kDownloadFolderPath;
    config.webDomain = hostOf (homePageAddress (settings));
    config.currentTag = versionTag (plugin.getVendorVersion());
    config.fetch = updateFetch;
    config.fetch.userAgent = "KELVOR/" + versionNumberText (plugin.getVendorVersion());
    updates.start (std::move (config)); // a check already running answers for both
}

// ---------------------------------------------------------------- idle

void uEditor::idleMenus()
{
    updateLearnMarker();
    showUpdateAnswer();
}

void uEditor::updateLearnMarker()
{
    if (! learnMarker || ! frameObject)
        return;
    const int target = plugin.learnTarget();
    gui::Control* marked = nullptr;
    if (target > 0)
        for (const ControlRegistry::Entry& e : controls.all())
            if (e.control->getTag() == target && e.control->isVisible() && frameObject->containsView (e.control))
            {
                marked = e.control;
                break;
            }
    if (marked == nullptr)
    {
        frameObject->removeView (learnMarker.get());
        learnMarker->setSlot (0);
        return;
    }
    learnMarker->setSlot (target);
    learnMarker->surround (marked->getRect());
    frameObject->addView (learnMarker.get()); // on top of every control; nothing when it is there already
}

void uEditor::showUpdateAnswer()
{
    std::optional<UpdateCheck::Answer> answer = updates.takeAnswer();
    if (! answer)
        return;
    const sys::Answer choice = plugin.dialogs().messageBox (answer->text, answer->buttons);
    // Only the page is opened: the browser downloads, the user installs.
    if (! answer->openOnOk.empty() && choice == sys::Answer::ok)
        openOnDesktop (answer->openOnOk);
}
} // namespace kelvor
