/*
 * Ties the toolkit frame to its uEditor: making the frame sets the editor's knob mode, keys the
 * frame declines go to the editor, and editorOf finds the editor through a view's frame.
 */
#include "core/editor/myFrame.h"

#include "core/editor/uEditor.h"

namespace kelvor
{
myFrame::myFrame (const gui::Rect& size, uEditor& e) : gui::Frame (size, &e), editor (e)
{
    editor.setKnobMode (kLinearKnobMode);
}

bool myFrame::onKeyDown (const gui::KeyCode& key)
{
    if (gui::Frame::onKeyDown (key))
        return true;
    return editor.frameKeyDown (key);
}

uEditor* editorOf (const gui::View& view) noexcept
{
    // The dynamic_cast gives null for a null frame or a frame of another type.
    auto* frame = dynamic_cast<myFrame*> (view.getFrame());
    return frame != nullptr ? &frame->getEditor() : nullptr;
}
} // namespace kelvor
