#pragma once
// gui::X11Dialogs: the desktop's dialogs for the plug-in, on X11. The drawn
// dialogs (message boxes, the text input dialog) show in modal windows of
// ours; the file and folder choosers are the desktop's (zenity or kdialog,
// run as programs, as other Linux plug-ins do), or our text input dialog
// asking for a path when neither is installed. Each dialog opens its own
// display connection; when that fails it answers like sys::HeadlessDialogs,
// without blocking.

#include "gui/DrawnDialogs.h"

#include <string>

namespace gui
{
class X11Dialogs final : public DrawnDialogs
{
public:
    /// WM_CLASS class of the dialog windows (tests find them by it).
    static constexpr const char* windowClass = "KELVOR-dialog";

protected:
    std::optional<int> runModal (const DialogPage& page) override;
    ChooserOutcome runChooser (const ChooserRequest& request, std::string& path) override;
    bool canShow() override;
};

/// Whether DISPLAY names a display that can be opened now.
bool displayAvailable();
} // namespace gui
