/*
 * Draws a knob from its ring and body film strips at the frame for the current value, then its
 * label and the editor's value text below. Presses are sorted into the control menu, a reset to
 * default or a drag. An edit gesture opens on every accepted press, and each path that does not
 * drag closes it at once.
 */
#include "core/editor/TKnob.h"

#include "core/editor/myFrame.h"
#include "core/editor/uEditor.h"
#include "core/resources/SkinLayout.h"

namespace kelvor
{
TKnob::TKnob (const gui::Rect& size, gui::ControlListener* listener, int tag, Look l, std::string text)
    : gui::AnimKnob (size, listener, tag, l.ring, kFrames), look (std::move (l))
{
    // With shift, a drag moves 50 times finer than normal.
    setFineFactor (kFineFactor);
    setLabel (std::move (text));
}

void TKnob::setLabel (std::string text)
{
    label = text.empty() ? std::string (" ") : std::move (text);
    setDirty();
}

void TKnob::setLabelColour (gui::Color c)
{
    look.text.colour = c;
    setDirty();
}

void TKnob::draw (gui::DrawContext& dc)
{
    uEditor* editor = editorOf (*this);
    if (editor == nullptr || ! look.ring || ! look.body)
        return;
    const gui::Rect& r = getRect();
    const int a = getFrameHeight();
    // Frame k of each vertical strip starts at y = k·frame height; both strips use the same frame.
    const gui::Point source { 0, frameForValue() * a };
    // The image starts half of labelWidthExtra in, which centres it over the wider label area.
    const gui::Rect image = gui::Rect::fromSize (r.left + look.labelWidthExtra / 2, r.top, look.ring->width(), a);
    dc.drawBitmap (*look.ring, image, source);
    dc.drawBitmap (*look.body, image, source);

    // The label overlaps the image's bottom by labelOverlap pixels, and the value line starts 1
    // pixel below the label.
    const int labelTop = r.top + a - look.labelOverlap;
    look.text.draw (dc, label, { r.left + look.labelShift, labelTop, r.right + look.labelShift, labelTop + look.labelHeight });
    const int valueTop = labelTop + look.labelHeight + 1;
    look.text.draw (dc, editor->parameterDisplay (getTag()), { r.left, valueTop, r.right, valueTop + look.labelHeight });
}

gui::MouseResult TKnob::onMouseDown (gui::Point p, gui::Buttons buttons)
{
    uEditor* editor = editorOf (*this);
    // The two text lines below the image take no clicks.
    if (editor == nullptr || ! getMouseEnabled() || getTag() == skin::tagNone || p.y > getRect().top + getFrameHeight())
        return gui::MouseResult::handledNoFurtherEvents;
    // The gesture is opened before the press is sorted, so every early return must end it.
    beginEdit();
    if (buttons & (gui::mouse::right | gui::mouse::command))
    {
        editor->openParameterControlMenu (*this, p);
        endEdit();
        return gui::MouseResult::handledNoFurtherEvents;
    }
    if (buttons == (gui::mouse::left | gui::mouse::control) || (buttons & gui::mouse::doubleClick))
    {
        const float before = getValue();
        setValue (getDefaultValue());
        // The host is told only when the reset actually changed the value.
        if (getValue() != before)
            notifyValueChanged();
        endEdit();
        return gui::MouseResult::handledNoFurtherEvents;
    }
    if (! (buttons & gui::mouse::left))
    {
        endEdit();
        return gui::MouseResult::handledNoFurtherEvents;
    }
    // Only a left press without the reset or menu modifiers reaches the drag, which leaves the
    // gesture open.
    startDrag (p, buttons);
    return gui::MouseResult::handled;
}
} // namespace kelvor
