#pragma once
// The desktop's file and folder choosers: zenity (GNOME and others) or
// kdialog (KDE), run as programs with an argument vector (never through a
// shell, so no file name or title can become a command).

#include "sys/Dialogs.h"
#include "sys/Process.h"

#include <string>
#include <vector>

namespace gui
{
enum class ChooserKind
{
    openFile,
    saveFile,
    folder
};

struct ChooserRequest
{
    ChooserKind kind = ChooserKind::openFile;
    std::string title;
    sys::FileFilter filter;
    std::string startFolder;
    std::string initialName; ///< save only
};

enum class ChooserOutcome
{
    chosen,
    cancelled,
    unavailable ///< neither chooser is installed or could run
};

/// The argument vector for a chooser program ("zenity" or "kdialog"),
/// argv[0] being `programPath`.
std::vector<std::string> chooserArguments (const std::string& tool, const std::string& programPath,
                                           const ChooserRequest& request);

/// Asks zenity, else kdialog. `path` receives the chosen path.
ChooserOutcome runDesktopChooser (const ChooserRequest& request, std::string& path);

/// Appends ".ext" when the file name has no extension (ext given with or without the dot).
std::string withDefaultExtension (const std::string& path, const std::string& ext);
} // namespace gui
