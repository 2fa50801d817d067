// The X11 back end and the dialogs on a real X server (the test command runs
// them under Xvfb). Input is sent with XTest from a connection of the test's
// own, as a user would; every wait is a bounded poll.

#include <gtest/gtest.h>

#include "GuiTestUtil.h"
#include "X11Driver.h"

#include "gui/AnimKnob.h"
#include "gui/Buttons.h"
#include "gui/OptionMenu.h"
#include "gui/x11/X11Dialogs.h"
#include "gui/x11/X11ErrorTrap.h"
#include "gui/x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace gui;
using namespace std::chrono_literals;

namespace
{
using x11test::Driver;
using x11test::waitFor;

// This frame records every key it receives and reports the key as handled, so the tests can read
// back how keys were decoded.
struct KeyFrame : Frame
{
    using Frame::Frame;
    std::vector<gui::KeyCode> keys;
    bool onKeyDown (const gui::KeyCode& k) override
    {
        keys.push_back (k);
        return true;
    }
};
} // namespace

TEST (X11Window, FrameInAParentWindowTakesClicksDragsWheelAndKeys)
{
    REQUIRE_DISPLAY();
    const ::Window parent = driver.makeParent (400, 300);
    guitest::Recorder rec;
    KeyFrame frame ({ 0, 0, 300, 200 }, &rec);
    frame.setBackground (guitest::solid (300, 200, { 0, 120, 0, 255 }));
    // The switch image is 20 × 40, with red over blue, so its upper half reads 0xc80000 at (15,
    // 15) and its lower half 0x0000c8.
    OnOffButton button (Rect::fromSize (10, 10, 20, 20), &rec, 2, guitest::twoState (20, 40, { 200, 0, 0, 255 }, { 0, 0, 200, 255 }));
    // The knob uses a numbered strip of 137 frames, each 40 × 40.
    AnimKnob knob (Rect::fromSize (100, 10, 40, 40), &rec, 1, guitest::numberedStrip (40, 40, 137), 137);
    frame.addView (&button);
    frame.addView (&knob);
    std::string error;
    // The frame's window is created as a child of the test's parent window. On failure, error
    // holds the reason.
    auto window = X11Window::create (frame, parent, &error);
    ASSERT_TRUE (window) << error;
    // The child window id is read before ownership moves into the frame.
    const ::Window child = window->windowId();
    frame.setWindow (std::move (window));
    // Each wait below passes this lambda as its step, so the frame handles its X events while the
    // test polls.
    auto idle = [&] { frame.idle(); };

    // The point (200, 150) lies outside both views and shows the background, whose green value of
    // 120 reads 0x007800.
    ASSERT_TRUE (waitFor ([&] { return driver.viewable (child) && driver.pixel (child, { 200, 150 }) == 0x007800; }, 5000ms, idle))
        << "the frame is drawn into its window";
    EXPECT_EQ (driver.pixel (child, { 15, 15 }), 0xc80000u) << "the switch's upper image";

    driver.click (driver.rootOf (child, { 15, 15 }));
    ASSERT_TRUE (waitFor ([&] { return button.getValue() == 1.0f; }, 5000ms, idle));
    EXPECT_TRUE (waitFor ([&] { return driver.pixel (child, { 15, 15 }) == 0x0000c8; }, 5000ms, idle));
    // One click gives exactly one begin/end pair for the button's tag 2.
    EXPECT_EQ (rec.edits, (std::vector<std::string> { "begin 2", "end 2" }));

    // Drag the knob 100 pixels down from the maximum: half the range.
    knob.setValue (1.0f);
    driver.moveTo (driver.rootOf (child, { 120, 30 }));
    driver.button (1, true);
    for (int dy = 10; dy <= 100; dy += 10)
        driver.moveTo (driver.rootOf (child, { 120, 30 + dy }));
    driver.button (1, false);
    // The drag adds a second begin/end pair, this one for the knob's tag 1, which brings the count
    // to 4.
    EXPECT_TRUE (waitFor ([&] { return rec.edits.size() == 4; }, 5000ms, idle));
    EXPECT_NEAR (knob.getValue(), 0.5f, 1e-5);

    // Wheel up over the knob.
    driver.moveTo (driver.rootOf (child, { 120, 30 }));
    // X reports the wheel as buttons, and button 4 is wheel up. One notch raises 0.5 to 0.6, a
    // step of 0.1.
    driver.button (4, true);
    driver.button (4, false);
    EXPECT_TRUE (waitFor ([&] { return std::abs (knob.getValue() - 0.6f) < 1e-5; }, 5000ms, idle));

    // The pointer position is known without events.
    driver.moveTo (driver.rootOf (child, { 250, 150 }));
    // No idle runs between the move and this call, so the position is queried directly rather than
    // taken from events.
    EXPECT_EQ (frame.getCurrentMouseLocation(), (Point { 250, 150 }));

    // Keys: the clicks took no keyboard focus, and the window hears no keys.
    EXPECT_FALSE (driver.hasFocus (child));
    driver.type ("b");
    // The condition is never true, so this simply pumps idle for the full 200 ms and lets any
    // stray key arrive.
    waitFor ([] { return false; }, 200ms, idle);
    EXPECT_TRUE (frame.keys.empty());
    // A view that takes the focus (a text field that edits) takes the keyboard.
    driver.setFocus (parent);
    // The focus moves synchronously: the check right after it runs without any idle.
    frame.setFocusView (&knob);
    EXPECT_TRUE (driver.hasFocus (child));
    driver.type ("a");
    driver.tap (XK_Up);
    // The Next key arrives as vkPageDown.
    driver.tap (XK_Next);
    ASSERT_TRUE (waitFor ([&] { return frame.keys.size() >= 3; }, 5000ms, idle));
    EXPECT_EQ (frame.keys[0].character, 'a');
    EXPECT_EQ (frame.keys[1].virt, vkUp);
    EXPECT_EQ (frame.keys[2].virt, vkPageDown);
    EXPECT_TRUE (frame.isWindowActive());
    // Without a focus view the keyboard goes back where it was.
    frame.setFocusView (nullptr);
    // Clearing the focus view returns the keyboard to the window that held it before, here the
    // parent.
    EXPECT_TRUE (driver.hasFocus (parent));

    // Polled key state.
    driver.key (XK_Down, true);
    // There is no idle step here, so the key state is read without pumping events.
    EXPECT_TRUE (waitFor ([&] { return frame.isKeyDown (vkDown); }));
    driver.key (XK_Down, false);
    EXPECT_TRUE (waitFor ([&] { return ! frame.isKeyDown (vkDown); }));
}

