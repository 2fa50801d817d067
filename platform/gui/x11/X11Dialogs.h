#pragma once
// gui::X11Dialogs: the desktop's dialogs for the plug-in, on X11. Message
// boxes and the text input dialog are our own modal windows; the file and
// folder choosers are the desktop's (zenity or kdialog, run as programs, as
// other Linux plug-ins do), or our text input dialog asking for a path when
// neither is installed. Each dialog opens its own display connection; when
// that fails it answers like sys::HeadlessDialogs, without blocking.

#include "sys/Dialogs.h"

#include <string>

namespace gui
{
class X11Dialogs final : public sys::Dialogs
{
public:
    sys::Answer messageBox (const std::string& text, sys::Buttons buttons) override;
    std::string textInput (const std::string& caption, const std::string& label, const std::string& initial) override;
    std::string openFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                          const std::string& startFolder) override;
    std::string saveFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                          const std::string& startFolder, const std::string& initialName, bool confirmOverwrite) override;
    std::string chooseFolder (const std::string& title, const std::string& startFolder) override;

    /// The longest text the text input dialog accepts, in characters.
    static constexpr std::size_t maxInputLength = 511;
    /// WM_CLASS class of the dialog windows (tests find them by it).
    static constexpr const char* windowClass = "KELVOR-dialog";

private:
    sys::HeadlessDialogs headless;
};

/// Whether DISPLAY names a display that can be opened now.
bool displayAvailable();
} // namespace gui
