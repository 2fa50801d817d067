#pragma once
// The factories of the editor's controls: each computes a control's rectangle
// from its layout numbers at the editor's scale (the rules of
// core/resources/SkinLayout.h), makes the control with the editor as its
// listener and registers it where the control follows the engine. A
// registered control of a parameter slot starts at the engine's value with
// the slot's default value as its own; any other starts at 0.

#include "core/editor/ControlRegistry.h"
#include "core/editor/EditorSkin.h"
#include "core/editor/TControlMenu.h"
#include "core/editor/THorizontalSlider.h"
#include "core/editor/TKnob.h"
#include "core/editor/TLFOScreen.h"
#include "core/editor/TManagerLists.h"
#include "core/editor/TOnOff.h"
#include "core/editor/TOptionMenu.h"
#include "core/editor/TRadioButton.h"
#include "core/editor/TReadout.h"
#include "core/editor/TVu.h"
#include "gui/Buttons.h"
#include "gui/TextEdit.h"

#include <memory>
#include <span>
#include <string_view>

namespace kelvor
{
class EditorEngine;

class ControlFactory
{
public:
    ControlFactory (gui::ControlListener& listener, EditorEngine& engine, const EditorSkin& skin, ControlRegistry& registry);

    /// A two-state switch; null without its bitmap. Registered with the parameter tool-tip.
    std::unique_ptr<TOnOff> makeSwitch (const skin::ControlSpec& entry);
    /// A momentary bitmap button (tag 9999); null without its bitmap. Registered.
    std::unique_ptr<gui::KickButton> makeButton (const skin::ControlSpec& entry);
    /// An invisible momentary button over an area (tag 9999). Registered unless told not to.
    std::unique_ptr<gui::KickButton> makeArea (const skin::ControlSpec& entry, bool registered = true);
    /// A radio button (tag 9999); null without its bitmap. Not registered.
    std::unique_ptr<TRadioButton> makeRadio (const skin::ControlSpec& entry);
    /// A parameter knob; null for a tag that is not a parameter slot.
    std::unique_ptr<TKnob> makeKnob (const skin::ControlSpec& entry);
    /// An option menu with its entries, registered with both flags.
    std::unique_ptr<TOptionMenu> makeOptionMenu (const skin::ControlSpec& entry, std::span<const std::string_view> entries,
                                                 TOptionMenu::Mode mode, gui::Align align, gui::Color text);
    /// The menu of a stepped parameter (its value names, centred, arrow
    /// zones, green); null for a continuous slot.
    std::unique_ptr<TOptionMenu> makeParameterMenu (const skin::ControlSpec& entry);
    std::unique_ptr<TVu> makeMeter (const skin::ControlSpec& entry);
    std::unique_ptr<THorizontalSlider> makePanDisplay (const skin::ControlSpec& entry);
    std::unique_ptr<TLFOScreen> makeLfoDisplay (const skin::ControlSpec& entry);
    std::unique_ptr<TControlMenu> makeControlMenu (const skin::ControlSpec& entry);
    std::unique_ptr<TReadout> makeReadout (const skin::ControlSpec& entry, std::string text);
    /// The search field: its initial text in the standard font, grey. Not registered.
    std::unique_ptr<gui::TextEdit> makeTextEdit (const skin::ControlSpec& entry);
    /// The manager screen's lists (preset list, search list, folder list by the entry's kind). Not registered.
    std::unique_ptr<gui::View> makeList (const skin::ControlSpec& entry, PresetBrowser& browser);

    int scaleIndex() const noexcept { return skin.scaleIndex(); }

    /// The value names of a stepped parameter slot (empty for any other slot).
    static std::span<const std::string_view> valueNames (int slot) noexcept;

private:
    gui::Rect bitmapRect (const skin::ControlSpec& entry) const;
    void enrol (gui::Control& control, bool menuIndexed, bool parameterTooltip);

    gui::ControlListener& listener;
    EditorEngine& engine;
    const EditorSkin& skin;
    ControlRegistry& registry;
};
} // namespace kelvor
