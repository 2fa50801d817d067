// kelvor-editor-host: a small Windows host window for KELVOR.dll's editor,
// built on our VST 2.4 host library. It opens the editor the way hosts do
// (effEditGetRect, effEditOpen with its own top-level window as parent,
// effEditIdle from a timer of its message loop, effEditClose), while another
// thread runs audio and MIDI through the plug-in. A test drives it by lines
// on its standard input and reads the answers on its standard output; the
// user's side (pointer, screenshots) is done from outside with xdotool and
// the X server's tools.
//
//   kelvor-editor-host <KELVOR.dll>
//
// Commands (one a line; each answers one line):
//   scale N       the editor's size setting for the next opening (0, 1, 2)  -> "scale N"
//   open          opens the editor in a window at the screen's top left     -> "open X Y W H" (the editor's screen area)
//   close         closes the editor and its window                          -> "closed"
//   wait MS       runs the message loop (and the editor's idle) MS ms       -> "waited"
//   get INDEX     a parameter's value as the host reads it                  -> "value V"
//   automation    what the plug-in told the host                            -> "automation COUNT LAST_INDEX EDITS"
//   program       the program's name                                        -> "program NAME"
//   where NAME    a control's point on the screen (volume: the knob's grip;
//                 preset-menu: the menu's middle)                           -> "where X Y"
//   popups        the open pop-up menu levels, left to right                -> "popups N X Y W H ..."
//   cycles N      N openings and closings, a few idle calls each            -> "cycles N BLOCKS" (audio blocks meanwhile)
//   quit          ends the program                                          -> "bye"

#include "HostAudioThread.h"
#include "core/resources/SkinLayout.h"
#include "core/settings/SettingsStore.h"
#include "host/Host.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr UINT kCommandArrived = WM_APP + 1;
constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT_PTR kWaitTimer = 2;

/// Lines of the standard input, read on a thread of their own and handed to
/// the window thread's message loop.
class CommandReader
{
public:
    explicit CommandReader (DWORD windowThread) : target (windowThread)
    {
        std::thread ([this] {
            std::string line;
            while (std::getline (std::cin, line))
                push (line);
            push ("quit");
        }).detach();
    }
    bool take (std::string& line)
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (lines.empty()) return false;
        line = lines.front();
        lines.pop_front();
        return true;
    }

private:
    void push (const std::string& line)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            lines.push_back (line);
        }
        PostThreadMessageW (target, kCommandArrived, 0, 0);
    }
    DWORD target;
    std::mutex mutex;
    std::deque<std::string> lines;
};

void answer (const std::string& text)
{
    std::fputs ((text + "\n").c_str(), stdout);
    std::fflush (stdout);
}

BOOL CALLBACK notePopup (HWND hwnd, LPARAM list)
{
    wchar_t name[64] = {};
    GetClassNameW (hwnd, name, 64);
    if (IsWindowVisible (hwnd) && std::wstring (name) == L"KELVOR popup")
    {
        RECT r;
        GetWindowRect (hwnd, &r);
        reinterpret_cast<std::vector<RECT>*> (list)->push_back (r);
    }
    return TRUE;
}

LRESULT CALLBACK hostWindowProc (HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW (hwnd, msg, w, l);
}

class EditorHost
{
public:
    explicit EditorHost (const std::string& dll) : module (dll)
    {
        host.setTransport (120.0, 44100.0, true);
        plugin = host.instantiate (module);
        if (! plugin) throw host::HostError ("the plug-in declined to be made");
        plugin->start (44100.0f, 256);
        audio = std::make_unique<testsupport::HostAudioThread> (*plugin);
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof (wc);
        wc.lpfnWndProc = &hostWindowProc;
        wc.hInstance = GetModuleHandleW (nullptr);
        wc.lpszClassName = L"KELVOR test host";
        wc.hCursor = LoadCursorW (nullptr, reinterpret_cast<LPCWSTR> (IDC_ARROW));
        RegisterClassExW (&wc);
    }
    ~EditorHost()
    {
        close();
        audio.reset();
        plugin.reset();
    }

    bool open (RECT& area)
    {
        if (window) return false;
        vst2::ERect* r = nullptr;
        plugin->dispatch (vst2::effEditGetRect, 0, 0, &r);
        if (r == nullptr) return false;
        const int w = r->right - r->left, h = r->bottom - r->top;
        // A host's plug-in window without a frame, at the screen's top left.
        window = CreateWindowExW (0, L"KELVOR test host", L"KELVOR", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                                  GetModuleHandleW (nullptr), nullptr);
        if (window == nullptr) return false;
        SetForegroundWindow (window);
        if (plugin->dispatch (vst2::effEditOpen, 0, 0, window) != 1)
        {
            DestroyWindow (window);
            window = nullptr;
            return false;
        }
        SetTimer (window, kIdleTimer, 15, nullptr);
        POINT origin { 0, 0 };
        ClientToScreen (window, &origin);
        area = { origin.x, origin.y, origin.x + w, origin.y + h };
        return true;
    }

