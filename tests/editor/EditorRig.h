#pragma once
// The real editor on an engine in the test process, in an offscreen window:
// a clock the test advances, synthetic mouse input at the controls named by
// the layout tables, and a record of what the editor opened on the desktop.

#include "Rigs.h"

#include "core/editor/uEditor.h"
#include "gui/OffscreenWindow.h"
#include "sys/Dialogs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace editortest
{
class EditorRig
{
public:
    /// The editor is made at the scale the settings name (0, 1 or 2) and
    /// opened; `prepare` writes the settings the engine starts with.
    /// `updateFetch`: how the editor's update check fetches (the test server's certificate).
    explicit EditorRig (int scaleIndex = 0, bool openNow = true,
                        const std::function<void (kelvor::SettingsStore&)>& prepare = {}, sys::FetchOptions updateFetch = {});
    ~EditorRig();

    audiotest::EngineRig engine;
    std::unique_ptr<kelvor::uEditor> editor;
    /// The offscreen window of the current opening (null while closed).
    gui::OffscreenWindow* window = nullptr;
    /// The editor's clock in milliseconds.
    std::uint32_t clockMs = 100000;
    /// What the editor handed to the desktop (help document, web pages).
    std::vector<std::string> openedOnDesktop;
    /// False: the desktop has no program to open things with (nothing is recorded).
    bool desktopOpens = true;

    void open();
    void close() { editor->close(); window = nullptr; }
    /// Advances the clock by `ms`, then runs one idle call.
    void idle (std::uint32_t ms = 40);

    kelvor::APlugin& fx() { return engine.fx(); }
    const kelvor::EditorScreens& screens() const { return *editor->screens(); }
    sys::ScriptedDialogs& dialogs() { return dynamic_cast<sys::ScriptedDialogs&> (engine->dialogs()); }

    /// The view of a role, or the first view showing parameter `slot`.
    gui::View* view (kelvor::Role role) const { return screens().withRole (role); }
    gui::Control* control (int slot) const { return editor->registry().firstWithTag (slot); }
    template <typename T>
    T* as (int slot) const { return dynamic_cast<T*> (control (slot)); }

    static gui::Point centreOf (const gui::View& v)
    {
        const gui::Rect& r = v.getRect();
        return { r.left + r.width() / 2, r.top + r.height() / 2 };
    }
    void click (const gui::View& v, gui::Buttons buttons = gui::mouse::left) { window->click (centreOf (v), buttons); }
    /// Right-clicks a view and chooses the pop-up entry showing `entry` (an
    /// unknown text cancels the pop-up). Answers the pop-up's entries.
    std::vector<std::string> rightClickChoose (const gui::View& v, const std::string& entry);
    /// Moves the pointer onto a view and lets the idle cycle see it.
    void hover (const gui::View& v);
    /// Opens a menu with a click on its middle and clicks the entries named
    /// by `path`, one per level (a sub-menu's title opens it); entries it
    /// cannot click leave the menu to be cancelled.
    void choose (const gui::View& menu, const std::vector<std::string>& path);
    /// The host plays a while: a requested preset load is read and applied,
    /// the engine asks the editor to refresh, and the editor idles.
    void play();
};
} // namespace editortest
