/*
 * Uses the window system's dialogs unless KELVOR_DIALOGS is "headless", and falls back to
 * never-blocking dialogs when no window can be shown.
 */
#include "gui/DesktopDialogs.h"

#include <cstdlib>
#include <cstring>

namespace gui
{
std::unique_ptr<sys::Dialogs> makeDesktopDialogs()
{
    const char* choice = std::getenv ("KELVOR_DIALOGS");
    const bool headless = choice != nullptr && std::strcmp (choice, "headless") == 0;
    if (! headless)
        if (auto dialogs = makeWindowSystemDialogs()) return dialogs;
    return std::make_unique<sys::HeadlessDialogs>();
}
} // namespace gui
