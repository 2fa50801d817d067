// kelvor-gallery: a developer's look at KELVOR's editor and its toolkit.
// The pages front, manager and back are the real editor on an engine of the
// gallery's own (settings in a temporary folder, a test signal running
// through it); the page controls shows one of each toolkit control and the
// skin's loose bitmaps. Opens an X11 window, or renders a page offscreen into
// a PNG file.
//
// usage: kelvor-gallery [--scale 0|1|2] [--page controls|front|manager|find|back]
//                       [--library BANK_FOLDER] [--screenshot FILE.png [--menu]]
//                       [--popup parameter|settings|preset|folder] [--step SLOT=INDEX ...]
// --menu opens the controls page's menu in the screenshot; --popup opens the
// editor's parameter control menu (right click on Volume, after "Latch to
// MIDI" so its marker shows), its settings menu (the three-bar button), its
// preset menu (with Quick Browse open) or its folder menu. --step sets a
// stepped parameter to one of its steps before the editor is shown (for
// example --step 15=8: lazy mode "L Saw"), or a switch on (1) or off (0)
// (--step 9=1: lazy mode on); it may be given more than once.
// Closing the window ends the program.

#include "EditorPage.h"
#include "Pages.h"

#include "core/editor/EditorScreens.h"
#include "core/model/ParameterTable.h"

#include "gui/DesktopDialogs.h"
#include "gui/Frame.h"
#include "gui/MenuPopup.h"
#include "gui/OffscreenWindow.h"
#include "gui/TextEdit.h"
#include "gui/x11/X11Window.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
#ifndef KELVOR_FACTORY_LIBRARY
#define KELVOR_FACTORY_LIBRARY ""
#endif

struct Listener : gui::ControlListener
{
    void valueChanged (gui::Control* c) override
    {
        std::printf ("control %d: %.3f\n", c->getTag(), double (c->getValue()));
        std::fflush (stdout);
    }
};

struct Options
{
    gallery::Page page = gallery::Page::front;
    int scale = 0;
    std::string library = KELVOR_FACTORY_LIBRARY;
    std::string shot;
    bool withMenu = false;
    std::string popup; ///< "parameter", "settings", "preset" or "folder": the editor's pop-up in the screenshot
    std::vector<std::pair<int, int>> steps; ///< (slot, step index) set before the editor is shown
};

/// "SLOT=INDEX" of --step; false when it is not two numbers.
bool parseStep (const std::string& text, std::pair<int, int>& step)
{
    char* end = nullptr;
    const long slot = std::strtol (text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '=' || slot < 0 || slot >= kelvor::kNumParams)
        return false;
    const char* index = end + 1;
    const long value = std::strtol (index, &end, 10);
    if (end == index || *end != 0 || value < 0)
        return false;
    step = { int (slot), int (value) };
    return true;
}

/// Opens the pop-up the options name on the editor and saves the picture of
/// the frame with it, one entry highlighted.
bool popupScreenshot (const Options& o, gallery::EditorPage& page, gui::OffscreenWindow& window)
{
    using Step = gui::OffscreenWindow::MenuStep;
    kelvor::uEditor& editor = page.editor();
    const gui::View* view = nullptr;
    gui::Buttons button = gui::mouse::left;
    std::vector<Step> steps;
    if (o.popup == "parameter")
    {
        view = editor.registry().firstWithTag (kelvor::slot::volume);
        button = gui::mouse::right;
        page.engine().latchToMidi (kelvor::slot::volume); // the waiting learn shows on the knob and in the menu
        page.idle();
        steps.assign (9, Step::keyStep (gui::vkDown)); // "Latch to MIDI"
    }
    else if (o.popup == "settings")
    {
        view = editor.screens()->withRole (kelvor::Role::settingsButton);
        steps.assign (2, Step::keyStep (gui::vkDown)); // "Set to 150% Screen Size"
    }
    if (view == nullptr)
        return false;
    window.render();
    window.queueMenuSteps (std::move (steps));
    const gui::Rect& r = view->getRect();
    window.click ({ r.left + r.width() / 2, r.top + r.height() / 2 }, button);
    return window.lastPopupImage() && window.lastPopupImage()->savePng (o.shot);
}

