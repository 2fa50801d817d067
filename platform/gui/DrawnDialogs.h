#pragma once
// gui::DrawnDialogs: the desktop's dialogs for the plug-in, one look and one
// code path on every system. Message boxes and the text input dialog are
// pages drawn by the toolkit; each window system shows a page in a modal
// window of its own (runModal) and brings the file and folder choosers of its
// desktop (runChooser). Where a system has no chooser, the text input dialog
// asks for the path. Where no window can be shown, every dialog answers like
// sys::HeadlessDialogs, without blocking.

#include "gui/DrawContext.h"
#include "gui/Events.h"
#include "gui/FileChooser.h"
#include "sys/Dialogs.h"

#include <functional>
#include <optional>
#include <string>

namespace gui
{
/// What one modal dialog window shows and how it answers: the window runs
/// until a handler answers a result, or closes with `closeResult`.
struct DialogPage
{
    std::string caption;
    int width = 0;
    int height = 0;
    int closeResult = 0;
    std::function<void (DrawContext&)> paint;
    std::function<std::optional<int> (const KeyCode&)> key;
    std::function<std::optional<int> (Point, bool pressed)> click;
};

class DrawnDialogs : public sys::Dialogs
{
public:
    sys::Answer messageBox (const std::string& text, sys::Buttons buttons) final;
    std::string textInput (const std::string& caption, const std::string& label, const std::string& initial) final;
    std::string openFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                          const std::string& startFolder) final;
    std::string saveFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                          const std::string& startFolder, const std::string& initialName, bool confirmOverwrite) final;
    std::string chooseFolder (const std::string& title, const std::string& startFolder) final;

    /// The longest text the text input dialog accepts, in characters.
    static constexpr std::size_t maxInputLength = 511;

protected:
    /// Shows the page in a modal window until it answers. Nothing when no
    /// window can be shown (no display).
    virtual std::optional<int> runModal (const DialogPage& page) = 0;
    /// Runs the desktop's chooser; `path` receives the chosen path.
    virtual ChooserOutcome runChooser (const ChooserRequest& request, std::string& path) = 0;
    /// Whether windows can be shown now.
    virtual bool canShow() = 0;

private:
    /// The chooser, or the text input dialog asking for a path (`prompt`)
    /// when there is none. Empty when cancelled.
    std::string choosePath (const ChooserRequest& request, const std::string& prompt, const std::string& suggestion);

    sys::HeadlessDialogs headless;
};
} // namespace gui
