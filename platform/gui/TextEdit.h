#pragma once
// gui::TextEdit: a one-line text field edited in place. A click gives it the
// keyboard focus and selects its text; typing edits it; Enter, or the focus
// moving elsewhere, ends the edit and tells the listener when the text
// changed; Escape ends it and restores the text it had before.

#include "gui/Control.h"
#include "gui/DrawContext.h"
#include "gui/LineEditor.h"

namespace gui
{
class TextEdit : public Control
{
public:
    TextEdit (const Rect& size, ControlListener* listener = nullptr, int tag = -1, const std::string& text = {},
              std::shared_ptr<Bitmap> background = nullptr);

    void setText (const std::string& utf8);
    std::string getText() const { return editor.getText(); }
    bool isEditing() const noexcept { return editing; }

    void setFont (std::shared_ptr<const Font> f) { font = std::move (f); setDirty(); }
    void setFontColor (Color c) noexcept { fontColor = c; setDirty(); }
    void setBackgroundColor (Color c) noexcept { backColor = c; setDirty(); }
    void setSelectionColor (Color c) noexcept { selectionColor = c; }
    void setTextAlign (Align a) noexcept { align = a; setDirty(); }

    /// Starts editing in place (as a click does).
    void startEditing();

    void draw (DrawContext&) override;
    MouseResult onMouseDown (Point, Buttons) override;
    bool onKeyDown (const KeyCode&) override;
    void focusLost() override;

private:
    void finish (bool keep);

    LineEditor editor;
    std::string before;
    bool editing = false;
    std::shared_ptr<const Font> font;
    Color fontColor { 0, 0, 0, 255 };
    Color backColor { 0, 0, 0, 0 };
    Color selectionColor { 176, 195, 0, 110 };
    Align align = Align::left;
};
} // namespace gui
