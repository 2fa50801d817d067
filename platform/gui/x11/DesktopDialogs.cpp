#include "gui/DesktopDialogs.h"

#include "gui/x11/X11Dialogs.h"

#include <cstdlib>
#include <cstring>

namespace gui
{
std::unique_ptr<sys::Dialogs> makeDesktopDialogs()
{
    const char* choice = std::getenv ("KELVOR_DIALOGS");
    const bool headless = choice != nullptr && std::strcmp (choice, "headless") == 0;
    if (! headless && displayAvailable())
        return std::make_unique<X11Dialogs>();
    return std::make_unique<sys::HeadlessDialogs>();
}
} // namespace gui
