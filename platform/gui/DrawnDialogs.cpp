/*
 * Builds the message box and the text input dialog as DialogPage handlers for paint, key and
 * click, all sharing the dialog's local state by reference, and hands each page to runModal. When
 * runModal shows no window and so gives no answer, the same call goes to the headless dialogs. The
 * file and folder dialogs first check canShow. They then go through choosePath, which tries
 * runChooser and otherwise asks for the path with textInput. Each chosen path is checked against
 * the file system, and any problem is reported with messageBox.
 */
#include "gui/DrawnDialogs.h"

#include "gui/LineEditor.h"
#include "sys/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace gui
{
namespace
{
constexpr Color dialogBackground { 44, 46, 50, 255 };
constexpr Color dialogText { 226, 226, 226, 255 };
constexpr Color buttonFace { 64, 67, 72, 255 };
constexpr Color buttonFocus { 176, 195, 0, 255 };
constexpr Color fieldBackground { 22, 23, 25, 255 };
constexpr Color selection { 110, 122, 0, 255 };

// A clickable button holds its label, the int a page answers when it is clicked, and its
// rectangle, which placeButtons fills in later.
struct DialogButton
{
    std::string text;
    int result;
    Rect rect;
};

// Each call creates a new Font, so every dialog resolves the family again.
std::shared_ptr<const Font> dialogFont()
{
    return Font::create ("Arial", 13);
}

/// Splits text into lines that fit `width`, breaking at spaces (and at line feeds).
std::vector<std::string> wrap (DrawContext& dc, const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::istringstream paragraphs (text);
    std::string paragraph;
    while (std::getline (paragraphs, paragraph))
    {
        std::string line;
        std::istringstream words (paragraph);
        std::string word;
        // Words are read split on whitespace, so runs of spaces collapse to one and leading spaces
        // are lost.
        while (words >> word)
        {
            const std::string candidate = line.empty() ? word : line + " " + word;
            // A word alone on a line is kept even when it is wider than `width`, because the line
            // only breaks once it already holds a word.
            if (! line.empty() && dc.getStringWidth (candidate) > width)
            {
                lines.push_back (line);
                line = word;
            }
            else
                line = candidate;
        }
        // An empty paragraph, such as two line feeds in a row, pushes an empty line, which keeps a
        // blank row in the text.
        lines.push_back (line);
    }
    while (! lines.empty() && lines.back().empty()) lines.pop_back();
    // Trailing blank lines are dropped, but at least one line is returned, so an empty text still
    // lays out one row.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// Pressing changes the face colour. Focus draws a 2-pixel frame in buttonFocus instead of a
// 1-pixel frame.
void drawButton (DrawContext& dc, const DialogButton& b, bool focused, bool pressed)
{
    dc.setFillColor (pressed ? Color { 90, 94, 100, 255 } : buttonFace);
    dc.fillRect (b.rect);
    dc.setLineWidth (focused ? 2 : 1);
    dc.setLineStyle (LineStyle::solid);
    dc.setFrameColor (focused ? buttonFocus : Color { 96, 99, 104, 255 });
    dc.drawRect (b.rect);
    dc.setFontColor (dialogText);
    dc.drawString (b.text, b.rect, Align::center);
}

// The buttons sit 94 pixels apart and are 84 wide, so they never overlap and at most one can
// contain p.
int buttonAt (const std::vector<DialogButton>& buttons, Point p)
{
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].rect.contains (p)) return int (i);
    return -1;
}

/// A press and release of the left button: a button answers its result when
/// the release is over the button the press was on. `pressed` keeps that one.
std::optional<int> clickButtons (const std::vector<DialogButton>& buttons, int& pressed, Point p, bool down)
{
    const int hit = buttonAt (buttons, p);
    if (down)
    {
        pressed = hit;
        return std::nullopt;
    }
    // A release over another button, or over no button, answers nothing. `pressed` is reset either
    // way, so a later release without a new press cannot answer.
    const bool same = hit >= 0 && hit == pressed;
    pressed = -1;
    if (same) return buttons[std::size_t (hit)].result;
    return std::nullopt;
}

/// Lays out buttons of 84 × 28 from the right edge, in order.
void placeButtons (std::vector<DialogButton>& buttons, int width, int top)
{
    // The row ends 16 pixels from the right edge. For example, with two buttons and width 380: 380
    // - 16 - 168 - 10 = 186, so the buttons start at 186 and 280, and the last one ends at 364.
    int x = width - 16 - int (buttons.size()) * 84 - (int (buttons.size()) - 1) * 10;
    for (auto& b : buttons)
    {
        b.rect = Rect::fromSize (x, top, 84, 28);
        // Each step is 84 pixels of button plus a 10-pixel gap.
        x += 94;
    }
}

std::string expandHome (const std::string& path)
{
    // Only "~" alone, or "~" followed by "/", is replaced with $HOME. "~name" and an unset HOME
    // leave the path as it was typed.
    if (path.rfind ("~/", 0) == 0 || path == "~")
        if (const char* home = std::getenv ("HOME"))
            return std::string (home) + path.substr (1);
    return path;
}
} // namespace

