#pragma once
// myFrame: the editor's frame. Besides the toolkit frame it knows its editor
// (the controls reach the engine through it), sets the editor's knob mode to
// linear when it is made, and hands keys that no view takes to the editor.
// The wheel stays the toolkit frame's: the view under the pointer takes it or
// declines it, and a declined turn does nothing (the editor's own wheel
// handler is for the turns the host forwards).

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

    /// The knob mode the frame asks of its editor: linear dragging.
    static constexpr int kLinearKnobMode = 2;

private:
    uEditor& editor;
};

/// The editor of the frame a view is shown in, or null when the view is in no
/// editor's frame (a closing window, a view being built).
uEditor* editorOf (const gui::View& view) noexcept;
} // namespace kelvor
