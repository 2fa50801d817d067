#pragma once
// What the Win32 back end's windows share: a window class of this module
// per window kind, a back buffer blitted on WM_PAINT (the same cairo pixels
// as on Linux), and the translation of Win32 input to the toolkit's terms.

#include "gui/Bitmap.h"
#include "gui/Events.h"

#include <windows.h>

#include <optional>
#include <string>

namespace gui::win32
{
/// The module (KELVOR.dll, or the program) this code is linked into.
HINSTANCE thisModule();

/// Creates a window of the class `className` (registered with `proc` for
/// this module on first use) with `self` as its creation parameter; the
/// procedure calls noteSelf first, so windowSelf finds it.
HWND createWindow (const wchar_t* className, WNDPROC proc, DWORD style, DWORD exStyle, const Rect& r, HWND parent,
                   const std::wstring& title, void* self);
/// Keeps the creation parameter as the window's user data (on WM_NCCREATE).
void noteSelf (HWND hwnd, UINT msg, LPARAM l);
/// The `self` given to createWindow, from a window procedure.
template <typename T>
T* windowSelf (HWND hwnd)
{
    return reinterpret_cast<T*> (GetWindowLongPtrW (hwnd, GWLP_USERDATA));
}
/// Takes the class back when no window of it is left (a DLL that is unloaded
/// must not leave a class pointing at its code).
void releaseWindowClass (const wchar_t* className);

/// A window's pixels: drawn into the bitmap, copied to the window on WM_PAINT.
class Surface
{
public:
    Surface (int width, int height) : back (width, height) {}
    Bitmap& bitmap() noexcept { return back; }
    /// Copies the areas the paint request names (handles WM_PAINT).
    void paint (HWND hwnd);
    /// Marks an area to be copied (at the next WM_PAINT; `now` updates at once).
    static void show (HWND hwnd, const Rect& area, bool now = true);

private:
    Bitmap back;
};

/// The toolkit's virtual key of a Win32 virtual-key code (vkNone for keys
/// that type a character or have no virtual key here).
VirtualKey virtualKeyOf (WPARAM vk);
/// The key a WM_KEYDOWN, WM_SYSKEYDOWN or WM_CHAR message carries, or
/// nothing (a key down that types a character comes as WM_CHAR; modifier
/// keys alone are no key). Used by the editor's window and the dialogs alike.
std::optional<KeyCode> keyFromMessage (UINT msg, WPARAM w);
/// The Win32 virtual-key code of a toolkit key (0 for none), for polling.
int win32KeyOf (VirtualKey key);
/// The modifier keys held now, as KeyCode modifier bits.
unsigned char keyModifiersNow();
/// The modifier keys held now, as mouse button flags.
Buttons mouseModifiersNow();
/// Mouse buttons held, from a mouse message's wParam.
Buttons buttonsFromWParam (WPARAM w);
/// The point of a mouse message's lParam (client coordinates).
Point pointFromLParam (LPARAM l);
} // namespace gui::win32