sys::Answer DrawnDialogs::messageBox (const std::string& text, sys::Buttons buttons)
{
    std::vector<DialogButton> list;
    switch (buttons)
    {
        case sys::Buttons::ok: list = { { "OK", int (sys::Answer::ok), {} } }; break;
        case sys::Buttons::okCancel:
            list = { { "OK", int (sys::Answer::ok), {} }, { "Cancel", int (sys::Answer::cancel), {} } };
            break;
        case sys::Buttons::yesNo:
            list = { { "Yes", int (sys::Answer::yes), {} }, { "No", int (sys::Answer::no), {} } };
            break;
    }
    // Closing the window or Escape: the answer that does not go on.
    const int refusal = list.back().result;

    const auto font = dialogFont();
    // The text is measured on a 1×1 scratch bitmap before any window exists, and wrapped at 460
    // pixels.
    Bitmap scratch (1, 1);
    DrawContext measure (scratch);
    measure.setFont (font);
    const std::vector<std::string> lines = wrap (measure, text, 460);
    int textWidth = 0;
    for (const auto& l : lines) textWidth = std::max (textWidth, measure.getStringWidth (l));
    const int lineHeight = 19;
    // The width is the widest line plus 24 pixels on each side, held within 280 to 500. For
    // example, a 100-pixel line gives 148, which is raised to 280.
    const int width = std::max (280, std::min (500, textWidth + 48));
    const int textHeight = int (lines.size()) * lineHeight;
    // The height is the top margin, the text, a gap, the 28-pixel button row and a bottom margin.
    // For example, two lines give 24 + 38 + 24 + 28 + 16 = 130.
    const int height = 24 + textHeight + 24 + 28 + 16;
    placeButtons (list, width, height - 16 - 28);

    // Focus starts on the last button, whose result is also the refusal, so Return pressed at once
    // refuses.
    int focus = int (list.size()) - 1; // the second button is the default
    int pressed = -1;
    // closeResult is the refusal, so closing the window answers like Escape. The lambdas capture
    // locals by reference and are used only during runModal below.
    DialogPage h { "", width, height, refusal, {}, {}, {} };
    h.paint = [&] (DrawContext& dc) {
        dc.clear (dialogBackground);
        dc.setFont (font);
        dc.setFontColor (dialogText);
        for (std::size_t i = 0; i < lines.size(); ++i)
            dc.drawString (lines[i], Rect::fromSize (24, 24 + int (i) * lineHeight, width - 48, lineHeight), Align::left);
        for (std::size_t i = 0; i < list.size(); ++i)
            drawButton (dc, list[i], int (i) == focus, int (i) == pressed);
    };
    h.key = [&] (const KeyCode& k) -> std::optional<int> {
        switch (k.virt)
        {
            case vkReturn:
            case vkEnter:
            case vkSpace: return list[std::size_t (focus)].result;
            case vkEscape: return refusal;
            case vkTab:
            // Tab and Right wrap from the last button to the first. Left adds size - 1 before the
            // modulo, so focus 0 moves to the last button instead of to -1.
            case vkRight: focus = (focus + 1) % int (list.size()); return std::nullopt;
            case vkLeft: focus = (focus + int (list.size()) - 1) % int (list.size()); return std::nullopt;
            default: break;
        }
        // Y and N answer directly only in the yes/no box, whichever button has focus.
        if (buttons == sys::Buttons::yesNo && (k.character == 'y' || k.character == 'Y')) return int (sys::Answer::yes);
        if (buttons == sys::Buttons::yesNo && (k.character == 'n' || k.character == 'N')) return int (sys::Answer::no);
        return std::nullopt;
    };
    h.click = [&] (Point p, bool down) -> std::optional<int> {
        // A press on a button also moves keyboard focus to it.
        if (down && buttonAt (list, p) >= 0) focus = buttonAt (list, p);
        return clickButtons (list, pressed, p, down);
    };
    const std::optional<int> answer = runModal (h);
    // No window could be shown, so the headless dialogs answer the same question.
    if (! answer) return headless.messageBox (text, buttons);
    return sys::Answer (*answer);
}

