/*
 * Builds each editor control from a skin layout entry. The entry's box is turned into a rectangle
 * at the skin's current scale, the skin supplies bitmaps and fonts, and the control is created
 * with the shared listener. Controls that follow the engine go through enrol, which sets their
 * starting value and default and adds them to the registry. A control whose bitmap is missing, or
 * whose tag or kind is unusable, comes back null. The factory holds only references, so the
 * listener, engine, skin and registry must outlive it.
 */
#include "core/editor/ControlFactory.h"

#include "core/engine/EditorEngine.h"
#include "core/model/ParameterTable.h"

namespace kelvor
{
namespace
{
gui::Rect toRect (skin::Box b) { return gui::Rect::fromSize (b.x, b.y, b.w, b.h); }
// Tags 0 to kNumParams minus 1 are parameter slots. Any other tag marks a control with no
// parameter of its own.
bool isSlot (int tag) { return tag >= 0 && tag < kNumParams; }
} // namespace

ControlFactory::ControlFactory (gui::ControlListener& l, EditorEngine& e, const EditorSkin& s, ControlRegistry& r)
    : listener (l), engine (e), skin (s), registry (r)
{
}

// Only five stepped slots have names. Any other slot gets an empty span, which gives a menu with
// no entries.
std::span<const std::string_view> ControlFactory::valueNames (int slot) noexcept
{
    switch (slot)
    {
        case slot::quantization: return kQuantizationNames;
        case slot::springTime: return kSpringTimeNames;
        case slot::restPosition: return kRestPositionNames;
        case slot::lazyMode: return kLazyModeNames;
        case slot::lazyTrigger: return kLazyTriggerNames;
        default: return {};
    }
}

gui::Rect ControlFactory::bitmapRect (const skin::ControlSpec& entry) const
{
    return toRect (skin::bitmapBox (entry, skin.scaleIndex()));
}

// There are three starting states. A menu-indexed option menu on a slot gets the engine's step
// index, any other slot control gets the engine's value and default, and everything else gets 0
// for both. Registration happens last, in every case.
void ControlFactory::enrol (gui::Control& control, bool menuIndexed, bool parameterTooltip)
{
    const int tag = control.getTag();
    // An option menu enrolled with menuIndexed false falls through to the float value branch.
    if (auto* menu = dynamic_cast<TOptionMenu*> (&control); menu != nullptr && menuIndexed && isSlot (tag))
        menu->setCurrent (engine.stepIndex (tag));
    else if (isSlot (tag))
    {
        control.setDefaultValue (engine.defaultValue (tag));
        control.setValue (engine.getParameter (tag));
    }
    else
    {
        control.setDefaultValue (0.0f);
        control.setValue (0.0f);
    }
    registry.add (&control, menuIndexed, parameterTooltip);
}

std::unique_ptr<TOnOff> ControlFactory::makeSwitch (const skin::ControlSpec& entry)
{
    auto bitmap = skin.bitmap (entry.bitmap);
    if (! bitmap)
        return nullptr;
    // The switch keeps entry.tag, so it drives its parameter. Buttons and areas get tagNone
    // instead.
    auto control = std::make_unique<TOnOff> (bitmapRect (entry), &listener, entry.tag, std::move (bitmap));
    enrol (*control, false, true);
    return control;
}

std::unique_ptr<gui::KickButton> ControlFactory::makeButton (const skin::ControlSpec& entry)
{
    auto bitmap = skin.bitmap (entry.bitmap);
    if (! bitmap)
        return nullptr;
    // Because of tagNone, enrol takes the non-slot branch and the button starts at 0.
    auto control = std::make_unique<gui::KickButton> (bitmapRect (entry), &listener, skin::tagNone, std::move (bitmap));
    enrol (*control, false, false);
    return control;
}

std::unique_ptr<gui::KickButton> ControlFactory::makeArea (const skin::ControlSpec& entry, bool registered)
{
    // An area sized by a bitmap (the back screen's full-frame area) takes that bitmap's size.
    gui::Rect r = toRect (skin::plainBox (entry, skin.scaleIndex()));
    // This applies only when the entry's width is 0 and it names a bitmap. If that bitmap is
    // unknown, the plain box is kept. For example, a zero-width entry at (10, 20) with an 800 by
    // 600 bitmap becomes 800 by 600 at (10, 20).
    if (entry.w == 0 && entry.bitmap != 0)
        if (const skin::BitmapSpec* b = skin::findBitmap (entry.bitmap))
            r = gui::Rect::fromSize (r.left, r.top, b->widthAt (skin.scaleIndex()), b->heightAt (skin.scaleIndex()));
    auto control = std::make_unique<gui::KickButton> (r, &listener, skin::tagNone);
    if (registered)
        enrol (*control, false, false);
    return control;
}

std::unique_ptr<TRadioButton> ControlFactory::makeRadio (const skin::ControlSpec& entry)
{
    auto bitmap = skin.bitmap (entry.bitmap);
    if (! bitmap)
        return nullptr;
    // Radios skip enrol, so their value is left as constructed and the registry never updates
    // them.
    return std::make_unique<TRadioButton> (bitmapRect (entry), &listener, skin::tagNone, std::move (bitmap));
}

std::unique_ptr<TKnob> ControlFactory::makeKnob (const skin::ControlSpec& entry)
{
    // Both the tag and the knob kind are checked before knobKinds is indexed, so a bad layout
    // entry yields null rather than out-of-range access.
    if (! isSlot (entry.tag) || entry.knobKind < 0 || entry.knobKind >= (int) skin::knobKinds.size())
        return nullptr;
    const skin::KnobKind& kind = skin::knobKinds[std::size_t (entry.knobKind)];
    TKnob::Look look;
    look.ring = skin.bitmap (kind.ring);
    look.body = skin.bitmap (kind.body);
    if (! look.ring || ! look.body)
        return nullptr;
    const std::size_t s = std::size_t (skin.scaleIndex());
    look.text = { skin.standardFont(), colourOf (kind.greenLabel ? skin::colour::green : skin::colour::grey), gui::Align::center };
    look.labelWidthExtra = skin.truncScaled (float (entry.labelWidth));
    // std::array::at throws if the scale index is outside the array.
    look.labelShift = entry.labelShift.at (skin.scaleIndex());
    look.labelHeight = skin::knobLabelHeight[s];
    look.labelOverlap = skin::knobLabelOverlap[s];
    // The ring bitmap holds the knob's frames stacked vertically. If kFrames were 64, a 3200-pixel
    // ring would give 50-pixel frames, and the box is sized from one frame.
    const int frameHeight = look.ring->height() / TKnob::kFrames;
    const gui::Rect r = toRect (skin::knobBox (entry, skin.scaleIndex(), look.ring->width(), frameHeight));
    auto control = std::make_unique<TKnob> (r, &listener, entry.tag, std::move (look), std::string (entry.label));
    enrol (*control, false, true);
    return control;
}

std::unique_ptr<TOptionMenu> ControlFactory::makeOptionMenu (const skin::ControlSpec& entry,
                                                             std::span<const std::string_view> entries,
                                                             TOptionMenu::Mode mode, gui::Align align, gui::Color text)
{
    TOptionMenu::Look look;
    look.text = { skin.standardFont(), text, align };
    look.arrowLeft = skin.bitmap (skin::id::arrowLeft);
    look.arrowRight = skin.bitmap (skin::id::arrowRight);
    look.arrowZone = skin.truncScaled (float (skin::menuArrowZone));
    auto menu = std::make_unique<TOptionMenu> (toRect (skin::menuBox (entry, skin.scaleIndex())), &listener, entry.tag, mode,
                                               std::move (look));
    for (std::string_view e : entries)
        menu->addEntry (std::string (e));
    // Every option menu is enrolled menu-indexed, so one on a slot starts at the engine's step
    // index, not a float value.
    enrol (*menu, true, true);
    return menu;
}

std::unique_ptr<TOptionMenu> ControlFactory::makeParameterMenu (const skin::ControlSpec& entry)
{
    // A step count of -1 marks a continuous slot, which has no menu.
    if (! isSlot (entry.tag) || engine.stepCount (entry.tag) == -1)
        return nullptr;
    const auto names = valueNames (entry.tag);
    // Only as many names as there are steps are listed. Four names with a step count of 3 give the
    // first three, and a slot without names gives an empty menu.
    const auto count = std::min<std::size_t> (names.size(), std::size_t (engine.stepCount (entry.tag)));
    return makeOptionMenu (entry, names.first (count), TOptionMenu::Mode::parameterArrows, gui::Align::center,
                           colourOf (skin::colour::green));
}

std::unique_ptr<TVu> ControlFactory::makeMeter (const skin::ControlSpec& entry)
{
    // The meter is neither enrolled nor null-checked, so a missing bitmap is passed on.
    return std::make_unique<TVu> (bitmapRect (entry), skin.bitmap (entry.bitmap));
}

std::unique_ptr<THorizontalSlider> ControlFactory::makePanDisplay (const skin::ControlSpec& entry)
{
    THorizontalSlider::Look look;
    look.ball = skin.bitmap (skin::id::ball);
    look.ghost = skin.bitmap (skin::id::ghostBall);
    look.labels = { skin.standardFont(), colourOf (skin::colour::green), gui::Align::center };
    look.scaleIndex = skin.scaleIndex();
    auto pan = std::make_unique<THorizontalSlider> (toRect (skin::plainBox (entry, skin.scaleIndex())), &listener, entry.tag,
                                                    std::move (look));
    enrol (*pan, false, false);
    return pan;
}

std::unique_ptr<TLFOScreen> ControlFactory::makeLfoDisplay (const skin::ControlSpec& entry)
{
    // The LFO screen gets no tag argument, but it is enrolled so the registry tracks it.
    auto lfo = std::make_unique<TLFOScreen> (toRect (skin::plainBox (entry, skin.scaleIndex())), &listener);
    enrol (*lfo, false, false);
    return lfo;
}

std::unique_ptr<TControlMenu> ControlFactory::makeControlMenu (const skin::ControlSpec& entry)
{
    // Control menus are not enrolled, so the registry does not drive them.
    return std::make_unique<TControlMenu> (toRect (skin::plainBox (entry, skin.scaleIndex())), &listener);
}

std::unique_ptr<TReadout> ControlFactory::makeReadout (const skin::ControlSpec& entry, std::string text)
{
    // A readout has no listener. It shows fixed text in the readout font, dark and left-aligned.
    const gui::TextStyle style { skin.readoutFont(), colourOf (skin::colour::dark), gui::Align::left };
    return std::make_unique<TReadout> (toRect (skin::plainBox (entry, skin.scaleIndex())), style, std::move (text));
}

std::unique_ptr<gui::TextEdit> ControlFactory::makeTextEdit (const skin::ControlSpec& entry)
{
    // The field takes entry.label as its initial text and entry.bitmap as its background.
    auto field = std::make_unique<gui::TextEdit> (toRect (skin::plainBox (entry, skin.scaleIndex())), &listener, entry.tag,
                                                  std::string (entry.label), skin.bitmap (entry.bitmap));
    field->setFont (skin.standardFont());
    field->setFontColor (colourOf (skin::colour::searchText));
    return field;
}

std::unique_ptr<gui::View> ControlFactory::makeList (const skin::ControlSpec& entry, PresetBrowser& browser)
{
    const gui::Rect r = toRect (skin::plainBox (entry, skin.scaleIndex()));
    // Any other kind gives null, so the caller must check the result.
    switch (entry.kind)
    {
        case skin::Kind::presetList: return std::make_unique<TPresetManager> (r, browser, skin);
        case skin::Kind::findList: return std::make_unique<TFindManager> (r, browser, skin);
        case skin::Kind::folderList: return std::make_unique<TBankManager> (r, browser, skin);
        default: return nullptr;
    }
}
} // namespace kelvor
