#pragma once
// The controls of the editor's screens for one opening of the window, built
// from the layout tables of core/resources/SkinLayout.h by the factories, in
// the order each screen adds them. The object owns the controls (the frame
// only lists the views of the screen shown) and names the ones the editor
// talks to: each control's role decides what its changes do, and the layout
// table gives its fixed tool-tip.
//
// The manager screen shares the front screen's first sixteen rows (menus,
// EDIT, ORIG, HELP, ECS, BYPASS, MANAGER, Volume, the logo areas, the
// settings button and the meters).

#include "core/editor/ControlFactory.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor
{
/// What a control does when it changes (the rows of the editor's command table).
enum class Role
{
    none, ///< a parameter control: its change sets its parameter
    presetMenu,
    folderMenu,
    edit,
    orig,
    help,
    ecsMenu,
    manager,
    backArea,
    webArea,
    settingsButton,
    resetLeft,
    resetCentre,
    resetRight,
    resetLimits,
    fullFrameArea,
    versionReadout,
    keyboardSwitch,
    midiPresetSwitch,
    midiBankSwitch,
    midiCaptureSwitch,
    screenSizeMenu,
    listModeRadio,
    findModeRadio,
    starSwitch,
    dateOrderSwitch,
    searchField,
    findButton,
    clearButton,
    managerButton ///< one of the seventeen: managerButtonIndex says which
};

class EditorScreens
{
public:
    EditorScreens (ControlFactory& factory, int vendorVersion, PresetBrowser& browser);

    /// Views in the order each screen adds them.
    const std::vector<gui::View*>& front() const noexcept { return frontViews; }
    const std::vector<gui::View*>& managerShared() const noexcept { return sharedViews; }
    const std::vector<gui::View*>& back() const noexcept { return backViews; }
    /// The manager screen's views in the order it adds them, for a mode (list or find).
    std::vector<gui::View*> manager (bool findMode) const;
    /// Every view of every screen.
    const std::vector<std::unique_ptr<gui::View>>& all() const noexcept { return owned; }

    Role roleOf (const gui::View* view) const noexcept;
    /// The fixed tool-tip of a view ("" for none), and its detail.
    std::string_view tooltipOf (const gui::View* view) const noexcept;
    std::string_view tooltipDetailOf (const gui::View* view) const noexcept;
    /// The first view with a role (null when its control could not be made).
    gui::View* withRole (Role role) const noexcept;
    /// Which of the seventeen manager buttons a view is (0 … 16), or -1.
    int managerButtonIndex (const gui::View* view) const noexcept;

    // Named controls the idle cycle and the commands use.
    TOptionMenu* presetMenu = nullptr;
    TOptionMenu* folderMenu = nullptr;
    gui::KickButton* editButton = nullptr;
    std::array<gui::KickButton*, 3> resetButtons {}; ///< left, centre, right
    std::array<TVu*, 4> meters {};                   ///< input L, input R, output L, output R
    TKnob* speedKnob = nullptr;
    THorizontalSlider* panDisplay = nullptr;
    TLFOScreen* lfoDisplay = nullptr;
    TReadout* versionReadout = nullptr;
    TOptionMenu* screenSizeMenu = nullptr;
    /// Keyboard, MIDI Preset, MIDI Bank, External MIDI Capture.
    std::array<TOnOff*, 4> backSwitches {};
    // The manager screen's own controls.
    TRadioButton* listModeRadio = nullptr;
    TRadioButton* findModeRadio = nullptr;
    TOnOff* starSwitch = nullptr;
    TOnOff* dateOrderSwitch = nullptr;
    gui::TextEdit* searchField = nullptr;
    TPresetManager* presetList = nullptr;
    TFindManager* findList = nullptr;
    TBankManager* folderList = nullptr;
    std::array<gui::KickButton*, skin::managerButtonX.size()> managerButtons {};
    /// The menu of a stepped parameter slot, or null.
    TOptionMenu* parameterMenu (int slot) const noexcept;
    const std::vector<TOptionMenu*>& parameterMenus() const noexcept { return parameterMenuList; }

private:
    struct Named
    {
        gui::View* view;
        Role role;
        std::string_view tooltip;
        std::string_view detail;
    };

    gui::View* build (ControlFactory& factory, const skin::ControlSpec& entry, int vendorVersion, PresetBrowser& browser);
    gui::View* adopt (std::unique_ptr<gui::View> view, const skin::ControlSpec& entry);
    const Named* named (const gui::View* view) const noexcept;

    std::vector<std::unique_ptr<gui::View>> owned;
    std::vector<Named> names;
    std::vector<gui::View*> frontViews, sharedViews, backViews;
    gui::View* findButtonView = nullptr;
    gui::View* clearButtonView = nullptr;
    std::vector<TOptionMenu*> parameterMenuList;
};
} // namespace kelvor