/// The manager screen with a few starred and selected presets, in list mode,
/// or in find mode with a search.
void showBrowser (gallery::EditorPage& page, bool findMode)
{
    kelvor::uEditor& editor = page.editor();
    {
        auto session = page.engine().presetLibrary().session();
        kelvor::BankStore& store = session.store;
        const int folder = store.currentFolderIndex();
        if (store.presetValid (folder, 5))
            store.loadPresetNow (store.folderName (folder), store.presetName (folder, 5));
        for (int slot : { 1, 5, 8, 20 })
            if (store.presetValid (folder, slot) && ! store.isStarred (folder, slot))
                store.toggleStar (folder, slot);
        for (int slot : { 3, 4, 6, 7 })
            if (store.presetValid (folder, slot))
                store.addSelected (store.folderName (folder), store.presetName (folder, slot));
    }
    page.runAudio (16384);
    page.idle();
    if (findMode)
    {
        editor.presetBrowser()->findMode = true;
        if (gui::TextEdit* field = editor.screens()->searchField)
            field->setText ("Centre");
    }
    editor.showManagerScreen();
}

/// The editor's screen for a page, with the pan display and meters showing something.
void prepareEditor (gallery::EditorPage& page, gallery::Page which, const std::vector<std::pair<int, int>>& steps)
{
    kelvor::uEditor& editor = page.editor();
    // The ball away from the centre, where no spring return takes it back.
    page.engine().setStep (kelvor::slot::springTime, kelvor::springStep::off);
    page.engine().setParameter (kelvor::slot::disruptAmount, 0.38f);
    for (const auto& [slot, step] : steps)
    {
        if (! kelvor::descriptorOf (slot).isSwitch)
            page.engine().setStep (slot, step);
        else if (step != 0)
            page.engine().switchOn (slot);
        else
            page.engine().switchOff (slot);
    }
    page.runAudio (44100);
    if (which == gallery::Page::back)
        editor.showBackScreen();
    else if (which == gallery::Page::manager || which == gallery::Page::find)
        showBrowser (page, which == gallery::Page::find);
    for (int i = 0; i < 4; ++i)
        page.idle();
}

/// Opens the editor's preset menu (a few presets browsed, Quick Browse open
/// on the first folder's first range, on a screen reaching below the
/// editor's window) or its folder menu.
bool openEditorMenu (gallery::EditorPage& page, gui::OffscreenWindow& window, const std::string& which)
{
    kelvor::uEditor& editor = page.editor();
    const kelvor::EditorScreens* screens = editor.screens();
    kelvor::TOptionMenu* menu = which == "folder" ? screens->folderMenu : screens->presetMenu;
    if (menu == nullptr)
        return false;
    std::vector<gui::OffscreenWindow::MenuStep> steps;
    if (which != "folder")
    {
        std::string firstFolder;
        {
            auto session = page.engine().presetLibrary().session();
            kelvor::BankStore& store = session.store;
            const int folder = store.currentFolderIndex();
            for (int slot : { 4, 2, 6 })
                if (store.presetValid (folder, slot))
                    store.loadPresetNow (store.folderName (folder), store.presetName (folder, slot));
            firstFolder = store.folderName (0);
        }
        // The engine asks the editor to show the load at its next 16384-sample mark.
        page.runAudio (16384);
        page.idle();
        for (const std::string& entry : { std::string ("Quick Browse"), firstFolder, std::string ("Preset 1-32") })
            steps.push_back (gui::OffscreenWindow::MenuStep::chooseText (entry));
        // The ranges hang below the editor's window, onto the desktop.
        const gui::Rect frame = editor.frame()->getRect();
        window.setScreen ({ 0, 0, frame.width(), frame.height() * 2 });
    }
    window.queueMenuSteps (std::move (steps));
    const gui::Rect r = menu->getRect();
    window.click ({ r.left + r.width() / 2, r.top + r.height() / 2 });
    return window.lastPopupImage() != nullptr;
}

