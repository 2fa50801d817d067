// kelvor-gallery: a developer's look at the view toolkit and the skin. Opens
// an X11 window with one of each control, the three screens with stand-in
// controls where the layout tables put them, and a pop-up menu; or renders a
// page offscreen into a PNG file.
//
// usage: kelvor-gallery [--scale 0|1|2] [--page controls|front|manager|find|back]
//                       [--screenshot FILE.png [--menu]]
// In the window, keys 1-5 switch pages; closing the window ends the program.

#include "Pages.h"

#include "gui/Frame.h"
#include "gui/OffscreenWindow.h"
#include "gui/OptionMenu.h"
#include "gui/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace
{
struct Listener : gui::ControlListener
{
    void valueChanged (gui::Control* c) override
    {
        if (auto* m = dynamic_cast<gui::OptionMenu*> (c))
            std::printf ("menu %d: chose %d \"%s\"\n", c->getTag(), m->getLastChoice().index,
                         m->getLastChoice().menu ? m->getLastChoice().menu->getCurrentText().c_str() : "");
        else
            std::printf ("control %d: %.3f\n", c->getTag(), double (c->getValue()));
        std::fflush (stdout);
    }
};

/// The gallery's frame: number keys choose the page.
struct GalleryFrame : gui::Frame
{
    using Frame::Frame;
    int wantedPage = -1;
    bool onKeyDown (const gui::KeyCode& k) override
    {
        if (k.character >= '1' && k.character <= '5')
        {
            wantedPage = k.character - '1';
            return true;
        }
        return Frame::onKeyDown (k);
    }
};

void show (gui::Frame& frame, gallery::PageViews& page)
{
    frame.removeAllViews();
    frame.setBackground (page.background);
    for (auto& v : page.views) frame.addView (v.get());
}

int screenshot (gallery::Page which, int scale, const std::string& file, bool withMenu)
{
    Listener listener;
    gallery::PageViews page = gallery::buildPage (which, scale, &listener);
    GalleryFrame frame (page.background->bounds());
    auto& window = gui::OffscreenWindow::attach (frame);
    frame.setMenuStyle (gui::MenuStyle::standard (scale == 2 ? 2.0 : scale == 1 ? 1.5 : 1.0));
    show (frame, page);
    gallery::animate (page, 17);
    window.render();
    if (withMenu && page.menuToOpen)
    {
        using Step = gui::OffscreenWindow::MenuStep;
        window.queueMenuSteps ({ Step::keyStep (gui::vkEnd), Step::keyStep (gui::vkRight), Step::keyStep (gui::vkDown) });
        const gui::Rect r = page.menuToOpen->getRect();
        window.click ({ r.left + r.width() / 2, r.bottom - 1 });
        if (! window.lastPopupImage() || ! window.lastPopupImage()->savePng (file)) return 1;
        return 0;
    }
    return window.savePng (file) ? 0 : 1;
}

int interactive (gallery::Page which, int scale)
{
    Display* dpy = XOpenDisplay (nullptr);
    if (dpy == nullptr)
    {
        std::fprintf (stderr, "kelvor-gallery: cannot open the display\n");
        return 1;
    }
    Listener listener;
    gallery::PageViews page = gallery::buildPage (which, scale, &listener);
    GalleryFrame frame (page.background->bounds());
    frame.setMenuStyle (gui::MenuStyle::standard (scale == 2 ? 2.0 : scale == 1 ? 1.5 : 1.0));
    frame.enableTooltips (100);
    show (frame, page);

    // The top-level window plays the host's part.
    const ::Window top = XCreateSimpleWindow (dpy, DefaultRootWindow (dpy), 0, 0, unsigned (frame.getWidth()),
                                              unsigned (frame.getHeight()), 0, 0, 0);
    XStoreName (dpy, top, "KELVOR gallery - keys 1-5: controls, front, manager, find, back");
    Atom closeAtom = XInternAtom (dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols (dpy, top, &closeAtom, 1);
    XMapWindow (dpy, top);
    XSync (dpy, False);
    std::string error;
    auto window = gui::X11Window::create (frame, top, &error);
    if (! window)
    {
        std::fprintf (stderr, "kelvor-gallery: %s\n", error.c_str());
        return 1;
    }
    frame.setWindow (std::move (window));

    unsigned tick = 0;
    for (bool running = true; running;)
    {
        while (XPending (dpy) > 0)
        {
            XEvent e;
            XNextEvent (dpy, &e);
            if (e.type == ClientMessage && Atom (e.xclient.data.l[0]) == closeAtom) running = false;
        }
        if (frame.wantedPage >= 0)
        {
            frame.removeAllViews();
            page = gallery::buildPage (gallery::Page (frame.wantedPage), scale, &listener);
            show (frame, page);
            frame.wantedPage = -1;
        }
        gallery::animate (page, ++tick);
        frame.idle();
        std::this_thread::sleep_for (std::chrono::milliseconds (40));
    }
    frame.closeWindow();
    frame.removeAllViews();
    XDestroyWindow (dpy, top);
    XCloseDisplay (dpy);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    gallery::Page page = gallery::Page::controls;
    int scale = 0;
    std::string shot;
    bool withMenu = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) scale = std::atoi (argv[++i]);
        else if (arg == "--page" && i + 1 < argc && gallery::pageFromName (argv[i + 1], page)) ++i;
        else if (arg == "--screenshot" && i + 1 < argc) shot = argv[++i];
        else if (arg == "--menu") withMenu = true;
        else
        {
            std::fprintf (stderr, "usage: %s [--scale 0|1|2] [--page controls|front|manager|find|back] "
                                  "[--screenshot FILE.png [--menu]]\n", argv[0]);
            return 2;
        }
    }
    if (scale < 0 || scale > 2) scale = 0;
    return shot.empty() ? interactive (page, scale) : screenshot (page, scale, shot, withMenu);
}
