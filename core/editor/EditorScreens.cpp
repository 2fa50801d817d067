/*
 * Builds every control of the front, back and manager screens from the layout tables through the
 * factory. Ownership is kept in one vector, and a parallel Named record (role, tool-tip, detail)
 * is kept for each adopted view. The constructor runs in a fixed order: it builds the screens
 * first, then resolves the named pointers by role lookups and by scanning for concrete types.
 * Afterwards the editor asks for view lists per screen and maps a view to its role, tool-tip or
 * manager button index through linear searches of those records.
 */
#include "core/editor/EditorScreens.h"

#include "core/editor/VersionText.h"
#include "core/model/ParameterTable.h"

#include <algorithm>

namespace kelvor
{
namespace
{
// Pairs a layout-table name with its Role; kRoles is the only table that roleOfName consults.
struct RoleName
{
    std::string_view name;
    Role role;
};

/// The controls of the layout tables that have a command of their own, by name.
constexpr RoleName kRoles[] = {
    { "preset menu", Role::presetMenu },
    { "folder menu", Role::folderMenu },
    { "EDIT", Role::edit },
    { "ORIG", Role::orig },
    { "HELP", Role::help },
    { "ECS menu", Role::ecsMenu },
    { "MANAGER", Role::manager },
    { "back-screen area", Role::backArea },
    { "web-site area", Role::webArea },
    { "settings button", Role::settingsButton },
    { "reset to left", Role::resetLeft },
    { "reset to centre", Role::resetCentre },
    { "reset to right", Role::resetRight },
    { "reset limits", Role::resetLimits },
    { "full-frame area", Role::fullFrameArea },
    { "version readout", Role::versionReadout },
    { "Computer Keyboard switch", Role::keyboardSwitch },
    { "MIDI Preset switch", Role::midiPresetSwitch },
    { "MIDI Bank switch", Role::midiBankSwitch },
    { "External MIDI Capture switch", Role::midiCaptureSwitch },
    { "screen-size menu", Role::screenSizeMenu },
    { "preset-list mode radio", Role::listModeRadio },
    { "find mode radio", Role::findModeRadio },
    { "starred-only switch", Role::starSwitch },
    { "date-order switch", Role::dateOrderSwitch },
    { "search field", Role::searchField },
    { "FIND", Role::findButton },
    { "CLEAR", Role::clearButton },
};

// Searches all three screen tables, and it is constexpr so the check below runs at compile time.
constexpr bool inLayout (std::string_view name)
{
    for (const auto& c : skin::frontScreen)
        if (c.name == name)
            return true;
    for (const auto& c : skin::backScreen)
        if (c.name == name)
            return true;
    for (const auto& c : skin::managerScreen)
        if (c.name == name)
            return true;
    return false;
}

constexpr bool allRolesInLayout()
{
    for (const RoleName& r : kRoles)
        if (! inLayout (r.name))
            return false;
    return true;
}
// A misspelt or removed name in kRoles fails compilation instead of silently leaving its control
// with Role::none.
static_assert (allRolesInLayout(), "every named control is in the layout tables");

// Any name not listed in kRoles gets Role::none.
Role roleOfName (std::string_view name)
{
    for (const RoleName& r : kRoles)
        if (r.name == name)
            return r.role;
    return Role::none;
}

/// Vertical text offset of the preset and folder menus, by scale index.
constexpr int kCaptionTextOffset[skin::scaleCount] = { 0, 1, 2 };

// dynamic_cast yields null for a null view or a view of another type, so every as<> result below
// may be null.
template <typename T>
T* as (gui::View* v)
{
    return dynamic_cast<T*> (v);
}
} // namespace

EditorScreens::EditorScreens (ControlFactory& factory, int vendorVersion, PresetBrowser& browser)
{
    // Rows keep table order, and the first skin::sharedFrontRows table rows also go to
    // sharedViews, which manager() starts from. A row the factory could not make is skipped but
    // still counts toward i.
    for (std::size_t i = 0; i < skin::frontScreen.size(); ++i)
        if (gui::View* v = build (factory, skin::frontScreen[i], vendorVersion, browser))
        {
            frontViews.push_back (v);
            if (i < std::size_t (skin::sharedFrontRows))
                sharedViews.push_back (v);
        }
    for (const skin::ControlSpec& entry : skin::backScreen)
        if (gui::View* v = build (factory, entry, vendorVersion, browser))
            backViews.push_back (v);
    // These controls are adopted but put in no list; manager() reaches them through the named
    // pointers resolved below.
    for (const skin::ControlSpec& entry : skin::managerScreen)
        build (factory, entry, vendorVersion, browser);
    // When the button was made, adopt has just appended its Named record, so names.back() is that
    // button and is given Role::managerButton.
    for (std::size_t i = 0; i < managerButtons.size(); ++i)
    {
        const skin::ControlSpec entry = skin::managerButton (i);
        managerButtons[i] = as<gui::KickButton> (build (factory, entry, vendorVersion, browser));
        if (managerButtons[i] != nullptr)
            names.back().role = Role::managerButton;
    }
    folderList = as<TBankManager> (build (factory, skin::folderList, vendorVersion, browser));

    // withRole returns the first record with that role across every screen built above, and a
    // control that failed to build leaves its pointer null.
    listModeRadio = as<TRadioButton> (withRole (Role::listModeRadio));
    findModeRadio = as<TRadioButton> (withRole (Role::findModeRadio));
    starSwitch = as<TOnOff> (withRole (Role::starSwitch));
    dateOrderSwitch = as<TOnOff> (withRole (Role::dateOrderSwitch));
    searchField = as<gui::TextEdit> (withRole (Role::searchField));
    findButtonView = withRole (Role::findButton);
    clearButtonView = withRole (Role::clearButton);
    // The preset and find lists have no role, so they are found by type among all owned views; if
    // several match, the last one wins.
    for (const auto& view : owned)
    {
        if (auto* p = as<TPresetManager> (view.get()))
            presetList = p;
        if (auto* f = as<TFindManager> (view.get()))
            findList = f;
    }

    presetMenu = as<TOptionMenu> (withRole (Role::presetMenu));
    folderMenu = as<TOptionMenu> (withRole (Role::folderMenu));
    editButton = as<gui::KickButton> (withRole (Role::edit));
    resetButtons = { as<gui::KickButton> (withRole (Role::resetLeft)), as<gui::KickButton> (withRole (Role::resetCentre)),
                     as<gui::KickButton> (withRole (Role::resetRight)) };
    versionReadout = as<TReadout> (withRole (Role::versionReadout));
    screenSizeMenu = as<TOptionMenu> (withRole (Role::screenSizeMenu));
    backSwitches = { as<TOnOff> (withRole (Role::keyboardSwitch)), as<TOnOff> (withRole (Role::midiPresetSwitch)),
                     as<TOnOff> (withRole (Role::midiBankSwitch)), as<TOnOff> (withRole (Role::midiCaptureSwitch)) };
    // Meters are taken from the front screen in its order, at most four. The speed knob must also
    // carry the lazySpeed tag, and the pan and LFO displays keep the last view of their type.
    std::size_t meter = 0;
    for (gui::View* v : frontViews)
    {
        if (auto* m = as<TVu> (v); m != nullptr && meter < meters.size())
            meters[meter++] = m;
        if (auto* k = as<TKnob> (v); k != nullptr && k->getTag() == slot::lazySpeed)
            speedKnob = k;
        if (auto* p = as<THorizontalSlider> (v))
            panDisplay = p;
        if (auto* l = as<TLFOScreen> (v))
            lfoDisplay = l;
    }
}

// A null factory result is not recorded and yields null. Otherwise the view is owned and gets a
// Named record whose role comes from its layout name.
gui::View* EditorScreens::adopt (std::unique_ptr<gui::View> view, const skin::ControlSpec& entry)
{
    if (! view)
        return nullptr;
    gui::View* raw = view.get();
    owned.push_back (std::move (view));
    names.push_back ({ raw, roleOfName (entry.name), entry.tooltip, entry.detail });
    return raw;
}

// Starts from a copy of the shared front rows and skips null pointers. For example, with findMode
// true the order is: shared rows, both radios, manager buttons, search field, FIND, CLEAR, find
// list, folder list.
std::vector<gui::View*> EditorScreens::manager (bool findMode) const
{
    std::vector<gui::View*> views = sharedViews;
    const auto add = [&views] (gui::View* v) {
        if (v != nullptr)
            views.push_back (v);
    };
    add (listModeRadio);
    add (findModeRadio);
    for (gui::View* b : managerButtons)
        add (b);
    if (findMode)
    {
        add (searchField);
        add (findButtonView);
        add (clearButtonView);
        add (findList);
    }
    else
    {
        add (starSwitch);
        add (dateOrderSwitch);
        add (presetList);
    }
    add (folderList);
    return views;
}

// The null check stops a null view from matching a manager button slot whose control was never
// made.
int EditorScreens::managerButtonIndex (const gui::View* view) const noexcept
{
    for (std::size_t i = 0; i < managerButtons.size(); ++i)
        if (view != nullptr && managerButtons[i] == view)
            return int (i);
    return -1;
}

// Builds one layout row according to its kind and adopts it; it returns null when the factory
// fails or when the kind has no case.
gui::View* EditorScreens::build (ControlFactory& factory, const skin::ControlSpec& entry, int vendorVersion,
                                 PresetBrowser& browser)
{
    using K = skin::Kind;
    const gui::Color grey = colourOf (skin::colour::grey);
    switch (entry.kind)
    {
        case K::presetMenu:
        case K::folderMenu:
        {
            // Their entries come from the preset library (PresetMenus); they show the current names.
            const auto mode = entry.kind == K::presetMenu ? TOptionMenu::Mode::preset : TOptionMenu::Mode::folder;
            auto menu = factory.makeOptionMenu (entry, {}, mode, gui::Align::left, grey);
            // The offset depends on the factory's scale index: 0, 1 or 2 for index 0, 1 or 2.
            menu->setTextOffset (kCaptionTextOffset[factory.scaleIndex()]);
            return adopt (std::move (menu), entry);
        }
        case K::plainMenu:
        {
            // Plain menus tagged skin::tagEcsMenu get the ECS entries, and every other plain menu
            // gets the screen-size entries.
            const std::span<const std::string_view> entries =
                entry.tag == skin::tagEcsMenu ? std::span<const std::string_view> (skin::ecsMenuEntries)
                                             : std::span<const std::string_view> (skin::screenSizeEntries);
            return adopt (factory.makeOptionMenu (entry, entries, TOptionMenu::Mode::plain, gui::Align::center, grey), entry);
        }
        case K::parameterMenu:
        {
            auto menu = factory.makeParameterMenu (entry);
            // Only a menu that was made is listed; parameterMenu(slot) later finds it by its tag.
            if (menu)
                parameterMenuList.push_back (menu.get());
            return adopt (std::move (menu), entry);
        }
        case K::button: return adopt (factory.makeButton (entry), entry);
        // The second argument is false only for the full-frame area.
        case K::area: return adopt (factory.makeArea (entry, roleOfName (entry.name) != Role::fullFrameArea), entry);
        case K::switchControl: return adopt (factory.makeSwitch (entry), entry);
        case K::radio: return adopt (factory.makeRadio (entry), entry);
        case K::knob: return adopt (factory.makeKnob (entry), entry);
        case K::controlMenu: return adopt (factory.makeControlMenu (entry), entry);
        case K::meter: return adopt (factory.makeMeter (entry), entry);
        case K::panDisplay: return adopt (factory.makePanDisplay (entry), entry);
        case K::lfoDisplay: return adopt (factory.makeLfoDisplay (entry), entry);
        case K::readout: return adopt (factory.makeReadout (entry, versionReadoutText (vendorVersion)), entry);
        case K::textEdit: return adopt (factory.makeTextEdit (entry), entry);
        case K::presetList:
        case K::findList:
        case K::folderList: return adopt (factory.makeList (entry, browser), entry);
    }
    return nullptr;
}

// A view not built here, or null, gives null, so roleOf returns Role::none and the tool-tip
// getters return empty views.
const EditorScreens::Named* EditorScreens::named (const gui::View* view) const noexcept
{
    for (const Named& n : names)
        if (n.view == view)
            return &n;
    return nullptr;
}

Role EditorScreens::roleOf (const gui::View* view) const noexcept
{
    const Named* n = named (view);
    return n ? n->role : Role::none;
}

std::string_view EditorScreens::tooltipOf (const gui::View* view) const noexcept
{
    const Named* n = named (view);
    return n ? n->tooltip : std::string_view {};
}

std::string_view EditorScreens::tooltipDetailOf (const gui::View* view) const noexcept
{
    const Named* n = named (view);
    return n ? n->detail : std::string_view {};
}

// The first record in build order wins: front, back, manager table, manager buttons, then the
// folder list.
gui::View* EditorScreens::withRole (Role role) const noexcept
{
    for (const Named& n : names)
        if (n.role == role)
            return n.view;
    return nullptr;
}

// Only menus of the parameterMenu kind are searched, and the first one whose tag equals the slot
// wins.
TOptionMenu* EditorScreens::parameterMenu (int slot) const noexcept
{
    for (TOptionMenu* m : parameterMenuList)
        if (m->getTag() == slot)
            return m;
    return nullptr;
}
} // namespace kelvor