/// A copy of a bank folder in a temporary folder, removed at the end; or the folder itself.
class LibraryCopy
{
public:
    LibraryCopy (const std::string& library, bool copy) : original (library)
    {
        if (! copy || library.empty())
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvor-gallery-bank-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot make a temporary folder");
        top = pattern;
        const std::filesystem::path bank = top / "KELVOR Bank Folder";
        std::error_code error;
        std::filesystem::copy (library, bank, std::filesystem::copy_options::recursive, error);
        if (error)
        {
            std::filesystem::remove_all (top, error);
            throw std::runtime_error ("cannot copy the library " + library + " to a temporary folder");
        }
        copied = bank.string() + "/";
    }
    ~LibraryCopy()
    {
        std::error_code ignored;
        if (! top.empty())
            std::filesystem::remove_all (top, ignored);
    }
    LibraryCopy (const LibraryCopy&) = delete;
    LibraryCopy& operator= (const LibraryCopy&) = delete;
    const std::string& path() const { return copied.empty() ? original : copied; }

private:
    std::string original, copied;
    std::filesystem::path top;
};

int screenshot (const Options& o)
{
    if (o.page != gallery::Page::controls)
    {
        // The browser pages star and select presets: they work on a copy of the library.
        LibraryCopy copy (o.library, o.page == gallery::Page::manager || o.page == gallery::Page::find);
        gui::OffscreenWindow* window = nullptr;
        gallery::EditorPage page (o.scale, copy.path(), [&] (gui::Frame& frame, void*, std::string*) {
            auto w = std::make_unique<gui::OffscreenWindow> (frame);
            window = w.get();
            return w;
        });
        static int parent = 0;
        if (! page.editor().open (&parent))
            return 1;
        prepareEditor (page, o.page, o.steps);
        if (o.popup == "preset" || o.popup == "folder")
        {
            window->render();
            return openEditorMenu (page, *window, o.popup) && window->lastPopupImage()->savePng (o.shot) ? 0 : 1;
        }
        if (! o.popup.empty())
            return popupScreenshot (o, page, *window) ? 0 : 1;
        window->render();
        return window->savePng (o.shot) ? 0 : 1;
    }
    Listener listener;
    gallery::PageViews page = gallery::buildControlsPage (o.scale, &listener);
    gui::Frame frame (page.background->bounds());
    auto& window = gui::OffscreenWindow::attach (frame);
    frame.setMenuStyle (gui::MenuStyle::standard (o.scale == 2 ? 2.0 : o.scale == 1 ? 1.5 : 1.0));
    frame.setBackground (page.background);
    for (auto& v : page.views) frame.addView (v.get());
    window.render();
    if (o.withMenu && page.menuToOpen)
    {
        using Step = gui::OffscreenWindow::MenuStep;
        window.queueMenuSteps ({ Step::keyStep (gui::vkEnd), Step::keyStep (gui::vkRight), Step::keyStep (gui::vkDown) });
        const gui::Rect r = page.menuToOpen->getRect();
        window.click ({ r.left + r.width() / 2, r.bottom - 1 });
        return window.lastPopupImage() && window.lastPopupImage()->savePng (o.shot) ? 0 : 1;
    }
    return window.savePng (o.shot) ? 0 : 1;
}

