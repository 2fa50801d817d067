#include "sys/Dialogs.h"

namespace sys
{
// Until the desktop windows exist, every dialog is answered without blocking.
std::unique_ptr<Dialogs> makeDesktopDialogs()
{
    return std::make_unique<HeadlessDialogs>();
}
} // namespace sys
