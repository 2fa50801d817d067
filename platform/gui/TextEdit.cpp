/*
 * Implements a one-line text field on top of a LineEditor. startEditing saves the text, selects
 * all of it and takes the frame's focus. Keys then go to the editor until it commits or cancels.
 * finish either restores the saved text or, when the text changed, tells the listener inside an
 * edit gesture.
 */
#include "gui/TextEdit.h"

#include "gui/Frame.h"

namespace gui
{
TextEdit::TextEdit (const Rect& size, ControlListener* listener, int tag, const std::string& text, std::shared_ptr<Bitmap> bg)
    : Control (size, listener, tag, std::move (bg))
{
    editor.setText (text);
}

void TextEdit::setText (const std::string& utf8)
{
    editor.setText (utf8);
    setDirty();
}

void TextEdit::startEditing()
{
    if (editing) return;
    // The saved text is restored on cancel and compared on commit.
    before = editor.getText();
    editing = true;
    editor.selectAll();
    setDirty();
    if (Frame* f = getFrame())
        f->setFocusView (this);
}

void TextEdit::finish (bool keep)
{
    if (! editing) return;
    // `editing` is cleared first. If releasing the focus leads back here through focusLost, the
    // guard above returns at once.
    editing = false;
    setDirty();
    if (! keep)
        editor.setText (before);
    // The focus is cleared only if this field still holds it.
    if (Frame* f = getFrame(); f && f->getFocusView() == this)
        f->setFocusView (nullptr);
    // The listener hears only of a committed text that differs from the saved one.
    if (keep && editor.getText() != before)
    {
        beginEdit();
        notifyValueChanged();
        endEdit();
    }
}

void TextEdit::draw (DrawContext& dc)
{
    const Rect& r = getRect();
    if (backColor.a > 0)
    {
        dc.setFillColor (backColor);
        dc.fillRect (r);
    }
    if (background)
        dc.drawBitmap (*background, r);
    dc.setFont (font ? font : defaultFont());
    if (editing)
        editor.draw (dc, r, fontColor, selectionColor, true);
    else
    {
        dc.setFontColor (fontColor);
        // Left-aligned text is inset by 3 pixels when the field is not being edited.
        dc.drawString (editor.getText(), align == Align::left ? Rect { r.left + 3, r.top, r.right, r.bottom } : r, align);
    }
}

MouseResult TextEdit::onMouseDown (Point, Buttons buttons)
{
    if (! getMouseEnabled() || ! (buttons & mouse::left))
        return MouseResult::handledNoFurtherEvents;
    startEditing();
    return MouseResult::handledNoFurtherEvents;
}

bool TextEdit::onKeyDown (const KeyCode& key)
{
    if (! editing) return false;
    // Ignored keys are passed on by answering false. Every other result consumes the key.
    switch (editor.handleKey (key))
    {
        case LineEditor::KeyResult::ignored: return false;
        case LineEditor::KeyResult::commit: finish (true); break;
        case LineEditor::KeyResult::cancel: finish (false); break;
        default: setDirty(); break;
    }
    return true;
}

void TextEdit::focusLost()
{
    // Losing the focus commits the edit, as Enter does.
    finish (true);
}
} // namespace gui
