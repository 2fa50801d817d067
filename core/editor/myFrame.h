#pragma once
// myFrame: the editor's frame. Besides the toolkit frame it knows its editor
// (the controls reach the engine through it), sets the editor's knob mode to
// linear when it is made, and hands keys and wheel turns that no view takes
// to the editor.

#include "gui/Frame.h"

namespace kelvor
{
class uEditor;

class myFrame final : public gui::Frame
{
public:
    myFrame (const gui::Rect& size, uEditor& editor);

    uEditor& getEditor() const noexcept { return editor; }

    /// The focused view's key handler first (a text field), then the editor's.
    bool onKeyDown (const gui::KeyCode& key) override;
    /// The view under the pointer first; when none takes the wheel, the editor's handler.
    bool onWheel (gui::Point p, float distance, gui::Buttons buttons) override;

    /// The knob mode the frame asks of its editor: linear dragging.
    static constexpr int kLinearKnobMode = 2;

private:
    uEditor& editor;
};

/// The editor of the frame a view is shown in, or null when the view is in no
/// editor's frame (a closing window, a view being built).
uEditor* editorOf (const gui::View& view) noexcept;
} // namespace kelvor
