/*
 * Implements the pan display. The ball's position (0..1) is the control's own value, while the two
 * limits are read from and written to the engine by slot. onMouseDown picks a ball drag, a limit
 * drag, a reset or the menu; onMouseMoved and onMouseUp carry the drag on and close it. ballRect
 * and ghostRect turn values into pixels kept between the limits, and draw records where it put
 * them so enginePositionUpdate can invalidate just those areas. limitEdit, partnerEdit and
 * ballPushed record which host gestures are open, so every path that ends a press closes exactly
 * those.
 */
#include "core/editor/THorizontalSlider.h"

#include "core/editor/myFrame.h"
#include "core/editor/uEditor.h"
#include "core/model/ParameterTable.h"
#include "core/resources/SkinLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvor
{
namespace
{
float clampTo (float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Only left plus control with no other modifier counts, but any double click counts whatever the
// modifiers.
bool resetClick (gui::Buttons b) { return b == (gui::mouse::left | gui::mouse::control) || (b & gui::mouse::doubleClick); }
} // namespace

THorizontalSlider::THorizontalSlider (const gui::Rect& size, gui::ControlListener* listener, int tag, Look l)
    : gui::Control (size, listener, tag, l.ball), look (std::move (l)), f (skin::scaleFactor (look.scaleIndex))
{
    // The ball's left edge runs over travel pixels and each limit over span, half the width left
    // after one ball. For example, width 400, handle 96 and margin 10 give travel 294 and span
    // 152.
    handle = int (float (skin::panHandle) * f);
    // The scale index is clamped so it cannot read outside panMargin.
    const int margin = skin::panMargin[std::size_t (std::clamp (look.scaleIndex, 0, skin::scaleCount - 1))];
    travel = float (size.width() - handle - margin);
    span = (size.width() - handle) / 2;
}

float THorizontalSlider::limitValue (int slot) const
{
    uEditor* editor = editorOf (*this);
    // Without an editor the limits read as fully open: left 0, right 1.
    return editor ? editor->engine().getParameter (slot) : (slot == slot::disruptLeft ? 0.0f : 1.0f);
}

float THorizontalSlider::quantized (float position) const
{
    uEditor* editor = editorOf (*this);
    const int q = editor ? editor->engine().stepIndex (slot::quantization) : 0;
    // Index 0 or one outside the divisor table means no quantization. For example, divisor 4 and
    // position 0.3 give floor(1.2 + 0.5) / 4 = 0.25.
    if (q <= 0 || q >= (int) kQuantizationDivisors.size())
        return position;
    const float n = float (kQuantizationDivisors[std::size_t (q)]);
    return std::floor (position * n + 0.5f) / n;
}

int THorizontalSlider::leftLineX() const
{
    // Offset by half a ball so that limit 0 lies on the centre of the leftmost ball. The right
    // line starts span pixels further on.
    return getRect().left + handle / 2 + int (limitValue (slot::disruptLeft) * float (span));
}

int THorizontalSlider::rightLineX() const
{
    return getRect().left + handle / 2 + span + int (limitValue (slot::disruptRight) * float (span));
}

std::string THorizontalSlider::leftLabel() const
{
    if (! (draggingLimit || hover))
        return "L";
    // The left limit counts from the other end: 0 shows "100%" and 1 shows "0%".
    return "L :" + std::to_string (int (100.0f - 100.0f * limitValue (slot::disruptLeft))) + "%";
}

std::string THorizontalSlider::rightLabel() const
{
    if (! (draggingLimit || hover))
        return "R";
    return "R : " + std::to_string (int (100.0f * limitValue (slot::disruptRight))) + "%";
}

void THorizontalSlider::followStep()
{
    uEditor* editor = editorOf (*this);
    // While the user holds the ball, it stays under the pointer instead of the engine's value.
    if (editor == nullptr || draggingBall)
        return;
    const float v = clampTo (editor->engine().getParameter (slot::disruptAmount), 0.0f, 1.0f);
    // A change below 0.001 is ignored, so drift alone does not move the ball. setValue here sends
    // nothing to the host.
    if (std::fabs (v - ball) >= 0.001f)
    {
        ball = v;
        setValue (v);
    }
}

void THorizontalSlider::enginePositionUpdate (float position, int frameNumber)
{
    // The same frame number twice does nothing, so the ball turns one frame per new number.
    if (frameNumber == lastFrameTick)
        return;
    lastFrameTick = frameNumber;
    enginePosition = quantized (position);
    frame = (frame + 1) % skin::ballAnimatedFrames;
    gui::Frame* f = getFrame();
    // A dirty control is redrawn in full, so there are no separate areas to add.
    if (f == nullptr || isDirty())
        return; // drawn whole anyway
    // Each area joins where the ball was drawn and where it will be, so the old image is erased
    // and the new one drawn.
    for (const gui::Rect& r : { drawnGhost.united (ghostRect()), drawnBall.united (ballRect()) })
        f->invalidRect (r);
}

gui::Rect THorizontalSlider::ghostRect() const
{
    const gui::Rect& r = getRect();
    // The engine's -1..1 is mapped to 0..1, then clamped between left·0.5 and right·0.5 + 0.5. For
    // example, position -1 with left limit 0.4 gives 0.2 of travel.
    const float g = clampTo (enginePosition * 0.5f + 0.5f, limitValue (slot::disruptLeft) * 0.5f,
                             limitValue (slot::disruptRight) * 0.5f + 0.5f);
    return gui::Rect::fromSize (r.left + int (g * travel), r.top, look.ghost ? look.ghost->width() : handle, handle);
}

gui::Rect THorizontalSlider::ballRect() const
{
    const gui::Rect& r = getRect();
    // The value is mapped to -1..1 so it is quantized like the engine, then mapped back and kept
    // between the limits.
    const float p = quantized (getValue() * 2.0f - 1.0f);
    const float u = clampTo (p * 0.5f + 0.5f, limitValue (slot::disruptLeft) * 0.5f, limitValue (slot::disruptRight) * 0.5f + 0.5f);
    return gui::Rect::fromSize (r.left + int (u * travel), r.top, handle, handle);
}

void THorizontalSlider::hoverTest (gui::Point mouse, const gui::View* underMouse)
{
    bool now = false;
    // There is no hover while the ball is held, or while another view is under the pointer.
    if (! draggingBall && (underMouse == nullptr || underMouse == this))
    {
        const int reach = px (24);
        const int foot = getRect().bottom - px (16);
        // The pointer counts as near within 24 scaled pixels of either line, measured at the
        // line's foot 16 scaled pixels above the bottom.
        const bool nearLine = std::abs (mouse.x - leftLineX()) <= reach || std::abs (mouse.x - rightLineX()) <= reach;
        now = nearLine && std::abs (mouse.y - foot) <= reach;
    }
    // The control is redrawn only when hover actually changes.
    if (now != hover)
    {
        hover = now;
        setDirty();
    }
}

void THorizontalSlider::draw (gui::DrawContext& dc)
{
    if (editorOf (*this) == nullptr || ! look.ball || ! look.ghost)
        return;
    const gui::Rect& r = getRect();
    const int foot = r.bottom - px (16);
    const int xl = leftLineX(), xr = rightLineX();

    // The 0.1 keeps a product such as 2.9999 from truncating to 1 pixel less.
    dc.setLineWidth (int (2.0f * f + 0.1f));
    dc.setFrameColor (look.labels.colour);
    dc.setLineStyle (gui::LineStyle::dashed);
    dc.drawLine ({ xl, r.top }, { xl, foot });
    dc.drawLine ({ xr, r.top }, { xr, foot });
    dc.setLineStyle (gui::LineStyle::solid);

    gui::TextStyle left = look.labels, right = look.labels;
    left.align = gui::Align::right;
    right.align = gui::Align::left;
    // The left label ends 2 pixels right of its line and the right label starts 2 pixels left of
    // its line, each 48 scaled pixels wide.
    left.draw (dc, leftLabel(), { xl - px (46), foot, xl - px (46) + px (48), r.bottom });
    right.draw (dc, rightLabel(), { xr - px (2), foot, xr - px (2) + px (48), r.bottom });

    // These rectangles are what enginePositionUpdate invalidates on the next frame.
    drawnGhost = ghostRect();
    dc.drawBitmap (*look.ghost, drawnGhost);
    drawnBall = ballRect();
    // The source y offset selects frame k of the vertical film strip at handle·k.
    dc.drawBitmap (*look.ball, drawnBall, { 0, handle * frame });
}

gui::MouseResult THorizontalSlider::onMouseDown (gui::Point p, gui::Buttons buttons)
{
    // Cleared before any early return, so a stale drag cannot continue after a refused press.
    draggingBall = false;
    uEditor* editor = editorOf (*this);
    if (editor == nullptr || ! getMouseEnabled())
        return gui::MouseResult::handledNoFurtherEvents;
    draggingLimit = false;
    leftSelected = false;
    EditorEngine& engine = editor->engine();
    const gui::Rect& r = getRect();

    // The right button opens the control menu anywhere on the display; only
    // the left button moves the ball or a limit.
    if (buttons & gui::mouse::right)
    {
        editor->openParameterControlMenu (*this, p);
        return gui::MouseResult::handledNoFurtherEvents;
    }
    if (! (buttons & gui::mouse::left))
        return gui::MouseResult::handledNoFurtherEvents;

    // Presses within 15 scaled pixels of the top or 30 of the bottom work on the limits.
    if (float (p.y - r.top) < 15.0f * f || float (r.bottom - p.y) < 30.0f * f)
    {
        if (resetClick (buttons))
        {
            // Both limits are reset inside one gesture: the left is opened with the right as its
            // partner.
            beginLimitEdit (slot::disruptLeft, true);
            engine.setToDefault (slot::disruptLeft);
            engine.setToDefault (slot::disruptRight);
            endLimitEdit();
            return gui::MouseResult::handledNoFurtherEvents;
        }
        draggingLimit = true;
        // The left half, up to span plus half a ball, selects the left limit.
        leftSelected = p.x - r.left < span + handle / 2;
        beginLimitEdit (leftSelected ? slot::disruptLeft : slot::disruptRight, engine.isOn (slot::leftRightLock));
        // Moving at once puts the limit under the pointer on the press itself.
        onMouseMoved (p, buttons);
        return gui::MouseResult::handled;
    }

    // In lazy mode the ball refuses everything here, including the reset click.
    if (engine.isOn (slot::lazyModeOn))
        return gui::MouseResult::handledNoFurtherEvents;
    if (resetClick (buttons))
    {
        beginEdit();
        const float before = getValue();
        // The rest target comes from the "restPosition" step; the host hears of it only if the
        // value changed.
        setValue (kRestPositionTargets[std::size_t (engine.stepIndex (slot::restPosition))]);
        if (getValue() != before)
            notifyValueChanged();
        endEdit();
        return gui::MouseResult::handledNoFurtherEvents;
    }

    // The spring is stopped so it does not pull the ball while the user holds it.
    engine.stopSpring();
    // The ball's centre jumps to the pointer.
    ball = travel > 0.0f ? clampTo ((float (p.x - r.left) - float (look.ghost->width() / 2)) / travel, 0.0f, 1.0f) : 0.5f;
    setValue (ball);
    draggingBall = true;
    lastX = p.x;
    // The engine's current value is used, so the first move sends the press's jump whenever it
    // differs.
    lastSent = engine.getParameter (slot::disruptAmount);
    beginEdit();
    onMouseMoved (p, buttons);
    return gui::MouseResult::handled;
}

void THorizontalSlider::beginLimitEdit (int limit, bool withPartner)
{
    gui::Frame* frame = getFrame();
    if (frame == nullptr)
        return;
    limitEdit = limit;
    // The partner is always the other limit.
    partnerEdit = withPartner ? (limit == slot::disruptLeft ? slot::disruptRight : slot::disruptLeft) : -1;
    frame->beginEdit (limitEdit);
    if (partnerEdit >= 0)
        frame->beginEdit (partnerEdit);
}

void THorizontalSlider::endLimitEdit()
{
    gui::Frame* frame = getFrame();
    if (frame != nullptr && limitEdit >= 0)
    {
        // The gestures are closed in the reverse order of opening.
        if (partnerEdit >= 0)
            frame->endEdit (partnerEdit);
        frame->endEdit (limitEdit);
    }
    limitEdit = partnerEdit = -1;
    // The ball the limits pushed along was part of the same gesture.
    if (ballPushed)
    {
        ballPushed = false;
        endEdit();
    }
}

gui::MouseResult THorizontalSlider::onMouseMoved (gui::Point p, gui::Buttons buttons)
{
    if (! draggingBall && ! draggingLimit)
        return gui::MouseResult::notHandled;
    uEditor* editor = editorOf (*this);
    if (editor == nullptr || ! (buttons & gui::mouse::left))
        return gui::MouseResult::handled;
    EditorEngine& engine = editor->engine();
    const gui::Rect& r = getRect();

    if (draggingLimit)
    {
        ball = engine.getParameter (slot::disruptAmount);
        // The left limit is measured from half a ball in and the right from span further on, so
        // each runs 0..1 over span pixels.
        const int base = leftSelected ? handle / 2 : handle / 2 + span;
        const float a = span > 0 ? clampTo (float (p.x - r.left - base) / float (span), 0.0f, 1.0f) : 0.0f;
        // The host hears the limits as they move (inside the gesture the press
        // began), so its parameter view and automation keep up with them.
        if (limitEdit >= 0)
            engine.setParameterAutomated (limitEdit, a);
        if (partnerEdit >= 0)
            engine.setParameterAutomated (partnerEdit, 1.0f - a);
        // Limits that close in push the ball between them.
        ball = clampTo (ball, limitValue (slot::disruptLeft) * 0.5f, limitValue (slot::disruptRight) * 0.5f + 0.5f);
        const float before = getValue();
        setValue (ball);
        if (getValue() != before)
        {
            // The first push opens the ball's gesture; endLimitEdit closes it.
            if (! ballPushed)
            {
                ballPushed = true;
                beginEdit();
            }
            notifyValueChanged();
        }
    }
    else
    {
        // A ball drag is relative: pixels moved divided by travel. Shift makes it 20 times finer.
        float a = travel > 0.0f ? float (p.x - lastX) / travel : 0.0f;
        if (buttons & gui::mouse::shift)
            a *= 0.05f;
        ball = clampTo (ball + a, 0.0f, 1.0f);
        ball = clampTo (ball, limitValue (slot::disruptLeft) * 0.5f, limitValue (slot::disruptRight) * 0.5f + 0.5f);
        setValue (ball);
        // Compared with what the engine last got, so the jump of the press
        // reaches it even before the pointer moves.
        if (ball != lastSent)
        {
            lastSent = ball;
            notifyValueChanged();
        }
        // The x is remembered so the next move adds only its own distance.
        lastX = p.x;
    }
    setDirty();
    return gui::MouseResult::handled;
}

gui::MouseResult THorizontalSlider::onMouseUp (gui::Point, gui::Buttons)
{
    if (! draggingBall && ! draggingLimit)
        return gui::MouseResult::notHandled;
    const bool wasBall = draggingBall;
    draggingBall = false;
    draggingLimit = false;
    // The ball's gesture closes first, then any limit gesture, then the spring starts on every
    // drag release.
    if (wasBall)
        endEdit();
    endLimitEdit();
    setDirty();
    if (uEditor* editor = editorOf (*this))
        editor->engine().startSpring();
    return gui::MouseResult::handled;
}

void THorizontalSlider::mouseCaptureLost()
{
    // Taken away mid-drag (the window closes): the host hears the gestures
    // end; nothing else happens.
    if (draggingBall && isEditing())
        endEdit();
    draggingBall = false;
    draggingLimit = false;
    endLimitEdit();
}

bool THorizontalSlider::onWheel (gui::Point, float distance, gui::Buttons)
{
    uEditor* editor = editorOf (*this);
    if (editor == nullptr)
        return false;
    EditorEngine& engine = editor->engine();
    // The wheel is declined in lazy mode or while a spring time is set, so the event can go
    // elsewhere.
    if (engine.isOn (slot::lazyModeOn) || engine.stepIndex (slot::springTime) != springStep::off)
        return false;
    // Only the sign counts: one step per event, and none for a zero distance.
    engine.nudgeParameter (slot::disruptAmount, distance > 0.0f ? 1 : (distance < 0.0f ? -1 : 0));
    setDirty();
    return true;
}
} // namespace kelvor
