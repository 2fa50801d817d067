#pragma once
// uEditor: KELVOR's own window. The host opens it into a window of its own
// (any number of times), idles it and closes it; every opening builds the
// frame and all controls anew from the skin at the editor's scale (100, 150
// or 200 %) and starts on the front screen; the scale, tool-tips and keyboard
// control are read from the settings at each opening. It is the listener of
// all its controls and turns their changes into parameter changes, screen
// changes and commands.
//
// Threads: open, close, idle, the controls' input and every command run on
// the host's user-interface thread. The engine's calls of EditorLink may come
// from any thread, the audio thread included: they only store into the
// editor's mailbox (EditorMailbox), which the idle takes. The idle reads the
// window system's events and redraws on every call; its own work (values,
// meters, the pan and LFO displays, tool-tips) runs at most every 40 ms, and
// what depends on the preset (the EDIT button, a refresh of the menus) waits
// while a preset load is pending — the window never stops taking input.
//
// Nothing the editor shows holds the host's thread: the idle cycle and the
// host's key events run in a sys::PausableTask, so where a command waits for
// the user (a pop-up menu, a message box, a text input dialog, a file
// chooser) the task pauses and the host's idle call returns. The next idle
// calls keep the window drawn (meters, both balls, the LFO display) and
// resume the task; its controls take no input until the answer is in.

