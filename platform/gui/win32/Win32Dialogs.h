#pragma once
// gui::Win32Dialogs: the desktop's dialogs for the plug-in, on Windows. The
// drawn dialogs (message boxes, the text input dialog) show in top-level
// windows of ours, the same pages as on Linux. The file and folder choosers
// are Windows' common dialogs (GetOpenFileNameW, GetSaveFileNameW,
// SHBrowseForFolderW), each run on a thread of its own with no owner window:
// their modal loop holds only that thread, while the editor's task pauses
// and the host's thread goes on. None of Win32's own modal loops
// (MessageBox, a common dialog) runs on the host's thread.

#include "gui/DrawnDialogs.h"

namespace gui
{
class Win32Dialogs final : public DrawnDialogs
{
public:
    /// Window class of the drawn dialogs' windows (tests find them by it).
    static constexpr const wchar_t* windowClass = L"KELVOR dialog";

protected:
    std::optional<int> runModal (const DialogPage& page) override;
    ChooserOutcome runChooser (const ChooserRequest& request, std::string& path) override;
    bool canShow() override { return true; }
};
} // namespace gui