TEST (X11Window, PopupMenuIsNavigatedAndClosesWithTheChosenEntry)
{
    REQUIRE_DISPLAY();
    const ::Window parent = driver.makeParent (400, 300);
    guitest::Recorder rec;
    Frame frame ({ 0, 0, 300, 200 }, &rec);
    // The menu's tag is 8.
    OptionMenu menu (Rect::fromSize (20, 20, 120, 20), &rec, 8);
    auto sub = std::make_shared<OptionMenu>();
    sub->addEntry ("One");
    // Entries with a "-G" prefix, like the plain "-" separator, are skipped by keyboard
    // navigation, as the key sequence below relies on.
    sub->addEntry ("-GNot this");
    sub->addEntry ("Two");
    menu.addEntry ("Alpha");
    menu.addEntry ("-");
    menu.addEntry ("Beta");
    menu.addEntry ("-GOff");
    menu.addSubMenu ("More", sub);
    frame.addView (&menu);
    auto window = X11Window::create (frame, parent);
    ASSERT_TRUE (window);
    const ::Window child = window->windowId();
    frame.setWindow (std::move (window));
    auto idle = [&] { frame.idle(); };
    ASSERT_TRUE (waitFor ([&] { return driver.viewable (child); }, 5000ms, idle));

    // Keyboard: Down, Down, Down (skipping the separator and the disabled entry) reaches
    // "More"; Right opens it; Down skips "Not this"; Return chooses "Two".
    const Point at = driver.rootOf (child, { 30, 30 });
    // The pop-up runs while the main thread is inside idle handling the click. Keys therefore come
    // from another thread, through a connection of its own, once a window titled "KELVOR menu"
    // exists.
    auto navigate = std::async (std::launch::async, [&] {
        Driver keys;
        if (! waitFor ([&] { return keys.findTopLevel ("KELVOR menu") != 0; })) return false;
        for (KeySym k : { XK_Down, XK_Down, XK_Down, XK_Right, XK_Down, XK_Return }) keys.tap (k);
        return true;
    });
    driver.click (at);
    // This wait pumps idle, which is where the click opens the menu and the menu's loop runs until
    // a choice is made.
    EXPECT_TRUE (waitFor ([&] { return ! rec.changes.empty(); }, 10000ms, idle));
    EXPECT_TRUE (navigate.get()) << "the pop-up appeared";
    // The choice is recorded in the submenu, at index 2, because the disabled "Not this" entry
    // takes index 1.
    EXPECT_EQ (menu.getLastChoice().menu, sub.get());
    EXPECT_EQ (menu.getLastChoice().index, 2);
    EXPECT_TRUE (waitFor ([&] { return driver.findTopLevel ("KELVOR menu") == 0; })) << "the pop-up closed";

    // Mouse: the menu opens at the click; "Beta" is the third row (after Alpha and the separator).
    const MenuStyle& style = frame.getMenuStyle();
    // Beta's row starts below the border, Alpha's row and the separator; half an item height puts
    // the pointer in the middle of that row. The x position is 30 pixels in from the click.
    const Point beta { at.x + 30, at.y + style.border + style.itemHeight + style.separatorHeight + style.itemHeight / 2 };
    auto pick = std::async (std::launch::async, [&] {
        Driver mouse;
        if (! waitFor ([&] { return mouse.findTopLevel ("KELVOR menu") != 0; })) return false;
        // Moving the pointer 2 pixels above the target first means the menu sees motion into the
        // row before the press.
        mouse.moveTo ({ beta.x, beta.y - 2 });
        mouse.click (beta);
        return true;
    });
    driver.click (at);
    EXPECT_TRUE (waitFor ([&] { return rec.changes.size() == 2; }, 10000ms, idle));
    EXPECT_TRUE (pick.get());
    EXPECT_EQ (menu.getCurrentText(), "Beta");
    // An index of 1 for Beta shows that the current index does not count the separator.
    EXPECT_EQ (menu.getCurrentIndex(), 1);

    // A click outside closes it without a choice.
    auto away = std::async (std::launch::async, [&] {
        Driver mouse;
        if (! waitFor ([&] { return mouse.findTopLevel ("KELVOR menu") != 0; })) return false;
        // This point lies outside the menu, so the click dismisses it.
        mouse.click ({ at.x + 350, at.y + 220 });
        return true;
    });
    driver.click (at);
    // The pop-up only handles the outside click while idle runs, so the wait pumps idle until the
    // helper thread has finished.
    EXPECT_TRUE (waitFor ([&] { return away.wait_for (0s) == std::future_status::ready; }, 10000ms, idle));
    EXPECT_TRUE (away.get());
    EXPECT_TRUE (waitFor ([&] { return driver.findTopLevel ("KELVOR menu") == 0; }, 5000ms, idle));
    // The change count stays at 2, and the last choice names no menu, so no entry was chosen.
    EXPECT_EQ (rec.changes.size(), 2u);
    EXPECT_EQ (menu.getLastChoice().menu, nullptr);
}

