/*
 * A destroyed view removes itself from its frame; moving or hiding it first invalidates the old
 * area on the frame, then marks the view dirty.
 */
#include "gui/View.h"

#include "gui/Frame.h"

namespace gui
{
View::View (const Rect& size) : rect (size) {}

View::~View()
{
    if (frame != nullptr)
        frame->removeView (this);
}

void View::setRect (const Rect& r)
{
    if (frame != nullptr)
        frame->invalidRect (rect);
    rect = r;
    setDirty();
}

void View::setVisible (bool v)
{
    if (v == visible) return;
    visible = v;
    if (frame != nullptr)
        frame->invalidRect (rect);
    setDirty();
}
} // namespace gui
