/*
 * Implements one-line editing on a UTF-8 byte string. Caret and anchor are byte offsets, kept on
 * character starts by stepping over continuation bytes. Every insertion and erase goes through
 * eraseSelection, so a selection is always replaced first. handleKey turns keys into moves, edits,
 * commit or cancel. draw measures byte prefixes to place the selection and the caret, and keeps a
 * horizontal scroll that follows the caret.
 */
#include "gui/LineEditor.h"

#include <algorithm>

namespace gui
{
namespace
{
// Bytes of the form 10xxxxxx continue a multi-byte UTF-8 sequence; all other bytes start a
// character.
bool isContinuation (unsigned char c) { return (c & 0xC0) == 0x80; }
} // namespace

std::string utf8FromCodePoint (std::int32_t cp)
{
    std::string out;
    // Negative values, values above the Unicode range and surrogates give an empty string, which
    // insert treats as nothing accepted.
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return out;
    if (cp < 0x80)
        out += char (cp);
    else if (cp < 0x800)
    {
        // The lead byte marks the length and carries the high bits: U+00E9 gives 0xC0 | 3 and 0x80
        // | 0x29, the bytes C3 A9.
        out += char (0xC0 | (cp >> 6));
        out += char (0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += char (0xE0 | (cp >> 12));
        out += char (0x80 | ((cp >> 6) & 0x3F));
        out += char (0x80 | (cp & 0x3F));
    }
    else
    {
        out += char (0xF0 | (cp >> 18));
        out += char (0x80 | ((cp >> 12) & 0x3F));
        out += char (0x80 | ((cp >> 6) & 0x3F));
        out += char (0x80 | (cp & 0x3F));
    }
    return out;
}

std::size_t LineEditor::characterCount() const
{
    // Counts lead bytes only, so a two-byte character such as U+00E9 counts as one.
    return std::size_t (std::count_if (text.begin(), text.end(), [] (char c) { return ! isContinuation ((unsigned char) c); }));
}

void LineEditor::setText (const std::string& utf8)
{
    text.clear();
    caret = anchor = 0;
    scroll = 0;
    // The text is cleared first so that insert applies the character limit and the
    // control-character filter to the new text and leaves the caret at its end.
    insert (utf8);
}

void LineEditor::selectAll()
{
    anchor = 0;
    caret = text.size();
}

std::size_t LineEditor::previousBoundary (std::size_t pos) const
{
    // Steps back one byte, then over continuation bytes to the lead byte; at position 0 the result
    // stays 0.
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && isContinuation ((unsigned char) text[pos])) --pos;
    return pos;
}

std::size_t LineEditor::nextBoundary (std::size_t pos) const
{
    // At or past the end this returns the text size, so a move never goes beyond the text.
    if (pos >= text.size()) return text.size();
    ++pos;
    while (pos < text.size() && isContinuation ((unsigned char) text[pos])) ++pos;
    return pos;
}

void LineEditor::eraseSelection()
{
    // Works on whichever side of the anchor the caret is; with no selection a equals b and nothing
    // is erased.
    const std::size_t a = std::min (anchor, caret), b = std::max (anchor, caret);
    text.erase (a, b - a);
    caret = anchor = a;
}

bool LineEditor::insert (const std::string& utf8)
{
    eraseSelection();
    // Room is counted after the selection is gone. With a limit of 511 and 510 characters left,
    // one more character fits and the rest of the input is dropped.
    std::size_t room = limit > characterCount() ? limit - characterCount() : 0;
    std::string accepted;
    for (std::size_t i = 0; i < utf8.size() && room > 0;)
    {
        const unsigned char c = (unsigned char) utf8[i];
        if (c < 0x20 || c == 0x7F) { ++i; continue; } // a one-line field takes no control characters
        // The lead byte is taken with its continuation bytes, so a character is accepted or
        // dropped whole.
        std::size_t j = i + 1;
        while (j < utf8.size() && isContinuation ((unsigned char) utf8[j])) ++j;
        accepted.append (utf8, i, j - i);
        --room;
        i = j;
    }
    text.insert (caret, accepted);
    caret += accepted.size();
    anchor = caret;
    // Returns false when nothing was accepted: empty input, everything filtered out, or no room. A
    // replaced selection has still been erased.
    return ! accepted.empty();
}

LineEditor::KeyResult LineEditor::handleKey (const KeyCode& key)
{
    const bool shift = (key.modifier & keymod::shift) != 0;
    const bool ctrl = (key.modifier & keymod::control) != 0;
    // Shift keeps the anchor, so the move extends the selection; without shift the selection
    // collapses to the caret.
    auto moveTo = [&] (std::size_t pos) {
        caret = pos;
        if (! shift) anchor = caret;
        return KeyResult::handled;
    };
    switch (key.virt)
    {
        case vkReturn:
        case vkEnter: return KeyResult::commit;
        case vkEscape: return KeyResult::cancel;
        case vkLeft:
            // With a selection and no shift, Left and Right collapse to the selection's near edge
            // instead of moving one character.
            if (! shift && hasSelection()) return moveTo (std::min (anchor, caret));
            return moveTo (previousBoundary (caret));
        case vkRight:
            if (! shift && hasSelection()) return moveTo (std::max (anchor, caret));
            return moveTo (nextBoundary (caret));
        case vkHome: return moveTo (0);
        case vkEnd: return moveTo (text.size());
        case vkBack:
            if (! hasSelection())
            {
                if (caret == 0) return KeyResult::handled;
                // Without a selection, Backspace selects the previous character and Delete the
                // next one, so both share eraseSelection. At the text's ends they do nothing but
                // report handled.
                anchor = previousBoundary (caret);
            }
            eraseSelection();
            return KeyResult::changed;
        case vkDelete:
            if (! hasSelection())
            {
                if (caret >= text.size()) return KeyResult::handled;
                anchor = nextBoundary (caret);
            }
            eraseSelection();
            return KeyResult::changed;
        // Space is matched by its virtual key here, before the character path below is reached.
        case vkSpace: return insert (" ") ? KeyResult::changed : KeyResult::handled;
        default: break;
    }
    if (key.character == 0)
        return KeyResult::ignored;
    // With control held, only A (select all) is used; every other control shortcut is reported as
    // ignored.
    if (ctrl)
    {
        if (key.character == 'a' || key.character == 'A')
        {
            selectAll();
            return KeyResult::handled;
        }
        return KeyResult::ignored;
    }
    // Control characters stop here. A character that is not a valid code point reaches
    // utf8FromCodePoint, which returns nothing, so the key reports handled.
    if (key.character < 0x20)
        return KeyResult::ignored;
    return insert (utf8FromCodePoint (key.character)) ? KeyResult::changed : KeyResult::handled;
}

void LineEditor::draw (DrawContext& dc, const Rect& box, Color textColor, Color selectionColor, bool showCaret)
{
    const int pad = 3;
    const int caretX = dc.getStringWidth (std::string_view (text).substr (0, caret));
    const int room = std::max (1, box.width() - 2 * pad);
    // Scroll keeps the caret within room pixels. In a 100-pixel box, room is 94; a caret at 120
    // sets scroll to 26, so the caret draws at the right padding. Moving the caret left of the
    // scroll pulls scroll down to the caret.
    if (caretX - scroll > room) scroll = caretX - room;
    if (caretX - scroll < 0) scroll = caretX;
    const int x0 = box.left + pad - scroll;
    // Clipped to the box because x0 lies left of it while the text is scrolled.
    dc.setClipRect (box);
    if (hasSelection())
    {
        const std::size_t a = std::min (anchor, caret), b = std::max (anchor, caret);
        const int xa = dc.getStringWidth (std::string_view (text).substr (0, a));
        const int xb = dc.getStringWidth (std::string_view (text).substr (0, b));
        dc.setFillColor (selectionColor);
        dc.fillRect (Rect { x0 + xa, box.top + 2, x0 + xb, box.bottom - 2 });
    }
    dc.setFontColor (textColor);
    const int fullWidth = dc.getStringWidth (text);
    // The string's rectangle starts at the scrolled x0 and reaches at least the full text width,
    // so the box does not narrow it; the clip rectangle bounds what shows.
    dc.drawString (text, Rect { x0, box.top, std::max (x0 + fullWidth + 2, box.right), box.bottom }, Align::left);
    if (showCaret)
    {
        dc.setLineWidth (1);
        dc.setLineStyle (LineStyle::solid);
        dc.setFrameColor (textColor);
        dc.drawLine ({ x0 + caretX, box.top + 3 }, { x0 + caretX, box.bottom - 4 });
    }
    dc.resetClipRect();
}
} // namespace gui