TEST (X11Window, ToolTipsShowOnlyWhileThePointerIsInTheWindowItself)
{
    REQUIRE_DISPLAY();
    const ::Window parent = driver.makeParent (300, 200);
    Frame frame ({ 0, 0, 300, 200 });
    frame.setBackground (guitest::solid (300, 200, { 10, 20, 30, 255 }));
    OnOffButton button (Rect::fromSize (10, 10, 100, 100), nullptr, 2);
    button.setTooltipText ("tip");
    frame.addView (&button);
    frame.enableTooltips (20);
    auto window = X11Window::create (frame, parent);
    ASSERT_TRUE (window);
    const ::Window child = window->windowId();
    frame.setWindow (std::move (window));
    auto idle = [&] { frame.idle(); };
    ASSERT_TRUE (waitFor ([&] { return driver.viewable (child); }, 5000ms, idle));

    const Point over = driver.rootOf (child, { 50, 50 });
    driver.moveTo (over);
    // The tip window is found by its title.
    ASSERT_TRUE (waitFor ([&] { return driver.findTopLevel ("KELVOR tool-tip") != 0; }, 5000ms, idle));

    // Another window opens over ours, under the pointer: the tip goes and stays away.
    XSetWindowAttributes a {};
    // override_redirect keeps a window manager from placing the cover. It is mapped at 200 × 200
    // around the pointer, over the frame.
    a.override_redirect = True;
    const ::Window cover = XCreateWindow (driver.dpy, DefaultRootWindow (driver.dpy), over.x - 40, over.y - 40, 200, 200, 0,
                                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised (driver.dpy, cover);
    XSync (driver.dpy, False);
    EXPECT_TRUE (waitFor ([&] { return driver.findTopLevel ("KELVOR tool-tip") == 0; }, 5000ms, idle));
    // Idle is pumped for about 200 ms so that a tip which returns would have time to show.
    for (int i = 0; i < 20; ++i)
    {
        idle();
        std::this_thread::sleep_for (10ms);
    }
    EXPECT_EQ (driver.findTopLevel ("KELVOR tool-tip"), 0u) << "no tip over a window that covers ours";
    XDestroyWindow (driver.dpy, cover);
    XSync (driver.dpy, False);
    frame.closeWindow();
}

TEST (X11Window, OpeningAndClosingManyTimesLeavesNothingBehind)
{
    REQUIRE_DISPLAY();
    const ::Window parent = driver.makeParent (400, 300);
    Frame frame ({ 0, 0, 300, 200 });
    frame.setBackground (guitest::solid (300, 200, { 10, 20, 30, 255 }));
    OnOffButton button (Rect::fromSize (10, 10, 20, 20), nullptr, 2, guitest::twoState (20, 40, { 200, 0, 0, 255 }, { 0, 0, 200, 255 }));
    frame.addView (&button);
    frame.enableTooltips (100);
    button.setTooltipText ("tip");

    // Counts the file descriptors open in this process by listing /proc/self/fd.
    auto openFiles = [] {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator ("/proc/self/fd")) ++n;
        return n;
    };
    auto cycle = [&] {
        auto window = X11Window::create (frame, parent);
        ASSERT_TRUE (window);
        const ::Window child = window->windowId();
        frame.setWindow (std::move (window));
        ASSERT_TRUE (waitFor ([&] { return driver.viewable (child); }, 5000ms, [&] { frame.idle(); }));
        // The tool-tip window is deliberately left open when the frame closes, so closing must
        // take it down too.
        frame.getWindow()->showTooltip ("tip", { 5, 5 }); // a tool-tip window open at close
        frame.idle();
        frame.closeWindow();
    };
    // KELVOR_OPEN_CLOSE_CYCLES overrides the default of 200 cycles.
    const int cycles = std::getenv ("KELVOR_OPEN_CLOSE_CYCLES") ? std::atoi (std::getenv ("KELVOR_OPEN_CLOSE_CYCLES")) : 200;
    // The warm-up runs min(20, cycles / 2) cycles before the baseline is taken, so that one-time
    // allocations are not counted as growth.
    const int warmUp = std::min (20, cycles / 2);
    for (int i = 0; i < warmUp; ++i) cycle();
    const int files = openFiles();
    // uordblks is the number of heap bytes currently in use.
    const std::size_t heap = mallinfo2().uordblks;
    for (int i = warmUp; i < cycles; ++i) cycle();
    EXPECT_EQ (driver.childCount (parent), 0) << "every frame window is gone";
    EXPECT_EQ (openFiles(), files) << "every display connection is closed";
    const long long growth = (long long) mallinfo2().uordblks - (long long) heap;
    // With the defaults, 180 measured cycles may grow the heap by less than 204800 bytes, about
    // 1.1 KiB per cycle.
    EXPECT_LT (growth, 200 * 1024) << "heap grew by " << growth << " bytes over " << cycles - warmUp << " cycles";
    EXPECT_EQ (driver.findTopLevel ("KELVOR tool-tip"), 0u);
}