/// A top-level window standing in for the host's.
struct TopLevel
{
    Display* dpy;
    ::Window win;
    Atom closeAtom;
    TopLevel (Display* d, int w, int h, const char* title) : dpy (d)
    {
        win = XCreateSimpleWindow (dpy, DefaultRootWindow (dpy), 0, 0, unsigned (w), unsigned (h), 0, 0, 0);
        XStoreName (dpy, win, title);
        closeAtom = XInternAtom (dpy, "WM_DELETE_WINDOW", False);
        XSetWMProtocols (dpy, win, &closeAtom, 1);
        XMapWindow (dpy, win);
        XSync (dpy, False);
    }
    ~TopLevel() { XDestroyWindow (dpy, win); }
    bool closed()
    {
        bool close = false;
        while (XPending (dpy) > 0)
        {
            XEvent e;
            XNextEvent (dpy, &e);
            close = close || (e.type == ClientMessage && Atom (e.xclient.data.l[0]) == closeAtom);
        }
        return close;
    }
};

int interactive (const Options& o)
{
    Display* dpy = XOpenDisplay (nullptr);
    if (dpy == nullptr)
    {
        std::fprintf (stderr, "kelvor-gallery: cannot open the display\n");
        return 1;
    }
    int result = 0;
    if (o.page != gallery::Page::controls)
    {
        gallery::EditorPage page (o.scale, o.library, {}, gui::makeDesktopDialogs()); // the plug-in's own dialogs
        vst2::ERect* r = nullptr;
        page.editor().getRect (&r);
        TopLevel top (dpy, r->right, r->bottom, "KELVOR");
        if (page.editor().open (reinterpret_cast<void*> (top.win)))
        {
            prepareEditor (page, o.page, o.steps);
            while (! top.closed())
            {
                page.runAudio (1764);
                page.idle();
                std::this_thread::sleep_for (std::chrono::milliseconds (40));
            }
            page.editor().close();
        }
        else
            result = 1;
    }
    else
    {
        Listener listener;
        gallery::PageViews page = gallery::buildControlsPage (o.scale, &listener);
        gui::Frame frame (page.background->bounds());
        frame.setMenuStyle (gui::MenuStyle::standard (o.scale == 2 ? 2.0 : o.scale == 1 ? 1.5 : 1.0));
        frame.enableTooltips (100);
        frame.setBackground (page.background);
        for (auto& v : page.views) frame.addView (v.get());
        TopLevel top (dpy, frame.getWidth(), frame.getHeight(), "KELVOR gallery - toolkit");
        std::string error;
        if (auto window = gui::X11Window::create (frame, top.win, &error))
        {
            frame.setWindow (std::move (window));
            while (! top.closed())
            {
                frame.idle();
                std::this_thread::sleep_for (std::chrono::milliseconds (40));
            }
            frame.closeWindow();
        }
        else
        {
            std::fprintf (stderr, "kelvor-gallery: %s\n", error.c_str());
            result = 1;
        }
        frame.removeAllViews();
    }
    XCloseDisplay (dpy);
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) o.scale = std::atoi (argv[++i]);
        else if (arg == "--page" && i + 1 < argc && gallery::pageFromName (argv[i + 1], o.page)) ++i;
        else if (arg == "--library" && i + 1 < argc) o.library = argv[++i];
        else if (arg == "--screenshot" && i + 1 < argc) o.shot = argv[++i];
        else if (arg == "--menu") o.withMenu = true;
        else if (arg == "--popup" && i + 1 < argc) o.popup = argv[++i];
        else if (std::pair<int, int> step; arg == "--step" && i + 1 < argc && parseStep (argv[i + 1], step))
        {
            o.steps.push_back (step);
            ++i;
        }
        else
        {
            std::fprintf (stderr, "usage: %s [--scale 0|1|2] [--page controls|front|manager|find|back] [--library BANK_FOLDER] "
                                  "[--screenshot FILE.png [--menu] [--popup parameter|settings|preset|folder]] [--step SLOT=INDEX ...]\n", argv[0]);
            return 2;
        }
    }
    if (o.scale < 0 || o.scale > 2) o.scale = 0;
    try
    {
        return o.shot.empty() ? interactive (o) : screenshot (o);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "kelvor-gallery: %s\n", e.what());
        return 1;
    }
}
