// KELVOR.so's editor on a real X server (the test command runs it under
// Xvfb), opened by our own VST 2.4 host the way hosts do it: the size from
// effEditGetRect, effEditOpen with the host's window as parent, effEditIdle
// from the host's user-interface thread, effEditClose — while another thread
// runs audio and MIDI through the plug-in. Input comes from xdotool, as from
// a user.

#include "X11Driver.h"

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
/// The host's audio thread: blocks of a test signal with MIDI (notes, the mod
/// wheel, a controller) until it is stopped.
class AudioThread
{
public:
    explicit AudioThread (host::Plugin& p) : plugin (p)
    {
        for (int i = 0; i < 4; ++i)
        {
            midi.add (i * 60, 0x90, (unsigned char) (60 + i), 100);
            midi.add (i * 60 + 30, 0x80, (unsigned char) (60 + i), 0);
            midi.add (i * 60 + 5, 0xB0, 1, (unsigned char) (i * 30));
            midi.add (i * 60 + 7, 0xB0, 7, (unsigned char) (i * 16));
        }
        thread = std::thread ([this] { run(); });
    }
    ~AudioThread()
    {
        stopping = true;
        thread.join();
    }
    long blocks() const { return done.load(); }

private:
    void run()
    {
        std::vector<float> inL (256), inR (256), outL (256), outR (256);
        for (std::size_t i = 0; i < 256; ++i)
            inL[i] = inR[i] = 0.3f * float ((i % 64) < 32 ? 1 : -1);
        while (! stopping)
        {
            float* ins[2] = { inL.data(), inR.data() };
            float* outs[2] = { outL.data(), outR.data() };
            plugin.processEvents (midi.events());
            plugin.processReplacing (ins, outs, 256);
            ++done;
            std::this_thread::sleep_for (1ms);
        }
    }

    host::Plugin& plugin;
    host::MidiEventList midi;
    std::atomic<bool> stopping { false };
    std::atomic<long> done { 0 };
    std::thread thread;
};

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
    const std::string xdotool = sys::findProgram ("xdotool");
    if (xdotool.empty())
        GTEST_SKIP() << "xdotool is not installed";
    HostedEditor hosted;
    const ::Window parent = driver.makeParent (hosted.width, hosted.height);
    ASSERT_TRUE (hosted.open (parent));
    ::Window child = 0;
    auto idle = [&] { hosted.idle(); };
    ASSERT_TRUE (waitFor ([&] { return (child = childOf (driver, parent)) != 0 && driver.viewable (child); }, 5000ms, idle));
    for (int i = 0; i < 5; ++i)
        idle();
    auto xdo = [&] (std::vector<std::string> args) {
        args.insert (args.begin(), xdotool);
        return sys::runProgram (args).exitCode;
    };
    auto at = [&] (gui::Point p) {
        const gui::Point root = driver.rootOf (child, p);
        return std::vector<std::string> { std::to_string (root.x), std::to_string (root.y) };
    };
    auto move = [&] (gui::Point p) {
        auto args = at (p);
        args.insert (args.begin(), "mousemove");
        return args;
    };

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
