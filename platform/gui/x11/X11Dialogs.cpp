#include "gui/x11/X11Dialogs.h"

#include "gui/DrawContext.h"
#include "gui/FileChooser.h"
#include "gui/LineEditor.h"
#include "gui/x11/X11ErrorTrap.h"
#include "gui/x11/X11Input.h"
#include "gui/x11/X11Surface.h"
#include "sys/PausableTask.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

struct DialogButton
{
    std::string text;
    int result;
    Rect rect;
};

/// A modal top-level window: caption, fixed size, centred on the screen,
/// drawn from a bitmap, closed by the window manager's close button.
class ModalWindow
{
public:
    ModalWindow (Display* d, const std::string& caption, int w, int h) : dpy (d), width (w), height (h)
    {
        x11::ErrorTrap trap (dpy);
        const int screen = DefaultScreen (dpy);
        const int x = std::max (0, (DisplayWidth (dpy, screen) - w) / 2);
        const int y = std::max (0, (DisplayHeight (dpy, screen) - h) / 2);
        XSetWindowAttributes attrs {};
        attrs.background_pixel = BlackPixel (dpy, screen);
        attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask
                           | FocusChangeMask;
        win = XCreateWindow (dpy, DefaultRootWindow (dpy), x, y, unsigned (w), unsigned (h), 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attrs);
        XStoreName (dpy, win, caption.c_str());
        const Atom utf8 = XInternAtom (dpy, "UTF8_STRING", False);
        XChangeProperty (dpy, win, XInternAtom (dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (caption.data()), int (caption.size()));
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PPosition | USPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = w;
        hints->min_height = hints->max_height = h;
        XSetWMNormalHints (dpy, win, hints);
        XFree (hints);
        XClassHint cls { const_cast<char*> ("kelvor"), const_cast<char*> (X11Dialogs::windowClass) };
        XSetClassHint (dpy, win, &cls);
        const Atom type = XInternAtom (dpy, "_NET_WM_WINDOW_TYPE", False);
        const Atom dialog = XInternAtom (dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty (dpy, win, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&dialog), 1);
        const Atom state = XInternAtom (dpy, "_NET_WM_STATE", False);
        const Atom above[2] = { XInternAtom (dpy, "_NET_WM_STATE_ABOVE", False),
                                XInternAtom (dpy, "_NET_WM_STATE_MODAL", False) };
        XChangeProperty (dpy, win, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (above), 2);
        deleteAtom = XInternAtom (dpy, "WM_DELETE_WINDOW", False);
        XSetWMProtocols (dpy, win, &deleteAtom, 1);
        surface = std::make_unique<x11::Surface> (dpy, win, w, h);
        // Where the keyboard was: it goes back there when the dialog closes.
        int revert = 0;
        XGetInputFocus (dpy, &focusBefore, &revert);
        XMapRaised (dpy, win);
    }

    ~ModalWindow()
    {
        x11::ErrorTrap trap (dpy, win, &gone);
        surface.reset();
        if (gone) return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus (dpy, &focus, &revert);
        const bool hadKeyboard = focus == win;
        XDestroyWindow (dpy, win);
        trap.sync();
        // The keyboard goes back to the window that had it (the host's),
        // if that is still there to take it (a failure is trapped).
        if (hadKeyboard && focusBefore != None && focusBefore != PointerRoot)
        {
            XWindowAttributes a;
            if (XGetWindowAttributes (dpy, focusBefore, &a) && a.map_state == IsViewable)
                XSetInputFocus (dpy, focusBefore, RevertToParent, CurrentTime);
        }
    }

    struct Handlers
    {
        std::function<void (DrawContext&)> paint;
        std::function<std::optional<int> (const KeyCode&)> key;
        std::function<std::optional<int> (Point, bool pressed)> click;
    };

    /// Runs until a handler answers a result, or the window is closed (closeResult).
    int run (const Handlers& h, int closeResult)
    {
        auto repaint = [&] {
            {
                DrawContext dc (surface->bitmap());
                h.paint (dc);
            }
            surface->showAll();
            XFlush (dpy);
        };
        {
            x11::ErrorTrap trap (dpy, win, &gone);
            repaint();
        }
        const int fd = ConnectionNumber (dpy);
        for (;;)
        {
            // Every request is made under a trap that syncs, so no error of
            // ours is left to arrive while waiting here.
            if (XPending (dpy) == 0)
            {
                // Inside the editor's task this gives the host's thread back
                // until the next idle; the window that asked was closed: Cancel.
                if (! sys::waitForUser (fd, 200)) return closeResult;
                continue;
            }
            x11::ErrorTrap trap (dpy, win, &gone);
            XEvent e;
            XNextEvent (dpy, &e);
            std::optional<int> result;
            switch (e.type)
            {
                case MapNotify:
                    // Viewable now: take the keyboard (no X error possible at this point).
                    XSetInputFocus (dpy, win, RevertToParent, CurrentTime);
                    break;
                case Expose:
                    if (e.xexpose.count == 0) surface->showAll();
                    break;
                case MappingNotify:
                    // The keyboard layout changed: decode keys with the new one.
                    XRefreshKeyboardMapping (&e.xmapping);
                    break;
                case KeyPress:
                {
                    result = h.key (x11::keyFromEvent (e));
                    repaint();
                    break;
                }
                case ButtonPress:
                case ButtonRelease:
                    if (e.xbutton.button == Button1)
                    {
                        result = h.click ({ e.xbutton.x, e.xbutton.y }, e.type == ButtonPress);
                        repaint();
                    }
                    break;
                case ClientMessage:
                    if (Atom (e.xclient.data.l[0]) == deleteAtom) return closeResult;
                    break;
                case DestroyNotify:
                    gone = true;
                    return closeResult;
                default: break;
            }
            if (result) return *result;
            if (gone) return closeResult;
        }
    }

    Display* dpy;
    ::Window win = 0;
    int width;
    int height;

private:
    Atom deleteAtom = 0;
    ::Window focusBefore = None;
    bool gone = false; // the window was destroyed by someone else

    std::unique_ptr<x11::Surface> surface;
};

/// A display connection for one dialog.
struct Connection
{
    Display* dpy = x11::openDisplay();
    ~Connection()
    {
        if (dpy) XCloseDisplay (dpy);
    }
};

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
        while (words >> word)
        {
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (! line.empty() && dc.getStringWidth (candidate) > width)
            {
                lines.push_back (line);
                line = word;
            }
            else
                line = candidate;
        }
        lines.push_back (line);
    }
    while (! lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) lines.emplace_back();
    return lines;
}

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

