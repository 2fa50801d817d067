#include "gui/DesktopDialogs.h"

#include "gui/win32/Win32Dialogs.h"

namespace gui
{
std::unique_ptr<sys::Dialogs> makeWindowSystemDialogs()
{
    // A Windows session always has a desktop to show windows on.
    return std::make_unique<Win32Dialogs>();
}
} // namespace gui
