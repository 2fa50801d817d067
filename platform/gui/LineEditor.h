#pragma once
// gui::LineEditor: the editing state of a one-line text field (text, caret,
// selection, length limit) and its key handling, shared by the TextEdit
// control and the text input dialog. Texts are UTF-8; positions are byte
// offsets on character boundaries; the limit counts characters.

#include "gui/DrawContext.h"
#include "gui/Events.h"

#include <string>

namespace gui
{
class LineEditor
{
public:
    enum class KeyResult
    {
        ignored,  ///< not an editing key
        handled,  ///< caret or selection moved, or nothing to do
        changed,  ///< the text changed
        commit,   ///< Enter or Return
        cancel    ///< Escape
    };

    explicit LineEditor (std::size_t maxCharacters = 511) : limit (maxCharacters) {}

    /// Replaces the text (cut to the limit) and puts the caret at its end.
    void setText (const std::string& utf8);
    const std::string& getText() const noexcept { return text; }
    std::size_t maxCharacters() const noexcept { return limit; }
    std::size_t characterCount() const;

    void selectAll();
    bool hasSelection() const noexcept { return anchor != caret; }
    std::size_t caretPosition() const noexcept { return caret; }
    /// Inserts text at the caret, replacing the selection, as far as the limit allows.
    bool insert (const std::string& utf8);
    KeyResult handleKey (const KeyCode& key);

    /// Draws the text (scrolled so the caret stays visible), the selection and,
    /// when `showCaret`, the caret, inside `box`.
    void draw (DrawContext& dc, const Rect& box, Color textColor, Color selectionColor, bool showCaret);

private:
    std::size_t previousBoundary (std::size_t pos) const;
    std::size_t nextBoundary (std::size_t pos) const;
    void eraseSelection();

    std::string text;
    std::size_t limit;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    int scroll = 0;
};

/// Encodes one Unicode code point as UTF-8 (nothing for invalid ones).
std::string utf8FromCodePoint (std::int32_t cp);
} // namespace gui
