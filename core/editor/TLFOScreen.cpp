/*
 * Draws one cycle of the lazy modulator's shape and a line at the pan position. A drag, the wheel
 * or a reset click changes the phase parameter, which is read from and written to the engine
 * rather than kept as the control's value. curveAt turns a column into a cycle position from the
 * mode's start phase plus the phase, evaluates the shape there and lifts it into the box with
 * margins; draw joins those heights into a staircase. A press opens a host edit gesture on the
 * phase slot and the release closes it, with editing keeping the two paired.
 */
#include "core/editor/TLFOScreen.h"

#include "core/editor/myFrame.h"
#include "core/editor/EditorSkin.h"
#include "core/editor/uEditor.h"
#include "core/engine/LazyTables.h"
#include "core/resources/SkinLayout.h"

#include <algorithm>
#include <cmath>

namespace kelvor
{
namespace
{
constexpr float kTwoPi = 6.2831853f;
/// The curve keeps a little room at the top and bottom of the box.
constexpr float kCurveMargin = 0.05f;

// Mode indices 8 and above, taken after validLazyMode, are saws and get a jump line.
bool isSaw (int mode) { return validLazyMode (mode) >= 8; }
} // namespace

TLFOScreen::TLFOScreen (const gui::Rect& size, gui::ControlListener* listener) : gui::Control (size, listener, skin::tagNone)
{
    setDefaultValue (0.0f);
}

void TLFOScreen::frameTick (int frameNumber)
{
    // A new frame number causes exactly one redraw.
    if (frameNumber == lastFrame)
        return;
    lastFrame = frameNumber;
    setDirty();
}

float TLFOScreen::heightOf (float shapeValue)
{
    // For example, shape 0 gives 0.05, 1 gives 0.95 and 0.5 stays 0.5.
    return kCurveMargin + (1.0f - 2.0f * kCurveMargin) * shapeValue;
}

std::pair<float, float> TLFOScreen::jumpSpan (int mode)
{
    // The jump joins the two ends of the ramp: the "L Saw" and "R Saw" ramps
    // cover half the box, the others all of it.
    const LazyShape& shape = kLazyShapes[std::size_t (validLazyMode (mode))];
    const float a = heightOf (shape.at (0.0f)), b = heightOf (shape.at (1.0f));
    // Sorted so the line runs from low to high whichever way the ramp goes.
    return { std::min (a, b), std::max (a, b) };
}

float TLFOScreen::curveAt (int mode, float phase, int column, int width)
{
    // The modulator's position b in its cycle: a restart puts it at the
    // mode's start phase, the phase parameter moves the whole shape.
    const float t = kLazyStartPhase[std::size_t (validLazyMode (mode))] + phase + float (column) / float (width > 0 ? width : 1);
    const float b = t - std::floor (t);
    // The shape gets both the cycle position and its sine.
    return heightOf (lazyShape (mode, b, std::sin (kTwoPi * b)));
}

void TLFOScreen::draw (gui::DrawContext& dc)
{
    uEditor* editor = editorOf (*this);
    if (editor == nullptr)
        return;
    EditorEngine& engine = editor->engine();
    const gui::Rect b = box();
    const int w = b.width(), h = b.height();
    if (w <= 0 || h <= 0)
        return;
    const int mode = engine.stepIndex (slot::lazyMode);
    const float phase = engine.getParameter (slot::lazyPhase);
    // The height is measured up from the box bottom. The 0.1 keeps, say, 95.0 from truncating to
    // 94 after floating error: with h 100 and height 0.95 the row is bottom − 95.
    auto rowAt = [&] (float height) { return b.bottom - int (std::floor (float (h) * height + 0.1f)); };
    auto row = [&] (int column) { return rowAt (curveAt (mode, phase, column, w)); };

    dc.setLineWidth (2);
    dc.setFrameColor (colourOf (skin::colour::green));
    dc.setLineStyle (gui::LineStyle::solid);
    dc.moveTo ({ b.left, row (0) });
    // Each column is drawn as a vertical step at the previous x, then one pixel across, so the
    // line has no diagonals.
    for (int i = 1; i < w; ++i)
    {
        // A one-pixel staircase: down or up in the previous column, then across.
        const int r = row (i);
        dc.lineTo ({ b.left + i - 1, r });
        dc.lineTo ({ b.left + i, r });
    }
    // A saw that jumps back exactly at the box's edge: the jump is drawn at the right edge.
    if (isSaw (mode))
    {
        const float start = kLazyStartPhase[std::size_t (validLazyMode (mode))] + phase;
        const float s = start - std::floor (start);
        // The wrap lands at the box edge when the start fraction is above 0.99 or below 1/w (with
        // w 100, under 0.01). The staircase cannot show it there, so it is drawn separately.
        if (s > 0.99f || int (s * float (w)) == 0)
        {
            const int x = b.left + int (float (w) * 0.99f);
            const auto [low, high] = jumpSpan (mode);
            dc.drawLine ({ x, rowAt (low) }, { x, rowAt (high) });
        }
    }
    dc.setLineWidth (1);
    dc.setFrameColor (colourOf (skin::colour::translucentGreen));
    // The pan line is at Disrupt Amount × width from the left.
    const int x = b.left + int (float (w) * engine.getParameter (slot::disruptAmount));
    dc.drawLine ({ x, b.top }, { x, b.bottom });
}

gui::MouseResult TLFOScreen::onMouseDown (gui::Point p, gui::Buttons buttons)
{
    uEditor* editor = editorOf (*this);
    if (editor == nullptr || ! getMouseEnabled())
        return gui::MouseResult::handledNoFurtherEvents;
    if (buttons == (gui::mouse::left | gui::mouse::control) || (buttons & gui::mouse::doubleClick))
    {
        editor->engine().setToDefault (slot::lazyPhase);
        setDirty();
        return gui::MouseResult::handledNoFurtherEvents;
    }
    if (! (buttons & gui::mouse::left))
        return gui::MouseResult::handledNoFurtherEvents;
    // 0.005 of the range per pixel means 200 pixels for the range; fine mode uses 0.0005, or 2000
    // pixels.
    drag.setSteps (0.005f * (getMax() - getMin()), 0.0005f * (getMax() - getMin()));
    drag.begin (p, editor->engine().getParameter (slot::lazyPhase), buttons);
    // editing keeps a second press from opening a second gesture.
    if (gui::Frame* frame = getFrame(); frame != nullptr && ! editing)
    {
        editing = true;
        frame->beginEdit (slot::lazyPhase);
    }
    // The value is applied for the press point at once.
    onMouseMoved (p, buttons);
    return gui::MouseResult::handled;
}

gui::MouseResult TLFOScreen::onMouseMoved (gui::Point p, gui::Buttons buttons)
{
    if (! drag.isActive())
        return gui::MouseResult::notHandled;
    uEditor* editor = editorOf (*this);
    // Repeated points are skipped, so the engine is not sent the same value again.
    if (editor == nullptr || ! (buttons & gui::mouse::left) || ! drag.isNewPoint (p))
        return gui::MouseResult::handled;
    editor->engine().setParameterAutomated (slot::lazyPhase, drag.valueAt (p, buttons));
    setDirty();
    return gui::MouseResult::handled;
}

gui::MouseResult TLFOScreen::onMouseUp (gui::Point, gui::Buttons)
{
    if (! drag.isActive())
        return gui::MouseResult::notHandled;
    drag.end();
    setDirty();
    // The gesture is ended only if this control opened it.
    if (editing)
    {
        editing = false;
        if (gui::Frame* frame = getFrame())
            frame->endEdit (slot::lazyPhase);
    }
    return gui::MouseResult::handled;
}

bool TLFOScreen::onWheel (gui::Point, float distance, gui::Buttons)
{
    uEditor* editor = editorOf (*this);
    if (editor == nullptr)
        return false;
    // The wheel is inverted: turning up, a positive distance, lowers the phase by one step.
    editor->engine().nudgeParameter (slot::lazyPhase, distance > 0.0f ? -1 : (distance < 0.0f ? 1 : 0));
    setDirty();
    return true;
}
} // namespace kelvor
