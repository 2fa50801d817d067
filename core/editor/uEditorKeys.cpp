// uEditor: stepping presets and folders from the keyboard, the preset and
// folder menus' arrows and the wheel over them.
//
// The key table: Up and Down step the preset by one, Left and Right by one
// column (a range of the preset menu), Page Up and Page Down step the folder.
// Keys reach it on three paths, all only while the "Key" setting is on:
// - the host's key events (effEditKeyDown), from any host that sends them,
//   while no menu or dialog is open, the pointer is over the editor and the
//   editor's window is the active one;
// - the frame's own key handler, for the keys the window system sends to the
//   editor's window: the four arrow keys. On X11 the window hears keys only
//   while a text field edits (the keyboard stays the host's), so this path
//   serves the offscreen window;
// - with every host but those known to send their keys (product name
//   starting "Cuba"), a look at the keyboard at the end of each idle cycle
//   under the same conditions as the host's events: the keys held now, and
//   the taps since the last look that were too short to be seen held (the
//   window system's raw key presses, which take nothing from the host).
// One latch serves the host's events and the poll: a key acts once when it
// goes down, whichever path sees it first, and a held key (the host's
// auto-repeat) acts again only after every key of the table was released.
// Keys do nothing while a text field of the editor takes them. Every step,
// whatever its path, goes through one rate limit (333 ms).

#include "core/editor/uEditor.h"

#include "gui/TextEdit.h"

#include <iterator>

namespace kelvor
{
namespace
{
bool isArrowKey (int key)
{
    return key == gui::vkLeft || key == gui::vkUp || key == gui::vkRight || key == gui::vkDown;
}

/// The keys the poll looks at, in the order it looks.
constexpr gui::VirtualKey kPolledKeys[] = { gui::vkUp, gui::vkDown, gui::vkRight, gui::vkLeft, gui::vkPageDown, gui::vkPageUp };

bool isTableKey (int key)
{
    for (const gui::VirtualKey k : kPolledKeys)
        if (key == k)
            return true;
    return false;
}

/// How far Left and Right step on the front and back screens: one range of the preset menu.
constexpr int kFrontKeyColumn = presetmenu::kRangeSize;
} // namespace

void uEditor::stepPreset (int delta)
{
    if (! isOpen() || delta == 0 || ! stepLimit.accept (now()))
        return;
    PresetLibrary& library = plugin.presetLibrary();
    {
        auto session = library.session();
        const BankStore& store = session.store;
        if (! store.currentValid())
            return;
        const int folder = store.currentFolderIndex();
        const int preset = store.currentPresetIndex();
        if (folder < 0 || preset < 0)
            return;
        const bool manager = shownScreen == Screen::manager && browser;
        if (manager && browser->findMode)
            requestResultStep (library, store, delta);
        else if (manager && browser->dateOrder)
        {
            // Down (+1) is the next older preset.
            const int position = store.datePosition (folder, store.currentPresetName());
            const std::string name = position < 0 ? std::string() : store.presetNameByDate (folder, position + delta);
            if (! name.empty())
                library.requestLoadByName (store.folderName (folder), name);
        }
        else
            // No wrap-around: a slot beyond either end is no request.
            library.requestLoadByIndex (folder, preset + delta);
    }
    if (shownScreen == Screen::manager)
        if (TColumnList* list = visibleList())
            list->requestScrollToCurrent();
}

void uEditor::stepFolder (int delta)
{
    if (! isOpen() || delta == 0 || ! stepLimit.accept (now()))
        return;
    {
        auto session = plugin.presetLibrary().session();
        // A current folder the library does not hold (a session made with
        // another library) counts as standing before the first folder: either
        // step goes to the first folder.
        const int folder = session.store.currentFolderIndex();
        // Loads the folder's first preset at once (an empty folder gets "Default").
        session.store.selectFolderByIndex (folder < 0 ? 0 : folder + delta);
    }
    refreshNow();
}

int uEditor::keyColumn() const
{
    // On the manager screen Left and Right move by one column of the list shown.
    if (shownScreen == Screen::manager && browser)
        return browser->findMode ? skin::list::resultRows : skin::list::presetRows;
    return kFrontKeyColumn;
}

bool uEditor::selectByKey (int key)
{
    switch (key)
    {
        case gui::vkUp: stepPreset (-1); return true;
        case gui::vkDown: stepPreset (+1); return true;
        case gui::vkLeft: stepPreset (-keyColumn()); return true;
        case gui::vkRight: stepPreset (+keyColumn()); return true;
        case gui::vkPageUp: stepFolder (-1); return true;
        case gui::vkPageDown: stepFolder (+1); return true;
        default: return false;
    }
}

bool uEditor::textFieldHasFocus() const
{
    const auto* field = dynamic_cast<const gui::TextEdit*> (frameObject->getFocusView());
    return field != nullptr && field->isEditing();
}

bool uEditor::pointerInFrame() const
{
    const gui::Point p = frameObject->getCurrentMouseLocation();
    return p.x >= 0 && p.y >= 0 && p.x <= frameObject->getWidth() && p.y <= frameObject->getHeight();
}

bool uEditor::onKeyDown (vst2::VstKeyCode& key)
{
    // Answering false leaves the key to the host.
    if (! isOpen() || ! frameObject || ! keyboard || ! isTableKey (key.virt) || asking.isPaused() || menuOpen
        || textFieldHasFocus() || ! pointerInFrame() || ! frameObject->isWindowActive())
        return false;
    // Seen already (by the poll, or as the first of the host's repeats of a held key): taken, no second step.
    if (keyLatch)
        return true;
    keyLatch = true;
    // A step may have to tell the user something (a folder that cannot be made): not on the host's stack.
    asking.run ([this, virt = key.virt] { selectByKey (virt); });
    return true;
}

bool uEditor::frameKeyDown (const gui::KeyCode& key)
{
    if (! keyboard || ! isArrowKey (key.virt) || textFieldHasFocus())
        return false;
    return selectByKey (key.virt);
}

void uEditor::pollKeyboard()
{
    // Taps since the last look, too short to be seen held: taken whatever
    // happens next, so that a tap elsewhere never acts later.
    bool tapped[std::size (kPolledKeys)] = {};
    for (std::size_t i = 0; i < std::size (kPolledKeys); ++i)
        tapped[i] = frameObject->takeKeyPress (kPolledKeys[i]);
    if (hostKeysFlag)
    {
        // The host's events step; the poll only ends the latch once every key is up.
        bool anyDown = false;
        for (const gui::VirtualKey key : kPolledKeys)
            anyDown = anyDown || frameObject->isKeyDown (key);
        if (! anyDown)
            keyLatch = false;
        return;
    }
    if (menuOpen || ! keyboard || ! frameObject->isWindowActive())
        return;
    if (! pointerInFrame() || textFieldHasFocus())
    {
        // A key pressed elsewhere, or typed into a field, does not act when
        // the pointer comes back or the field is left.
        keyLatch = true;
        return;
    }
    bool anyDown = false;
    for (std::size_t i = 0; i < std::size (kPolledKeys); ++i)
    {
        const bool down = frameObject->isKeyDown (kPolledKeys[i]);
        if (! down && ! tapped[i])
            continue;
        anyDown = anyDown || down;
        if (! keyLatch)
        {
            keyLatch = true;
            selectByKey (kPolledKeys[i]);
        }
    }
    if (! anyDown)
        keyLatch = false;
}
} // namespace kelvor
