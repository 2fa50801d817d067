#include "gui/win32/Win32Dialogs.h"

#include "gui/win32/Win32Support.h"
#include "sys/PausableTask.h"
#include "sys/WideText.h"

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace gui
{
namespace
{
/// A modal top-level window with a caption, fixed size, centred on the
/// screen, drawn from a bitmap, closed by its close button. It has no owner
/// window (a box of the plug-in stands on its own) and stays on top.
class DialogWindow
{
public:
    DialogWindow (const std::string& caption, int w, int h) : surface (w, h)
    {
        constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        constexpr DWORD exStyle = WS_EX_TOPMOST | WS_EX_DLGMODALFRAME;
        RECT outer { 0, 0, w, h };
        AdjustWindowRectEx (&outer, style, FALSE, exStyle);
        RECT work { 0, 0, GetSystemMetrics (SM_CXSCREEN), GetSystemMetrics (SM_CYSCREEN) };
        SystemParametersInfoW (SPI_GETWORKAREA, 0, &work, 0);
        const int ow = int (outer.right - outer.left), oh = int (outer.bottom - outer.top);
        const int x = int (work.left) + std::max (0, (int (work.right - work.left) - ow) / 2);
        const int y = int (work.top) + std::max (0, (int (work.bottom - work.top) - oh) / 2);
        // Where the keyboard was: it goes back there when the dialog closes.
        focusBefore = GetFocus();
        hwnd = win32::createWindow (Win32Dialogs::windowClass, &proc, style, exStyle, Rect::fromSize (x, y, ow, oh), nullptr,
                                    sys::win::wide (caption), this);
        if (hwnd == nullptr) return;
        ShowWindow (hwnd, SW_SHOW);
        SetForegroundWindow (hwnd);
        SetFocus (hwnd);
    }

    ~DialogWindow()
    {
        if (hwnd != nullptr)
        {
            const bool hadKeyboard = GetFocus() == hwnd;
            DestroyWindow (hwnd);
            // The keyboard goes back to the window that had it (the host's),
            // if that is still there to take it.
            if (hadKeyboard && focusBefore != nullptr && IsWindow (focusBefore) && IsWindowVisible (focusBefore))
                SetFocus (focusBefore);
        }
        win32::releaseWindowClass (Win32Dialogs::windowClass);
    }
    DialogWindow (const DialogWindow&) = delete;
    DialogWindow& operator= (const DialogWindow&) = delete;

    bool exists() const noexcept { return hwnd != nullptr; }

    /// Runs until a handler answers a result, or the window is closed (closeResult).
    int run (const DialogPage& page)
    {
        auto repaint = [&] {
            {
                DrawContext dc (surface.bitmap());
                page.paint (dc);
            }
            win32::Surface::show (hwnd, surface.bitmap().bounds());
        };
        repaint();
        for (;;)
        {
            std::vector<Input> pending;
            pending.swap (inputs);
            for (const Input& in : pending)
            {
                const std::optional<int> result =
                    in.kind == Input::typed ? page.key (in.key) : page.click (in.where, in.kind == Input::press);
                repaint();
                if (result) return *result;
            }
            if (closed) return page.closeResult;
            if (! inputs.empty()) continue;
            // Inside the editor's task this gives the host's thread back
            // until the next idle (its loop delivers this window's messages);
            // the window that asked was closed: Cancel.
            if (! sys::waitForUser (200)) return page.closeResult;
        }
    }

private:
    struct Input
    {
        enum Kind
        {
            typed,
            press,
            release
        } kind;
        KeyCode key;
        Point where;
    };

    static LRESULT CALLBACK proc (HWND hwnd, UINT msg, WPARAM w, LPARAM l)
    {
        win32::noteSelf (hwnd, msg, l);
        auto* self = win32::windowSelf<DialogWindow> (hwnd);
        if (self == nullptr) return DefWindowProcW (hwnd, msg, w, l);
        switch (msg)
        {
            case WM_PAINT: self->surface.paint (hwnd); return 0;
            case WM_ERASEBKGND: return 1;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_CHAR:
                if (const auto key = win32::keyFromMessage (msg, w)) self->inputs.push_back ({ Input::typed, *key, {} });
                if (msg == WM_SYSKEYDOWN) break; // Alt+F4 and the system menu stay the system's
                return 0;
            case WM_LBUTTONDOWN:
                SetCapture (hwnd);
                self->inputs.push_back ({ Input::press, {}, win32::pointFromLParam (l) });
                return 0;
            case WM_LBUTTONUP:
                if (GetCapture() == hwnd) ReleaseCapture();
                self->inputs.push_back ({ Input::release, {}, win32::pointFromLParam (l) });
                return 0;
            case WM_CLOSE:
                // The close button or Alt+F4: the answer that does not go on.
                self->closed = true;
                return 0;
            case WM_DESTROY: self->closed = true; return 0;
            case WM_NCDESTROY:
                SetWindowLongPtrW (hwnd, GWLP_USERDATA, 0);
                self->hwnd = nullptr;
                break;
            default: break;
        }
        return DefWindowProcW (hwnd, msg, w, l);
    }

    HWND hwnd = nullptr;
    HWND focusBefore = nullptr;
    win32::Surface surface;
    std::vector<Input> inputs;
    bool closed = false;
};

/// One common dialog on a thread of its own, shared between that thread and
/// the one waiting for it (which may give up and leave first).
struct ChooserJob
{
    ChooserRequest request;
    std::wstring chosen;
    std::atomic<HWND> window { nullptr }; // the dialog's window, once it shows
    std::atomic<bool> done { false };
    bool picked = false;
};

UINT_PTR CALLBACK fileDialogHook (HWND child, UINT msg, WPARAM, LPARAM l)
{
    if (msg == WM_INITDIALOG)
    {
        auto* job = reinterpret_cast<ChooserJob*> (reinterpret_cast<const OPENFILENAMEW*> (l)->lCustData);
        job->window = GetParent (child);
    }
    return 0;
}

int CALLBACK folderDialogCallback (HWND dialog, UINT msg, LPARAM, LPARAM data)
{
    auto* job = reinterpret_cast<ChooserJob*> (data);
    if (msg == BFFM_INITIALIZED)
    {
        job->window = dialog;
        if (! job->request.startFolder.empty())
        {
            const std::wstring start = sys::win::wide (job->request.startFolder);
            SendMessageW (dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM> (start.c_str()));
        }
    }
    return 0;
}

void runFileDialog (ChooserJob& job)
{
    const ChooserRequest& r = job.request;
    // "label\0pattern\0All files\0*.*\0\0"
    std::wstring filter;
    if (! r.filter.pattern.empty())
    {
        filter += sys::win::wide (r.filter.label.empty() ? r.filter.pattern : r.filter.label) + L'\0';
        filter += sys::win::wide (r.filter.pattern) + L'\0';
    }
    filter += std::wstring (L"All files") + L'\0' + L"*.*" + L'\0' + L'\0';
    std::vector<wchar_t> name (32768, L'\0');
    const std::wstring initial = sys::win::wide (r.initialName);
    std::copy_n (initial.begin(), std::min (initial.size(), name.size() - 1), name.begin());
    const std::wstring title = sys::win::wide (r.title);
    const std::wstring start = sys::win::wide (r.startFolder);
    std::wstring extension = sys::win::wide (r.filter.pattern.rfind ("*.", 0) == 0 ? r.filter.pattern.substr (2) : "");
    OPENFILENAMEW ofn {};
    ofn.lStructSize = sizeof (ofn);
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = DWORD (name.size());
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    ofn.lpfnHook = &fileDialogHook;
    ofn.lCustData = reinterpret_cast<LPARAM> (&job);
    BOOL ok = FALSE;
    if (r.kind == ChooserKind::openFile)
    {
        ofn.Flags |= OFN_FILEMUSTEXIST;
        ok = GetOpenFileNameW (&ofn);
    }
    else
        ok = GetSaveFileNameW (&ofn); // the overwrite question is the drawn dialogs' own
    if (ok)
    {
        job.chosen = name.data();
        job.picked = true;
    }
}

void runFolderDialog (ChooserJob& job)
{
    const HRESULT com = CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring title = sys::win::wide (job.request.title);
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW info {};
    info.pszDisplayName = display;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &folderDialogCallback;
    info.lParam = reinterpret_cast<LPARAM> (&job);
    if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW (&info))
    {
        std::vector<wchar_t> path (32768, L'\0');
        if (SHGetPathFromIDListEx (chosen, path.data(), DWORD (path.size()), GPFIDL_DEFAULT))
        {
            job.chosen = path.data();
            job.picked = true;
        }
        CoTaskMemFree (chosen);
    }
    if (SUCCEEDED (com)) CoUninitialize();
}
} // namespace

