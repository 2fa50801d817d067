/*
 * Gives the Win32 back end's windows their shared plumbing. It finds the module this code is
 * linked into, registers a window class for that module on first use, and creates windows that
 * carry a pointer back to their owner object. It copies a cairo back buffer to the window on
 * WM_PAINT, and turns Win32 key and mouse messages into the toolkit's KeyCodes, Buttons and
 * Points. A window procedure must call noteSelf on every message, so that the pointer passed to
 * createWindow is stored at WM_NCCREATE before windowSelf reads it.
 */
#include "gui/win32/Win32Support.h"

#include <cairo.h>

#include <windowsx.h>

namespace gui::win32
{
HINSTANCE thisModule()
{
    HMODULE module = nullptr;
    // The module is looked up from this function's own address, so a DLL gets its own handle
    // rather than the host's executable. The unchanged-refcount flag means the handle needs no
    // freeing.
    GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                        reinterpret_cast<LPCWSTR> (&thisModule), &module);
    return module;
}

void noteSelf (HWND hwnd, UINT msg, LPARAM l)
{
    // Messages that arrive before WM_NCCREATE find the user data still zero, so windowSelf returns
    // null for them.
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW (hwnd, GWLP_USERDATA,
                           reinterpret_cast<LONG_PTR> (reinterpret_cast<const CREATESTRUCTW*> (l)->lpCreateParams));
}

HWND createWindow (const wchar_t* className, WNDPROC proc, DWORD style, DWORD exStyle, const Rect& r, HWND parent,
                   const std::wstring& title, void* self)
{
    const HINSTANCE module = thisModule();
    WNDCLASSEXW existing {};
    existing.cbSize = sizeof (existing);
    // Registration happens once per module and class name. Later calls reuse the existing class
    // and ignore the `proc` they pass.
    if (! GetClassInfoExW (module, className, &existing))
    {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof (wc);
        wc.lpfnWndProc = proc;
        wc.hInstance = module;
        wc.lpszClassName = className;
        wc.hCursor = LoadCursorW (nullptr, reinterpret_cast<LPCWSTR> (IDC_ARROW));
        // A failed registration returns null, just as a failed CreateWindowExW does, so callers
        // test only one result.
        if (! RegisterClassExW (&wc)) return nullptr;
    }
    return CreateWindowExW (exStyle, className, title.c_str(), style, r.left, r.top, r.width(), r.height(), parent, nullptr,
                            module, self);
}

void releaseWindowClass (const wchar_t* className)
{
    // Fails harmlessly while another window of the class (another editor) exists.
    UnregisterClassW (className, thisModule());
}

void Surface::paint (HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint (hwnd, &ps);
    cairo_surface_flush (back.surface());
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = back.width();
    // A negative height makes the bitmap top-down. With a positive one the image would show upside
    // down.
    info.bmiHeader.biHeight = -back.height(); // top-down rows, as cairo keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The whole image, clipped by the system to the area to repair.
    SetDIBitsToDevice (dc, 0, 0, DWORD (back.width()), DWORD (back.height()), 0, 0, 0, UINT (back.height()), back.data(),
                       &info, DIB_RGB_COLORS);
    EndPaint (hwnd, &ps);
}

void Surface::show (HWND hwnd, const Rect& area, bool now)
{
    const RECT r { area.left, area.top, area.right, area.bottom };
    // FALSE leaves the background unerased, since the buffer covers the whole area. With `now`
    // false, several areas gather into one WM_PAINT.
    InvalidateRect (hwnd, &r, FALSE);
    if (now) UpdateWindow (hwnd);
}

VirtualKey virtualKeyOf (WPARAM vk)
{
    switch (vk)
    {
        case VK_BACK: return vkBack;
        case VK_TAB: return vkTab;
        case VK_CLEAR: return vkClear;
        case VK_RETURN: return vkReturn;
        case VK_PAUSE: return vkPause;
        case VK_ESCAPE: return vkEscape;
        case VK_NEXT: return vkPageDown;
        case VK_PRIOR: return vkPageUp;
        case VK_END: return vkEnd;
        case VK_HOME: return vkHome;
        case VK_LEFT: return vkLeft;
        case VK_UP: return vkUp;
        case VK_RIGHT: return vkRight;
        case VK_DOWN: return vkDown;
        case VK_SELECT: return vkSelect;
        case VK_PRINT: return vkPrint;
        case VK_SNAPSHOT: return vkSnapshot;
        case VK_INSERT: return vkInsert;
        case VK_DELETE: return vkDelete;
        case VK_HELP: return vkHelp;
        case VK_F1: return vkF1;
        case VK_F2: return vkF2;
        case VK_F3: return vkF3;
        case VK_F4: return vkF4;
        case VK_F5: return vkF5;
        case VK_F6: return vkF6;
        case VK_F7: return vkF7;
        case VK_F8: return vkF8;
        case VK_F9: return vkF9;
        case VK_F10: return vkF10;
        case VK_F11: return vkF11;
        case VK_F12: return vkF12;
        case VK_NUMLOCK: return vkNumLock;
        case VK_SCROLL: return vkScroll;
        case VK_SHIFT: return vkShift;
        case VK_CONTROL: return vkControl;
        case VK_MENU: return vkAlt;
        default: return vkNone;
    }
}