// Shows the label, a line editor and OK (answer 1) / Cancel (answer 0). The text is returned only
// for OK or the editor's commit key.
std::string DrawnDialogs::textInput (const std::string& caption, const std::string& label, const std::string& initial)
{
    constexpr int width = 380, height = 132;
    const auto font = dialogFont();
    // The editor is given maxInputLength as its limit.
    LineEditor editor (maxInputLength);
    editor.setText (initial);
    editor.selectAll();
    const Rect field = Rect::fromSize (16, 44, width - 32, 26);
    std::vector<DialogButton> list { { "OK", 1, {} }, { "Cancel", 0, {} } };
    placeButtons (list, width, height - 16 - 28);
    int pressed = -1;

    // A closeResult of 0 makes closing the window answer like Cancel.
    DialogPage h { caption, width, height, 0, {}, {}, {} };
    h.paint = [&] (DrawContext& dc) {
        dc.clear (dialogBackground);
        dc.setFont (font);
        dc.setFontColor (dialogText);
        dc.drawString (label, Rect::fromSize (16, 12, width - 32, 24), Align::left);
        dc.setFillColor (fieldBackground);
        dc.fillRect (field);
        dc.setLineWidth (1);
        dc.setFrameColor (buttonFocus);
        dc.drawRect (field);
        editor.draw (dc, field.reduced (2), dialogText, selection, true);
        for (std::size_t i = 0; i < list.size(); ++i)
            drawButton (dc, list[i], i == 0, int (i) == pressed);
    };
    h.key = [&] (const KeyCode& k) -> std::optional<int> {
        // Only the editor's commit and cancel results end the dialog; every other key stays in the
        // field.
        switch (editor.handleKey (k))
        {
            case LineEditor::KeyResult::commit: return 1;
            case LineEditor::KeyResult::cancel: return 0;
            default: return std::nullopt;
        }
    };
    h.click = [&] (Point p, bool down) { return clickButtons (list, pressed, p, down); };
    const std::optional<int> answer = runModal (h);
    if (! answer) return headless.textInput (caption, label, initial);
    // Cancel, Escape and closing the window all give an empty string, the same as an empty entry.
    return *answer == 1 ? editor.getText() : std::string();
}

std::string DrawnDialogs::choosePath (const ChooserRequest& request, const std::string& prompt, const std::string& suggestion)
{
    std::string path;
    // A chooser that ran decides the result, and a cancel there is final. Only an unavailable
    // chooser falls back to typing the path.
    switch (runChooser (request, path))
    {
        case ChooserOutcome::chosen: return path;
        case ChooserOutcome::cancelled: return {};
        case ChooserOutcome::unavailable: break;
    }
    // A typed path has "~" expanded. An empty or cancelled entry stays empty, which the callers
    // treat as cancel.
    return expandHome (textInput (request.title, prompt, suggestion));
}

std::string DrawnDialogs::openFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                                    const std::string& startFolder)
{
    if (! canShow())
        return headless.openFile (title, filter, defaultExtension, startFolder);
    const std::string path = choosePath ({ ChooserKind::openFile, title, filter, startFolder, {} }, "File to open:",
                                         startFolder.empty() ? std::string() : sys::utf8FromPath (sys::pathFromUtf8 (startFolder) / ""));
    if (path.empty()) return {};
    std::error_code ec;
    // Errors go to ec, so a path that cannot be examined counts as no file instead of throwing.
    if (! std::filesystem::is_regular_file (sys::pathFromUtf8 (path), ec))
    {
        messageBox ("There is no file " + path + ".", sys::Buttons::ok);
        return {};
    }
    return path;
}

std::string DrawnDialogs::saveFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                                    const std::string& startFolder, const std::string& initialName, bool confirmOverwrite)
{
    if (! canShow())
        return headless.saveFile (title, filter, defaultExtension, startFolder, initialName, confirmOverwrite);
    // The suggestion is the folder joined with the initial name, or just the name when there is no
    // folder.
    const std::string suggestion =
        startFolder.empty() ? initialName : sys::utf8FromPath (sys::pathFromUtf8 (startFolder) / sys::pathFromUtf8 (initialName));
    std::string path = choosePath ({ ChooserKind::saveFile, title, filter, startFolder, initialName }, "Save as:", suggestion);
    if (path.empty()) return {};
    // The extension is added before the folder and overwrite checks, so both checks test the final
    // name.
    path = withDefaultExtension (path, defaultExtension);
    std::error_code ec;
    if (std::filesystem::is_directory (sys::pathFromUtf8 (path), ec))
    {
        messageBox (path + " is a folder.", sys::Buttons::ok);
        return {};
    }
    // An existing file is kept unless the answer continues; otherwise an empty path is returned,
    // as for a cancel.
    if (confirmOverwrite && std::filesystem::exists (sys::pathFromUtf8 (path), ec)
        && ! sys::continues (messageBox (path + " already exists.\nDo you want to replace it?", sys::Buttons::yesNo)))
        return {};
    return path;
}

std::string DrawnDialogs::chooseFolder (const std::string& title, const std::string& startFolder)
{
    if (! canShow())
        return headless.chooseFolder (title, startFolder);
    const std::string path = choosePath ({ ChooserKind::folder, title, {}, startFolder, {} }, "Folder:", startFolder);
    if (path.empty()) return {};
    std::error_code ec;
    // As in openFile, an error while checking counts as no folder.
    if (! std::filesystem::is_directory (sys::pathFromUtf8 (path), ec))
    {
        messageBox ("There is no folder " + path + ".", sys::Buttons::ok);
        return {};
    }
    return path;
}
} // namespace gui
