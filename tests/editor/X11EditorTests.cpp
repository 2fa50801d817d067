// KELVOR.so's editor on a real X server (the test command runs it under
// Xvfb), opened by our own VST 2.4 host the way hosts do it: the size from
// effEditGetRect, effEditOpen with the host's window as parent, effEditIdle
// from the host's user-interface thread, effEditClose — while another thread
// runs audio and MIDI through the plug-in. Input comes from xdotool, as from
// a user.

#include "X11Driver.h"

#include "HostAudioThread.h"
#include "LibraryFixture.h"
#include "core/model/ParameterTable.h"
#include "core/resources/SkinLayout.h"
#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "host/Host.h"
#include "sys/Process.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using x11test::waitFor;
using namespace std::chrono_literals;
namespace slot = kelvor::slot;

namespace
{
using AudioThread = testsupport::HostAudioThread;

/// KELVOR.so stays loaded until the process ends, as in a host: the
/// libraries it brings (cairo, fontconfig) keep their caches, which valgrind
/// would otherwise count as lost when they are unloaded with it.
const host::Module& kelvorModule()
{
    static const host::Module* module = new host::Module (KELVOR_SO_PATH); // never unloaded
    return *module;
}

struct HostedEditor
{
    host::Host host;
    std::unique_ptr<host::Plugin> plugin;
    int width = 0, height = 0;

    HostedEditor()
    {
        host.setTransport (120.0, 44100.0, true);
        plugin = host.instantiate (kelvorModule());
        plugin->start (44100.0f, 256);
        vst2::ERect* r = nullptr;
        plugin->dispatch (vst2::effEditGetRect, 0, 0, &r);
        if (r != nullptr)
        {
            width = r->right - r->left;
            height = r->bottom - r->top;
        }
    }
    bool open (::Window parent) { return plugin->dispatch (vst2::effEditOpen, 0, 0, reinterpret_cast<void*> (parent)) == 1; }
    void idle() { plugin->dispatch (vst2::effEditIdle); }
    void close() { plugin->dispatch (vst2::effEditClose); }
};

/// The editor's window: the only child of the host's window.
::Window childOf (x11test::Driver& driver, ::Window parent)
{
    ::Window root, par, *children = nullptr;
    unsigned n = 0;
    ::Window child = 0;
    if (XQueryTree (driver.dpy, parent, &root, &par, &children, &n) && n == 1)
        child = children[0];
    if (children) XFree (children);
    return child;
}

/// KELVOR's editor open in a window of the host's, driven by xdotool as by a user.
struct EditorUnderXdotool
{
    explicit EditorUnderXdotool (x11test::Driver& d) : driver (d) {}

    /// Opens the editor and waits until its window shows.
    bool open()
    {
        const ::Window parent = driver.makeParent (hosted.width, hosted.height);
        if (! hosted.open (parent)
            || ! x11test::waitFor ([&] { return (child = childOf (driver, parent)) != 0 && driver.viewable (child); },
                                   std::chrono::milliseconds (5000), [&] { idle(); }))
            return false;
        for (int i = 0; i < 5; ++i)
            idle();
        return true;
    }
    void idle() { hosted.idle(); }
    /// Runs xdotool with these commands; its exit code.
    int xdo (std::vector<std::string> args) const
    {
        args.insert (args.begin(), xdotool);
        return sys::runProgram (args).exitCode;
    }
    /// The xdotool commands that move the pointer to a point of the editor.
    std::vector<std::string> move (gui::Point p) const
    {
        const gui::Point root = driver.rootOf (child, p);
        return { "mousemove", std::to_string (root.x), std::to_string (root.y) };
    }

    x11test::Driver& driver;
    const std::string xdotool = sys::findProgram ("xdotool");
    HostedEditor hosted;
    ::Window child = 0;
};

int openFiles()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator ("/proc/self/fd"))
        ++n;
    return n;
}

gui::Point centre (skin::Box b) { return { b.x + b.w / 2, b.y + b.h / 2 }; }

::Window parentOf (Display* dpy, ::Window w)
{
    ::Window root, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree (dpy, w, &root, &parent, &children, &n) && children)
        XFree (children);
    return parent;
}

