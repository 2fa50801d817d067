// The factory of the plug-in's dialogs: our X11 dialogs when a display can be
// opened, otherwise dialogs that never block (a host scanning plug-ins
// headlessly must not hang on a question nobody can see). KELVOR_DIALOGS=headless
// asks for the dialogs that never block even with a display: test processes
// and command-line hosts set it.

#include "gui/X11Dialogs.h"

#include <cstdlib>
#include <cstring>

namespace sys
{
std::unique_ptr<Dialogs> makeDesktopDialogs()
{
    const char* choice = std::getenv ("KELVOR_DIALOGS");
    const bool headless = choice != nullptr && std::strcmp (choice, "headless") == 0;
    if (! headless && gui::displayAvailable())
        return std::make_unique<gui::X11Dialogs>();
    return std::make_unique<HeadlessDialogs>();
}
} // namespace sys