    void close()
    {
        if (! window) return;
        KillTimer (window, kIdleTimer);
        plugin->dispatch (vst2::effEditClose);
        DestroyWindow (window);
        window = nullptr;
    }

    void idle()
    {
        if (window) plugin->dispatch (vst2::effEditIdle);
    }

    /// Runs the message loop for `ms` (also what the editor's dialogs and
    /// menus need: their windows' messages come through this loop).
    void pump (int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (std::chrono::steady_clock::now() < until)
        {
            MsgWaitForMultipleObjects (0, nullptr, FALSE, 5, QS_ALLINPUT);
            dispatchPending();
        }
    }

    void dispatchPending()
    {
        MSG msg;
        while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_TIMER && msg.wParam == kIdleTimer && msg.hwnd == window)
            {
                idle();
                continue;
            }
            if (msg.hwnd == nullptr && msg.message == kCommandArrived) continue; // commands are read in between
            TranslateMessage (&msg);
            DispatchMessageW (&msg);
        }
    }

    std::string run (const std::string& line)
    {
        std::istringstream in (line);
        std::string command;
        in >> command;
        if (command == "scale")
        {
            int n = 0;
            in >> n;
            kelvor::SettingsStore store;
            store.setScreenSize (n);
            scaleIndex = n;
            return "scale " + std::to_string (n);
        }
        if (command == "open")
        {
            RECT area {};
            if (! open (area)) return "error: the editor did not open";
            pump (300);
            return "open " + std::to_string (area.left) + " " + std::to_string (area.top) + " "
                   + std::to_string (area.right - area.left) + " " + std::to_string (area.bottom - area.top);
        }
        if (command == "close")
        {
            close();
            return "closed";
        }
        if (command == "wait")
        {
            int ms = 0;
            in >> ms;
            pump (ms);
            return "waited";
        }
        if (command == "get")
        {
            int index = 0;
            in >> index;
            char text[64];
            std::snprintf (text, sizeof (text), "value %.6f", double (plugin->getParameter (index)));
            return text;
        }
        if (command == "automation")
        {
            const int last = host.automation.empty() ? -1 : host.automation.back().index;
            return "automation " + std::to_string (host.automation.size()) + " " + std::to_string (last) + " "
                   + std::to_string (host.edits.size());
        }
        if (command == "program") return "program " + plugin->programName();
        if (command == "where")
        {
            std::string name;
            in >> name;
            POINT p { -1, -1 };
            if (name == "volume")
            {
                const skin::Box knob = skin::knobBox (skin::frontScreen[8], scaleIndex, 47, 47);
                p = { knob.x + knob.w / 2, knob.y + 20 };
            }
            else if (name == "preset-menu")
            {
                const skin::Box menu = skin::menuBox (skin::frontScreen[0], scaleIndex);
                p = { menu.x + menu.w / 2, menu.y + menu.h / 2 };
            }
            else
                return "error: no control " + name;
            if (window) ClientToScreen (window, &p);
            return "where " + std::to_string (p.x) + " " + std::to_string (p.y);
        }
        if (command == "popups")
        {
            std::vector<RECT> popups;
            EnumThreadWindows (GetCurrentThreadId(), &notePopup, reinterpret_cast<LPARAM> (&popups));
            std::sort (popups.begin(), popups.end(), [] (const RECT& a, const RECT& b) { return a.left < b.left; });
            std::string text = "popups " + std::to_string (popups.size());
            for (const RECT& r : popups)
                text += " " + std::to_string (r.left) + " " + std::to_string (r.top) + " " + std::to_string (r.right - r.left)
                        + " " + std::to_string (r.bottom - r.top);
            return text;
        }
        if (command == "cycles")
        {
            int n = 0;
            in >> n;
            const long before = audio->blocks();
            for (int i = 0; i < n; ++i)
            {
                RECT area {};
                if (! open (area)) return "error: opening " + std::to_string (i + 1) + " failed";
                for (int k = 0; k < 3; ++k)
                {
                    idle();
                    pump (5);
                }
                close();
            }
            return "cycles " + std::to_string (n) + " " + std::to_string (audio->blocks() - before);
        }
        return "error: unknown command " + command;
    }

private:
    host::Host host;
    host::Module module;
    std::unique_ptr<host::Plugin> plugin;
    std::unique_ptr<testsupport::HostAudioThread> audio;
    HWND window = nullptr;
    int scaleIndex = 0;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kelvor-editor-host <KELVOR.dll>\n");
        return 2;
    }
    try
    {
        EditorHost editorHost (argv[1]);
        CommandReader reader (GetCurrentThreadId());
        answer ("ready");
        for (;;)
        {
            std::string line;
            while (reader.take (line))
            {
                if (line == "quit")
                {
                    answer ("bye");
                    return 0;
                }
                if (! line.empty()) answer (editorHost.run (line));
            }
            editorHost.pump (20);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "kelvor-editor-host: %s\n", e.what());
        return 1;
    }
}
