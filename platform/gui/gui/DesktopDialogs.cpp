// The factory of the plug-in's dialogs: our X11 dialogs when a display can be
// opened, otherwise dialogs that never block (a host scanning plug-ins
// headlessly must not hang on a question nobody can see).

#include "gui/X11Dialogs.h"

namespace sys
{
std::unique_ptr<Dialogs> makeDesktopDialogs()
{
    if (gui::displayAvailable())
        return std::make_unique<gui::X11Dialogs>();
    return std::make_unique<HeadlessDialogs>();
}
} // namespace sys