int buttonAt (const std::vector<DialogButton>& buttons, Point p)
{
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].rect.contains (p)) return int (i);
    return -1;
}

/// Lays out buttons of 84 × 28 from the right edge, in order.
void placeButtons (std::vector<DialogButton>& buttons, int width, int top)
{
    int x = width - 16 - int (buttons.size()) * 84 - (int (buttons.size()) - 1) * 10;
    for (auto& b : buttons)
    {
        b.rect = Rect::fromSize (x, top, 84, 28);
        x += 94;
    }
}

std::string expandHome (const std::string& path)
{
    if (path.rfind ("~/", 0) == 0 || path == "~")
        if (const char* home = std::getenv ("HOME"))
            return std::string (home) + path.substr (1);
    return path;
}
} // namespace

sys::Answer X11Dialogs::messageBox (const std::string& text, sys::Buttons buttons)
{
    Connection c;
    if (c.dpy == nullptr)
        return headless.messageBox (text, buttons);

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
    Bitmap scratch (1, 1);
    DrawContext measure (scratch);
    measure.setFont (font);
    const std::vector<std::string> lines = wrap (measure, text, 460);
    int textWidth = 0;
    for (const auto& l : lines) textWidth = std::max (textWidth, measure.getStringWidth (l));
    const int lineHeight = 19;
    const int width = std::max (280, std::min (500, textWidth + 48));
    const int textHeight = int (lines.size()) * lineHeight;
    const int height = 24 + textHeight + 24 + 28 + 16;
    placeButtons (list, width, height - 16 - 28);

    int focus = int (list.size()) - 1; // the second button is the default
    int pressed = -1;
    ModalWindow window (c.dpy, "", width, height);
    ModalWindow::Handlers h;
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
            case vkRight: focus = (focus + 1) % int (list.size()); return std::nullopt;
            case vkLeft: focus = (focus + int (list.size()) - 1) % int (list.size()); return std::nullopt;
            default: break;
        }
        if (buttons == sys::Buttons::yesNo && (k.character == 'y' || k.character == 'Y')) return int (sys::Answer::yes);
        if (buttons == sys::Buttons::yesNo && (k.character == 'n' || k.character == 'N')) return int (sys::Answer::no);
        return std::nullopt;
    };
    h.click = [&] (Point p, bool down) -> std::optional<int> {
        const int hit = buttonAt (list, p);
        if (down)
        {
            pressed = hit;
            if (hit >= 0) focus = hit;
            return std::nullopt;
        }
        const bool same = hit >= 0 && hit == pressed;
        pressed = -1;
        if (same) return list[std::size_t (hit)].result;
        return std::nullopt;
    };
    return sys::Answer (window.run (h, refusal));
}