namespace
{
/// Stands in for the host's process-wide error handler: it counts what reaches it.
struct HostHandler
{
    static inline int errors = 0;
    static inline Display* lastDisplay = nullptr;
    // Records every error that reaches it, along with its display. Xlib ignores the handler's
    // return value.
    static int handle (Display* d, XErrorEvent*)
    {
        ++errors;
        lastDisplay = d;
        return 0;
    }
};

/// Installs HostHandler for a test and puts back what was there before.
struct HostHandlerScope
{
    // This is the handler that was in place before, and the destructor puts it back.
    XErrorHandler before;
    HostHandlerScope() : before (XSetErrorHandler (&HostHandler::handle))
    {
        HostHandler::errors = 0;
        HostHandler::lastDisplay = nullptr;
    }
    ~HostHandlerScope() { XSetErrorHandler (before); }
};

// XSetErrorHandler returns the previous handler, so installing one and then re-installing the
// returned handler reads the current handler and leaves it unchanged.
bool hostHandlerIsInstalled()
{
    const XErrorHandler current = XSetErrorHandler (&HostHandler::handle);
    XSetErrorHandler (current);
    return current == &HostHandler::handle;
}

/// A window id of `dpy` that no longer exists.
::Window destroyedWindow (Display* dpy)
{
    // The XSync ensures the server has destroyed the window, so any later request on this id fails
    // with BadWindow.
    const ::Window w = XCreateSimpleWindow (dpy, DefaultRootWindow (dpy), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (dpy, w);
    XSync (dpy, False);
    return w;
}
} // namespace

TEST (X11ErrorTrap, SwallowsErrorsOfItsDisplayPassesOthersOnAndRestoresTheHandler)
{
    REQUIRE_DISPLAY();
    HostHandlerScope host;
    // "ours" stands for the editor's own connection, while driver.dpy plays the host's connection.
    Display* ours = XOpenDisplay (nullptr);
    ASSERT_NE (ours, nullptr);
    const ::Window goneOfOurs = destroyedWindow (ours);
    const ::Window goneOfHost = destroyedWindow (driver.dpy);
    {
        bool gone = false;
        // The trap watches goneOfOurs and sets gone when a BadWindow error names that window.
        x11::ErrorTrap trap (ours, goneOfOurs, &gone);
        XMapWindow (ours, goneOfOurs);
        // sync makes the error arrive while the trap is installed.
        trap.sync();
        EXPECT_TRUE (gone) << "BadWindow on the watched window marks it gone";
        EXPECT_EQ (trap.errorCount(), 1);
        EXPECT_EQ (trap.lastError(), BadWindow);
        {
            // A nested trap on the same display records the errors itself. The outer trap's count
            // stays at 1 until the next error after the inner trap ends.
            x11::ErrorTrap inner (ours);
            XUnmapWindow (ours, goneOfOurs);
            inner.sync();
            EXPECT_EQ (inner.errorCount(), 1) << "the innermost trap of the display records";
        }
        // The inner trap restored the outer trap's handler, not the host's.
        EXPECT_FALSE (hostHandlerIsInstalled()) << "the outer trap still holds";
        XMapWindow (ours, goneOfOurs);
        trap.sync();
        EXPECT_EQ (trap.errorCount(), 2);
        EXPECT_EQ (HostHandler::errors, 0) << "no error of our display reaches the host";

        // An error of the host's own connection while the trap is installed is the host's.
        XMapWindow (driver.dpy, goneOfHost);
        XSync (driver.dpy, False);
        EXPECT_EQ (HostHandler::errors, 1);
        EXPECT_EQ (HostHandler::lastDisplay, driver.dpy);
        EXPECT_EQ (trap.errorCount(), 2);
    }
    EXPECT_TRUE (hostHandlerIsInstalled()) << "the host's handler is back after the trap";

    // With no trap, errors of our display go to the host's handler again (what the trap is for).
    XMapWindow (ours, goneOfOurs);
    XSync (ours, False);
    EXPECT_EQ (HostHandler::errors, 2);
    XCloseDisplay (ours);
}

TEST (X11Window, SurvivesTheHostDestroyingItsParentWindowFirst)
{
    REQUIRE_DISPLAY();
    // The first thing the editor does after the host destroyed its parent window.
    const std::vector<std::pair<std::string, std::function<void (Frame&, X11Window&)>>> firstCalls = {
        { "draw", [] (Frame& f, X11Window& w) { w.paint ({ f.getRect() }); } },
        { "pointer query", [] (Frame&, X11Window& w) { EXPECT_EQ (w.mousePosition(), (Point { -1, -1 })); } },
        { "activity query", [] (Frame&, X11Window& w) { EXPECT_FALSE (w.isActive()); } },
        { "keyboard focus", [] (Frame&, X11Window& w) { w.takeKeyboardFocus(); } },
        { "tool-tip", [] (Frame&, X11Window& w) { w.showTooltip ("tip", { 5, 5 }); } },
        { "idle", [] (Frame& f, X11Window&) { f.idle(); } },
    };
    // Each case runs as the first call after the parent has been destroyed, on a fresh frame and
    // window.
    for (const auto& [name, firstCall] : firstCalls)
    {
        SCOPED_TRACE (name);
        HostHandlerScope host;
        // A new parent is needed for every case because the previous one has been destroyed.
        const ::Window parent = driver.makeParent (300, 200);
        Frame frame ({ 0, 0, 300, 200 });
        frame.setBackground (guitest::solid (300, 200, { 10, 20, 30, 255 }));
        OnOffButton button (Rect::fromSize (10, 10, 20, 20), nullptr, 2);
        button.setTooltipText ("tip");
        frame.addView (&button);
        frame.enableTooltips (1);
        auto created = X11Window::create (frame, parent);
        ASSERT_TRUE (created);
        // The reference stays valid after the move because the frame owns the window until
        // closeWindow.
        X11Window& window = *created;
        frame.setWindow (std::move (created));
        ASSERT_TRUE (waitFor ([&] { return driver.viewable (window.windowId()); }, 5000ms, [&] { frame.idle(); }));
        // The pointer is placed over the tipped button, which has a tool-tip delay of 1.
        driver.moveTo (driver.rootOf (window.windowId(), { 15, 15 }));

        XDestroyWindow (driver.dpy, parent);
        // Clearing the field keeps the Driver's destructor from destroying the window a second
        // time.
        driver.parent = 0;
        // The XSync ensures the destruction, which takes the child window with it, has happened
        // before firstCall.
        XSync (driver.dpy, False);

        // After the first call, every other operation is run as well. None of them may send an
        // error to the host handler.
        firstCall (frame, window);
        frame.idle();
        window.paint ({ frame.getRect() });
        // A window that is gone reports the pointer position as (-1, -1).
        EXPECT_EQ (window.mousePosition(), (Point { -1, -1 }));
        window.showTooltip ("tip", { 5, 5 });
        window.hideTooltip();
        EXPECT_TRUE (window.isGone());
        frame.closeWindow();
        EXPECT_EQ (HostHandler::errors, 0) << "no error of the editor reached the host's handler";
        EXPECT_TRUE (hostHandlerIsInstalled()) << "the host's handler is in place again";
        EXPECT_EQ (driver.findTopLevel ("KELVOR tool-tip"), 0u);
    }
}

TEST (X11Window, AClickOnAToolTipReachesTheControlBelowIt)
{
    REQUIRE_DISPLAY();
    const ::Window parent = driver.makeParent (400, 300);
    Frame frame ({ 0, 0, 300, 200 });
    frame.setBackground (guitest::solid (300, 200, { 10, 20, 30, 255 }));
    OnOffButton tipped (Rect::fromSize (10, 10, 100, 20), nullptr, 1);
    tipped.setTooltipText ("a tool-tip wide enough to cover the button below");
    OnOffButton below (Rect::fromSize (10, 30, 280, 60), nullptr, 2);
    frame.addView (&tipped);
    frame.addView (&below);
    frame.enableTooltips (20);
    auto window = X11Window::create (frame, parent);
    ASSERT_TRUE (window);
    const ::Window child = window->windowId();
    frame.setWindow (std::move (window));
    auto idle = [&] { frame.idle(); };
    ASSERT_TRUE (waitFor ([&] { return driver.viewable (child); }, 5000ms, idle));

    // The pointer is placed over the tipped button so its tool-tip opens, wide enough to reach
    // over the button below.
    driver.moveTo (driver.rootOf (child, { 20, 15 }));
    ::Window tip = 0;
    ASSERT_TRUE (waitFor ([&] { return (tip = driver.findTopLevel ("KELVOR tool-tip")) != 0; }, 5000ms, idle));
    XWindowAttributes a;
    ASSERT_TRUE (XGetWindowAttributes (driver.dpy, tip, &a));
    // This is the centre of the tip window, in root coordinates.
    const Point onTip = driver.rootOf (tip, { a.width / 2, a.height / 2 });
    const Point origin = driver.rootOf (child, { 0, 0 });
    // Subtracting the frame window's root origin turns the point into frame coordinates, which the
    // check then tests against the lower button's rectangle.
    ASSERT_TRUE (below.getRect().contains ({ onTip.x - origin.x, onTip.y - origin.y })) << "the tip covers the button";

    // Straight onto the button under the tip and click, before the editor's next idle.
    driver.click (onTip);
    EXPECT_NE (driver.findTopLevel ("KELVOR tool-tip"), 0u) << "the tip was still up at the click";
    // Only the lower button takes the click; the button that owns the tip keeps its value of 0.
    EXPECT_TRUE (waitFor ([&] { return below.getValue() == 1.0f; }, 5000ms, idle)) << "the click reached the button";
    EXPECT_EQ (tipped.getValue(), 0.0f);
    EXPECT_TRUE (waitFor ([&] { return driver.findTopLevel ("KELVOR tool-tip") == 0; }, 5000ms, idle))
        << "the click hid the tip";
    frame.closeWindow();
}

namespace
{
/// Runs a dialog on another thread and waits until its window has the keyboard.
template <typename F>
auto startDialog (Driver& driver, F&& dialog)
{
    // The dialog blocks its thread until it is answered, so it runs asynchronously.
    auto result = std::async (std::launch::async, std::forward<F> (dialog));
    ::Window w = 0;
    // The wait lasts up to 10 s for a top-level window with the dialogs' class that also holds the
    // focus. If none appears, w stays 0.
    waitFor ([&] { return (w = driver.findTopLevel ({}, X11Dialogs::windowClass)) != 0 && driver.hasFocus (w); }, 10000ms);
    return std::pair { std::move (result), w };
}
} // namespace

TEST (X11Dialogs, TextInputReturnsTypedTextOnEnterAndNothingOnEscapeOrClose)
{
    REQUIRE_DISPLAY();
    X11Dialogs dialogs;
    {
        // The initial text "Old" starts selected.
        auto [answer, w] = startDialog (driver, [&] { return dialogs.textInput ("Rename Preset", "New name:", "Old"); });
        ASSERT_NE (w, 0u) << "the dialog appeared and took the keyboard";
        char* title = nullptr;
        XFetchName (driver.dpy, w, &title);
        EXPECT_STREQ (title, "Rename Preset");
        if (title) XFree (title);
        // Typing replaces the selected initial text.
        driver.type ("lead 2"); // replaces the selected initial text
        driver.tap (XK_Return);
        EXPECT_EQ (answer.get(), "lead 2");
    }
    {
        auto [answer, w] = startDialog (driver, [&] { return dialogs.textInput ("Search", "Preset To Find?", "x"); });
        ASSERT_NE (w, 0u);
        // End moves the cursor first, so "yz" is appended rather than replacing the text; Escape
        // then returns an empty answer.
        driver.tap (XK_End);
        driver.type ("yz");
        driver.tap (XK_Escape);
        EXPECT_EQ (answer.get(), "");
    }
    {
        auto [answer, w] = startDialog (driver, [&] { return dialogs.textInput ("Channel", "MIDI channel:", "3"); });
        ASSERT_NE (w, 0u);
        // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW is what a window manager sends to close
        // a window, and the dialog treats it as Cancel.
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom (driver.dpy, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long (XInternAtom (driver.dpy, "WM_DELETE_WINDOW", False));
        XSendEvent (driver.dpy, w, False, NoEventMask, &e);
        XSync (driver.dpy, False);
        EXPECT_EQ (answer.get(), "") << "closing the window is Cancel";
    }
    {
        // The initial text of 600 characters is longer than the dialog keeps, so Enter returns
        // exactly maxInputLength characters.
        const std::string longText (600, 'k');
        auto [answer, w] = startDialog (driver, [&] { return dialogs.textInput ("Long", "Text:", longText); });
        ASSERT_NE (w, 0u);
        driver.tap (XK_Return);
        EXPECT_EQ (answer.get().size(), X11Dialogs::maxInputLength);
    }
}

TEST (X11Dialogs, ADialogWhoseWindowAnotherClientDestroysIsCancelledWithoutAnErrorForTheHost)
{
    REQUIRE_DISPLAY();
    HostHandlerScope host;
    X11Dialogs dialogs;
    auto [answer, w] = startDialog (driver, [&] { return dialogs.textInput ("Rename Preset", "New name:", "Old"); });
    ASSERT_NE (w, 0u);
    // The window is destroyed through the host's connection while the dialog is still waiting for
    // input.
    XDestroyWindow (driver.dpy, w);
    XSync (driver.dpy, False);
    EXPECT_EQ (answer.get(), "") << "a destroyed dialog counts as Cancel";
    EXPECT_EQ (HostHandler::errors, 0);
    // The dialog restores the host's handler after its window is gone.
    EXPECT_TRUE (hostHandlerIsInstalled());
}

TEST (X11Dialogs, MessageBoxPreselectsTheSecondButton)
{
    REQUIRE_DISPLAY();
    X11Dialogs dialogs;
    struct Case { std::vector<KeySym> keys; sys::Buttons buttons; sys::Answer expected; };
    // Return picks the second button, Tab or Left moves to the first, 'y' chooses Yes, and Escape
    // answers No. A single OK button answers OK to Return.
    const Case cases[] = {
        { { XK_Return }, sys::Buttons::yesNo, sys::Answer::no },
        { { XK_Tab, XK_Return }, sys::Buttons::yesNo, sys::Answer::yes },
        { { XK_y }, sys::Buttons::yesNo, sys::Answer::yes },
        { { XK_Escape }, sys::Buttons::yesNo, sys::Answer::no },
        { { XK_Return }, sys::Buttons::okCancel, sys::Answer::cancel },
        { { XK_Left, XK_space }, sys::Buttons::okCancel, sys::Answer::ok },
        { { XK_Return }, sys::Buttons::ok, sys::Answer::ok },
    };
    for (const auto& c : cases)
    {
        auto [answer, w] = startDialog (driver, [&] { return dialogs.messageBox ("Delete the preset?\nThis cannot be undone.", c.buttons); });
        ASSERT_NE (w, 0u);
        char* title = nullptr;
        XFetchName (driver.dpy, w, &title);
        // A missing title counts as empty; a message box has no caption.
        EXPECT_STREQ (title ? title : "", "") << "empty caption";
        if (title) XFree (title);
        for (KeySym k : c.keys) driver.tap (k);
        EXPECT_EQ (answer.get(), c.expected);
    }
}

namespace
{
/// Binds key symbols to key codes the server's keyboard map leaves empty, so
/// that XTest can type characters the default map lacks; restores the map
/// when it goes away.
class SpareKeys
{
public:
    // Scans key codes from the highest down and binds each requested symbol, in order, to the next
    // code whose every column is NoSymbol. There is one symbol per code, placed in the first
    // column.
    SpareKeys (Display* d, std::initializer_list<KeySym> syms) : dpy (d)
    {
        int minCode = 0, maxCode = 0, perCode = 0;
        XDisplayKeycodes (dpy, &minCode, &maxCode);
        KeySym* map = XGetKeyboardMapping (dpy, ::KeyCode (minCode), maxCode - minCode + 1, &perCode);
        auto sym = syms.begin();
        for (int code = maxCode; code >= minCode && sym != syms.end(); --code)
        {
            // The map holds perCode symbols per key code, starting at minCode. For example, with
            // minCode 8 and perCode 7, code 10 starts at offset 14.
            KeySym* row = map + (code - minCode) * perCode;
            bool empty = true;
            for (int i = 0; i < perCode; ++i) empty = empty && row[i] == NoSymbol;
            if (! empty) continue;
            KeySym one[1] = { *sym };
            XChangeKeyboardMapping (dpy, code, 1, one, 1);
            bound.push_back ({ *sym, ::KeyCode (code) });
            ++sym;
        }
        XFree (map);
        // The sync makes the server apply the new mapping before any key is sent.
        XSync (dpy, False);
    }
    // Each code that was bound is returned to NoSymbol, which was its state before.
    ~SpareKeys()
    {
        for (const auto& b : bound)
        {
            KeySym none[1] = { NoSymbol };
            XChangeKeyboardMapping (dpy, b.second, 1, none, 1);
        }
        XSync (dpy, False);
    }
    // This is false when the map had fewer empty codes than symbols were requested.
    bool complete (size_t n) const { return bound.size() == n; }
    // Sends a press and a release on the code bound to sym. For a symbol that was never bound it
    // does nothing.
    void tap (KeySym sym)
    {
        for (const auto& b : bound)
            if (b.first == sym)
            {
                XTestFakeKeyEvent (dpy, b.second, True, 0);
                XTestFakeKeyEvent (dpy, b.second, False, 0);
                XSync (dpy, False);
            }
    }

private:
    Display* dpy;
    std::vector<std::pair<KeySym, ::KeyCode>> bound;
};

/// "a", é (Latin-1), Ą (a legacy Latin-2 symbol, no code point) and € (a Unicode key symbol).
constexpr KeySym kUnicodeEuro = 0x10020AC;
// The "a" goes through the normal keyboard map; the other three keys go through the spare codes.
void typeMixedKeys (Driver& driver, SpareKeys& spare)
{
    driver.type ("a");
    spare.tap (XK_eacute);
    spare.tap (XK_Aogonek);
    spare.tap (kUnicodeEuro);
}
} // namespace

TEST (X11Keys, TheEditorWindowAndTheDialogsDecodeKeysAlike)
{
    REQUIRE_DISPLAY();
    // The editor's window, open before the keyboard map changes (as when the
    // user switches layouts): it follows the new map.
    const ::Window parent = driver.makeParent (200, 100);
    guitest::Recorder rec;
    KeyFrame frame ({ 0, 0, 200, 100 }, &rec);
    frame.setBackground (guitest::solid (200, 100, { 0, 0, 0, 255 }));
    std::string error;
    auto window = X11Window::create (frame, parent, &error);
    ASSERT_TRUE (window) << error;
    const ::Window child = window->windowId();
    frame.setWindow (std::move (window));
    auto idle = [&] { frame.idle(); };
    ASSERT_TRUE (waitFor ([&] { return driver.viewable (child); }, 5000ms, idle));
    // With a view holding the focus, the frame takes the keyboard, just as it would for a text
    // field that edits.
    View field (Rect::fromSize (0, 0, 10, 10));
    frame.addView (&field);
    frame.setFocusView (&field); // as a text field that edits: the frame takes the keyboard
    SpareKeys spare (driver.dpy, { XK_eacute, XK_Aogonek, kUnicodeEuro });
    ASSERT_TRUE (spare.complete (3)) << "the server's keyboard map has no spare key codes";
    // One idle runs before typing, so the window handles whatever is pending, including the map
    // change.
    idle();
    typeMixedKeys (driver, spare);
    ASSERT_TRUE (waitFor ([&] { return frame.keys.size() >= 3; }, 5000ms, idle));
    // After a 50 ms pause and one more idle, any fourth key would have arrived before the exact
    // count is checked.
    std::this_thread::sleep_for (50ms);
    idle();
    ASSERT_EQ (frame.keys.size(), 3u) << "a legacy symbol is not a code point: it types nothing";
    EXPECT_EQ (frame.keys[0].character, 'a');
    // é arrives as code point 0xE9, and the Unicode key symbol arrives as 0x20AC.
    EXPECT_EQ (frame.keys[1].character, 0xE9);
    EXPECT_EQ (frame.keys[2].character, 0x20AC);

    // A dialog's text field gets the same characters.
    X11Dialogs dialogs;
    auto [answer, w] = startDialog (driver, [&] { return dialogs.textInput ("Rename Preset", "New name:", ""); });
    ASSERT_NE (w, 0u);
    typeMixedKeys (driver, spare);
    driver.tap (XK_Return);
    // This is the UTF-8 encoding of 'a', U+00E9 and U+20AC. The legacy symbol adds nothing here
    // either.
    EXPECT_EQ (answer.get(), "a\xC3\xA9\xE2\x82\xAC");
}