#include "core/editor/ControlRegistry.h"
#include "core/editor/EditorMailbox.h"
#include "core/editor/EditorScreens.h"
#include "core/editor/EditorSkin.h"
#include "core/editor/PresetBrowser.h"
#include "core/editor/PresetMenus.h"
#include "core/editor/StepRateLimit.h"
#include "core/editor/LearnMarker.h"
#include "core/editor/UpdateCheck.h"
#include "core/editor/myFrame.h"
#include "core/engine/EditorEngine.h"
#include "core/engine/EditorLink.h"
#include "gui/PlatformWindow.h"
#include "sys/PausableTask.h"
#include "sys/UrlFetch.h"
#include "vst2/EditorBase.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvor
{
class uEditor final : public vst2::EditorBase, public EditorLink, public gui::ControlListener, public gui::FrameOwner
{
public:
    /// Makes the frame's window inside the host's parent window; null (with
    /// a reason) when it cannot.
    using WindowMaker = std::function<std::unique_ptr<gui::PlatformWindow> (gui::Frame&, void* parent, std::string* error)>;

    /// Seams for tests and tools; the defaults are what a host gets.
    struct Options
    {
        std::function<std::uint32_t()> clock;                 ///< milliseconds; sys::tickMillis when empty
        WindowMaker makeWindow;                               ///< the desktop's child window (X11, Win32) when empty
        std::function<bool (const std::string&)> openOnDesktop; ///< sys::openWithDesktop when empty
        sys::FetchOptions updateFetch;                          ///< how the update check fetches (time-outs, certificates)
    };

    enum class Screen
    {
        front,
        manager,
        back
    };

    /// Attaches itself to the engine as its editor (the engine's editor flag is set).
    explicit uEditor (EditorEngine& engine, Options options = {});
    /// Closes the window if it is open and detaches from the engine.
    ~uEditor() override;

    EditorEngine& engine() const noexcept { return plugin; }

    // ---- the host's requests (vst2::EditorBase) ----
    /// The frame's size: the front background at the editor's scale; while
    /// the window is closed, at the scale the next opening will read.
    bool getRect (vst2::ERect** rect) override;
    bool open (void* parent) override;
    void close() override;
    bool isOpen() const noexcept override { return windowOpen.load (std::memory_order_acquire); }
    void idle() override;
    bool onKeyDown (vst2::VstKeyCode& key) override;
    /// The host's wheel message (forwarded by the engine): taken at the next idle.
    bool onWheel (float distance) noexcept override;

    // ---- EditorLink: the engine's calls, from any thread; they only store ----
    void setParameter (int index, float value) noexcept override;
    void refreshControls() noexcept override;
    void setEditedControl (int index) noexcept override;
    void setMeterLevels (float inL, float inR, float outL, float outR) noexcept override;

    // ---- screens ----
    void showFrontScreen();
    void showManagerScreen();
    void showBackScreen();
    /// Stores the size for the next opening (the running window keeps its
    /// size) and tells the user so.
    void setScreenSize (int index);
    Screen screen() const noexcept { return shownScreen; }
    /// The open window's scale (while closed: the last one read).
    int scaleIndex() const noexcept { return scale; }

    // ---- flags of the settings ----
    bool toolTipsOn() const noexcept { return toolTips; }
    /// Off removes the tool-tip texts already shown on the controls.
    void setToolTips (bool on);
    bool keyboardOn() const noexcept { return keyboard; }
    /// Computer-keyboard control on or off, for this editor and stored (`Key`).
    void setKeyboard (bool on);
    bool hostKeys() const noexcept { return hostKeysFlag; }

    // ---- preset and folder steps (arrow zones, wheel, keys: uEditorKeys.cpp) ----
    /// Loads the preset `delta` slots away in the current folder (deferred;
    /// nothing beyond either end), at most once per 333 ms with every other step.
    void stepPreset (int delta);
    /// Selects the folder `delta` places away, under the same rate limit.
    void stepFolder (int delta);
    /// Loads the search result `delta` places away from the current preset's
    /// (deferred), under the same rate limit.
    void stepResult (int delta);

    // ---- what the controls ask of the editor (menus: uEditorMenus.cpp) ----
    /// The engine's value text of a slot.
    std::string parameterDisplay (int slot);
    /// The parameter control menu of a parameter control (right click) at a frame point.
    void openParameterControlMenu (gui::Control& control, gui::Point where);
    /// The settings menu of the settings button at a frame point.
    void showSettingsMenu (gui::Point where);
    /// The ECS menu's entries: 0 "Load ECS", 1 "Save ECS", 2 "Clear All MIDI".
    void ecsCommand (int index);
    /// "About KELVOR".
    void showAbout();
    /// The maker's home page in the web browser.
    void openHomePage();
    /// "Download Latest": starts the update check; its answer shows from the idle cycle.
    void startUpdateCheck();
    bool updateCheckRunning() const noexcept { return updates.running(); }
    /// An option menu's pop-up opens and closes (the keyboard must wait meanwhile).
    void menuOpened() noexcept { menuOpen = true; }
    void menuClosed() noexcept
    {
        menuOpen = false;
        keyLatch = true;
    }
    bool isMenuOpen() const noexcept { return menuOpen; }
    /// A menu or dialog of the editor waits for the user's answer.
    bool isAsking() const noexcept { return asking.isPaused(); }
    /// A key the frame's views did not take.
    bool frameKeyDown (const gui::KeyCode& key);
    /// The editor's wheel handler for the turns the host forwards, on the
    /// user-interface thread: the edited control, else the control under the
    /// pointer, moves 0.05 per notch.
    bool wheelNow (float distance);

    // ---- gui::ControlListener and gui::FrameOwner ----
    void valueChanged (gui::Control* control) override;
    void beginEdit (int tag) override;
    void endEdit (int tag) override;

    // ---- state for tests and tools ----
    myFrame* frame() const noexcept { return frameObject.get(); }
    PresetMenus* presetMenus() const noexcept { return presetMenuSet.get(); }
    PresetBrowser* presetBrowser() const noexcept { return browser.get(); }
    const EditorScreens* screens() const noexcept { return screenSet.get(); }
    const ControlRegistry& registry() const noexcept { return controls; }
    /// The control the host edits, or null.
    gui::Control* editedControl() const noexcept;

private:
    /// Reads the screen-size setting: the scale and the rectangle.
    void readScreenSize();
    // idle steps
    /// The idle cycle's work, inside the task.
    void idleCycle();
    /// The idle while a menu or dialog waits: the displays that move by
    /// themselves (meters, balls, LFO) and redrawing, nothing that acts.
    void idleWhileAsking();
    void takeMailbox();
    void showMeterLevels();
    void applyParameterChange (int slot);
    void applyEditRequest (int request);
    void updateEditButton();
    void updateFrontDisplays();
    void updateTooltip (gui::View* hover);
    gui::View* hoverView (gui::Point mouse) const;
    // refresh
    void refreshNow();
    void updateCaptions();
    void showParameterMenuSteps();
    // keys (uEditorKeys.cpp)
    /// The keyboard poll at the end of each idle cycle.
    void pollKeyboard();
    /// Carries out a key of the key table; false for any other key.
    bool selectByKey (int virtualKey);
    /// The arrow keys' column: how far Left and Right step.
    int keyColumn() const;
    /// The pointer is over the frame (its edges included).
    bool pointerInFrame() const;
    /// A text field of the editor takes the keys.
    bool textFieldHasFocus() const;
    // screens
    void showViews (const std::vector<gui::View*>& views, std::shared_ptr<gui::Bitmap> background);
    // the manager screen (uEditorManager.cpp)
    /// The manager screen's controls.
    void managerModeChosen (bool findMode, float value);
    void managerOrderChanged (Role role, float value);
    void searchFieldChanged();
    void findClicked();
    void clearClicked();
    void managerButtonReleased (gui::Control& control);
    /// The idle on the manager screen: a new snapshot of the library when it changed.
    void idleManager();
    /// The list the manager screen shows (preset list or results), or null.
    TColumnList* visibleList() const;
    /// Asks the library for the result `delta` places from the current preset's.
    void requestResultStep (PresetLibrary& library, const BankStore& store, int delta);
    void runSearch (const std::string& text);
    /// A click on the folder list selected a folder.
    void folderClicked();
    /// A click on the result list asked for a result: the folder list shows its folder.
    void resultClicked (const library::KeyParts& key);
    // the control routes (uEditorCommands.cpp)
    /// What a control's change does, by the control's role, and when it acts.
    struct ControlRoute
    {
        enum class Act
        {
            always,   ///< every change
            pressed,  ///< a button pressed (value above 0.5)
            released, ///< a button released (value below 0.5)
            never     ///< the control acts by itself
        };
        Role role;
        Act act;
        void (*handler) (uEditor& editor, gui::Control& control, float value);
        bool actsOn (float value) const noexcept;
    };
    /// The route of a role (null for none).
    static const ControlRoute* routeOf (Role role) noexcept;
    /// A parameter control's change: its parameter, as automation.
    void parameterChanged (gui::Control& control, float value);
    /// The preset or folder menu of the front screen chose an entry.
    void libraryMenuChosen (gui::Control& control, Role role);
    // commands
    void openHelp();
    // menus and MIDI learn (uEditorMenus.cpp)
    /// Shows a pop-up of entries at a frame point; the chosen entry's text, empty when cancelled.
    std::string runPopup (const std::vector<std::string>& entries, gui::Point where);
    /// Idle: the learn marker follows the engine's learn, a finished update check is answered.
    void idleMenus();
    void updateLearnMarker();
    void showUpdateAnswer();
    void resetPan (float position);
    void endOpenGestures();
    std::uint32_t now() const { return clock(); }

    EditorEngine& plugin;
    std::function<std::uint32_t()> clock;
    WindowMaker makeWindow;
    std::function<bool (const std::string&)> openOnDesktop;
    int scale = 0;
    bool toolTips = true;
    bool keyboard = true;
    bool hostKeysFlag = false;

    EditorMailbox mailbox;
    std::atomic<bool> windowOpen { false };
    bool ready = false;
    bool busy = false;
    bool frontBuilt = false;
    bool managerBuilding = false;
    /// The current preset the manager's lists showed last ("folder||preset").
    std::string shownCurrent;
    Screen shownScreen = Screen::front;
    /// What the EDIT and reset buttons show: −1 until the first idle cycle sets them.
    int shownEdited = -1;
    int shownLazy = -1;
    std::uint32_t lastIdle = 0;
    int editedSlot = -1;
    bool keyLatch = false;
    bool menuOpen = false;
    StepRateLimit stepLimit;

    std::unique_ptr<EditorSkin> skinSet;
    ControlRegistry controls;
    std::unique_ptr<EditorScreens> screenSet;
    std::unique_ptr<PresetMenus> presetMenuSet;
    std::unique_ptr<PresetBrowser> browser;
    std::unique_ptr<myFrame> frameObject;
    std::unique_ptr<LearnMarker> learnMarker;
    sys::FetchOptions updateFetch;
    /// Where the idle cycle and the host's keys run: paused while the user answers.
    sys::PausableTask asking;
    UpdateCheck updates; // last: a running check ends before the rest goes
};
} // namespace kelvor