std::optional<KeyCode> keyFromMessage (UINT msg, WPARAM w)
{
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN)
    {
        // Example: Ctrl+C arrives with w = 'C' (0x43). 0x43 - 'A' + 'a' gives 'c', so the key
        // carries 'c' with the control bit set.
        const unsigned char mods = keyModifiersNow();
        // Control with a letter types no character: the letter is the key (Ctrl+A).
        if ((mods & keymod::control) != 0 && w >= 'A' && w <= 'Z')
            return KeyCode { std::int32_t (w - 'A' + 'a'), vkNone, mods };
        const VirtualKey v = virtualKeyOf (w);
        // Keys that type characters map to vkNone and come back through WM_CHAR. A modifier
        // pressed alone yields nothing.
        if (v == vkNone || v == vkShift || v == vkControl || v == vkAlt) return std::nullopt;
        return KeyCode { 0, static_cast<unsigned char> (v), mods };
    }
    if (msg == WM_CHAR)
    {
        // Characters below the space are keys already taken as virtual keys;
        // a lone surrogate half is not a character.
        const auto c = static_cast<std::int32_t> (w);
        if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        // Shift is already folded into the character (Shift+a arrives as 'A'), so it is cleared
        // from the modifiers.
        const unsigned char mods = keyModifiersNow() & static_cast<unsigned char> (~keymod::shift);
        // A space carries both its character and vkSpace, so handlers that look for either one see
        // it.
        if (c == ' ') return KeyCode { c, vkSpace, mods };
        return KeyCode { c, vkNone, mods };
    }
    return std::nullopt;
}

int win32KeyOf (VirtualKey key)
{
    switch (key)
    {
        case vkLeft: return VK_LEFT;
        case vkUp: return VK_UP;
        case vkRight: return VK_RIGHT;
        case vkDown: return VK_DOWN;
        case vkPageUp: return VK_PRIOR;
        case vkPageDown: return VK_NEXT;
        case vkReturn: return VK_RETURN;
        // Return and enter both poll VK_RETURN. Any unlisted key gives 0, which isKeyDown treats
        // as never held.
        case vkEnter: return VK_RETURN;
        case vkEscape: return VK_ESCAPE;
        case vkSpace: return VK_SPACE;
        case vkHome: return VK_HOME;
        case vkEnd: return VK_END;
        case vkShift: return VK_SHIFT;
        case vkControl: return VK_CONTROL;
        case vkAlt: return VK_MENU;
        default: return 0;
    }
}

namespace
{
bool held (int vk)
{
    // The high bit of GetKeyState is set while the key is down, as of the message being handled.
    return (GetKeyState (vk) & 0x8000) != 0;
}
} // namespace

unsigned char keyModifiersNow()
{
    unsigned char m = 0;
    if (held (VK_SHIFT)) m |= keymod::shift;
    if (held (VK_MENU)) m |= keymod::alternate;
    if (held (VK_CONTROL)) m |= keymod::control;
    // Either Windows key counts as the command modifier.
    if (held (VK_LWIN) || held (VK_RWIN)) m |= keymod::command;
    return m;
}

Buttons mouseModifiersNow()
{
    Buttons b = 0;
    if (held (VK_SHIFT)) b |= mouse::shift;
    if (held (VK_CONTROL)) b |= mouse::control;
    if (held (VK_MENU)) b |= mouse::alt;
    if (held (VK_LWIN) || held (VK_RWIN)) b |= mouse::command;
    return b;
}

Buttons buttonsFromWParam (WPARAM w)
{
    Buttons b = 0;
    if (w & MK_LBUTTON) b |= mouse::left;
    if (w & MK_MBUTTON) b |= mouse::middle;
    if (w & MK_RBUTTON) b |= mouse::right;
    if (w & MK_SHIFT) b |= mouse::shift;
    if (w & MK_CONTROL) b |= mouse::control;
    // The message's wParam has bits for the buttons, Shift and Control but none for Alt or the
    // Windows keys, so those two are read from the key state.
    if (held (VK_MENU)) b |= mouse::alt;
    if (held (VK_LWIN) || held (VK_RWIN)) b |= mouse::command;
    return b;
}

Point pointFromLParam (LPARAM l)
{
    // GET_X_LPARAM sign-extends. Under capture, a point left of or above the client area therefore
    // comes out negative rather than as a huge positive number.
    return { GET_X_LPARAM (l), GET_Y_LPARAM (l) };
}
} // namespace gui::win32
