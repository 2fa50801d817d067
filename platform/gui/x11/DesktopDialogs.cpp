/*
 * Gives the X11 dialogs when a display can be opened, otherwise null.
 */
#include "gui/DesktopDialogs.h"

#include "gui/x11/X11Dialogs.h"

namespace gui
{
std::unique_ptr<sys::Dialogs> makeWindowSystemDialogs()
{
    if (! displayAvailable()) return nullptr;
    return std::make_unique<X11Dialogs>();
}
} // namespace gui