/// A desktop of the test's own: a private X server with a reparenting window
/// manager (openbox) on it, as on a user's machine. DISPLAY names it while
/// the object lives; both programs are ended with it.
class Desktop
{
public:
    Desktop()
    {
        if (sys::findProgram ("Xvfb").empty() || sys::findProgram ("openbox").empty())
            return;
        int fds[2];
        if (pipe (fds) != 0)
            return;
        // Xvfb picks a free display number and writes it to the pipe.
        server = spawn ({ "Xvfb", "-displayfd", std::to_string (fds[1]), "-screen", "0", "1600x900x24", "-nolisten", "tcp" });
        close (fds[1]);
        std::string number;
        char c = 0;
        while (server > 0 && read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close (fds[0]);
        if (number.empty())
            return;
        if (const char* old = std::getenv ("DISPLAY"))
            previousDisplay = old;
        setenv ("DISPLAY", (":" + number).c_str(), 1);
        manager = spawn ({ "openbox", "--sm-disable" });
        running = manager > 0;
    }
    ~Desktop()
    {
        for (pid_t pid : { manager, server })
            if (pid > 0)
            {
                kill (pid, SIGTERM);
                waitpid (pid, nullptr, 0);
            }
        if (! previousDisplay.empty())
            setenv ("DISPLAY", previousDisplay.c_str(), 1);
    }
    bool ok() const { return running; }

    /// The window manager frames new windows: a probe window is mapped until
    /// it has been put in a frame. (The manager announces itself before it
    /// handles its first windows, and a window mapped meanwhile stays unmapped.)
    static bool waitUntilManaging (Display* dpy)
    {
        XSetWindowAttributes a {};
        const ::Window probe = XCreateWindow (dpy, DefaultRootWindow (dpy), 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                                              CopyFromParent, 0, &a);
        bool framed = false;
        for (int attempt = 0; attempt < 40 && ! framed; ++attempt)
        {
            XMapWindow (dpy, probe);
            XSync (dpy, False);
            framed = waitFor ([&] { return parentOf (dpy, probe) != DefaultRootWindow (dpy); }, 250ms);
            if (! framed)
            {
                XUnmapWindow (dpy, probe);
                XSync (dpy, False);
            }
        }
        XDestroyWindow (dpy, probe);
        XSync (dpy, False);
        return framed;
    }
    /// The window the manager names active, or 0.
    static ::Window activeWindow (Display* dpy)
    {
        return windowProperty (dpy, DefaultRootWindow (dpy), "_NET_ACTIVE_WINDOW");
    }

private:
    static pid_t spawn (const std::vector<std::string>& argv)
    {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back (const_cast<char*> (a.c_str()));
        args.push_back (nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quiet, 2, "/tmp/kelvor-spawn.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = 0;
        const int failed = posix_spawnp (&pid, args[0], &quiet, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy (&quiet);
        return failed ? 0 : pid;
    }
    static ::Window windowProperty (Display* dpy, ::Window w, const char* name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        ::Window value = 0;
        if (XGetWindowProperty (dpy, w, XInternAtom (dpy, name, False), 0, 1, False, XA_WINDOW, &type, &format, &items,
                                &after, &data) == Success && data != nullptr)
        {
            if (items == 1)
                value = *reinterpret_cast<::Window*> (data);
            XFree (data);
        }
        return value;
    }

    pid_t server = 0, manager = 0;
    bool running = false;
    std::string previousDisplay;
};

/// The library of the plug-ins the test makes: "000 Introduction" with P01 …
/// P0<count>, then "000 More" with O1 (folders go in name order), then the
/// special folders ("001 Favorites" empty).
void useTwoFolderLibrary (presettest::BankFolder& bank, int count)
{
    for (const char* special : { "001 Favorites", "999 Overflow Presets", "999 Unsaved Presets" })
        bank.addFolder (special);
    for (int i = 1; i <= count; ++i)
        bank.addPreset ("000 Introduction", "P0" + std::to_string (i));
    bank.addPreset ("000 More", "O1");
    kelvor::SettingsStore().writeText (kelvor::settings::kBankFolderDir, bank.path());
}

/// One block in which controller 7 sends `values` in turn, as a host's audio
/// thread hands it over (effProcessEvents, then the block).
void sendController7 (host::Plugin& plugin, std::initializer_list<unsigned char> values)
{
    host::MidiEventList midi;
    int frame = 0;
    for (const unsigned char v : values)
        midi.add (frame++, 0xB0, 7, v);
    std::vector<float> inL (64, 0.0f), inR (64, 0.0f), outL (64), outR (64);
    float* ins[2] = { inL.data(), inR.data() };
    float* outs[2] = { outL.data(), outR.data() };
    plugin.processEvents (midi.events());
    plugin.processReplacing (ins, outs, 64);
}
} // namespace

TEST (EditorInHost, OpensIdlesAndClosesManyTimesWhileAudioAndMidiRun)
{
    REQUIRE_DISPLAY();
    HostedEditor hosted;
    ASSERT_NE (hosted.plugin->effect()->flags & vst2::effFlagsHasEditor, 0);
    ASSERT_EQ (hosted.width, 1100);
    ASSERT_EQ (hosted.height, 489);
    const ::Window parent = driver.makeParent (hosted.width, hosted.height);
    AudioThread audio (*hosted.plugin);

    auto cycle = [&] {
        ASSERT_TRUE (hosted.open (parent));
        ::Window child = 0;
        ASSERT_TRUE (waitFor ([&] { return (child = childOf (driver, parent)) != 0 && driver.viewable (child); }, 5000ms,
                              [&] { hosted.idle(); }));
        for (int i = 0; i < 3; ++i)
        {
            hosted.idle();
            std::this_thread::sleep_for (2ms);
        }
        hosted.close();
    };
    const int cycles = std::getenv ("KELVOR_EDITOR_CYCLES") ? std::atoi (std::getenv ("KELVOR_EDITOR_CYCLES")) : 100;
    const int warmUp = std::min (5, cycles / 2);
    for (int i = 0; i < warmUp; ++i)
        cycle();
    const int files = openFiles();
    const std::size_t heap = mallinfo2().uordblks;
    const long blocksBefore = audio.blocks();
    for (int i = warmUp; i < cycles; ++i)
        cycle();
    EXPECT_EQ (driver.childCount (parent), 0) << "every editor window is gone";
    EXPECT_EQ (openFiles(), files) << "every display connection is closed";
    const long long growth = (long long) mallinfo2().uordblks - (long long) heap;
    EXPECT_LT (growth, 256 * 1024) << "heap grew by " << growth << " bytes over " << cycles - warmUp << " openings";
    EXPECT_GT (audio.blocks(), blocksBefore) << "audio ran all along";
}

TEST (EditorInHost, ClicksAndDragsReachTheEnginesParameters)
{
    REQUIRE_DISPLAY();
    EditorUnderXdotool editor (driver);
    if (editor.xdotool.empty())
        GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE (editor.open());
    HostedEditor& hosted = editor.hosted;
    auto idle = [&] { editor.idle(); };
    auto xdo = [&] (const std::vector<std::string>& args) { return editor.xdo (args); };
    auto move = [&] (gui::Point p) { return editor.move (p); };

    // BYPASS on.
    const gui::Point bypass = centre (skin::bitmapBox (skin::frontScreen[6], 0));
    auto args = move (bypass);
    args.insert (args.end(), { "click", "1" });
    ASSERT_EQ (xdo (args), 0);
    EXPECT_TRUE (waitFor ([&] { return hosted.plugin->getParameter (slot::bypass) == 1.0f; }, 5000ms, idle));

    // The Volume knob dragged 50 pixels down: 0.75 → 0.5, told to the host as automation inside one gesture.
    hosted.host.automation.clear();
    hosted.host.edits.clear();
    const skin::Box knob = skin::knobBox (skin::frontScreen[8], 0, 47, 47);
    const gui::Point grip { knob.x + knob.w / 2, knob.y + 20 };
    std::vector<std::string> drag = move (grip);
    drag.insert (drag.end(), { "mousedown", "1" });
    for (int dy = 10; dy <= 50; dy += 10)
    {
        const auto step = move ({ grip.x, grip.y + dy });
        drag.insert (drag.end(), step.begin(), step.end());
    }
    drag.insert (drag.end(), { "mouseup", "1" });
    ASSERT_EQ (xdo (drag), 0);
    EXPECT_TRUE (waitFor ([&] { return std::abs (hosted.plugin->getParameter (slot::volume) - 0.5f) < 1e-4f; }, 5000ms, idle))
        << hosted.plugin->getParameter (slot::volume);
    EXPECT_TRUE (waitFor ([&] { return hosted.host.edits.size() >= 2; }, 5000ms, idle));
    ASSERT_FALSE (hosted.host.automation.empty());
    EXPECT_EQ (hosted.host.automation.back().index, slot::volume);
    EXPECT_TRUE (hosted.host.edits.front().begin && hosted.host.edits.front().index == slot::volume);
    hosted.close();
}

// The pan display in a real window, as the host sees it. The X wheel over
// the display while lazy mode is on (the display declines it) moves nothing
// and tells the host nothing; a limit dragged with the left button reaches
// the host as begin edit, automation and end edit; the middle button moves
// no limit.
TEST (EditorInHost, PanDisplayWheelAndLimitDragsAsTheHostSeesThem)
{
    REQUIRE_DISPLAY();
    EditorUnderXdotool editor (driver);
    HostedEditor& hosted = editor.hosted;
    // Lazy mode on: the display declines the wheel.
    hosted.plugin->setParameter (slot::lazyModeOn, 1.0f);
    hosted.plugin->setParameter (slot::disruptAmount, 0.5f);
    if (editor.xdotool.empty())
        GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE (editor.open());
    auto idle = [&] { editor.idle(); };
    auto join = [] (std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    };
    skin::Box pan {}, lfoBox {};
    for (const skin::ControlSpec& c : skin::frontScreen)
    {
        if (c.kind == skin::Kind::panDisplay)
            pan = { c.x, c.y, c.w, c.h };
        if (c.kind == skin::Kind::lfoDisplay)
            lfoBox = { c.x, c.y, c.w, c.h };
    }
    const int span = (pan.w - skin::panHandle) / 2;
    const int strip = pan.y + pan.h - 5;
    const gui::Point leftFoot { pan.x + skin::panHandle / 2, strip }, rightFoot { pan.x + skin::panHandle / 2 + 2 * span, strip };
    const gui::Point lfo = centre (lfoBox);
    // The LFO display takes the wheel (down: +0.01 of phase): once its turn
    // has arrived, every X event sent before it has been handled.
    float phase = hosted.plugin->getParameter (slot::lazyPhase);
    auto flush = [&] {
        EXPECT_EQ (editor.xdo (join ({ editor.move (lfo), { "click", "5" } })), 0);
        const float before = phase;
        EXPECT_TRUE (waitFor ([&] { return (phase = hosted.plugin->getParameter (slot::lazyPhase)) > before; }, 5000ms, idle));
    };
    hosted.host.automation.clear();
    hosted.host.edits.clear();

    ASSERT_EQ (editor.xdo (join ({ editor.move (centre (pan)), { "click", "4", "click", "4", "click", "5" } })), 0);
    // The pointer stays over the display while the editor takes the turns.
    for (int i = 0; i < 25; ++i)
    {
        idle();
        std::this_thread::sleep_for (20ms);
    }
    flush();
    EXPECT_EQ (hosted.plugin->getParameter (slot::disruptAmount), 0.5f) << "the wheel over the display moved the pan";
    for (const host::AutomationEvent& a : hosted.host.automation)
        EXPECT_EQ (a.index, slot::lazyPhase) << "only the LFO display's phase reached the host";

    // The left limit dragged with the left button.
    hosted.host.automation.clear();
    hosted.host.edits.clear();
    std::vector<std::string> drag = join ({ editor.move (leftFoot), { "mousedown", "1" } });
    for (int dx = 20; dx <= 100; dx += 20)
        drag = join ({ drag, editor.move ({ leftFoot.x + dx, strip }) });
    ASSERT_EQ (editor.xdo (join ({ drag, { "mouseup", "1" } })), 0);
    ASSERT_TRUE (waitFor ([&] { return hosted.host.edits.size() >= 2; }, 5000ms, idle));
    const float left = hosted.plugin->getParameter (slot::disruptLeft);
    EXPECT_NEAR (left, 100.0f / float (span), 1.5f / float (span));
    ASSERT_EQ (hosted.host.edits.size(), 2u);
    EXPECT_TRUE (hosted.host.edits[0].begin && hosted.host.edits[0].index == slot::disruptLeft);
    EXPECT_TRUE (! hosted.host.edits[1].begin && hosted.host.edits[1].index == slot::disruptLeft);
    ASSERT_FALSE (hosted.host.automation.empty());
    EXPECT_EQ (hosted.host.automation.back().index, slot::disruptLeft);
    EXPECT_EQ (hosted.host.automation.back().value, left) << "the host has the limit the engine has";

    // The middle button in the right limit's strip moves nothing.
    hosted.host.automation.clear();
    hosted.host.edits.clear();
    ASSERT_EQ (editor.xdo (join ({ editor.move (rightFoot), { "mousedown", "2" }, editor.move ({ rightFoot.x - 60, strip }),
                                   editor.move ({ rightFoot.x - 120, strip }), { "mouseup", "2" } })),
               0);
    flush();
    EXPECT_EQ (hosted.plugin->getParameter (slot::disruptRight), 1.0f);
    EXPECT_TRUE (hosted.host.edits.empty());
    hosted.close();
}

// On a desktop with a reparenting window manager the host's window sits in a
// frame of the manager's, and the manager names the host's window active.
// With the pointer over the editor, the arrow keys step the preset and Page
// Down (which only the keyboard poll sees) steps the folder; while another
// window is active the poll leaves the keys alone.
TEST (EditorInHost, KeysStepPresetsAndFoldersUnderAWindowManager)
{
    const std::string xdotool = sys::findProgram ("xdotool");
    if (xdotool.empty())
        GTEST_SKIP() << "xdotool is not installed";
    presettest::BankFolder bank;
    useTwoFolderLibrary (bank, 3);

    Desktop desktop;
    if (! desktop.ok())
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    x11test::Driver driver;
    ASSERT_TRUE (driver.ok());
    ASSERT_TRUE (Desktop::waitUntilManaging (driver.dpy)) << "openbox did not start";

    HostedEditor hosted;
    ASSERT_EQ (hosted.plugin->programName(), "P01");
    AudioThread audio (*hosted.plugin); // deferred loads happen at the start of an audio block
    const ::Window host = driver.makeParent (hosted.width, hosted.height);
    ASSERT_TRUE (waitFor ([&] { return parentOf (driver.dpy, host) != DefaultRootWindow (driver.dpy); }))
        << "the window manager puts the host's window in a frame";
    ASSERT_TRUE (hosted.open (host));
    ::Window child = 0;
    auto idle = [&] { hosted.idle(); };
    ASSERT_TRUE (waitFor ([&] { return (child = childOf (driver, host)) != 0 && driver.viewable (child); }, 5000ms, idle));

    auto xdo = [&] (std::vector<std::string> args) {
        args.insert (args.begin(), xdotool);
        return sys::runProgram (args).exitCode;
    };
    auto activate = [&] (::Window w) {
        ASSERT_EQ (xdo ({ "windowactivate", "--sync", std::to_string (w) }), 0);
        ASSERT_TRUE (waitFor ([&] { return Desktop::activeWindow (driver.dpy) == w; }, 5000ms, idle));
    };
    // Idle for a while: the rate limit of 333 ms passes and the poll sees the keys up.
    auto settle = [&] { waitFor ([] { return false; }, 400ms, idle); };
    activate (host);
    driver.moveTo (driver.rootOf (child, { 40, hosted.height - 20 }));
    settle();

    ASSERT_EQ (xdo ({ "key", "Down" }), 0);
    EXPECT_TRUE (waitFor ([&] { return hosted.plugin->programName() == "P02"; }, 5000ms, idle))
        << hosted.plugin->programName();
    settle();

    // Page Down held for a moment, as a user presses it: the next folder.
    auto hold = [&] (KeySym key) {
        driver.key (key, true);
        waitFor ([] { return false; }, 150ms, idle);
        driver.key (key, false);
    };
    hold (XK_Next);
    EXPECT_TRUE (waitFor ([&] { return hosted.plugin->programName() == "O1"; }, 5000ms, idle))
        << hosted.plugin->programName();
    settle();

    // Another application's window is active: Page Up does nothing.
    XSetWindowAttributes a {};
    const ::Window other = XCreateWindow (driver.dpy, DefaultRootWindow (driver.dpy), 0, 0, 200, 200, 0, CopyFromParent,
                                          InputOutput, CopyFromParent, 0, &a);
    XMapRaised (driver.dpy, other);
    XSync (driver.dpy, False);
    ASSERT_TRUE (waitFor ([&] { return driver.viewable (other); }));
    activate (other);
    driver.moveTo (driver.rootOf (child, { 40, hosted.height - 20 }));
    settle();
    hold (XK_Prior);
    settle();
    EXPECT_EQ (hosted.plugin->programName(), "O1");
    hosted.close();
    XDestroyWindow (driver.dpy, other);
    XSync (driver.dpy, False);
}

TEST (EditorInHost, RightClickLatchesVolumeToController7ForEveryLaterInstance)
{
    REQUIRE_DISPLAY();
    const std::string xdotool = sys::findProgram ("xdotool");
    if (xdotool.empty())
        GTEST_SKIP() << "xdotool is not installed";
    {
        HostedEditor fresh; // no binding yet: controller 7 drives nothing
        sendController7 (*fresh.plugin, { 95, 127 });
        ASSERT_FLOAT_EQ (fresh.plugin->getParameter (slot::volume), 0.75f);
    }
    HostedEditor hosted;
    const ::Window parent = driver.makeParent (hosted.width, hosted.height);
    ASSERT_TRUE (hosted.open (parent));
    ::Window child = 0;
    auto idle = [&] { hosted.idle(); };
    ASSERT_TRUE (waitFor ([&] { return (child = childOf (driver, parent)) != 0 && driver.viewable (child); }, 5000ms, idle));
    for (int i = 0; i < 5; ++i)
        idle();

    // A right click on the Volume knob opens its menu, which holds the
    // editor's thread (inside effEditIdle) until a choice is made: the user's
    // hand is another thread. "Latch to MIDI" is the ninth entry that can be
    // chosen (after the eight value commands).
    const gui::Point root = driver.rootOf (child, centre (skin::knobBox (skin::frontScreen[8], 0, 47, 47)));
    std::vector<std::string> hand { xdotool, "mousemove", std::to_string (root.x), std::to_string (root.y), "click", "3", "sleep", "1" };
    for (int i = 0; i < 9; ++i)
        hand.insert (hand.end(), { "key", "Down" });
    hand.insert (hand.end(), { "key", "Return" });
    std::atomic<bool> handDone { false };
    std::thread user ([&] {
        sys::runProgram (hand);
        handDone = true;
    });
    EXPECT_TRUE (waitFor ([&] { return handDone.load(); }, 10000ms, idle));
    user.join();
    for (int i = 0; i < 5; ++i)
        idle();

    // Controller 7 at 100 binds Volume; under capture it takes over once it
    // comes within 0.01 of Volume's value (0.75: 95/127 = 0.748), then follows.
    sendController7 (*hosted.plugin, { 100 });
    EXPECT_FLOAT_EQ (hosted.plugin->getParameter (slot::volume), 0.75f) << "the learning message itself is not close enough";
    sendController7 (*hosted.plugin, { 95, 127 });
    EXPECT_FLOAT_EQ (hosted.plugin->getParameter (slot::volume), 1.0f);
    hosted.close();
    hosted.plugin.reset(); // the project is closed

    // The binding is stored for every instance opened later.
    HostedEditor later;
    sendController7 (*later.plugin, { 95, 127 });
    EXPECT_FLOAT_EQ (later.plugin->getParameter (slot::volume), 1.0f);
}

namespace
{
/// A test on the desktop of its own (Xvfb with openbox): the library of a
/// few presets, the host's framed and active top-level window hearing its
/// keys, and KELVOR's editor open in it with audio running.
class KeyboardDesktop
{
public:
    explicit KeyboardDesktop (bool realDialogs = false)
    {
        xdotool = sys::findProgram ("xdotool");
        for (const char* special : { "001 Favorites", "999 Overflow Presets", "999 Unsaved Presets" })
            bank.addFolder (special);
        for (const char* preset : { "P01", "P02", "P03", "P04", "P05" })
            bank.addPreset ("000 Introduction", preset);
        kelvor::SettingsStore().writeText (kelvor::settings::kBankFolderDir, bank.path());
        if (realDialogs)
        {
            if (const char* d = std::getenv ("KELVOR_DIALOGS")) previousDialogs = d;
            unsetenv ("KELVOR_DIALOGS"); // the editor's own X11 dialogs
        }
        if (xdotool.empty() || ! desktop.ok())
            return;
        driver = std::make_unique<x11test::Driver>();
        if (! driver->ok() || ! Desktop::waitUntilManaging (driver->dpy))
            return;
        hosted = std::make_unique<HostedEditor>();
        audio = std::make_unique<AudioThread> (*hosted->plugin);
        host = driver->makeParent (hosted->width, hosted->height);
        XStoreName (driver->dpy, host, "the host");
        XSelectInput (driver->dpy, host, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        if (! waitFor ([&] { return parentOf (driver->dpy, host) != DefaultRootWindow (driver->dpy); }) || ! hosted->open (host)
            || ! waitFor ([&] { return (editor = childOf (*driver, host)) != 0 && driver->viewable (editor); }, 5000ms, idler()))
            return;
        if (xdo ({ "windowactivate", "--sync", std::to_string (host) }) != 0
            || ! waitFor ([&] { return Desktop::activeWindow (driver->dpy) == host; }, 5000ms, idler()))
            return;
        ready = true;
    }
    ~KeyboardDesktop()
    {
        if (hosted) hosted->close();
        audio.reset();
        hosted.reset();
        driver.reset();
        if (! previousDialogs.empty()) setenv ("KELVOR_DIALOGS", previousDialogs.c_str(), 1);
    }
    bool ok() const { return ready; }
    std::function<void()> idler()
    {
        return [this] { hosted->idle(); };
    }
    int xdo (std::vector<std::string> args)
    {
        args.insert (args.begin(), xdotool);
        return sys::runProgram (args).exitCode;
    }
    gui::Point root (gui::Point inEditor) { return driver->rootOf (editor, inEditor); }
    void click (gui::Point inEditor, unsigned button = 1)
    {
        driver->click (root (inEditor), button);
        settle (100ms);
    }
    /// Idles for a while (the rate limit passes, the poll sees the keys up).
    void settle (std::chrono::milliseconds time = 400ms) { waitFor ([] { return false; }, time, idler()); }
    /// The host's window heard a press of `key` since the last look.
    bool hostHeard (KeySym key)
    {
        bool heard = false;
        XEvent e;
        XSync (driver->dpy, False);
        while (XCheckWindowEvent (driver->dpy, host, KeyPressMask | KeyReleaseMask, &e))
            if (e.type == KeyPress && XLookupKeysym (&e.xkey, 0) == key)
                heard = true;
        return heard;
    }
    bool hostHearsKey (const char* name, KeySym key)
    {
        hostHeard (key); // forget what came before
        if (xdo ({ "key", name }) != 0)
            return false;
        return waitFor ([&] { return hostHeard (key); }, 3000ms, idler());
    }
    std::string program() const { return hosted->plugin->programName(); }
    /// The editor's pixels of a frame area.
    std::vector<unsigned long> pixels (skin::Box b)
    {
        std::vector<unsigned long> out;
        if (XImage* image = XGetImage (driver->dpy, editor, b.x, b.y, unsigned (b.w), unsigned (b.h), AllPlanes, ZPixmap))
        {
            for (int y = 0; y < b.h; ++y)
                for (int x = 0; x < b.w; ++x)
                    out.push_back (XGetPixel (image, x, y));
            XDestroyImage (image);
        }
        return out;
    }
    /// A viewable window of KELVOR's dialogs (the manager puts it in a frame), or 0.
    ::Window dialog() { return findDialog (DefaultRootWindow (driver->dpy), 0); }
    /// A right click on the Volume knob opens its menu; the user's hand (a
    /// thread of its own) goes `downs` entries down and chooses one, while
    /// the host idles. True once the hand is done and a dialog is open.
    bool chooseFromVolumeMenu (int downs)
    {
        driver->moveTo (root (centre (skin::knobBox (skin::frontScreen[8], 0, 47, 47))));
        settle (200ms);
        std::vector<std::string> hand { "click", "3", "sleep", "0.5" };
        for (int i = 0; i < downs; ++i)
            hand.insert (hand.end(), { "key", "Down" });
        hand.insert (hand.end(), { "key", "Return" });
        std::atomic<bool> handDone { false };
        std::thread user ([&] {
            xdo (hand);
            handDone = true;
        });
        const bool shown = waitFor ([&] { return handDone && dialog() != 0; }, 10000ms, idler());
        user.join();
        return shown;
    }

    std::string xdotool;
    presettest::BankFolder bank;
    std::string previousDialogs;
    Desktop desktop;
    std::unique_ptr<x11test::Driver> driver;
    std::unique_ptr<HostedEditor> hosted;
    std::unique_ptr<AudioThread> audio;
    ::Window host = 0, editor = 0;

private:
    ::Window findDialog (::Window w, int depth)
    {
        XClassHint hint {};
        bool match = false;
        if (XGetClassHint (driver->dpy, w, &hint))
        {
            match = hint.res_class && std::string (hint.res_class) == "KELVOR-dialog";
            if (hint.res_name) XFree (hint.res_name);
            if (hint.res_class) XFree (hint.res_class);
        }
        if (match && driver->viewable (w)) return w;
        if (depth == 2) return 0;
        ::Window rootWindow, par, *children = nullptr;
        unsigned n = 0;
        ::Window found = 0;
        if (XQueryTree (driver->dpy, w, &rootWindow, &par, &children, &n))
            for (unsigned i = 0; i < n && ! found; ++i)
                found = findDialog (children[i], depth + 1);
        if (children) XFree (children);
        return found;
    }

    bool ready = false;
};

#define REQUIRE_KEYBOARD_DESKTOP(d)                                                                                     \
    if ((d).xdotool.empty() || ! (d).desktop.ok()) GTEST_SKIP() << "xdotool, Xvfb or openbox is not installed";         \
    ASSERT_TRUE ((d).ok()) << "the host's window could not be framed, opened and activated"
} // namespace

// Clicks in the editor leave the keyboard where it was: with the pointer over
// the editor a key reaches the host's window, as with any other window of the
// host. The arrows still step presets (the poll): one step per press, and a
// Down held for 1.5 s (the server repeating it all along) steps once.
TEST (KeyboardStaysTheHosts, ClicksInTheEditorLeaveKeysToTheHostAndArrowsStepOnce)
{
    KeyboardDesktop d;
    REQUIRE_KEYBOARD_DESKTOP (d);
    ASSERT_EQ (d.program(), "P01");
    const gui::Point bypass = centre (skin::bitmapBox (skin::frontScreen[6], 0));
    d.click (bypass);
    d.click (bypass);
    d.click ({ 600, 300 }); // the pan display
    d.click ({ 40, d.hosted->height - 20 }, 2);
    d.driver->moveTo (d.root ({ 40, d.hosted->height - 20 }));
    d.settle();
    EXPECT_FALSE (d.driver->hasFocus (d.editor)) << "a click does not take the keyboard";
    EXPECT_TRUE (d.hostHearsKey ("space", XK_space)) << "Space reaches the host's window with the pointer over the editor";
    EXPECT_TRUE (d.hostHearsKey ("Home", XK_Home));

    d.settle();
    ASSERT_EQ (d.xdo ({ "key", "Down" }), 0);
    EXPECT_TRUE (waitFor ([&] { return d.program() == "P02"; }, 5000ms, d.idler())) << d.program();
    d.settle();
    EXPECT_EQ (d.program(), "P02") << "one press, one step";

    d.driver->key (XK_Down, true);
    waitFor ([] { return false; }, 1500ms, d.idler());
    d.driver->key (XK_Down, false);
    d.settle (800ms);
    EXPECT_EQ (d.program(), "P03") << "a held Down steps once";
}

// The search field takes the keyboard while it edits: typed letters go into
// it, not to the host; Return ends the edit and the host hears its keys again.
TEST (KeyboardStaysTheHosts, TheSearchFieldTakesTypedTextAndGivesTheKeyboardBack)
{
    KeyboardDesktop d;
    REQUIRE_KEYBOARD_DESKTOP (d);
    d.click (centre (skin::bitmapBox (skin::frontScreen[7], 0))); // MANAGER
    d.settle();
    d.click (centre (skin::bitmapBox (skin::managerScreen[1], 0))); // find mode
    d.settle();
    const skin::Box fieldBox = skin::plainBox (skin::managerScreen[5], 0);
    d.click (centre (fieldBox));
    ASSERT_TRUE (waitFor ([&] { return d.driver->hasFocus (d.editor); }, 3000ms, d.idler()))
        << "the field being edited takes the keyboard";
    d.settle (200ms);
    const auto before = d.pixels (fieldBox);
    d.hostHeard (XK_z);
    ASSERT_EQ (d.xdo ({ "type", "--delay", "30", "zzz" }), 0);
    d.settle();
    EXPECT_FALSE (d.hostHeard (XK_z)) << "the letters went into the field";
    EXPECT_NE (d.pixels (fieldBox), before) << "the field shows what was typed";
    ASSERT_EQ (d.xdo ({ "key", "Return" }), 0);
    EXPECT_TRUE (waitFor ([&] { return ! d.driver->hasFocus (d.editor); }, 3000ms, d.idler()))
        << "the keyboard goes back where it was";
    d.driver->moveTo (d.root ({ 40, d.hosted->height - 20 }));
    EXPECT_TRUE (d.hostHearsKey ("space", XK_space));

    // Escape cancels an edit and gives the keyboard back too.
    d.click (centre (fieldBox));
    ASSERT_TRUE (waitFor ([&] { return d.driver->hasFocus (d.editor); }, 3000ms, d.idler()));
    ASSERT_EQ (d.xdo ({ "key", "Escape" }), 0);
    EXPECT_TRUE (waitFor ([&] { return ! d.driver->hasFocus (d.editor); }, 3000ms, d.idler()));
    EXPECT_TRUE (d.hostHearsKey ("space", XK_space));
}

// "Set MIDI CC" asks for a number in a dialog of its own. While it waits, the
// host's idle calls return (they go on being made) and the editor keeps
// drawing (the meters follow the audio); typing into the dialog answers it,
// the controller is bound, and the host hears its keys again.
TEST (NothingBlocksTheHost, ADialogOpenLeavesTheHostsIdleRunningAndTheEditorDrawing)
{
    KeyboardDesktop d (true);
    REQUIRE_KEYBOARD_DESKTOP (d);
    // "Set MIDI CC" is the eleventh entry of the Volume knob's menu that can be chosen.
    ASSERT_TRUE (d.chooseFromVolumeMenu (11)) << "the dialog opens";

    // The host goes on: its idle calls keep returning while the dialog waits.
    const skin::Box meters { 596, 30, 42, 54 };
    const auto metersBefore = d.pixels (meters);
    long idleCalls = 0;
    bool metersMoved = false;
    waitFor ([&] { return idleCalls >= 100 && metersMoved; }, 10000ms, [&] {
        d.hosted->idle();
        ++idleCalls;
        if (idleCalls % 10 == 0) metersMoved = metersMoved || d.pixels (meters) != metersBefore;
    });
    EXPECT_GE (idleCalls, 100);
    EXPECT_TRUE (metersMoved) << "the editor draws its meters while the dialog is open";
    EXPECT_NE (d.dialog(), 0ul) << "the dialog still waits";
    if (const char* dir = std::getenv ("KELVOR_SCREENSHOT_DIR"))
        sys::runProgram ({ sys::findProgram ("import"), "-window", "root", std::string (dir) + "/dialog-over-editor.png" });

    // The answer: controller 12.
    ASSERT_EQ (d.xdo ({ "type", "--delay", "30", "12" }), 0);
    ASSERT_EQ (d.xdo ({ "key", "Return" }), 0);
    EXPECT_TRUE (waitFor ([&] { return d.dialog() == 0; }, 5000ms, d.idler())) << "the dialog closes";
    d.settle();
    d.audio.reset(); // the blocks below are the only ones
    host::MidiEventList midi;
    // Under capture a controller takes over once it comes near the value (0.5 in these presets).
    ASSERT_FLOAT_EQ (d.hosted->plugin->getParameter (slot::volume), 0.5f);
    midi.add (0, 0xB0, 12, 64);
    midi.add (1, 0xB0, 12, 127);
    std::vector<float> in (64, 0.0f), out (64);
    float* ins[2] = { in.data(), in.data() };
    std::vector<float> outR (64);
    float* outs[2] = { out.data(), outR.data() };
    d.hosted->plugin->processEvents (midi.events());
    d.hosted->plugin->processReplacing (ins, outs, 64);
    EXPECT_FLOAT_EQ (d.hosted->plugin->getParameter (slot::volume), 1.0f) << "controller 12 drives Volume";

    d.driver->moveTo (d.root ({ 40, d.hosted->height - 20 }));
    EXPECT_TRUE (d.hostHearsKey ("space", XK_space)) << "the host has its keys back";
}

// Closing the editor while a dialog waits ends the question as cancelled and
// takes the dialog away; the window closes at once.
TEST (NothingBlocksTheHost, ClosingTheEditorCancelsAWaitingDialog)
{
    KeyboardDesktop d (true);
    REQUIRE_KEYBOARD_DESKTOP (d);
    ASSERT_TRUE (d.chooseFromVolumeMenu (5)) << "\"Set to Value\" asks for a value";
    const float volume = d.hosted->plugin->getParameter (slot::volume);
    d.hosted->close();
    EXPECT_TRUE (waitFor ([&] { return d.dialog() == 0; })) << "the dialog went with the window";
    EXPECT_EQ (d.driver->childCount (d.host), 0);
    EXPECT_FLOAT_EQ (d.hosted->plugin->getParameter (slot::volume), volume) << "cancelled: nothing set";
}

// Hosts send the controllers of a MIDI track again at every start and locate
// (controller chase). A bank select the track made must not undo what the
// user did since: the folder stepped to with the folder menu's arrow and the
// Volume edit stay; a bank select of another value selects its folder.
TEST (EditorInHost, AChasedBankSelectKeepsTheFolderTheUserSteppedTo)
{
    REQUIRE_DISPLAY();
    const std::string xdotool = sys::findProgram ("xdotool");
    if (xdotool.empty())
        GTEST_SKIP() << "xdotool is not installed";
    presettest::BankFolder bank;
    useTwoFolderLibrary (bank, 2);

    HostedEditor hosted;
    ASSERT_EQ (hosted.plugin->programName(), "P01");
    const ::Window parent = driver.makeParent (hosted.width, hosted.height);
    ASSERT_TRUE (hosted.open (parent));
    ::Window child = 0;
    auto idle = [&] { hosted.idle(); };
    ASSERT_TRUE (waitFor ([&] { return (child = childOf (driver, parent)) != 0 && driver.viewable (child); }, 5000ms, idle));

    // The host's blocks, each after the editor's idle (one thread plays both parts here).
    std::vector<float> inL (256, 0.0f), inR (256, 0.0f), outL (256), outR (256);
    auto block = [&] (host::MidiEventList* midi = nullptr) {
        float* ins[2] = { inL.data(), inR.data() };
        float* outs[2] = { outL.data(), outR.data() };
        if (midi != nullptr)
            hosted.plugin->processEvents (midi->events());
        hosted.plugin->processReplacing (ins, outs, 256);
        idle();
    };
    // A bank select, then playing on past two bank-change marks (16384 samples apart).
    auto bankSelect = [&] (std::initializer_list<std::pair<int, int>> controllers) {
        host::MidiEventList midi;
        int frame = 0;
        for (const auto& [number, value] : controllers)
            midi.add (frame++, 0xB0, (unsigned char) number, (unsigned char) value);
        block (&midi);
        for (int i = 0; i < 2 * 16384 / 256; ++i)
        {
            block();
            std::this_thread::sleep_for (1ms); // the library's worker reads the preset meanwhile
        }
    };
    auto playUntil = [&] (const std::string& preset) {
        return waitFor ([&] { return hosted.plugin->programName() == preset; }, 5000ms, [&] { block(); });
    };

    bankSelect ({ { 0, 0 }, { 32, 0 } }); // the track selects folder 0, the current one
    EXPECT_EQ (hosted.plugin->programName(), "P01");

    // The user steps to the next folder with the folder menu's right arrow and turns Volume down.
    const skin::Box folderMenu = skin::menuBox (skin::frontScreen[1], 0);
    const int arrow = skin::findBitmap (skin::id::arrowRight)->widthAt (0);
    const gui::Point next = driver.rootOf (child, { folderMenu.x + arrow + arrow / 2, folderMenu.y + folderMenu.h / 2 });
    waitFor ([] { return false; }, 400ms, idle); // the steps' rate limit from the opening
    ASSERT_EQ (sys::runProgram ({ xdotool, "mousemove", std::to_string (next.x), std::to_string (next.y), "click", "1" }).exitCode, 0);
    ASSERT_TRUE (playUntil ("O1")) << hosted.plugin->programName();
    hosted.plugin->setParameter (slot::volume, 0.3f);

    // Play, locate, play: the host chases the bank select twice.
    for (int chase = 0; chase < 2; ++chase)
    {
        bankSelect ({ { 0, 0 }, { 32, 0 } });
        EXPECT_EQ (hosted.plugin->programName(), "O1") << "chase " << chase;
        EXPECT_FLOAT_EQ (hosted.plugin->getParameter (slot::volume), 0.3f) << "chase " << chase;
    }

    // Another value: that folder ("001 Favorites", empty, gets "Default"); back to 0: the first folder.
    bankSelect ({ { 32, 2 } });
    EXPECT_TRUE (playUntil ("Default")) << hosted.plugin->programName();
    bankSelect ({ { 0, 0 }, { 32, 0 } });
    EXPECT_TRUE (playUntil ("P01")) << hosted.plugin->programName();
    hosted.close();
}
