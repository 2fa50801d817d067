/*
 * Frame keeps a flat list of view pointers above an optional background bitmap, and routes window
 * events to them. Presses, wheels and moves go to the topmost visible view under the pointer, keys
 * go to the focused view, and a view that handled a press keeps the moves and release. Changes
 * collect as invalid rectangles and dirty views, and idle or idleWhileAsking turn them into merged
 * areas for the window to paint. Frame only detaches its views and never deletes them.
 */
#include "gui/Frame.h"

#include "gui/DrawContext.h"
#include "gui/OptionMenu.h"
#include "gui/TooltipSupport.h"

#include <algorithm>
#include <cstdlib>

namespace gui
{
Frame::Frame (const Rect& size, FrameOwner* o) : rect (size), owner (o), menuStyle (MenuStyle::standard()) {}

Frame::~Frame()
{
    tooltips.reset();
    window.reset();
    // The views outlive the frame; each is only told it no longer belongs to one.
    for (View* v : views)
        v->frame = nullptr;
}

void Frame::setWindow (std::unique_ptr<PlatformWindow> w)
{
    // The old window's tooltip is hidden before that window is replaced.
    if (tooltips && window) window->hideTooltip();
    window = std::move (w);
    setDirty();
}

void Frame::closeWindow()
{
    if (window)
    {
        window->hideTooltip();
        window->releaseKeyboardFocus(); // the host gets its keys back before our window goes
    }
    window.reset();
    // A window closed in the middle of a drag leaves no capture behind.
    mouseDownView = nullptr;
}

void Frame::addView (View* view)
{
    // Adding a view that is already here does nothing, and a view on another frame is moved here.
    if (view == nullptr || view->frame == this) return;
    if (view->frame != nullptr)
        view->frame->removeView (view);
    views.push_back (view);
    view->frame = this;
    view->setDirty();
}

bool Frame::removeView (View* view)
{
    auto it = std::find (views.begin(), views.end(), view);
    if (it == views.end()) return false;
    views.erase (it);
    // Clearing pressedView here lets dispatchMouseDown see that a view removed during its own
    // press must not capture.
    if (view == mouseDownView || view == pressedView)
    {
        mouseDownView = nullptr;
        pressedView = nullptr;
        view->mouseCaptureLost();
    }
    if (view == focusView)
    {
        focusView = nullptr;
        view->focusLost();
        if (window) window->releaseKeyboardFocus();
    }
    if (tooltips) tooltips->viewRemoved (view);
    view->frame = nullptr;
    invalidRect (view->getRect());
    return true;
}

void Frame::removeAllViews()
{
    while (! views.empty())
        removeView (views.back());
    setDirty();
}

bool Frame::containsView (const View* view) const
{
    return std::find (views.begin(), views.end(), view) != views.end();
}

View* Frame::getViewAt (Point p) const
{
    // The list is searched back to front, so the last view added is on top.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->isVisible() && (*it)->hitTest (p))
            return *it;
    return nullptr;
}

void Frame::setBackground (std::shared_ptr<Bitmap> bitmap)
{
    background = std::move (bitmap);
    setDirty();
}

Point Frame::getCurrentMouseLocation() const
{
    // Without a window, this is the last position an event reported, or -1,-1 after the pointer
    // left.
    return window ? window->mousePosition() : lastMouse;
}

void Frame::beginEdit (int tag)
{
    if (owner) owner->beginEdit (tag);
}

void Frame::endEdit (int tag)
{
    if (owner) owner->endEdit (tag);
}

void Frame::setDirty()
{
    // A whole-frame repaint replaces any smaller areas already queued.
    invalid.clear();
    invalid.push_back (rect);
}

void Frame::invalidRect (const Rect& r)
{
    // Areas are clipped to the frame, and those left empty are dropped.
    const Rect clipped = r.intersection (rect);
    if (! clipped.isEmpty())
        invalid.push_back (clipped);
}

void Frame::idle()
{
    if (! window) return;
    window->pumpEvents();
    // An event handled while pumping can remove the window, so it is checked again.
    if (! window) return;
    if (tooltips)
    {
        const Point mouse = window->mousePosition();
        // The tooltip sees a view only while the pointer is in the frame and the window reports
        // that it has the pointer; otherwise it sees null.
        tooltips->idle (mouse, rect.contains (mouse) && window->hasPointer() ? getViewAt (mouse) : nullptr);
    }
    redrawDirty();
}

void Frame::idleWhileAsking()
{
    if (! window) return;
    // While a dialog asks, events are pumped the asking way and dirty areas are drawn, but
    // tooltips are not updated.
    window->pumpEventsWhileAsking();
    redrawDirty();
}

void Frame::redrawDirty()
{
    std::vector<Rect> areas;
    // The queue is taken before painting, so areas invalidated during the paint wait for the next
    // pass.
    areas.swap (invalid);
    for (View* v : views)
    {
        if (! v->isDirty()) continue;
        v->setDirty (false); // cleared before drawing: a change made meanwhile draws again next time
        if (v->isVisible())
            areas.push_back (v->getRect().intersection (rect));
    }
    areas.erase (std::remove_if (areas.begin(), areas.end(), [] (const Rect& r) { return r.isEmpty(); }), areas.end());
    if (areas.empty() || ! window) return;
    // Areas inside another are drawn with it; many small areas become one.
    std::vector<Rect> merged;
    // Each area is dropped when an earlier merged area contains it, or replaces the first merged
    // area it contains. Areas that only partly overlap stay separate.
    for (const Rect& r : areas)
    {
        bool covered = false;
        for (Rect& m : merged)
            if (m.intersection (r) == r) { covered = true; break; }
            else if (r.intersection (m) == m) { m = r; covered = true; break; }
        if (! covered) merged.push_back (r);
    }
    // With more than 24 areas, their bounding rectangle is painted once instead.
    if (merged.size() > 24)
    {
        Rect all;
        for (const Rect& r : merged) all = all.united (r);
        merged.assign (1, all);
    }
    window->paint (merged);
}

void Frame::drawArea (DrawContext& dc, const Rect& area)
{
    // Each area is cleared to opaque black, then gets the background, then every visible view
    // meeting the area, in list order, each with a fresh clip.
    dc.setAreaLimit (area);
    dc.clear ({ 0, 0, 0, 255 });
    if (background)
        dc.drawBitmap (*background, background->bounds());
    for (View* v : views)
    {
        if (! v->isVisible() || ! v->getRect().intersects (area)) continue;
        dc.resetClipRect();
        v->draw (dc);
    }
    dc.resetClipRect();
}

void Frame::setFocusView (View* view)
{
    // The old view is told about the change before the new one. Giving a view focus takes the
    // keyboard, and clearing focus hands it back to the host.
    if (view == focusView) return;
    View* old = focusView;
    focusView = view;
    if (old) old->focusLost();
    if (view)
    {
        view->focusGained();
        if (window) window->takeKeyboardFocus();
    }
    else if (window)
        window->releaseKeyboardFocus();
}

bool Frame::onKeyDown (const KeyCode& key)
{
    return focusView != nullptr && focusView->onKeyDown (key);
}

std::optional<MenuChoice> Frame::popupMenu (OptionMenu& menu, Point where)
{
    // Only one popup can run at a time: popupOpen blocks a nested call made while a menu runs, and
    // the tooltip is hidden under the menu.
    if (! window || popupOpen) return std::nullopt;
    popupOpen = true;
    if (tooltips) tooltips->hide();
    std::optional<MenuChoice> choice = window ? window->runPopupMenu (menu, where, menuStyle) : std::nullopt;
    popupOpen = false;
    return choice;
}

void Frame::enableTooltips (std::uint32_t delayMs, std::function<std::uint32_t()> clock)
{
    // Any earlier tooltip support is replaced.
    tooltips = std::make_unique<TooltipSupport> (*this, delayMs, std::move (clock));
}

void Frame::disableTooltips()
{
    if (tooltips) tooltips->hide();
    tooltips.reset();
}

void Frame::dispatchMouseDown (Point p, Buttons buttons, std::uint32_t timeMs)
{
    lastMouse = p;
    if (tooltips) tooltips->mouseDown();
    const Buttons button = buttons & mouse::anyButton;
    if (timeMs != 0)
    {
        // A double click is the same button within doubleClickTimeMs and within 4 pixels each way
        // of the last press. For example, presses at 1000 ms and 1250 ms count with a 300 ms
        // limit. A timeMs of 0 skips the detection.
        if (button == lastPressButton && timeMs - lastPressTime <= doubleClickTimeMs
            && std::abs (p.x - lastPressPoint.x) <= 4 && std::abs (p.y - lastPressPoint.y) <= 4)
        {
            buttons |= mouse::doubleClick;
            lastPressTime = 0; // a third click starts again
            lastPressButton = 0;
        }
        else
        {
            lastPressTime = timeMs;
            lastPressButton = button;
            lastPressPoint = p;
        }
    }
    View* target = getViewAt (p);
    // A press anywhere but on the focused view, including empty space, takes focus away.
    if (focusView != nullptr && target != focusView)
        setFocusView (nullptr);
    // Any old capture is dropped, and a view that is not mouse-enabled gets no press.
    mouseDownView = nullptr;
    if (target == nullptr || ! target->getMouseEnabled())
        return;
    pressedView = target;
    const MouseResult result = target->onMouseDown (p, buttons);
    // A view that the press took off the frame (a screen change) keeps no capture.
    const bool stillPressed = pressedView == target;
    pressedView = nullptr;
    // Only a press answered as handled captures; handledNoFurtherEvents does not, and neither does
    // a view that has left the list.
    if (result == MouseResult::handled && stillPressed && containsView (target))
        mouseDownView = target;
}

void Frame::dispatchMouseUp (Point p, Buttons buttons)
{
    lastMouse = p;
    View* target = mouseDownView;
    // Only the capturing view gets the release; with no capture, the release goes nowhere.
    mouseDownView = nullptr;
    if (target != nullptr)
        target->onMouseUp (p, buttons);
}

void Frame::dispatchMouseMoved (Point p, Buttons buttons)
{
    lastMouse = p;
    // While a view holds the capture, it gets every move, even outside its rectangle.
    if (mouseDownView != nullptr)
    {
        mouseDownView->onMouseMoved (p, buttons);
        return;
    }
    if (View* v = getViewAt (p); v != nullptr && v->getMouseEnabled())
        v->onMouseMoved (p, buttons);
}

bool Frame::dispatchWheel (Point p, float distance, Buttons buttons)
{
    lastMouse = p;
    // A wheel turn hides the tooltip the same way a press does.
    if (tooltips) tooltips->mouseDown();
    return onWheel (p, distance, buttons);
}

bool Frame::onWheel (Point p, float distance, Buttons buttons)
{
    View* target = getViewAt (p);
    return target != nullptr && target->getMouseEnabled() && target->onWheel (p, distance, buttons);
}

bool Frame::dispatchKeyDown (const KeyCode& key)
{
    return onKeyDown (key);
}

void Frame::dispatchMouseExited()
{
    // -1,-1 marks the pointer as outside the frame.
    lastMouse = { -1, -1 };
    if (tooltips) tooltips->hide();
}
} // namespace gui