std::string X11Dialogs::textInput (const std::string& caption, const std::string& label, const std::string& initial)
{
    Connection c;
    if (c.dpy == nullptr)
        return headless.textInput (caption, label, initial);

    constexpr int width = 380, height = 132;
    const auto font = dialogFont();
    LineEditor editor (maxInputLength);
    editor.setText (initial);
    editor.selectAll();
    const Rect field = Rect::fromSize (16, 44, width - 32, 26);
    std::vector<DialogButton> list { { "OK", 1, {} }, { "Cancel", 0, {} } };
    placeButtons (list, width, height - 16 - 28);
    int pressed = -1;

    ModalWindow window (c.dpy, caption, width, height);
    ModalWindow::Handlers h;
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
        switch (editor.handleKey (k))
        {
            case LineEditor::KeyResult::commit: return 1;
            case LineEditor::KeyResult::cancel: return 0;
            default: return std::nullopt;
        }
    };
    h.click = [&] (Point p, bool down) -> std::optional<int> {
        const int hit = buttonAt (list, p);
        if (down)
        {
            pressed = hit;
            return std::nullopt;
        }
        const bool same = hit >= 0 && hit == pressed;
        pressed = -1;
        if (same) return list[std::size_t (hit)].result;
        return std::nullopt;
    };
    return window.run (h, 0) == 1 ? editor.getText() : std::string();
}

std::string X11Dialogs::openFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                                  const std::string& startFolder)
{
    if (! displayAvailable())
        return headless.openFile (title, filter, defaultExtension, startFolder);
    ChooserRequest request { ChooserKind::openFile, title, filter, startFolder, {} };
    std::string path;
    switch (runDesktopChooser (request, path))
    {
        case ChooserOutcome::chosen: break;
        case ChooserOutcome::cancelled: return {};
        case ChooserOutcome::unavailable:
            path = expandHome (textInput (title, "File to open:", startFolder.empty() ? std::string() : startFolder + "/"));
            if (path.empty()) return {};
            break;
    }
    std::error_code ec;
    if (! std::filesystem::is_regular_file (path, ec))
    {
        messageBox ("There is no file " + path + ".", sys::Buttons::ok);
        return {};
    }
    return path;
}

std::string X11Dialogs::saveFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                                  const std::string& startFolder, const std::string& initialName, bool confirmOverwrite)
{
    if (! displayAvailable())
        return headless.saveFile (title, filter, defaultExtension, startFolder, initialName, confirmOverwrite);
    ChooserRequest request { ChooserKind::saveFile, title, filter, startFolder, initialName };
    std::string path;
    switch (runDesktopChooser (request, path))
    {
        case ChooserOutcome::chosen: break;
        case ChooserOutcome::cancelled: return {};
        case ChooserOutcome::unavailable:
        {
            std::string suggestion = initialName;
            if (! startFolder.empty()) suggestion = (std::filesystem::path (startFolder) / initialName).string();
            path = expandHome (textInput (title, "Save as:", suggestion));
            if (path.empty()) return {};
            break;
        }
    }
    path = withDefaultExtension (path, defaultExtension);
    std::error_code ec;
    if (std::filesystem::is_directory (path, ec))
    {
        messageBox (path + " is a folder.", sys::Buttons::ok);
        return {};
    }
    if (confirmOverwrite && std::filesystem::exists (path, ec)
        && ! sys::continues (messageBox (path + " already exists.\nDo you want to replace it?", sys::Buttons::yesNo)))
        return {};
    return path;
}

std::string X11Dialogs::chooseFolder (const std::string& title, const std::string& startFolder)
{
    if (! displayAvailable())
        return headless.chooseFolder (title, startFolder);
    ChooserRequest request { ChooserKind::folder, title, {}, startFolder, {} };
    std::string path;
    switch (runDesktopChooser (request, path))
    {
        case ChooserOutcome::chosen: break;
        case ChooserOutcome::cancelled: return {};
        case ChooserOutcome::unavailable:
            path = expandHome (textInput (title, "Folder:", startFolder));
            if (path.empty()) return {};
            break;
    }
    std::error_code ec;
    if (! std::filesystem::is_directory (path, ec))
    {
        messageBox ("There is no folder " + path + ".", sys::Buttons::ok);
        return {};
    }
    return path;
}

bool displayAvailable()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0) return false;
    Connection c;
    return c.dpy != nullptr;
}
} // namespace gui