std::optional<int> Win32Dialogs::runModal (const DialogPage& page)
{
    DialogWindow window (page.caption, page.width, page.height);
    if (! window.exists()) return std::nullopt;
    return window.run (page);
}

ChooserOutcome Win32Dialogs::runChooser (const ChooserRequest& request, std::string& path)
{
    auto job = std::make_shared<ChooserJob>();
    job->request = request;
    try
    {
        std::thread ([job] {
            if (job->request.kind == ChooserKind::folder)
                runFolderDialog (*job);
            else
                runFileDialog (*job);
            job->done = true;
        }).detach();
    }
    catch (const std::exception&)
    {
        return ChooserOutcome::unavailable; // no thread: the text input dialog asks for the path
    }
    while (! job->done)
    {
        if (sys::waitForUser (100)) continue;
        // The window that asked was closed: the chooser is cancelled and ends
        // on its own thread (the job lives as long as that thread needs it).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! job->done && std::chrono::steady_clock::now() < giveUp)
        {
            if (const HWND w = job->window) PostMessageW (w, WM_COMMAND, IDCANCEL, 0);
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return ChooserOutcome::cancelled;
    }
    if (! job->picked) return ChooserOutcome::cancelled;
    path = sys::win::utf8 (job->chosen);
    return ChooserOutcome::chosen;
}
} // namespace gui
